#pragma once

// Reading and writing JSON without QJsonDocument, which sorts keys and folds every number
// into a double.
//
// Reading goes through simdjson's DOM, which only the sources beside this header see (the tape
// reader, json_tape.h, alone knows how a parsed document lies in memory): objects keep their
// document order, and int64, uint64 and double stay apart. A JsonValue is a small handle
// into its JsonDocument and is valid only while that document lives. Its operations are
// named after the DOM's own and mean the same (get_double also gives an integer as a
// double, is_uint64 holds for a non-negative int64), with none where the DOM gives an error.
//
// The server is loose about value kinds (an id may come as 5 or as "5", a flag as 1,
// "1" or true), so most reading goes through a value's "text form" and the lenient
// readers below. A key holding null counts as absent everywhere.
//
// Writing goes through RapidJSON's Writer: keys in call order, whole reals as "2.0",
// correct escaping.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include "core/json/json_tape.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kds {

class JsonArray;
class JsonDocument;
class JsonObject;
struct JsonPayload;

enum class JsonType : quint8 { null, boolean, int64, uint64, real, string, array, object };

// One value of a parsed document. A default JsonValue is null and belongs to no document.
class JsonValue {
public:
    constexpr JsonValue() = default;

    // The kind is taken when the handle is made, so asking for it costs nothing.
    [[nodiscard]] JsonType type() const { return JsonType(m_bits >> kTypeShift); }
    [[nodiscard]] bool is_null() const { return type() == JsonType::null; }
    [[nodiscard]] bool is_bool() const { return type() == JsonType::boolean; }
    [[nodiscard]] bool is_string() const { return type() == JsonType::string; }
    [[nodiscard]] bool is_array() const { return type() == JsonType::array; }
    [[nodiscard]] bool is_object() const { return type() == JsonType::object; }
    // Integers that fit 64 signed bits are int64; only larger ones are uint64.
    [[nodiscard]] bool is_int64() const { return type() == JsonType::int64; }
    [[nodiscard]] bool is_uint64() const { return get_uint64().has_value(); }
    [[nodiscard]] bool is_number() const {
        return type() == JsonType::int64 || type() == JsonType::uint64 || type() == JsonType::real;
    }
    // Any number: an integer also reads as a double.
    [[nodiscard]] bool is_double() const { return is_number(); }

    // The value when it is of that kind (or, for the numbers, converts exactly as the
    // DOM does), else none. A string's bytes live in the document.
    [[nodiscard]] std::optional<std::string_view> get_string() const;
    [[nodiscard]] std::optional<qint64> get_int64() const;
    [[nodiscard]] std::optional<quint64> get_uint64() const;
    [[nodiscard]] std::optional<double> get_double() const;
    [[nodiscard]] std::optional<bool> get_bool() const;
    [[nodiscard]] std::optional<JsonObject> get_object() const;
    [[nodiscard]] std::optional<JsonArray> get_array() const;

    // The first member named key of an object, null included; null when the value is not
    // an object or has no such member.
    [[nodiscard]] JsonValue operator[](std::string_view key) const;

private:
    friend class JsonArray;
    friend class JsonObject;
    friend struct JsonTape;
    friend struct JsonPayload;
    template <typename Item>
    friend class JsonTapeIterator;
    static constexpr int kTypeShift = 56;
    JsonValue(const void* document, std::size_t index, JsonType type)
        : m_document(document), m_bits(std::uint64_t(index) | (std::uint64_t(type) << kTypeShift)) {}
    [[nodiscard]] std::size_t index() const { return std::size_t(m_bits & ((std::uint64_t(1) << kTypeShift) - 1)); }

    const void* m_document = nullptr;
    std::uint64_t m_bits = std::uint64_t(JsonType::null) << kTypeShift;  // the index, the kind on top
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

// A place among an object's members (Item = JsonMember) or a list's elements (JsonValue).
template <typename Item>
class JsonTapeIterator {
public:
    using value_type = Item;
    using difference_type = std::ptrdiff_t;

