// The Windows back end of kds::w32: every call forwards to the system. This is the
// one file of the program that includes the system's headers; the static_asserts
// below check that every number and structure layout declared in w32.h is the
// system's own, so a slip in w32.h fails the build rather than a kitchen PC.

#if !defined(_WIN32)
#error "win32_real.cpp is the Windows back end; the Linux build uses win32_fake.cpp"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// Wide text throughout, so resource-name macros such as IDC_ARROW are the W ones.
#ifndef UNICODE
#define UNICODE
#endif

#include "w32.h"

#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstddef>
#include <cstdio>
#include <io.h>

namespace kds::w32 {

namespace {

// ---- Compile-time checks against the system's headers ----

template <typename Ours, typename Theirs>
constexpr bool sameNumber(Ours ours, Theirs theirs) {
    // Widening both sides lets signed, unsigned and enum constants compare without a warning, but
    // a negative value sign-extends. An int of -1 becomes 0xFFFFFFFFFFFFFFFF while a 32-bit
    // unsigned 0xFFFFFFFF stays 0x00000000FFFFFFFF, so the two do not match.
    return static_cast<unsigned long long>(ours) == static_cast<unsigned long long>(theirs);
}

// Every cast between char16_t and wchar_t pointers below rests on this equality.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");
// Size alone is checked here; WideCharToMultiByte also hands a Bool pointer to the system without
// a cast, which compiles only if Bool is the same type as BOOL.
static_assert(sizeof(Bool) == sizeof(BOOL));
static_assert(sizeof(Uint) == sizeof(UINT));
static_assert(sizeof(Dword) == sizeof(DWORD));
static_assert(sizeof(Long) == sizeof(LONG));
static_assert(sizeof(HResult) == sizeof(HRESULT));
static_assert(sizeof(LStatus) == sizeof(LSTATUS));
static_assert(sizeof(Atom) == sizeof(ATOM));
static_assert(sizeof(WParam) == sizeof(WPARAM));
static_assert(sizeof(LParam) == sizeof(LPARAM));
static_assert(sizeof(LResult) == sizeof(LRESULT));
static_assert(sizeof(LongPtr) == sizeof(LONG_PTR));
// Handles cross over by reinterpret_cast, so a narrower type here would lose part of the handle.
static_assert(sizeof(Hwnd) == sizeof(HWND));
static_assert(sizeof(Instance) == sizeof(HINSTANCE));
static_assert(sizeof(Monitor) == sizeof(HMONITOR));
static_assert(sizeof(Hook) == sizeof(HHOOK));

// Each structure gets a size check and one offset check per field. Size catches a missing or extra
// field; offsets catch a swap the size cannot show, such as x and y exchanged.
static_assert(sizeof(Point) == sizeof(POINT));
static_assert(offsetof(Point, x) == offsetof(POINT, x));
static_assert(offsetof(Point, y) == offsetof(POINT, y));

static_assert(sizeof(Rect) == sizeof(RECT));
static_assert(offsetof(Rect, left) == offsetof(RECT, left));
static_assert(offsetof(Rect, top) == offsetof(RECT, top));
static_assert(offsetof(Rect, right) == offsetof(RECT, right));
static_assert(offsetof(Rect, bottom) == offsetof(RECT, bottom));

// GetMessageW fills our Msg through a cast pointer, and TranslateMessage and DispatchMessageW read
// it back the same way, so no field is converted on the way.
static_assert(sizeof(Msg) == sizeof(MSG));
static_assert(offsetof(Msg, window) == offsetof(MSG, hwnd));
static_assert(offsetof(Msg, message) == offsetof(MSG, message));
static_assert(offsetof(Msg, wparam) == offsetof(MSG, wParam));
static_assert(offsetof(Msg, lparam) == offsetof(MSG, lParam));
static_assert(offsetof(Msg, time) == offsetof(MSG, time));
static_assert(offsetof(Msg, point) == offsetof(MSG, pt));

static_assert(sizeof(WndClass) == sizeof(WNDCLASSW));
static_assert(offsetof(WndClass, style) == offsetof(WNDCLASSW, style));
static_assert(offsetof(WndClass, windowProc) == offsetof(WNDCLASSW, lpfnWndProc));
static_assert(offsetof(WndClass, classExtraBytes) == offsetof(WNDCLASSW, cbClsExtra));
static_assert(offsetof(WndClass, windowExtraBytes) == offsetof(WNDCLASSW, cbWndExtra));
static_assert(offsetof(WndClass, instance) == offsetof(WNDCLASSW, hInstance));
static_assert(offsetof(WndClass, icon) == offsetof(WNDCLASSW, hIcon));
static_assert(offsetof(WndClass, cursor) == offsetof(WNDCLASSW, hCursor));
static_assert(offsetof(WndClass, background) == offsetof(WNDCLASSW, hbrBackground));
static_assert(offsetof(WndClass, menuName) == offsetof(WNDCLASSW, lpszMenuName));
static_assert(offsetof(WndClass, className) == offsetof(WNDCLASSW, lpszClassName));

// The window procedure reads WM_NCCREATE's lparam through this layout.
static_assert(sizeof(CreateStruct) == sizeof(CREATESTRUCTW));
static_assert(offsetof(CreateStruct, createParams) == offsetof(CREATESTRUCTW, lpCreateParams));
static_assert(offsetof(CreateStruct, instance) == offsetof(CREATESTRUCTW, hInstance));
static_assert(offsetof(CreateStruct, menu) == offsetof(CREATESTRUCTW, hMenu));
static_assert(offsetof(CreateStruct, parent) == offsetof(CREATESTRUCTW, hwndParent));
// Height comes before width and y before x, the reverse of the argument order of CreateWindowExW.
static_assert(offsetof(CreateStruct, height) == offsetof(CREATESTRUCTW, cy));
static_assert(offsetof(CreateStruct, width) == offsetof(CREATESTRUCTW, cx));
static_assert(offsetof(CreateStruct, y) == offsetof(CREATESTRUCTW, y));
static_assert(offsetof(CreateStruct, x) == offsetof(CREATESTRUCTW, x));
static_assert(offsetof(CreateStruct, style) == offsetof(CREATESTRUCTW, style));
static_assert(offsetof(CreateStruct, name) == offsetof(CREATESTRUCTW, lpszName));
static_assert(offsetof(CreateStruct, className) == offsetof(CREATESTRUCTW, lpszClass));
static_assert(offsetof(CreateStruct, exStyle) == offsetof(CREATESTRUCTW, dwExStyle));

static_assert(sizeof(MonitorInfo) == sizeof(MONITORINFO));
// Four bytes of size, two rectangles of 16 bytes each and four bytes of flags: 4 + 16 + 16 + 4 =
// 40.
static_assert(sizeof(MonitorInfo) == 40, "the fullscreen switch passes a structure size of 40");
static_assert(offsetof(MonitorInfo, size) == offsetof(MONITORINFO, cbSize));
static_assert(offsetof(MonitorInfo, monitor) == offsetof(MONITORINFO, rcMonitor));
static_assert(offsetof(MonitorInfo, work) == offsetof(MONITORINFO, rcWork));
static_assert(offsetof(MonitorInfo, flags) == offsetof(MONITORINFO, dwFlags));

static_assert(sizeof(CallWndProcInfo) == sizeof(CWPSTRUCT));
// The fields run in the reverse order of a window procedure's parameters: lparam first, window
// last.
static_assert(offsetof(CallWndProcInfo, lparam) == offsetof(CWPSTRUCT, lParam));
static_assert(offsetof(CallWndProcInfo, wparam) == offsetof(CWPSTRUCT, wParam));
static_assert(offsetof(CallWndProcInfo, message) == offsetof(CWPSTRUCT, message));
static_assert(offsetof(CallWndProcInfo, window) == offsetof(CWPSTRUCT, hwnd));

static_assert(sameNumber(wm::kCreate, WM_CREATE));
static_assert(sameNumber(wm::kDestroy, WM_DESTROY));
static_assert(sameNumber(wm::kSize, WM_SIZE));
static_assert(sameNumber(wm::kActivate, WM_ACTIVATE));
static_assert(sameNumber(wm::kSetFocus, WM_SETFOCUS));
static_assert(sameNumber(wm::kKillFocus, WM_KILLFOCUS));
static_assert(sameNumber(wm::kClose, WM_CLOSE));
static_assert(sameNumber(wm::kQuit, WM_QUIT));
static_assert(sameNumber(wm::kShowWindow, WM_SHOWWINDOW));
static_assert(sameNumber(wm::kFontChange, WM_FONTCHANGE));
static_assert(sameNumber(wm::kNcCreate, WM_NCCREATE));
static_assert(sameNumber(wm::kNcDestroy, WM_NCDESTROY));
static_assert(sameNumber(wm::kSysCommand, WM_SYSCOMMAND));
static_assert(sameNumber(wm::kTimer, WM_TIMER));
static_assert(sameNumber(wm::kDpiChanged, WM_DPICHANGED));
static_assert(sameNumber(wm::kDwmColorizationColorChanged, WM_DWMCOLORIZATIONCOLORCHANGED));
static_assert(sameNumber(wm::kUser, WM_USER));

static_assert(sameNumber(sc::kMaximize, SC_MAXIMIZE));
static_assert(sameNumber(sc::kClose, SC_CLOSE));
static_assert(sameNumber(sc::kRestore, SC_RESTORE));

static_assert(sameNumber(size_kind::kRestored, SIZE_RESTORED));
static_assert(sameNumber(size_kind::kMinimized, SIZE_MINIMIZED));
static_assert(sameNumber(size_kind::kMaximized, SIZE_MAXIMIZED));
static_assert(sameNumber(wa::kInactive, WA_INACTIVE));
static_assert(sameNumber(wa::kActive, WA_ACTIVE));
static_assert(sameNumber(wa::kClickActive, WA_CLICKACTIVE));

static_assert(sameNumber(ws::kMaximizeBox, WS_MAXIMIZEBOX));
static_assert(sameNumber(ws::kMinimizeBox, WS_MINIMIZEBOX));
static_assert(sameNumber(ws::kThickFrame, WS_THICKFRAME));
static_assert(sameNumber(ws::kSysMenu, WS_SYSMENU));
static_assert(sameNumber(ws::kCaption, WS_CAPTION));
static_assert(sameNumber(ws::kMaximize, WS_MAXIMIZE));
static_assert(sameNumber(ws::kVisible, WS_VISIBLE));
static_assert(sameNumber(ws::kChild, WS_CHILD));
// WS_POPUP is 0x80000000, the top bit of 32. Our constant has to be unsigned, or sameNumber would
// widen it to 0xFFFFFFFF80000000 and fail the build.
static_assert(sameNumber(ws::kPopup, WS_POPUP));
// This one is a combination: caption 0x00C00000, system menu 0x00080000, thick frame 0x00040000,
// minimize box 0x00020000 and maximize box 0x00010000 add up to 0x00CF0000.
static_assert(sameNumber(ws::kOverlappedWindow, WS_OVERLAPPEDWINDOW));

static_assert(sameNumber(ws_ex::kDlgModalFrame, WS_EX_DLGMODALFRAME));
static_assert(sameNumber(ws_ex::kWindowEdge, WS_EX_WINDOWEDGE));
static_assert(sameNumber(ws_ex::kClientEdge, WS_EX_CLIENTEDGE));
static_assert(sameNumber(ws_ex::kStaticEdge, WS_EX_STATICEDGE));

static_assert(sameNumber(cs::kVRedraw, CS_VREDRAW));
static_assert(sameNumber(cs::kHRedraw, CS_HREDRAW));

// These indexes are negative, so they are compared directly as signed numbers.
static_assert(gwl::kStyle == GWL_STYLE);
static_assert(gwl::kExStyle == GWL_EXSTYLE);
static_assert(gwl::kUserData == GWLP_USERDATA);

static_assert(sameNumber(swp::kNoSize, SWP_NOSIZE));
static_assert(sameNumber(swp::kNoMove, SWP_NOMOVE));
static_assert(sameNumber(swp::kNoZOrder, SWP_NOZORDER));
static_assert(sameNumber(swp::kNoActivate, SWP_NOACTIVATE));
static_assert(sameNumber(swp::kFrameChanged, SWP_FRAMECHANGED));

static_assert(sw::kHide == SW_HIDE);
static_assert(sw::kShowNormal == SW_SHOWNORMAL);
static_assert(sw::kMaximize == SW_MAXIMIZE);

static_assert(sameNumber(monitor_default::kToNull, MONITOR_DEFAULTTONULL));
static_assert(sameNumber(monitor_default::kToPrimary, MONITOR_DEFAULTTOPRIMARY));
static_assert(sameNumber(monitor_default::kToNearest, MONITOR_DEFAULTTONEAREST));

// The system's value is (DWORD)-1, or 4294967295, so ours must be unsigned 32-bit too; a plain int
// of -1 would fail sameNumber.
static_assert(sameNumber(kAttachParentProcess, ATTACH_PARENT_PROCESS));
static_assert(sameNumber(kCoInitApartmentThreaded, COINIT_APARTMENTTHREADED));
static_assert(sameNumber(kCodePageUtf8, CP_UTF8));
static_assert(sameNumber(kWcErrInvalidChars, WC_ERR_INVALID_CHARS));
static_assert(sameNumber(kRrfRtRegDword, RRF_RT_REG_DWORD));
static_assert(kErrorSuccess == ERROR_SUCCESS);
static_assert(kErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(kErrorMoreData == ERROR_MORE_DATA);
static_assert(kErrorUnsupportedType == ERROR_UNSUPPORTED_TYPE);
static_assert(kSOk == S_OK);
// As a signed 32-bit HRESULT this is 0x80070057, or -2147024809; failure codes are negative,
// successes zero or above.
static_assert(kEInvalidArg == E_INVALIDARG);
static_assert(kWhCallWndProc == WH_CALLWNDPROC);
static_assert(kMdtEffectiveDpi == MDT_EFFECTIVE_DPI);

// Older system headers (mingw-w64 before 11, for one) do not name the dark title
// bar attribute yet; where they do, it must be ours.
template <typename Attributes>
constexpr bool darkModeAttributeMatches() {
    // The enumerator is looked up through the template parameter, so a header that lacks it makes
    // the requires expression false. Outside a template the missing name would be a compile error.
    if constexpr (requires { Attributes::DWMWA_USE_IMMERSIVE_DARK_MODE; }) {
        return sameNumber(kDwmwaUseImmersiveDarkMode, Attributes::DWMWA_USE_IMMERSIVE_DARK_MODE);
    } else {
        // With no system name there is nothing to compare against, so the build goes on with our
        // own number.
        return true;
    }
}
// The template is checked only when instantiated, and this line is what does it.
static_assert(darkModeAttributeMatches<DWMWINDOWATTRIBUTE>());

// ---- Conversions ----

HWND real(Hwnd window) {
    // The real and ours overloads are picked by argument type, so Hwnd, Instance and Monitor must
    // stay distinct types. They only reinterpret the handle: nothing is looked up, validated or
    // owned.
    return reinterpret_cast<HWND>(window);
}
Hwnd ours(HWND window) {
    return reinterpret_cast<Hwnd>(window);
}
// This pair also serves Module, since the system's HMODULE and HINSTANCE are the same type.
HINSTANCE real(Instance instance) {
    return reinterpret_cast<HINSTANCE>(instance);
}
Instance ours(HINSTANCE instance) {
    return reinterpret_cast<Instance>(instance);
}
HMONITOR real(Monitor monitor) {
    return reinterpret_cast<HMONITOR>(monitor);
}
Monitor ours(HMONITOR monitor) {
    return reinterpret_cast<Monitor>(monitor);
}
const wchar_t* real(const char16_t* text) {
    // No text is copied: the result points into the caller's string and lives only as long as it
    // does. A null pointer stays null, which GetModuleHandleW relies on.
    return reinterpret_cast<const wchar_t*>(text);
}

// Packs a number into a pointer-typed name, the form the system expects for resources known by
// number. Only the low 16 bits survive: 65537 would become 1.
LPCWSTR resourceName(std::uintptr_t id) {
    return MAKEINTRESOURCEW(static_cast<WORD>(id));
}

}  // namespace

// ---- kernel32 ----

Bool AttachConsole(Dword processId) {
    // The leading :: is essential here and in the wrappers below. Without it the name would find
    // this very function in kds::w32, and the call would recurse instead of reaching the system.
    return ::AttachConsole(processId);
}
Bool AllocConsole() {
    return ::AllocConsole();
}
Bool IsDebuggerPresent() {
    return ::IsDebuggerPresent();
}
// A null name yields the module of the running program. The handle adds no reference, so it must
// not be passed to FreeLibrary.
Module GetModuleHandleW(const char16_t* moduleName) {
    return ours(::GetModuleHandleW(real(moduleName)));
}
// Each successful load adds a reference that one FreeLibrary call gives back.
Module LoadLibraryW(const char16_t* fileName) {
    return ours(::LoadLibraryW(real(fileName)));
}

// The name is narrow because exports are looked up by narrow names. Cast the result to the
// function's true signature and calling convention before calling it, and check it for null first.
Proc GetProcAddress(Module module, const char* procName) {
    return reinterpret_cast<Proc>(::GetProcAddress(real(module), procName));
}

// Once the last reference is gone, pointers obtained through GetProcAddress for this module are no
// longer valid.
Bool FreeLibrary(Module module) {
    return ::FreeLibrary(real(module));
}
// The string belongs to the system and must not be freed.
const char16_t* GetCommandLineW() {
    return reinterpret_cast<const char16_t*>(::GetCommandLineW());
}
// Returns null on success and the same pointer on failure, the opposite of what a null result
// usually means.
void* LocalFree(void* memory) {
    return ::LocalFree(memory);
}
Dword GetCurrentThreadId() {
    return ::GetCurrentThreadId();
}

// A cchWide of -1 means the text ends at its terminator, which is then counted; a cbMultiByte of 0
// only asks for the size. For "A" in UTF-8, the two together return 2. With UTF-8, defaultChar and
// usedDefaultChar must both be null or the call fails.
int WideCharToMultiByte(Uint codePage, Dword flags, const char16_t* wide, int cchWide, char* multiByte, int cbMultiByte,
                        const char* defaultChar, Bool* usedDefaultChar) {
    return ::WideCharToMultiByte(codePage, flags, real(wide), cchWide, multiByte, cbMultiByte, defaultChar,
                                 usedDefaultChar);
}

namespace {
FILE* crtStream(StdStream stream) {
    // Any value other than Output selects stderr.
    return stream == StdStream::Output ? stdout : stderr;
}
}  // namespace

bool ReopenStdStream(StdStream stream, const char16_t* device) {
    FILE* reopened = nullptr;
    // The stream's current file is closed before the device is opened, so a false result does not
    // mean the old target is still in place. Success needs both a zero error code and a stream.
    return _wfreopen_s(&reopened, real(device), L"w", crtStream(stream)) == 0 && reopened;
}

int StdStreamDescriptor(StdStream stream) {
    // A windowed program started without a console may have no file behind the stream; the result
    // is then negative and must not go to DuplicateDescriptor.
    return _fileno(crtStream(stream));
}
int DuplicateDescriptor(int from, int to) {
    // Success is 0 and failure -1; unlike POSIX dup2, the new descriptor is not returned.
    return _dup2(from, to);
}

// ---- shell32 ----

char16_t** CommandLineToArgvW(const char16_t* commandLine, int* argc) {
    // The array and its strings are one allocation, released by a single LocalFree on the returned
    // pointer. The result is null on failure.
    return reinterpret_cast<char16_t**>(::CommandLineToArgvW(real(commandLine), argc));
}

// ---- ole32 ----

HResult CoInitializeEx(void* reserved, Dword coInit) {
    // S_FALSE, which is 1, is also a success: COM was already initialized on this thread. It needs
    // its own CoUninitialize, so comparing with kSOk alone misses a case.
    return ::CoInitializeEx(reserved, coInit);
}
void CoUninitialize() {
    ::CoUninitialize();
}

// ---- advapi32 ----

LStatus RegGetValueW(RegistryRoot root, const char16_t* subKey, const char16_t* value, Dword flags, Dword* type,
                     void* data, Dword* dataSize) {
    // The root's handle is the system's own value, not a number repeated here.
    HKEY key = HKEY_CURRENT_USER;
    // With no default case, a compiler that warns about unhandled enumerators will point here when
    // a root is added. Until it has a case, such a root reads from the current user's key.
    switch (root) {
    case RegistryRoot::CurrentUser:
        key = HKEY_CURRENT_USER;
        break;
    }
    // Locals of the system's own type are passed because Dword is only known to match DWORD in
    // size, and pointers to the two need not convert.
    DWORD realType = 0;
    // The size goes both ways: it enters as the buffer's capacity in bytes and returns as the size
    // of the data, so the caller's value has to be copied in first.
    DWORD realSize = dataSize ? *dataSize : 0;
    const LSTATUS status = ::RegGetValueW(key, real(subKey), real(value), flags, type ? &realType : nullptr, data,
                                          dataSize ? &realSize : nullptr);
    if (type) {
        *type = realType;
    }
    // Copied back whatever the status, since with kErrorMoreData the size tells the caller how
    // large a buffer to bring.
    if (dataSize) {
        *dataSize = realSize;
    }
    return status;
}

// ---- dwmapi ----

HResult DwmSetWindowAttribute(Hwnd window, Dword attribute, const void* value, Dword size) {
    return ::DwmSetWindowAttribute(real(window), attribute, value, size);
}

// ---- shcore ----

HResult GetDpiForMonitor(Monitor monitor, int dpiType, Uint* dpiX, Uint* dpiY) {
    // Starting from 0 and copying out regardless of the result means a failed call can overwrite
    // the caller's values with 0. Check the result before dividing by or scaling with them.
    UINT x = 0;
    UINT y = 0;
    const HRESULT result = ::GetDpiForMonitor(real(monitor), static_cast<MONITOR_DPI_TYPE>(dpiType), &x, &y);
    if (dpiX) {
        *dpiX = x;
    }
    if (dpiY) {
        *dpiY = y;
    }
    return result;
}

// ---- user32: classes and windows ----

Atom RegisterClassW(const WndClass* windowClass) {
    // Same layout (checked above); the procedure's parameters are the system's
    // handle types under other names.
    return ::RegisterClassW(reinterpret_cast<const WNDCLASSW*>(windowClass));
}

Bool UnregisterClassW(const char16_t* className, Instance instance) {
    // Fails while a window of the class still exists, so destroy the windows first.
    return ::UnregisterClassW(real(className), real(instance));
}

Cursor LoadCursorW(Instance instance, std::uintptr_t cursorName) {
    // IDC_ARROW is a number cast to a pointer, which a static_assert cannot compare, so our
    // constant is translated to the system's name here. Other values are taken as numeric resource
    // names.
    const LPCWSTR name = cursorName == kIdcArrow ? IDC_ARROW : resourceName(cursorName);
    return reinterpret_cast<Cursor>(::LoadCursorW(real(instance), name));
}

Icon LoadIconW(Instance instance, std::uintptr_t iconName) {
    return reinterpret_cast<Icon>(::LoadIconW(real(instance), resourceName(iconName)));
}

// The system sends WM_NCCREATE and WM_CREATE before this returns, so the window procedure runs
// while the caller has no handle yet. The param argument reaches it as createParams in
// CreateStruct.
Hwnd CreateWindowExW(Dword exStyle, const char16_t* className, const char16_t* windowName, Dword style, int x, int y,
                     int width, int height, Hwnd parent, Menu menu, Instance instance, void* param) {
    return ours(::CreateWindowExW(exStyle, real(className), real(windowName), style, x, y, width, height, real(parent),
                                  reinterpret_cast<HMENU>(menu), real(instance), param));
}

// WM_DESTROY and WM_NCDESTROY are delivered before this returns, so state used by the window
// procedure must outlive the call. Only the thread that created the window may destroy it.
Bool DestroyWindow(Hwnd window) {
    return ::DestroyWindow(real(window));
}

LResult DefWindowProcW(Hwnd window, Uint message, WParam wparam, LParam lparam) {
    return ::DefWindowProcW(real(window), message, wparam, lparam);
}

Bool IsWindow(Hwnd window) {
    return ::IsWindow(real(window));
}
Bool IsWindowVisible(Hwnd window) {
    return ::IsWindowVisible(real(window));
}
Bool IsZoomed(Hwnd window) {
    return ::IsZoomed(real(window));
}
Hwnd GetParent(Hwnd window) {
    return ours(::GetParent(real(window)));
}
// Returns the previous parent. The child and popup style bits are left as they were, so the caller
// must change them separately.
Hwnd SetParent(Hwnd child, Hwnd newParent) {
    return ours(::SetParent(real(child), real(newParent)));
}
Hwnd SetFocus(Hwnd window) {
    return ours(::SetFocus(real(window)));
}
Hwnd GetFocus() {
    return ours(::GetFocus());
}
// The result says whether the window was visible before, not whether the call succeeded.
Bool ShowWindow(Hwnd window, int command) {
    return ::ShowWindow(real(window), command);
}

Bool MoveWindow(Hwnd window, int x, int y, int width, int height, Bool repaint) {
    return ::MoveWindow(real(window), x, y, width, height, repaint);
}

// The flags decide which arguments count: kNoMove ignores x and y, kNoSize the width and height,
// kNoZOrder insertAfter. After a frame style change through SetWindowLongW, kFrameChanged is
// needed for the frame to be recalculated.
Bool SetWindowPos(Hwnd window, Hwnd insertAfter, int x, int y, int width, int height, Uint flags) {
    return ::SetWindowPos(real(window), real(insertAfter), x, y, width, height, flags);
}

// Coordinates are relative to the client area, so left and top are 0; GetWindowRect reports screen
// coordinates instead.
Bool GetClientRect(Hwnd window, Rect* rect) {
    return ::GetClientRect(real(window), reinterpret_cast<RECT*>(rect));
}
Bool GetWindowRect(Hwnd window, Rect* rect) {
    return ::GetWindowRect(real(window), reinterpret_cast<RECT*>(rect));
}
Long GetWindowLongW(Hwnd window, int index) {
    return ::GetWindowLongW(real(window), index);
}
// Returns the previous value, so 0 may mean either failure or that the old value was 0. Long holds
// 32 bits; pointers must go through SetWindowLongPtrW.
Long SetWindowLongW(Hwnd window, int index, Long value) {
    return ::SetWindowLongW(real(window), index, value);
}
LongPtr GetWindowLongPtrW(Hwnd window, int index) {
    return ::GetWindowLongPtrW(real(window), index);
}

LongPtr SetWindowLongPtrW(Hwnd window, int index, LongPtr value) {
    return ::SetWindowLongPtrW(real(window), index, value);
}

// ---- user32: monitors ----

Monitor MonitorFromPoint(Point point, Dword flags) {
    // The point is rebuilt field by field because the system takes it by value; the braces also
    // reject a narrowing conversion at compile time.
    return ours(::MonitorFromPoint(POINT{point.x, point.y}, flags));
}
Monitor MonitorFromWindow(Hwnd window, Dword flags) {
    return ours(::MonitorFromWindow(real(window), flags));
}

// The caller must set info->size before the call, because the system uses it to tell which
// structure it was given.
Bool GetMonitorInfoW(Monitor monitor, MonitorInfo* info) {
    return ::GetMonitorInfoW(real(monitor), reinterpret_cast<MONITORINFO*>(info));
}

// ---- user32: messages, timers and hooks ----

Bool GetMessageW(Msg* msg, Hwnd window, Uint filterMin, Uint filterMax) {
    // The result has three outcomes: positive for a message, 0 for WM_QUIT and -1 for an error. A
    // loop that tests only for nonzero would carry on after an error.
    return ::GetMessageW(reinterpret_cast<MSG*>(msg), real(window), filterMin, filterMax);
}

Bool TranslateMessage(const Msg* msg) {
    return ::TranslateMessage(reinterpret_cast<const MSG*>(msg));
}
// Returns what the window procedure returned. A WM_TIMER message that carries a TimerProc goes to
// that function instead.
LResult DispatchMessageW(const Msg* msg) {
    return ::DispatchMessageW(reinterpret_cast<const MSG*>(msg));
}

// Waits until the window procedure has handled the message, whereas PostMessageW only queues it;
// anything a posted lparam points to must therefore still exist later.
LResult SendMessageW(Hwnd window, Uint message, WParam wparam, LParam lparam) {
    return ::SendMessageW(real(window), message, wparam, lparam);
}

Bool PostMessageW(Hwnd window, Uint message, WParam wparam, LParam lparam) {
    return ::PostMessageW(real(window), message, wparam, lparam);
}

// Does not end the loop itself: GetMessageW returns 0 once the queue is drained, with the exit
// code in the message's wparam.
void PostQuitMessage(int exitCode) {
    ::PostQuitMessage(exitCode);
}

// With a null window the id passed in does not name the new timer; keep the returned one for
// KillTimer. The cast hides any mismatch, so TimerProc must keep the system's signature and
// calling convention.
std::uintptr_t SetTimer(Hwnd window, std::uintptr_t id, Uint elapseMs, TimerProc proc) {
    return ::SetTimer(real(window), id, elapseMs, reinterpret_cast<TIMERPROC>(proc));
}

Bool KillTimer(Hwnd window, std::uintptr_t id) {
    // A WM_TIMER already in the queue is not removed and can still arrive afterwards.
    return ::KillTimer(real(window), id);
}

// For a kWhCallWndProc hook, the procedure's lparam points to a CallWndProcInfo. Keep the returned
// Hook, since UnhookWindowsHookEx needs it to remove the procedure.
Hook SetWindowsHookExW(int kind, HookProc proc, Instance instance, Dword threadId) {
    return reinterpret_cast<Hook>(
        ::SetWindowsHookExW(kind, reinterpret_cast<HOOKPROC>(proc), real(instance), threadId));
}

Bool UnhookWindowsHookEx(Hook hook) {
    return ::UnhookWindowsHookEx(reinterpret_cast<HHOOK>(hook));
}

// Passes the event on to the next hook in the chain; a hook procedure that receives a negative
// code must call this and return its result.
LResult CallNextHookEx(Hook hook, int code, WParam wparam, LParam lparam) {
    return ::CallNextHookEx(reinterpret_cast<HHOOK>(hook), code, wparam, lparam);
}

}  // namespace kds::w32
