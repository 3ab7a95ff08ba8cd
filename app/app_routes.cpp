#include "app_routes.h"

#include "app_providers.h"
#include "core/services/shared_preferences_service.h"
#include "core/utils/password_encryptor_util.h"
#include "core/services/fullscreen_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/theme/app_color.h"
#include "core/widgets/app_bar_menu_presenter.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/snack_bar_service.h"
#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "features/auth/presentation/pages/select_branch_controller.h"
#include "features/auth/presentation/pages/wrapper_auth_controller.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/pages/customer_page_presenter.h"
#include "features/orders/presentation/pages/dashboard_controller.h"
#include "features/orders/presentation/pages/service_filter_presenter.h"
#include "shared/presentation/bloc/service_cubit.h"

#include <QPointer>
#include <QTimer>
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

namespace kds {
namespace {

const QUrl wrapperAuthPage(QStringLiteral("qrc:/Kds/Auth/WrapperAuthPage.qml"));
const QUrl loginPage(QStringLiteral("qrc:/Kds/Auth/LoginPage.qml"));
const QUrl selectBranchPage(QStringLiteral("qrc:/Kds/Auth/SelectBranchPage.qml"));
const QUrl customerPage(QStringLiteral("qrc:/Kds/Dashboard/CustomerPage.qml"));
const QUrl serviceFilterContent(QStringLiteral("qrc:/Kds/Dashboard/ServiceFilterDialogContent.qml"));
const QUrl dashboardPage(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml"));

}  // namespace

AppRoutes::AppRoutes(Context context) : m_context(context) {}

PageRoute AppRoutes::wrapperAuth() const {
    WrapperAuthController::Dependencies dependencies;
    dependencies.userInformation = m_context.providers.get<UserInformationCubit>();
    dependencies.makeLoginPage = [this] { return login(); };
    dependencies.makeDashboardPage = [this] { return dashboard(); };
    dependencies.isOnStack = [this](const QObject* presenter) { return m_context.pages.holds(presenter); };
    return {QStringLiteral("wrapperAuth"), wrapperAuthPage,
            std::make_shared<WrapperAuthController>(std::move(dependencies))};
}

PageRoute AppRoutes::login() const {
    LoginController::Dependencies dependencies;
    dependencies.authLogin = m_context.providers.get<AuthLoginBloc>();
    dependencies.userInformation = m_context.providers.get<UserInformationCubit>();
    dependencies.selectedBranch = m_context.providers.get<SelectedBranchCubit>();
    dependencies.preferences = SharedPreferencesService::sharedInstance();
    dependencies.encryptor = m_context.locator.get<PasswordEncryptorUtil>();
    dependencies.hasInternet = &m_context.hasInternet;
    dependencies.dialogs = &m_context.dialogs;
    dependencies.restoreBoard = [this](const SavedBoard& board) {
        m_context.locator.get<OrderBloc>()->add(OrderRestoreBoardEvent(board.current, board.hold, board.recent));
    };
    dependencies.openBranchSelection = [this](BranchSelectionRequest request) {
        m_context.pages.push(selectBranch(std::move(request)));
    };
    dependencies.openDashboard = [this] { m_context.pages.replaceAll(dashboard()); };
    return {QStringLiteral("login"), loginPage, std::make_shared<LoginController>(std::move(dependencies))};
}

PageRoute AppRoutes::selectBranch(BranchSelectionRequest request) const {
    SelectBranchController::Dependencies dependencies;
    dependencies.authLogin = m_context.providers.get<AuthLoginBloc>();
    dependencies.selectedBranch = m_context.providers.get<SelectedBranchCubit>();
    dependencies.closePage = [this] { m_context.pages.pop(); };
    return {QStringLiteral("selectBranch"), selectBranchPage,
            std::make_shared<SelectBranchController>(std::move(request), std::move(dependencies))};
}

PageRoute AppRoutes::dashboard() const {
    // The board's top bar carries the app menu: its "Log out", and its session listener that
    // returns to the login page (after the expired-session dialog when the refresh token was
    // refused).
    return {QStringLiteral("dashboard"), dashboardPage,
            std::make_shared<DashboardController>(
                DashboardController::forApplication([this] { returnToLogin(); }, [this] { openCustomerDisplay(); }))};
}

void AppRoutes::returnToLogin() const {
    // The login page takes the place of every route: the dialogs go too (the menus and
    // pop-ups of the pages go with their pages), so none stays over it calling into the
    // holders of a board that is gone.
    m_context.dialogs.closeAll();
    m_context.pages.replaceAll(login());
}

PageRoute AppRoutes::customer(QList<CustomerServiceFilter> filters) const {
    const auto board = m_context.locator.get<OrderBloc>();
    CustomerPagePresenter::Dependencies dependencies;
    dependencies.board = board.get();
    dependencies.isFullscreen = [] { return FullscreenController::instance().isFullscreen(); };
    dependencies.toggleFullscreen = [] { FullscreenController::instance().toggleFullscreen(); };
    dependencies.refetchSilently = [board] { board->add(OrderInitialFetchEvent::silentRefetch()); };
    dependencies.closePage = [this] {
        if (m_context.pages.canPop()) {
            m_context.pages.pop();
        }
    };
    dependencies.filters = std::move(filters);
    return {QStringLiteral("customer"), customerPage, std::make_shared<CustomerPagePresenter>(std::move(dependencies))};
}

void AppRoutes::openCustomerDisplay() const {
    const std::shared_ptr<ServiceCubit> services = m_context.providers.get<ServiceCubit>();
    const auto dialogId = std::make_shared<int>(-1);
    // The board whose menu asked: the display opens over it, and over nothing else.
    const QPointer<QObject> board = m_context.pages.topPresenter();
    auto presenter = std::make_shared<ServiceFilterPresenter>(
        *services, [this, dialogId, board](QList<CustomerServiceFilter> filters) {
            // Closed on the next turn: the dialog owns the presenter that is calling.
            QTimer::singleShot(0, [dialogId] { DialogService::shared().close(*dialogId); });
            // The choice outlived the board (its session ended, another page took its place):
            // nothing to show, and nothing to fetch without a session.
            const bool boardShown = board && m_context.pages.topPresenter() == board.data();
            if (!boardShown || !definedSession(m_context.providers.get<UserInformationCubit>()->state())) {
                return;
            }
            // The connection may have gone while the cook was choosing.
            if (InternetConnectionStatusService::instance().isOffline()) {
                MySnackBar::show(unavailableOfflineText(QStringLiteral("Customer Display")), AppColor::redColor());
                return;
            }
            m_context.pages.push(customer(std::move(filters)));
        });
    *dialogId = DialogService::shared().show(
        MyDialog::myAlertDialog({serviceFilterContent, std::move(presenter)}, ServiceFilterPresenter::title()), true);
}

}  // namespace kds