    JsonTapeIterator() = default;
    [[nodiscard]] Item operator*() const;
    JsonTapeIterator& operator++();
    JsonTapeIterator operator++(int) {
        JsonTapeIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const JsonTapeIterator&) const = default;

private:
    friend struct JsonTape;
    friend class JsonObject;
    friend class JsonArray;
    JsonTapeIterator(const void* document, std::size_t index) : m_document(document), m_index(index) {}
    const void* m_document = nullptr;
    std::size_t m_index = 0;  // of the element, or of the member's key
};

namespace json_detail {
// The kind of value each tape tag stands for; null for any other byte.
inline constexpr std::array<JsonType, 256> kTypeOfTag = [] {
    std::array<JsonType, 256> types{};
    types.fill(JsonType::null);
    types[json_tape::kArray] = JsonType::array;
    types[json_tape::kObject] = JsonType::object;
    types[json_tape::kInt64] = JsonType::int64;
    types[json_tape::kUint64] = JsonType::uint64;
    types[json_tape::kDouble] = JsonType::real;
    types[json_tape::kString] = JsonType::string;
    types[json_tape::kTrue] = JsonType::boolean;
    types[json_tape::kFalse] = JsonType::boolean;
    return types;
}();
}  // namespace json_detail

// The steps of a walk over members and elements, and the handles below, are inline: a decode
// takes them some two hundred thousand times, and each call cost more than the step itself.
template <>
inline JsonMember JsonTapeIterator<JsonMember>::operator*() const {
    const json_tape::Tape tape = json_tape::Tape::of(m_document);
    return {tape.string(m_index), JsonValue(m_document, m_index + 1, json_detail::kTypeOfTag[tape.tag(m_index + 1)])};
}
template <>
inline JsonTapeIterator<JsonMember>& JsonTapeIterator<JsonMember>::operator++() {
    m_index = json_tape::Tape::of(m_document).after(m_index + 1);
    return *this;
}
template <>
inline JsonValue JsonTapeIterator<JsonValue>::operator*() const {
    return JsonValue(m_document, m_index, json_detail::kTypeOfTag[json_tape::Tape::of(m_document).tag(m_index)]);
}
template <>
inline JsonTapeIterator<JsonValue>& JsonTapeIterator<JsonValue>::operator++() {
    m_index = json_tape::Tape::of(m_document).after(m_index);
    return *this;
}

// An object's members in document order (duplicates kept).
class JsonObject {
public:
    using iterator = JsonTapeIterator<JsonMember>;

    JsonObject() = default;

    [[nodiscard]] iterator begin() const {
        return m_value.m_document ? iterator(m_value.m_document, m_value.index() + 1) : iterator();
    }
    [[nodiscard]] iterator end() const {
        return m_value.m_document ? iterator(m_value.m_document, pastEnd() - 1) : iterator();
    }
    [[nodiscard]] std::size_t size() const { return m_value.m_document ? json_tape::Tape::countOf(word()) : 0; }
    // The first member named key, null included; none when there is none.
    [[nodiscard]] std::optional<JsonValue> find(std::string_view key) const;
    // The same, null when there is none.
    [[nodiscard]] JsonValue operator[](std::string_view key) const { return find(key).value_or(JsonValue()); }
    [[nodiscard]] JsonValue asValue() const { return m_value; }

private:
    friend class JsonValue;
    explicit JsonObject(JsonValue value) : m_value(value) {}
    [[nodiscard]] std::uint64_t word() const { return json_tape::Tape::of(m_value.m_document).words[m_value.index()]; }
    [[nodiscard]] std::size_t pastEnd() const { return json_tape::Tape::pastEndOf(word()); }
    JsonValue m_value;
};

class JsonArray {
public:
    using iterator = JsonTapeIterator<JsonValue>;

    JsonArray() = default;

