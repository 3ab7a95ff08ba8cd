// The launcher's window over the real engine, offscreen: the fullscreen switch and
// the window events it hands to the engine.

#include "launcher_window.h"

#include "kds/engine/qt_engine.h"
#include "kds/engine/view_controller.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kds::host {
namespace {

using engine::LifecycleState;

// Gives each test a real engine running the minimal module, with the launcher's window around its
// view. Messages the controller posts go back into that window, and lifecycle states collect in a
// list for the tests to compare.
class LauncherWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = engine::ViewController::create(640, 480, engine::EngineProject(KDS_MINIMAL_MODULE_DIR));
        ASSERT_NE(controller->engine(), nullptr);
        view = engine::qt::quickView(controller->engine());
        window = std::make_unique<LauncherWindow>(*controller, view, QStringLiteral("Test"), QPoint(10, 10));
        controller->setTopLevelMessagePoster(
            [this](unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) { window->post(msg, wparam, lparam); });
        controller->engine()->addLifecycleListener([this](LifecycleState state) { reported.push_back(state); });
    }
    void TearDown() override {
        // The window was built on a reference to the controller, so it has to go first.
        window.reset();
        controller.reset();
    }
    void revealAndWait() {
        window->reveal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }

    std::unique_ptr<engine::ViewController> controller;
    // Obtained from the engine and not deleted here.
    QQuickView* view = nullptr;
    std::unique_ptr<LauncherWindow> window;
    std::vector<LifecycleState> reported;
};

TEST_F(LauncherWindowTest, FullscreenRoundTripBringsTheNormalGeometryBack) {
    revealAndWait();
    // The position differs from the 10,10 of creation, so coming back to it shows that the
    // geometry at the moment of the switch was kept, not the first one.
    const QRect normal(50, 60, 640, 480);
    view->setGeometry(normal);
    // Geometry may settle only as events are processed, so it is polled for up to five seconds;
    // the state flags are checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->geometry() == normal; }, 5000));

    window->applyFullscreen(true);
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_TRUE(view->windowStates().testFlag(Qt::WindowFullScreen));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->geometry() == view->screen()->geometry(); }, 5000));

    window->applyFullscreen(true);  // already there: nothing changes
    EXPECT_TRUE(view->windowStates().testFlag(Qt::WindowFullScreen));

    window->applyFullscreen(false);
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_EQ(view->windowStates(), Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->geometry() == normal; }, 5000)) << view->geometry().x();
}

TEST_F(LauncherWindowTest, MaximisedWindowIsMaximisedAgainAfterFullscreen) {
    revealAndWait();
    view->showMaximized();
    window->applyFullscreen(true);
    // An exact match: the maximised flag is gone while full screen, so the launcher itself has to
    // remember it for the way back.
    EXPECT_EQ(view->windowStates(), Qt::WindowFullScreen);
    window->applyFullscreen(false);
    EXPECT_EQ(view->windowStates(), Qt::WindowMaximized);
}

// The state asked for early must wait for reveal(), which then shows the window full screen
// straight away.
TEST_F(LauncherWindowTest, FullscreenBeforeTheFirstFrameKeepsTheWindowHidden) {
    window->applyFullscreen(true);
    EXPECT_FALSE(view->isVisible());
    window->reveal();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->windowStates().testFlag(Qt::WindowFullScreen));
}

TEST_F(LauncherWindowTest, CloseWaitsForTheApplicationsAnswer) {
    revealAndWait();
    QSignalSpy closed(window.get(), &LauncherWindow::closed);
    // The handler reads this by reference, so one handler refuses the first close and allows the
    // second.
    bool allow = false;
    int asked = 0;
    controller->engine()->setExitRequestHandler([&](std::function<void(bool)> decide) {
        ++asked;
        decide(allow);
    });

    view->close();
    // Lets the event loop run once, so a close that was wrongly queued would show up in the checks
    // below.
    QTest::qWait(0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(view->isVisible()) << "a denied close closed the window";
    EXPECT_EQ(closed.count(), 0);

    allow = true;
    view->close();
    // The spy counts only signals that arrive while it waits, so the allowed close has to finish
    // later, from the event loop.
    ASSERT_TRUE(closed.wait(5000));
    // Two closes, two questions: carrying out the allowed one must not ask again.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(LauncherWindowTest, WindowEventsReachTheLifecycle) {
    revealAndWait();
    // Drops the states reported while the window was being shown, as the comparison below is
    // exact.
    reported.clear();
    view->setWindowStates(Qt::WindowMinimized);
    view->setWindowStates(Qt::WindowNoState);
    view->hide();
    // Minimising gives Hidden, restoring gives Resumed and hiding gives Hidden again, with no
    // other state in between.
    EXPECT_EQ(reported,
              (std::vector<LifecycleState>{LifecycleState::Hidden, LifecycleState::Resumed, LifecycleState::Hidden}));
}

}  // namespace
}  // namespace kds::host
