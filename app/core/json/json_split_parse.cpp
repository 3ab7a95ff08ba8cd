// The parse in two parts: a large text whose root holds one large object under a known key is cut
// after a member of that object near its middle, and the two parts are parsed at once, each a
// document of its own, on the calling thread and on a helper. Each part is parsed by the pool's
// parse (json_parser_pool.cpp) as it stands, and the cut is kept only when the parts read as the
// whole text reads; anything else leaves the whole text to its own parse.
//
// Why the parts read as the whole text does. The text is
//     head  first  ","  second  tail
// where head is the root's text up to and including the object's "{", first and second are the
// text either side of the comma of the cut, and tail is what follows the object's members (its
// "}" and the rest of the root). The first part is head first "}}", the second head second tail.
// The cut is kept only when:
//   1. head is "{", then members whose keys hold no escape and whose values are strings, numbers,
//      true, false or null, then key (no escape) and "{". Read here token by token as any JSON
//      reader reads it from the start, so in both parts and in the whole text the object opens
//      at head's end, as the value of the root's member number m (counted from 0), the first
//      member of that name (a key without escapes is its own bytes).
//   2. The first part parses and its root has m + 1 members, the last one key holding an object
//      of one or more members. The root then closes at the last "}" added, the object at the
//      one before it, so first is the object's members (one or more), read at the depth they
//      have in the whole text.
//   3. The second part parses and its root's member m holds an object of one or more members:
//      second is then that many members, and tail the object's end and the rest of the root.
// A JSON value reads the same wherever its text stands at the same depth, and one or more members,
// a comma and one or more members are members of one object; so the whole text parses, and its
// object's members are the first part's followed by the second's, each value as the whole text's
// parse reads it. The bytes either side of the cut are ASCII, so the text's UTF-8 is valid when
// the parts' is. A part that does not parse (a text that is not JSON, or that holds text that is
// not valid Unicode, which the whole text's parse may repair) sends the caller to that parse.
//
// Where to cut is a guess: after a "}" and a comma, a member whose value opens with the keys the
// object's first member opens with (the members of a ticket map are records of one kind, and the
// maps nested in them records of other kinds). A wrong guess only costs the parts' parse.

#include "core/json/json_internal.h"

#include <simdjson.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kds {

namespace {

// A text shorter than this is parsed whole: a part's parse and its hand-over to another thread
// cost more than they spare.
constexpr std::size_t kPartsFrom = 1024 * 1024;
// The root's text before the object's "{" is an envelope of a few plain members.
constexpr std::size_t kHeadAtMost = 4096;
// A cut is looked for this far past the middle (a ticket takes a few kilobytes).
constexpr std::size_t kCutSoughtWithin = 1024 * 1024;

// A reader of the JSON tokens the head and the guess need, from a place in the text; each step
// says whether the text holds the token there and moves past it.
struct TokenReader {
    std::string_view text;
    std::size_t at = 0;

    [[nodiscard]] bool atEnd() const { return at >= text.size(); }
    [[nodiscard]] char next() const { return text[at]; }

