#pragma once
// The host's top-level window: registers its class once per process, opens at a
// position and size given in logical pixels scaled to the DPI of the monitor it
// opens on, follows the user's light or dark apps setting in the title bar, routes
// the window's messages to the object and keeps one child window (the engine's
// view) filling the client area and focused. It is created hidden; Reveal() shows
// it. Destroying it ends the message loop when SetQuitWhenClosed(true) was called.
//
// A derived window puts its own handling in front of the base handling by
// overriding HandleMessage, and sets itself up in OnWindowCreated.

#include "w32.h"

#include <string>

namespace kds::win32 {

inline constexpr const char16_t* kWindowClassName = u"RUNNER_WIN32_WINDOW";

struct LogicalPoint {
    int x = 0;
    int y = 0;
};

struct LogicalSize {
    int width = 0;
    int height = 0;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Handles every message the class's procedure does not take itself. Every
    // handled message returns 0; the rest go to the default procedure.
    virtual w32::LResult HandleMessage(w32::Hwnd window, w32::Uint message, w32::WParam wparam, w32::LParam lparam);

    // Creates the window (hidden), replacing any the object had. False when no
    // window was made, else what OnWindowCreated gives.
    bool CreateScaled(const std::u16string& title, LogicalPoint origin, LogicalSize size);

    // Runs the destroyed hook, destroys the window when there is one and, once no
    // window object is left in the process, unregisters the class.
    void TearDown();

    // Makes child a child of this window over its whole client area, focused.
    void AdoptChild(w32::Hwnd child);
    [[nodiscard]] w32::Rect ClientBounds() const;
    [[nodiscard]] w32::Hwnd WindowHandle() const { return m_window; }
    void SetQuitWhenClosed(bool quitWhenClosed) { m_quitOnClose = quitWhenClosed; }
    // Shows the window; gives what ShowWindow gives (whether it was visible).
    bool Reveal();

    // The window procedure of the class.
    static w32::LResult KDS_W32_CALL RouteMessage(w32::Hwnd window, w32::Uint message, w32::WParam wparam,
                                                  w32::LParam lparam);

    // Window objects alive in the process, and whether the class is registered.
    [[nodiscard]] static int LiveWindowCount();
    [[nodiscard]] static bool ClassRegistered();

protected:
    // Runs once the window exists; false makes CreateScaled fail.
    virtual bool OnWindowCreated();
    // Runs when the window goes (WM_DESTROY) and on TearDown; may run more than once.
    virtual void OnWindowDestroyed();

private:
    bool m_quitOnClose = false;
    w32::Hwnd m_window = nullptr;
    w32::Hwnd m_child = nullptr;
};

// Sets the window's title bar dark when the user's Windows setting asks for dark
// apps ("AppsUseLightTheme" 0), light otherwise; unchanged when it cannot be read.
void ApplySystemTheme(w32::Hwnd window);

}  // namespace kds::win32
