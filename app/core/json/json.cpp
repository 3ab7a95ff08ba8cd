#include "core/json/json.h"

// The only file that sees simdjson: its header is large, and the rest of the code needs no
// more of it than the small handles of json.h.
#include <simdjson.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KDS_SSE2_KEYS 1
#endif

namespace kds {

// ---------------------------------------------------------------------------------------
// Handles and the tape
//
// A JsonValue is simdjson's tape reference (the document and the value's index on its
// tape) in two words of our own, with the value's kind taken along; simdjson's element is
// that same reference. The hot loops (members of an object, elements of a list) read the
// tape's words as simdjson's own tape reference reads them: each word holds its kind in
// the top byte; a string's word points into the string buffer, at a 32-bit length and the
// bytes; an object's or list's opening word holds the index just past its closing word;
// a number takes a second word for its value.

using Tape = simdjson::internal::tape_ref;
using Element = simdjson::dom::element;

static_assert(sizeof(Element) == sizeof(Tape) && std::is_trivially_copyable_v<Element>
              && std::is_trivially_copyable_v<Tape>);

namespace {

constexpr std::array<JsonType, 256> kTypeOfTag = [] {
    std::array<JsonType, 256> types{};
    types.fill(JsonType::null);
    types[std::size_t('[')] = JsonType::array;
    types[std::size_t('{')] = JsonType::object;
    types[std::size_t('l')] = JsonType::int64;
    types[std::size_t('u')] = JsonType::uint64;
    types[std::size_t('d')] = JsonType::real;
    types[std::size_t('"')] = JsonType::string;
    types[std::size_t('t')] = JsonType::boolean;
    types[std::size_t('f')] = JsonType::boolean;
    return types;
}();

static_assert(char(simdjson::internal::tape_type::START_ARRAY) == '['
              && char(simdjson::internal::tape_type::START_OBJECT) == '{'
              && char(simdjson::internal::tape_type::INT64) == 'l'
              && char(simdjson::internal::tape_type::UINT64) == 'u'
              && char(simdjson::internal::tape_type::DOUBLE) == 'd'
              && char(simdjson::internal::tape_type::STRING) == '"'
              && char(simdjson::internal::tape_type::TRUE_VALUE) == 't'
              && char(simdjson::internal::tape_type::FALSE_VALUE) == 'f');

// The kinds of value the tape holds, told apart by their tag's low six bits: one bit of a word
// for each, so that a kind is tested against several at once.
constexpr std::uint64_t tagBits(std::initializer_list<char> tags) {
    std::uint64_t bits = 0;
    for (const char tag : tags) {
        bits |= std::uint64_t(1) << (std::uint8_t(tag) & 63);
    }
    return bits;
}
constexpr std::uint64_t kOneWordTags = tagBits({'"', 'n', 't', 'f'});
constexpr std::uint64_t kNumberTags = tagBits({'l', 'u', 'd'});
static_assert(std::popcount(tagBits({'"', 'n', 't', 'f', 'l', 'u', 'd', '{', '['})) == 9);

// The index of the member after the one whose value is at valueIndex. Tested by branches,
// not looked up: the branches of records of one kind repeat and are foreseen, so the next
// member's place is known before its value's word is loaded, and the walk is not one load
// waiting on another from member to member. Only an object or a list waits on its word.
[[gnu::always_inline]] inline std::size_t nextMemberAt(std::size_t valueIndex, std::uint64_t valueWord,
                                                       std::uint8_t tag) {
    if (((kOneWordTags >> (tag & 63)) & 1) != 0) {
        return valueIndex + 1;
    }
    if (((kNumberTags >> (tag & 63)) & 1) != 0) {
        return valueIndex + 2;
    }
    if (tag == '{' || tag == '[') {
        return std::size_t(std::uint32_t(valueWord));
    }
    return valueIndex + 1;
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

// The first eight bytes of a key in a document's string buffer, zero-padded: one load and a
// mask. Reading past a short key's end stays inside the buffer, which simdjson allocates with
// SIMDJSON_PADDING bytes beyond the most its strings can fill (and writes in whole blocks).
static_assert(simdjson::SIMDJSON_PADDING >= 8);

[[gnu::always_inline]] inline std::uint64_t paddedHeadOf(const char* bytes, std::uint32_t size) {
    std::uint64_t head = 0;
    std::memcpy(&head, bytes, 8);
    const std::uint64_t mask = size >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * size)) - 1;
    return head & mask;
}

// The member loop waits on memory more than it computes: a large document's tape and string
// buffer are read far from the cache, and the processor's own read-ahead stops at each page's
// end. Asking for the bytes a page ahead keeps them coming. A hint only: an address past a
// buffer's end is never read. MSVC has no GCC builtin; there the hint is left out.
constexpr std::uintptr_t kReadAheadBytes = 4096;

[[gnu::always_inline]] inline void readAhead(const void* at) {
#if defined(_MSC_VER) && !defined(__clang__)
    (void)at;
#else
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(at) + kReadAheadBytes));
#endif
}

// What JsonPayload reads the tape and the string buffer through: a document starts with them,
// each one pointer, in that order (which parsing asserts).
static_assert(std::is_same_v<decltype(simdjson::dom::document::tape), std::unique_ptr<std::uint64_t[]>>);
static_assert(std::is_same_v<decltype(simdjson::dom::document::string_buf), std::unique_ptr<std::uint8_t[]>>);
static_assert(sizeof(std::unique_ptr<std::uint64_t[]>) == sizeof(std::uint64_t*));
static_assert(simdjson::internal::JSON_VALUE_MASK == (std::uint64_t(1) << 56) - 1);

// Raw views of one document's tape and string buffer.
struct TapeView {
    const std::uint64_t* words;
    const std::uint8_t* strings;

    explicit TapeView(const void* document)
        : words(static_cast<const simdjson::dom::document*>(document)->tape.get()),
          strings(static_cast<const simdjson::dom::document*>(document)->string_buf.get()) {}

    [[nodiscard]] std::uint8_t tag(std::size_t index) const { return std::uint8_t(words[index] >> 56); }
    [[nodiscard]] JsonType type(std::size_t index) const { return kTypeOfTag[tag(index)]; }

    // The index of the entry after the value at index.
    [[nodiscard]] std::size_t after(std::size_t index) const {
        const std::uint64_t word = words[index];
        switch (std::uint8_t(word >> 56)) {
        case '[':
        case '{':
            return std::size_t(std::uint32_t(word));
        case 'l':
        case 'u':
        case 'd':
            return index + 2;
        default:
            return index + 1;
        }
    }

    // The string whose entry is at index.
    [[nodiscard]] std::string_view string(std::size_t index) const {
        const std::uint8_t* at = strings + (words[index] & simdjson::internal::JSON_VALUE_MASK);
        std::uint32_t length = 0;
        std::memcpy(&length, at, sizeof length);
        return {reinterpret_cast<const char*>(at + sizeof length), length};
    }
};

}  // namespace

struct JsonTape {
    static const simdjson::dom::document* document(const void* document) {
        return static_cast<const simdjson::dom::document*>(document);
    }
    static Tape tape(const JsonValue& value) { return Tape(document(value.m_document), value.index()); }
    static JsonValue value(const void* document, std::size_t index, JsonType type) {
        return JsonValue(document, index, type);
    }
    static JsonValue value(const void* document, std::size_t index) {
        return JsonValue(document, index, TapeView(document).type(index));
    }
    // A value from its index and its kind already in place (see JsonKeyIndex::Remembered).
    static JsonValue valueOfBits(const void* document, std::uint64_t bits) {
        JsonValue value;
        value.m_document = document;
        value.m_bits = bits;
        return value;
    }
    static constexpr std::uint64_t typeBitsOf(JsonType type) { return std::uint64_t(type) << JsonValue::kTypeShift; }
    static JsonValue value(const Element& element) {
        const auto reference = std::bit_cast<Tape>(element);
        return value(reference.doc, reference.json_index);
    }
    static bool isNull(const JsonValue& value) { return value.m_document == nullptr; }
    static const void* documentOf(const JsonValue& value) { return value.m_document; }
    static std::size_t indexOf(const JsonValue& value) { return value.index(); }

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
        return {value.m_document, TapeView(value.m_document).after(value.index()) - 1};
    }
    static std::size_t size(const JsonValue& value) { return isNull(value) ? 0 : tape(value).scope_count(); }
    template <typename Item>
    static std::size_t& indexOf(JsonTapeIterator<Item>& at) { return at.m_index; }
    template <typename Item>
    static std::pair<const void*, std::size_t> placeOf(const JsonTapeIterator<Item>& at) {
        return {at.m_document, at.m_index};
    }
};

