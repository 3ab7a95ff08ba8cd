// The application's own screens, reached as a cook reaches them: the real root view over
// the local back office, started and driven by RootViewDriver. Login, a failed login, the
// on-screen keyboard over the login page, the offline notice, the branch selection (online
// and offline) and the signed-in page.

#include "screenshot_scene.h"

#include "root_view_driver.h"

#include "core/services/internet_connection_status_service.h"

#include <memory>

namespace {

using kds::RootViewDriver;
using kds::screenshots::SceneContext;

// The driver lives until the picture is taken; the root view is shown in the scene's window.
RootViewDriver* startRootView(SceneContext& scene)
{
    auto driver = std::make_shared<RootViewDriver>();
    scene.keep(driver);
    if (!driver->startIn(scene.view()) || !driver->waitForVisible(QStringLiteral("loginForm"))) {
        return nullptr;
    }
    return driver.get();
}

bool signInAndChoose(RootViewDriver& driver, const QString& branchId)
{
    return driver.signIn(RootViewDriver::twoBranchUser())
           && driver.waitForVisible(QStringLiteral("branchTile_") + branchId)
           && driver.click(QStringLiteral("branchTile_") + branchId)
           && driver.click(QStringLiteral("selectBranchButton"))
           && driver.waitForVisible(QStringLiteral("signedInPage"));
}

bool logOut(RootViewDriver& driver)
{
    return driver.click(QStringLiteral("signedInLogOut")) && driver.waitForVisible(QStringLiteral("loginForm"));
}

QCoro::Task<void> login(SceneContext& scene)
{
    startRootView(scene);
    co_return;
}

QCoro::Task<void> loginError(SceneContext& scene)
{
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->signIn({RootViewDriver::oneBranchUser().userName, QStringLiteral("not-the-password")});
        driver->waitUntil([driver] { return driver->isMessageDialogShown(); });
    }
    co_return;
}

QCoro::Task<void> loginKeyboard(SceneContext& scene)
{
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->type(QStringLiteral("loginUsername"), QStringLiteral("chef@bondi"));
    }
    co_return;
}

QCoro::Task<void> loginOffline(SceneContext& scene)
{
    if (RootViewDriver* driver = startRootView(scene)) {
        kds::InternetConnectionStatusService::instance().internet().set(false);
        driver->waitForVisible(QStringLiteral("loginOfflineNotice"));
    }
    co_return;
}

QCoro::Task<void> branchSelection(SceneContext& scene)
{
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->signIn(RootViewDriver::twoBranchUser());
        if (driver->waitForVisible(QStringLiteral("branchTile_14"))) {
            driver->click(QStringLiteral("branchTile_14"));
        }
    }
    co_return;
}

QCoro::Task<void> branchSelectionLongNames(SceneContext& scene)
{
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

QCoro::Task<void> branchSelectionOffline(SceneContext& scene)
{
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

QCoro::Task<void> signedIn(SceneContext& scene)
{
    if (RootViewDriver* driver = startRootView(scene)) {
        driver->signIn(RootViewDriver::oneBranchUser());
        driver->waitForVisible(QStringLiteral("signedInPage"));
    }
    co_return;
}

} // namespace

KDS_SCREENSHOT_SCENE("login", "the login page", login);
KDS_SCREENSHOT_SCENE("login-error", "the login page after a refused password", loginError);
KDS_SCREENSHOT_SCENE("login-keyboard", "the login page typing on the on-screen keyboard", loginKeyboard);
KDS_SCREENSHOT_SCENE("login-offline", "the login page without internet: the offline notice", loginOffline);
KDS_SCREENSHOT_SCENE("branch-selection", "the branch selection page, a branch chosen", branchSelection);
KDS_SCREENSHOT_SCENE("branch-selection-long-names", "the branch selection page with many branches and long names",
                     branchSelectionLongNames);
KDS_SCREENSHOT_SCENE("branch-selection-offline", "the branch selection page offline, with the saved times",
                     branchSelectionOffline);
KDS_SCREENSHOT_SCENE("signed-in", "the page a signed-in session shows until the board exists", signedIn);
