#pragma once

// The board screen's C++ types as the module Kds.Dashboard declares them to QML (and to
// qmllint). The classes live in the application's library, which carries no QML module,
// so each is named here as a foreign type of the module. The screen's wiring makes them
// all and hands them to the views, so none can be made in QML; their enums are the states
// the views compare (DashboardController.Loading, OrderBottomPresenter.EditBar, ...).
//
//   DashboardController               the board screen (DashboardPage, BoardArea)
//   BoardSectionPresenter             the grouping section
//   BoardColumnsModel                 the current page's columns of cards
//   OrderBottomPresenter              the bottom bar and its page row
//   DashboardChrome                   the top bar's, edit bar's and summary panel's
//   CustomAppBarPresenter             the top bar (sort, search)
//   AppBarMenuPresenter               the app menu
//   CategoryKdsDropdownPresenter      the station drop-down
//   DashboardCategoryHeaderPresenter  the mode header
//   LiveClockPresenter                the clock
//   SettingsDialogPresenter           the settings dialog
//   BoardEditBarPresenter             the edit bar
//   MenuSummaryPanelPresenter         the menu summary panel
//   CustomerPagePresenter             the customer pick-up display
//   ServiceFilterPresenter            the customer display's service choice

#include "core/widgets/app_bar_menu_presenter.h"
#include "core/widgets/board_edit_bar_presenter.h"
#include "core/widgets/category_kds_dropdown.h"
#include "core/widgets/custom_app_bar_presenter.h"
#include "core/widgets/live_clock.h"
#include "core/widgets/settings_dialog_presenter.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/pages/board_section_presenter.h"
#include "features/orders/presentation/pages/customer_page_presenter.h"
#include "features/orders/presentation/pages/dashboard_chrome.h"
#include "features/orders/presentation/pages/dashboard_controller.h"
#include "features/orders/presentation/pages/order_bottom_presenter.h"
#include "features/orders/presentation/pages/service_filter_presenter.h"
#include "features/orders/presentation/widgets/dashboard_category_header.h"
#include "features/orders/presentation/widgets/menu_summary_panel.h"

#include <QtQml/qqml.h>

namespace kds::qml {

struct DashboardControllerType {
    Q_GADGET
    QML_FOREIGN(kds::DashboardController)
    QML_NAMED_ELEMENT(DashboardController)
    QML_UNCREATABLE("The board screen's page makes its controller.")
};

struct BoardSectionPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::BoardSectionPresenter)
    QML_NAMED_ELEMENT(BoardSectionPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct BoardColumnsModelType {
    Q_GADGET
    QML_FOREIGN(kds::BoardColumnsModel)
    QML_NAMED_ELEMENT(BoardColumnsModel)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct OrderBottomPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::OrderBottomPresenter)
    QML_NAMED_ELEMENT(OrderBottomPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct DashboardChromeType {
    Q_GADGET
    QML_FOREIGN(kds::DashboardChrome)
    QML_NAMED_ELEMENT(DashboardChrome)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct CustomAppBarPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::CustomAppBarPresenter)
    QML_NAMED_ELEMENT(CustomAppBarPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct AppBarMenuPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::AppBarMenuPresenter)
    QML_NAMED_ELEMENT(AppBarMenuPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct CategoryKdsDropdownPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::CategoryKdsDropdownPresenter)
    QML_NAMED_ELEMENT(CategoryKdsDropdownPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct DashboardCategoryHeaderPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::DashboardCategoryHeaderPresenter)
    QML_NAMED_ELEMENT(DashboardCategoryHeaderPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct LiveClockPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::LiveClockPresenter)
    QML_NAMED_ELEMENT(LiveClockPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct SettingsDialogPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::SettingsDialogPresenter)
    QML_NAMED_ELEMENT(SettingsDialogPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct BoardEditBarPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::BoardEditBarPresenter)
    QML_NAMED_ELEMENT(BoardEditBarPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct MenuSummaryPanelPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::MenuSummaryPanelPresenter)
    QML_NAMED_ELEMENT(MenuSummaryPanelPresenter)
    QML_UNCREATABLE("Part of the board screen, made by its wiring.")
};

struct CustomerPagePresenterType {
    Q_GADGET
    QML_FOREIGN(kds::CustomerPagePresenter)
    QML_NAMED_ELEMENT(CustomerPagePresenter)
    QML_UNCREATABLE("The app menu opens the customer display.")
};

struct ServiceFilterPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::ServiceFilterPresenter)
    QML_NAMED_ELEMENT(ServiceFilterPresenter)
    QML_UNCREATABLE("The app menu opens the service choice.")
};

}  // namespace kds::qml
