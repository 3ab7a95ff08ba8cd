// The Qt engine's embedding in the Windows host, for a Windows build of kds_engine
// only (Qt for Windows; the Linux builds never compile this file).
//
// The host adopts the view's native window as a child of its top-level window
// and runs the thread's message loop itself. So on Windows the view's native
// window is a plain child window of ours (the container), waiting inside a hidden
// parking window until the host adopts it. The QQuickView goes into the container
// through ForeignParent (the platform-neutral part, see foreign_parent.h), which
// makes Qt create it as a native child of that window; the container hands its
// size and focus on to the view. Win32 is reached through the host's kds::w32
// layer, so <windows.h> stays in win32_real.cpp.
//
// Qt's Windows event dispatcher hangs off the thread's message queue (its own
// hidden window, posted messages and timers), so the host's GetMessageW /
// DispatchMessageW loop drives Qt's events, timers and rendering. What a plain
// loop does not do is QEventLoop's deferred deletion; a zero-interval timer runs
// it on every pass.

#if defined(_WIN32)

#include "qt_view_controller.h"

#include "w32.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickView>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <memory>

namespace kds::engine::qtimpl::win32 {

namespace {

constexpr const char16_t* kContainerClass = u"KDS_ENGINE_VIEW";

QQuickView* viewOf(w32::Hwnd container) {
    return reinterpret_cast<QQuickView*>(w32::GetWindowLongPtrW(container, w32::gwl::kUserData));
}

w32::LResult KDS_W32_CALL containerProc(w32::Hwnd container, w32::Uint message, w32::WParam wparam,
                                        w32::LParam lparam) {
    QQuickView* view = viewOf(container);
    switch (message) {
    case w32::wm::kSize:
        if (view) {
            // The message has device pixels; Qt geometry is in logical ones.
            const qreal ratio = view->devicePixelRatio();
            const int width = static_cast<int>(lparam & 0xFFFF);
            const int height = static_cast<int>((lparam >> 16) & 0xFFFF);
            view->setGeometry(0, 0, static_cast<int>(std::lround(width / ratio)),
                              static_cast<int>(std::lround(height / ratio)));
        }
        return 0;
    case w32::wm::kSetFocus:
        // The host focuses the container; the keyboard belongs to the view inside.
        if (view) {
            view->requestActivate();
        }
        return 0;
    default:
        return w32::DefWindowProcW(container, message, wparam, lparam);
    }
}

w32::Hwnd parkingWindow() {
    static w32::Hwnd parking = nullptr;
    if (!parking) {
        w32::WndClass windowClass;
        windowClass.windowProc = &containerProc;
        windowClass.instance = w32::GetModuleHandleW(nullptr);
        windowClass.cursor = w32::LoadCursorW(nullptr, w32::kIdcArrow);
        windowClass.className = kContainerClass;
        w32::RegisterClassW(&windowClass);
        parking = w32::CreateWindowExW(0, kContainerClass, u"", w32::ws::kPopup, 0, 0, 0, 0, nullptr, nullptr,
                                       windowClass.instance, nullptr);
    }
    return parking;
}

void startDeferredDeletion() {
    static QTimer* timer = nullptr;
    if (timer) {
        return;
    }
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout,
                     [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    timer->start();
}

}  // namespace

std::unique_ptr<Container> Container::create(int width, int height) {
    const w32::Hwnd parking = parkingWindow();
    if (!parking) {
        return nullptr;
    }
    const w32::Hwnd container =
        w32::CreateWindowExW(0, kContainerClass, u"", w32::ws::kChild | w32::ws::kVisible, 0, 0, width, height, parking,
                             nullptr, w32::GetModuleHandleW(nullptr), nullptr);
    if (!container) {
        return nullptr;
    }
    startDeferredDeletion();
    return std::unique_ptr<Container>(new Container(reinterpret_cast<NativeWindow>(container)));
}

Container::~Container() {
    // Gone already when Windows destroyed the host's window, and its children with it.
    const auto handle = reinterpret_cast<w32::Hwnd>(m_handle);
    if (w32::IsWindow(handle)) {
        w32::DestroyWindow(handle);
    }
}

void Container::setView(QQuickView* view) {
    const auto handle = reinterpret_cast<w32::Hwnd>(m_handle);
    if (w32::IsWindow(handle)) {
        w32::SetWindowLongPtrW(handle, w32::gwl::kUserData, reinterpret_cast<w32::LongPtr>(view));
    }
}

// dpiForMonitor on Windows: the host passes the monitor's HMONITOR.
unsigned dpiForNativeMonitor(NativeMonitor monitor) {
    w32::Uint dpiX = 0;
    w32::Uint dpiY = 0;
    if (!monitor
        || w32::GetDpiForMonitor(static_cast<w32::Monitor>(monitor), w32::kMdtEffectiveDpi, &dpiX, &dpiY) != w32::kSOk
        || dpiX == 0) {
        return 96;
    }
    return dpiX;
}

}  // namespace kds::engine::qtimpl::win32

#endif  // _WIN32