    [[nodiscard]] iterator begin() const {
        return m_value.m_document ? iterator(m_value.m_document, m_value.index() + 1) : iterator();
    }
    [[nodiscard]] iterator end() const {
        return m_value.m_document ? iterator(m_value.m_document, pastEnd() - 1) : iterator();
    }
    [[nodiscard]] std::size_t size() const { return m_value.m_document ? json_tape::Tape::countOf(word()) : 0; }
    [[nodiscard]] JsonValue asValue() const { return m_value; }

private:
    friend class JsonValue;
    explicit JsonArray(JsonValue value) : m_value(value) {}
    [[nodiscard]] std::uint64_t word() const { return json_tape::Tape::of(m_value.m_document).words[m_value.index()]; }
    [[nodiscard]] std::size_t pastEnd() const { return json_tape::Tape::pastEndOf(word()); }
    JsonValue m_value;
};

inline std::optional<JsonObject> JsonValue::get_object() const {
    return type() == JsonType::object ? std::optional<JsonObject>(JsonObject(*this)) : std::nullopt;
}
inline std::optional<JsonArray> JsonValue::get_array() const {
    return type() == JsonType::array ? std::optional<JsonArray>(JsonArray(*this)) : std::nullopt;
}

struct JsonError {
    QString message;

    bool operator==(const JsonError&) const = default;
};

// What parseJson makes of text that is not valid Unicode: bytes that are not UTF-8, and
// \u escapes of lone surrogates ("\ud800").
enum class JsonInvalidText {
    // The document does not parse.
    reject,
    // Each such sequence reads as U+FFFD, so that one bad string in a server payload costs
    // nothing but its own characters.
    replace,
};

// A parsed document; owns the memory every JsonValue taken from it points into.
class JsonDocument {
public:
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    [[nodiscard]] JsonValue root() const { return m_root; }

    struct Parser;

private:
    friend std::expected<JsonDocument, JsonError> parseJsonText(std::string_view text, bool padded,
                                                                JsonInvalidText invalidText);
    JsonDocument(std::unique_ptr<Parser> parser, JsonValue root);

