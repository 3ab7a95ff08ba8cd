// The tape reader's check: a small document with every kind of value, parsed by simdjson twice and
// read once through the tape reader (json_tape.h, the handles of json.h, the key index) and once
// through simdjson's public DOM (dom::element, object and array iteration, get_string and the
// number getters), the two compared value by value. Two parses of one text lie alike, so each
// side reads a document of its own and a test may rewrite the reader's as another version of the
// library would lay it out. The tape reader reads what simdjson keeps in memory, which no header
// promises from one version to the next; a version that keeps it otherwise must stop the display
// at start-up, never put a ticket read wrongly on the board. Every read of the tape is held to the
// library's first: a place past the tape, or a string somewhere else than the library has it, is a
// difference found, not a read made.

#include "core/json/json_internal.h"

#include <simdjson.h>

#include <QString>

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kds {

namespace {

// Every kind of value, at the ends of its range and nested; escaped, non-ASCII, long and
// duplicate keys; records of one kind in changing orders, as the one-pass reads meet them.
constexpr std::string_view kLayoutSample = R"JSON({
  "id": "12345678",
  "ordinal": 3,
  "name": "Fish &amp; Chips \"large\" \\ \/ \b\f\n\r\t \u00e9\u4e2d\ud83c\udf54",
  "empty": "",
  "long": "A note longer than sixty-four bytes, which the shared texts leave to be read as it comes.",
  "int64": [0, -1, 1, 9223372036854775807, -9223372036854775808],
  "uint64": [9223372036854775808, 18446744073709551615],
  "real": [0.0, -0.0, 2.5, -1.5e-7, 1.7976931348623157e308, 5e-324, 1e21, 1E+2],
  "truth": [true, false, null],
  "nested": {"lists": [[], {}, [[{"deep": [1, "two", {"three": 3.0}]}]]], "object": {}},
  "a key well beyond twenty-eight bytes, past what a place remembers": 1,
  "esc\"aped\\key \u00e9": "x",
  "dup": 1,
  "dup": 2,
  "records": [
    {"id": "1", "qty": 2, "note": null, "flag": "1"},
    {"id": "22", "qty": 3.5, "note": "no salt", "flag": 0},
    {"qty": "4", "id": 333, "flag": true, "extra": [1], "note": "x"}
  ]
})JSON";

#define KDS_JSON_TEXT_OF(x) #x
#define KDS_JSON_VERSION_TEXT(x) KDS_JSON_TEXT_OF(x)

QString libraryVersion() {
    return QStringLiteral(KDS_JSON_VERSION_TEXT(SIMDJSON_VERSION));
}

JsonType typeOf(const simdjson::dom::element& element) {
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        return JsonType::array;
    case simdjson::dom::element_type::OBJECT:
        return JsonType::object;
    case simdjson::dom::element_type::INT64:
        return JsonType::int64;
    case simdjson::dom::element_type::UINT64:
        return JsonType::uint64;
    case simdjson::dom::element_type::DOUBLE:
        return JsonType::real;
    case simdjson::dom::element_type::STRING:
        return JsonType::string;
    case simdjson::dom::element_type::BOOL:
        return JsonType::boolean;
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return JsonType::null;
}

QString nameOf(JsonType type) {
    switch (type) {
    case JsonType::null:
        return QStringLiteral("null");
    case JsonType::boolean:
        return QStringLiteral("a truth value");
    case JsonType::int64:
        return QStringLiteral("an int64");
    case JsonType::uint64:
        return QStringLiteral("a uint64");
    case JsonType::real:
        return QStringLiteral("a double");
    case JsonType::string:
        return QStringLiteral("a string");
    case JsonType::array:
        return QStringLiteral("a list");
    case JsonType::object:
        return QStringLiteral("an object");
    }
    return {};
}

// Whether the reader's value and the library's agree: both none, or both the same value (doubles
// by their bits, so that -0.0 is not 0.0).
template <typename T, typename U>
bool sameValue(const std::optional<T>& reader, const simdjson::simdjson_result<U>& library) {
    static_assert(sizeof(T) == sizeof(U) && std::is_signed_v<T> == std::is_signed_v<U>);
    if (library.error() != simdjson::SUCCESS || !reader) {
        return library.error() != simdjson::SUCCESS && !reader;
    }
    if constexpr (std::is_floating_point_v<T>) {
        return std::bit_cast<std::uint64_t>(*reader) == std::bit_cast<std::uint64_t>(library.value_unsafe());
    } else {
        return *reader == T(library.value_unsafe());
    }
}

