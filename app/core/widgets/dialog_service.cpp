/*
 * Keeps the open dialogs as a list model for QML and reports each opening and closing to the
 * navigation. The show() overloads turn their dialog into one Entry shape and hand it to open(),
 * which appends it, so the last row is the top dialog. Every way of closing ends in remove(),
 * which takes the row out and reports one pop for the one push made by open().
 */
#include "core/widgets/dialog_service.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QQmlEngine>

#include <algorithm>
#include <exception>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcDialogs, "kds.widgets.dialogs")

// The view reads the presenter; it stays ours.
void keepPresenterOwnership(const DialogContent& content) {
    if (content.presenter) {
        // The shared_ptr decides when the presenter dies; without this mark the QML engine's
        // garbage collector could delete it as well.
        QQmlEngine::setObjectOwnership(content.presenter.get(), QQmlEngine::CppOwnership);
    }
}

}  // namespace

AlertDialog MyDialog::myAlertDialog(DialogContent content, QString title, std::optional<QString> extraTitle) {
    return AlertDialog{.content = std::move(content), .title = std::move(title), .extraTitle = std::move(extraTitle)};
}

DialogService::DialogService(NavigationService& navigation, QObject* parent)
    : QAbstractListModel(parent), m_navigation(navigation) {
    m_navigation.setDialogLayer(this);
}

DialogService::~DialogService() {
    m_navigation.setDialogLayer(nullptr);
}

DialogService& DialogService::shared() {
    // Allocated on the first call and never deleted, so the destructor does not reach into the
    // navigation while the process shuts down.
    static auto* const instance = new DialogService(NavigationService::instance());
    return *instance;
}

int DialogService::show(DialogModalWidget dialog) {
    return open(Entry{
        .id = 0,
        .isMessage = true,
        .title = std::move(dialog.title),
        .message = std::move(dialog.message),
        .onOk = std::move(dialog.onOk),
        .extraTitle = {},
        .content = {},
        .barrierDismissible = false,
    });
}

int DialogService::show(AlertDialog dialog, bool barrierDismissible) {
    // Has to come before the content is moved out below, since a moved-from presenter pointer is
    // null and would be skipped.
    keepPresenterOwnership(dialog.content);
    return open(Entry{
        .id = 0,
        .isMessage = false,
        .title = std::move(dialog.title),
        .message = {},
        .onOk = {},
        .extraTitle = std::move(dialog.extraTitle),
        .content = std::move(dialog.content),
        .barrierDismissible = barrierDismissible,
    });
}

int DialogService::show(PanelDialog dialog, bool barrierDismissible) {
    keepPresenterOwnership(dialog.content);
    Entry entry;
    entry.content = std::move(dialog.content);
    entry.barrierDismissible = barrierDismissible;
    entry.isPanel = true;
    entry.marginX = dialog.marginX;
    entry.marginY = dialog.marginY;
    return open(std::move(entry));
}

int DialogService::open(Entry entry) {
    entry.id = m_nextId++;
    // Kept apart because entry is moved into the list. Ids count up from 1 and a closed dialog's
    // id is not handed out again, so a stale id finds no row.
    const int id = entry.id;
    const auto row = static_cast<int>(m_dialogs.size());
    beginInsertRows({}, row, row);
    m_dialogs.append(std::move(entry));
    endInsertRows();
    Q_EMIT countChanged();
    m_navigation.didPush();
    return id;
}

void DialogService::ok(int dialogId) {
    const int row = indexOf(dialogId);
    if (row < 0 || !m_dialogs.at(row).isMessage) {
        return;
    }
    // The entry leaves the list before its callback runs, so the callback may open another dialog,
    // and a second "Ok" for this id finds nothing.
    const std::optional<Entry> entry = remove(dialogId);
    if (entry && entry->onOk) {
        try {
            entry->onOk();
        } catch (const std::exception& error) {
            qCWarning(lcDialogs) << "The callback of a message dialog failed:" << error.what();
        }
    }
}

