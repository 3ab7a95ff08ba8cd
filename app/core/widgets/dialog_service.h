#pragma once

// The dialogs open over the window, in the order they were opened (the last on top), and
// the rules by which each one closes. DialogHost (QML) draws them; the app opens them
// through ModalUtils, or with show() for its own.
//
// Three kinds (DialogService::Kind):
//   message  DialogModalWidget: a title, a message and "Ok". Only "Ok" closes it (never
//            Escape, the back action or a tap outside); the callback runs after it closed.
//   form     the frame of MyDialog::myAlertDialog around a content view, with a close
//            button. Escape closes it; a tap outside closes it when the opener allows.
//   panel    PanelDialog: a white panel over the whole window but for its margins, whose
//            content draws its own header and close button. It closes as a form does.
// Every dialog is a route of the root navigator: opening one reports a push and closing
// one a pop to NavigationService, and DialogService is its dialog layer (so maybePop()
// closes the top dialog first).
//
// QML reads the shared instance as the DialogService singleton of Kds.Widgets, a list
// model with the roles:
//   dialogId            identifies the dialog for ok()/close()/dismissed()
//   kind                Kind: Message, Form or Panel
//   title               one line for a form (cut with an ellipsis), two for a message
//   message             the message dialog's text
//   extraTitle          the form's second header line; empty for none
//   contentSource       the form's content component (a URL)
//   contentPresenter    the object that component is made with, as its `presenter`
//   closesOnOutsideTap, closesOnEscape
//   panelMarginX, panelMarginY   a panel's margins to the window's sides and to its top
//                                and bottom
// All texts are shown as plain text.

#include "core/services/navigation_service.h"

#include <QAbstractListModel>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

// The message dialog: a title, a message and an optional callback run after "Ok".
struct DialogModalWidget {
    QString title{};
    QString message{};
    std::function<void()> onOk{};
};

// What a form dialog holds: a QML component and the presenter it is made with. The
// component gets two properties, `presenter` (this object) and `dialogId`; it closes its
// dialog with DialogService.close(dialogId) when it is done.
struct DialogContent {
    QUrl component{};
    std::shared_ptr<QObject> presenter{};
};

// A form dialog as MyDialog::myAlertDialog builds it.
struct AlertDialog {
    DialogContent content{};
    QString title{};
    // A second header line, in the medium label style, grey, weight 500.
    std::optional<QString> extraTitle{};
};

// A panel dialog: its content fills a white panel that leaves these margins to the window.
struct PanelDialog {
    DialogContent content{};
    qreal marginX = 40;
    qreal marginY = 32;
};

class MyDialog final {
public:
    MyDialog() = delete;

    // The frame of the app's form dialogs around a content: the title on one line with the
    // extra line under it, a filled close button "Close", the content in a scrolling
    // column between half and all of the window's width. It opens nothing: the caller
    // shows it with DialogService::show and decides whether a tap outside closes it.
    [[nodiscard]] static AlertDialog myAlertDialog(DialogContent content, QString title,
                                                   std::optional<QString> extraTitle = {});
};

class DialogService final : public QAbstractListModel, public RouteLayer {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Kind { Message, Form, Panel };
    Q_ENUM(Kind)

    enum Role {
        DialogIdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        MessageRole,
        ExtraTitleRole,
        ContentSourceRole,
        ContentPresenterRole,
        ClosesOnOutsideTapRole,
        ClosesOnEscapeRole,
        PanelMarginXRole,
        PanelMarginYRole,
    };

    // Registers itself as the navigation's dialog layer for its lifetime.
    explicit DialogService(NavigationService& navigation, QObject* parent = nullptr);
    ~DialogService() override;

    // The dialogs of the process, on the root navigator.
    [[nodiscard]] static DialogService& shared();

    // Opens a dialog on top; returns its id.
    int show(DialogModalWidget dialog);
    int show(AlertDialog dialog, bool barrierDismissible);
    int show(PanelDialog dialog, bool barrierDismissible);

    // "Ok" of a message dialog: closes it, then runs its callback.
    Q_INVOKABLE void ok(int dialogId);
    // The view closed a form dialog itself, as its close rules allow (a tap outside,
    // Escape). A message dialog stays open.
    Q_INVOKABLE void dismissed(int dialogId);
    // Closes a dialog of either kind (its content is done, or the navigator pops it);
    // false when it is not open.
    Q_INVOKABLE bool close(int dialogId);
    // Closes every dialog, the top one first, without running a message dialog's callback:
    // the display leaves for a page none of them belongs on (the login page). Their
    // contents' presenters are released on a later turn, as one of them may be the caller.
    void closeAll();

    [[nodiscard]] int count() const { return static_cast<int>(m_dialogs.size()); }
    [[nodiscard]] bool isOpen(int dialogId) const { return indexOf(dialogId) >= 0; }
    // The top dialog's id; none when no dialog is open.
    [[nodiscard]] std::optional<int> topId() const;

    // RouteLayer: the top dialog.
    [[nodiscard]] bool canPop() const override { return !m_dialogs.isEmpty(); }
    void pop() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Entry {
        int id = 0;
        bool isMessage = false;
        QString title;
        QString message;
        std::function<void()> onOk;
        std::optional<QString> extraTitle;
        DialogContent content;
        bool barrierDismissible = false;
        bool isPanel = false;
        qreal marginX = 0;
        qreal marginY = 0;
    };

    int open(Entry entry);
    [[nodiscard]] int indexOf(int dialogId) const;
    // Takes the entry out and reports the pop; the entry is returned so its callback can
    // run after the dialog has gone.
    std::optional<Entry> remove(int dialogId);

    NavigationService& m_navigation;
    QList<Entry> m_dialogs;
    int m_nextId = 1;
};

}  // namespace kds
