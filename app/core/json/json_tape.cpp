// The tape reader's calls: the handles' operations (json.h's JsonValue, JsonObject, JsonArray and
// their iterators), each read off the tape as json_tape.h lays it out, and what ties that layout to
// the simdjson it is built against. Every assumption json_tape.h states is checked here against
// simdjson's own headers at compile time; the ones no header says (where a document keeps its
// tape, how its words read) are compared with simdjson's public DOM at start-up
// (json_layout_check.cpp).

#include "core/json/json_internal.h"

#include <simdjson.h>

#include <bit>
#include <limits>
#include <memory>
#include <type_traits>

namespace kds {

namespace {

using TapeType = simdjson::internal::tape_type;

// The tags json_tape.h reads, as simdjson writes them.
static_assert(std::uint8_t(TapeType::ROOT) == json_tape::kRoot
              && std::uint8_t(TapeType::START_ARRAY) == json_tape::kArray
              && std::uint8_t(TapeType::END_ARRAY) == json_tape::kArrayEnd
              && std::uint8_t(TapeType::START_OBJECT) == json_tape::kObject
              && std::uint8_t(TapeType::END_OBJECT) == json_tape::kObjectEnd
              && std::uint8_t(TapeType::STRING) == json_tape::kString
              && std::uint8_t(TapeType::INT64) == json_tape::kInt64
              && std::uint8_t(TapeType::UINT64) == json_tape::kUint64
              && std::uint8_t(TapeType::DOUBLE) == json_tape::kDouble
              && std::uint8_t(TapeType::TRUE_VALUE) == json_tape::kTrue
              && std::uint8_t(TapeType::FALSE_VALUE) == json_tape::kFalse
              && std::uint8_t(TapeType::NULL_VALUE) == json_tape::kNull);
static_assert(simdjson::internal::JSON_VALUE_MASK == json_tape::kPayloadMask);
static_assert(simdjson::internal::JSON_COUNT_MASK == json_tape::kCountMask);
static_assert(simdjson::SIMDJSON_PADDING >= json_tape::kStringsPadding);

// A document starts with the pointers to its tape and to its string buffer, in that order: their
// kinds and sizes here, their order at start-up.
static_assert(std::is_same_v<decltype(simdjson::dom::document::tape), std::unique_ptr<std::uint64_t[]>>);
static_assert(std::is_same_v<decltype(simdjson::dom::document::string_buf), std::unique_ptr<std::uint8_t[]>>);
static_assert(sizeof(std::unique_ptr<std::uint64_t[]>) == sizeof(std::uint64_t*));

// An element is a tape reference and nothing else: the document and the value's index.
using Reference = simdjson::internal::tape_ref;
using Element = simdjson::dom::element;
static_assert(sizeof(Element) == sizeof(Reference)
              && std::is_trivially_copyable_v<Element> && std::is_trivially_copyable_v<Reference>);

}  // namespace

JsonValue JsonTape::value(const Element& element) {
    const auto reference = std::bit_cast<Reference>(element);
    return value(reference.doc, reference.json_index);
}

// The numbers and truth values as simdjson's element gives them: an integer also reads as
// a double, a non-negative int64 as a uint64, a uint64 up to the int64 limit as an int64.

std::optional<std::string_view> JsonValue::get_string() const {
    if (type() != JsonType::string) {
        return std::nullopt;
    }
    return json_tape::Tape::of(m_document).string(index());
}

std::optional<qint64> JsonValue::get_int64() const {
    switch (type()) {
    case JsonType::int64:
        return std::bit_cast<std::int64_t>(json_tape::Tape::of(m_document).numberWord(index()));
    case JsonType::uint64: {
        const std::uint64_t value = json_tape::Tape::of(m_document).numberWord(index());
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return qint64(value);
    }
    default:
        return std::nullopt;
    }
}

std::optional<quint64> JsonValue::get_uint64() const {
    switch (type()) {
    case JsonType::uint64:
        return json_tape::Tape::of(m_document).numberWord(index());
    case JsonType::int64: {
        const auto value = std::bit_cast<std::int64_t>(json_tape::Tape::of(m_document).numberWord(index()));
        if (value < 0) {
            return std::nullopt;
        }
        return quint64(value);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> JsonValue::get_double() const {
    switch (type()) {
    case JsonType::real:
        return std::bit_cast<double>(json_tape::Tape::of(m_document).numberWord(index()));
    case JsonType::int64:
        return double(std::bit_cast<std::int64_t>(json_tape::Tape::of(m_document).numberWord(index())));
    case JsonType::uint64:
        return double(json_tape::Tape::of(m_document).numberWord(index()));
    default:
        return std::nullopt;
    }
}

std::optional<bool> JsonValue::get_bool() const {
    if (type() != JsonType::boolean) {
        return std::nullopt;
    }
    return json_tape::Tape::of(m_document).tag(index()) == json_tape::kTrue;
}

JsonValue JsonValue::operator[](std::string_view key) const {
    const auto object = get_object();
    return object ? (*object)[key] : JsonValue();
}

std::optional<JsonValue> JsonObject::find(std::string_view key) const {
    if (JsonTape::isNull(m_value)) {
        return std::nullopt;
    }
    // The members walked on the tape itself: keys and the words that skip each value.
    const void* const document = JsonTape::documentOf(m_value);
    const json_tape::Tape tape = json_tape::Tape::of(document);
    const std::size_t end = tape.after(JsonTape::indexOf(m_value)) - 1;
    // Keys of up to eight bytes (ids, "ordinal") compare as one word, without a call.
    const bool shortKey = key.size() <= 8;
    const std::uint64_t keyHead = shortKey ? json_detail::headOf(key.data(), key.size()) : 0;
    for (std::size_t index = JsonTape::indexOf(m_value) + 1; index < end; index = tape.after(index + 1)) {
        const std::string_view name = tape.string(index);
        if (name.size() != key.size()) {
            continue;
        }
        if (shortKey ? json_detail::paddedHeadOf(name.data(), std::uint32_t(name.size())) == keyHead : name == key) {
            return JsonTape::value(document, index + 1);
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Views

std::optional<JsonValue> jsonField(const JsonValue& value, std::string_view key) {
    const auto object = value.get_object();
    if (!object) {
        return std::nullopt;
    }
    const auto member = object->find(key);
    if (!member || member->is_null()) {
        return std::nullopt;
    }
    return member;
}

std::optional<QString> asString(const JsonValue& value) {
    const auto text = value.get_string();
    if (!text) {
        return std::nullopt;
    }
    return toQString(*text);
}

}  // namespace kds
