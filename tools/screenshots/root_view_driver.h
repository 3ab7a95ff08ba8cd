#pragma once

// RootViewDriver: the application's real root view (MyApp.qml and every page under it) in
// a window, after the real start-up sequence, over the project's local back office running
// in this process on loopback, driven by objectName through Qt's events as a cook would
// drive it. The UI tests use it as their bench (tests/support/root_view_bench.h) and the
// screenshot scenes to walk the display into each screen.
//
//     RootViewDriver driver;
//     if (!driver.start()) ...
//     driver.signIn(RootViewDriver::oneBranchUser());
//     driver.waitForVisible("dashboardPage");
//     driver.restart();                     // the files stay, memory does not
//
//     driver.startOnBoard({BoardRoad::restoredSession, HostWindowStart::fullscreen});
//
// The application's files (boxes, preferences, the persisted session) live in a private
// data folder for the driver's lifetime, which start-up locks as the display's does, so a
// restart finds what the last run left. The host's side of the window channel is the
// driver's: each start opens the window as a host opens it, and the app's fullscreen
// requests are answered by the hosts' protocol. What goes wrong is logged and answered
// with false.

#include "core/time/scheduler.h"

#include "back_office.h"
#include "window_channel.h"

#include "kds/engine/binary_messenger.h"
#include "kds/engine/method_channel.h"

#include <QPoint>
#include <QQuickView>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

class QQuickItem;

namespace kds {
class MyApp;
}

namespace kds {

// The first item below scope, at any depth, with this objectName; null when there is none.
[[nodiscard]] QQuickItem* findItemIn(QQuickItem* scope, const QString& objectName);

// How the host opens its window: the Linux host kds-launch opens it full screen by itself
// (in a window with --windowed); the Windows host opens a window.
enum class HostWindowStart { windowed, fullscreen };

// How the display comes to its board.
enum class BoardRoad {
    // The login page and a sign-in, as on a device new to the account.
    signIn,
    // Signed in with "remember me", then the root view started again on the same data
    // folder: the board of the session restored at start-up, shown by the home page.
    restoredSession,
};

struct BoardStart {
    BoardRoad road = BoardRoad::signIn;
    HostWindowStart window = HostWindowStart::windowed;

    // "signIn_windowed", "restoredSession_fullscreen", ...: names a test's case.
    [[nodiscard]] std::string name() const;
};

// Each road to the board, on a window as each host opens it: what the tests of the
// session's end, the dialogs and the customer display run on.
[[nodiscard]] QList<BoardStart> everyBoardStart();

// The host's window as the window channel sees it. It opens as the host opens it on each
// start, then takes every state the app asks for; under the offscreen platform the window
// keeps its size, so the board is laid out the same either way.
class HostWindow final : public host::FullscreenTarget {
public:
    [[nodiscard]] bool isFullscreen() const override { return m_fullscreen; }
    void applyFullscreen(bool wanted) override;
    void open(HostWindowStart how);
    // The switches asked for since the window opened.
    [[nodiscard]] int changes() const { return m_changes; }

private:
    bool m_fullscreen = false;
    int m_changes = 0;
};

class RootViewDriver {
public:
    struct Account {
        QString userName;
        QString password;
    };
    // The demo's users: one signs in at once, the other chooses between two branches.
    [[nodiscard]] static Account oneBranchUser();
    [[nodiscard]] static Account twoBranchUser();

    // Starts the back office; the root view waits for start(). The HTTP time-outs run on
    // httpScheduler (Qt's timers when null), so a test can move them on at will.
    explicit RootViewDriver(SchedulerPtr httpScheduler = nullptr);

    // Where a back office that runs elsewhere listens: on a thread of its own or in another
    // process, so that it answers and pushes while this thread is busy, as a real server does.
    struct BackOfficeAddress {
        QUrl restUrl;
        QUrl socketUrl;
    };
    // The display pointed at that back office, the driver having none of its own:
    // backOffice(), stopBackOffice() and addUserOfBranches() are not there.
    explicit RootViewDriver(const BackOfficeAddress& elsewhere, SchedulerPtr httpScheduler = nullptr);
    ~RootViewDriver();
    RootViewDriver(const RootViewDriver&) = delete;
    RootViewDriver& operator=(const RootViewDriver&) = delete;

    // Until stopBackOffice().
    [[nodiscard]] backoffice::BackOffice& backOffice() { return *m_backOffice; }

