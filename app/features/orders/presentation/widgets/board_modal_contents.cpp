/*
 * Fills the dialog table with factories, each pairing a QML page with a presenter built from the
 * input of that opening. boardModalContents starts from the placeholders and replaces five
 * entries; nothing is built until an entry is called. The two table dialogs also take the services
 * passed in, which tableDialogServicesForApplication ties to the running application.
 */
#include "features/orders/presentation/widgets/board_modal_contents.h"

#include "core/services/internet_connection_status_service.h"
#include "core/theme/app_color.h"
#include "core/widgets/snack_bar_service.h"
#include "features/orders/presentation/widgets/add_text_dialogs.h"
#include "features/orders/presentation/widgets/ticket_detail_dialog.h"
#include "features/orders/domain/usecases/order_fetch_usecases.h"
#include "injections/service_locator.h"

namespace kds {

TableDialogServices tableDialogServicesForApplication() {
    // Nothing is looked up here: the lambdas capture nothing and reach the connectivity service
    // and the container only when a dialog calls them, so this struct can be built before either
    // is ready.
    return TableDialogServices{
        .isOffline = [] { return InternetConnectionStatusService::instance().isOffline(); },
        .fetchAvailableTables = [] { return serviceLocator().get<OrderFetchAvailableTables>()->call(); },
        .showRefusal =
            [](const QString& message) {
                MySnackBar::show(message, AppColor::redColor(), SnackBarService::defaultDurationMs, true);
            },
    };
}

ModalContents boardModalContents(TableDialogServices services) {
    // An entry not assigned below keeps its placeholder.
    ModalContents contents = ModalContents::placeholders();
    // The input arrives by value and is moved on, so the presenter owns its data and does not
    // depend on the opener's copy.
    contents.addText = [](AddTextDialogInput input) {
        return DialogContent{
            .component = QUrl(QStringLiteral("qrc:/Kds/Orders/AddTextDialogContent.qml")),
            .presenter = std::make_shared<AddTextDialogPresenter>(std::move(input)),
        };
    };
    contents.bistroAddText = [](BistroAddTextDialogInput input) {
        // Above the dialog for two seconds.
        auto show = [](const QString& message, bool failure) {
            MySnackBar::show(message, failure ? AppColor::redColor() : AppColor::primaryColor(),
                             SnackBarService::defaultDurationMs, true);
        };
        // show captures nothing, so the presenter may keep it for as long as it lives.
        return DialogContent{
            .component = QUrl(QStringLiteral("qrc:/Kds/Orders/BistroAddTextDialogContent.qml")),
            .presenter = std::make_shared<BistroAddTextDialogPresenter>(std::move(input), show),
        };
    };
    // services is captured by copy because the parameter ends with this function while the factory
    // lives on in the returned table.
    contents.changeTable = [services](ChangeTableDialogInput input) {
        return DialogContent{
            .component = QUrl(QStringLiteral("qrc:/Kds/Orders/ChangeTableDialogContent.qml")),
            .presenter = std::make_shared<ChangeTableDialogPresenter>(std::move(input), services),
        };
    };
    contents.changeTableStick = [services](ChangeTableStickDialogInput input) {
        return DialogContent{
            .component = QUrl(QStringLiteral("qrc:/Kds/Orders/ChangeTableStickDialogContent.qml")),
            .presenter = std::make_shared<ChangeTableStickDialogPresenter>(std::move(input), services),
        };
    };
    contents.ticketDetail = [](TicketDetailDialogInput input) {
        // Only the session is moved out of input; sortMode, ticket and group stay valid for the
        // reads here and below. The settings are worked out once at opening, and the presenter
        // receives the finished view rather than the session.
        const TicketDetailSettings settings =
            ticketDetailSettingsOf(UserInformationState{std::move(input.session)}, input.sortMode);
        return DialogContent{
            .component = QUrl(QStringLiteral("qrc:/Kds/Orders/TicketDetailDialogContent.qml")),
            .presenter =
                std::make_shared<TicketDetailDialogPresenter>(ticketDetailView(input.ticket, input.group, settings)),
        };
    };
    return contents;
}

}  // namespace kds