    std::unique_ptr<Parser> m_parser;
    JsonValue m_root;
};

// Invalid JSON (including trailing content and numbers out of range) gives an error, never
// an exception. The parsers of released documents are kept, a few for all threads, and
// parsed into again, so that payloads decoded one after another do not pay for fresh
// memory each time; a parse takes the smallest kept parser that has room for its text, so
// that one large payload's parser serves the next large one, whichever thread reads it.
[[nodiscard]] std::expected<JsonDocument, JsonError> parseJson(std::string_view text,
                                                               JsonInvalidText invalidText = JsonInvalidText::reject);
[[nodiscard]] std::expected<JsonDocument, JsonError> parseJson(QByteArrayView bytes,
                                                               JsonInvalidText invalidText = JsonInvalidText::reject);
// The same for bytes the caller owns and lets the parser read where they lie: their
// capacity is grown (once, if need be) to the few bytes the parser may read past the end,
// rather than the parser copying the whole text first. The document keeps nothing of the
// bytes, so they may be released as soon as this returns.
[[nodiscard]] std::expected<JsonDocument, JsonError> parseJsonInPlace(
    QByteArray& bytes, JsonInvalidText invalidText = JsonInvalidText::reject);

// Runs a task on another thread, now or a little later, and says so; or says that no thread is
// free and runs nothing.
using JsonHelperStart = std::function<bool(std::function<void()>)>;

// An object read in parts, each from a document of its own: its members are the members of
// objects[0], then those of objects[1], in document order (duplicates kept).
struct JsonObjectParts {
    std::vector<JsonDocument> documents;
    std::vector<JsonObject> objects;
};

// The object under key at the root of a large text, parsed in two parts at once: on this thread
// and on a thread startHelper gives. None when the text is small, when no thread is free, or when
// the text is not as a cut needs it (see json_split_parse.cpp: its root's members before key
// hold plain values; key's value is an object whose members open alike) or its parts do not read
// as the whole text reads: the caller then parses the whole text, whose bytes are as they were.
// When there are parts, the whole text parses as JSON (without repair), key is the first member
// of that name at its root, and the parts' members are its object's members, each value as the
// whole text's parse reads it. The bytes may be released as soon as this returns.
[[nodiscard]] std::optional<JsonObjectParts> parseJsonObjectInParts(QByteArray& bytes, std::string_view key,
                                                                    const JsonHelperStart& startHelper);

namespace json_detail {
// The same for a text of any size, the cut looked for from the byte at `from` on.
[[nodiscard]] std::optional<JsonObjectParts> parseJsonObjectInPartsFrom(QByteArray& bytes, std::string_view key,
                                                                        const JsonHelperStart& startHelper,
                                                                        std::size_t from);
}  // namespace json_detail

// The tape reader's check. The hot paths read simdjson's parsed documents where they lie in
// memory (json_tape.h), which simdjson does not promise to keep from one version to the next.
// This parses a small built-in document with every kind of value and reads it through the tape
// reader (the handles above, the one-pass field reads, the inline number readers) and through
// simdjson's public DOM: none when the two agree, else, for the start-up screen, what differs,
// naming the library and its version. Start-up runs it once, in every build.
//
// A test stands in for a library that lays its documents out otherwise: documentForReader is
// handed the document simdjson made (which it may rewrite) and gives the one the tape reader is
// pointed at. Without it, the reader reads the document itself.
using JsonTapeDocument = const void* (*)(void* parsed);
[[nodiscard]] std::optional<QString> checkJsonTapeLayout(JsonTapeDocument documentForReader = nullptr);

[[nodiscard]] inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// While one lives, readSharedText on this thread takes the texts of short strings and of
// integers from a table of its own, so that equal texts share one QString. Meant for
// decoding many records at once, which repeat the same names and ids thousands of times:
// each text is converted and allocated once, and releasing the records frees it once.
// Scopes nest; the outermost holds the table.
class JsonTextSharing {
public:
    // How the table's copies of a text are counted. batched: the counts are taken from the text a
    // batch at a time and handed out with the copies, which makes a decode a few per cent faster
    // (json_shared_text.cpp says how, and the Qt versions it was checked against). plain: each
    // copy counts itself, as any copy of a QString does; the same texts, shared alike, for the
    // tests to hold the batched path to.
    enum class Counting { batched, plain };

    // The counting of an inner scope is that of the outermost.
    explicit JsonTextSharing(Counting counting = Counting::batched);
    ~JsonTextSharing();
    JsonTextSharing(const JsonTextSharing&) = delete;
    JsonTextSharing& operator=(const JsonTextSharing&) = delete;

