#pragma once

// The UI test bench: the application's real root view (MyApp.qml and every page under it)
// in an offscreen window, after the real start-up sequence, over the project's local back
// office running in this process on loopback. Tests find items by objectName, click and
// type through Qt's events as a cook would, and look at what is shown.
//
//     RootViewBench bench;
//     ASSERT_TRUE(bench.start());
//     bench.signIn(RootViewBench::oneBranchUser());
//     ASSERT_TRUE(bench.waitForVisible("signedInPage"));
//     ASSERT_TRUE(bench.restart());                     // the files stay, memory does not
//
// The application's files (boxes, preferences, the persisted session) live in a private
// folder for the bench's lifetime, so a restart finds what the last run left. The HTTP
// time-outs run on the bench's FakeScheduler: a test advances it instead of waiting.
// Labels of the test programs that use it: ui.

#include "support/fake_scheduler.h"

#include "back_office.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QQuickItem;
class QQuickView;

namespace kds {
class MyApp;
}

namespace kds::test {

class RootViewBench {
public:
    struct Account {
        QString userName;
        QString password;
    };
    // The demo's users: one signs in at once, the other chooses between two branches.
    [[nodiscard]] static Account oneBranchUser();
    [[nodiscard]] static Account twoBranchUser();

    // Starts the back office; the root view waits for start().
    RootViewBench();
    ~RootViewBench();
    RootViewBench(const RootViewBench&) = delete;
    RootViewBench& operator=(const RootViewBench&) = delete;

    // Until stopBackOffice().
    [[nodiscard]] backoffice::BackOffice& backOffice() { return *m_backOffice; }
    [[nodiscard]] FakeScheduler& scheduler() { return *m_scheduler; }

    // The application's start-up, then the root view in a window of this size. False when
    // either fails (the reason is logged).
    bool start(QSize size = {1280, 800});
    // Closes the root view and lets go of everything the process held in memory (the
    // container and its state holders, the open stores), as the end of the process would.
    // The files stay.
    void stop();
    // stop(), then start() at the same size.
    bool restart();
    // The back office stops answering: its port is closed and connections are refused.
    void stopBackOffice();

    [[nodiscard]] MyApp* app() const;
    [[nodiscard]] QQuickView* view() const { return m_view.get(); }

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

    // A mouse click at the item's centre; false when there is no such item.
    bool click(QQuickItem* item);
    bool click(const QString& objectName);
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
    [[nodiscard]] QPoint centreOf(QQuickItem* item) const;
    void writeEnvironment();
    void settleStorage();

    std::unique_ptr<backoffice::BackOffice> m_backOffice;
    std::shared_ptr<FakeScheduler> m_scheduler = std::make_shared<FakeScheduler>();
    QTemporaryDir m_support;
    QTemporaryDir m_assets;
    std::unique_ptr<QQuickView> m_view;
    QSize m_size;
};

} // namespace kds::test
