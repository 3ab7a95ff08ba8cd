// The application's own screens, reached as a cook reaches them: the real root view over
// the local back office, started and driven by RootViewDriver. Login, a failed login, the
// on-screen keyboard over the login page, the offline notice, the branch selection (online,
// offline and searching on the keyboard), the board after signing in, and the board's
// connection banners that only the real services reach: a queued change being sent, the
// socket reconnecting, the live subscription unconfirmed.

#include "screenshot_scene.h"

#include "root_view_driver.h"

#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/services/socket_service.h"
#include "core/state/detached.h"
#include "core/time/app_time.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "injections/service_locator.h"

#include "fault_script.h"
#include "socket_fault_script.h"

#include <memory>

namespace {

using kds::RootViewDriver;
using kds::screenshots::SceneContext;

// The driver lives until the picture is taken; the root view is shown in the scene's window.
RootViewDriver* startRootView(SceneContext& scene) {
    auto driver = std::make_shared<RootViewDriver>();
    scene.keep(driver);
    if (!driver->startIn(scene.view()) || !driver->waitForVisible(QStringLiteral("loginForm"))) {
        return nullptr;
    }
    return driver.get();
}

bool signInAndChoose(RootViewDriver& driver, const QString& branchId) {
    return driver.signIn(RootViewDriver::twoBranchUser())
           && driver.waitForVisible(QStringLiteral("branchTile_") + branchId)
           && driver.click(QStringLiteral("branchTile_") + branchId)
           && driver.click(QStringLiteral("selectBranchButton"))
           && driver.waitForVisible(QStringLiteral("dashboardPage"));
}

// Through the board's app menu.
bool logOut(RootViewDriver& driver) {
    return driver.click(QStringLiteral("appMenuButton")) && driver.waitForVisible(QStringLiteral("appMenuEntry:logout"))
           && driver.click(QStringLiteral("appMenuEntry:logout")) && driver.waitForVisible(QStringLiteral("loginForm"));
}

QCoro::Task<void> login(SceneContext& scene) {
    startRootView(scene);
    co_return;
}

QCoro::Task<void> loginError(SceneContext& scene) {
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->signIn({RootViewDriver::oneBranchUser().userName, QStringLiteral("not-the-password")});
        driver->waitUntil([driver] { return driver->isMessageDialogShown(); });
    }
    co_return;
}

QCoro::Task<void> loginKeyboard(SceneContext& scene) {
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->type(QStringLiteral("loginUsername"), QStringLiteral("chef@bondi"));
    }
    co_return;
}

QCoro::Task<void> loginOffline(SceneContext& scene) {
    if (RootViewDriver* driver = startRootView(scene)) {
        kds::InternetConnectionStatusService::instance().internet().set(false);
        driver->waitForVisible(QStringLiteral("loginOfflineNotice"));
    }
    co_return;
}

QCoro::Task<void> branchSelection(SceneContext& scene) {
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->signIn(RootViewDriver::twoBranchUser());
        if (driver->waitForVisible(QStringLiteral("branchTile_14"))) {
            driver->click(QStringLiteral("branchTile_14"));
        }
    }
    co_return;
}

// Searching on the on-screen keyboard: the page ends above it, "Select Branch" in sight.
QCoro::Task<void> branchSelectionKeyboard(SceneContext& scene) {
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->signIn(RootViewDriver::twoBranchUser());
        if (driver->waitForVisible(QStringLiteral("branchTile_14"))) {
            driver->type(QStringLiteral("selectBranchSearch"), QStringLiteral("Sur"));
            driver->waitUntil([driver] { return !driver->isVisible(QStringLiteral("branchTile_12")); });
            driver->click(QStringLiteral("branchTile_14"));
        }
    }
    co_return;
}

QCoro::Task<void> branchSelectionLongNames(SceneContext& scene) {
    // A group with many branches, some with names too long for a tile.
    if (RootViewDriver* driver = startRootView(scene)) {
        const RootViewDriver::Account group = driver->addUserOfBranches({
            QStringLiteral("Bondi Pier &amp; Grill"),
            QStringLiteral("Surry Hills Kitchen"),
            QStringLiteral("The Very Long Named Harbourside Seafood Restaurant and Oyster Bar at Circular Quay West"),
            QStringLiteral("Manly"),
            QStringLiteral("Paddington Wine Room &amp; Late-Night Supper Club (Upstairs Function Space)"),
            QStringLiteral("Newtown Noodle House"),
            QStringLiteral("Barangaroo"),
            QStringLiteral("Parramatta Riverside Caf\u00e9"),
        });
        driver->signIn(group);
        if (driver->waitForVisible(QStringLiteral("branchTile_103"))) {
            driver->click(QStringLiteral("branchTile_103"));
        }
    }
    co_return;
}

QCoro::Task<void> branchSelectionOffline(SceneContext& scene) {
    // Both branches saved on this device by a logout, then the back office goes away.
    if (RootViewDriver* driver = startRootView(scene)) {
        if (signInAndChoose(*driver, QStringLiteral("12")) && logOut(*driver)
            && signInAndChoose(*driver, QStringLiteral("14")) && logOut(*driver)) {
            driver->stopBackOffice();
            driver->signIn(RootViewDriver::twoBranchUser());
            driver->waitForVisible(QStringLiteral("selectBranchOffline"));
        }
    }
    co_return;
}