namespace {

// The payload of a value whose kind the caller has checked: the readers' own, inlined, way to
// what get_int64, get_double and get_string give.
std::uint64_t wordOf(const JsonValue& value) {
    return TapeView(JsonTape::documentOf(value)).words[JsonTape::indexOf(value) + 1];
}

std::string_view stringOf(const JsonValue& value) {
    return TapeView(JsonTape::documentOf(value)).string(JsonTape::indexOf(value));
}

// The next entry after the value at index.
std::size_t nextAfter(const void* document, std::size_t index) {
    return TapeView(document).after(index);
}

std::string_view keyAt(const void* document, std::size_t index) {
    return TapeView(document).string(index);
}

}  // namespace

// The numbers and truth values as simdjson's element gives them: an integer also reads as
// a double, a non-negative int64 as a uint64, a uint64 up to the int64 limit as an int64.

std::optional<std::string_view> JsonValue::get_string() const {
    if (type() != JsonType::string) {
        return std::nullopt;
    }
    return TapeView(m_document).string(index());
}

std::optional<qint64> JsonValue::get_int64() const {
    switch (type()) {
    case JsonType::int64:
        return std::bit_cast<std::int64_t>(TapeView(m_document).words[index() + 1]);
    case JsonType::uint64: {
        const std::uint64_t value = TapeView(m_document).words[index() + 1];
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
        return TapeView(m_document).words[index() + 1];
    case JsonType::int64: {
        const auto value = std::bit_cast<std::int64_t>(TapeView(m_document).words[index() + 1]);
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
        return std::bit_cast<double>(TapeView(m_document).words[index() + 1]);
    case JsonType::int64:
        return double(std::bit_cast<std::int64_t>(TapeView(m_document).words[index() + 1]));
    case JsonType::uint64:
        return double(TapeView(m_document).words[index() + 1]);
    default:
        return std::nullopt;
    }
}

std::optional<bool> JsonValue::get_bool() const {
    if (type() != JsonType::boolean) {
        return std::nullopt;
    }
    return TapeView(m_document).tag(index()) == 't';
}

std::optional<JsonObject> JsonValue::get_object() const {
    if (type() != JsonType::object) {
        return std::nullopt;
    }
    return JsonObject(*this);
}

std::optional<JsonArray> JsonValue::get_array() const {
    if (type() != JsonType::array) {
        return std::nullopt;
    }
    return JsonArray(*this);
}

JsonValue JsonValue::operator[](std::string_view key) const {
    const auto object = get_object();
    return object ? (*object)[key] : JsonValue();
}

template <>
JsonValue JsonTapeIterator<JsonValue>::operator*() const {
    const auto [document, index] = JsonTape::placeOf(*this);
    return JsonTape::value(document, index);
}

template <>
JsonTapeIterator<JsonValue>& JsonTapeIterator<JsonValue>::operator++() {
    const auto [document, index] = JsonTape::placeOf(*this);
    JsonTape::indexOf(*this) = nextAfter(document, index);
    return *this;
}

template <>
JsonMember JsonTapeIterator<JsonMember>::operator*() const {
    const auto [document, index] = JsonTape::placeOf(*this);
    return {keyAt(document, index), JsonTape::value(document, index + 1)};
}

template <>
JsonTapeIterator<JsonMember>& JsonTapeIterator<JsonMember>::operator++() {
    const auto [document, index] = JsonTape::placeOf(*this);
    JsonTape::indexOf(*this) = nextAfter(document, index + 1);
    return *this;
}

JsonObject::iterator JsonObject::begin() const {
    return JsonTape::begin<JsonMember>(m_value);
}

JsonObject::iterator JsonObject::end() const {
    return JsonTape::end<JsonMember>(m_value);
}

std::size_t JsonObject::size() const {
    return JsonTape::size(m_value);
}

std::optional<JsonValue> JsonObject::find(std::string_view key) const {
    if (JsonTape::isNull(m_value)) {
        return std::nullopt;
    }
    // The members walked on the tape itself: keys and the words that skip each value.
    const void* const document = JsonTape::documentOf(m_value);
    const TapeView tape(document);
    const std::size_t end = tape.after(JsonTape::indexOf(m_value)) - 1;
    // Keys of up to eight bytes (ids, "ordinal") compare as one word, without a call.
    const bool shortKey = key.size() <= 8;
    const std::uint64_t keyHead = shortKey ? headOf(key.data(), key.size()) : 0;
    for (std::size_t index = JsonTape::indexOf(m_value) + 1; index < end; index = tape.after(index + 1)) {
        const std::string_view name = tape.string(index);
        if (name.size() != key.size()) {
            continue;
        }
        if (shortKey ? paddedHeadOf(name.data(), std::uint32_t(name.size())) == keyHead : name == key) {
            return JsonTape::value(document, index + 1);
        }
    }
    return std::nullopt;
}

JsonArray::iterator JsonArray::begin() const {
    return JsonTape::begin<JsonValue>(m_value);
}

JsonArray::iterator JsonArray::end() const {
    return JsonTape::end<JsonValue>(m_value);
}

std::size_t JsonArray::size() const {
    return JsonTape::size(m_value);
}

// ---------------------------------------------------------------------------------------
// Parsing

struct JsonDocument::Parser {
    simdjson::dom::parser dom;
};

namespace {

// The parsers kept for the usual payloads: as many as the board's fetches decode at once,
// none grown past this.
constexpr std::size_t kKeptParserCapacity = 16 * 1024 * 1024;
constexpr std::size_t kKeptParsers = 3;
// One more is kept for the largest payloads (a history of thousands of tickets), which a
// fresh parser would make pay for all its memory anew on every fetch, its cost growing
// faster than the payload. Past this nothing is kept: the memory of one payload that
// large is given back.
constexpr std::size_t kKeptLargeParserCapacity = 64 * 1024 * 1024;

struct SpareParsers {
    std::mutex mutex;
    std::vector<std::unique_ptr<JsonDocument::Parser>> parsers;
};

SpareParsers& spareParsers() {
    // Never destroyed: a document may still be released while the process ends.
    static SpareParsers* const spare = new SpareParsers;
    return *spare;
}

// The smallest kept parser with room for size bytes, else the largest (it grows less), else
// a new one.
std::unique_ptr<JsonDocument::Parser> takeParser(std::size_t size) {
    SpareParsers& spare = spareParsers();
    const std::lock_guard lock(spare.mutex);
    auto& kept = spare.parsers;
    if (kept.empty()) {
        return std::make_unique<JsonDocument::Parser>();
    }
    const auto better = [size](const std::unique_ptr<JsonDocument::Parser>& a,
                               const std::unique_ptr<JsonDocument::Parser>& b) {
        const std::size_t first = a->dom.capacity();
        const std::size_t second = b->dom.capacity();
        if ((first >= size) != (second >= size)) {
            return first >= size;
        }
        return first >= size ? first < second : first > second;
    };
    const auto chosen = std::min_element(kept.begin(), kept.end(), better);
    std::unique_ptr<JsonDocument::Parser> parser = std::move(*chosen);
    kept.erase(chosen);
    return parser;
}

// A parser kept is taken out of `parser`; one that is too large, or past the number kept,
// stays there for its owner to free (of two large ones, the larger is kept).
void keepParser(std::unique_ptr<JsonDocument::Parser>& parser) {
    if (!parser || parser->dom.capacity() > kKeptLargeParserCapacity) {
        return;
    }
    const auto isLarge = [](const std::unique_ptr<JsonDocument::Parser>& kept) {
        return kept->dom.capacity() > kKeptParserCapacity;
    };
    SpareParsers& spare = spareParsers();
    const std::lock_guard lock(spare.mutex);
    auto& kept = spare.parsers;
    if (!isLarge(parser)) {
        if (std::size_t(std::count_if(kept.begin(), kept.end(), [&](const auto& p) { return !isLarge(p); }))
            < kKeptParsers) {
            kept.push_back(std::move(parser));
        }
        return;
    }
    const auto large = std::find_if(kept.begin(), kept.end(), isLarge);
    if (large == kept.end()) {
        kept.push_back(std::move(parser));
    } else if ((*large)->dom.capacity() < parser->dom.capacity()) {
        std::swap(*large, parser);
    }
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementEscape = "\\ufffd";

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of the escape "\uXXXX" at text[at], or -1 when none stands there.
int escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

// The length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes there are
// not one; `skip` is then the length of the ill-formed part to replace by one U+FFFD (its
// maximal subpart, as Unicode recommends).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at, std::size_t& skip) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        skip = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const bool fits = at + i < text.size() && byte(at + i) >= (i == 1 ? low : 0x80)
                          && byte(at + i) <= (i == 1 ? high : 0xBF);
        if (!fits) {
            skip = i;
            return 0;
        }
    }
    return length;
}

// The text with every byte sequence that is not UTF-8 and every \u escape of a lone
// surrogate replaced by U+FFFD; none when it holds neither.
std::optional<std::string> jsonWithValidText(std::string_view text) {
    std::string out;
    bool changed = false;
    bool inString = false;
    std::size_t copied = 0;  // text before this is in out already
    const auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
        if (!changed) {
            out.reserve(text.size() + 16);
            changed = true;
        }
        out.append(text.substr(copied, at - copied));
        out.append(with);
        copied = at + length;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t skip = 0;
            const std::size_t length = utf8SequenceLength(text, i, skip);
            if (length > 0) {
                i += length;
            } else {
                replace(i, skip, kReplacementUtf8);
                i += skip;
            }
        } else if (!inString) {
            inString = c == '"';
            ++i;
        } else if (c == '"') {
            inString = false;
            ++i;
        } else if (c != '\\') {
            ++i;
        } else if (const int unit = escapedUnit(text, i); unit >= 0xD800 && unit <= 0xDFFF) {
            const int next = escapedUnit(text, i + 6);
            if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                i += 12;  // a pair
            } else {
                replace(i, 6, kReplacementEscape);
                i += 6;
            }
        } else {
            // Any other escape, "\"" included, stays as it is.
            i += 2;
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

JsonDocument::JsonDocument(std::unique_ptr<Parser> parser, JsonValue root)
    : m_parser(std::move(parser)), m_root(root) {}

JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

JsonDocument::~JsonDocument() {
    // Values point into the parser's buffers, so a parser serves one live document at a
    // time; once that is gone, the thread that let it go may parse into it again.
    keepParser(m_parser);
}

std::expected<JsonDocument, JsonError> parseJsonText(std::string_view text, bool padded,
                                                     JsonInvalidText invalidText);

// padded: text is followed by simdjson's padding, which it may read, so it parses the text
// where it lies instead of copying it into a padded buffer of its own.
std::expected<JsonDocument, JsonError> parseJsonText(std::string_view text, bool padded,
                                                     JsonInvalidText invalidText) {
    // An empty view may carry a null pointer, which the parser must never be handed.
    if (text.data() == nullptr) {
        text = std::string_view("", 0);
        padded = false;
    }
    std::unique_ptr<JsonDocument::Parser> parser = takeParser(text.size());
    Element root;
    simdjson::error_code error = parser->dom.parse(text.data(), text.size(), !padded).get(root);
    if (error != simdjson::SUCCESS && invalidText == JsonInvalidText::replace) {
        if (const auto repaired = jsonWithValidText(text)) {
            error = parser->dom.parse(repaired->data(), repaired->size()).get(root);
        }
    }
    if (error != simdjson::SUCCESS) {
        // The parser is still good for the next document.
        keepParser(parser);
        return std::unexpected(JsonError{QString::fromLatin1(simdjson::error_message(error))});
    }
    const JsonValue value = JsonTape::value(root);
    // The inline readers' view of the document (see JsonPayload) is the parser's own.
    Q_ASSERT(JsonPayload::tapeOf(value) == TapeView(JsonTape::documentOf(value)).words
             && JsonPayload::stringsOf(value) == TapeView(JsonTape::documentOf(value)).strings);
    return JsonDocument(std::move(parser), value);
}

std::expected<JsonDocument, JsonError> parseJson(std::string_view text, JsonInvalidText invalidText) {
    return parseJsonText(text, false, invalidText);
}

std::expected<JsonDocument, JsonError> parseJson(QByteArrayView bytes, JsonInvalidText invalidText) {
    return parseJson(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())), invalidText);
}