    void skipSpace() {
        while (!atEnd() && (next() == ' ' || next() == '\n' || next() == '\r' || next() == '\t')) {
            ++at;
        }
    }
    bool character(char c) {
        skipSpace();
        if (atEnd() || next() != c) {
            return false;
        }
        ++at;
        return true;
    }
    // A string without escapes, its bytes between the quotes.
    std::optional<std::string_view> plainString() {
        skipSpace();
        if (atEnd() || next() != '"') {
            return std::nullopt;
        }
        const std::size_t start = at + 1;
        std::size_t end = start;
        while (end < text.size() && text[end] != '"') {
            if (text[end] == '\\') {
                return std::nullopt;
            }
            ++end;
        }
        if (end >= text.size()) {
            return std::nullopt;
        }
        at = end + 1;
        return text.substr(start, end - start);
    }
    // A string, a number, true, false or null (the parse says whether the latter are well
    // formed; here they are a run of the bytes they are written with).
    bool plainValue() {
        skipSpace();
        if (atEnd()) {
            return false;
        }
        if (next() == '"') {
            for (std::size_t end = at + 1; end < text.size(); ++end) {
                if (text[end] == '\\') {
                    ++end;
                } else if (text[end] == '"') {
                    at = end + 1;
                    return true;
                }
            }
            return false;
        }
        const std::size_t start = at;
        while (!atEnd()
               && ((next() >= '0' && next() <= '9') || (next() >= 'a' && next() <= 'z') || next() == '-'
                   || next() == '+' || next() == '.' || next() == 'E')) {
            ++at;
        }
        return at > start;
    }
};

// Where the object under key opens: the place after its "{", and the root's members before it.
struct Head {
    std::size_t end = 0;
    std::size_t membersBefore = 0;
};

std::optional<Head> objectHeadOf(std::string_view text, std::string_view key) {
    TokenReader reader{text.substr(0, std::min(text.size(), kHeadAtMost))};
    if (!reader.character('{')) {
        return std::nullopt;
    }
    for (std::size_t members = 0;; ++members) {
        const std::optional<std::string_view> name = reader.plainString();
        if (!name || !reader.character(':')) {
            return std::nullopt;
        }
        if (*name == key) {
            if (!reader.character('{')) {
                return std::nullopt;
            }
            return Head{reader.at, members};
        }
        if (!reader.plainValue() || !reader.character(',')) {
            return std::nullopt;
        }
    }
}

// The keys a member's value opens with: {"first": plain value, "second": ...
struct RecordOpening {
    std::string_view first;
    std::string_view second;
};

// Reads a member (its key, the colon and its value's opening) from reader's place.
std::optional<RecordOpening> openingOfMember(TokenReader& reader) {
    if (!reader.plainString() || !reader.character(':') || !reader.character('{')) {
        return std::nullopt;
    }
    const auto first = reader.plainString();
    if (!first || !reader.character(':') || !reader.plainValue() || !reader.character(',')) {
        return std::nullopt;
    }
    const auto second = reader.plainString();
    if (!second || !reader.character(':')) {
        return std::nullopt;
    }
    return RecordOpening{*first, *second};
}

// The place of the quote that opens the member after the cut: the first member from `from` on
// that follows a "}" and a comma and opens as the object's first member does.
std::optional<std::size_t> cutOf(std::string_view text, std::size_t headEnd, std::size_t from) {
    TokenReader firstMember{text, headEnd};
    const std::optional<RecordOpening> wanted = openingOfMember(firstMember);
    if (!wanted) {
        return std::nullopt;
    }
    const std::size_t last = std::min(text.size(), from + kCutSoughtWithin);
    for (std::size_t at = std::max(from, firstMember.at); at < last;) {
        const std::size_t found = text.find("},\"", at);
        if (found == std::string_view::npos || found >= last) {
            return std::nullopt;
        }
        const std::size_t quote = found + 2;
        TokenReader member{text, quote};
        const std::optional<RecordOpening> opening = openingOfMember(member);
        if (opening && opening->first == wanted->first && opening->second == wanted->second) {
            return quote;
        }
        at = quote;
    }
    return std::nullopt;
}

// The object under key at the root of a part, when the root has `members` members (any number
// when none) and the object one or more; the object is the root's member number `place`.
std::optional<JsonObject> objectOfPart(const JsonDocument& part, std::string_view key, std::size_t place,
                                       std::optional<std::size_t> members) {
    const std::optional<JsonObject> root = part.root().get_object();
    if (!root || (members && root->size() != *members) || root->size() <= place) {
        return std::nullopt;
    }
    auto member = root->begin();
    for (std::size_t i = 0; i < place; ++i) {
        ++member;
    }
    if ((*member).key != key) {
        return std::nullopt;
    }
    const std::optional<JsonObject> object = (*member).value.get_object();
    if (!object || object->size() == 0) {
        return std::nullopt;
    }
    return object;
}

// The second part, parsed by whichever thread takes it first: the helper, or the caller once
// its own part is parsed. A helper that comes after that touches nothing but this.
struct SecondPart {
    std::string_view head;
    std::string_view afterQuote;  // the text after the cut's quote, which the first part overwrites
    std::atomic<bool> taken{false};
    std::mutex mutex;
    std::condition_variable done;
    bool parsed = false;
    std::optional<JsonDocument> document;

