/*
 * Runs the messenger and the method channels above it on a queue that the tests pump by hand. A
 * send puts a task in the queue, and no handler runs before pump does, so a test can look at the
 * state in between. A method call travels as bytes to the handler registered under the channel's
 * name, and the reply comes back into the caller's MethodResult. While the messenger lives a
 * message gets one answer: the first one given, or an empty one that a method caller sees as "not
 * implemented".
 */
#include "kds/engine/binary_messenger.h"
#include "kds/engine/method_channel.h"
#include "kds/engine/standard_method_codec.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace kds::engine {
namespace {

using Message = BinaryMessenger::Message;

// Holds delivered tasks until the test pumps them, like the stub engine does.
class QueueDispatcher {
public:
    // The returned function holds a pointer to this queue, so the queue has to stay in place and
    // outlive any messenger that uses it.
    Messenger::Dispatcher dispatcher() {
        return [this](Messenger::Task task) { m_tasks.push_back(std::move(task)); };
    }
    [[nodiscard]] std::size_t pending() const { return m_tasks.size(); }
    // Runs until the queue is empty, including tasks that are added by the tasks it runs.
    void pump() {
        while (!m_tasks.empty()) {
            // The task is taken out of the queue before it runs, so a task that throws or pumps
            // again does not leave itself behind to be run twice.
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            task();
        }
    }

private:
    std::deque<Messenger::Task> m_tasks;
};

class MessengerTest : public ::testing::Test {
protected:
    // Sends and records every reply the sender receives.
    void send(const std::string& channel, Message message = {1}) {
        // Replies are stored in the order they arrive, so their number shows both missing and
        // doubled answers.
        messenger.send(channel, std::move(message), [this](Message reply) { replies.push_back(std::move(reply)); });
    }

    // Declared before the messenger, whose dispatcher points to it; members are destroyed in
    // reverse, so the queue goes last.
    QueueDispatcher queue;
    Messenger messenger{queue.dispatcher()};
    std::vector<Message> replies;
};

TEST_F(MessengerTest, DeliversThroughTheDispatcherAndRepliesOnce) {
    std::vector<Message> received;
    messenger.setMessageHandler("ch", [&](const Message& m, BinaryMessenger::Reply reply) {
        received.push_back(m);
        // The first reply is delivered and the second is dropped without an error, so the sender
        // sees {7} alone.
        reply({7});
        reply({8});
    });
    EXPECT_TRUE(messenger.hasHandler("ch"));

    send("ch", {1, 2});
    EXPECT_TRUE(received.empty()) << "the handler ran inside send";
    queue.pump();

    EXPECT_EQ(received, std::vector<Message>{Message({1, 2})});
    EXPECT_EQ(replies, std::vector<Message>{Message({7})});
}

// Three ways to leave a message unanswered: no handler, a handler that lets the reply go, and one
// that throws. The exception must not escape from pump, and the sender still has to hear back in
// all three cases.
TEST_F(MessengerTest, UnansweredMessagesGetTheEmptyReply) {
    messenger.setMessageHandler("dropping", [](const Message&, BinaryMessenger::Reply) {});
    messenger.setMessageHandler("throwing",
                                [](const Message&, BinaryMessenger::Reply) { throw std::runtime_error("x"); });

    send("nobody");
    send("dropping");
    send("throwing");
    EXPECT_TRUE(replies.empty());
    queue.pump();

    EXPECT_EQ(replies, std::vector<Message>(3, Message{}));
}

TEST_F(MessengerTest, ReplyGivenLaterArrivesOnce) {
    BinaryMessenger::Reply kept;
    messenger.setMessageHandler("ch", [&](const Message&, BinaryMessenger::Reply reply) { kept = std::move(reply); });
    send("ch");
    queue.pump();
    EXPECT_TRUE(replies.empty());

    // Copies of a reply share one right to answer: {5} through the first uses it up, so {6}
    // through the copy is ignored.
    auto copy = kept;
    kept({5});
    copy({6});
    // Letting go of an unanswered reply sends the empty one. Here the message is already answered,
    // so dropping both copies must add nothing.
    kept = nullptr;
    copy = nullptr;
    // No pump follows the answer: a reply reaches the sender directly and does not go through the
    // dispatcher.
    EXPECT_EQ(replies, std::vector<Message>{Message({5})});
}

TEST_F(MessengerTest, HandlerRemovedWhileTheMessageIsQueuedIsNotCalled) {
    bool called = false;
    messenger.setMessageHandler("ch", [&](const Message&, BinaryMessenger::Reply reply) {
        called = true;
        reply({1});
    });
    send("ch");
    // The message is already queued here. It has to find its handler when it is delivered and not
    // when it was sent, so it gets the empty reply of a channel without one.
    messenger.setMessageHandler("ch", nullptr);
    EXPECT_FALSE(messenger.hasHandler("ch"));
    queue.pump();

    EXPECT_FALSE(called);
    EXPECT_EQ(replies, std::vector<Message>{Message{}});
}

TEST_F(MessengerTest, HandlerMayRemoveItselfWhileRunning) {
    // With 64 characters the string is too long for the usual small-string buffer, so its text
    // lives on the heap. If removing the handler destroyed the closure while it runs, the reply
    // below would read freed memory.
    const std::string captured(64, 'c');  // lives in the handler's closure
    messenger.setMessageHandler("ch", [this, captured](const Message&, BinaryMessenger::Reply reply) {
        messenger.setMessageHandler("ch", nullptr);
        reply(Message(captured.begin(), captured.end()));
    });
    send("ch");
    // Both messages are queued before either runs. The first removes the handler, so the second is
    // answered with the empty reply.
    send("ch");
    queue.pump();

    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], Message(captured.begin(), captured.end()));
    EXPECT_EQ(replies[1], Message{});
}