    class Table;

private:
    std::unique_ptr<Table> m_table;  // none in an inner scope
};

// The value under key when value is an object holding key with a non-null value.
[[nodiscard]] std::optional<JsonValue> jsonField(const JsonValue& value, std::string_view key);
[[nodiscard]] inline bool hasJsonField(const JsonValue& value, std::string_view key) {
    return jsonField(value, key).has_value();
}

// Strict views: none unless the value is of that kind.
[[nodiscard]] inline std::optional<JsonObject> asObject(const JsonValue& value) {
    return value.get_object();
}
[[nodiscard]] inline std::optional<JsonArray> asArray(const JsonValue& value) {
    return value.get_array();
}
[[nodiscard]] std::optional<QString> asString(const JsonValue& value);

// The value as compact JSON text.
[[nodiscard]] QByteArray toJsonText(const JsonValue& value);

// The text form of a value:
//   integers as written (int64 and uint64), reals as formatRealText gives them,
//   strings as they are, true/false as "true"/"false", null as "null",
//   lists as "[a, b]" and objects as "{key: value}" of their members' text forms.
[[nodiscard]] QString jsonTextForm(const JsonValue& value);
// Whether a value that is not null has the text form text (ASCII); a string or an integer
// is compared without building its text.
[[nodiscard]] bool hasTextForm(const JsonValue& value, std::string_view text);

// Reals in text: whole values with ".0" ("2.0", "-0.0", "100000000000000000000.0"),
// others in the shortest text that reads back to the same double; from 1e21 up and
// below 1e-6 in exponent form ("1e+21", "1.5e-7"). NaN and infinities as "NaN",
// "Infinity", "-Infinity".
[[nodiscard]] QString formatRealText(double value);

// Whole numbers in text: blanks around, an optional sign, decimal digits only, within
// 64 bits. "2.0", "1e3", "0x10" and "" give none. The UTF-8 form reads the same texts.
[[nodiscard]] std::optional<qint64> parseIntText(QStringView text);
[[nodiscard]] std::optional<qint64> parseIntText(std::string_view utf8);
// Reals in text: blanks around, an optional sign, digits with an optional point and
// exponent (".5", "1.", "2e-3"). Non-finite results ("NaN", "inf", "1e999") give none.
[[nodiscard]] std::optional<double> parseRealText(QStringView text);
[[nodiscard]] std::optional<double> parseRealText(std::string_view utf8);

// Lenient readers. Absent and null give none.
// readText: the text form.
// readInt: integers, and texts holding one (parseIntText); a real, even a whole one,
//   gives none, as does a uint64 beyond the int64 range.
// readDouble: any number, and texts holding one (parseRealText).
// readBool: true/false; the numbers 1 and 0; the texts "true"/"false" (any case) and
//   "1"/"0"; anything else gives none.
[[nodiscard]] std::optional<QString> readText(const JsonValue& value);
[[nodiscard]] std::optional<bool> readBool(const JsonValue& value);

namespace json_detail {
// What readInt and readDouble read, as a number and whether there is one. The compiler passes
// such a pair in registers, where it passes a returned optional through memory and reads it back
// in one load, which waits for the bytes just stored: the readers, inline below, build their
// optional in the caller.
struct IntRead {
    qint64 value;
    bool found;
};
struct RealRead {
    double value;
    bool found;
};
[[nodiscard]] IntRead readIntParts(const JsonValue& value);
[[nodiscard]] RealRead readDoubleParts(const JsonValue& value);
}  // namespace json_detail

// A value's payload where the document keeps it (the tape reader, json_tape.h, says where), for
// the number readers below to inline. The string buffer is padded past its end, so that eight
// bytes may be read from any string's start.
struct JsonPayload {
    // The word after the entry of a number (int64, uint64 or real).
    [[nodiscard]] KDS_JSON_INLINE static std::uint64_t numberWord(const JsonValue& value) {
        return json_tape::Tape::of(value.m_document).numberWord(value.index());
    }
    // The first byte of a string and its length.
    [[nodiscard]] KDS_JSON_INLINE static const char* stringOf(const JsonValue& value, std::uint32_t& size) {
        return json_tape::Tape::stringAt(json_tape::Tape::of(value.m_document).stringRecord(value.index()), size);
    }
};

namespace json_detail {
// An id of one to eight digits, read as one word with the digits tested and summed eight at a
// time; -1 when the text is not such an id. bytes may be read eight past their start (see
// JsonPayload).
[[nodiscard]] KDS_JSON_INLINE qint64 shortDigitsOf(const char* bytes, std::uint32_t size) {
    if (size - 1 > 7) {
        return -1;
    }
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    // The digits moved up to the word's top (the first digit in the lowest of them) and "0"s
    // put below them: fewer digits read as eight with leading zeros, and every byte is tested
    // alike. A byte is a digit when its high nibble is 3 and adding 6 leaves it 3; the addition
    // carries into the next byte only from a byte at 0xFA or above, whose high nibble failed.
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    const unsigned shift = 8 * (8 - size);
    word = (word << shift) | (kZeros >> 1 >> (63 - shift));
    if (((word & 0xF0F0F0F0F0F0F0F0ULL) != kZeros)
        | (((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != kZeros)) {
        return -1;
    }
    std::uint64_t digits = word & 0x0F0F0F0F0F0F0F0FULL;
    digits = (digits * 2561) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    return qint64(((digits & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32);
}

// readIntParts and readDoubleParts with their usual cases inline: integers, reals and short ids
// in texts are read where the caller stands, anything else by the call. For the readers of
// large lists, which read some hundred thousand ids and numbers a decode.
[[nodiscard]] KDS_JSON_INLINE IntRead readIntInline(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::int64:
        return {std::bit_cast<qint64>(JsonPayload::numberWord(value)), true};
    case JsonType::string: {
        std::uint32_t size = 0;
        const char* bytes = JsonPayload::stringOf(value, size);
        if (const qint64 id = shortDigitsOf(bytes, size); id >= 0) {
            return {id, true};
        }
        return readIntParts(value);
    }
    default:
        return {0, false};
    }
}
[[nodiscard]] KDS_JSON_INLINE RealRead readDoubleInline(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::int64:
        return {double(std::bit_cast<qint64>(JsonPayload::numberWord(value))), true};
    case JsonType::real:
        return {std::bit_cast<double>(JsonPayload::numberWord(value)), true};
    case JsonType::uint64:
    case JsonType::string:
        return readDoubleParts(value);
    default:
        return {0.0, false};
    }
}
}  // namespace json_detail

// hasTextForm(value, {digit}), for the flags read as "1" or "0" on every item: an integer or a
// text is answered inline, any other kind by the call.
[[nodiscard]] KDS_JSON_INLINE bool hasDigitTextForm(const JsonValue& value, char digit) {
    switch (value.type()) {
    case JsonType::null:
        return false;
    case JsonType::int64:
        return std::bit_cast<qint64>(JsonPayload::numberWord(value)) == qint64(digit - '0');
    case JsonType::string: {
        std::uint32_t size = 0;
        const char* const bytes = JsonPayload::stringOf(value, size);
        return size == 1 && bytes[0] == digit;
    }
    default:
        return hasTextForm(value, std::string_view(&digit, 1));
    }
}

[[nodiscard]] inline std::optional<qint64> readInt(const JsonValue& value) {
    const json_detail::IntRead read = json_detail::readIntParts(value);
    return read.found ? std::optional<qint64>(read.value) : std::nullopt;
}
[[nodiscard]] inline std::optional<double> readDouble(const JsonValue& value) {
    const json_detail::RealRead read = json_detail::readDoubleParts(value);
    return read.found ? std::optional<double>(read.value) : std::nullopt;
}
// readText, sharing equal texts while a JsonTextSharing scope lives on this thread; with a
// transform, the transformed text, made once per distinct text while the scope lives.
[[nodiscard]] std::optional<QString> readSharedText(const JsonValue& value);
[[nodiscard]] std::optional<QString> readSharedText(const JsonValue& value, QString (*transform)(const QString&));
// make(array); while a JsonTextSharing scope lives on this thread, made once per distinct
// list of strings, integers and nulls and shared.
[[nodiscard]] QList<QString> readSharedList(const JsonValue& array, QList<QString> (*make)(const JsonValue&));

// The same, for the member key of an object (none when value is not an object).
[[nodiscard]] std::optional<QString> readText(const JsonValue& object, std::string_view key);
[[nodiscard]] std::optional<qint64> readInt(const JsonValue& object, std::string_view key);
[[nodiscard]] std::optional<double> readDouble(const JsonValue& object, std::string_view key);
[[nodiscard]] std::optional<bool> readBool(const JsonValue& object, std::string_view key);

// ---------------------------------------------------------------------------------------
// Reading many keys of an object in one pass
//
// A reader that wants twenty keys of an object would search its members twenty times;
// JsonFields walks them once and keeps, for each key of a fixed list, the value jsonField
// would find: the first member of that name, null when it is absent or null.
//
//     constexpr JsonKeys kKeys{"id", "note", "TicketItem_"};   // at namespace scope
//     const auto fields = readJsonFields<kKeys>(record);
//     auto id = readInt(fields[kKeys("id")]);   // a key not in the list does not compile

// The lookup table of one key list. Keys of up to 64 per list.
class JsonKeyIndex {
public:
    explicit JsonKeyIndex(std::span<const std::string_view> keys);

    [[nodiscard]] std::size_t size() const { return m_keyCount; }

    // The keys the last object read held, place by place, as the bytes a key is compared
    // with, and which key of the list each was. Records of one kind come with their keys in
    // one order, so a member's key is nearly always the one the last record held at its
    // place, and is known by comparing it with that alone. Each thread reading records keeps
    // one per key list (see readJsonFields).
    //
    // A member reaches a place only after each one before it matched what its place held or
    // was remembered there anew, so the places before a place hold the keys of the members
    // before it. What follows from them (whether a place's key came before, and so which
    // value slot its member fills; the places filled so far) is worked out when a place
    // changes, not for every member.
    struct Remembered {
        // The key as the document's string buffer holds it, its 32-bit length and then its
        // first 28 bytes, as two blocks of 16 compared at once. The default length is one no
        // key has, so a place with nothing remembered matches no key (nor does one whose key
        // is above 28 bytes, which is looked up every time).
        alignas(16) std::array<std::uint8_t, 32> bytes{0xFF, 0xFF, 0xFF, 0xFF};
        // The places filled by the members up to this one, as bits (those below 64).
        std::uint64_t filledUpTo = 0;
        // The value met here last time took one word or two, as do the values whose tape tags
        // have a bit here (by their low six bits); an object or list sets none.
        std::uint64_t sameStepTags = 0;
        // A bit for each byte of the first block that is past the key and does not count, and
        // bit 16 for a key above twelve bytes, whose second block counts as well.
        std::uint32_t ignored = 0;
        std::uint16_t ignoredLate = 0xFFFF;  // the same for the second block
        // Of the value slot the member fills, in bytes: its key's place, or a slot no one
        // reads when a member before it had that key (the first of duplicates counts).
        std::uint16_t offset = 0;
        std::uint16_t step = 0;   // the words from the key to the next member's
        std::int16_t index = -1;  // the key's place in the list; none when nothing is remembered
    };
    static constexpr std::size_t kRememberedPlaces = 48;
    // And one more, which stays empty.
    using MemberOrder = std::array<Remembered, kRememberedPlaces + 1>;

    // Sets values (one per key, a spare one after them and a last one to write duplicates to,
    // which need not hold anything to start with) from the members of object, the spare one
    // to the first member of a key not in the list, and the places no member fills to null;
    // all of them to null when object is not an object. order is what this thread's last
    // read with this index remembered, and is brought up to date.
    void read(const JsonValue& object, std::span<JsonValue> values, MemberOrder& order) const;

private:
    // The table is collision-free (its multiplier is searched for when it is built), so a
    // key is found, or known to be absent, by looking at one slot.
    struct Slot {
        std::uint64_t head = 0;                  // the first eight bytes
        std::uint64_t tail = 0;                  // the last eight bytes
        std::uint32_t size = ~std::uint32_t(0);  // an empty slot matches no key
        int index = -1;
        const char* key = nullptr;
    };
    // The key's place in the list (the list's size when it is not in it), from the table.
    [[nodiscard]] int lookUp(const char* key, std::uint32_t size) const;
    // Remembers the key found at a place of order (key is in a document's string buffer, after
    // its length word), and what follows from it for the places after.
    void remember(MemberOrder& order, std::size_t place, const char* key, std::uint32_t size, int found) const;
    // The member loop of read, for an object; returns the places it filled as bits (those
    // below 64).
    std::uint64_t readMembers(const JsonValue& object, JsonValue* out, MemberOrder& order) const;
    [[nodiscard]] std::size_t slotOf(std::size_t size, std::uint64_t head, std::uint64_t tail) const {
        const std::uint64_t mixed = head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t(size) << 58);
        return std::size_t((mixed * m_multiplier) >> m_shift);
    }

    std::vector<Slot> m_slots;
    std::uint64_t m_multiplier = 0;
    int m_shift = 0;
    std::size_t m_keyCount = 0;
};

template <std::size_t N>
struct JsonKeys {
    static_assert(N <= 64, "a key list holds at most 64 keys");

