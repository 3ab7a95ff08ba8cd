/*
 * Tests the scripted engine that takes the real one's place in tests of host code. A test first
 * scripts outcomes through the stub functions, then drives the usual controller, engine and
 * messenger interfaces, and finally reads back what the stub recorded. Messages are queued and
 * delivered when the test pumps, so their timing is under its control. Scripts and records are
 * shared by the whole process and are not tied to one controller, which is why they are reset
 * around each test.
 */
#include "kds/engine/method_channel.h"
#include "kds/engine/plugin_services.h"
#include "kds/engine/stub_script.h"

#include <gtest/gtest.h>

namespace stub = kds::engine::stub;
using kds::engine::BinaryMessenger;
using kds::engine::EngineProject;
using kds::engine::MethodCall;
using kds::engine::MethodChannel;
using kds::engine::MethodReply;
using kds::engine::MethodResult;
using kds::engine::Value;
using kds::engine::ViewController;

namespace {

class StubEngineTest : public ::testing::Test {
protected:
    // Resetting before as well as after keeps a test independent of whatever ran earlier in the
    // same process.
    void SetUp() override { stub::reset(); }
    void TearDown() override { stub::reset(); }

    static std::unique_ptr<ViewController> create() {
        EngineProject project("/opt/kds/data");
        project.setEntrypointArguments({"one", "two"});
        return ViewController::create(800, 600, project);
    }
};

// An interface published the way a plugin does it.
class Published final : public kds::engine::DeviceIdentifier {
public:
    [[nodiscard]] std::optional<std::string> deviceId() const override { return "published"; }
};

}  // namespace

TEST_F(StubEngineTest, CreateRecordsTheProjectAndGivesEngineAndView) {
    auto controller = create();
    ASSERT_NE(controller->engine(), nullptr);
    ASSERT_NE(controller->view(), nullptr);
    EXPECT_EQ(controller->view()->nativeWindow(), stub::kDefaultViewWindow);
    EXPECT_EQ(stub::engine(), controller->engine());
    EXPECT_EQ(stub::liveControllers(), 1);

    // The paths recorded are the resolved ones, so host code can be checked for the project it
    // passed on.
    const auto calls = stub::createCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].width, 800);
    EXPECT_EQ(calls[0].height, 600);
    EXPECT_EQ(calls[0].dataPath, "/opt/kds/data");
    EXPECT_EQ(calls[0].modulePath, "/opt/kds/data/app.so");
    EXPECT_EQ(calls[0].assetsPath, "/opt/kds/data/app_assets");
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"one", "two"}));

    controller.reset();
    EXPECT_EQ(stub::engine(), nullptr);
    EXPECT_EQ(stub::liveControllers(), 0);
}

TEST_F(StubEngineTest, ScriptedStartFailures) {
    // The setting stays in force for later creations until it is switched off, so each stage below
    // clears the previous one first.
    stub::setEngineFails(true);
    auto noEngine = create();
    EXPECT_EQ(noEngine->engine(), nullptr);
    EXPECT_EQ(noEngine->view(), nullptr);

    stub::setEngineFails(false);
    stub::setViewFails(true);
    auto noView = create();
    // Unlike a failed engine, a failed view leaves the engine usable, so a host has to check the
    // two separately.
    EXPECT_NE(noView->engine(), nullptr);
    EXPECT_EQ(noView->view(), nullptr);

    stub::setViewFails(false);
    stub::setViewWindow(0x42);
    auto ok = create();
    ASSERT_NE(ok->view(), nullptr);
    EXPECT_EQ(ok->view()->nativeWindow(), 0x42u);
    // Creations that were scripted to fail are recorded too.
    EXPECT_EQ(stub::createCalls().size(), 3u);
}

TEST_F(StubEngineTest, RegistrarsAreOnePerNameAndPublishIntoTheEngine) {
    auto controller = create();
    auto* engine = controller->engine();
    auto* audio = engine->registrarForPlugin("Audio");
    auto* device = engine->registrarForPlugin("Device");
    EXPECT_EQ(engine->registrarForPlugin("Audio"), audio);
    EXPECT_NE(audio, device);
    // The log holds requests, not registrars: the repeated "Audio" is listed although it gave back
    // the same object.
    EXPECT_EQ(stub::registrarRequests(), (std::vector<std::string>{"Audio", "Device", "Audio"}));

    EXPECT_EQ(audio->pluginName(), "Audio");
    EXPECT_EQ(audio->messenger(), engine->messenger());
    EXPECT_EQ(audio->assetsPath(), "/opt/kds/data/app_assets");

    // The interface is named explicitly because the lookup below goes by DeviceIdentifier, not by
    // the concrete class.
    device->publish<kds::engine::DeviceIdentifier>(std::make_shared<Published>());
    auto found = engine->services().find<kds::engine::DeviceIdentifier>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->deviceId(), "published");
}

