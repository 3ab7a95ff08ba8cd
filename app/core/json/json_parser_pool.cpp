// The parser pool and the parse: the simdjson parsers of released documents are kept, a few for
// all threads, and parsed into again, so that payloads decoded one after another do not pay for
// fresh memory each time. A parse takes the smallest kept parser with room for its text, so that
// one large payload's parser serves the next large one, whichever thread reads it. Uses simdjson's
// public parser only; what the parsed document holds is read by the tape reader (json_tape.h).

#include "core/json/json_internal.h"

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace kds {

struct JsonDocument::Parser {
    simdjson::dom::parser dom;
};

namespace {

// The parsers kept for the usual payloads: as many as the board's fetches decode at once,
// none grown past this.
constexpr std::size_t kKeptParserCapacity = 16 * 1024 * 1024;
constexpr std::size_t kKeptParsers = 3;
// Larger ones are kept for the largest payloads (a history of thousands of tickets), which a
// fresh parser would make pay for all its memory anew on every fetch, its cost growing
// faster than the payload: up to this much in all, the latest returned first, so one such
// payload's parser, or the two of one parsed in two parts. (Kept by size, a parser of one
// whole parse stayed for ever and a payload parsed in two parts made its second parser anew at
// every fetch.) Past this nothing is kept: the memory of one payload that large is given back.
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
// stays there for its owner to free, as do large ones that no longer fit beside those returned
// after them.
void keepParser(std::unique_ptr<JsonDocument::Parser>& parser) {
    if (!parser || parser->dom.capacity() > kKeptLargeParserCapacity) {
        return;
    }
    const auto isLarge = [](const std::unique_ptr<JsonDocument::Parser>& kept) {
        return kept->dom.capacity() > kKeptParserCapacity;
    };
    // Freed once the lock is let go (declared before it, so destroyed after it).
    std::vector<std::unique_ptr<JsonDocument::Parser>> released;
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
    kept.insert(kept.begin(), std::move(parser));
    std::size_t largeCapacity = 0;
    for (auto it = kept.begin(); it != kept.end();) {
        if (!isLarge(*it)) {
            ++it;
            continue;
        }
        if (largeCapacity + (*it)->dom.capacity() > kKeptLargeParserCapacity) {
            released.push_back(std::move(*it));
            it = kept.erase(it);
            continue;
        }
        largeCapacity += (*it)->dom.capacity();
        ++it;
    }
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

// padded: text is followed by simdjson's padding, which it may read, so it parses the text
// where it lies instead of copying it into a padded buffer of its own.
std::expected<JsonDocument, JsonError> parseJsonText(std::string_view text, bool padded, JsonInvalidText invalidText) {
    // An empty view may carry a null pointer, which the parser must never be handed.
    if (text.data() == nullptr) {
        text = std::string_view("", 0);
        padded = false;
    }
    std::unique_ptr<JsonDocument::Parser> parser = takeParser(text.size());
    simdjson::dom::element root;
    simdjson::error_code error = parser->dom.parse(text.data(), text.size(), !padded).get(root);
    if (error != simdjson::SUCCESS && invalidText == JsonInvalidText::replace) {
        if (const auto repaired = json_detail::jsonWithValidText(text)) {
            error = parser->dom.parse(repaired->data(), repaired->size()).get(root);
        }
    }
    if (error != simdjson::SUCCESS) {
        // The parser is still good for the next document.
        keepParser(parser);
        return std::unexpected(JsonError{QString::fromLatin1(simdjson::error_message(error))});
    }
    // The tape reader's view of the document is checked against the parser's own at start-up
    // (checkJsonTapeLayout).
    return JsonDocument(std::move(parser), JsonTape::value(root));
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

}  // namespace kds
