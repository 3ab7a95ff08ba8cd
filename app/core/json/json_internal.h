#pragma once

// What the pieces of the JSON layer share and the rest of the code does not see: how handles are
// made from places on a tape (the tape itself is json_tape.h's), the words keys are compared by,
// and the repair that parsing asks for. Included by app/core/json's sources alone.

#include "core/json/json.h"
#include "core/json/json_tape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace simdjson::dom {
class element;
}  // namespace simdjson::dom

namespace kds {

using json_detail::kTypeOfTag;

// Handles made from places on a document's tape, and their places read back. A JsonValue is
// simdjson's tape reference (the document and the value's index on its tape) in two words of our
// own, with the value's kind taken along; simdjson's element is that same reference.
struct JsonTape {
    static JsonValue value(const void* document, std::size_t index, JsonType type) {
        return JsonValue(document, index, type);
    }
    static JsonValue value(const void* document, std::size_t index) {
        return JsonValue(document, index, kTypeOfTag[json_tape::Tape::of(document).tag(index)]);
    }
    // A value from its index and its kind already in place (see JsonKeyIndex::Remembered).
    static JsonValue valueOfBits(const void* document, std::uint64_t bits) {
        JsonValue value;
        value.m_document = document;
        value.m_bits = bits;
        return value;
    }
    static constexpr std::uint64_t typeBitsOf(JsonType type) { return std::uint64_t(type) << JsonValue::kTypeShift; }
    // The value an element of simdjson's DOM refers to (json_tape.cpp, which knows the element).
    static JsonValue value(const simdjson::dom::element& element);

    static bool isNull(const JsonValue& value) { return value.m_document == nullptr; }
    static const void* documentOf(const JsonValue& value) { return value.m_document; }
    static std::size_t indexOf(const JsonValue& value) { return value.index(); }
    static json_tape::Tape tapeOf(const JsonValue& value) { return json_tape::Tape::of(value.m_document); }

    // The members or elements of the object or list value, and how many there are.
    template <typename Item>
    static JsonTapeIterator<Item> begin(const JsonValue& value) {
        if (isNull(value)) {
            return {};
        }
        return {value.m_document, value.index() + 1};
    }
    template <typename Item>
    static JsonTapeIterator<Item> end(const JsonValue& value) {
        if (isNull(value)) {
            return {};
        }
        return {value.m_document, tapeOf(value).after(value.index()) - 1};
    }
    static std::size_t size(const JsonValue& value) {
        return isNull(value) ? 0 : json_tape::Tape::countOf(tapeOf(value).words[value.index()]);
    }
    template <typename Item>
    static std::size_t& indexOf(JsonTapeIterator<Item>& at) {
        return at.m_index;
    }
    template <typename Item>
    static std::pair<const void*, std::size_t> placeOf(const JsonTapeIterator<Item>& at) {
        return {at.m_document, at.m_index};
    }
};

// The pool's parse (json_parser_pool.cpp). padded: the text is followed by simdjson's padding,
// which the parser may read, so it is parsed where it lies.
[[nodiscard]] std::expected<JsonDocument, JsonError> parseJsonText(std::string_view text, bool padded,
                                                                   JsonInvalidText invalidText);

namespace json_detail {

// The payload of a value whose kind the caller has checked: the readers' own, inlined, way to what
// get_int64, get_double and get_string give.
[[gnu::always_inline]] inline std::uint64_t wordOf(const JsonValue& value) {
    return JsonTape::tapeOf(value).numberWord(JsonTape::indexOf(value));
}

[[gnu::always_inline]] inline std::string_view stringOf(const JsonValue& value) {
    return JsonTape::tapeOf(value).string(JsonTape::indexOf(value));
}

// The first eight bytes of a key, zero-padded, without reading past its end.
[[gnu::always_inline]] inline std::uint64_t headOf(const char* bytes, std::size_t size) {
    std::uint64_t head = 0;
    if (size >= 8) {
        std::memcpy(&head, bytes, 8);
    } else if (size >= 4) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + size - 4, 4);
        head = low | (std::uint64_t(high) << (8 * (size - 4)));
    } else if (size > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(bytes[i])); };
        head = byte(0) | (byte(size / 2) << (8 * (size / 2))) | (byte(size - 1) << (8 * (size - 1)));
    }
    return head;
}

// The last eight bytes of a key of eight or more bytes (shorter ones: none needed).
[[gnu::always_inline]] inline std::uint64_t tailOf(const char* bytes, std::size_t size) {
    std::uint64_t tail = 0;
    if (size >= 8) {
        std::memcpy(&tail, bytes + size - 8, 8);
    }
    return tail;
}

// The first eight bytes of a key that is followed by at least eight readable bytes from its start
// (as a document's strings are: see json_tape::kStringsPadding), zero-padded: one load and a mask.
static_assert(json_tape::kStringsPadding >= json_tape::kLengthBytes + 8);

[[gnu::always_inline]] inline std::uint64_t paddedHeadOf(const char* bytes, std::uint32_t size) {
    std::uint64_t head = 0;
    std::memcpy(&head, bytes, 8);
    const std::uint64_t mask = size >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * size)) - 1;
    return head & mask;
}

// The text with every byte sequence that is not UTF-8 and every \u escape of a lone surrogate
// replaced by U+FFFD; none when it holds neither (json_utf8_repair.cpp).
[[nodiscard]] std::optional<std::string> jsonWithValidText(std::string_view text);

}  // namespace json_detail

}  // namespace kds