TEST_F(StubEngineTest, NextFrameCallbackRunsOnceWhenAFrameIsDrawn) {
    auto controller = create();
    // False tells that no callback was waiting for the frame.
    EXPECT_FALSE(stub::drawFrame());
    int shown = 0;
    controller->engine()->setNextFrameCallback([&] { ++shown; });
    EXPECT_TRUE(stub::hasNextFrameCallback());
    EXPECT_EQ(shown, 0);

    EXPECT_TRUE(stub::drawFrame());
    // The frame before used up the callback, so a further frame needs a newly set one.
    EXPECT_FALSE(stub::drawFrame());
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(stub::hasNextFrameCallback());

    controller->forceRedraw();
    controller->forceRedraw();
    controller->engine()->reloadSystemFonts();
    EXPECT_EQ(stub::forceRedrawCount(), 2);
    EXPECT_EQ(stub::reloadSystemFontsCount(), 1);
}

TEST_F(StubEngineTest, MessagesWaitForThePumpAndUnhandledChannelsAreNotImplemented) {
    auto controller = create();
    auto* messenger = controller->engine()->messenger();
    int handled = 0;
    messenger->setMessageHandler("echo", [&](const BinaryMessenger::Message& message, BinaryMessenger::Reply reply) {
        ++handled;
        reply(message);
    });
    std::vector<BinaryMessenger::Message> replies;
    messenger->send("echo", {1, 2, 3}, [&](BinaryMessenger::Message reply) { replies.push_back(std::move(reply)); });
    EXPECT_EQ(handled, 0) << "delivery never runs inside the sender's call";
    EXPECT_EQ(stub::pendingTasks(), 1u);

    // A lower bound, since the reply may count as a task of its own. The checks after it show that
    // one call carries both the message and its reply through.
    EXPECT_GE(stub::pump(), 1u);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(replies, (std::vector<BinaryMessenger::Message>{{1, 2, 3}}));

    // No pump is needed here: the outcome already holds the reply when the call returns. A channel
    // without a handler still answers, once, with NotImplemented.
    const auto outcome = stub::invokeMethod("nobody/listens", "anything", true);
    EXPECT_EQ(outcome.replyCount, 1);
    ASSERT_TRUE(outcome.reply.has_value());
    EXPECT_EQ(outcome.reply->kind, MethodReply::Kind::NotImplemented);
}

TEST_F(StubEngineTest, InvokeMethodDecodesWhatAChannelHandlerAnswers) {
    auto controller = create();
    // Declared after the controller and so destroyed before it, which releases the handler while
    // the engine still exists.
    MethodChannel channel(controller->engine()->messenger(), "test/echo");
    channel.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "fail") {
            result->error("boom", "it failed", Value(7));
        } else {
            result->success(call.arguments);
        }
    });
    EXPECT_EQ(stub::handledChannels(), (std::vector<std::string>{"test/echo"}));

    auto ok = stub::invokeMethod("test/echo", "echo", Value("hi"));
    EXPECT_EQ(ok.replyCount, 1);
    ASSERT_TRUE(ok.reply.has_value());
    EXPECT_EQ(ok.reply->kind, MethodReply::Kind::Success);
    EXPECT_EQ(ok.reply->value, Value("hi"));

    // The method name selects the error branch, and the details given to error() come back as the
    // reply's value.
    auto failed = stub::invokeMethod("test/echo", "fail");
    ASSERT_TRUE(failed.reply.has_value());
    EXPECT_EQ(failed.reply->kind, MethodReply::Kind::Error);
    EXPECT_EQ(failed.reply->code, "boom");
    EXPECT_EQ(failed.reply->message, "it failed");
    EXPECT_EQ(failed.reply->value, Value(7));
}

TEST_F(StubEngineTest, WithoutAnEngineNothingIsSent) {
    stub::setEngineFails(true);
    auto controller = create();
    const auto outcome = stub::invokeMethod("any", "call");
    // No reply at all differs from a NotImplemented reply: without an engine the count is 0, while
    // an engine without a handler gives 1.
    EXPECT_EQ(outcome.replyCount, 0);
    EXPECT_FALSE(outcome.reply.has_value());
    EXPECT_FALSE(stub::drawFrame());
}

TEST_F(StubEngineTest, ChannelsStillHandledWhenTheEngineGoesAreRecorded) {
    {
        auto controller = create();
        // Leaving the scope destroys the channel first and the controller second, so this engine
        // ends with no channel handled.
        MethodChannel released(controller->engine()->messenger(), "released");
        released.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult>) {});
    }
    // A host that forgot to release its channels before the engine.
    auto controller = create();
    auto* messenger = controller->engine()->messenger();
    messenger->setMessageHandler("left", [](const auto&, auto reply) { reply({}); });
    messenger->setMessageHandler("also-left", [](const auto&, auto reply) { reply({}); });
    messenger->setMessageHandler("removed", [](const auto&, auto reply) { reply({}); });
    // Setting a null handler removes the channel, so it must be missing from the record.
    messenger->setMessageHandler("removed", nullptr);
    controller.reset();

    // One list for each engine that ended, in the order they ended: the first is empty, the second
    // names the two leftovers. They are listed by name, not in the order they were set.
    EXPECT_EQ(stub::channelsHandledAtEngineEnd(), (std::vector<std::vector<std::string>>{{}, {"also-left", "left"}}));
}