    // The application's start-up, then the root view in a window of its own of this size.
    // False when either fails (the reason is logged).
    bool start(QSize size = {1280, 800});
    // The same in a window the caller owns and sizes; it must outlive the root view.
    bool startIn(QQuickView& window);
    // Closes the root view and lets go of everything the process held in memory (the
    // container and its state holders, the open stores), as the end of the process would.
    // The files stay.
    void stop();
    // stop(), then start() at the same size.
    bool restart();
    // The root view (stopped first when it runs) started on a window the host opened as
    // asked, then the board by the road, as the one-branch user; false when the board does
    // not show. The back office's log of requests begins with the start that shows the
    // board.
    bool startOnBoard(const BoardStart& how, QSize size = {1280, 800});
    // The same in a window the caller owns and sizes.
    bool startOnBoardIn(QQuickView& window, const BoardStart& how);
    // How the host opens the window on the next starts; windowed until set.
    void setHostWindowStart(HostWindowStart how) { m_hostStart = how; }
    [[nodiscard]] HostWindow& hostWindow() { return m_hostWindow; }
    // The back office stops answering: its port is closed and connections are refused.
    void stopBackOffice();
    // A user of the back office who chooses between branches of these names (as the server
    // sends them, HTML references included), ids firstId up; the demo users stay.
    Account addUserOfBranches(const QStringList& branchNames, qint64 firstId = 101);

    // The folder of the application's files (boxes, preferences, the persisted session).
    [[nodiscard]] QString dataPath() const { return m_support.path(); }

    [[nodiscard]] MyApp* app() const;
    // The pages as the person sees them, bottom first: the home page by the page it shows
    // ("login" or "dashboard"), the others by their names.
    [[nodiscard]] QStringList shownPages() const;
    [[nodiscard]] QQuickView* view() const { return m_view.data(); }

    // The first item with this objectName in the window (popups and dialogs included), or
    // in `within`; null when there is none.
    [[nodiscard]] QQuickItem* find(const QString& objectName, QQuickItem* within = nullptr) const;
    // Whether the item exists and is visible, its parents included.
    [[nodiscard]] bool isVisible(const QString& objectName) const;
    // The item's `text`; empty when there is no such item.
    [[nodiscard]] QString text(const QString& objectName, QQuickItem* within = nullptr) const;

    // Runs the event loop until done() holds; false after guardMs of real time (a hung
    // test, never a timing rule of the code under test).
    bool waitUntil(const std::function<bool()>& done, int guardMs = 10000);
    bool waitForVisible(const QString& objectName, int guardMs = 10000);

    // A mouse click at the item's centre, once the window has laid out what it draws next;
    // false when there is no such item.
    bool click(QQuickItem* item);
    bool click(const QString& objectName);
    // Two clicks there with nothing run between them, as a finger's double tap, once the
    // window has settled: a pass of the event loop between the two could outlast the double
    // tap's window on a loaded machine, or lay out something new under the second.
    bool doubleClick(const QString& objectName);
    // Turns the board to the page its pagination packed the card of that key ("order-5005") on,
    // with the page row's buttons, and waits for the card to be drawn there; false when no page
    // holds it. (Waiting a while on each page in turn takes a card not drawn yet on a loaded
    // machine for one on another page.)
    bool turnToCard(const QString& cardKey);
    // Focuses the text field (a TextFormFieldWidget by objectName), selects what it holds
    // and types the text key by key on the hardware keyboard, any character included.
    bool type(const QString& fieldName, const QString& text);
    // The on-screen keyboard's hide key, when the keyboard shows.
    void hideKeyboard();
    // Fills the login form and presses "Login", with remember me as asked.
    bool signIn(const Account& account, bool rememberMe = false);

    // Whether a message dialog is open and drawn.
    [[nodiscard]] bool isMessageDialogShown() const;
    // The texts of the open dialog on top: title and message; empty when none is open.
    [[nodiscard]] QString dialogTitle() const;
    [[nodiscard]] QString dialogMessage() const;
    // "Ok" of the message dialog on top.
    bool pressOk();

private:
    bool startWith(QQuickView* window);
    bool reachBoard(const BoardStart& how, const std::function<bool()>& startRootView);
    bool waitForLayout();
    // The item laid out where the window draws it next and out from under the on-screen
    // keyboard, ready for a click at its centre; false when it went meanwhile.
    bool readyToClick(const QPointer<QQuickItem>& target);
    [[nodiscard]] QPoint centreOf(QQuickItem* item) const;
    RootViewDriver(std::unique_ptr<backoffice::BackOffice> own, SchedulerPtr httpScheduler);
    void writeEnvironment(const BackOfficeAddress& office);
    void settleStorage();

    void serveHostWindow();

    std::unique_ptr<backoffice::BackOffice> m_backOffice;
    SchedulerPtr m_scheduler;
    QTemporaryDir m_support;
    QTemporaryDir m_assets;
    std::unique_ptr<QQuickView> m_ownWindow;
    QPointer<QQuickView> m_view;
    QSize m_size;
    HostWindowStart m_hostStart = HostWindowStart::windowed;
    HostWindow m_hostWindow;
    engine::Messenger m_hostMessenger;
    engine::MethodChannel m_hostChannel;
};

}  // namespace kds