QString shown(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The reader's document walked beside the library's, the reader's places held within the tape.
class LayoutComparison {
public:
    // words: how far the reader may read on the tape. A tape has a word for each byte of the
    // largest text its document takes (a text of nothing but brackets needs them), so the
    // sample's length is within it whatever else changed. libraryStrings: the string buffer of
    // the document the DOM reads, whose strings lie where the reader's do in its own.
    LayoutComparison(const void* document, std::size_t words, const std::uint8_t* libraryStrings)
        : m_document(document),
          m_tape(json_tape::Tape::of(document)),
          m_words(words),
          m_libraryStrings(libraryStrings) {}

    [[nodiscard]] const QString& difference() const { return m_difference; }

    // Whether the value at index on the reader's tape is the library's element, and so is
    // everything in it.
    bool compare(std::size_t index, const simdjson::dom::element& expected, const QString& path) {
        if (!within(index, path)) {
            return false;
        }
        const JsonValue value = JsonTape::value(m_document, index);
        const JsonType type = typeOf(expected);
        if (value.type() != type) {
            return differs(
                path, QStringLiteral("the library reads %1, the reader %2").arg(nameOf(type), nameOf(value.type())));
        }
        switch (type) {
        case JsonType::string:
            return compareString(index, value, expected.get_string().value_unsafe(), path);
        case JsonType::int64:
        case JsonType::uint64:
        case JsonType::real:
            return compareNumber(index, value, expected, path);
        case JsonType::boolean:
            return sameValue(value.get_bool(), expected.get_bool())
                   || differs(path, QStringLiteral("the reader reads the other truth value"));
        case JsonType::null:
            return true;
        case JsonType::array:
            return compareList(index, value, expected.get_array().value_unsafe(), path);
        case JsonType::object:
            return compareObject(index, value, expected.get_object().value_unsafe(), path);
        }
        return true;
    }

private:
    bool differs(const QString& path, const QString& what) {
        m_difference = QStringLiteral("at %1: %2").arg(path.isEmpty() ? QStringLiteral("the root") : path, what);
        return false;
    }

    bool within(std::size_t index, const QString& path) {
        return index < m_words || differs(path, QStringLiteral("the reader's place %1 lies past the tape").arg(index));
    }

    // The string whose word is at index: where the reader finds it, before anything is read there,
    // then its length and bytes through the handles and the inline readers.
    bool compareString(std::size_t index, const JsonValue& value, std::string_view expected, const QString& path) {
        const std::uintptr_t place = std::uintptr_t(m_tape.stringRecord(index)) - std::uintptr_t(m_tape.strings);
        if (place + json_tape::kLengthBytes != std::uintptr_t(expected.data()) - std::uintptr_t(m_libraryStrings)) {
            return differs(path, QStringLiteral("the reader looks for the string \"%1\" elsewhere in the string buffer")
                                     .arg(shown(expected)));
        }
        const std::string_view read = value.get_string().value_or(std::string_view());
        std::uint32_t size = 0;
        const char* const inlined = JsonPayload::stringOf(value, size);
        if (read != expected || std::string_view(inlined, size) != expected) {
            return differs(path, QStringLiteral("the library reads a string of %1 bytes, the reader one of %2")
                                     .arg(expected.size())
                                     .arg(read.size()));
        }
        return true;
    }

    bool compareNumber(std::size_t index, const JsonValue& value, const simdjson::dom::element& expected,
                       const QString& path) {
        if (!within(index + 1, path)) {
            return false;
        }
        const bool same = sameValue(value.get_int64(), expected.get_int64())
                          && sameValue(value.get_uint64(), expected.get_uint64())
                          && sameValue(value.get_double(), expected.get_double());
        // The inline readers the ticket readers use: an int64 as itself, any number as a double.
        const json_detail::IntRead whole = json_detail::readIntInline(value);
        const json_detail::RealRead real = json_detail::readDoubleInline(value);
        const bool inlined =
            sameValue(whole.found ? std::optional<qint64>(whole.value) : std::nullopt,
                      value.type() == JsonType::int64 ? expected.get_int64()
                                                      : simdjson::simdjson_result<int64_t>(simdjson::INCORRECT_TYPE))
            && sameValue(std::optional<double>(real.value), expected.get_double());
        if (!same || !inlined) {
            return differs(path, QStringLiteral("the library reads the number %1, the reader %2")
                                     .arg(QString::fromStdString(simdjson::to_string(expected)), jsonTextForm(value)));
        }
        return true;
    }

    // The place just past a list's or object's closing word, from its opening word, held within
    // the tape; zero when it is not.
    std::size_t pastEndOf(std::size_t index, const QString& path) {
        const std::size_t pastEnd = json_tape::Tape::pastEndOf(m_tape.words[index]);
        if (pastEnd <= index + 1 || pastEnd > m_words) {
            differs(path, QStringLiteral("the reader finds the end of what starts at %1 at %2, outside it")
                              .arg(index)
                              .arg(pastEnd));
            return 0;
        }
        return pastEnd;
    }

    bool compareCount(const JsonValue& value, std::size_t expected, const QString& path) {
        const std::size_t counted = JsonTape::size(value);
        return counted == expected
               || differs(path,
                          QStringLiteral("the library counts %1 in it, the reader %2").arg(expected).arg(counted));
    }

    bool compareList(std::size_t index, const JsonValue& value, const simdjson::dom::array& expected,
                     const QString& path) {
        const std::size_t pastEnd = pastEndOf(index, path);
        if (pastEnd == 0 || !compareCount(value, expected.size(), path)) {
            return false;
        }
        std::vector<std::size_t> places;
        std::size_t at = index + 1;
        for (const simdjson::dom::element element : expected) {
            const QString place = path + u'/' + QString::number(places.size());
            if (at >= pastEnd - 1) {
                return differs(place, QStringLiteral("the reader finds the list's end before this element"));
            }
            if (!compare(at, element, place)) {
                return false;
            }
            places.push_back(at);
            at = m_tape.after(at);
        }
        if (at != pastEnd - 1) {
            return differs(path,
                           QStringLiteral("the reader finds more than the library's %1 elements").arg(places.size()));
        }
        // The handles' own walk, now known to stay within the list.
        std::size_t visited = 0;
        const JsonArray array = *value.get_array();
        for (const JsonValue element : array) {
            if (visited >= places.size() || JsonTape::indexOf(element) != places[visited]) {
                return differs(path + u'/' + QString::number(visited),
                               QStringLiteral("the list's iterator goes elsewhere"));
            }
            ++visited;
        }
        return visited == places.size() || differs(path, QStringLiteral("the list's iterator stops early"));
    }

    bool compareObject(std::size_t index, const JsonValue& value, const simdjson::dom::object& expected,
                       const QString& path) {
        const std::size_t pastEnd = pastEndOf(index, path);
        if (pastEnd == 0 || !compareCount(value, expected.size(), path)) {
            return false;
        }
        struct Member {
            std::string_view key;
            std::size_t valueIndex;
        };
        std::vector<Member> members;
        std::size_t at = index + 1;
        for (const simdjson::dom::key_value_pair member : expected) {
            const QString place = path + u'/' + shown(member.key);
            if (at >= pastEnd - 1 || !within(at + 1, place)) {
                return differs(place, QStringLiteral("the reader finds the object's end before this member"));
            }
            if (m_tape.tag(at) != json_tape::kString
                || !compareString(at, JsonTape::value(m_document, at, JsonType::string), member.key, place)) {
                return m_difference.isEmpty() ? differs(place, QStringLiteral("the reader finds no key here")) : false;
            }
            if (!compare(at + 1, member.value, place)) {
                return false;
            }
            members.push_back({member.key, at + 1});
            at = m_tape.after(at + 1);
        }
        if (at != pastEnd - 1) {
            return differs(path,
                           QStringLiteral("the reader finds more than the library's %1 members").arg(members.size()));
        }
        return compareObjectReads(value, members, path);
    }

    // The handles' reads of an object now known to agree with the library's: its iterator, a
    // search for each key (the first member of that name, as the library's at_key finds it) and
    // the one-pass read of the key index, once afresh and once along the order it remembered.
    template <typename Member>
    bool compareObjectReads(const JsonValue& value, const std::vector<Member>& members, const QString& path) {
        const JsonObject object = *value.get_object();
        std::size_t visited = 0;
        for (const JsonMember member : object) {
            if (visited >= members.size() || member.key != members[visited].key
                || JsonTape::indexOf(member.value) != members[visited].valueIndex) {
                return differs(path + u'/' + QString::number(visited),
                               QStringLiteral("the object's iterator goes elsewhere"));
            }
            ++visited;
        }
        if (visited != members.size()) {
            return differs(path, QStringLiteral("the object's iterator stops early"));
        }
        std::vector<std::string_view> keys;
        std::vector<std::size_t> firsts;
        for (const Member& member : members) {
            if (keys.size() < 64 && std::find(keys.begin(), keys.end(), member.key) == keys.end()) {
                keys.push_back(member.key);
                firsts.push_back(member.valueIndex);
            }
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::optional<JsonValue> found = object.find(keys[i]);
            if (!found || JsonTape::indexOf(*found) != firsts[i]) {
                return differs(path + u'/' + shown(keys[i]),
                               QStringLiteral("a search for the key finds another member"));
            }
        }
        const JsonKeyIndex index{std::span<const std::string_view>(keys)};
        JsonKeyIndex::MemberOrder order{};
        std::vector<JsonValue> fields(keys.size() + 2);
        for (const char* pass : {"afresh", "along the remembered order"}) {
            index.read(value, fields, order);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const JsonValue expected = JsonTape::value(m_document, firsts[i]);
                const bool same = expected.is_null()
                                      ? fields[i].is_null()
                                      : !JsonTape::isNull(fields[i]) && JsonTape::indexOf(fields[i]) == firsts[i]
                                            && fields[i].type() == expected.type();
                if (!same) {
                    return differs(
                        path + u'/' + shown(keys[i]),
                        QStringLiteral("the one-pass read %1 finds another member").arg(QLatin1StringView(pass)));
                }
            }
        }
        return true;
    }

    const void* m_document;
    json_tape::Tape m_tape;
    std::size_t m_words;
    const std::uint8_t* m_libraryStrings;
    QString m_difference;
};

