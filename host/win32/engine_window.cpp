#include "engine_window.h"

#include "plugin_registrant.h"

namespace kds::win32 {

namespace {

// Fullscreen drops the caption and the sizing frame, and every edge of the
// extended style, so the view covers the monitor edge to edge.
constexpr w32::Dword kFullscreenStyleMask = ~(w32::ws::kCaption | w32::ws::kThickFrame);
constexpr w32::Dword kFullscreenExStyleMask =
    ~(w32::ws_ex::kDlgModalFrame | w32::ws_ex::kWindowEdge | w32::ws_ex::kClientEdge | w32::ws_ex::kStaticEdge);
static_assert(kFullscreenStyleMask == 0xFF3BFFFF);
static_assert(kFullscreenExStyleMask == 0xFFFDFCFE);

constexpr w32::Uint kFullscreenMoveFlags = w32::swp::kNoZOrder | w32::swp::kNoActivate | w32::swp::kFrameChanged;
static_assert(kFullscreenMoveFlags == 0x34);

w32::Long masked(w32::Long value, w32::Dword mask) {
    return static_cast<w32::Long>(static_cast<w32::Dword>(value) & mask);
}

}  // namespace

EngineWindow::EngineWindow(const engine::EngineProject& project) : m_project(project) {}

EngineWindow::~EngineWindow() {
    // The base's destructor runs only its own destroyed hook, so the engine goes here.
    releaseEngine();
}

void EngineWindow::releaseEngine() {
    m_channel.reset();
    m_controller.reset();
}

bool EngineWindow::OnWindowCreated() {
    if (!Win32Window::OnWindowCreated()) {
        return false;
    }

    const w32::Rect frame = ClientBounds();
    // A channel on an earlier engine must not outlive it.
    m_channel.reset();
    m_controller = engine::ViewController::create(frame.width(), frame.height(), m_project);
    engine::Engine* engine = m_controller ? m_controller->engine() : nullptr;
    engine::View* view = m_controller ? m_controller->view() : nullptr;
    if (!engine || !view) {
        return false;
    }

    host::registerPlugins(engine);
    AdoptChild(reinterpret_cast<w32::Hwnd>(view->nativeWindow()));

    m_channel = std::make_unique<engine::MethodChannel>(engine->messenger(), host::kWindowChannelName);
    m_channel->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            HandleWindowCall(call, std::move(result));
        });
    // A close the application allowed comes back through the window's own close
    // handling, which the engine then lets pass.
    m_controller->setTopLevelMessagePoster([this](unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (const w32::Hwnd window = WindowHandle()) {
            w32::PostMessageW(window, message, wparam, lparam);
        }
    });
    // Shown only once the engine has something to show.
    engine->setNextFrameCallback([this] { Reveal(); });
    m_controller->forceRedraw();
    return true;
}

void EngineWindow::OnWindowDestroyed() {
    releaseEngine();
}

w32::LResult EngineWindow::HandleMessage(w32::Hwnd window, w32::Uint message, w32::WParam wparam, w32::LParam lparam) {
    if (m_controller) {
        const auto handled = m_controller->handleTopLevelWindowProc(reinterpret_cast<engine::NativeWindow>(window),
                                                                    message, wparam, lparam);
        if (handled) {
            return *handled;
        }
    }
    if (message == w32::wm::kFontChange && m_controller && m_controller->engine()) {
        m_controller->engine()->reloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineWindow::HandleWindowCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    Target target(*this);
    host::answerWindowCall(call, std::move(result), target);
}

void EngineWindow::ApplyFullscreen(bool wanted) {
    const w32::Hwnd window = WindowHandle();
    if (!window || wanted == m_fullscreen) {
        return;
    }
    if (wanted) {
        m_wasMaximised = w32::IsZoomed(window) != 0;
        if (m_wasMaximised) {
            // What is saved next must be the normal window.
            w32::SendMessageW(window, w32::wm::kSysCommand, w32::sc::kRestore, 0);
        }
        m_savedStyle = w32::GetWindowLongW(window, w32::gwl::kStyle);
        m_savedExStyle = w32::GetWindowLongW(window, w32::gwl::kExStyle);
        w32::GetWindowRect(window, &m_savedRect);

        w32::MonitorInfo info;
        info.size = sizeof(info);
        const bool haveMonitor =
            w32::GetMonitorInfoW(w32::MonitorFromWindow(window, w32::monitor_default::kToNearest), &info) != 0;

        w32::SetWindowLongW(window, w32::gwl::kStyle, masked(m_savedStyle, kFullscreenStyleMask));
        w32::SetWindowLongW(window, w32::gwl::kExStyle, masked(m_savedExStyle, kFullscreenExStyleMask));
        // The whole monitor, not its work area, so the task bar is covered. Without
        // the monitor's rectangle the window stays where it is rather than shrinking
        // to nothing.
        if (haveMonitor) {
            const w32::Rect& area = info.monitor;
            w32::SetWindowPos(window, nullptr, area.left, area.top, area.width(), area.height(), kFullscreenMoveFlags);
        }
    } else {
        w32::SetWindowLongW(window, w32::gwl::kStyle, m_savedStyle);
        w32::SetWindowLongW(window, w32::gwl::kExStyle, m_savedExStyle);
        w32::SetWindowPos(window, nullptr, m_savedRect.left, m_savedRect.top, m_savedRect.width(), m_savedRect.height(),
                          kFullscreenMoveFlags);
        if (m_wasMaximised) {
            w32::SendMessageW(window, w32::wm::kSysCommand, w32::sc::kMaximize, 0);
        }
    }
    m_fullscreen = wanted;
}

}  // namespace kds::win32