std::expected<JsonDocument, JsonError> parseJsonInPlace(QByteArray& bytes, JsonInvalidText invalidText) {
    if (bytes.isEmpty()) {
        return parseJson(std::string_view(), invalidText);
    }
    // Bytes past the size, within the capacity, are allocated: the parser may read them.
    bytes.reserve(bytes.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return parseJsonText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), true, invalidText);
}

// ---------------------------------------------------------------------------------------
// Shared texts

namespace {

// An open-addressing table keyed by bytes and a tag (a number that tells apart values of one
// kind made in different ways: a text's transform, a list's maker). A slot holds a key's first
// and last eight bytes, its length and tag, and the value, in one cache line: keys of up to
// sixteen bytes (nearly all: ids, names, stamps) are compared and their values reached with one
// load. The document being read streams through the first-level cache and pushes the table out
// of it, so that each load the lookup waits for is a load from further away. A longer key's
// bytes are kept in a buffer of the table's own, for comparing its middle.
//
// A key's bytes must be followed by at least eight readable bytes from its start on (as the
// document's string buffer and the callers' own buffers are): its head is read in one load.
template <typename Value>
class BytesMap {
public:
    BytesMap() : m_slots(kFirstSlots), m_mask(kFirstSlots - 1) {}

    // A key as a slot keeps it: its first eight bytes (zero-padded), its last eight (none below
    // eight bytes) and its length. A key of up to sixteen bytes is all in these; the middle of a
    // longer one is read from its bytes.
    struct KeyParts {
        std::uint64_t head;
        std::uint64_t tail;
        std::uint32_t size;
    };

    [[gnu::always_inline]] static KeyParts partsOf(std::string_view key) {
        const auto size = std::uint32_t(key.size());
        return {paddedHeadOf(key.data(), size), tailOf(key.data(), key.size()), size};
    }

    // The value under key and tag; none when there is none yet. A value stays where it is
    // until the next addition.
    [[gnu::always_inline]] Value* find(std::string_view key, std::uintptr_t tag) {
        return find(partsOf(key), key.data(), tag);
    }

    // The same for a key given in parts, with its bytes (read only beyond sixteen bytes).
    [[gnu::always_inline]] Value* find(const KeyParts& key, const char* bytes, std::uintptr_t tag) {
        for (std::size_t at = std::size_t(hashOf(key, bytes, tag)) & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.head == key.head && slot.tail == key.tail && slot.size == key.size && slot.tag == tag
                && (key.size <= 16 || sameMiddle(m_bytes.data() + slot.offset, bytes, key.size))) {
                return &slot.value;
            }
            if (slot.size == kEmpty) {
                return nullptr;
            }
        }
    }

    // Whether another key may be added: the offsets of long keys' bytes are 32 bits.
    [[nodiscard]] bool hasRoom() const { return m_count < kMaxEntries; }

    // Adds value under key and tag, which holds none yet, while there is room.
    Value& add(std::string_view key, std::uintptr_t tag, Value value) {
        return add(partsOf(key), key.data(), tag, std::move(value));
    }

    Value& add(const KeyParts& key, const char* bytes, std::uintptr_t tag, Value value) {
        ++m_count;
        if (m_count * 2 > m_slots.size()) {
            grow();
        }
        Slot& slot = m_slots[freeSlot(hashOf(key, bytes, tag))];
        slot.head = key.head;
        slot.tail = key.tail;
        slot.tag = tag;
        slot.size = key.size;
        slot.offset = std::uint32_t(m_bytes.size());
        slot.value = std::move(value);
        // Only a long key's bytes are compared beyond its head and tail.
        if (key.size > 16) {
            m_bytes.append(bytes, key.size);
        }
        return slot.value;
    }

private:
    static constexpr std::size_t kFirstSlots = 256;
    // Far more than any decode holds; with keys of at most a few hundred bytes, their offsets fit
    // 32 bits.
    static constexpr std::size_t kMaxEntries = std::size_t(1) << 22;
    static constexpr std::uint32_t kEmpty = ~std::uint32_t(0);  // a size no key has