void DialogService::dismissed(int dialogId) {
    // Only "Ok" closes a message dialog, whatever the view reports.
    const int row = indexOf(dialogId);
    // An unknown id returns here as well, which covers a view reporting a dialog that was already
    // closed.
    if (row < 0 || m_dialogs.at(row).isMessage) {
        return;
    }
    remove(dialogId);
}

bool DialogService::close(int dialogId) {
    return remove(dialogId).has_value();
}

void DialogService::closeAll() {
    QList<Entry> closed;
    while (const std::optional<int> top = topId()) {
        if (std::optional<Entry> entry = remove(*top)) {
            closed.append(std::move(*entry));
        }
    }
    if (!closed.isEmpty()) {
        // The queued call exists only to own the entries: they are destroyed once the event loop
        // has delivered it, after the caller's own stack has unwound.
        QMetaObject::invokeMethod(
            this, [closed = std::move(closed)] { Q_UNUSED(closed) }, Qt::QueuedConnection);
    }
}

std::optional<int> DialogService::topId() const {
    if (m_dialogs.isEmpty()) {
        return std::nullopt;
    }
    return m_dialogs.constLast().id;
}

void DialogService::pop() {
    if (const std::optional<int> top = topId()) {
        remove(*top);
    }
}

int DialogService::indexOf(int dialogId) const {
    const auto found =
        std::find_if(m_dialogs.cbegin(), m_dialogs.cend(), [dialogId](const Entry& e) { return e.id == dialogId; });
    // With ids 1, 2 and 3 open, closing 1 moves id 3 from row 2 to row 1, so a row must be looked
    // up afresh each time.
    return found == m_dialogs.cend() ? -1 : static_cast<int>(found - m_dialogs.cbegin());
}

std::optional<DialogService::Entry> DialogService::remove(int dialogId) {
    const int row = indexOf(dialogId);
    if (row < 0) {
        return std::nullopt;
    }
    beginRemoveRows({}, row, row);
    Entry entry = m_dialogs.takeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    // The list is already shorter when the pop is reported, and an id that is not open returns
    // before this point.
    m_navigation.didPop();
    return entry;
}

int DialogService::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant DialogService::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_dialogs.size()) {
        return {};
    }
    const Entry& entry = m_dialogs.at(index.row());
    switch (role) {
    case DialogIdRole:
        return entry.id;
    case KindRole:
        // The message flag is tested first, and an entry with neither flag is a form.
        return QVariant::fromValue(entry.isMessage ? Kind::Message : (entry.isPanel ? Kind::Panel : Kind::Form));
    case TitleRole:
        return entry.title;
    case MessageRole:
        return entry.message;
    case ExtraTitleRole:
        return entry.extraTitle.value_or(QString());
    case ContentSourceRole:
        return entry.content.component;
    case ContentPresenterRole:
        // The view gets a bare pointer that keeps nothing alive; it is null when the content has
        // no presenter.
        return QVariant::fromValue(entry.content.presenter.get());
    case ClosesOnOutsideTapRole:
        return !entry.isMessage && entry.barrierDismissible;
    case ClosesOnEscapeRole:
        return !entry.isMessage;
    case PanelMarginXRole:
        return entry.marginX;
    case PanelMarginYRole:
        return entry.marginY;
    default:
        return {};
    }
}

QHash<int, QByteArray> DialogService::roleNames() const {
    return {
        {DialogIdRole, "dialogId"},
        {KindRole, "kind"},
        {TitleRole, "title"},
        {MessageRole, "message"},
        {ExtraTitleRole, "extraTitle"},
        {ContentSourceRole, "contentSource"},
        {ContentPresenterRole, "contentPresenter"},
        {ClosesOnOutsideTapRole, "closesOnOutsideTap"},
        {ClosesOnEscapeRole, "closesOnEscape"},
        {PanelMarginXRole, "panelMarginX"},
        {PanelMarginYRole, "panelMarginY"},
    };
}

}  // namespace kds
