/*
 * Opens the board's modal dialogs from one shared set of dependencies, which configure() replaces
 * and the openers read at each call. All openers but showExpiredTokenModal() go through
 * openForSession(), which looks up the signed-in session, has the opener's lambda build the dialog
 * from it and hands the result to the dialog service. The lambda combines the caller's arguments
 * with session data into an input struct, and ModalContents turns that into the content to show.
 */
#include "core/widgets/modal_utils.h"

#include "core/widgets/placeholder_dialog_presenter.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QLoggingCategory>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcModals, "kds.widgets.modals")

ModalUtils::Dependencies& modalDependencies() {
    static ModalUtils::Dependencies dependencies;
    return dependencies;
}

DialogService& dialogsInUse() {
    DialogService* configured = modalDependencies().dialogs;
    return configured != nullptr ? *configured : DialogService::shared();
}

// The signed-in session, or none (logged) when nobody is signed in.
std::optional<UserInformationDefinedState> signedInSessionFor(const char* opener) {
    const auto& source = modalDependencies().session;
    // The container is asked only when no source is configured, so a configured source works
    // without a registered UserInformationCubit.
    const UserInformationState state = source ? source() : serviceLocator().get<UserInformationCubit>()->state();
    if (const UserInformationDefinedState* session = definedSession(state)) {
        // Returned as a copy, because the state it is read from is local to this call.
        return *session;
    }
    qCWarning(lcModals) << opener << "was called while nobody is signed in; no dialog opens";
    return std::nullopt;
}

// Opens the dialog `build` makes from the signed-in session; without one, nothing opens.
template <class Build>
void openForSession(const char* opener, bool barrierDismissible, Build&& build) {
    if (const std::optional<UserInformationDefinedState> session = signedInSessionFor(opener)) {
        dialogsInUse().show(build(*session), barrierDismissible);
    }
}

// Makes a new presenter each time, so no two dialogs share one.
DialogContent placeholderContent() {
    return DialogContent{
        .component = QUrl(QStringLiteral("qrc:/Kds/Widgets/PlaceholderDialogContent.qml")),
        .presenter = std::make_shared<PlaceholderDialogPresenter>(),
    };
}

OrderSortMode sortModeInUse() {
    if (const auto& source = modalDependencies().sortMode) {
        return source();
    }
    ServiceLocator& locator = serviceLocator();
    // The registration is checked first, so a container without the cubit gives the default order
    // instead of being asked for it.
    return locator.isRegistered<OrderSortCubit>() ? locator.get<OrderSortCubit>()->mode() : OrderSortMode::defaultOrder;
}

}  // namespace

// Each maker discards its input, callbacks included, so a placeholder never reports a result.
// These also serve as a base when only some contents are replaced: a member left empty would throw
// std::bad_function_call when its opener calls it.
ModalContents ModalContents::placeholders() {
    return ModalContents{
        .addText = [](AddTextDialogInput) { return placeholderContent(); },
        .bistroAddText = [](BistroAddTextDialogInput) { return placeholderContent(); },
        .changeTable = [](ChangeTableDialogInput) { return placeholderContent(); },
        .changeTableStick = [](ChangeTableStickDialogInput) { return placeholderContent(); },
        .ticketDetail = [](TicketDetailDialogInput) { return placeholderContent(); },
    };
}

// The whole struct is replaced, not merged. Passing only new contents, for example, also sets
// `dialogs` back to null and so to the shared service. Passing the returned value back in restores
// the earlier setup.
ModalUtils::Dependencies ModalUtils::configure(Dependencies dependencies) {
    return std::exchange(modalDependencies(), std::move(dependencies));
}

void ModalUtils::showOrderAddText(std::function<void(const QString&)> onSave, const OrderEntity& order) {
    openForSession("showOrderAddText", true, [&](const UserInformationDefinedState& session) {
        return MyDialog::myAlertDialog(modalDependencies().contents.addText(AddTextDialogInput{
                                           .onSave = std::move(onSave),
                                           .presetNotes = session.notes,
                                           .initialText = order->note,
                                       }),
                                       addTextTitle);
    });
}