QString refused(const QString& difference) {
    return QStringLiteral(
               "The display cannot read the back office's data with the JSON library it was built with, "
               "simdjson %1: the library keeps what it reads otherwise than the display's reader expects, "
               "and tickets would be read wrongly. Build the display against the simdjson version its reader "
               "was written for.\n\nsimdjson %1 and the display's JSON reader differ %2.")
        .arg(libraryVersion(), difference);
}

}  // namespace

std::optional<QString> checkJsonTapeLayout(JsonTapeDocument documentForReader) {
    // One parse for the DOM, one for the reader.
    simdjson::dom::parser library;
    simdjson::dom::parser reader;
    simdjson::dom::element root;
    simdjson::dom::element readerRoot;
    if (const auto error = library.parse(kLayoutSample.data(), kLayoutSample.size()).get(root);
        error != simdjson::SUCCESS) {
        return refused(QStringLiteral("on the check's own document, which the library refuses (%1)")
                           .arg(QString::fromLatin1(simdjson::error_message(error))));
    }
    if (reader.parse(kLayoutSample.data(), kLayoutSample.size()).get(readerRoot) != simdjson::SUCCESS) {
        return refused(QStringLiteral("on the check's own document, which the library refuses once"));
    }
    simdjson::dom::document& parsed = reader.doc;
    // The element parsing gives names its document and place as the reader takes them.
    const JsonValue rootValue = JsonTape::value(readerRoot);
    if (JsonTape::documentOf(rootValue) != &parsed || JsonTape::indexOf(rootValue) != json_tape::kRootIndex) {
        return refused(QStringLiteral("in where an element of a parsed document says it lies"));
    }
    const void* const document = documentForReader != nullptr ? documentForReader(&parsed) : &parsed;
    // The inline readers find the tape and the strings at the start of a document.
    const json_tape::Tape tape = json_tape::Tape::of(document);
    if (tape.words != parsed.tape.get() || tape.strings != parsed.string_buf.get()) {
        return refused(QStringLiteral("in where a parsed document keeps its tape and its strings"));
    }
    LayoutComparison comparison(document, kLayoutSample.size(), library.doc.string_buf.get());
    if (!comparison.compare(json_tape::kRootIndex, root, QString())) {
        return refused(comparison.difference());
    }
    return std::nullopt;
}

}  // namespace kds
