/*
 * Checks the window base class through a small subclass that counts its hooks, on the simulated
 * Windows of HostTest. CreateScaled turns a logical origin and size into pixels using the DPI of
 * the monitor near the origin, then makes a hidden window. Later messages, sent or caused by calls
 * to the simulator, reach the object through its window procedure, and the tests read the result
 * from the simulated window or the journal. The window class is shared by all the objects, so its
 * registration depends on how many are alive.
 */
#include "host_fixture.h"
#include "win32_window.h"

#include <memory>

namespace kds::win32::testing {
namespace {

using w32::Rect;

class ProbeWindow final : public Win32Window {
public:
    // Returned by the created hook; set it to false before CreateScaled to make creation fail
    // after the window exists.
    bool createdResult = true;
    int created = 0;
    int destroyed = 0;

protected:
    bool OnWindowCreated() override {
        ++created;
        return createdResult;
    }
    void OnWindowDestroyed() override { ++destroyed; }
};

class Win32WindowTest : public HostTest {
protected:
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets the object, perhaps without a window.
    std::unique_ptr<ProbeWindow> open(LogicalPoint origin = {10, 10}, LogicalSize size = {1280, 720}) {
        auto window = std::make_unique<ProbeWindow>();
        EXPECT_TRUE(window->CreateScaled(u"Probe", origin, size));
        return window;
    }