// Signs in and waits for the back office's sample tickets on the board.
bool signInToTheBoard(RootViewDriver& driver) {
    return driver.signIn(RootViewDriver::oneBranchUser()) && driver.waitForVisible(QStringLiteral("boardArea"))
           && driver.waitUntil([] {
                  const kds::OrderState state = kds::serviceLocator().get<kds::OrderBloc>()->state();
                  const kds::OrderLoaded* board = kds::loadedBoard(state);
                  return board != nullptr && !board->loadedInitialOrders().isEmpty();
              });
}

QCoro::Task<void> signedIn(SceneContext& scene) {
    if (RootViewDriver* driver = startRootView(scene)) {
        signInToTheBoard(*driver);
    }
    co_return;
}

// The app menu's "Customer Display": the choice of services before the display opens.
QCoro::Task<void> serviceChoice(SceneContext& scene) {
    RootViewDriver* driver = startRootView(scene);
    if (driver != nullptr && signInToTheBoard(*driver) && driver->click(QStringLiteral("appMenuButton"))
        && driver->waitForVisible(QStringLiteral("appMenuEntry:customerPage"))
        && driver->click(QStringLiteral("appMenuEntry:customerPage"))) {
        driver->waitForVisible(QStringLiteral("serviceFilterShow"));
    }
    co_return;
}

// A queued change being sent: the back office holds it, so the banner stays.
QCoro::Task<void> boardSyncing(SceneContext& scene) {
    RootViewDriver* driver = startRootView(scene);
    if (driver == nullptr || !signInToTheBoard(*driver)) {
        co_return;
    }
    const QString endpoint = QStringLiteral("ticket/mark-as-cooking");
    driver->backOffice().script("PUT", endpoint, kds::backoffice::FaultScript::holdUntilReleased());
    kds::runDetached(
        [](QString endpoint) -> QCoro::Task<void> {
            co_await kds::OfflineRequestQueue::shared().enqueue(kds::QueuedRequest(
                endpoint, R"({"ticket_ids":[1]})", QStringLiteral("Ticket #1 → cooking"), *kds::appClock()));
        }(endpoint),
        QStringLiteral("the queued change of the syncing scene"));
    driver->waitUntil([driver, endpoint] { return driver->backOffice().heldCount(endpoint) == 1; });
    driver->waitForVisible(QStringLiteral("connectionBanner"));
}

// The socket dropped and every new connection stays silent: after the banner's grace time
// the board says it is reconnecting.
QCoro::Task<void> boardReconnecting(SceneContext& scene) {
    RootViewDriver* driver = startRootView(scene);
    if (driver == nullptr || !signInToTheBoard(*driver)) {
        co_return;
    }
    driver->waitUntil([] { return kds::SocketService::shared().state() == kds::SocketConnectionState::live; });
    driver->backOffice().socket().script(kds::backoffice::SocketFaultScript::silent());
    driver->backOffice().socket().closeConnections();
    driver->waitForVisible(QStringLiteral("connectionBanner"), 20'000);
}

// The subscription never confirmed: live orders may not be arriving.
QCoro::Task<void> boardNotLive(SceneContext& scene) {
    RootViewDriver* driver = startRootView(scene);
    if (driver == nullptr) {
        co_return;
    }
    driver->backOffice().socket().script(kds::backoffice::SocketFaultScript::unconfirmed());
    if (signInToTheBoard(*driver)) {
        // The first unconfirmed subscription is dropped and retried; the next one is kept,
        // unconfirmed, which is what the banner warns of.
        driver->waitUntil(
            [driver] {
                return driver->text(QStringLiteral("notificationBannerText"))
                    .startsWith(QStringLiteral("Not receiving"));
            },
            40'000);
    }
}

}  // namespace

KDS_SCREENSHOT_SCENE("login", "the login page", login);
KDS_SCREENSHOT_SCENE("login-error", "the login page after a refused password", loginError);
KDS_SCREENSHOT_SCENE("login-keyboard", "the login page typing on the on-screen keyboard", loginKeyboard);
KDS_SCREENSHOT_SCENE("login-offline", "the login page without internet: the offline notice", loginOffline);
KDS_SCREENSHOT_SCENE("branch-selection", "the branch selection page, a branch chosen", branchSelection);
KDS_SCREENSHOT_SCENE("select-branch-keyboard", "the branch selection page searching on the on-screen keyboard",
                     branchSelectionKeyboard);
KDS_SCREENSHOT_SCENE("branch-selection-long-names", "the branch selection page with many branches and long names",
                     branchSelectionLongNames);
KDS_SCREENSHOT_SCENE("branch-selection-offline", "the branch selection page offline, with the saved times",
                     branchSelectionOffline);
KDS_SCREENSHOT_SCENE("customer-service-choice", "the service choice before the customer display opens", serviceChoice);
KDS_SCREENSHOT_SCENE("board-syncing", "the board sending a queued change: the syncing banner", boardSyncing);
KDS_SCREENSHOT_SCENE("board-reconnecting", "the board while its live socket reconnects", boardReconnecting);
KDS_SCREENSHOT_SCENE("board-not-live", "the board when its live subscription went unconfirmed", boardNotLive);
KDS_SCREENSHOT_SCENE("signed-in", "the board after signing in, over the back office's sample tickets", signedIn);