TEST_F(StubEngineTest, QueuedTrafficOfADestroyedEngineIsDropped) {
    auto controller = create();
    bool ran = false;
    controller->engine()->messenger()->setMessageHandler("late", [&](const auto&, auto reply) {
        ran = true;
        reply({});
    });
    // A null reply callback is allowed for a sender that wants no answer.
    controller->engine()->messenger()->send("late", {}, nullptr);
    controller.reset();
    // Destroying the engine empties its queue at once, so a later pump cannot reach a handler
    // whose captures may be gone.
    EXPECT_EQ(stub::pendingTasks(), 0u);
    EXPECT_EQ(stub::pump(), 0u);
    EXPECT_FALSE(ran);
}

TEST_F(StubEngineTest, TopLevelMessagesAreDeclinedUnlessScripted) {
    auto controller = create();
    using namespace kds::engine::message;
    EXPECT_EQ(controller->handleTopLevelWindowProc(0x10, kSize, 0, 0x02D0'0500), std::nullopt);

    stub::handleMessage(kClose, 0);
    // An answer of 0 means handled and is not the same as nullopt, so the optional itself has to
    // be compared.
    EXPECT_EQ(controller->handleTopLevelWindowProc(0x10, kClose, 0, 0), std::optional<std::intptr_t>(0));
    stub::declineMessage(kClose);
    EXPECT_EQ(controller->handleTopLevelWindowProc(0x10, kClose, 0, 0), std::nullopt);

    // Messages are recorded whether they were answered or declined.
    EXPECT_EQ(stub::offeredMessages(), (std::vector<stub::OfferedMessage>{
                                           {0x10, kSize, 0, 0x02D0'0500}, {0x10, kClose, 0, 0}, {0x10, kClose, 0, 0}}));

    // Until the host has set a poster there is nowhere to post to, and the result says so.
    EXPECT_FALSE(stub::postToTopLevel(kClose));
    std::vector<unsigned> posted;
    controller->setTopLevelMessagePoster(
        [&](unsigned message, std::uintptr_t, std::intptr_t) { posted.push_back(message); });
    EXPECT_TRUE(stub::postToTopLevel(kClose));
    EXPECT_EQ(posted, (std::vector<unsigned>{kClose}));
}

TEST_F(StubEngineTest, DpiIsScriptedPerMonitor) {
    // Only the addresses of these integers matter: they serve as two distinct monitor handles.
    int first = 0;
    int second = 0;
    EXPECT_EQ(kds::engine::dpiForMonitor(&first), 96u);
    stub::setMonitorDpi(&first, 144);
    stub::setDefaultDpi(120);
    EXPECT_EQ(kds::engine::dpiForMonitor(&first), 144u);
    // A monitor without a value of its own gets the default in force at the time of the query,
    // here 120 instead of the initial 96.
    EXPECT_EQ(kds::engine::dpiForMonitor(&second), 120u);
    EXPECT_EQ(stub::dpiQueries(), (std::vector<kds::engine::NativeMonitor>{&first, &first, &second}));
}

TEST_F(StubEngineTest, ResetForgetsScriptsAndRecordsButKeepsALiveController) {
    int monitor = 0;
    stub::setMonitorDpi(&monitor, 192);
    // Scripted to answer 1, so the nullopt after the reset shows that the script is gone.
    stub::handleMessage(kds::engine::message::kClose, 1);
    auto controller = create();
    (void)controller->engine()->registrarForPlugin("Audio");
    controller->forceRedraw();
    // Left in the queue on purpose: the reset has to drop it without delivering it.
    controller->engine()->messenger()->send("queued", {}, nullptr);

    stub::reset();
    EXPECT_TRUE(stub::createCalls().empty());
    EXPECT_TRUE(stub::registrarRequests().empty());
    EXPECT_EQ(stub::forceRedrawCount(), 0);
    EXPECT_EQ(stub::pendingTasks(), 0u);
    EXPECT_EQ(kds::engine::dpiForMonitor(&monitor), 96u);
    EXPECT_EQ(controller->handleTopLevelWindowProc(0, kds::engine::message::kClose, 0, 0), std::nullopt);

    EXPECT_EQ(stub::engine(), controller->engine());
    // The reply proves that the surviving engine still takes messages, though nothing handles this
    // channel.
    EXPECT_EQ(stub::invokeMethod("still/here", "x").replyCount, 1);
}
