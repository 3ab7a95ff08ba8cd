#pragma once
// The Qt engine's view controller: the QGuiApplication (made once per process),
// the loaded module, the view and the engine.

#include "qt_engine_impl.h"

#include "kds/engine/view_controller.h"

#include <memory>

class QQuickView;

namespace kds::engine::qtimpl {

class ForeignParent;

#if defined(_WIN32)
// The Windows glue (win32_embedding.cpp).
namespace win32 {
// The plain child window the host adopts, holding the view; it waits in a hidden
// parking window until then, and passes its size and focus on to the view.
class Container {
public:
    // Null when the window could not be made.
    [[nodiscard]] static std::unique_ptr<Container> create(int width, int height);
    // Destroys the window unless Windows already has (with the host's window).
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    [[nodiscard]] NativeWindow handle() const { return m_handle; }
    // The view the window's messages go to; null before the view goes.
    void setView(QQuickView* view);

private:
    explicit Container(NativeWindow handle) : m_handle(handle) {}
    NativeWindow m_handle;
};

unsigned dpiForNativeMonitor(NativeMonitor monitor);
}  // namespace win32
#endif

class QtView final : public View {
public:
    // On Windows the view goes into a container window; nativeWindow() is 0 when
    // that failed.
    explicit QtView(std::unique_ptr<QQuickView> window);
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;
    // On Linux the "native" window is the QQuickView itself (a QWindow*): the launcher
    // is a Qt program and never needs the platform's handle. On Windows it is the
    // container window the view is embedded in, which the host adopts as its child.
    [[nodiscard]] NativeWindow nativeWindow() const override;
    [[nodiscard]] QQuickView* window() const { return m_window.get(); }

private:
#if defined(_WIN32)
    // Released in reverse order, each while what holds it still exists: the view,
    // then Qt's wrapper of the container, then the container window.
    std::unique_ptr<win32::Container> m_container;
    std::unique_ptr<ForeignParent> m_parent;
#endif
    std::unique_ptr<QQuickView> m_window;
};

class QtViewController final : public ViewController {
public:
    QtViewController() = default;
    ~QtViewController() override;

    [[nodiscard]] Engine* engine() override { return m_engine.get(); }
    [[nodiscard]] View* view() override { return m_view.get(); }
    void forceRedraw() override;
    std::optional<std::intptr_t> handleTopLevelWindowProc(NativeWindow window, unsigned message, std::uintptr_t wparam,
                                                          std::intptr_t lparam) override;
    void setTopLevelMessagePoster(MessagePoster poster) override;

    void adopt(std::unique_ptr<QtEngine> engine, std::unique_ptr<QtView> view);

private:
    std::unique_ptr<QtEngine> m_engine;
    std::unique_ptr<QtView> m_view;
};

}  // namespace kds::engine::qtimpl
