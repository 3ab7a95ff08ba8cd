/*
 * Creates one top-level window per object and brings the window procedure's calls back to that
 * object. CreateScaled passes the object itself to CreateWindowExW; RouteMessage stores it with
 * the window at WM_NCCREATE and hands later messages to HandleMessage. TearDown is reached from
 * CreateScaled, from the destructor and from WM_DESTROY, so it has to cope with running inside
 * itself. The objects share one count and one window class: a creation registers the class when
 * needed, and a TearDown that finds the count at zero unregisters it.
 */
#include "win32_window.h"

#include "kds/engine/view_controller.h"

namespace kds::win32 {

namespace {

// Plain process-wide values, used from the main thread alone.
int g_liveWindows = 0;

// Remembers whether the class is registered; made on first use.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar& instance() {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    void ensureRegistered() {
        if (m_registered) {
            return;
        }
        w32::WndClass windowClass;
        windowClass.style = w32::cs::kHRedraw | w32::cs::kVRedraw;
        windowClass.windowProc = &Win32Window::RouteMessage;
        // The icon comes from the program's own module; the arrow cursor takes no instance because
        // it belongs to the system.
        windowClass.instance = w32::GetModuleHandleW(nullptr);
        windowClass.icon = w32::LoadIconW(windowClass.instance, w32::kAppIconResource);
        windowClass.cursor = w32::LoadCursorW(nullptr, w32::kIdcArrow);
        windowClass.className = kWindowClassName;
        // Not checked: a class that could not be registered shows as a window that
        // could not be created.
        w32::RegisterClassW(&windowClass);
        m_instance = windowClass.instance;
        m_registered = true;
    }

    void unregister() {
        // A class is known by its name and the instance that registered it; without
        // that instance Windows looks among the system's classes and finds nothing.
        w32::UnregisterClassW(kWindowClassName, m_instance);
        m_registered = false;
    }

    [[nodiscard]] bool registered() const { return m_registered; }

private:
    bool m_registered = false;
    w32::Instance m_instance = nullptr;
};

// Title bar and borders follow the monitor's DPI. The call is looked up because
// older Windows versions do not have it.
void enableNonClientDpiScaling(w32::Hwnd window) {
    const w32::Module user32 = w32::LoadLibraryW(u"User32.dll");
    if (!user32) {
        return;
    }
    if (auto proc = w32::GetProcAddress(user32, "EnableNonClientDpiScaling")) {
        reinterpret_cast<w32::EnableNonClientDpiScalingProc>(proc)(window);
    }
    w32::FreeLibrary(user32);
}

constexpr const char16_t* kPersonalizeKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Cuts the fraction off toward zero: 15 at a scale of 1.25 is 18.75 and gives 18, and -15 gives
// -18.
int scaled(int logical, double scale) {
    return static_cast<int>(logical * scale);
}

}  // namespace

Win32Window::Win32Window() {
    ++g_liveWindows;
}

Win32Window::~Win32Window() {
    // Counted down before TearDown, so the last object finds zero there and unregisters the class.
    // From this destructor the hook call reaches the empty OnWindowDestroyed of this class, since
    // the derived part is already gone.
    --g_liveWindows;
    TearDown();
}

int Win32Window::LiveWindowCount() {
    return g_liveWindows;
}

bool Win32Window::ClassRegistered() {
    return WindowClassRegistrar::instance().registered();
}

bool Win32Window::CreateScaled(const std::u16string& title, LogicalPoint origin, LogicalSize size) {
    // This object is still counted, so an old window goes but the class stays registered. The
    // destroyed hook runs even when there was no window yet.
    TearDown();
    WindowClassRegistrar::instance().ensureRegistered();

    // The origin is looked up unscaled, because the scale is not known until the monitor is.
    const w32::Monitor monitor =
        w32::MonitorFromPoint(w32::Point{origin.x, origin.y}, w32::monitor_default::kToNearest);
    const unsigned dpi = engine::dpiForMonitor(static_cast<engine::NativeMonitor>(monitor));
    // At 144 DPI the scale is 1.5, so a width of 1280 becomes 1920 and an origin of 10 becomes 15.
    const double scale = dpi / 96.0;

    // Without WS_VISIBLE: the window shows itself once the engine has drawn.
    const w32::Hwnd window =
        w32::CreateWindowExW(0, kWindowClassName, title.c_str(), w32::ws::kOverlappedWindow, scaled(origin.x, scale),
                             scaled(origin.y, scale), scaled(size.width, scale), scaled(size.height, scale), nullptr,
                             nullptr, w32::GetModuleHandleW(nullptr), this);
    if (!window) {
        return false;
    }
    ApplySystemTheme(window);
    // RouteMessage set m_window while CreateWindowExW ran, so the hook can already use the handle.
    return OnWindowCreated();
}