    template <typename... Names>
    consteval explicit JsonKeys(const Names&... names) : names{std::string_view(names)...} {}

    std::array<std::string_view, N> names;

    [[nodiscard]] static constexpr std::size_t size() { return N; }
    // The position of name in the list; a name not in it does not compile.
    [[nodiscard]] consteval std::size_t operator()(std::string_view name) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name) {
                return i;
            }
        }
        throw "the key is not in this list";
    }
};

template <typename... Names>
JsonKeys(const Names&...) -> JsonKeys<sizeof...(Names)>;

template <std::size_t N>
class JsonFields {
public:
    JsonFields(const JsonKeyIndex& index, const JsonValue& object, JsonKeyIndex::MemberOrder& order) {
        index.read(object, std::span<JsonValue>(values(), N + 2), order);
    }

    // The member's value; null when absent or null.
    [[nodiscard]] const JsonValue& operator[](std::size_t key) const { return values()[key]; }
    // Whether the member is present and not null.
    [[nodiscard]] bool has(std::size_t key) const { return !values()[key].is_null(); }

private:
    // The values, and the spare place and the slot for duplicates of JsonKeyIndex::read, which
    // sets all but the last (never read): storage left as it is, not cleared first (a
    // JsonValue may live in bytes without being made).
    [[nodiscard]] JsonValue* values() { return std::launder(reinterpret_cast<JsonValue*>(m_storage)); }
    [[nodiscard]] const JsonValue* values() const {
        return std::launder(reinterpret_cast<const JsonValue*>(m_storage));
    }
    static_assert(std::is_trivially_copyable_v<JsonValue> && std::is_trivially_destructible_v<JsonValue>);
    alignas(JsonValue) std::byte m_storage[sizeof(JsonValue) * (N + 2)];
};

