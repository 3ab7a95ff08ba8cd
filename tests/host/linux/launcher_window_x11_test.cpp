// The launcher's window on a bare X server, as many kiosk PCs run: a private Xvfb with no
// window manager, so no window state is ever applied by anyone but the launcher itself.

#include "launcher_window.h"

#include "kds/engine/qt_engine.h"
#include "kds/engine/view_controller.h"

#include <QQuickView>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace kds::host {
namespace {

TEST(LauncherWindowOnBareX11, FullScreenCoversTheScreenAndAWindowFitsIt) {
    // Wider than the private display's 1024x768.
    auto controller = engine::ViewController::create(1280, 720, engine::EngineProject(KDS_MINIMAL_MODULE_DIR));
    ASSERT_NE(controller->engine(), nullptr);
    QQuickView* view = engine::qt::quickView(controller->engine());
    LauncherWindow window(*controller, view, QStringLiteral("Test"), QPoint(10, 10));
    const QRect screen = view->screen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768));

    window.fitToScreen();
    const QRect fitted = view->geometry();
    EXPECT_EQ(fitted.size(), QSize(1024, 720));
    EXPECT_TRUE(screen.contains(fitted)) << fitted.x() << "," << fitted.y();

    window.applyFullscreen(true);
    window.reveal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->geometry() == screen; }, 5000))
        << view->geometry().width() << "x" << view->geometry().height();

    window.applyFullscreen(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->geometry() == fitted; }, 5000))
        << view->geometry().width() << "x" << view->geometry().height();

    // The application's full screen (the app menu's, the customer display's) again.
    window.applyFullscreen(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->geometry() == screen; }, 5000));
}

}  // namespace
}  // namespace kds::host
