#pragma once
// The reply side of one method call. It answers exactly once: later answers are
// ignored, and a result destroyed without an answer replies "not implemented",
// so a caller never waits for ever on a handler that forgot it.

#include "kds/engine/value.h"

#include <functional>
#include <string>

namespace kds::engine {

class MethodResult {
public:
    virtual ~MethodResult() = default;
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const Value& value = {});
    void error(const std::string& code, const std::string& message = {}, const Value& details = {});
    void notImplemented();
    [[nodiscard]] bool replied() const { return m_replied; }

protected:
    MethodResult() = default;
    // Call from the destructor of the most derived class.
    void replyNotImplementedIfPending();

    virtual void successInternal(const Value& value) = 0;
    virtual void errorInternal(const std::string& code, const std::string& message, const Value& details) = 0;
    virtual void notImplementedInternal() = 0;

private:
    bool m_replied = false;
};

// A result that encodes its answer with the standard codec and hands the bytes on.
class EncodedMethodResult final : public MethodResult {
public:
    using ReplySink = std::function<void(std::vector<std::uint8_t>)>;
    explicit EncodedMethodResult(ReplySink sink);
    ~EncodedMethodResult() override;

protected:
    void successInternal(const Value& value) override;
    void errorInternal(const std::string& code, const std::string& message, const Value& details) override;
    void notImplementedInternal() override;

private:
    ReplySink m_sink;
};

// A result that forwards its answer to callbacks; handy for callers and tests.
class FunctionMethodResult final : public MethodResult {
public:
    using OnSuccess = std::function<void(const Value&)>;
    using OnError = std::function<void(const std::string&, const std::string&, const Value&)>;
    using OnNotImplemented = std::function<void()>;
    FunctionMethodResult(OnSuccess onSuccess, OnError onError, OnNotImplemented onNotImplemented);
    ~FunctionMethodResult() override;

protected:
    void successInternal(const Value& value) override;
    void errorInternal(const std::string& code, const std::string& message, const Value& details) override;
    void notImplementedInternal() override;

private:
    OnSuccess m_onSuccess;
    OnError m_onError;
    OnNotImplemented m_onNotImplemented;
};

}  // namespace kds::engine
