/*
 * Builds the presenters around the board and ties them to one set of dependencies. The
 * application's set is gathered first from the service container and process-wide services, and
 * the constructor then deals it out, giving several presenters the same holders and callbacks so
 * that they act on shared state. The app bar is created early because the mode header sends its
 * requests through it. The one state kept here is whether the settings dialog is open: the menu
 * opens it and the view closes it.
 */
#include "features/orders/presentation/pages/dashboard_chrome.h"

#include "core/services/fullscreen_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/time/app_time.h"
#include "core/widgets/app_bar_menu_presenter.h"
#include "core/widgets/board_edit_bar_presenter.h"
#include "core/widgets/category_kds_dropdown.h"
#include "core/widgets/custom_app_bar_presenter.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/live_clock.h"
#include "core/widgets/modal_utils.h"
#include "core/widgets/settings_dialog_presenter.h"
#include "core/widgets/snack_bar_service.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/widgets/dashboard_category_header.h"
#include "features/orders/presentation/widgets/menu_summary_panel.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QPointer>

namespace kds {

DashboardChromeDependencies DashboardChrome::forApplication(std::function<void()> openLogin,
                                                            std::function<void()> openCustomerDisplay) {
    ServiceLocator& locator = serviceLocator();
    // The container keeps every holder for the life of the process, so plain pointers do.
    const auto board = locator.get<OrderBloc>();
    // The board, session and reload handles get names because callbacks below capture them as
    // well; the other holders are needed just as pointers.
    const auto session = locator.get<UserInformationCubit>();
    const auto reload = locator.get<DataReloadCubit>();
    DashboardChromeDependencies deps;
    deps.board = board.get();
    deps.session = session.get();
    deps.search = locator.get<OrderSearchCubit>().get();
    deps.showCompleted = locator.get<ShowCompletedCubit>().get();
    deps.editMode = locator.get<EditModeCubit>().get();
    deps.sort = locator.get<OrderSortCubit>().get();
    deps.selectedCategory = locator.get<SelectedCategoryKdsCubit>().get();
    deps.selectedPrinterGroup = locator.get<SelectedPrinterGroupCubit>().get();
    deps.selection = locator.get<OrderSelectionManagerCubit>().get();
    deps.kdsSettings = locator.get<KdsSettingsCubit>().get();
    deps.textScale = locator.get<TicketTextScaleCubit>().get();
    deps.summaryVisibility = locator.get<MenuSummaryVisibilityCubit>().get();
    deps.summaryLayout = locator.get<MenuSummaryLayoutCubit>().get();
    deps.pagination = locator.get<OrderPaginationCubit>().get();
    deps.reloadStates = reload.get();
    // Posts an event to the board and returns at once; the result arrives later as a board state.
    deps.refetchBoard = [board] { board->add(OrderInitialFetchEvent::loadingFetch()); };
    deps.changeCategoryType = [board](OrderOnChangedCategoryTypeEvent event) { board->add(std::move(event)); };
    // The task goes back to the caller, which can await the end of the reload; the same holds for
    // logging out.
    deps.reload = [reload] { return reload->reload(); };
    deps.logOut = [session] { return session->logOut(false); };
    deps.openLogin = std::move(openLogin);
    deps.openCustomerDisplay = std::move(openCustomerDisplay);
    deps.resetSelectedBranch = [branch = locator.get<SelectedBranchCubit>()] { branch->reset(); };
    deps.showExpiredSession = [](std::function<void()> onOk) { ModalUtils::showExpiredTokenModal(std::move(onOk)); };
    deps.showMessageDialog = [](const QString& title, const QString& message) {
        DialogService::shared().show(DialogModalWidget{title, message, {}});
    };
    deps.showSnackBar = [](const QString& message, const QColor& color) { MySnackBar::show(message, color); };
    // Offline and full screen are asked at each call, not copied here, so a caller gets the value
    // of that moment.
    deps.isOffline = [] { return InternetConnectionStatusService::instance().isOffline(); };
    deps.isFullscreen = [] { return FullscreenController::instance().isFullscreen(); };
    deps.toggleFullscreen = [] { FullscreenController::instance().toggleFullscreen(); };
    deps.clock = appClock();
    deps.scheduler = appScheduler();
    // The process-wide pool lets the mode header count away from the calling thread; leaving it
    // null makes the header count at once.
    deps.countsPool = QThreadPool::globalInstance();
    return deps;
}

// The set is taken by value, but its callbacks are copied to the presenters, not moved, because
// some go to more than one: refetchBoard serves both the app bar and the menu. Moving one out
// early would leave a later presenter without it.
DashboardChrome::DashboardChrome(DashboardChromeDependencies deps, QObject* parent) : QObject(parent) {
    OrderSelectionManagerCubit* selection = deps.selection;
    // One callback shared by the app bar and the station drop-down. It captures the plain pointer,
    // so the selection must outlive both presenters; with no selection it does nothing.
    const auto deselect = [selection] {
        if (selection != nullptr) {
            selection->deselect();
        }
    };

    CustomAppBarDependencies appBar;
    appBar.search = deps.search;
    appBar.showCompleted = deps.showCompleted;
    appBar.editMode = deps.editMode;
    appBar.sort = deps.sort;
    appBar.refresh = deps.refetchBoard;
    appBar.changeCategoryType = deps.changeCategoryType;
    appBar.deselect = deselect;
    appBar.scheduler = deps.scheduler;
    m_appBar = new CustomAppBarPresenter(std::move(appBar), this);

    m_station = new CategoryKdsDropdownPresenter({deps.session, deps.selectedCategory, deselect}, this);

    AppBarMenuDependencies menu;
    menu.isOffline = deps.isOffline ? deps.isOffline : [] { return false; };
    menu.isFullscreen = deps.isFullscreen ? deps.isFullscreen : [] { return false; };
    menu.toggleFullscreen = deps.toggleFullscreen;
    // Goes through the setter so that the view is told; a direct write to the field would leave
    // the dialog unseen.
    menu.openSettings = [this] { setSettingsOpen(true); };
    // Three cases: a given callback is used as it is; without one the entry shows a message; with
    // no message dialog either, the entry does nothing. The dialog callback is captured by copy,
    // so it stays usable after the dependencies are gone.
    menu.openCustomerDisplay = deps.openCustomerDisplay ? deps.openCustomerDisplay : [show = deps.showMessageDialog] {
        if (show) {
            show(QStringLiteral("Customer Display"), QStringLiteral("The customer display is not available yet."));
        }
    };
    menu.showSnackBar = deps.showSnackBar;
    menu.showMessageDialog = deps.showMessageDialog;
    menu.session = deps.session;
    menu.logOut = deps.logOut;
    menu.openLogin = deps.openLogin;
    menu.resetSelectedBranch = deps.resetSelectedBranch;
    menu.showExpiredSession = deps.showExpiredSession;
    menu.reloadStates = deps.reloadStates;
    menu.reload = deps.reload;
    menu.refetchBoard = deps.refetchBoard;
    m_menu = new AppBarMenuPresenter(std::move(menu), this);

    DashboardCategoryHeaderDependencies header;
    header.board = deps.board;
    header.session = deps.session;
    header.selectedCategory = deps.selectedCategory;
    header.selectedPrinterGroup = deps.selectedPrinterGroup;
    header.clock = deps.clock;
    header.countsPool = deps.countsPool;
    // The bar and the mode header are both children of this object and are destroyed one after the
    // other. The QPointer turns null once the bar is gone, so a late call from the header is
    // dropped instead of reaching a deleted object.
    const QPointer<CustomAppBarPresenter> bar(m_appBar);
    header.onReachedMaxHeight = [bar] {
        if (bar) {
            bar->handleReachedMaxHeight();
        }
    };
    // The header is not given the board's mode-change callback: its request passes through the app
    // bar, the presenter that holds it. The two optionals arrive by value and are moved on, while
    // the order state is passed by reference and not kept here.
    header.onChangedCategoryType = [bar](const OrderLoaded& orderState, SelectedCategoryType categoryType,
                                         std::optional<PrinterGroupEntity> printerGroup,
                                         std::optional<CategoryKdsEntity> categoryKds) {
        if (bar) {
            bar->changeCategoryType(orderState, categoryType, std::move(printerGroup), std::move(categoryKds));
        }
    };
    m_modeHeader = new DashboardCategoryHeaderPresenter(std::move(header), this);

    m_clock = new LiveClockPresenter(deps.clock, deps.scheduler, this);
    // Settings and session are dereferenced without a check, so both must be set even in a reduced
    // set of dependencies, unlike the selection above.
    m_settings = new SettingsDialogPresenter(*deps.kdsSettings, *deps.session, this);

    BoardEditBarDependencies editBar;
    editBar.textScale = deps.textScale;
    editBar.summaryVisibility = deps.summaryVisibility;
    editBar.summaryLayout = deps.summaryLayout;
    editBar.editMode = deps.editMode;
    // The pagination pointer is used when the callback runs, so it has to be valid then too, not
    // just during construction.
    editBar.clearHighlight = [pagination = deps.pagination] { pagination->clearHighlight(); };
    m_editBar = new BoardEditBarPresenter(std::move(editBar), this);

    // All five holders are passed by reference and therefore must not be null.
    m_summary = new MenuSummaryPanelPresenter(*deps.summaryVisibility, *deps.summaryLayout, *deps.editMode,
                                              *deps.pagination, *deps.textScale, this);
}

// No deletes are needed: the presenters were created with this object as parent, and QObject's
// destructor removes them.
DashboardChrome::~DashboardChrome() = default;

void DashboardChrome::closeSettings() {
    setSettingsOpen(false);
}

void DashboardChrome::setSettingsOpen(bool open) {
    // Signals just on a real change, so closing a dialog that is already closed stays silent. The
    // field is written first, so a handler that reads settingsOpen sees the new value.
    if (open != m_settingsOpen) {
        m_settingsOpen = open;
        Q_EMIT settingsOpenChanged();
    }
}

// These pointer getters serve the QML properties, which are declared CONSTANT: the view is not
// told of a replacement, so the presenters must stay the same after construction.
CustomAppBarPresenter* DashboardChrome::appBarObject() const {
    return m_appBar;
}
CategoryKdsDropdownPresenter* DashboardChrome::stationObject() const {
    return m_station;
}
AppBarMenuPresenter* DashboardChrome::menuObject() const {
    return m_menu;
}
DashboardCategoryHeaderPresenter* DashboardChrome::modeHeaderObject() const {
    return m_modeHeader;
}
LiveClockPresenter* DashboardChrome::clockObject() const {
    return m_clock;
}
SettingsDialogPresenter* DashboardChrome::settingsObject() const {
    return m_settings;
}
BoardEditBarPresenter* DashboardChrome::editBarObject() const {
    return m_editBar;
}
MenuSummaryPanelPresenter* DashboardChrome::summaryObject() const {
    return m_summary;
}

}  // namespace kds
