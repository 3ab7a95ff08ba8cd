// A view inside a native window that Qt did not make, as the Windows host holds
// the engine's view: here a real X11 window made over a connection of the test's
// own, on a private Xvfb, with Qt's xcb platform.

#include "foreign_parent.h"
#include "test_app_record.h"

#include "kds/engine/qt_engine.h"
#include "kds/engine/view_controller.h"

#include <QPointer>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace kds::engine::qtimpl {
namespace {

// A top-level X11 window, unmapped until map(). It goes with its connection.
class X11Window {
public:
    X11Window() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_id = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_id, screen->root, 0, 0, 320, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        sync();
    }
    ~X11Window() { xcb_disconnect(m_connection); }
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    [[nodiscard]] WId id() const { return m_id; }

    void map() { setMapped(m_id, true); }

    // Maps or unmaps any window, Qt's own too, from outside Qt, as a window manager
    // does when it minimises and restores one.
    void setMapped(WId window, bool mapped) {
        const auto id = static_cast<xcb_window_t>(window);
        if (mapped)
            xcb_map_window(m_connection, id);
        else
            xcb_unmap_window(m_connection, id);
        sync();
    }

    [[nodiscard]] bool exists() const {
        auto* reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_id), nullptr);
        std::free(reply);
        return reply != nullptr;
    }

    // The native windows inside it, as the X server has them.
    [[nodiscard]] std::vector<WId> children() const {
        std::vector<WId> result;
        if (auto* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_id), nullptr)) {
            const xcb_window_t* ids = xcb_query_tree_children(tree);
            result.assign(ids, ids + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        return result;
    }

private:
    // A round trip: everything asked before it has been done by the server.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_id = 0;
};

// Qt's own requests reach the server as its event loop runs.
bool waitForChildren(const X11Window& window, const std::vector<WId>& expected) {
    return QTest::qWaitFor([&] { return window.children() == expected; }, 5000);
}

TEST(ForeignParent, TheViewBecomesANativeChildOfTheForeignWindowWithoutOwningIt) {
    X11Window container;
    ASSERT_NE(container.id(), 0u);
    QQuickView view;
    view.resize(320, 200);

    auto parent = ForeignParent::adopt(view, container.id());
    ASSERT_NE(parent, nullptr);
    QWindow* wrapper = parent->window();
    EXPECT_EQ(wrapper->winId(), container.id());
    EXPECT_EQ(view.parent(), wrapper);
    EXPECT_EQ(wrapper->QObject::parent(), nullptr) << "the view and the wrapper would delete each other";
    EXPECT_TRUE(view.findChildren<QWindow*>().isEmpty());
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(view.position(), QPoint(0, 0));
    EXPECT_TRUE(waitForChildren(container, {view.winId()}));
}

TEST(ForeignParent, EitherMayGoFirstTheViewIsDeletedOnceAndTheForeignWindowStays) {
    for (const bool viewFirst : {true, false}) {
        SCOPED_TRACE(viewFirst ? "view first" : "wrapper first");
        X11Window container;
        container.map();
        auto view = std::make_unique<QQuickView>();
        QPointer<QQuickView> watched = view.get();
        auto parent = ForeignParent::adopt(*view, container.id());
        ASSERT_NE(parent, nullptr);
        QPointer<QWindow> wrapper = parent->window();
        ASSERT_TRUE(waitForChildren(container, {view->winId()}));

        if (viewFirst) {
            view.reset();
            EXPECT_FALSE(wrapper.isNull());
            parent.reset();
        } else {
            parent.reset();
            ASSERT_FALSE(watched.isNull()) << "the wrapper deleted a view it does not own";
            EXPECT_EQ(view->parent(), nullptr);
            EXPECT_FALSE(view->isVisible());
            view.reset();
        }
        EXPECT_TRUE(wrapper.isNull());
        EXPECT_TRUE(watched.isNull());
        EXPECT_TRUE(waitForChildren(container, {})) << "the view's native window outlived it";
        EXPECT_TRUE(container.exists()) << "Qt destroyed a window that is not its own";
    }
}

// The engine's first frame for a view inside a foreign window. The host shows
// its window from the next-frame callback, so the callback must not wait for a
// frame that Qt draws only once that window is shown: a view that Qt calls visible
// but the platform does not expose gets its frame "ready" instead.
//
// On Windows that is a view inside the still-hidden host window. X11 exposes a
// mapped child even inside an unmapped parent (exposure there is the window's own
// map state), so here the view's native window is unmapped from outside Qt to give
// the same state: shown for Qt, not exposed.
TEST(ForeignParent, FirstFrameWaitsForASwapOnlyWhereTheViewIsExposed) {
    for (const bool exposed : {true, false}) {
        SCOPED_TRACE(exposed ? "exposed" : "shown but not exposed");
        X11Window container;
        if (exposed)
            container.map();
        EngineProject project(KDS_TEST_PROJECT_DIR);
        project.setEntrypointArguments({testing::kWithRootArgument});
        auto controller = ViewController::create(320, 200, project);
        Engine* engine = controller->engine();
        ASSERT_NE(engine, nullptr);
        QQuickView* view = qt::quickView(engine);
        int swapped = 0;
        QObject::connect(view, &QQuickWindow::frameSwapped, view, [&] { ++swapped; });
        auto parent = ForeignParent::adopt(*view, container.id());
        ASSERT_NE(parent, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        if (!exposed) {
            container.setMapped(view->winId(), false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isExposed(); }, 5000));
            ASSERT_TRUE(view->isVisible());
        }
        const int swappedBefore = swapped;

        int swappedAtCallback = -1;
        bool exposedAtCallback = false;
        engine->setNextFrameCallback([&] {
            swappedAtCallback = swapped;
            exposedAtCallback = view->isExposed();
            // What the host's reveal does.
            container.map();
            container.setMapped(view->winId(), true);
        });
        controller->forceRedraw();

        ASSERT_TRUE(QTest::qWaitFor([&] { return swappedAtCallback >= 0; }, 5000)) << "the host is never shown";
        EXPECT_EQ(exposedAtCallback, exposed);
        if (exposed)
            EXPECT_GE(swappedAtCallback, 1);
        else
            EXPECT_EQ(swappedAtCallback, swappedBefore) << "Qt drew a view it does not expose";
        // Shown, the view draws.
        EXPECT_TRUE(QTest::qWaitFor([&] { return swapped > swappedAtCallback; }, 5000));
        controller.reset();
    }
}

}  // namespace
}  // namespace kds::engine::qtimpl
