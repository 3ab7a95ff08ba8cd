#pragma once
// The few Windows calls, constants and structures the host uses, declared by us
// with char16_t text so the host code compiles on any system. Two back ends give
// them a body: win32_real.cpp forwards to Windows (and checks every number and
// layout here against the system's own headers at compile time), win32_fake.cpp
// simulates them for the Linux tests (see w32_fake.h).
//
// Names of calls are the system's, so the host reads like the Windows program it
// is; constants are grouped by kind with our own spelling, because the system
// headers define theirs as macros.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define KDS_W32_CALL __stdcall
#else
#define KDS_W32_CALL
#endif

namespace kds::w32 {

// ---- Basic types ----

using Bool = int;
using Uint = std::uint32_t;
using Dword = std::uint32_t;
using Long = std::int32_t;
using HResult = std::int32_t;
using LStatus = std::int32_t;
using Atom = std::uint16_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using LongPtr = std::intptr_t;

// Handles are opaque: distinct pointer types so one kind cannot be passed for another.
struct WindowTag;
struct InstanceTag;
struct MonitorTag;
struct CursorTag;
struct IconTag;
struct BrushTag;
struct MenuTag;
struct HookTag;
using Hwnd = WindowTag*;
using Instance = InstanceTag*;
using Module = InstanceTag*;
using Monitor = MonitorTag*;
using Cursor = CursorTag*;
using Icon = IconTag*;
using Brush = BrushTag*;
using Menu = MenuTag*;
using Hook = HookTag*;

using WndProc = LResult(KDS_W32_CALL*)(Hwnd window, Uint message, WParam wparam, LParam lparam);
using TimerProc = void(KDS_W32_CALL*)(Hwnd window, Uint message, std::uintptr_t id, Dword time);
using HookProc = LResult(KDS_W32_CALL*)(int code, WParam wparam, LParam lparam);
// What GetProcAddress gives: cast to the procedure's real type before calling.
using Proc = void (*)();
using EnableNonClientDpiScalingProc = Bool(KDS_W32_CALL*)(Hwnd window);

// ---- Structures (the same layout as the system's) ----

struct Point {
    Long x = 0;
    Long y = 0;
};

struct Rect {
    Long left = 0;
    Long top = 0;
    Long right = 0;
    Long bottom = 0;
    [[nodiscard]] Long width() const { return right - left; }
    [[nodiscard]] Long height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Msg {
    Hwnd window = nullptr;
    Uint message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    Dword time = 0;
    Point point;
};

struct WndClass {
    Uint style = 0;
    WndProc windowProc = nullptr;
    int classExtraBytes = 0;
    int windowExtraBytes = 0;
    Instance instance = nullptr;
    Icon icon = nullptr;
    Cursor cursor = nullptr;
    Brush background = nullptr;
    const char16_t* menuName = nullptr;
    const char16_t* className = nullptr;
};

// What WM_NCCREATE and WM_CREATE point their lparam at.
struct CreateStruct {
    void* createParams = nullptr;
    Instance instance = nullptr;
    Menu menu = nullptr;
    Hwnd parent = nullptr;
    int height = 0;
    int width = 0;
    int y = 0;
    int x = 0;
    Long style = 0;
    const char16_t* name = nullptr;
    const char16_t* className = nullptr;
    Dword exStyle = 0;
};

struct MonitorInfo {
    Dword size = 0;  // must be set to sizeof(MonitorInfo), 40
    Rect monitor;
    Rect work;
    Dword flags = 0;
};

// What a WH_CALLWNDPROC hook's lparam points at.
struct CallWndProcInfo {
    LParam lparam = 0;
    WParam wparam = 0;
    Uint message = 0;
    Hwnd window = nullptr;
};

// ---- Constants ----

namespace wm {
inline constexpr Uint kCreate = 0x0001;
inline constexpr Uint kDestroy = 0x0002;
inline constexpr Uint kSize = 0x0005;
inline constexpr Uint kActivate = 0x0006;
inline constexpr Uint kSetFocus = 0x0007;
inline constexpr Uint kKillFocus = 0x0008;
inline constexpr Uint kClose = 0x0010;
inline constexpr Uint kQuit = 0x0012;
inline constexpr Uint kShowWindow = 0x0018;
inline constexpr Uint kFontChange = 0x001D;
inline constexpr Uint kNcCreate = 0x0081;
inline constexpr Uint kNcDestroy = 0x0082;
inline constexpr Uint kSysCommand = 0x0112;
inline constexpr Uint kTimer = 0x0113;
inline constexpr Uint kDpiChanged = 0x02E0;
inline constexpr Uint kDwmColorizationColorChanged = 0x0320;
inline constexpr Uint kUser = 0x0400;
}  // namespace wm

// WM_SYSCOMMAND commands.
namespace sc {
inline constexpr WParam kMaximize = 0xF030;
inline constexpr WParam kClose = 0xF060;
inline constexpr WParam kRestore = 0xF120;
}  // namespace sc

// WM_SIZE kinds and WM_ACTIVATE states.
namespace size_kind {
inline constexpr WParam kRestored = 0;
inline constexpr WParam kMinimized = 1;
inline constexpr WParam kMaximized = 2;
}  // namespace size_kind
namespace wa {
inline constexpr WParam kInactive = 0;
inline constexpr WParam kActive = 1;
inline constexpr WParam kClickActive = 2;
}  // namespace wa

// Window styles (GWL_STYLE).
namespace ws {
inline constexpr Dword kMaximizeBox = 0x00010000;
inline constexpr Dword kMinimizeBox = 0x00020000;
inline constexpr Dword kThickFrame = 0x00040000;
inline constexpr Dword kSysMenu = 0x00080000;
inline constexpr Dword kCaption = 0x00C00000;
inline constexpr Dword kMaximize = 0x01000000;
inline constexpr Dword kVisible = 0x10000000;
inline constexpr Dword kChild = 0x40000000;
inline constexpr Dword kPopup = 0x80000000;
inline constexpr Dword kOverlappedWindow = 0x00CF0000;
}  // namespace ws

// Extended window styles (GWL_EXSTYLE).
namespace ws_ex {
inline constexpr Dword kDlgModalFrame = 0x00000001;
inline constexpr Dword kWindowEdge = 0x00000100;
inline constexpr Dword kClientEdge = 0x00000200;
inline constexpr Dword kStaticEdge = 0x00020000;
}  // namespace ws_ex

// Class styles.
namespace cs {
inline constexpr Uint kVRedraw = 0x0001;
inline constexpr Uint kHRedraw = 0x0002;
}  // namespace cs

// Indexes of GetWindowLongW / SetWindowLongPtrW.
namespace gwl {
inline constexpr int kStyle = -16;
inline constexpr int kExStyle = -20;
inline constexpr int kUserData = -21;
}  // namespace gwl

// SetWindowPos flags.
namespace swp {
inline constexpr Uint kNoSize = 0x0001;
inline constexpr Uint kNoMove = 0x0002;
inline constexpr Uint kNoZOrder = 0x0004;
inline constexpr Uint kNoActivate = 0x0010;
inline constexpr Uint kFrameChanged = 0x0020;
}  // namespace swp

// ShowWindow commands.
namespace sw {
inline constexpr int kHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kMaximize = 3;
}  // namespace sw

namespace monitor_default {
inline constexpr Dword kToNull = 0;
inline constexpr Dword kToPrimary = 1;
inline constexpr Dword kToNearest = 2;
}  // namespace monitor_default

// The arrow cursor and the program's icon, as integer resource names
// (MAKEINTRESOURCE).
inline constexpr std::uintptr_t kIdcArrow = 32512;
inline constexpr std::uintptr_t kAppIconResource = 101;

inline constexpr Dword kAttachParentProcess = 0xFFFFFFFF;
inline constexpr Dword kCoInitApartmentThreaded = 0x2;
inline constexpr Uint kCodePageUtf8 = 65001;
inline constexpr Dword kWcErrInvalidChars = 0x00000080;

// Registry. Only the current user's tree is read.
enum class RegistryRoot { CurrentUser };
inline constexpr Dword kRrfRtRegDword = 0x00000010;
inline constexpr LStatus kErrorSuccess = 0;
inline constexpr LStatus kErrorFileNotFound = 2;
inline constexpr LStatus kErrorMoreData = 234;
inline constexpr LStatus kErrorUnsupportedType = 1630;

// Desktop window manager.
inline constexpr Dword kDwmwaUseImmersiveDarkMode = 20;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);

// Hooks and monitor DPI kinds (used by the wine scenarios).
inline constexpr int kWhCallWndProc = 4;
inline constexpr int kMdtEffectiveDpi = 0;

// ---- Calls ----
// Results are mostly left unchecked by the host, as the program it stands for does.

// kernel32: console, debugger, module, command line text, UTF-8.
Bool AttachConsole(Dword processId);
Bool AllocConsole();
Bool IsDebuggerPresent();
Module GetModuleHandleW(const char16_t* moduleName);
Module LoadLibraryW(const char16_t* fileName);
Proc GetProcAddress(Module module, const char* procName);
Bool FreeLibrary(Module module);
const char16_t* GetCommandLineW();
void* LocalFree(void* memory);
Dword GetCurrentThreadId();
// cchWide -1: the text ends at its zero, which is converted and counted too.
int WideCharToMultiByte(Uint codePage, Dword flags, const char16_t* wide, int cchWide, char* multiByte, int cbMultiByte,
                        const char* defaultChar, Bool* usedDefaultChar);

// The C runtime's standard streams, which the debug console reattaches.
enum class StdStream { Output, Error };
// Reopens stdout or stderr for writing on a device such as u"CONOUT$".
bool ReopenStdStream(StdStream stream, const char16_t* device);
// The descriptor behind stdout or stderr (_fileno); -1 when it has none.
int StdStreamDescriptor(StdStream stream);
// Makes descriptor to a duplicate of from (_dup2); 0 on success.
int DuplicateDescriptor(int from, int to);

// shell32.
char16_t** CommandLineToArgvW(const char16_t* commandLine, int* argc);

// ole32.
HResult CoInitializeEx(void* reserved, Dword coInit);
void CoUninitialize();

// advapi32.
LStatus RegGetValueW(RegistryRoot root, const char16_t* subKey, const char16_t* value, Dword flags, Dword* type,
                     void* data, Dword* dataSize);

// dwmapi.
HResult DwmSetWindowAttribute(Hwnd window, Dword attribute, const void* value, Dword size);

// shcore.
HResult GetDpiForMonitor(Monitor monitor, int dpiType, Uint* dpiX, Uint* dpiY);

// user32: classes and windows.
Atom RegisterClassW(const WndClass* windowClass);
Bool UnregisterClassW(const char16_t* className, Instance instance);
Cursor LoadCursorW(Instance instance, std::uintptr_t cursorName);
Icon LoadIconW(Instance instance, std::uintptr_t iconName);
Hwnd CreateWindowExW(Dword exStyle, const char16_t* className, const char16_t* windowName, Dword style, int x, int y,
                     int width, int height, Hwnd parent, Menu menu, Instance instance, void* param);
Bool DestroyWindow(Hwnd window);
LResult DefWindowProcW(Hwnd window, Uint message, WParam wparam, LParam lparam);
Bool IsWindow(Hwnd window);
Bool IsWindowVisible(Hwnd window);
Bool IsZoomed(Hwnd window);
Hwnd GetParent(Hwnd window);
Hwnd SetParent(Hwnd child, Hwnd newParent);
Hwnd SetFocus(Hwnd window);
Hwnd GetFocus();
Bool ShowWindow(Hwnd window, int command);
Bool MoveWindow(Hwnd window, int x, int y, int width, int height, Bool repaint);
Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int width, int height, Uint flags);
Bool GetClientRect(Hwnd window, Rect* rect);
Bool GetWindowRect(Hwnd window, Rect* rect);
Long GetWindowLongW(Hwnd window, int index);
Long SetWindowLongW(Hwnd window, int index, Long value);
LongPtr GetWindowLongPtrW(Hwnd window, int index);
LongPtr SetWindowLongPtrW(Hwnd window, int index, LongPtr value);

// user32: monitors.
Monitor MonitorFromPoint(Point point, Dword flags);
Monitor MonitorFromWindow(Hwnd window, Dword flags);
Bool GetMonitorInfoW(Monitor monitor, MonitorInfo* info);

// user32: messages, timers and hooks.
Bool GetMessageW(Msg* msg, Hwnd window, Uint filterMin, Uint filterMax);
Bool TranslateMessage(const Msg* msg);
LResult DispatchMessageW(const Msg* msg);
LResult SendMessageW(Hwnd window, Uint message, WParam wparam, LParam lparam);
Bool PostMessageW(Hwnd window, Uint message, WParam wparam, LParam lparam);
void PostQuitMessage(int exitCode);
std::uintptr_t SetTimer(Hwnd window, std::uintptr_t id, Uint elapseMs, TimerProc proc);
Bool KillTimer(Hwnd window, std::uintptr_t id);
Hook SetWindowsHookExW(int kind, HookProc proc, Instance instance, Dword threadId);
Bool UnhookWindowsHookEx(Hook hook);
LResult CallNextHookEx(Hook hook, int code, WParam wparam, LParam lparam);

}  // namespace kds::w32