void Win32Window::TearDown() {
    // Called directly with a window open, the hook runs twice: here with the handle still set,
    // then from the nested TearDown that WM_DESTROY starts, with the handle cleared. An override
    // must accept both.
    OnWindowDestroyed();
    if (m_window) {
        // Cleared first: destroying sends WM_DESTROY back here.
        const w32::Hwnd window = m_window;
        m_window = nullptr;
        w32::DestroyWindow(window);
    }
    // The child went with the window.
    m_child = nullptr;
    // Comes after DestroyWindow because Windows refuses to unregister a class that still has a
    // window.
    if (g_liveWindows == 0) {
        WindowClassRegistrar::instance().unregister();
    }
}

w32::LResult KDS_W32_CALL Win32Window::RouteMessage(w32::Hwnd window, w32::Uint message, w32::WParam wparam,
                                                    w32::LParam lparam) {
    if (message == w32::wm::kNcCreate) {
        const auto* create = reinterpret_cast<const w32::CreateStruct*>(lparam);
        auto* self = static_cast<Win32Window*>(create->createParams);
        w32::SetWindowLongPtrW(window, w32::gwl::kUserData, reinterpret_cast<w32::LongPtr>(self));
        // Windows accepts this call only while WM_NCCREATE is being handled.
        enableNonClientDpiScaling(window);
        if (self) {
            self->m_window = window;
        }
        return w32::DefWindowProcW(window, message, wparam, lparam);
    }
    // Some messages arrive before WM_NCCREATE; the stored pointer is still null then and they go
    // to the default procedure.
    if (auto* self = reinterpret_cast<Win32Window*>(w32::GetWindowLongPtrW(window, w32::gwl::kUserData))) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return w32::DefWindowProcW(window, message, wparam, lparam);
}

w32::LResult Win32Window::HandleMessage(w32::Hwnd window, w32::Uint message, w32::WParam wparam, w32::LParam lparam) {
    switch (message) {
    case w32::wm::kDestroy:
        // Windows is already destroying the window. With the handle cleared, TearDown does not
        // call DestroyWindow on it again.
        m_window = nullptr;
        m_child = nullptr;
        TearDown();
        if (m_quitOnClose) {
            w32::PostQuitMessage(0);
        }
        return 0;

    case w32::wm::kDpiChanged: {
        const auto* suggested = reinterpret_cast<const w32::Rect*>(lparam);
        if (suggested) {
            // The suggested rectangle already fits the new DPI. When it changes the client size,
            // the WM_SIZE that follows refits the child.
            w32::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->width(), suggested->height(),
                              w32::swp::kNoZOrder | w32::swp::kNoActivate);
        }
        return 0;
    }

    case w32::wm::kSize: {
        if (m_child) {
            const w32::Rect client = ClientBounds();
            w32::MoveWindow(m_child, client.left, client.top, client.width(), client.height(), 1);
        }
        return 0;
    }

    case w32::wm::kActivate:
        if (m_child) {
            w32::SetFocus(m_child);
        }
        return 0;

    case w32::wm::kDwmColorizationColorChanged:
        ApplySystemTheme(window);
        return 0;

    default:
        return w32::DefWindowProcW(window, message, wparam, lparam);
    }
}

// Needs an open window, since the bounds and the parent both come from m_window. Windows destroys
// a child with its parent, so this object never destroys the child itself.
void Win32Window::AdoptChild(w32::Hwnd child) {
    m_child = child;
    const w32::Rect client = ClientBounds();
    w32::SetParent(child, m_window);
    w32::MoveWindow(child, client.left, client.top, client.width(), client.height(), 1);
    w32::SetFocus(child);
}

w32::Rect Win32Window::ClientBounds() const {
    w32::Rect client;
    w32::GetClientRect(m_window, &client);
    return client;
}

bool Win32Window::Reveal() {
    // ShowWindow tells about the state before the call, so false on the first reveal is not a
    // failure.
    return w32::ShowWindow(m_window, w32::sw::kShowNormal) != 0;
}

bool Win32Window::OnWindowCreated() {
    return true;
}

void Win32Window::OnWindowDestroyed() {}

// Runs after creation and again on WM_DWMCOLORIZATIONCOLORCHANGED, so an open window can pick up a
// changed setting.
void ApplySystemTheme(w32::Hwnd window) {
    w32::Dword lightApps = 0;
    w32::Dword size = sizeof(lightApps);
    const w32::LStatus status = w32::RegGetValueW(w32::RegistryRoot::CurrentUser, kPersonalizeKey, u"AppsUseLightTheme",
                                                  w32::kRrfRtRegDword, nullptr, &lightApps, &size);
    if (status != w32::kErrorSuccess) {
        return;
    }
    const w32::Bool dark = lightApps == 0 ? 1 : 0;
    w32::DwmSetWindowAttribute(window, w32::kDwmwaUseImmersiveDarkMode, &dark, sizeof(dark));
}

}  // namespace kds::win32
