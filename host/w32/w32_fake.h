#pragma once
// Test control of the simulated kds::w32 back end (win32_fake.cpp), which stands
// in for Windows in the host's Linux tests. It keeps windows with their class,
// styles, rectangles, parent, visibility and user data; delivers messages to
// window procedures synchronously, in the order Windows sends them, and records
// each; queues posted messages for GetMessageW; has monitors with their DPI, a
// current-user registry, a console, a COM apartment count, a table of loadable
// modules and a command line; and converts UTF-16 to UTF-8 for real, refusing
// invalid text when asked to.
//
// The model of the non-client frame is simple and fixed: a thick frame adds
// kFrameBorder on every side, a caption kCaptionHeight more at the top. A
// maximised window covers its monitor's work area. A window class is unregistered
// only by its name together with the instance that registered it.
//
// Everything is process-wide and single-threaded. Call reset() before each test.

#include "w32.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kds::w32::fake {

inline constexpr Long kFrameBorder = 8;
inline constexpr Long kCaptionHeight = 23;

struct Window {
    std::u16string className;
    std::u16string title;
    Dword style = 0;
    Dword exStyle = 0;
    // Screen coordinates for a top-level window, the parent's client coordinates
    // for a child.
    Rect rect;
    // Where a maximised window goes back to.
    Rect normalRect;
    Hwnd parent = nullptr;
    bool visible = false;
    LongPtr userData = 0;
    WndProc proc = nullptr;
    Instance instance = nullptr;
    int frameChanges = 0;
    // Every dark-title-bar value set with DwmSetWindowAttribute, in order.
    std::vector<bool> darkTitleBar;
    // Calls of user32's EnableNonClientDpiScaling for this window.
    int nonClientDpiScaling = 0;
};

struct Monitor {
    Rect bounds;
    Rect work;
    Uint dpi = 96;
};

// One message handed to a window procedure (sent, dispatched or delivered by the
// system), in the order of delivery.
struct Delivered {
    Hwnd window = nullptr;
    Uint message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    bool operator==(const Delivered&) const = default;
};

struct Class {
    WndClass description;  // its texts point into the strings below
    std::u16string name;
    std::u16string menuName;
};

struct Console {
    // Script.
    bool parentHasConsole = false;
    bool debuggerPresent = false;
    bool allocFails = false;
    bool reopenOutputFails = false;
    bool reopenErrorFails = false;
    int outputDescriptor = 1;
    int errorDescriptor = 2;
    // Records.
    int attachCalls = 0;
    std::vector<Dword> attachedTo;
    int allocCalls = 0;
    bool attached = false;                        // to the parent's console
    bool allocated = false;                       // a console of its own
    std::vector<std::string> reopened;            // "stdout:CONOUT$"
    std::vector<std::pair<int, int>> duplicated;  // (from, to)
};

struct Com {
    int initCalls = 0;
    std::vector<Dword> initFlags;
    int uninitCalls = 0;
    // Initialisations not yet balanced by CoUninitialize.
    [[nodiscard]] int depth() const { return initCalls - uninitCalls; }
};

struct LoadableModule {
    std::u16string name;  // compared without regard to letter case
    std::map<std::string, Proc> exports;
    int references = 0;
};

struct State {
    // Windows, in creation order of their handles.
    std::map<Hwnd, Window> windows;
    std::map<std::u16string, Class> classes;
    int registerClassCalls = 0;
    int unregisterClassCalls = 0;
    Hwnd focus = nullptr;
    Hwnd active = nullptr;
    // The next CreateWindowExW fails without sending a message.
    bool failNextCreateWindow = false;

    std::vector<Delivered> delivered;
    // State-changing calls, as readable lines ("SetWindowPos 0,0 1920x1080 0x34").
    std::vector<std::string> journal;

    std::map<::kds::w32::Monitor, Monitor> monitors;
    ::kds::w32::Monitor primary = nullptr;

    std::map<std::u16string, std::map<std::u16string, Dword>> registryDwords;
    std::map<std::u16string, std::map<std::u16string, std::u16string>> registryStrings;
    int registryReads = 0;

    Console console;
    Com com;

    std::vector<LoadableModule> modules;
    bool programHasAppIcon = true;

    std::u16string commandLine = u"TembraKDS.exe";
    bool commandLineSplitFails = false;
    int liveAllocations = 0;
    int badFrees = 0;

    int translated = 0;
    // GetMessageW found nothing to return and nothing could come: a real program
    // would wait there for ever.
    int starvedReads = 0;
    // Posted messages not yet taken by GetMessageW.
    std::vector<Msg> queue;
    std::optional<int> quitCode;
    std::function<void()> idleHandler;
};

// A fresh simulator: one primary monitor of 1920 by 1080 at 96 DPI with a
// 40-pixel task bar, an empty registry, no console, user32 loadable with
// EnableNonClientDpiScaling, the program's icon 101 present.
void reset();
State& state();

// ---- Handles the program gets from the system ----
[[nodiscard]] Instance programInstance();
[[nodiscard]] Cursor arrowCursor();
[[nodiscard]] Icon appIcon();

// ---- Windows ----
[[nodiscard]] const Window* window(Hwnd handle);
// A window made by someone else, as the engine's view is: a visible child window
// without a parent yet, answering everything with the default handling.
Hwnd createForeignWindow(Rect rect = {0, 0, 640, 480});
[[nodiscard]] Rect clientRect(Hwnd handle);
[[nodiscard]] Rect screenRect(Hwnd handle);
// Messages delivered to one window, in order.
[[nodiscard]] std::vector<Uint> messagesTo(Hwnd handle);
// The system activates or deactivates a window (WM_ACTIVATE).
void activate(Hwnd handle, WParam state = wa::kActive);
// The window was dragged onto another monitor: WM_DPICHANGED with that monitor's
// DPI and a suggested rectangle there, its size scaled from the old DPI.
void moveToMonitor(Hwnd handle, ::kds::w32::Monitor monitor, Point origin);

// ---- Monitors ----
::kds::w32::Monitor addMonitor(Rect bounds, Rect work, Uint dpi);
void setMonitorDpi(::kds::w32::Monitor monitor, Uint dpi);

// ---- Registry ----
inline constexpr const char16_t* kPersonalizeKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
void setRegistryDword(const std::u16string& key, const std::u16string& value, Dword data);
void setRegistryString(const std::u16string& key, const std::u16string& value, const std::u16string& data);
void removeRegistryValue(const std::u16string& key, const std::u16string& value);

// ---- Loadable modules ----
void removeModule(const std::u16string& name);
void removeExport(const std::u16string& module, const std::string& proc);
[[nodiscard]] int moduleReferences(const std::u16string& name);

// ---- Text helpers for tests ----
[[nodiscard]] std::string narrow(const std::u16string& text);

}  // namespace kds::w32::fake
