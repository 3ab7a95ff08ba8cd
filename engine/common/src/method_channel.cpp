/*
 * Carries method calls over one named channel by turning them into codec bytes and back. Incoming
 * bytes are decoded and given to the handler, together with a result that encodes its answer into
 * the messenger's reply. Outgoing calls are encoded and sent, and the reply bytes are decoded into
 * the caller's result. With a null messenger, neither direction sends or registers anything.
 */
#include "kds/engine/method_channel.h"

#include "kds/engine/standard_method_codec.h"

namespace kds::engine {

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name)) {}

MethodChannel::~MethodChannel() {
    // Only a channel that registered a handler clears the name, so one used just for sending
    // leaves another channel's handler on that name in place.
    if (m_hasHandler && m_messenger) {
        m_messenger->setMessageHandler(m_name, {});
    }
}

void MethodChannel::setMethodCallHandler(Handler handler) {
    if (!m_messenger) {
        return;
    }
    if (!handler) {
        // With nothing registered the messenger answers empty: not implemented.
        m_messenger->setMessageHandler(m_name, {});
        m_hasHandler = false;
        return;
    }
    // The closure holds the handler and not this channel, so a call in progress does not touch the
    // channel even if it is destroyed meanwhile.
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const BinaryMessenger::Message& message, BinaryMessenger::Reply reply) {
            auto call = StandardMethodCodec::decodeMethodCall(message);
            if (!call) {
                reply(StandardMethodCodec::encodeErrorEnvelope("malformed-call", call.error().message));
                return;
            }
            handler(*call, std::make_unique<EncodedMethodResult>(std::move(reply)));
        });
    m_hasHandler = true;
}

void MethodChannel::invokeMethod(const std::string& method, const Value& arguments,
                                 std::unique_ptr<MethodResult> result) {
    if (!m_messenger) {
        return;  // result goes now, answering "not implemented"
    }
    auto message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
    if (!result) {
        m_messenger->send(m_name, std::move(message), nullptr);
        return;
    }
    // std::function needs a copyable closure. Should the reply never come, the
    // closure's end takes the result with it, which then answers "not implemented".
    std::shared_ptr<MethodResult> shared(std::move(result));
    m_messenger->send(m_name, std::move(message), [shared](BinaryMessenger::Message bytes) {
        auto reply = StandardMethodCodec::decodeEnvelope(bytes);
        if (!reply) {
            shared->error("malformed-reply", reply.error().message);
            return;
        }
        switch (reply->kind) {
        case MethodReply::Kind::Success:
            shared->success(reply->value);
            break;
        case MethodReply::Kind::Error:
            // For an error, the value field carries the details.
            shared->error(reply->code, reply->message, reply->value);
            break;
        case MethodReply::Kind::NotImplemented:
            shared->notImplemented();
            break;
        }
    });
}

}  // namespace kds::engine
