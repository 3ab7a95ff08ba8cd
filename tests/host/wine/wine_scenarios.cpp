// The Windows host against the real Win32 calls, run under wine: the host's own
// code (the same as TembraKDS.exe's) with the real kds::w32 back end and the stub
// engine, driven in-process. There is no gtest for mingw here, so a small harness
// runs the named scenarios (all when none is named) and closes with the line
// "N passed, N failed"; the exit code is 0 only when every scenario passed.

#include "engine_window.h"
#include "host_entry.h"
#include "w32.h"
#include "win32_window.h"

#include "kds/engine/standard_method_codec.h"
#include "kds/engine/stub_script.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace w32 = kds::w32;
namespace stub = kds::engine::stub;
using kds::engine::MethodReply;
using kds::engine::Value;
using kds::win32::EngineWindow;

// Holds the failures of the scenario now running. main empties it before each scenario and reads
// it afterwards, so an empty list is what counts as a pass.
std::vector<std::string> g_failures;

// A failed check is noted and the scenario carries on, so one run can list several failures. Code
// after a CHECK therefore can't assume that its condition held.
void check(bool ok, const char* what, int line) {
    if (!ok) {
        g_failures.push_back(std::string(what) + " (line " + std::to_string(line) + ")");
    }
}

// These have to be macros: #condition records the expression as written, and __LINE__ gives the
// line of the scenario rather than a line in here.
#define CHECK(condition) check(static_cast<bool>(condition), #condition, __LINE__)

