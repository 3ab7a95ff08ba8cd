#pragma once
// Our tagged binary format for channel messages: a tag byte, then a little-endian
// payload. 0 null, 1 false, 2 true, 3 int64, 4 float64, 5 string (LEB128 length,
// UTF-8), 6 bytes, 7 list, 8 map. Decoding is strict: anything it cannot read
// exactly is refused, never guessed at.

#include "kds/engine/method_call.h"
#include "kds/engine/value.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kds::engine {

using Bytes = std::vector<std::uint8_t>;

struct CodecError {
    std::string message;
    bool operator==(const CodecError&) const = default;
};

// A decoded reply envelope.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    Value value;          // success value, or error details
    std::string code;     // error only
    std::string message;  // error only
    bool operator==(const MethodReply&) const = default;
};

class StandardMethodCodec {
public:
    static constexpr int kMaxNesting = 32;

    [[nodiscard]] static Bytes encodeValue(const Value& value);
    [[nodiscard]] static std::expected<Value, CodecError> decodeValue(std::span<const std::uint8_t> bytes);

    // A call is the method name (a string value) followed by one argument value.
    [[nodiscard]] static Bytes encodeMethodCall(const MethodCall& call);
    [[nodiscard]] static std::expected<MethodCall, CodecError> decodeMethodCall(std::span<const std::uint8_t> bytes);

    // Replies: 'S' value; 'E' code, message, details; empty for not implemented.
    [[nodiscard]] static Bytes encodeSuccessEnvelope(const Value& value);
    [[nodiscard]] static Bytes encodeErrorEnvelope(const std::string& code, const std::string& message,
                                                   const Value& details = {});
    [[nodiscard]] static std::expected<MethodReply, CodecError> decodeEnvelope(std::span<const std::uint8_t> bytes);
};

}  // namespace kds::engine