    struct alignas(64) Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::uintptr_t tag = 0;
        std::uint32_t size = kEmpty;
        std::uint32_t offset = 0;  // of a long key's bytes
        Value value{};
    };

    // A key of up to sixteen bytes hashes from what its slot keeps of it.
    static std::uint64_t shortHashOf(std::size_t size, std::uint64_t head, std::uint64_t tail, std::uintptr_t tag) {
        std::uint64_t hash = (0x9E3779B97F4A7C15ULL ^ size) + std::uint64_t(tag);
        hash = (hash ^ head) * 0xFF51AFD7ED558CCDULL;
        hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
        return hash ^ (hash >> 32);
    }

    // A longer key hashes from its first and last sixteen bytes, all of its bytes up to 32 (the
    // texts it shares are at most 64): keys alike at both ends merely share a probe sequence.
    static std::uint64_t hashOf(const KeyParts& key, const char* bytes, std::uintptr_t tag) {
        if (key.size <= 16) {
            return shortHashOf(key.size, key.head, key.tail, tag);
        }
        std::uint64_t second;
        std::uint64_t lastButOne;
        std::memcpy(&second, bytes + 8, 8);
        std::memcpy(&lastButOne, bytes + key.size - 16, 8);
        const std::uint64_t hash = ((shortHashOf(key.size, key.head, key.tail, tag)) ^ (second * 0x9E3779B97F4A7C15ULL))
                                   + lastButOne * 0xD6E8FEB86659FD93ULL;
        return hash ^ (hash >> 29);
    }

    // Whether two keys of size bytes, more than sixteen, alike in their first and last eight,
    // are alike in between: eight bytes at a time, the last eight overlapping the tail.
    static bool sameMiddle(const char* kept, const char* bytes, std::uint32_t size) {
        for (std::uint32_t i = 8; i + 8 < size; i += 8) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, kept + i, 8);
            std::memcpy(&b, bytes + i, 8);
            if (a != b) {
                return false;
            }
        }
        return true;
    }

    [[nodiscard]] std::size_t freeSlot(std::uint64_t hash) const {
        std::size_t at = std::size_t(hash) & m_mask;
        while (m_slots[at].size != kEmpty) {
            at = (at + 1) & m_mask;
        }
        return at;
    }

    void grow() {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
        m_mask = m_slots.size() - 1;
        for (Slot& moved : old) {
            if (moved.size == kEmpty) {
                continue;
            }
            const std::uint64_t hash =
                hashOf({moved.head, moved.tail, moved.size}, m_bytes.data() + moved.offset, moved.tag);
            m_slots[freeSlot(hash)] = std::move(moved);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask;
    std::size_t m_count = 0;
    std::string m_bytes;
};

// A text the table hands out thousands of times. Each copy of a QString adds one to the text's
// atomic count, and that addition cost more than the rest of the lookup: the count lies in a
// cache line of its own, and the processor holds back the stores after it until it is done. So
// the count is raised a batch at a time, and each copy handed out takes one of those counts with
// it rather than adding its own; the counts not handed out are given back when the table goes.
// The count thus never falls below the table's own one while the table lives, so that releasing
// copies (on any thread) cannot free the text early, and afterwards it is exact again. Copies
// detach as copies of a shared text do: the text counts as shared throughout, as it is.
class PrecountedText {
public:
    PrecountedText() = default;
    explicit PrecountedText(QString text) : m_text(std::move(text)) {}
    PrecountedText(PrecountedText&& other) noexcept
        : m_text(std::exchange(other.m_text, QString())), m_counts(std::exchange(other.m_counts, 0)) {}
    // What this held goes with other, which gives back its counts when it goes.
    PrecountedText& operator=(PrecountedText&& other) noexcept {
        std::swap(m_text, other.m_text);
        std::swap(m_counts, other.m_counts);
        return *this;
    }
    ~PrecountedText() {
        if (m_counts > 0) {
            m_text.data_ptr().d_ptr()->ref_.fetchAndSubOrdered(m_counts);
        }
    }

    [[gnu::always_inline]] QString copy() {
        QString::DataPointer& data = m_text.data_ptr();
        if (data.d_ptr() == nullptr) {
            return m_text;  // static or empty: not counted
        }
        if (m_counts == 0) [[unlikely]] {
            data.d_ptr()->ref_.fetchAndAddRelaxed(kBatch);
            m_counts = kBatch;
        }
        --m_counts;
        return QString(QString::DataPointer(data.d_ptr(), data.data(), data.size));
    }

private:
    // Far below the count's limit, so that the raised count cannot overflow.
    static constexpr int kBatch = 1 << 16;

    QString m_text;
    int m_counts = 0;  // taken in advance and not handed out yet
};

// With the key, one cache line (see BytesMap).
static_assert(sizeof(PrecountedText) <= 32);

// The texts of keys of up to sixteen bytes, nearly all that a decode shares (ids, names,
// counts), in slots of half a cache line: the first and last eight bytes of the key, its
// length and tag, and the text's data with the counts taken for it in advance (as
// PrecountedText takes them). Twice as many slots share the first-level cache with the
// document being read as in BytesMap, and a lookup waits on one load. The texts themselves
// are held by a list of their own, which lookups never read.
//
// Only texts whose data lies within reach of a slot's small fields are kept: one with no
// data (the empty text, a literal a transform gave) or of more than 65,535 characters is
// left to BytesMap.
class ShortTexts {
public:
    static constexpr std::size_t kMaxKeyLength = 16;

    // A key as its slot keeps it; tag tells apart the transforms (0 for none).
    struct Key {
        std::uint64_t head;
        std::uint64_t tail;
        std::uint16_t sizeAndTag;
    };

    static constexpr std::uint16_t kEmpty = 0xFFFF;  // a size no short key has

    struct alignas(32) Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        QTypedArrayData<char16_t>* data = nullptr;
        std::uint16_t sizeAndTag = kEmpty;
        std::uint16_t counts = 0;  // taken in advance and not handed out yet
        std::uint16_t offset = 0;  // of the characters from the data's start, in bytes
        std::uint16_t length = 0;
    };

    // The same head and tail as paddedHeadOf and tailOf give, in arithmetic rather than
    // branches: the lengths of the texts read one after another follow no pattern a branch
    // could learn.
    [[gnu::always_inline]] static Key keyOf(std::string_view utf8, std::uint8_t tag) {
        const auto size = std::uint32_t(utf8.size());
        const std::uint64_t whole = std::uint64_t(0) - std::uint64_t(size >= 8);  // all ones or none
        std::uint64_t first;
        std::uint64_t last;
        std::memcpy(&first, utf8.data(), 8);
        std::memcpy(&last, utf8.data() + ((size - 8) & std::uint32_t(whole)), 8);
        const std::uint64_t headMask = ((std::uint64_t(1) << ((8 * size) & 63)) - 1) | whole;
        return {first & headMask, last & whole, std::uint16_t(size | (std::uint32_t(tag) << 8))};
    }

    ShortTexts() : m_slots(kFirstSlots), m_mask(kFirstSlots - 1), m_shift(64 - std::countr_zero(kFirstSlots)) {}
    ShortTexts(const ShortTexts&) = delete;
    ShortTexts& operator=(const ShortTexts&) = delete;
    ~ShortTexts() {
        // The counts not handed out go back; the list of texts then gives back the table's own.
        for (const Slot& slot : m_slots) {
            if (slot.sizeAndTag != kEmpty && slot.counts > 0) {
                slot.data->ref_.fetchAndSubOrdered(slot.counts);
            }
        }
    }

    // The slot of key, or none. A slot stays where it is until the next addition.
    [[gnu::always_inline]] Slot* find(const Key& key) {
        for (std::size_t at = indexOf(key, m_shift);; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (((slot.head ^ key.head) | (slot.tail ^ key.tail) | std::uint64_t(slot.sizeAndTag ^ key.sizeAndTag)) == 0) {
                return &slot;
            }
            if (slot.sizeAndTag == kEmpty) {
                return nullptr;
            }
        }
    }

    // A copy of a slot's text, counted for the caller.
    [[gnu::always_inline]] static QString copyOf(Slot& slot) {
        if (slot.counts == 0) [[unlikely]] {
            takeCounts(slot);
        }
        return countedCopyOf(slot);
    }

    // The same for a slot with counts left.
    [[gnu::always_inline]] static QString countedCopyOf(Slot& slot) {
        --slot.counts;
        auto* const characters = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(slot.data) + slot.offset);
        return QString(QString::DataPointer(slot.data, characters, slot.length));
    }

    // Whether text can be kept here, and another key added.
    [[nodiscard]] bool canKeep(QString& text) const {
        QString::DataPointer& data = text.data_ptr();
        const auto offset = reinterpret_cast<const char*>(data.data()) - reinterpret_cast<const char*>(data.d_ptr());
        return m_texts.size() < kMaxEntries && data.d_ptr() != nullptr && offset >= 0 && offset <= 0xFFFF
               && data.size <= 0xFFFF;
    }

    // Keeps text, which canKeep allows, under key, which holds none yet; a copy of it for the caller.
    QString add(const Key& key, QString text) {
        if ((m_texts.size() + 1) * 2 > m_slots.size()) {
            grow();
        }
        // Held first, so that a slot never names a text nobody holds.
        m_texts.push_back(std::move(text));
        QString::DataPointer& data = m_texts.back().data_ptr();
        Slot& slot = m_slots[freeSlot(key)];
        slot.head = key.head;
        slot.tail = key.tail;
        slot.data = data.d_ptr();
        slot.sizeAndTag = key.sizeAndTag;
        slot.counts = 0;
        slot.offset = std::uint16_t(reinterpret_cast<const char*>(data.data()) - reinterpret_cast<const char*>(data.d_ptr()));
        slot.length = std::uint16_t(data.size);
        return copyOf(slot);
    }

