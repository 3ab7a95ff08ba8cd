// The engine's method codec reads every message that crosses a channel: a value, a call
// (name and argument) and a reply envelope. Each decoder runs on the same bytes; whatever
// one accepts must encode again to bytes that decode to the same encoding, so the writer
// and the reader agree on every value the reader lets through.

#include "kds/engine/standard_method_codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

using kds::engine::Bytes;
using kds::engine::MethodReply;
using kds::engine::StandardMethodCodec;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

void checkValueRoundTrip(const Bytes& encoded, const char* what) {
    const auto again = StandardMethodCodec::decodeValue(encoded);
    if (!again) {
        fail(what);
    }
    if (StandardMethodCodec::encodeValue(*again) != encoded) {
        fail(what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    if (const auto value = StandardMethodCodec::decodeValue(bytes)) {
        checkValueRoundTrip(StandardMethodCodec::encodeValue(*value), "a decoded value does not read back");
    }

    if (const auto call = StandardMethodCodec::decodeMethodCall(bytes)) {
        const Bytes encoded = StandardMethodCodec::encodeMethodCall(*call);
        const auto again = StandardMethodCodec::decodeMethodCall(encoded);
        if (!again || again->method != call->method || StandardMethodCodec::encodeMethodCall(*again) != encoded) {
            fail("a decoded call does not read back");
        }
    }

    if (const auto reply = StandardMethodCodec::decodeEnvelope(bytes)) {
        Bytes encoded;
        switch (reply->kind) {
        case MethodReply::Kind::Success:
            encoded = StandardMethodCodec::encodeSuccessEnvelope(reply->value);
            break;
        case MethodReply::Kind::Error:
            encoded = StandardMethodCodec::encodeErrorEnvelope(reply->code, reply->message, reply->value);
            break;
        case MethodReply::Kind::NotImplemented:
            if (size != 0) {
                fail("a non-empty reply read as not implemented");
            }
            break;
        }
        const auto again = StandardMethodCodec::decodeEnvelope(encoded);
        if (!again || again->kind != reply->kind || again->code != reply->code || again->message != reply->message) {
            fail("a decoded reply does not read back");
        }
    }
    return 0;
}