// Uses no fixture because here the messenger has to go before the queue does.
TEST(Messenger, MessageQueuedWhenTheMessengerGoesIsDropped) {
    QueueDispatcher queue;
    bool replied = false;
    {
        Messenger messenger(queue.dispatcher());
        messenger.setMessageHandler("ch", [](const Message&, BinaryMessenger::Reply reply) { reply({1}); });
        messenger.send("ch", {1}, [&](Message) { replied = true; });
    }
    // The task outlives its messenger and has to notice that when it runs. It calls neither the
    // handler nor the sender, so not even an empty reply arrives.
    queue.pump();
    EXPECT_FALSE(replied);
}

// ---- method channels ------------------------------------------------------

// What a caller's result received.
struct Outcome {
    std::string kind;  // "success", "error", "not implemented"
    Value value;
    std::string code;
    std::string message;
    // Comparing all four fields lets the tests match whole lists of outcomes, which also checks
    // how many there were.
    bool operator==(const Outcome&) const = default;
};

class MethodChannelTest : public ::testing::Test {
protected:
    // Turns the three possible answers into one record each; the details of an error go into
    // value. The vector is held by reference, so it has to outlive the result.
    std::unique_ptr<MethodResult> recordInto(std::vector<Outcome>& outcomes) {
        return std::make_unique<FunctionMethodResult>(
            [&outcomes](const Value& v) {
                outcomes.push_back({"success", v, {}, {}});
            },
            [&outcomes](const std::string& code, const std::string& message, const Value& details) {
                outcomes.push_back({"error", details, code, message});
            },
            [&outcomes] {
                outcomes.push_back({"not implemented", {}, {}, {}});
            });
    }

    // Pumps before returning, so it suits handlers that answer at once. The result writes into a
    // local vector, so a handler must not keep it and answer after this returns.
    std::vector<Outcome> invoke(MethodChannel& channel, const std::string& method, const Value& arguments) {
        std::vector<Outcome> outcomes;
        channel.invokeMethod(method, arguments, recordInto(outcomes));
        queue.pump();
        return outcomes;
    }

    QueueDispatcher queue;
    Messenger messenger{queue.dispatcher()};
    // Both channels have the same name on the same messenger: one takes the handler and the other
    // makes the calls. They hold a pointer to the messenger and so are declared after it.
    MethodChannel host{&messenger, "test/window"};
    MethodChannel app{&messenger, "test/window"};
};

TEST_F(MethodChannelTest, CallReachesTheHandlerAndItsAnswerTheCaller) {
    using Answer = std::function<void(MethodResult&)>;
    // An answer is what the handler does with its result, and expected is what the caller must
    // then have recorded. The error case, for example, ends with the details 3 in value.
    struct Case {
        const char* name;
        Answer answer;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {"success",
         [](MethodResult& r) {
             r.success(ValueMap{{"on", true}});
         },
         {"success", ValueMap{{"on", true}}, {}, {}}},
        {"error with details",
         [](MethodResult& r) { r.error("bad-arguments", "expects a bool", 3); },
         {"error", 3, "bad-arguments", "expects a bool"}},
        {"not implemented", [](MethodResult& r) { r.notImplemented(); }, {"not implemented", {}, {}, {}}},
        {"result dropped unanswered", [](MethodResult&) {}, {"not implemented", {}, {}, {}}},
        {"answered twice",
         [](MethodResult& r) {
             r.success(1);
             r.success(2);
         },
         {"success", 1, {}, {}}},
    };
    for (const auto& c : cases) {
        std::vector<MethodCall> calls;
        // The handler captures this round's calls and case, so it is replaced in every round
        // before anything is sent.
        host.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            calls.push_back(call);
            // The result is destroyed when the handler returns. That is what turns the case that
            // does nothing into "not implemented".
            c.answer(*result);
        });
        std::vector<Outcome> outcomes;
        app.invokeMethod("setFullscreen", true, recordInto(outcomes));
        EXPECT_TRUE(calls.empty()) << c.name << ": ran inside invokeMethod";
        queue.pump();

        EXPECT_EQ(calls, std::vector<MethodCall>{MethodCall({"setFullscreen", true})}) << c.name;
        EXPECT_EQ(outcomes, std::vector<Outcome>{c.expected}) << c.name;
    }
}