    void parse() {
        std::string text;
        text.reserve(head.size() + 1 + afterQuote.size() + simdjson::SIMDJSON_PADDING);
        text.append(head);
        text.push_back('"');
        text.append(afterQuote);
        if (auto part = parseJsonText(text, true, JsonInvalidText::reject)) {
            document.emplace(std::move(*part));
        }
    }
};

}  // namespace

std::optional<JsonObjectParts> json_detail::parseJsonObjectInPartsFrom(QByteArray& bytes, std::string_view key,
                                                                       const JsonHelperStart& startHelper,
                                                                       std::size_t from) {
    // Bytes of their own, with room for the parser to read past the first part's end (which it
    // does within the text anyway) and the second part's reading of them unchanged.
    bytes.reserve(bytes.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    char* const data = bytes.data();
    const std::string_view text(data, std::size_t(bytes.size()));
    const std::optional<Head> head = objectHeadOf(text, key);
    if (!head) {
        return std::nullopt;
    }
    const std::optional<std::size_t> quote = cutOf(text, head->end, std::max(from, head->end));
    if (!quote) {
        return std::nullopt;
    }
    const auto second = std::make_shared<SecondPart>();
    second->head = text.substr(0, head->end);
    second->afterQuote = text.substr(*quote + 1);
    const bool helped = startHelper([second] {
        if (second->taken.exchange(true)) {
            return;
        }
        second->parse();
        {
            const std::lock_guard lock(second->mutex);
            second->parsed = true;
        }
        second->done.notify_all();
    });
    if (!helped) {
        return std::nullopt;
    }

    // The first part: the text up to the cut's comma, the object and the root closed where the
    // comma and the quote stood.
    const std::size_t comma = *quote - 1;
    data[comma] = '}';
    data[*quote] = '}';
    std::expected<JsonDocument, JsonError> first =
        parseJsonText(text.substr(0, *quote + 1), true, JsonInvalidText::reject);
    if (!second->taken.exchange(true)) {
        second->parse();
    } else {
        std::unique_lock lock(second->mutex);
        second->done.wait(lock, [&] { return second->parsed; });
    }
    data[comma] = ',';
    data[*quote] = '"';

    if (!first || !second->document) {
        return std::nullopt;
    }
    const std::optional<JsonObject> firstObject =
        objectOfPart(*first, key, head->membersBefore, head->membersBefore + 1);
    const std::optional<JsonObject> secondObject =
        objectOfPart(*second->document, key, head->membersBefore, std::nullopt);
    if (!firstObject || !secondObject) {
        return std::nullopt;
    }
    JsonObjectParts parts;
    parts.objects = {*firstObject, *secondObject};
    parts.documents.push_back(std::move(*first));
    parts.documents.push_back(std::move(*second->document));
    return parts;
}

std::optional<JsonObjectParts> parseJsonObjectInParts(QByteArray& bytes, std::string_view key,
                                                      const JsonHelperStart& startHelper) {
    if (std::size_t(bytes.size()) < kPartsFrom) {
        return std::nullopt;
    }
    const std::size_t middle = std::size_t(bytes.size()) / 2;
    return json_detail::parseJsonObjectInPartsFrom(bytes, key, startHelper, middle);
}

}  // namespace kds