private:
    static constexpr std::size_t kFirstSlots = 512;
    static constexpr std::size_t kMaxEntries = std::size_t(1) << 22;
    // Far below the count's limit, so that the raised count cannot overflow; fits the slot's field.
    static constexpr std::uint16_t kBatch = 0x8000;

    static_assert(sizeof(Slot) == 32);

    // Two products side by side, and their top bits: a short chain before the slot's load.
    [[gnu::always_inline]] static std::size_t indexOf(const Key& key, int shift) {
        const std::uint64_t hash = ((key.head ^ key.sizeAndTag) * 0x9E3779B97F4A7C15ULL) ^ (key.tail * 0xC4CEB9FE1A85EC53ULL);
        return std::size_t(hash >> shift);
    }

    [[gnu::noinline]] static void takeCounts(Slot& slot) {
        slot.data->ref_.fetchAndAddRelaxed(kBatch);
        slot.counts = kBatch;
    }

    [[nodiscard]] std::size_t freeSlot(const Key& key) const {
        std::size_t at = indexOf(key, m_shift);
        while (m_slots[at].sizeAndTag != kEmpty) {
            at = (at + 1) & m_mask;
        }
        return at;
    }

    void grow() {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
        m_mask = m_slots.size() - 1;
        --m_shift;
        for (const Slot& moved : old) {
            if (moved.sizeAndTag != kEmpty) {
                m_slots[freeSlot({moved.head, moved.tail, moved.sizeAndTag})] = moved;
            }
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask;
    int m_shift;  // 64 less the bits of a slot's index
    std::vector<QString> m_texts;
};

}  // namespace

class JsonTextSharing::Table {
public:
    // Longer strings (notes, addresses) rarely repeat; they are converted as they come.
    static constexpr std::size_t kMaxSharedLength = 64;

    using Transform = QString (*)(const QString&);
    using ListMaker = QList<QString> (*)(const JsonValue&);

    // The slot of a short text already kept, untransformed or with the first transform asked
    // for; none for anything else, which text then finds or makes. The usual reading, inline.
    [[gnu::always_inline]] ShortTexts::Slot* foundShortText(std::string_view utf8, Transform transform) {
        if (utf8.size() > ShortTexts::kMaxKeyLength || (transform != nullptr && transform != m_firstTransform)) {
            return nullptr;
        }
        return m_shortTexts.find(ShortTexts::keyOf(utf8, transform == nullptr ? 0 : 1));
    }

    // The text of utf8, transformed when a transform is given: made once per distinct text and
    // transform.
    QString text(std::string_view utf8, Transform transform) {
        if (utf8.size() <= ShortTexts::kMaxKeyLength) {
            const std::uint8_t tag = transform == nullptr ? 0 : tagOf(transform);
            if (tag != kNoTag) {
                const ShortTexts::Key key = ShortTexts::keyOf(utf8, tag);
                if (ShortTexts::Slot* found = m_shortTexts.find(key)) {
                    return ShortTexts::copyOf(*found);
                }
                return addShortText(utf8, transform, key);
            }
        }
        if (PrecountedText* found = m_texts.find(utf8, reinterpret_cast<std::uintptr_t>(transform))) {
            return found->copy();
        }
        return addText(utf8, transform);
    }

    using ListKey = BytesMap<QList<QString>>::KeyParts;

    // key spells out the list's elements (in parts, with its bytes: see BytesMap); make builds
    // the list from the array itself.
    [[gnu::always_inline]] QList<QString> list(const ListKey& key, const char* bytes, const JsonValue& array,
                                               ListMaker make) {
        if (const QList<QString>* found = m_lists.find(key, bytes, reinterpret_cast<std::uintptr_t>(make))) {
            return *found;
        }
        return addList(key, bytes, array, make);
    }

private:
    static constexpr std::uint8_t kNoTag = 0xFF;

    [[gnu::noinline]] QList<QString> addList(const ListKey& key, const char* bytes, const JsonValue& array,
                                             ListMaker make) {
        if (!m_lists.hasRoom()) {
            return make(array);
        }
        return m_lists.add(key, bytes, reinterpret_cast<std::uintptr_t>(make), make(array));
    }

    // The short tag of a transform, given in the order transforms come; kNoTag once they run out.
    std::uint8_t tagOf(Transform transform) {
        if (m_firstTransform == nullptr) {
            m_firstTransform = transform;
        }
        if (transform == m_firstTransform) {
            return 1;
        }
        for (std::size_t i = 0; i < m_otherTransforms.size(); ++i) {
            if (m_otherTransforms[i] == nullptr) {
                m_otherTransforms[i] = transform;
            }
            if (m_otherTransforms[i] == transform) {
                return std::uint8_t(i + 2);
            }
        }
        return kNoTag;
    }

    // A text the short table has not got: a text it cannot keep is in BytesMap.
    [[gnu::noinline]] QString addShortText(std::string_view utf8, Transform transform, const ShortTexts::Key& key) {
        const auto tag = reinterpret_cast<std::uintptr_t>(transform);
        if (PrecountedText* found = m_texts.find(utf8, tag)) {
            return found->copy();
        }
        QString made = transform ? transform(text(utf8, nullptr)) : toQString(utf8);
        if (m_shortTexts.canKeep(made)) {
            return m_shortTexts.add(key, std::move(made));
        }
        if (!m_texts.hasRoom()) {
            return made;
        }
        return m_texts.add(utf8, tag, PrecountedText(std::move(made))).copy();
    }

    // A transformed text is made from the plain one, which it then shares when the transform
    // leaves the text as it is.
    [[gnu::noinline]] QString addText(std::string_view utf8, Transform transform) {
        if (!m_texts.hasRoom()) {
            return transform ? transform(toQString(utf8)) : toQString(utf8);
        }
        QString made = transform ? transform(text(utf8, nullptr)) : toQString(utf8);
        return m_texts.add(utf8, reinterpret_cast<std::uintptr_t>(transform), PrecountedText(std::move(made))).copy();
    }

    ShortTexts m_shortTexts;
    // Transforms by their short tags: the first (1), looked for inline, and the others from 2 up.
    Transform m_firstTransform = nullptr;
    std::array<Transform, 253> m_otherTransforms{};
    BytesMap<PrecountedText> m_texts;
    BytesMap<QList<QString>> m_lists;
};

namespace {

thread_local JsonTextSharing::Table* t_sharedTexts = nullptr;

}  // namespace

JsonTextSharing::JsonTextSharing() {
    if (t_sharedTexts == nullptr) {
        m_table = std::make_unique<Table>();
        t_sharedTexts = m_table.get();
    }
}

JsonTextSharing::~JsonTextSharing() {
    if (m_table) {
        t_sharedTexts = nullptr;
    }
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

std::optional<JsonObject> asObject(const JsonValue& value) {
    return value.get_object();
}

std::optional<JsonArray> asArray(const JsonValue& value) {
    return value.get_array();
}

std::optional<QString> asString(const JsonValue& value) {
    const auto text = value.get_string();
    if (!text) {
        return std::nullopt;
    }
    return toQString(*text);
}

QByteArray toJsonText(const JsonValue& value) {
    JsonWriter writer;
    writer.value(value);
    return writer.toByteArray();
}

// ---------------------------------------------------------------------------------------
// Reading many keys in one pass

namespace {

// The longest key a member order remembers: its length word and bytes fill two blocks of 16.
constexpr std::uint32_t kRememberedKeyBytes = 28;
static_assert(simdjson::SIMDJSON_PADDING >= 32);

// Whether two keys of one size above sixteen bytes agree between their head and tail.
bool middleEquals(const char* a, const char* b, std::size_t size) {
    if (size > 32) {
        return std::memcmp(a + 8, b + 8, size - 16) == 0;
    }
    // The words at 8 and at size - 16 cover the middle of keys of up to 32 bytes.
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + 8, 8);
    std::memcpy(&y, b + 8, 8);
    if (x != y) {
        return false;
    }
    std::memcpy(&x, a + size - 16, 8);
    std::memcpy(&y, b + size - 16, 8);
    return x == y;
}

}  // namespace

JsonKeyIndex::JsonKeyIndex(std::span<const std::string_view> keys) : m_keyCount(keys.size()) {
    Q_ASSERT(keys.size() <= 64);
    // From a table four times the keys up, the first multiplier that maps no two keys to
    // one slot; a few dozen keys find one at once.
    for (int bits = 3;; ++bits) {
        if ((std::size_t(1) << bits) < keys.size() * 4) {
            continue;
        }
        std::uint64_t multiplier = 0xD6E8FEB86659FD93ULL;
        for (int attempt = 0; attempt < 256; ++attempt, multiplier += 0x9E3779B97F4A7C16ULL) {
            m_multiplier = multiplier | 1;
            m_shift = 64 - bits;
            m_slots.assign(std::size_t(1) << bits, Slot{});
            bool clash = false;
            for (std::size_t i = 0; i < keys.size() && !clash; ++i) {
                const std::string_view key = keys[i];
                const std::uint64_t head = headOf(key.data(), key.size());
                const std::uint64_t tail = tailOf(key.data(), key.size());
                Slot& slot = m_slots[slotOf(key.size(), head, tail)];
                clash = slot.index >= 0;
                slot = {head, tail, std::uint32_t(key.size()), int(i), key.data()};
            }
            if (!clash) {
                return;
            }
        }
    }
}