TEST_F(MethodChannelTest, HandlerMayAnswerLater) {
    std::unique_ptr<MethodResult> pending;
    host.setMethodCallHandler(
        [&](const MethodCall&, std::unique_ptr<MethodResult> result) { pending = std::move(result); });
    std::vector<Outcome> outcomes;
    app.invokeMethod("isFullscreen", Value(), recordInto(outcomes));
    queue.pump();
    ASSERT_TRUE(pending);
    EXPECT_TRUE(outcomes.empty());

    // As with plain replies, a late answer reaches the caller without another pump.
    pending->success(false);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome({"success", false, {}, {}})});
}

TEST_F(MethodChannelTest, MalformedCallIsAnsweredAndNeverReachesTheHandler) {
    bool called = false;
    host.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
        called = true;
        r->success();
    });
    // Each message is paired with a piece of text its error has to contain. The last three start
    // with the same bytes and differ in what follows them: nothing, an unknown tag, or one byte
    // too many.
    const std::vector<std::pair<Message, const char*>> cases = {
        {{}, "truncated"},
        {{3, 0, 0, 0, 0, 0, 0, 0, 0, 2}, "not a string"},
        {{5, 1, 'm'}, "missing"},
        {{5, 1, 'm', 0x0c}, "unknown tag"},
        {{5, 1, 'm', 0, 0}, "trailing"},
    };
    for (const auto& [message, why] : cases) {
        std::vector<Message> replies;
        // Sent through the messenger itself, since invokeMethod would encode a well-formed call.
        messenger.send("test/window", message, [&](Message m) { replies.push_back(std::move(m)); });
        queue.pump();
        ASSERT_EQ(replies.size(), 1u) << why;
        // A malformed call still gets a proper error envelope, so the caller can tell it from the
        // empty reply of a missing handler.
        auto reply = StandardMethodCodec::decodeEnvelope(replies[0]);
        ASSERT_TRUE(reply) << why;
        EXPECT_EQ(reply->kind, MethodReply::Kind::Error) << why;
        EXPECT_EQ(reply->code, "malformed-call") << why;
        EXPECT_NE(reply->message.find(why), std::string::npos) << reply->message;
    }
    EXPECT_FALSE(called);
}

TEST_F(MethodChannelTest, ChannelWithoutHandlerAnswersNotImplemented) {
    const Outcome notImplemented{"not implemented", {}, {}, {}};
    EXPECT_EQ(invoke(app, "isFullscreen", Value()), std::vector<Outcome>{notImplemented});

    host.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
    // Setting a null handler has to bring back the same answer as not having set one.
    host.setMethodCallHandler(nullptr);
    EXPECT_EQ(invoke(app, "isFullscreen", Value()), std::vector<Outcome>{notImplemented});

    // A released channel unhooks its handler, so it is never called again.
    {
        MethodChannel shortLived(&messenger, "test/short");
        shortLived.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
        EXPECT_TRUE(messenger.hasHandler("test/short"));
    }
    EXPECT_FALSE(messenger.hasHandler("test/short"));
    // Reusing the name after the first channel is gone must not bring its handler back; making a
    // channel sets none by itself.
    MethodChannel caller(&messenger, "test/short");
    EXPECT_EQ(invoke(caller, "x", Value()), std::vector<Outcome>{notImplemented});
}

TEST_F(MethodChannelTest, UndecodableReplyReachesTheCallerAsMalformedReply) {
    // Answers with bytes that do not start with an envelope tag. The caller has to get this as an
    // error result, not as an exception or as silence.
    messenger.setMessageHandler("test/raw", [](const Message&, BinaryMessenger::Reply reply) { reply({'X', 0}); });
    MethodChannel caller(&messenger, "test/raw");
    auto outcomes = invoke(caller, "m", Value());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "error");
    EXPECT_EQ(outcomes[0].code, "malformed-reply");
    EXPECT_NE(outcomes[0].message.find("envelope tag"), std::string::npos) << outcomes[0].message;
}

TEST_F(MethodChannelTest, CallWithoutResultStillReachesTheHandler) {
    std::vector<MethodCall> calls;
    host.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> r) {
        calls.push_back(call);
        r->success(1);
    });
    // The null result means the caller wants no answer. The handler still gets a result it can
    // use, and its success(1) goes nowhere.
    app.invokeMethod("notify", "x", nullptr);
    queue.pump();
    EXPECT_EQ(calls, std::vector<MethodCall>{MethodCall({"notify", "x"})});
}

}  // namespace
}  // namespace kds::engine
