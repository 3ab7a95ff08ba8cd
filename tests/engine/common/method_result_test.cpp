/*
 * Runs scripted replies against a result whose callbacks write into a log or a byte list, and
 * compares what was recorded with the single answer expected. The comparison comes after the
 * result is destroyed, since a result nobody answered reports "not implemented" only then. The
 * encoding variant is driven by the same kind of script, with its sink collecting buffers.
 */
#include "kds/engine/method_result.h"
#include "kds/engine/standard_method_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kds::engine {
namespace {

// Every answer a FunctionMethodResult gave, in order.
struct Answers {
    std::vector<std::string> log;

    // The callbacks capture this, so the Answers object has to outlive the result and stay where
    // it is.
    std::unique_ptr<FunctionMethodResult> result() {
        return std::make_unique<FunctionMethodResult>(
            [this](const Value& v) {
                log.push_back(v.is<std::string>() ? "success " + *v.get<std::string>() : "success");
            },
            [this](const std::string& code, const std::string& message, const Value&) {
                log.push_back("error " + code + " " + message);
            },
            [this] { log.push_back("not implemented"); });
    }
};

using Reply = std::function<void(MethodResult&)>;

TEST(MethodResult, AnswersOnceAndIgnoresLaterAnswers) {
    struct Case {
        const char* name;
        Reply reply;
        bool replied;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"success first",
         [](MethodResult& r) {
             r.success("a");
             r.error("x");
             r.notImplemented();
             r.success("b");
         },
         true, "success a"},
        {"error first",
         [](MethodResult& r) {
             r.error("bad", "why");
             r.success("a");
         },
         true, "error bad why"},
        {"not implemented first",
         [](MethodResult& r) {
             r.notImplemented();
             r.error("x");
         },
         true, "not implemented"},
        {"no answer: the destructor says not implemented", [](MethodResult&) {}, false, "not implemented"},
    };
    for (const auto& c : cases) {
        Answers answers;
        {
            auto result = answers.result();
            c.reply(*result);
            // Read before the scope ends: the unanswered case is still false here, although its
            // destructor then adds a log entry.
            EXPECT_EQ(result->replied(), c.replied) << c.name;
        }
        EXPECT_EQ(answers.log, std::vector<std::string>{c.answer}) << c.name;
    }
}

TEST(MethodResult, AnswerReenteringTheResultIsIgnored) {
    std::vector<std::string> log;
    // Declared before the callbacks are built, because the success callback reaches the result
    // through this variable.
    std::unique_ptr<FunctionMethodResult> result;
    result = std::make_unique<FunctionMethodResult>(
        [&](const Value&) {
            log.push_back("success");
            // Runs while success() is still on the stack, so the result must count as answered
            // before it calls out.
            result->error("again");
        },
        [&](const std::string&, const std::string&, const Value&) { log.push_back("error"); },
        [&] { log.push_back("not implemented"); });
    result->success();
    result.reset();
    EXPECT_EQ(log, std::vector<std::string>{"success"});
}

TEST(EncodedMethodResult, HandsOnOneEncodedEnvelope) {
    const std::vector<std::tuple<const char*, Reply, Bytes>> cases = {
        {"success",
         [](MethodResult& r) {
             r.success(true);
             r.success(false);
         },
         StandardMethodCodec::encodeSuccessEnvelope(true)},
        {"error",
         [](MethodResult& r) {
             r.error("c", "m", 7);
             r.notImplemented();
         },
         StandardMethodCodec::encodeErrorEnvelope("c", "m", 7)},
        {"not implemented", [](MethodResult& r) { r.notImplemented(); }, Bytes{}},
        {"dropped without an answer", [](MethodResult&) {}, Bytes{}},
    };
    for (const auto& [name, reply, expected] : cases) {
        std::vector<Bytes> sent;
        {
            EncodedMethodResult result([&sent](Bytes b) { sent.push_back(std::move(b)); });
            reply(result);
        }
        // An empty buffer still counts as one message, so a sink that was never called fails the
        // "not implemented" cases too.
        EXPECT_EQ(sent, std::vector<Bytes>{expected}) << name;
    }
}

TEST(EncodedMethodResult, ThrowingSinkDoesNotEscapeTheDestructor) {
    // Nothing answers this result, so its destructor is what calls the sink; an exception leaving
    // a destructor would normally end the process.
    EXPECT_NO_THROW({ EncodedMethodResult result([](Bytes) { throw std::runtime_error("gone"); }); });
}

}  // namespace
}  // namespace kds::engine