int JsonKeyIndex::lookUp(const char* key, std::uint32_t size) const {
    const std::uint64_t head = paddedHeadOf(key, size);
    const std::uint64_t tail = tailOf(key, size);
    const Slot& slot = m_slots[slotOf(size, head, tail)];
    // Head and tail cover keys of up to sixteen bytes; longer ones compare their middle.
    return slot.head == head && slot.tail == tail && slot.size == size
                   && (size <= 16 || middleEquals(slot.key, key, size))
               ? slot.index
               : int(m_keyCount);
}

void JsonKeyIndex::remember(MemberOrder& order, std::size_t place, const char* key, std::uint32_t size,
                            int found) const {
    Remembered& remembered = order[place];
    const Remembered before = remembered;
    remembered = Remembered{};
    remembered.index = std::int16_t(found);
    if (size <= kRememberedKeyBytes) {
        // The length word and the key, as they lie before and at key.
        std::memcpy(remembered.bytes.data(), key - sizeof size, sizeof size + size);
        const std::uint32_t counted = std::uint32_t(sizeof size) + size;
        remembered.ignored = counted > 16 ? 0x10000 : counted == 16 ? 0 : (0xFFFFU << counted) & 0xFFFF;
        remembered.ignoredLate = counted <= 16 ? 0xFFFF : std::uint16_t(0xFFFF << (counted - 16));
    }
    // A key too long to be remembered keeps its place in the list, which the places after it
    // need. Only a key of another place in the list changes where they write and what they
    // find filled.
    if (before.index == remembered.index) {
        remembered.offset = before.offset;
        remembered.filledUpTo = before.filledUpTo;
        return;
    }
    // The places before this one are as they were.
    std::uint64_t seen = place > 0 ? order[place - 1].filledUpTo : 0;  // the keys' places in the list, as bits
    bool spareSeen = false;  // the same for the spare place of 64 keys, which has no bit
    for (std::size_t earlier = 0; earlier < place && m_keyCount >= 64; ++earlier) {
        spareSeen = spareSeen || order[earlier].index >= 64;
    }
    const auto sink = std::uint16_t((m_keyCount + 1) * sizeof(JsonValue));
    for (std::size_t later = place; later < order.size(); ++later) {
        Remembered& at = order[later];
        if (at.index >= 0) {
            const auto listed = std::size_t(at.index);
            const std::uint64_t bit = listed < 64 ? std::uint64_t(1) << listed : 0;
            const bool again = listed < 64 ? (seen & bit) != 0 : spareSeen;
            at.offset = again ? sink : std::uint16_t(listed * sizeof(JsonValue));
            seen |= bit;
            spareSeen = spareSeen || listed >= 64;
        }
        at.filledUpTo = seen;
    }
}

void JsonKeyIndex::read(const JsonValue& object, std::span<JsonValue> values, MemberOrder& order) const {
    Q_ASSERT(values.size() == m_keyCount + 2);
    JsonValue* const out = values.data();
    // The places filled (a null member included) are kept as bits, which spares the loop a
    // load per member; the places left are made null after it. Only a list of 64 keys has no
    // bit for its spare place, which is then made null first and tested itself.
    std::uint64_t filled = 0;
    const bool spareHasBit = m_keyCount < 64;
    if (!spareHasBit) {
        out[m_keyCount] = JsonValue();
    }
    if (object.type() == JsonType::object) {
        filled = readMembers(object, out, order);
    }
    const std::uint64_t places = spareHasBit ? (std::uint64_t(2) << m_keyCount) - 1 : ~std::uint64_t(0);
    for (std::uint64_t open = places & ~filled; open != 0; open &= open - 1) {
        out[std::countr_zero(open)] = JsonValue();
    }
}

namespace {

// One member as the loop reads it from the tape: its key in the string buffer and its value's
// word.
struct TapeMember {
    const char* key;
    std::uint32_t size;
    std::uint64_t valueWord;
    std::uint8_t tag;
};

// The key's length word in the string buffer, and a hint for the words and bytes a page ahead.
[[gnu::always_inline]] inline const std::uint8_t* keyBytesAt(const std::uint64_t* words, const std::uint8_t* strings,
                                                      std::size_t index) {
    const std::uint8_t* at = strings + (words[index] & simdjson::internal::JSON_VALUE_MASK);
    readAhead(words + index);
    readAhead(at);
    return at;
}

[[gnu::always_inline]] inline TapeMember memberAt(const std::uint64_t* words, const std::uint8_t* strings,
                                                  std::size_t index) {
    const std::uint8_t* at = keyBytesAt(words, strings, index);
    TapeMember member{};
    std::memcpy(&member.size, at, sizeof member.size);
    member.key = reinterpret_cast<const char*>(at + sizeof member.size);
    member.valueWord = words[index + 1];
    member.tag = std::uint8_t(member.valueWord >> 56);
    return member;
}

// Whether the key whose length word is at `at` is the remembered one: the length and the
// bytes compared as blocks of 16, the bytes past the key left out. Reading past a short key
// stays inside the string buffer (see paddedHeadOf and kRememberedKeyBytes).
[[gnu::always_inline]] inline bool isRemembered(const JsonKeyIndex::Remembered& remembered, const std::uint8_t* at) {
#ifdef KDS_SSE2_KEYS
    const auto same = [&](std::size_t block) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * block));
        const __m128i wanted = _mm_load_si128(reinterpret_cast<const __m128i*>(remembered.bytes.data() + 16 * block));
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    };
    // Most keys are short, and are told by the first block alone; a long one's bit 16 sends it
    // on to the second.
    const unsigned first = same(0) | remembered.ignored;
    if (first == 0xFFFF) [[likely]] {
        return true;
    }
    return first == 0x1FFFF && (same(1) | remembered.ignoredLate) == 0xFFFF;
#else
    std::uint32_t size = 0;
    std::memcpy(&size, remembered.bytes.data(), sizeof size);
    return size <= kRememberedKeyBytes && std::memcmp(at, remembered.bytes.data(), sizeof size + size) == 0;
#endif
}

// For each tape tag, the bits of a JsonValue of that kind less its index, plus one: added to
// a member's key's index, they make the member's value.
constexpr std::array<std::uint64_t, 256> kValueBitsOfTag = [] {
    std::array<std::uint64_t, 256> bits{};
    for (std::size_t tag = 0; tag < bits.size(); ++tag) {
        bits[tag] = JsonTape::typeBitsOf(kTypeOfTag[tag]) + 1;
    }
    return bits;
}();

// The tags of the values that take as many words as one of this tag: none for an object or
// a list, whose next member's index is in its word.
constexpr std::uint64_t sameStepTagsOf(std::uint8_t tag) {
    if (((kOneWordTags >> (tag & 63)) & 1) != 0) {
        return kOneWordTags;
    }
    if (((kNumberTags >> (tag & 63)) & 1) != 0) {
        return kNumberTags;
    }
    return 0;
}

// Where a walk over an object's members stands.
struct MemberWalk {
    const void* document;
    const std::uint64_t* words;
    const std::uint8_t* strings;
    std::size_t end;  // the index of the object's closing word
    JsonValue* out;
    std::size_t index;  // of the next member's key
    JsonKeyIndex::Remembered* remembered;  // what the next member's place held last time
    std::uint64_t filled = 0;  // the places filled, as bits (those below 64)
};

// Fills the place found with the member whose value is at valueIndex, unless a member filled
// it before: the first of duplicate keys counts, as in jsonField. Members of other keys fill
// the spare place, which has a bit of its own in lists of fewer than 64 keys.
[[gnu::always_inline]] inline void fillPlace(const void* document, JsonValue* out, std::uint64_t& filled, int found,
                                             std::size_t valueIndex, std::uint8_t tag) {
    const JsonValue value = JsonTape::value(document, valueIndex, kTypeOfTag[tag]);
    if (found < 64) {
        const std::uint64_t bit = std::uint64_t(1) << found;
        if ((filled & bit) == 0) {
            filled |= bit;
            out[found] = value;
        }
    } else if (JsonTape::isNull(out[found])) {
        out[found] = value;
    }
}