// The fields of object under the keys of Keys (a JsonKeys at namespace scope), found in
// one pass; the lookup table is built once per list, the member order kept per thread.
template <const auto& Keys>
[[nodiscard]] JsonFields<Keys.size()> readJsonFields(const JsonValue& object) {
    static const JsonKeyIndex index(Keys.names);
    static thread_local JsonKeyIndex::MemberOrder order;
    return JsonFields<Keys.size()>(index, object, order);
}

// ---------------------------------------------------------------------------------------
// Writing

// Builds one JSON document. Calls must form valid JSON (asserted in debug builds).
//
//     JsonWriter w;
//     w.startObject();
//     w.field("id", 7);
//     w.field("note", note);          // QString
//     w.field("eta", optionalText);   // null when absent
//     w.endObject();
//     QByteArray json = w.toByteArray();
class JsonWriter {
public:
    JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter();

    void startObject();
    void endObject();
    void startArray();
    void endArray();

    void key(std::string_view name);
    void key(const char* name) { key(std::string_view(name)); }
    void key(const QString& name);

    void null();
    void value(bool v);
    void value(double v);  // NaN and infinities are written as null
    void value(std::string_view utf8);
    void value(const char* utf8) { value(std::string_view(utf8)); }
    void value(const QString& text);
    // Copies a read value, members in their order and numbers in their own kind.
    void value(const JsonValue& v);
    template <std::integral I>
    requires(!std::same_as<I, bool>) void value(I v) {
        if constexpr (std::is_signed_v<I>) {
            writeInt64(static_cast<qint64>(v));
        } else {
            writeUint64(static_cast<quint64>(v));
        }
    }
    template <typename T>
    void value(const std::optional<T>& v) {
        if (v) {
            value(*v);
        } else {
            null();
        }
    }

    template <typename K, typename T>
    void field(const K& name, const T& v) {
        key(name);
        value(v);
    }

    // Inserts text that already is one JSON value; the caller vouches for it.
    void rawValue(std::string_view json);

    // Whether one complete top-level value has been written.
    [[nodiscard]] bool isComplete() const;
    [[nodiscard]] QByteArray toByteArray() const;

private:
    void writeInt64(qint64 v);
    void writeUint64(quint64 v);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kds
