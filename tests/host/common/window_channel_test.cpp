/*
 * Drives the host's window channel through the stub engine and checks both the reply and the
 * effect on a fake window. A call goes by channel name from the stub to the handler installed in
 * SetUp, which hands it to answerWindowCall with the fixture's window, and the reply comes back
 * decoded. The last test calls answerWindowCall directly, to cover a call that has no result
 * object.
 */
#include "window_channel.h"

#include "kds/engine/method_channel.h"
#include "kds/engine/stub_script.h"

#include <gtest/gtest.h>

namespace stub = kds::engine::stub;
using kds::engine::EngineProject;
using kds::engine::MethodCall;
using kds::engine::MethodChannel;
using kds::engine::MethodReply;
using kds::engine::MethodResult;
using kds::engine::Value;
using kds::engine::ValueList;
using kds::engine::ValueMap;
using kds::engine::ViewController;

namespace {

// A window that switches only when asked for the other state, as the hosts do.
class FakeWindow final : public kds::host::FullscreenTarget {
public:
    [[nodiscard]] bool isFullscreen() const override { return m_fullscreen; }
    // Records the request even when the state already matches, so that a test can tell a repeated
    // request from a real switch: true, false, true, true from the initial false gives four
    // requests but three switches.
    void applyFullscreen(bool wanted) override {
        requests.push_back(wanted);
        if (wanted != m_fullscreen) {
            m_fullscreen = wanted;
            ++switches;
        }
    }

    std::vector<bool> requests;
    int switches = 0;

private:
    bool m_fullscreen = false;
};

// The channel as a host serves it, reached over the stub engine's messenger the
// way the application calls it.
class WindowChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        stub::reset();
        m_controller = ViewController::create(1280, 720, EngineProject("/kds/data"));
        m_channel = std::make_unique<MethodChannel>(m_controller->engine()->messenger(), kds::host::kWindowChannelName);
        // The handler keeps a pointer to the fixture and uses its window at call time, so the
        // channel must not outlive the fixture.
        m_channel->setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            kds::host::answerWindowCall(call, std::move(result), window);
        });
    }

    void TearDown() override {
        // The channel was built on the messenger of the controller's engine, so it goes first, and
        // the stub is reset once both are gone.
        m_channel.reset();
        m_controller.reset();
        stub::reset();
    }

    // The decoded reply, after checking that exactly one came.
    static MethodReply call(const std::string& method, const Value& argument = {}) {
        // These are EXPECT checks because a fatal ASSERT cannot be used in a function that returns
        // a value. If no reply came, a default MethodReply is returned, so the empty optional is
        // never read.
        const auto outcome = stub::invokeMethod(kds::host::kWindowChannelName, method, argument);
        EXPECT_EQ(outcome.replyCount, 1) << method;
        EXPECT_TRUE(outcome.reply.has_value()) << method;
        return outcome.reply.value_or(MethodReply{});
    }

    static MethodReply success(const Value& value) { return {MethodReply::Kind::Success, value, {}, {}}; }

    FakeWindow window;

private:
    std::unique_ptr<ViewController> m_controller;
    std::unique_ptr<MethodChannel> m_channel;
};

}  // namespace

TEST_F(WindowChannelTest, SetFullscreenAppliesTheStateAndAnswersIt) {
    EXPECT_EQ(call("setFullscreen", true), success(true));
    EXPECT_EQ(call("setFullscreen", false), success(false));
    EXPECT_EQ(call("setFullscreen", true), success(true));
    // Asking again for the current state changes nothing and still answers it.
    EXPECT_EQ(call("setFullscreen", true), success(true));

    EXPECT_EQ(window.requests, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(window.switches, 3);
    EXPECT_TRUE(window.isFullscreen());
}

TEST_F(WindowChannelTest, SetFullscreenWithoutABoolIsRefusedAndChangesNothing) {
    // Nothing is converted to a bool: 1, 1.0 and the text "true" are refused, and so is a true
    // wrapped in a list or a map.
    const std::vector<std::pair<const char*, Value>> arguments = {
        {"absent", Value{}},
        {"number", Value(1)},
        {"real", Value(1.0)},
        {"text", Value("true")},
        {"list", Value(ValueList{Value(true)})},
        {"map", Value(ValueMap{{Value("fullscreen"), Value(true)}})},
        {"bytes", Value(kds::engine::ValueBytes{1})},
    };
    const MethodReply refused{MethodReply::Kind::Error, Value{}, "bad-arguments", "setFullscreen expects a bool"};
    for (const auto& [what, argument] : arguments) {
        EXPECT_EQ(call("setFullscreen", argument), refused) << what;
    }
    EXPECT_TRUE(window.requests.empty());
    EXPECT_FALSE(window.isFullscreen());
}

TEST_F(WindowChannelTest, IsFullscreenAnswersTheStateWhateverTheArgument) {
    // The window is still in its initial state, so the answer is false even when the argument is
    // true: a query must not act as a setter.
    for (const Value& argument : {Value{}, Value(true), Value("x"), Value(5)}) {
        EXPECT_EQ(call("isFullscreen", argument), success(false));
    }
    (void)call("setFullscreen", true);
    EXPECT_EQ(call("isFullscreen", false), success(true));
    EXPECT_EQ(window.requests, (std::vector<bool>{true}));
}

TEST_F(WindowChannelTest, OtherMethodNamesAreNotImplemented) {
    // Names match exactly, including case and the trailing space in the fourth one. The argument
    // is a valid bool, so a name wrongly taken for setFullscreen would also leave a request.
    for (const char* method : {"IsFullscreen", "setfullscreen", "SetFullscreen", "isFullscreen ", "", "toggle"}) {
        EXPECT_EQ(call(method, true).kind, MethodReply::Kind::NotImplemented) << '"' << method << '"';
    }
    EXPECT_TRUE(window.requests.empty());
}

TEST(WindowCallWithoutReplyTest, SetFullscreenStillApplies) {
    FakeWindow window;
    // With a null result there is nowhere to send an answer, yet true is still applied. The
    // argument 3 is refused and isFullscreen changes nothing, so one request remains, and none of
    // the three calls may use the null result.
    kds::host::answerWindowCall({"setFullscreen", true}, nullptr, window);
    kds::host::answerWindowCall({"setFullscreen", 3}, nullptr, window);
    kds::host::answerWindowCall({"isFullscreen", {}}, nullptr, window);
    EXPECT_EQ(window.requests, (std::vector<bool>{true}));
}
