#pragma once
// The Qt engine's view controller: the QGuiApplication (made once per process),
// the loaded module, the view and the engine.

#include "qt_engine_impl.h"

#include "kds/engine/view_controller.h"

#include <memory>

class QQuickView;

namespace kds::engine::qtimpl {

class QtView final : public View {
public:
    explicit QtView(std::unique_ptr<QQuickView> window);
    ~QtView() override;
    // On Linux the "native" window is the QQuickView itself (a QWindow*): the launcher
    // is a Qt program and never needs the platform's handle. On Windows it is the
    // container window the view is embedded in, which the host adopts as its child.
    [[nodiscard]] NativeWindow nativeWindow() const override;
    [[nodiscard]] QQuickView* window() const { return m_window.get(); }

private:
    std::unique_ptr<QQuickView> m_window;
#if defined(_WIN32)
    NativeWindow m_native = 0;
#endif
};

#if defined(_WIN32)
// The Windows glue (win32_embedding.cpp).
namespace win32 {
NativeWindow embedView(QQuickView* view, int width, int height);
void releaseView(NativeWindow container);
unsigned dpiForNativeMonitor(NativeMonitor monitor);
} // namespace win32
#endif

class QtViewController final : public ViewController {
public:
    QtViewController() = default;
    ~QtViewController() override;

    [[nodiscard]] Engine* engine() override { return m_engine.get(); }
    [[nodiscard]] View* view() override { return m_view.get(); }
    void forceRedraw() override;
    std::optional<std::intptr_t> handleTopLevelWindowProc(NativeWindow window, unsigned message,
                                                          std::uintptr_t wparam, std::intptr_t lparam) override;
    void setTopLevelMessagePoster(MessagePoster poster) override;

    void adopt(std::unique_ptr<QtEngine> engine, std::unique_ptr<QtView> view);

private:
    std::unique_ptr<QtEngine> m_engine;
    std::unique_ptr<QtView> m_view;
};

} // namespace kds::engine::qtimpl
