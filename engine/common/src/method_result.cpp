/*
 * Lets a method call be answered once and turns that answer into encoded bytes or a callback. The
 * public methods check and set one flag in the base class, then pass the answer to the derived
 * class's hook. Each derived destructor makes the same check, so a result dropped without an
 * answer still reports not implemented.
 */
#include "kds/engine/method_result.h"

#include "kds/engine/standard_method_codec.h"

namespace kds::engine {

// The flag is set before the answer goes out, so an answer that re-enters the
// result (a callback replying again) is ignored as well.
void MethodResult::success(const Value& value) {
    if (m_replied) {
        return;
    }
    m_replied = true;
    successInternal(value);
}

void MethodResult::error(const std::string& code, const std::string& message, const Value& details) {
    if (m_replied) {
        return;
    }
    m_replied = true;
    errorInternal(code, message, details);
}

void MethodResult::notImplemented() {
    if (m_replied) {
        return;
    }
    m_replied = true;
    notImplementedInternal();
}

void MethodResult::replyNotImplementedIfPending() {
    if (m_replied) {
        return;
    }
    m_replied = true;
    // Runs from a destructor: a throwing receiver must not end the process.
    try {
        notImplementedInternal();
    } catch (...) {
    }
}

EncodedMethodResult::EncodedMethodResult(ReplySink sink) : m_sink(std::move(sink)) {}

EncodedMethodResult::~EncodedMethodResult() {
    // Called here and not from the base destructor, where the sink would already be gone and the
    // hook would be pure virtual.
    replyNotImplementedIfPending();
}

void EncodedMethodResult::successInternal(const Value& value) {
    if (m_sink) {
        m_sink(StandardMethodCodec::encodeSuccessEnvelope(value));
    }
}

void EncodedMethodResult::errorInternal(const std::string& code, const std::string& message, const Value& details) {
    if (m_sink) {
        m_sink(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
    }
}

void EncodedMethodResult::notImplementedInternal() {
    if (m_sink) {
        // No bytes at all, which decodeEnvelope reads as not implemented.
        m_sink({});
    }
}

FunctionMethodResult::FunctionMethodResult(OnSuccess onSuccess, OnError onError, OnNotImplemented onNotImplemented)
    : m_onSuccess(std::move(onSuccess)),
      m_onError(std::move(onError)),
      m_onNotImplemented(std::move(onNotImplemented)) {}

FunctionMethodResult::~FunctionMethodResult() {
    replyNotImplementedIfPending();
}

void FunctionMethodResult::successInternal(const Value& value) {
    // A missing callback drops the answer, yet the result still counts as replied.
    if (m_onSuccess) {
        m_onSuccess(value);
    }
}

void FunctionMethodResult::errorInternal(const std::string& code, const std::string& message, const Value& details) {
    if (m_onError) {
        m_onError(code, message, details);
    }
}

void FunctionMethodResult::notImplementedInternal() {
    if (m_onNotImplemented) {
        m_onNotImplemented();
    }
}

}  // namespace kds::engine