    // The window must still exist, as the lookup result is used unchecked.
    static Rect rectOf(w32::Hwnd window) { return fake::window(window)->rect; }
};

struct DpiCase {
    w32::Uint dpi;
    Rect expected;
    friend void PrintTo(const DpiCase& c, std::ostream* os) { *os << c.dpi << " dpi"; }
};

class Win32WindowDpiTest : public Win32WindowTest, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(Win32WindowDpiTest, ScalesOriginAndSizeByTheMonitorsDpiCuttingFractions) {
    setPrimaryDpi(GetParam().dpi);
    auto window = open();
    const auto* state = fake::window(window->WindowHandle());
    ASSERT_NE(state, nullptr);
    // Origin and size are scaled by dpi / 96 and cut to whole pixels. At 168 the factor is 1.75:
    // the origin 17.5 becomes 17, the size 2240x1260, so the right edge is 2257 and the bottom
    // 1277.
    EXPECT_EQ(state->rect, GetParam().expected);
    // Asked of the monitor that holds the origin.
    EXPECT_EQ(stub::dpiQueries(), std::vector<engine::NativeMonitor>{fake::state().primary});
}

INSTANTIATE_TEST_SUITE_P(Table, Win32WindowDpiTest,
                         ::testing::Values(DpiCase{96, {10, 10, 1290, 730}}, DpiCase{120, {12, 12, 1612, 912}},
                                           DpiCase{144, {15, 15, 1935, 1095}}, DpiCase{168, {17, 17, 2257, 1277}},
                                           DpiCase{192, {20, 20, 2580, 1460}}));

TEST_F(Win32WindowTest, OpensHiddenWithTheOverlappedStyleTitleAndClass) {
    auto window = open();
    const auto* state = fake::window(window->WindowHandle());
    ASSERT_NE(state, nullptr);
    // Opening must not show the window; that is left to Reveal.
    EXPECT_FALSE(state->visible);
    EXPECT_EQ(state->style, w32::ws::kOverlappedWindow);
    EXPECT_EQ(state->exStyle, 0u);
    EXPECT_EQ(state->title, u"Probe");
    EXPECT_EQ(state->className, kWindowClassName);
    EXPECT_EQ(state->parent, nullptr);
    EXPECT_EQ(state->instance, fake::programInstance());
    EXPECT_EQ(window->created, 1);
}

TEST_F(Win32WindowTest, UsesTheDpiOfTheMonitorNearestTheOrigin) {
    const auto second = addMonitor({1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 144);
    auto onSecond = open({2000, 100}, {800, 600});
    // The monitor is looked up with the unscaled origin, 2000,100, which lies on the second one.
    // At 144 dpi the factor is 1.5: the origin becomes 3000,150 and the size 1200x900.
    EXPECT_EQ(rectOf(onSecond->WindowHandle()), (Rect{3000, 150, 4200, 1050}));
    // Off every monitor: the nearest one's DPI.
    auto beyond = open({4000, 100}, {800, 600});
    EXPECT_EQ(rectOf(beyond->WindowHandle()), (Rect{6000, 150, 7200, 1050}));
    EXPECT_EQ(stub::dpiQueries(), (std::vector<engine::NativeMonitor>{second, second}));
}

TEST_F(Win32WindowTest, RegistersTheClassOnceAndUnregistersItWithTheLastWindowObject) {
    auto first = open();
    auto second = open();
    // Creating again on an object that already had a window must not register the class again
    // either.
    first->CreateScaled(u"Again", {10, 10}, {640, 480});
    EXPECT_EQ(fake::state().registerClassCalls, 1);

    // The name is spelled out instead of using kWindowClassName, so a change to the constant shows
    // up here.
    const auto& described = fake::state().classes.at(u"runner_win32_window").description;
    EXPECT_EQ(described.style, w32::cs::kHRedraw | w32::cs::kVRedraw);
    EXPECT_EQ(described.windowProc, &Win32Window::RouteMessage);
    EXPECT_EQ(described.icon, fake::appIcon());
    EXPECT_EQ(described.cursor, fake::arrowCursor());
    EXPECT_EQ(described.background, nullptr);
    EXPECT_EQ(described.menuName, nullptr);
    EXPECT_EQ(described.classExtraBytes, 0);
    EXPECT_EQ(described.windowExtraBytes, 0);
    EXPECT_EQ(described.instance, fake::programInstance());

    // The class must outlast the first object, because the second still has a window of it;
    // Windows refuses to unregister a class that is in use.
    first.reset();
    EXPECT_TRUE(Win32Window::ClassRegistered());
    EXPECT_TRUE(fake::state().classes.contains(u"runner_win32_window"));
    second.reset();
    EXPECT_FALSE(Win32Window::ClassRegistered());
    EXPECT_FALSE(fake::state().classes.contains(u"runner_win32_window"));
    EXPECT_EQ(Win32Window::LiveWindowCount(), 0);

    // A later window registers it anew.
    auto later = open();
    EXPECT_EQ(fake::state().registerClassCalls, 2);
    EXPECT_NE(later->WindowHandle(), nullptr);
}

TEST_F(Win32WindowTest, CreationFailsWhenNoWindowIsMadeOrTheCreatedHookRefuses) {
    // The flag affects the next creation only, so the second window below is really made and fails
    // solely because of its hook.
    fake::state().failNextCreateWindow = true;
    ProbeWindow noWindow;
    EXPECT_FALSE(noWindow.CreateScaled(u"Probe", {10, 10}, {1280, 720}));
    // The created hook must not run when there is no window for it to work on.
    EXPECT_EQ(noWindow.created, 0);
    EXPECT_EQ(noWindow.WindowHandle(), nullptr);

    ProbeWindow refused;
    refused.createdResult = false;
    EXPECT_FALSE(refused.CreateScaled(u"Probe", {10, 10}, {1280, 720}));
    EXPECT_EQ(refused.created, 1);
}

TEST_F(Win32WindowTest, NonClientCreationStoresTheObjectAndEnablesNonClientDpiScaling) {
    auto window = open();
    const auto* state = fake::window(window->WindowHandle());
    // The stored value must be the address of this very object, compared as an integer because the
    // window's user data is one.
    EXPECT_EQ(state->userData, reinterpret_cast<w32::LongPtr>(window.get()));
    EXPECT_EQ(state->nonClientDpiScaling, 1);
    EXPECT_EQ(fake::moduleReferences(u"user32.dll"), 0) << "the library is freed again";
}

TEST_F(Win32WindowTest, MissingNonClientDpiScalingIsSkippedSilently) {
    fake::removeExport(u"User32.dll", "EnableNonClientDpiScaling");
    auto withoutCall = open();
    EXPECT_EQ(fake::window(withoutCall->WindowHandle())->nonClientDpiScaling, 0);
    // The library was loaded before the function was found missing, so it has to be freed on this
    // path as well.
    EXPECT_EQ(fake::moduleReferences(u"user32.dll"), 0);

    fake::removeModule(u"User32.dll");
    auto withoutLibrary = open();
    // Neither a missing function nor a missing library may make the creation itself fail.
    EXPECT_NE(withoutLibrary->WindowHandle(), nullptr);
}

struct ThemeCase {
    const char* name;
    // An empty optional means that the registry value does not exist.
    std::optional<w32::Dword> lightApps;
    bool asText;
    // The values successively set on the title bar. An empty list means it was never touched,
    // which is different from being set to light.
    std::vector<bool> expected;
    friend void PrintTo(const ThemeCase& c, std::ostream* os) { *os << c.name; }
};

class Win32WindowThemeTest : public Win32WindowTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(Win32WindowThemeTest, FollowsAppsUseLightThemeAtCreation) {
    const auto& param = GetParam();
    // The text case always writes "0", so a host that ignored the value's type and parsed it would
    // wrongly turn dark.
    if (param.lightApps && param.asText) {
        fake::setRegistryString(fake::kPersonalizeKey, u"AppsUseLightTheme", u"0");
    } else if (param.lightApps) {
        fake::setRegistryDword(fake::kPersonalizeKey, u"AppsUseLightTheme", *param.lightApps);
    }
    auto window = open();
    EXPECT_EQ(fake::window(window->WindowHandle())->darkTitleBar, param.expected);
}

// Only 0 means dark; 7 counts as light just as 1 does. A missing value or one of the wrong type
// sets nothing, so the system's default stays.
INSTANTIATE_TEST_SUITE_P(Table, Win32WindowThemeTest,
                         ::testing::Values(ThemeCase{"dark", 0, false, {true}}, ThemeCase{"light", 1, false, {false}},
                                           ThemeCase{"other", 7, false, {false}},
                                           ThemeCase{"missing", std::nullopt, false, {}},
                                           ThemeCase{"wrongType", 0, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32WindowTest, ReadsTheThemeAgainOnEveryColorizationChange) {
    fake::setRegistryDword(fake::kPersonalizeKey, u"AppsUseLightTheme", 1);
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();

    fake::setRegistryDword(fake::kPersonalizeKey, u"AppsUseLightTheme", 0);
    EXPECT_EQ(w32::SendMessageW(handle, w32::wm::kDwmColorizationColorChanged, 0, 0), 0);
    fake::setRegistryDword(fake::kPersonalizeKey, u"AppsUseLightTheme", 1);
    w32::SendMessageW(handle, w32::wm::kDwmColorizationColorChanged, 0, 0);
    // An unreadable value leaves the title bar as it was.
    fake::removeRegistryValue(fake::kPersonalizeKey, u"AppsUseLightTheme");
    w32::SendMessageW(handle, w32::wm::kDwmColorizationColorChanged, 0, 0);

    // Creation gives the first false, the two readable changes give true and false, and the third
    // message adds nothing because the value is gone.
    EXPECT_EQ(fake::window(handle)->darkTitleBar, (std::vector<bool>{false, true, false}));
}

TEST_F(Win32WindowTest, TheAdoptedChildFillsTheClientAreaAndKeepsTheFocus) {
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    // The view is a foreign window, so whatever happens to its parent, size and focus comes from
    // the window under test.
    window->AdoptChild(view);
    EXPECT_EQ(fake::window(view)->parent, handle);
    EXPECT_EQ(rectOf(view), fake::clientRect(handle));
    EXPECT_EQ(w32::GetFocus(), view);

    // Resizing the window resizes the child with it.
    w32::SetWindowPos(handle, nullptr, 0, 0, 1000, 500, w32::swp::kNoMove | w32::swp::kNoZOrder);
    // The child's rectangle is relative to the client area and so starts at 0,0; its size is the
    // new outer size less frame and caption.
    EXPECT_EQ(rectOf(view),
              (Rect{0, 0, 1000 - 2 * fake::kFrameBorder, 500 - 2 * fake::kFrameBorder - fake::kCaptionHeight}));

    // The focus went elsewhere; activating the window brings it back to the child.
    const w32::Hwnd other = fake::createForeignWindow();
    w32::SetFocus(other);
    // Focus was moved away first, otherwise this check would pass even if activation did nothing.
    fake::activate(handle, w32::wa::kClickActive);
    EXPECT_EQ(w32::GetFocus(), view);
}

TEST_F(Win32WindowTest, ADpiChangeTakesTheSuggestedRectangleAndTheChildFollows) {
    const auto second = addMonitor({1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 144);
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    window->AdoptChild(view);

    fake::moveToMonitor(handle, second, {2000, 40});
    // The suggested size is 1280x720 times 1.5, the ratio of 144 to 96 dpi.
    EXPECT_EQ(rectOf(handle), (Rect{2000, 40, 2000 + 1920, 40 + 1080}));
    EXPECT_EQ(rectOf(view), fake::clientRect(handle));
    // The last call must be the child's MoveWindow: it is fitted to the client area only after the
    // window has its new size.
    EXPECT_EQ(fake::state().journal.back().rfind("MoveWindow", 0), 0u);
    EXPECT_EQ(journalCount("SetWindowPos 2000,40 1920x1080 0x14"), 1);
}

TEST_F(Win32WindowTest, RevealShowsTheWindowAndTellsWhetherItWasVisible) {
    auto window = open();
    EXPECT_FALSE(window->Reveal()) << "it was hidden";
    EXPECT_TRUE(fake::window(window->WindowHandle())->visible);
    // Reveal returns the state before the call, so the second one gives true. ShowWindow is still
    // called both times, hence the count of 2.
    EXPECT_TRUE(window->Reveal());
    EXPECT_EQ(journalCount("ShowWindow 1"), 2);
}

TEST_F(Win32WindowTest, DestroyingTheWindowRunsTheHookAndPostsQuitOnlyWhenAsked) {
    auto quiet = open();
    // Taken just before the destruction, so that only the hook run it causes is counted, whatever
    // happened during open().
    const int hooksBefore = quiet->destroyed;
    w32::DestroyWindow(quiet->WindowHandle());
    // The handle must be cleared even when the window is destroyed from outside, or the object's
    // destructor would act on a dead handle.
    EXPECT_EQ(quiet->WindowHandle(), nullptr);
    EXPECT_EQ(quiet->destroyed, hooksBefore + 1);
    EXPECT_FALSE(fake::state().quitCode.has_value());

    auto quitting = open();
    quitting->SetQuitWhenClosed(true);
    w32::SendMessageW(quitting->WindowHandle(), w32::wm::kClose, 0, 0);
    EXPECT_EQ(quitting->WindowHandle(), nullptr);
    // An optional without a value does not equal 0, so this also proves that a quit was posted.
    EXPECT_EQ(fake::state().quitCode, 0);
}

TEST_F(Win32WindowTest, UnhandledMessagesGoToTheDefaultProcedure) {
    auto window = open();
    // Copied because the object is gone by the time the last check asks about its window.
    const w32::Hwnd handle = window->WindowHandle();
    // Maximizing is the default procedure's work, so a zoomed window shows that the message was
    // passed on.
    w32::SendMessageW(handle, w32::wm::kSysCommand, w32::sc::kMaximize, 0);
    EXPECT_TRUE(w32::IsZoomed(handle));
    // The object's destructor destroys the window it still has.
    window.reset();
    EXPECT_FALSE(w32::IsWindow(handle));
}

}  // namespace
}  // namespace kds::win32::testing