// Walks on while each member's key is the one remembered at its place, which is nearly
// always; stops at the first that is not, or at the object's end. It calls nothing, so that
// all it keeps stays in registers (a call would leave the loop few of them). Where the member
// writes, the places filled and, when the value takes as many words as the one met there last
// time, the next member's index come from what is remembered; only a value of another length,
// or an object or a list, is told by its tag.
[[gnu::noinline]] void walkRememberedMembers(MemberWalk& walk) {
    const void* const document = walk.document;
    const std::uint64_t* const words = walk.words;
    const std::uint8_t* const strings = walk.strings;
    const std::size_t end = walk.end;
    auto* const out = reinterpret_cast<std::byte*>(walk.out);
    std::size_t index = walk.index;
    JsonKeyIndex::Remembered* const first = walk.remembered;
    JsonKeyIndex::Remembered* remembered = first;
    while (index < end) {
        if (!isRemembered(*remembered, keyBytesAt(words, strings, index))) {
            break;
        }
        const std::uint64_t valueWord = words[index + 1];
        const auto tag = std::uint8_t(valueWord >> 56);
        std::size_t next = index + remembered->step;
        if (((remembered->sameStepTags >> (tag & 63)) & 1) == 0) [[unlikely]] {
            next = nextMemberAt(index + 1, valueWord, tag);
            remembered->sameStepTags = sameStepTagsOf(tag);
            remembered->step = std::uint16_t(next - index);
        }
        *reinterpret_cast<JsonValue*>(out + remembered->offset)
            = JsonTape::valueOfBits(document, index + kValueBitsOfTag[tag]);
        ++remembered;
        index = next;
    }
    if (remembered != first) {
        walk.filled |= remembered[-1].filledUpTo;
    }
    walk.index = index;
    walk.remembered = remembered;
}

}  // namespace

std::uint64_t JsonKeyIndex::readMembers(const JsonValue& object, JsonValue* out, MemberOrder& order) const {
    // The loop every record's every member passes through: the tape read by hand, the key
    // compared with the one its place held last time; the table only when that differs.
    const void* const document = JsonTape::documentOf(object);
    const TapeView tape(document);
    MemberWalk walk{document,
                    tape.words,
                    tape.strings,
                    std::size_t(std::uint32_t(tape.words[JsonTape::indexOf(object)])) - 1,
                    out,
                    JsonTape::indexOf(object) + 1,
                    order.data()};
    // The place after the last remembered one matches no key; a miss there is looked up
    // without being remembered.
    Remembered* const unremembered = order.data() + kRememberedPlaces;
    for (;;) {
        walkRememberedMembers(walk);
        if (walk.index >= walk.end) {
            return walk.filled;
        }
        const TapeMember member = memberAt(walk.words, walk.strings, walk.index);
        const int found = lookUp(member.key, member.size);
        if (walk.remembered != unremembered) {
            remember(order, std::size_t(walk.remembered - order.data()), member.key, member.size, found);
            ++walk.remembered;
        }
        fillPlace(walk.document, walk.out, walk.filled, found, walk.index + 1, member.tag);
        walk.index = nextMemberAt(walk.index + 1, member.valueWord, member.tag);
    }
}

// ---------------------------------------------------------------------------------------
// Text forms

QString formatRealText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    }
    if (value == 0) {
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    }
    char buffer[400];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        // Shortest round-trip digits in positional form.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        std::string text(buffer, end);
        if (text.find('.') == std::string::npos) {
            text += ".0";
        }
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string text(buffer, end);
    // "1.5e-07" becomes "1.5e-7".
    const size_t e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size()) {
        size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0') {
            text.erase(digits, 1);
        }
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString jsonTextForm(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::int64:
        return QString::number(*value.get_int64());
    case JsonType::uint64:
        return QString::number(*value.get_uint64());
    case JsonType::real:
        return formatRealText(*value.get_double());
    case JsonType::string:
        return toQString(*value.get_string());
    case JsonType::boolean:
        return *value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonType::null:
        return QStringLiteral("null");
    case JsonType::array: {
        QString text = QStringLiteral("[");
        bool first = true;
        const JsonArray array = *value.get_array();
        for (const JsonValue child : array) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            first = false;
            text += jsonTextForm(child);
        }
        return text + u']';
    }
    case JsonType::object: {
        QString text = QStringLiteral("{");
        bool first = true;
        const JsonObject object = *value.get_object();
        for (const auto member : object) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            first = false;
            text += toQString(member.key) + QStringLiteral(": ") + jsonTextForm(member.value);
        }
        return text + u'}';
    }
    }
    return {};
}

bool hasTextForm(const JsonValue& value, std::string_view text) {
    switch (value.type()) {
    case JsonType::null:
        return false;
    case JsonType::string:
        return stringOf(value) == text;
    case JsonType::int64: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, std::bit_cast<std::int64_t>(wordOf(value))).ptr;
        return std::string_view(digits, std::size_t(end - digits)) == text;
    }
    default:
        return jsonTextForm(value) == QLatin1StringView(text.data(), qsizetype(text.size()));
    }
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The blanks QStringView::trimmed takes away, as far as they are ASCII.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x7f) {
            return false;
        }
    }
    return true;
}

std::string_view trimmedAscii(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The ASCII of a trimmed text, or none when it holds anything else.
std::optional<std::string> asciiOf(QStringView text) {
    const QStringView trimmed = text.trimmed();
    std::string ascii;
    ascii.reserve(static_cast<size_t>(trimmed.size()));
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7f) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    return ascii;
}

