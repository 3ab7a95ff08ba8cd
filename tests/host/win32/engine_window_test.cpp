/*
 * Checks how the native window runs an engine inside itself: it starts the engine on its client
 * area, appears with the first frame, offers it messages before handling them, and switches to
 * full screen on request. The tests run on a fake window system and a stub engine. They act
 * through window messages and channel calls, then read the effects from the fake window's state, a
 * journal of window calls and the stub's counters. Order matters in several of them, above all
 * that the channel is released before the engine ends.
 */
#include "engine_window.h"
#include "host_fixture.h"

#include "kds/engine/standard_method_codec.h"
#include "kds/plugins/audio_plugin.h"
#include "kds/plugins/connectivity_plugin.h"
#include "kds/plugins/device_id_plugin.h"

#include <algorithm>
#include <memory>

namespace kds::win32::testing {
namespace {

using engine::MethodReply;
using engine::Value;
using w32::Rect;

// Taken from the host's own constant, so the tests call the same channel the window registers.
constexpr auto kChannel = host::kWindowChannelName;

class EngineWindowTest : public HostTest {
protected:
    // Returns the object even when creation was expected to fail, so a test can look at what the
    // failure left behind while the object still lives. The place and size given here are the
    // 10,10 to 1290,730 checked later.
    std::unique_ptr<EngineWindow> open(bool expectCreated = true) {
        auto window = std::make_unique<EngineWindow>(engine::EngineProject("/kds/data"));
        EXPECT_EQ(window->CreateScaled(u"Tembra KDS", {10, 10}, {1280, 720}), expectCreated);
        return window;
    }

    // Every call must be answered exactly once, unknown methods included. If no answer came, the
    // failure is recorded and an empty reply is returned, so the test goes on without reading a
    // missing value.
    static MethodReply call(const std::string& method, const Value& argument = {}) {
        const auto outcome = stub::invokeMethod(kChannel, method, argument);
        EXPECT_EQ(outcome.replyCount, 1) << method;
        EXPECT_TRUE(outcome.reply.has_value()) << method;
        return outcome.reply.value_or(MethodReply{});
    }

    // Compared as a whole, so a success that also carried an error code or message would not
    // match.
    static MethodReply success(bool value) { return {MethodReply::Kind::Success, Value(value), {}, {}}; }