void ModalUtils::showBistroItemsAddText(QList<OrderItemWithTicket> items,
                                        std::function<void(const QList<OrderItemEditTextParams>&)> onSave) {
    openForSession("showBistroItemsAddText", true, [&](const UserInformationDefinedState& session) {
        return MyDialog::myAlertDialog(modalDependencies().contents.bistroAddText(BistroAddTextDialogInput{
                                           .items = std::move(items),
                                           .presetNotes = session.notes,
                                           .onSave = std::move(onSave),
                                       }),
                                       addTextTitle);
    });
}

// Not closed by a tap outside, unlike the note dialogs. The areas come from the session itself but
// the tables from its configuration, which may be absent; the dialog then opens with an empty
// table list.
void ModalUtils::showChangeTable(ChangeTableSubmit onSubmit, const OrderEntity& order, const QString& title,
                                 const std::optional<QString>& subtitle) {
    openForSession("showChangeTable", false, [&](const UserInformationDefinedState& session) {
        return MyDialog::myAlertDialog(modalDependencies().contents.changeTable(ChangeTableDialogInput{
                                           .order = order,
                                           .areas = session.areas,
                                           .onSubmit = std::move(onSubmit),
                                           .tables = session.config ? session.config->tables : QList<TableEntity>{},
                                       }),
                                       title, changeTableExtraTitle(order, subtitle));
    });
}

void ModalUtils::showChangeTableStick(ChangeTableStickSubmit onSubmit, const OrderEntity& order, const QString& title,
                                      const std::optional<QString>& subtitle) {
    openForSession("showChangeTableStick", false, [&](const UserInformationDefinedState& session) {
        return MyDialog::myAlertDialog(modalDependencies().contents.changeTableStick(ChangeTableStickDialogInput{
                                           .order = order,
                                           .areas = session.areas,
                                           .onSubmit = std::move(onSubmit),
                                       }),
                                       changeTableStickTitle(title, order, subtitle));
    });
}

void ModalUtils::showTicketDetail(const OrderEntity& ticket, const std::optional<OrderGroupEntity>& group) {
    openForSession("showTicketDetail", true, [&](const UserInformationDefinedState& session) {
        return PanelDialog{.content = modalDependencies().contents.ticketDetail(TicketDetailDialogInput{
                               .ticket = ticket,
                               .group = group,
                               .session = session,
                               .sortMode = sortModeInUse(),
                           })};
    });
}

void ModalUtils::showExpiredTokenModal(std::function<void()> onOk) {
    // Skips openForSession(), so the message opens whether or not anyone is signed in.
    dialogsInUse().show(DialogModalWidget{.title = expiredTitle, .message = expiredMessage, .onOk = std::move(onOk)});
}

QString ModalUtils::changeTableExtraTitle(const OrderEntity& order, const std::optional<QString>& subtitle) {
    // A subtitle that is present but empty is kept and gives an empty line. Only a missing one
    // falls back, so daily number "42" becomes "#42".
    return subtitle.value_or(QStringLiteral("#") + order->dailyNumber);
}

QString ModalUtils::changeTableStickTitle(const QString& title, const OrderEntity& order,
                                          const std::optional<QString>& subtitle) {
    QString line = subtitle.value_or(QString());
    // An empty subtitle that was passed in also blocks this fallback. The table is tested before
    // its name is read because a ticket may have none.
    if (!subtitle && order.isTableStick() && order->table && !order->table->name.isEmpty()) {
        line = order->table->name;
    }
    // With the title "Move" and the table "A7" this gives "Move A7"; with nothing to add, trimming
    // removes the joining blank and leaves "Move".
    return (title + QLatin1Char(' ') + line).trimmed();
}

}  // namespace kds