// Both take trimmed ASCII.
std::optional<qint64> parseIntAscii(std::string_view ascii) {
    if (ascii.empty()) {
        return std::nullopt;
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || !isDigit(*begin)) {
            return std::nullopt;
        }
    }
    qint64 value = 0;
    const auto [ptr, error] = std::from_chars(begin, end, value, 10);
    if (error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseRealAscii(std::string_view ascii) {
    if (ascii.empty()) {
        return std::nullopt;
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    const char* digits = begin;
    if (*digits == '+' || *digits == '-') {
        ++digits;
    }
    // from_chars also reads "inf" and "nan", which are no numbers here.
    if (digits == end || !(isDigit(*digits) || *digits == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [ptr, error] = std::from_chars(*begin == '+' ? begin + 1 : begin, end, value);
    if (error != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<qint64> parseIntText(QStringView text) {
    const auto ascii = asciiOf(text);
    return ascii ? parseIntAscii(*ascii) : std::nullopt;
}

std::optional<qint64> parseIntText(std::string_view utf8) {
    // The usual id: nothing but digits, too few to overflow.
    if (!utf8.empty() && utf8.size() <= 18) {
        qint64 value = 0;
        bool digits = true;
        for (const char c : utf8) {
            if (!isDigit(c)) {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (digits) {
            return value;
        }
    }
    // Blanks beyond ASCII (a no-break space) are trimmed as QString trims them.
    if (!isAscii(utf8)) {
        return parseIntText(QStringView(toQString(utf8)));
    }
    return parseIntAscii(trimmedAscii(utf8));
}

std::optional<double> parseRealText(QStringView text) {
    const auto ascii = asciiOf(text);
    return ascii ? parseRealAscii(*ascii) : std::nullopt;
}

std::optional<double> parseRealText(std::string_view utf8) {
    if (!isAscii(utf8)) {
        return parseRealText(QStringView(toQString(utf8)));
    }
    return parseRealAscii(trimmedAscii(utf8));
}

// ---------------------------------------------------------------------------------------
// Lenient readers

std::optional<QString> readText(const JsonValue& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    return jsonTextForm(value);
}

namespace {

// Everything but a short string already shared while a table lives: out of the way of that,
// the usual case.
[[gnu::noinline]] std::optional<QString> readSharedTextOtherwise(const JsonValue& value,
                                                                 QString (*transform)(const QString&),
                                                                 JsonTextSharing::Table* table) {
    const auto plain = [&](QString text) { return transform ? transform(text) : text; };
    if (table == nullptr) {
        if (value.is_null()) {
            return std::nullopt;
        }
        return plain(jsonTextForm(value));
    }
    const auto shared = [&](std::string_view utf8) { return table->text(utf8, transform); };
    switch (value.type()) {
    case JsonType::null:
        return std::nullopt;
    case JsonType::string: {
        const std::string_view utf8 = stringOf(value);
        if (utf8.size() <= JsonTextSharing::Table::kMaxSharedLength) {
            return shared(utf8);
        }
        return plain(toQString(utf8));
    }
    case JsonType::int64: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, std::bit_cast<std::int64_t>(wordOf(value))).ptr;
        return shared(std::string_view(digits, std::size_t(end - digits)));
    }
    default:
        return plain(jsonTextForm(value));
    }
}

// Once a batch: a call of the same kind as the one above, so that the copies in between keep
// nothing across a call.
[[gnu::noinline]] std::optional<QString> sharedTextTakingCounts(ShortTexts::Slot& slot) {
    return ShortTexts::copyOf(slot);
}

// A short string already shared, the usual case, without a call; everything else out of line.
// Inline in both readers, so that the plain one, the more often read, asks nothing about a
// transform.
[[gnu::always_inline]] inline std::optional<QString> sharedTextOf(const JsonValue& value,
                                                                  QString (*transform)(const QString&)) {
    JsonTextSharing::Table* const table = t_sharedTexts;
    if (table != nullptr && value.type() == JsonType::string) {
        if (ShortTexts::Slot* const found = table->foundShortText(stringOf(value), transform)) {
            if (found->counts != 0) [[likely]] {
                return ShortTexts::countedCopyOf(*found);
            }
            return sharedTextTakingCounts(*found);
        }
    }
    return readSharedTextOtherwise(value, transform, table);
}

}  // namespace

std::optional<QString> readSharedText(const JsonValue& value) {
    return sharedTextOf(value, nullptr);
}

std::optional<QString> readSharedText(const JsonValue& value, QString (*transform)(const QString&)) {
    return sharedTextOf(value, transform);
}

QList<QString> readSharedList(const JsonValue& array, QList<QString> (*make)(const JsonValue&)) {
    JsonTextSharing::Table* const table = t_sharedTexts;
    if (table == nullptr || !array.is_array()) {
        return make(array);
    }
    // The key spells each element: its kind, and a string's length (a byte) and bytes or an
    // integer's value; a list with other kinds of elements, or longer, is made afresh.
    const TapeView tape(JsonTape::documentOf(array));
    const std::size_t first = JsonTape::indexOf(array) + 1;
    const std::size_t end = std::size_t(std::uint32_t(tape.words[first - 1])) - 1;  // a list's opening word: past its end
    using Key = JsonTextSharing::Table::ListKey;
    if constexpr (std::endian::native == std::endian::little) {
        // The usual id list, of one short string or one integer: its key of at most sixteen
        // bytes is put together in two words, with no bytes stored and read back. Its parts
        // are those partsOf takes from the same bytes (a word's first byte is its lowest).
        if (first + 1 == end && tape.tag(first) == '"') {
            const std::string_view bytes = tape.string(first);
            if (bytes.size() <= 14) {
                const auto size = std::uint32_t(bytes.size() + 2);
                std::uint64_t low;
                std::uint64_t high;
                std::memcpy(&low, bytes.data(), 8);  // padded (see paddedHeadOf)
                std::memcpy(&high, bytes.data() + 6, 8);
                const std::uint64_t head = std::uint64_t('"') | (std::uint64_t(bytes.size()) << 8) | (low << 16);
                if (size > 8) {
                    // The key's bytes 8 to 15 are the string's 6 to 13; the last eight end the key
                    // (the shift drops what lies past it).
                    const std::uint64_t tail = size == 16 ? high : (head >> (8 * (size - 8))) | (high << (8 * (16 - size)));
                    return table->list(Key{head, tail, size}, nullptr, array, make);
                }
                const std::uint64_t shortHead = head & (~std::uint64_t(0) >> (8 * (8 - size)));
                return table->list(Key{shortHead, size == 8 ? shortHead : 0, size}, nullptr, array, make);
            }
        } else if (first + 2 == end && tape.tag(first) == 'l') {
            const std::uint64_t value = tape.words[first + 1];
            return table->list(Key{std::uint64_t('l') | (value << 8), value, 9}, nullptr, array, make);
        }
    }
    // Bytes are copied eight at a time: the document's string buffer is padded (see
    // paddedHeadOf), and the key's buffer has room for the last copy's overshoot.
    constexpr std::size_t kKeyBytes = 192;
    char buffer[kKeyBytes + 8];
    std::size_t used = 0;
    for (std::size_t at = first; at < end; at = tape.after(at)) {
        const auto tag = char(tape.tag(at));
        if (tag == '"') {
            const std::string_view bytes = tape.string(at);
            if (bytes.size() > 0xFF || used + 2 + bytes.size() > kKeyBytes) {
                return make(array);
            }
            buffer[used] = tag;
            buffer[used + 1] = char(std::uint8_t(bytes.size()));
            used += 2;
            for (std::size_t i = 0; i < bytes.size(); i += 8) {
                std::memcpy(buffer + used + i, bytes.data() + i, 8);
            }
            used += bytes.size();
        } else if (tag == 'l') {
            if (used + 1 + 8 > kKeyBytes) {
                return make(array);
            }
            buffer[used] = tag;
            std::memcpy(buffer + used + 1, &tape.words[at + 1], 8);
            used += 9;
        } else if (tag == 'n') {
            if (used + 1 > kKeyBytes) {
                return make(array);
            }
            buffer[used++] = tag;
        } else {
            return make(array);
        }
    }
    const std::string_view key(buffer, used);
    return table->list(BytesMap<QList<QString>>::partsOf(key), key.data(), array, make);
}

json_detail::IntRead json_detail::readIntParts(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::int64:
        return {std::bit_cast<std::int64_t>(wordOf(value)), true};
    case JsonType::string: {
        const std::string_view text = stringOf(value);
        if (const qint64 id = shortDigitsOf(text.data(), std::uint32_t(text.size())); id >= 0) {
            return {id, true};
        }
        const auto parsed = parseIntText(text);
        return {parsed.value_or(0), parsed.has_value()};
    }
    default:
        // Reals ("2.0"), uint64 beyond qint64, truth values, lists and objects have text
        // forms that are not whole numbers of 64 bits.
        return {0, false};
    }
}

json_detail::RealRead json_detail::readDoubleParts(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::int64:
        return {double(std::bit_cast<std::int64_t>(wordOf(value))), true};
    case JsonType::uint64:
        return {double(wordOf(value)), true};
    case JsonType::real:
        return {std::bit_cast<double>(wordOf(value)), true};
    case JsonType::string: {
        const auto parsed = parseRealText(stringOf(value));
        return {parsed.value_or(0.0), parsed.has_value()};
    }
    default:
        return {0.0, false};
    }
}

std::optional<bool> readBool(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::boolean:
        return value.get_bool();
    case JsonType::int64: {
        const qint64 number = *value.get_int64();
        if (number == 0 || number == 1) {
            return number == 1;
        }
        return std::nullopt;
    }
    case JsonType::string: {
        const QString text = toQString(*value.get_string()).trimmed();
        if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0) {
            return false;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> readText(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readText(*member) : std::nullopt;
}

std::optional<qint64> readInt(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readInt(*member) : std::nullopt;
}

std::optional<double> readDouble(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readDouble(*member) : std::nullopt;
}

std::optional<bool> readBool(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readBool(*member) : std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Writing

struct JsonWriter::Impl {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
};

JsonWriter::JsonWriter() : m_impl(std::make_unique<Impl>()) {}

JsonWriter::~JsonWriter() = default;

void JsonWriter::startObject() {
    m_impl->writer.StartObject();
}

void JsonWriter::endObject() {
    m_impl->writer.EndObject();
}

void JsonWriter::startArray() {
    m_impl->writer.StartArray();
}

void JsonWriter::endArray() {
    m_impl->writer.EndArray();
}

void JsonWriter::key(std::string_view name) {
    m_impl->writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
}

void JsonWriter::key(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    key(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void JsonWriter::null() {
    m_impl->writer.Null();
}

void JsonWriter::value(bool v) {
    m_impl->writer.Bool(v);
}

void JsonWriter::value(double v) {
    if (!std::isfinite(v)) {
        // JSON has no such numbers; RapidJSON would write nothing and break the document.
        m_impl->writer.Null();
        return;
    }
    m_impl->writer.Double(v);
}

void JsonWriter::value(std::string_view utf8) {
    m_impl->writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()), true);
}

void JsonWriter::value(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    value(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void JsonWriter::value(const JsonValue& v) {
    switch (v.type()) {
    case JsonType::int64:
        writeInt64(*v.get_int64());
        return;
    case JsonType::uint64:
        writeUint64(*v.get_uint64());
        return;
    case JsonType::real:
        value(*v.get_double());
        return;
    case JsonType::string:
        value(*v.get_string());
        return;
    case JsonType::boolean:
        value(*v.get_bool());
        return;
    case JsonType::null:
        null();
        return;
    case JsonType::array: {
        const JsonArray array = *v.get_array();
        startArray();
        for (const JsonValue child : array) {
            value(child);
        }
        endArray();
        return;
    }
    case JsonType::object: {
        const JsonObject object = *v.get_object();
        startObject();
        for (const auto member : object) {
            key(member.key);
            value(member.value);
        }
        endObject();
        return;
    }
    }
}

void JsonWriter::rawValue(std::string_view json) {
    m_impl->writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
}

bool JsonWriter::isComplete() const {
    return m_impl->writer.IsComplete();
}

QByteArray JsonWriter::toByteArray() const {
    return QByteArray(m_impl->buffer.GetString(), static_cast<qsizetype>(m_impl->buffer.GetSize()));
}

void JsonWriter::writeInt64(qint64 v) {
    m_impl->writer.Int64(v);
}

void JsonWriter::writeUint64(quint64 v) {
    m_impl->writer.Uint64(v);
}

}  // namespace kds