    // The handle is looked up without a check, so the window must still exist. Tests copy out a
    // field whose earlier value they need later.
    static const w32::fake::Window& state(const EngineWindow& window) { return *fake::window(window.WindowHandle()); }
};

TEST_F(EngineWindowTest, CreationStartsTheEngineOnTheClientAreaAndSetsEverythingUp) {
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();

    const auto creates = stub::createCalls();
    ASSERT_EQ(creates.size(), 1u);
    // The engine gets the size inside the frame, not the 1280x720 asked for the whole window.
    const Rect client = fake::clientRect(handle);
    EXPECT_EQ(creates[0].width, client.width());
    EXPECT_EQ(creates[0].height, client.height());
    EXPECT_EQ(creates[0].dataPath, "/kds/data");

    // The comparison covers the order of the plugins as well as their names.
    EXPECT_EQ(stub::registrarRequests(),
              (std::vector<std::string>{plugins::kAudioPluginName, plugins::kConnectivityPluginName,
                                        plugins::kDeviceIdPluginName}));
    EXPECT_EQ(fake::window(view)->parent, handle);
    EXPECT_EQ(fake::window(view)->rect, client);
    EXPECT_EQ(w32::GetFocus(), view);
    EXPECT_EQ(stub::handledChannels(), std::vector<std::string>{kChannel});
    // The window is shown from the next-frame callback, so a redraw is requested to bring such a
    // frame about.
    EXPECT_EQ(stub::forceRedrawCount(), 1);
    EXPECT_TRUE(stub::hasNextFrameCallback());
}

TEST_F(EngineWindowTest, StaysHiddenUntilTheEnginesFirstFrame) {
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    // Handling the waiting messages alone must not show the window.
    stub::pump();
    EXPECT_FALSE(w32::IsWindowVisible(handle));
    EXPECT_EQ(journalCount("ShowWindow"), 0);

    // True means that a callback was waiting. It is used up by this frame, so the next one finds
    // none.
    ASSERT_TRUE(stub::drawFrame());
    EXPECT_TRUE(w32::IsWindowVisible(handle));
    EXPECT_TRUE(w32::IsWindowVisible(view));
    // Once: later frames do not show it again.
    EXPECT_FALSE(stub::drawFrame());
    EXPECT_EQ(journalCount("ShowWindow 1"), 1);
}

// Creation can fail at two points, at the engine and at its view. Either way it must stop before
// plugins, channel or frame callback are set up, as they would have nothing to work on.
TEST_F(EngineWindowTest, AnEngineOrViewThatDidNotStartFailsCreation) {
    stub::setEngineFails(true);
    auto noEngine = open(false);
    EXPECT_TRUE(stub::registrarRequests().empty());
    EXPECT_EQ(fake::window(view)->parent, nullptr);

    stub::setEngineFails(false);
    stub::setViewFails(true);
    auto noView = open(false);
    EXPECT_TRUE(stub::registrarRequests().empty());
    EXPECT_FALSE(stub::hasNextFrameCallback());
    EXPECT_TRUE(stub::handledChannels().empty());
    EXPECT_EQ(journalCount("ShowWindow"), 0);
}

TEST_F(EngineWindowTest, TheEngineSeesEveryMessageFirstAndMayKeepItFromTheWindow) {
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    const Rect childBefore = fake::window(view)->rect;

    // The stub keeps the message and answers 7, a value that shows the result came from the
    // engine.
    stub::handleMessage(w32::wm::kSize, 7);
    // The size message packs 16 by 16 into its last parameter, so the view would shrink visibly if
    // the window handled it as well.
    EXPECT_EQ(w32::SendMessageW(handle, w32::wm::kSize, 0, 0x00100010), 7);
    EXPECT_EQ(fake::window(view)->rect, childBefore) << "the base handling did not run";
    const auto offered = stub::offeredMessages();
    ASSERT_FALSE(offered.empty());
    // The engine gets the handle, message and both parameters unchanged.
    EXPECT_EQ(offered.back(),
              (stub::OfferedMessage{reinterpret_cast<engine::NativeWindow>(handle), w32::wm::kSize, 0, 0x00100010}));

    // Declined: the window's own handling runs.
    stub::declineMessage(w32::wm::kSize);
    // Changes only the size, to 900x600; the view must then follow the new client area.
    w32::SetWindowPos(handle, nullptr, 0, 0, 900, 600, w32::swp::kNoMove);
    EXPECT_EQ(fake::window(view)->rect, fake::clientRect(handle));
}

TEST_F(EngineWindowTest, AFontChangeReloadsTheEnginesFontsUnlessTheEngineTookIt) {
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    EXPECT_EQ(w32::SendMessageW(handle, w32::wm::kFontChange, 0, 0), 0);
    EXPECT_EQ(stub::reloadSystemFontsCount(), 1);

    // Once the engine answers, its 3 is returned and the count stays at 1: the window adds no
    // reload of its own.
    stub::handleMessage(w32::wm::kFontChange, 3);
    EXPECT_EQ(w32::SendMessageW(handle, w32::wm::kFontChange, 0, 0), 3);
    EXPECT_EQ(stub::reloadSystemFontsCount(), 1);
}

TEST_F(EngineWindowTest, ACloseTheEngineHeldBackComesBackThroughThePoster) {
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    // A result of 0 still counts as handled, so the window must go by whether the engine answered,
    // not by the value.
    stub::handleMessage(w32::wm::kClose, 0);  // the application is asked first
    w32::SendMessageW(handle, w32::wm::kClose, 0, 0);
    EXPECT_TRUE(w32::IsWindow(handle));

    // The application allowed it: the engine lets the posted close pass.
    stub::declineMessage(w32::wm::kClose);
    // The engine's close goes into the message queue instead of being carried out on the spot, so
    // the test has to fetch and dispatch it as a message loop would.
    ASSERT_TRUE(stub::postToTopLevel(w32::wm::kClose));
    w32::Msg msg;
    ASSERT_EQ(w32::GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.window, handle);
    EXPECT_EQ(msg.message, w32::wm::kClose);
    w32::DispatchMessageW(&msg);
    EXPECT_FALSE(w32::IsWindow(handle));
    // Destroying the window also ended its engine.
    EXPECT_EQ(stub::liveControllers(), 0);
}

TEST_F(EngineWindowTest, IsFullscreenIsFalseAtStartAndUnknownMethodsAreNotImplemented) {
    auto window = open();
    EXPECT_EQ(call("isFullscreen"), success(false));
    // Names are matched with their case, and an empty one matches nothing. Passing true means that
    // a loose match would turn full screen on, which the last check would catch.
    for (const char* method : {"setfullscreen", "IsFullscreen", "toggleFullscreen", ""}) {
        EXPECT_EQ(call(method, true).kind, MethodReply::Kind::NotImplemented) << method;
    }
    EXPECT_FALSE(window->IsFullscreen());
}

TEST_F(EngineWindowTest, SetFullscreenWithoutABoolIsRefusedAndChangesNothing) {
    auto window = open();
    // An unchanged length of the journal proves that no refused call touched the window.
    const auto journalBefore = fake::state().journal.size();
    // Nothing is converted to a bool: not null, not 1, not the text "true", and not a list that
    // holds true.
    for (const Value& argument : {Value(), Value(1), Value("true"), Value(engine::ValueList{Value(true)})}) {
        const MethodReply reply = call("setFullscreen", argument);
        EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
        EXPECT_EQ(reply.code, "bad-arguments");
        EXPECT_EQ(reply.message, "setFullscreen expects a bool");
        EXPECT_TRUE(reply.value.isNull());
    }
    EXPECT_EQ(fake::state().journal.size(), journalBefore);
    EXPECT_EQ(call("isFullscreen"), success(false));
}

TEST_F(EngineWindowTest, FullscreenCoversTheWholeMonitorAndLeavingRestoresStylesAndRectangle) {
    auto window = open();
    stub::drawFrame();
    const w32::Hwnd handle = window->WindowHandle();
    // Adds one bit that full screen must remove and one, 0x8, that it must leave alone, so
    // clearing the whole extended style would be noticed.
    w32::SetWindowLongW(handle, w32::gwl::kExStyle, static_cast<w32::Long>(w32::ws_ex::kWindowEdge | 0x8));
    const Rect normal = state(*window).rect;
    const w32::Dword style = state(*window).style;

    EXPECT_EQ(call("setFullscreen", true), success(true));
    // Just the caption and the sizing frame go; every other style bit stays as it was.
    EXPECT_EQ(state(*window).style, style & ~(w32::ws::kCaption | w32::ws::kThickFrame));
    EXPECT_EQ(state(*window).exStyle, 0x8u);
    // The monitor, not its work area: the task bar is covered.
    EXPECT_EQ(state(*window).rect, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(journalCount("SetWindowPos 0,0 1920x1080 0x34"), 1);
    EXPECT_EQ(fake::window(view)->rect, (Rect{0, 0, 1920, 1080})) << "the view fills the borderless window";
    EXPECT_TRUE(state(*window).visible);

    // Asking again changes nothing and still answers.
    EXPECT_EQ(call("setFullscreen", true), success(true));
    // This counts the calls whatever their arguments, so the second request did not move the
    // window at all.
    EXPECT_EQ(journalCount("SetWindowPos"), 1);
    EXPECT_EQ(call("isFullscreen"), success(true));

    EXPECT_EQ(call("setFullscreen", false), success(false));
    EXPECT_EQ(state(*window).style, style);
    EXPECT_EQ(state(*window).exStyle, w32::ws_ex::kWindowEdge | 0x8);
    EXPECT_EQ(state(*window).rect, normal);
    // One frame change on the way in and one on the way out: Windows needs to be told before
    // changed styles show in the frame.
    EXPECT_EQ(state(*window).frameChanges, 2);
    // Leaving when already windowed answers false and adds no third move.
    EXPECT_EQ(call("setFullscreen", false), success(false));
    EXPECT_EQ(journalCount("SetWindowPos"), 2);
}

TEST_F(EngineWindowTest, FullscreenFromAMaximisedWindowRestoresFirstAndMaximisesAgainAfter) {
    auto window = open();
    stub::drawFrame();
    const w32::Hwnd handle = window->WindowHandle();
    const Rect normal = state(*window).rect;
    w32::SendMessageW(handle, w32::wm::kSysCommand, w32::sc::kMaximize, 0);
    ASSERT_TRUE(w32::IsZoomed(handle));
    // Emptied so that the first entry below is the first thing the switch did.
    fake::state().journal.clear();

    EXPECT_EQ(call("setFullscreen", true), success(true));
    EXPECT_FALSE(w32::IsZoomed(handle));
    // Restored before anything was saved, so the saved window is the normal one.
    ASSERT_GE(fake::state().journal.size(), 2u);
    EXPECT_EQ(fake::state().journal[0], "restore");
    EXPECT_EQ(state(*window).rect, (Rect{0, 0, 1920, 1080}));

    fake::state().journal.clear();
    EXPECT_EQ(call("setFullscreen", false), success(false));
    EXPECT_TRUE(w32::IsZoomed(handle));
    // Maximised only once the normal rectangle is back.
    const auto& journal = fake::state().journal;
    // Finds the first move and the maximise entry, to compare their places in the journal.
    const auto moved = std::find_if(journal.begin(), journal.end(),
                                    [](const std::string& line) { return line.starts_with("SetWindowPos"); });
    const auto maximised = std::find(journal.begin(), journal.end(), "maximise");
    // If nothing was maximised, the iterator would be at the end and this check would pass as
    // well; the next one rules that out.
    EXPECT_LT(moved, maximised);
    EXPECT_NE(maximised, journal.end());
    EXPECT_EQ(state(*window).rect, (Rect{0, 0, 1920, 1040})) << "maximised to the work area";
    // Restoring now gives back the normal window of before.
    w32::SendMessageW(handle, w32::wm::kSysCommand, w32::sc::kRestore, 0);
    EXPECT_EQ(state(*window).rect, normal);
}

TEST_F(EngineWindowTest, FullscreenFillsTheMonitorThatHoldsMostOfTheWindow) {
    // The second monitor begins above the first, at -200, so a full-screen rectangle that assumed
    // an origin of 0,0 would fail.
    addMonitor({1920, -200, 4480, 1240}, {1920, -200, 4480, 1200}, 96);
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    // Mostly on the second monitor, partly still on the first.
    w32::SetWindowPos(handle, nullptr, 1500, 100, 1280, 720, w32::swp::kNoZOrder);

    // The window spans 1500 to 2780: 420 columns lie on the first monitor and 860 on the second,
    // so the second is chosen although the window's left edge is on the first.
    EXPECT_EQ(call("setFullscreen", true), success(true));
    EXPECT_EQ(state(*window).rect, (Rect{1920, -200, 4480, 1240}));
    EXPECT_EQ(call("setFullscreen", false), success(false));
    // 1500 plus 1280 is 2780 and 100 plus 720 is 820: the window returns across both monitors and
    // is not pushed onto one.
    EXPECT_EQ(state(*window).rect, (Rect{1500, 100, 2780, 820}));
}

TEST_F(EngineWindowTest, ClosingWhileFullscreenReleasesTheChannelBeforeTheEngine) {
    auto window = open();
    stub::drawFrame();
    ASSERT_EQ(call("setFullscreen", true), success(true));

    w32::SendMessageW(window->WindowHandle(), w32::wm::kClose, 0, 0);
    EXPECT_EQ(window->WindowHandle(), nullptr);
    EXPECT_EQ(window->viewController(), nullptr);
    EXPECT_EQ(stub::liveControllers(), 0);
    // One inner list for each engine that ended, naming the channels still handled at that moment.
    // A single empty list means one engine ended, with its channel already released.
    EXPECT_EQ(stub::channelsHandledAtEngineEnd(), std::vector<std::vector<std::string>>{{}});
    window.reset();

    // The next start is windowed at the default size.
    auto next = open();
    // Full screen belongs to one window's life and is not carried over to the next.
    EXPECT_EQ(call("isFullscreen"), success(false));
    EXPECT_EQ(state(*next).rect, (Rect{10, 10, 1290, 730}));
}

TEST_F(EngineWindowTest, DestroyingTheObjectReleasesTheChannelBeforeTheEngine) {
    auto window = open();
    const w32::Hwnd handle = window->WindowHandle();
    window.reset();
    EXPECT_FALSE(w32::IsWindow(handle));
    EXPECT_EQ(stub::liveControllers(), 0);
    EXPECT_EQ(stub::channelsHandledAtEngineEnd(), std::vector<std::vector<std::string>>{{}});
    // This was the last window of its class, so the class registration goes with it.
    EXPECT_FALSE(Win32Window::ClassRegistered());
}

TEST_F(EngineWindowTest, CreatingAgainReplacesTheEngineAfterReleasingTheOldChannel) {
    auto window = open();
    // Gives the second engine a view window of its own, so the parent check at the end cannot be
    // met by the first one.
    const w32::Hwnd second = fake::createForeignWindow();
    stub::setViewWindow(reinterpret_cast<engine::NativeWindow>(second));
    ASSERT_TRUE(window->CreateScaled(u"Again", {10, 10}, {800, 600}));
    // One and not two: the old engine is gone once the new one runs.
    EXPECT_EQ(stub::liveControllers(), 1);
    EXPECT_EQ(stub::channelsHandledAtEngineEnd(), std::vector<std::vector<std::string>>{{}});
    EXPECT_EQ(call("isFullscreen"), success(false));
    EXPECT_EQ(fake::window(second)->parent, window->WindowHandle());
}

// CreateScaled was never called, so there is no handle to work on. The request must leave the flag
// false too, or the object would claim a state that no window has.
TEST_F(EngineWindowTest, WithoutAWindowFullscreenDoesNothing) {
    EngineWindow window(engine::EngineProject("/kds/data"));
    window.ApplyFullscreen(true);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_TRUE(fake::state().journal.empty());
}

}  // namespace
}  // namespace kds::win32::testing