// Gives position, then size, so {15, 15, 1935, 1095} reads "15,15 1920x1080".
std::string describe(const w32::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

void checkRect(const w32::Rect& actual, const w32::Rect& expected, const char* what, int line) {
    if (!(actual == expected)) {
        g_failures.push_back(std::string(what) + ": " + describe(actual) + ", expected " + describe(expected)
                             + " (line " + std::to_string(line) + ")");
    }
}

// A braced rectangle passed here needs parentheses of its own, as in dpi144, because the
// preprocessor would otherwise split it at its commas.
#define CHECK_RECT(actual, expected) checkRect((actual), (expected), #actual, __LINE__)

// ---- The engine's view: a real window of the test's own ----

w32::LResult KDS_W32_CALL viewProc(w32::Hwnd window, w32::Uint message, w32::WParam wparam, w32::LParam lparam) {
    return w32::DefWindowProcW(window, message, wparam, lparam);
}

w32::Hwnd makeViewWindow() {
    static bool registered = false;
    // A window class name can be registered only once in a module, while a view is made for each
    // scenario. If registering fails, the flag stays false and the next call tries again.
    if (!registered) {
        w32::WndClass viewClass;
        viewClass.windowProc = &viewProc;
        viewClass.instance = w32::GetModuleHandleW(nullptr);
        viewClass.className = u"KdsWineTestView";
        registered = w32::RegisterClassW(&viewClass) != 0;
    }
    // A child window, as an engine's view is, waiting in a hidden window of its own
    // until the host adopts it (a pop-up would stay top-level after SetParent).
    static w32::Hwnd parking = nullptr;
    if (!parking || !w32::IsWindow(parking)) {
        parking = w32::CreateWindowExW(0, u"KdsWineTestView", u"parking", w32::ws::kPopup, 0, 0, 320, 200, nullptr,
                                       nullptr, w32::GetModuleHandleW(nullptr), nullptr);
    }
    // kVisible doesn't put the view on screen yet: a child counts as visible only when all its
    // ancestors are, and the parking window is hidden.
    return w32::CreateWindowExW(0, u"KdsWineTestView", u"view", w32::ws::kChild | w32::ws::kVisible, 0, 0, 320, 200,
                                parking, nullptr, w32::GetModuleHandleW(nullptr), nullptr);
}

// A fresh stub engine whose view is a real window.
w32::Hwnd g_view = nullptr;

void prepare() {
    stub::reset();
    // The last scenario's view may be gone already, since destroying a window destroys its
    // children too. The IsWindow test keeps a dead handle from being destroyed a second time.
    if (g_view && w32::IsWindow(g_view)) {
        w32::DestroyWindow(g_view);
    }
    g_view = makeViewWindow();
    stub::setViewWindow(reinterpret_cast<kds::engine::NativeWindow>(g_view));
}

// The caller must keep the returned pointer for as long as the scenario needs the window. Position
// and size are given for 96 DPI and scaled by the host; dpi144 works through the numbers.
std::unique_ptr<EngineWindow> openWindow() {
    auto window = std::make_unique<EngineWindow>(kds::engine::EngineProject("data"));
    CHECK(window->CreateScaled(u"Tembra KDS", {10, 10}, {1280, 720}));
    return window;
}

w32::Rect windowRect(w32::Hwnd window) {
    w32::Rect rect;
    w32::GetWindowRect(window, &rect);
    return rect;
}

w32::Rect monitorRect(w32::Hwnd window) {
    w32::MonitorInfo info;
    // GetMonitorInfoW fails unless the size is filled in first. The result is the whole monitor,
    // not the work area without the taskbar, because full screen has to cover the taskbar as well.
    info.size = sizeof(info);
    w32::GetMonitorInfoW(w32::MonitorFromWindow(window, w32::monitor_default::kToNearest), &info);
    return info.monitor;
}

// Sends one call on the host's window channel and insists on exactly one reply. If none came, the
// checks have recorded it and an empty reply lets the scenario go on without reading an absent
// value.
MethodReply call(const std::string& method, const Value& argument = {}) {
    const auto outcome = stub::invokeMethod(kds::host::kWindowChannelName, method, argument);
    CHECK(outcome.replyCount == 1);
    CHECK(outcome.reply.has_value());
    return outcome.reply.value_or(MethodReply{});
}

// The reply must carry a bool with this value. For setFullscreen that is the state after the call,
// so a successful return to normal answers false.
bool isSuccess(const MethodReply& reply, bool value) {
    return reply.kind == MethodReply::Kind::Success && reply.value == Value(value);
}

// kCaption is itself made of two style bits, so a full-screen window passes the "== 0" test only
// when the whole caption and the sizing border are gone.
constexpr w32::Dword kFrameStyles = w32::ws::kCaption | w32::ws::kThickFrame;

w32::Dword styleOf(w32::Hwnd window) {
    return static_cast<w32::Dword>(w32::GetWindowLongW(window, w32::gwl::kStyle));
}

// ---- Scenarios ----

void hiddenUntilFirstFrame() {
    auto window = openWindow();
    const w32::Hwnd handle = window->WindowHandle();
    CHECK(w32::IsWindow(handle));
    CHECK(!w32::IsWindowVisible(handle));
    // The view began under the parking window, so this shows that the host has moved it into its
    // own window.
    CHECK(w32::GetParent(g_view) == handle);
    CHECK(w32::GetFocus() == g_view);
    // Showing the window hangs on this callback: it must be waiting before the frame is drawn, and
    // drawing the frame fires it.
    CHECK(stub::hasNextFrameCallback());
    CHECK(stub::drawFrame());
    CHECK(w32::IsWindowVisible(handle));
    CHECK(w32::IsWindowVisible(g_view));
}

void isFullscreen() {
    auto window = openWindow();
    stub::drawFrame();
    CHECK(isSuccess(call("isFullscreen"), false));
}

void setFullscreenBadArguments() {
    auto window = openWindow();
    stub::drawFrame();
    const w32::Hwnd handle = window->WindowHandle();
    const w32::Rect before = windowRect(handle);
    const w32::Dword style = styleOf(handle);
    // An int, a string that looks like a bool, and null: none of them may be converted to a bool.
    for (const Value& argument : {Value(1), Value("true"), Value()}) {
        const MethodReply reply = call("setFullscreen", argument);
        CHECK(reply.kind == MethodReply::Kind::Error);
        CHECK(reply.code == "bad-arguments");
        CHECK(reply.message == "setFullscreen expects a bool");
        CHECK(reply.value.isNull());
    }
    // A refused call must leave position, style and reported state as they were.
    CHECK_RECT(windowRect(handle), before);
    CHECK(styleOf(handle) == style);
    CHECK(isSuccess(call("isFullscreen"), false));
}

void setFullscreenTwiceThenBack() {
    auto window = openWindow();
    stub::drawFrame();
    const w32::Hwnd handle = window->WindowHandle();
    const w32::Rect normal = windowRect(handle);
    const w32::Dword style = styleOf(handle);

    CHECK(isSuccess(call("setFullscreen", true), true));
    CHECK_RECT(windowRect(handle), monitorRect(handle));
    CHECK((styleOf(handle) & kFrameStyles) == 0);
    CHECK(w32::IsWindowVisible(handle));

    // The repeated request must not store the full-screen rectangle as the one to go back to. If
    // it did, the return below would leave the window at monitor size instead of at "normal".
    CHECK(isSuccess(call("setFullscreen", true), true));
    CHECK_RECT(windowRect(handle), monitorRect(handle));
    CHECK(isSuccess(call("isFullscreen"), true));

    CHECK(isSuccess(call("setFullscreen", false), false));
    CHECK_RECT(windowRect(handle), normal);
    CHECK(styleOf(handle) == style);
    CHECK(isSuccess(call("isFullscreen"), false));
}

void maximisedRoundTrip() {
    auto window = openWindow();
    stub::drawFrame();
    const w32::Hwnd handle = window->WindowHandle();
    const w32::Rect normal = windowRect(handle);
    // Takes the route of the title bar's maximise button. SendMessageW returns only once the
    // message is handled, so the state can be checked straight away.
    w32::SendMessageW(handle, w32::wm::kSysCommand, w32::sc::kMaximize, 0);
    CHECK(w32::IsZoomed(handle));

    CHECK(isSuccess(call("setFullscreen", true), true));
    // Full screen has to leave the maximised state and still cover the monitor; leaving full
    // screen has to bring that state back.
    CHECK(!w32::IsZoomed(handle));
    CHECK_RECT(windowRect(handle), monitorRect(handle));

    CHECK(isSuccess(call("setFullscreen", false), false));
    CHECK(w32::IsZoomed(handle));
    // Restoring afterwards shows that the normal rectangle outlived both the maximising and the
    // full screen.
    w32::SendMessageW(handle, w32::wm::kSysCommand, w32::sc::kRestore, 0);
    CHECK(!w32::IsZoomed(handle));
    CHECK_RECT(windowRect(handle), normal);
}

void unknownMethod() {
    auto window = openWindow();
    // The first name differs from the real method only in case, so names must match exactly. No
    // frame is drawn here: the channel already answers while the window is hidden.
    for (const char* method : {"setfullscreen", "toggleFullscreen"}) {
        CHECK(call(method, true).kind == MethodReply::Kind::NotImplemented);
    }
}

// ---- Whole runs of the host's start-up (what TembraKDS.exe's entry point does) ----

struct RunRecord {
    bool hiddenBeforeFirstFrame = false;
    bool shownAfterFirstFrame = false;
    // Doubles as a guard: once set, any further timer tick returns at once.
    bool closed = false;
    int ticks = 0;
};
RunRecord g_run;

// Ticks before a run that never got its window is ended, so a fault shows as a
// failure rather than a hang.
constexpr int kMaxTicks = 250;

// RunHost doesn't return while its window is open, so the test acts from this timer callback,
// which the host's own message loop calls. It fills g_run for closeEndsWithZero to read after the
// run.
void KDS_W32_CALL drawThenClose(w32::Hwnd, w32::Uint, std::uintptr_t id, w32::Dword) {
    if (g_run.closed) {
        return;
    }
    const w32::Hwnd top = w32::GetParent(g_view);
    if (!top) {
        if (++g_run.ticks >= kMaxTicks) {
            w32::KillTimer(nullptr, id);
            w32::PostQuitMessage(99);
        }
        return;
    }
    // The timer stops before any work is done, so the drawing and closing below happen once.
    w32::KillTimer(nullptr, id);
    g_run.closed = true;
    // The order matters: visibility is read, the frame is drawn, then visibility is read again,
    // which pins the showing of the window to that frame.
    g_run.hiddenBeforeFirstFrame = !w32::IsWindowVisible(top);
    stub::drawFrame();
    g_run.shownAfterFirstFrame = w32::IsWindowVisible(top) != 0;
    // Posted rather than sent, so the host's loop handles the close after this callback has
    // returned.
    w32::PostMessageW(top, w32::wm::kClose, 0, 0);
}

void closeEndsWithZero() {
    g_run = {};
    // With no window given, the system picks the timer's id and hands it to the callback. The
    // timer belongs to this thread, so it can be set before RunHost starts its loop.
    const std::uintptr_t timer = w32::SetTimer(nullptr, 0, 20, &drawThenClose);
    CHECK(timer != 0);
    const int code = kds::win32::RunHost();
    // Covers a run that ended before the callback stopped the timer; a leftover one would tick
    // during later scenarios.
    w32::KillTimer(nullptr, timer);
    CHECK(code == 0);
    CHECK(g_run.closed);
    CHECK(g_run.hiddenBeforeFirstFrame);
    CHECK(g_run.shownAfterFirstFrame);
    CHECK(stub::liveControllers() == 0);
    // The expected value is a list with one entry, itself empty, which is not the same as an empty
    // list.
    CHECK(stub::channelsHandledAtEngineEnd() == std::vector<std::vector<std::string>>{{}});
    // Windows refuses to unregister a class while a window of it exists, so this also depends on
    // the host window being destroyed first.
    CHECK(!kds::win32::Win32Window::ClassRegistered());
}

struct SeenMessage {
    w32::Hwnd window;
    w32::Uint message;
    w32::WParam wparam;
};
std::vector<SeenMessage> g_seen;
w32::Hook g_hook = nullptr;

// Called for messages sent on this thread, before the window procedure gets them. A negative code
// must be passed on untouched. The structure behind lparam lasts only for this call, so its fields
// are copied.
w32::LResult KDS_W32_CALL recordSent(int code, w32::WParam wparam, w32::LParam lparam) {
    if (code >= 0) {
        const auto* info = reinterpret_cast<const w32::CallWndProcInfo*>(lparam);
        if (info->message == w32::wm::kNcCreate || info->message == w32::wm::kShowWindow) {
            g_seen.push_back({info->window, info->message, info->wparam});
        }
    }
    return w32::CallNextHookEx(g_hook, code, wparam, lparam);
}

void failedEngineEndsWithOne(bool viewOnly) {
    g_seen.clear();
    if (viewOnly) {
        stub::setViewFails(true);
    } else {
        stub::setEngineFails(true);
    }
    // The failed window is gone by the time RunHost returns, so only a hook can tell that it
    // existed. It is set for this thread alone, which is why no module handle is needed.
    g_hook = w32::SetWindowsHookExW(w32::kWhCallWndProc, &recordSent, nullptr, w32::GetCurrentThreadId());
    CHECK(g_hook != nullptr);
    const int code = kds::win32::RunHost();
    w32::UnhookWindowsHookEx(g_hook);
    CHECK(code == 1);

    w32::Hwnd created = nullptr;
    for (const auto& seen : g_seen) {
        if (seen.message == w32::wm::kNcCreate && seen.window != g_view) {
            created = seen.window;
        }
        // A nonzero wparam in this message means that the window is being shown; a single one
        // fails the scenario.
        CHECK(!(seen.message == w32::wm::kShowWindow && seen.wparam != 0));
    }
    CHECK(created != nullptr);       // the hook saw the window being made...
    CHECK(!w32::IsWindow(created));  // ...and it is gone, never shown
    CHECK(stub::liveControllers() == 0);
}

// The scenario table takes functions without arguments, so this one and the next fix the flag.
void failedEngine() {
    failedEngineEndsWithOne(false);
}
void failedView() {
    failedEngineEndsWithOne(true);
}

void dpi144() {
    const w32::Monitor monitor = w32::MonitorFromPoint({10, 10}, w32::monitor_default::kToNearest);
    w32::Uint dpiX = 0;
    w32::Uint dpiY = 0;
    CHECK(w32::GetDpiForMonitor(monitor, w32::kMdtEffectiveDpi, &dpiX, &dpiY) == w32::kSOk);
    CHECK(dpiX == 144);  // the prefix is set to 144 DPI
    // The stub engine answers the engine's DPI query with what the system says.
    stub::setMonitorDpi(static_cast<kds::engine::NativeMonitor>(monitor), dpiX);
    auto window = openWindow();
    // 144 / 96 is 1.5, so position 10 becomes 15 and 1280x720 becomes 1920x1080. The right edge is
    // 15 + 1920 = 1935 and the bottom 15 + 1080 = 1095.
    CHECK_RECT(windowRect(window->WindowHandle()), (w32::Rect{15, 15, 1935, 1095}));
}

struct Scenario {
    const char* name;
    void (*run)();
};

// The names are what the command line accepts, so keep them unique: with a duplicate, the lookup
// in main would pick the last one. Without arguments the scenarios run in this order.
constexpr Scenario kScenarios[] = {
    {"hidden_until_first_frame", &hiddenUntilFirstFrame},
    {"is_fullscreen", &isFullscreen},
    {"set_fullscreen_bad_arguments", &setFullscreenBadArguments},
    {"set_fullscreen_twice_then_back", &setFullscreenTwiceThenBack},
    {"maximised_round_trip", &maximisedRoundTrip},
    {"unknown_method", &unknownMethod},
    {"close_ends_with_zero", &closeEndsWithZero},
    {"failed_engine_ends_with_one", &failedEngine},
    {"failed_view_ends_with_one", &failedView},
    {"dpi_144", &dpi144},
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<const Scenario*> chosen;
    // All names are looked up before anything runs, so a mistyped one ends with exit code 2 and no
    // scenario started. A name given twice runs twice.
    for (int i = 1; i < argc; ++i) {
        const Scenario* found = nullptr;
        for (const auto& scenario : kScenarios) {
            if (std::strcmp(scenario.name, argv[i]) == 0) {
                found = &scenario;
            }
        }
        if (!found) {
            std::printf("unknown scenario %s\n", argv[i]);
            return 2;
        }
        chosen.push_back(found);
    }
    if (chosen.empty()) {
        for (const auto& scenario : kScenarios) {
            chosen.push_back(&scenario);
        }
    }

    int passed = 0;
    int failed = 0;
    for (const Scenario* scenario : chosen) {
        g_failures.clear();
        prepare();
        scenario->run();
        if (g_failures.empty()) {
            ++passed;
            std::printf("[PASS] %s\n", scenario->name);
        } else {
            ++failed;
            std::printf("[FAIL] %s\n", scenario->name);
            for (const auto& failure : g_failures) {
                std::printf("       %s\n", failure.c_str());
            }
        }
        // Flushed after each scenario, so the results so far are still there if a later one
        // crashes or hangs.
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
