// The tape reader against simdjson's public DOM. The reader reads what simdjson keeps in memory,
// which no header promises from one version to the next, so it is held here to what the library's
// own element, object and array read from the same text: an upgrade that changes the tape fails
// these tests, not the kitchen. The one-pass field reads are held to the DOM too, where the tests
// beside them compare them with jsonField, which walks the same tape. Last, the check start-up
// runs, against documents laid out as another version might lay them out.

#include "core/json/json.h"

#include "support/json_tape_stand_ins.h"
#include "support/printers.h"
#include "support/ticket_json_builder.h"

#include <simdjson.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kds {
namespace {

// The kind of a DOM element by the DOM's own questions: an integer that fits 64 signed bits is
// an int64, only a larger one a uint64, any other number a double.
JsonType domTypeOf(const simdjson::dom::element& element) {
    if (element.is_null()) {
        return JsonType::null;
    }
    if (element.is_bool()) {
        return JsonType::boolean;
    }
    if (element.is_string()) {
        return JsonType::string;
    }
    if (element.is_array()) {
        return JsonType::array;
    }
    if (element.is_object()) {
        return JsonType::object;
    }
    if (element.is_int64()) {
        return JsonType::int64;
    }
    return element.is_uint64() ? JsonType::uint64 : JsonType::real;
}

// Both none, or both the same value (doubles by their bits).
template <typename T, typename U>
bool sameAsDom(const std::optional<T>& read, const simdjson::simdjson_result<U>& dom) {
    if (dom.error() != simdjson::SUCCESS || !read) {
        return dom.error() != simdjson::SUCCESS && !read;
    }
    if constexpr (std::is_floating_point_v<T>) {
        return std::bit_cast<std::uint64_t>(*read) == std::bit_cast<std::uint64_t>(dom.value_unsafe());
    } else {
        return *read == T(dom.value_unsafe());
    }
}

// Walks a value read through json.h beside the same value read by the DOM; the first difference
// is kept, with the path to it.
class DomWalk {
public:
    [[nodiscard]] const std::string& difference() const { return m_difference; }

    bool same(const JsonValue& value, const simdjson::dom::element& dom, const std::string& path) {
        const JsonType type = domTypeOf(dom);
        if (value.type() != type) {
            return differs(path, "another kind of value");
        }
        switch (type) {
        case JsonType::null:
            return value.is_null() || differs(path, "null");
        case JsonType::boolean:
            return sameAsDom(value.get_bool(), dom.get_bool()) || differs(path, "truth value");
        case JsonType::string: {
            const std::string_view expected = dom.get_string().value_unsafe();
            std::uint32_t size = 0;
            const char* bytes = JsonPayload::stringOf(value, size);
            return (value.get_string() == expected && std::string_view(bytes, size) == expected
                    && asString(value) == QString::fromUtf8(expected.data(), qsizetype(expected.size())))
                   || differs(path, "string");
        }
        case JsonType::int64:
        case JsonType::uint64:
        case JsonType::real: {
            const json_detail::IntRead whole = json_detail::readIntInline(value);
            const json_detail::RealRead real = json_detail::readDoubleInline(value);
            const bool numbers =
                sameAsDom(value.get_int64(), dom.get_int64()) && sameAsDom(value.get_uint64(), dom.get_uint64())
                && sameAsDom(value.get_double(), dom.get_double()) && value.is_uint64() == !dom.get_uint64().error()
                && sameAsDom(whole.found ? std::optional<qint64>(whole.value) : std::nullopt,
                             type == JsonType::int64 ? dom.get_int64()
                                                     : simdjson::simdjson_result<int64_t>(simdjson::INCORRECT_TYPE))
                && sameAsDom(std::optional<double>(real.value), dom.get_double());
            return numbers || differs(path, "number");
        }
        case JsonType::array:
            return sameList(*value.get_array(), dom.get_array().value_unsafe(), path);
        case JsonType::object:
            return sameObject(*value.get_object(), dom.get_object().value_unsafe(), path);
        }
        return true;
    }

private:
    bool differs(const std::string& path, const char* what) {
        if (m_difference.empty()) {
            m_difference = std::string(what) + " at " + (path.empty() ? "the root" : path);
        }
        return false;
    }

    bool sameList(const JsonArray& array, const simdjson::dom::array& dom, const std::string& path) {
        if (array.size() != dom.size()) {
            return differs(path, "count of elements");
        }
        auto at = array.begin();
        std::size_t index = 0;
        for (const simdjson::dom::element element : dom) {
            if (at == array.end()) {
                return differs(path, "list ends early");
            }
            if (!same(*at, element, path + "/" + std::to_string(index))) {
                return false;
            }
            ++at;
            ++index;
        }
        return (at == array.end() || differs(path, "list goes on")) && sameRecords(array, path);
    }

    // A list of objects read as the ticket readers read records: one after another with one
    // remembered member order, each field the first member of its key in that record (null when
    // absent), the very value just compared with the DOM's.
    bool sameRecords(const JsonArray& array, const std::string& path) {
        std::vector<std::string_view> keys;
        for (const JsonValue record : array) {
            if (!record.is_object()) {
                return true;
            }
            const JsonObject object = *record.get_object();
            for (const JsonMember member : object) {
                if (keys.size() < 64 && std::ranges::find(keys, member.key) == keys.end()) {
                    keys.push_back(member.key);
                }
            }
        }
        const JsonKeyIndex index{std::span<const std::string_view>(keys)};
        JsonKeyIndex::MemberOrder order{};
        std::vector<JsonValue> fields(keys.size() + 2);
        std::size_t at = 0;
        for (const JsonValue record : array) {
            index.read(record, fields, order);
            const JsonObject object = *record.get_object();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                std::optional<JsonValue> first;
                for (const JsonMember member : object) {
                    if (member.key == keys[i]) {
                        first = member.value;
                        break;
                    }
                }
                if (!(first ? sameHandle(fields[i], *first) : fields[i].is_null())) {
                    return differs(path + "/" + std::to_string(at) + "/" + std::string(keys[i]),
                                   "field of a record read along the order of the one before");
                }
            }
            ++at;
        }
        return true;
    }

    bool sameObject(const JsonObject& object, const simdjson::dom::object& dom, const std::string& path) {
        if (object.size() != dom.size()) {
            return differs(path, "count of members");
        }
        auto at = object.begin();
        std::vector<std::string_view> keys;
        std::vector<JsonValue> firsts;  // the first member of each key, as read beside the DOM
        for (const simdjson::dom::key_value_pair member : dom) {
            if (at == object.end()) {
                return differs(path, "object ends early");
            }
            const std::string place = path + "/" + std::string(member.key);
            if ((*at).key != member.key) {
                return differs(place, "key");
            }
            if (!same((*at).value, member.value, place)) {
                return false;
            }
            if (keys.size() < 64 && std::ranges::find(keys, member.key) == keys.end()) {
                keys.push_back(member.key);
                firsts.push_back((*at).value);
            }
            ++at;
        }
        if (at != object.end()) {
            return differs(path, "object goes on");
        }
        // A search for a key and the one-pass read find what the DOM's at_key finds: the first
        // member of that name (the read: null when that one is null), the very value just
        // compared with the DOM's.
        const JsonKeyIndex index{std::span<const std::string_view>(keys)};
        JsonKeyIndex::MemberOrder order{};
        std::vector<JsonValue> fields(keys.size() + 2);
        for (int pass = 0; pass < 2; ++pass) {
            index.read(object.asValue(), fields, order);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::string place = path + "/" + std::string(keys[i]);
                const std::optional<JsonValue> found = object.find(keys[i]);
                if (domTypeOf(dom.at_key(keys[i]).value_unsafe()) != firsts[i].type() || !found
                    || !sameHandle(*found, firsts[i]) || !sameHandle(fields[i], firsts[i])) {
                    return differs(place, pass == 0 ? "member found" : "member found along the remembered order");
                }
            }
        }
        return true;
    }

    // Whether two handles are one value of the document (null and truth values: of one kind).
    static bool sameHandle(const JsonValue& a, const JsonValue& b) {
        if (a.type() != b.type()) {
            return false;
        }
        std::uint32_t size = 0;
        switch (a.type()) {
        case JsonType::string:
            return JsonPayload::stringOf(a, size) == JsonPayload::stringOf(b, size);
        case JsonType::int64:
        case JsonType::uint64:
        case JsonType::real:
            return JsonPayload::numberWord(a) == JsonPayload::numberWord(b);
        case JsonType::array:
            return a.get_array()->begin() == b.get_array()->begin();
        case JsonType::object:
            return a.get_object()->begin() == b.get_object()->begin();
        case JsonType::boolean:
            return a.get_bool() == b.get_bool();
        case JsonType::null:
            return true;
        }
        return false;
    }

    std::string m_difference;
};

// Parses text both ways, through the parser pool and where the bytes lie, and walks each beside
// the DOM.
void expectReadAsTheDomReads(const std::string& text, const std::string& context) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) {
        // A fuzzer's seed with a lone surrogate: refused alike (the repair has tests of its own).
        EXPECT_FALSE(parseJson(std::string_view(text))) << context;
        return;
    }
    auto pooled = parseJson(std::string_view(text));
    QByteArray bytes(text.data(), qsizetype(text.size()));
    auto inPlace = parseJsonInPlace(bytes);
    ASSERT_TRUE(pooled && inPlace) << context;
    for (const JsonDocument* document : {&*pooled, &*inPlace}) {
        DomWalk walk;
        EXPECT_TRUE(walk.same(document->root(), root, "")) << context << ": " << walk.difference();
    }
}

// The test's own fixtures (the orders' sample payloads, the saved board, the fuzzers' seeds) and
// tickets written in each of the server's forms, broken ones among them.
TEST(JsonTapeReader, ReadsTheFixturesAsTheDomReadsThem) {
    int files = 0;
    for (const char* folder : {"app/features/orders/fixtures", "app/features/orders/snapshot",
                               "fuzz/corpus/ticket_json", "fuzz/corpus/saved_board"}) {
        const QDir dir(QStringLiteral(KDS_TESTS_SOURCE_DIR "/") + QLatin1String(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            expectReadAsTheDomReads(file.readAll().toStdString(), name.toStdString());
            ++files;
        }
    }
    EXPECT_GE(files, 8);

    const QList<test::TicketSpec> tickets = test::generateTickets(60, 39);
    QList<test::TicketSpec> broken = test::generateTickets(6, 40);
    broken[0].faults = {test::TicketFault::barcodeNotText, test::TicketFault::itemMapIsList};
    broken[1].faults = {test::TicketFault::notAnObject};
    broken[2].items[0].faults = {test::ItemFault::choiceMapIsList, test::ItemFault::stageTimeOutOfRange};
    const test::TicketJsonOptions forms[] = {
        {},
        {.ordinal = true,
         .shuffleKeys = true,
         .ids = test::IdForm::text,
         .times = test::TimeForm::dateText,
         .htmlEntities = true,
         .nullForAbsent = true},
        {.ordinal = false, .times = test::TimeForm::millisecondText},
    };
    for (const test::TicketJsonOptions& form : forms) {
        const test::TicketJsonBuilder builder(form);
        expectReadAsTheDomReads(test::TicketJsonBuilder::fetchBody(builder.ticketMap(tickets)).toStdString(),
                                "tickets");
        expectReadAsTheDomReads(builder.ticketMap(broken).toStdString(), "broken tickets");
    }
}

// Random documents of every kind of value: strings with escapes and beyond ASCII, integers at
// both ends of int64 and above it, doubles of every magnitude, truth values and null, empty and
// nested lists and objects, long and escaped keys, duplicates.
class RandomJson {
public:
    explicit RandomJson(unsigned seed) : m_random(seed) {}

    std::string document() {
        std::string text;
        object(text, 0);
        return text;
    }

private:
    std::size_t below(std::size_t n) { return std::size_t(m_random() % n); }

    std::string string(std::size_t longest) {
        static constexpr const char* kPieces[] = {"a",
                                                  "Z",
                                                  "0",
                                                  "7",
                                                  " ",
                                                  "\\\"",
                                                  "\\\\",
                                                  "\\/",
                                                  "\\b",
                                                  "\\f",
                                                  "\\n",
                                                  "\\r",
                                                  "\\t",
                                                  "\\u0000",
                                                  "\\u001f",
                                                  "\\u00e9",
                                                  "\\u4e2d",
                                                  "\\ud83c\\udf54",
                                                  "\xc3\xa4",
                                                  "\xe2\x82\xac",
                                                  "\xf0\x9f\x8d\x94",
                                                  "&amp;",
                                                  "ticket",
                                                  "_"};
        std::string text = "\"";
        for (std::size_t count = below(longest + 1); count > 0; --count) {
            text += kPieces[below(std::size(kPieces))];
        }
        return text + "\"";
    }

    std::string number() {
        char buffer[64];
        switch (below(8)) {
        case 0:
            return std::to_string(std::numeric_limits<std::int64_t>::min() + std::int64_t(below(3)));
        case 1:
            return std::to_string(std::numeric_limits<std::int64_t>::max() - std::int64_t(below(3)));
        case 2:  // above int64
            return std::to_string(std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1 + below(1000) * 7919);
        case 3:
            return std::to_string(std::numeric_limits<std::uint64_t>::max() - below(3));
        case 4:
            return std::to_string(std::int64_t(m_random()) - std::int64_t(m_random()));
        case 5: {
            // Any finite double, written to read back to itself.
            double value = 0;
            do {
                value = std::bit_cast<double>((std::uint64_t(m_random()) << 32) | m_random());
            } while (!std::isfinite(value));
            std::snprintf(buffer, sizeof buffer, "%.17g", value);
            return buffer;
        }
        case 6: {
            static constexpr const char* kEdges[] = {"0.0",  "-0.0", "5e-324",  "1.7976931348623157e308",
                                                     "1e21", "2.5",  "-1.5e-7", "1e300",
                                                     "0",    "-0",   "1E+2"};
            return kEdges[below(std::size(kEdges))];
        }
        default:
            return std::to_string(below(100000));
        }
    }

    std::string key() {
        switch (below(6)) {
        case 0:
            // Long, up to 60 bytes: the key index tells its keys apart by their first and last
            // eight bytes and their length below 64, as the readers' key lists are.
            return "\"" + std::string(1 + below(60), char('a' + below(26))) + "\"";
        case 1:
            return string(4);  // escaped, beyond ASCII
        case 2:
            return "\"dup\"";
        case 3:
            return "\"\"";
        default: {
            static constexpr const char* kNames[] = {"\"id\"",          "\"qty\"",     "\"note\"",
                                                     "\"TicketItem_\"", "\"ordinal\"", "\"fk_category_kds_many\"",
                                                     "\"created\""};
            return kNames[below(std::size(kNames))];
        }
        }
    }

    // Records of one kind: the keys of the first in an order that the next ones mostly keep,
    // now and then with a key left out, repeated or put elsewhere, and values of any kind.
    void records(std::string& text, int depth) {
        static constexpr const char* kKeys[] = {"\"id\"",
                                                "\"qty\"",
                                                "\"note\"",
                                                "\"TicketItem_\"",
                                                "\"fk_category_kds_many\"",
                                                "\"a key well beyond twenty-eight bytes\"",
                                                "\"\\u0069d\"",
                                                "\"\"",
                                                "\"menu_name\"",
                                                "\"done\""};
        std::vector<const char*> order;
        for (std::size_t count = 1 + below(8); count > 0; --count) {
            order.push_back(kKeys[below(std::size(kKeys))]);
        }
        text += '[';
        for (std::size_t i = 0, count = 2 + below(6); i < count; ++i) {
            switch (below(6)) {
            case 0:
                order.erase(order.begin() + std::ptrdiff_t(below(order.size())));
                break;
            case 1:
                order.insert(order.begin() + std::ptrdiff_t(below(order.size() + 1)), kKeys[below(std::size(kKeys))]);
                break;
            case 2:
                std::swap(order[below(order.size())], order[below(order.size())]);
                break;
            default:
                break;
            }
            if (order.empty()) {
                order.push_back(kKeys[0]);
            }
            text += i > 0 ? ", {" : "{";
            for (std::size_t k = 0; k < order.size(); ++k) {
                text += k > 0 ? ", " : "";
                text += std::string(order[k]) + ": ";
                value(text, depth + 2);
            }
            text += '}';
        }
        text += ']';
    }

    void value(std::string& text, int depth) {
        if (depth < 2 && below(10) == 0) {
            records(text, depth);
            return;
        }
        switch (below(depth < 4 ? 9 : 6)) {
        case 0:
            text += string(12);
            break;
        case 1:
        case 2:
            text += number();
            break;
        case 3:
            text += below(2) == 0 ? "true" : "false";
            break;
        case 4:
            text += "null";
            break;
        case 5:
            text += string(80);
            break;
        case 6:
        case 7:
            object(text, depth + 1);
            break;
        default:
            list(text, depth + 1);
            break;
        }
    }

    void list(std::string& text, int depth) {
        text += '[';
        for (std::size_t i = 0, count = below(depth == 0 ? 20 : 8); i < count; ++i) {
            text += i > 0 ? ", " : "";
            value(text, depth);
        }
        text += ']';
    }

    void object(std::string& text, int depth) {
        text += '{';
        for (std::size_t i = 0, count = below(depth == 0 ? 30 : 10); i < count; ++i) {
            text += i > 0 ? ", " : "";
            text += key() + ": ";
            value(text, depth);
        }
        text += '}';
    }

    std::mt19937 m_random;
};

TEST(JsonTapeReader, ReadsRandomDocumentsOfEveryKindAsTheDomReadsThem) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const std::string text = RandomJson(seed).document();
        expectReadAsTheDomReads(text, "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// A text read in two parts (parseJsonObjectInParts) reads as the whole text does. For each place
// a cut is looked for from, and each way the helper may come (on a thread of its own, within the
// call, only after the call has returned, not at all), either there are no parts, or the whole
// text parses and the parts' members, one part after the other, are its object's (the first of
// that name at the root): the same keys and every value as the DOM reads the whole text. The bytes
// are as they were either way. Returns how many cuts were taken.
int expectPartsReadAsTheWholeReads(const std::string& text, std::string_view key, const std::vector<std::size_t>& froms,
                                   const std::string& context) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const bool parses = parser.parse(text).get(root) == simdjson::SUCCESS;
    int cuts = 0;
    int turn = 0;
    for (const std::size_t from : froms) {
        const std::string where = context + ", a cut sought from byte " + std::to_string(from);
        const int way = turn++ % 4;
        std::vector<std::thread> threads;
        std::vector<std::function<void()>> late;
        const JsonHelperStart start = [&](std::function<void()> task) {
            switch (way) {
            case 0:
                threads.emplace_back(std::move(task));
                return true;
            case 1:
                task();
                return true;
            case 2:
                late.push_back(std::move(task));
                return true;
            default:
                return false;
            }
        };
        QByteArray bytes(text.data(), qsizetype(text.size()));
        const std::optional<JsonObjectParts> parts = json_detail::parseJsonObjectInPartsFrom(bytes, key, start, from);
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_TRUE(bytes == QByteArrayView(text.data(), qsizetype(text.size()))) << where << ": the bytes changed";
        bytes = QByteArray();
        for (const std::function<void()>& task : late) {
            task();  // the bytes are gone: it must touch nothing
        }
        if (way == 3) {
            EXPECT_FALSE(parts) << where << ": parts without a helper";
        }
        if (!parts) {
            continue;
        }
        ++cuts;
        simdjson::dom::object object;
        if (!parses || root.at_key(key).get_object().get(object) != simdjson::SUCCESS) {
            ADD_FAILURE() << where << ": parts of a text that does not hold the object";
            return cuts;
        }
        EXPECT_EQ(parts->objects.size(), 2U) << where;
        std::vector<JsonMember> members;
        for (const JsonObject& part : parts->objects) {
            EXPECT_GT(part.size(), 0U) << where;
            for (const JsonMember member : part) {
                members.push_back(member);
            }
        }
        if (members.size() != object.size()) {
            ADD_FAILURE() << where << ": " << members.size() << " members in the parts, " << object.size()
                          << " in the whole";
            return cuts;
        }
        std::size_t at = 0;
        for (const simdjson::dom::key_value_pair member : object) {
            DomWalk walk;
            EXPECT_EQ(members[at].key, member.key) << where << ", member " << at;
            EXPECT_TRUE(walk.same(members[at].value, member.value, "/" + std::string(member.key)))
                << where << ": " << walk.difference();
            ++at;
        }
        if (::testing::Test::HasFailure()) {
            return cuts;
        }
    }
    return cuts;
}

// Every place of a "}," before a quote in text, where a cut can be.
std::vector<std::size_t> everyCutPlace(const std::string& text) {
    std::vector<std::size_t> places{0};
    for (std::size_t at = text.find("},\""); at != std::string::npos; at = text.find("},\"", at + 1)) {
        places.push_back(at);
        places.push_back(at + 2);
    }
    return places;
}

// Fetch bodies of generated tickets in the server's forms, bare and in the back office's envelope
// with members after the map: each is cut where its tickets meet, and reads as the whole does.
TEST(JsonParts, FetchBodiesReadInTwoPartsAsTheWholeReads) {
    const QList<test::TicketSpec> tickets = test::generateTickets(40, 39);
    const test::TicketJsonOptions forms[] = {
        {.ordinal = true,
         .ids = test::IdForm::text,
         .times = test::TimeForm::dateText,
         .htmlEntities = true,
         .nullForAbsent = true},
        {},
        {.ordinal = false, .times = test::TimeForm::millisecondText},
    };
    for (const test::TicketJsonOptions& form : forms) {
        const std::string map = test::TicketJsonBuilder(form).ticketMap(tickets).toStdString();
        for (const std::string& body : {"{\"result\":" + map + "}",
                                        "{\"status\":\"SUCCESS\",\"message\":\"a \\\"{\\\" and },\\\"1\\\":{ \\u00e9\","
                                        "\"count\":-1.5e3,\"more\":true,\"none\":null,\"result\":"
                                            + map + ",\"tail\":{\"a\":[1,{\"b\":\"}\"}]}}"}) {
            std::vector<std::size_t> froms;
            for (std::size_t i = 0; i < 16; ++i) {
                froms.push_back(body.size() * i / 16);
            }
            EXPECT_GE(expectPartsReadAsTheWholeReads(body, "result", froms, "generated tickets"), 8);
        }
    }

    // The orders' sample answers, written by hand, and one whose first member named "result" is
    // written with an escape: that one is the map, and the text is never cut at the one after it.
    const QDir dir(QStringLiteral(KDS_TESTS_SOURCE_DIR "/app/features/orders/fixtures"));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string text = file.readAll().toStdString();
        expectPartsReadAsTheWholeReads(text, "result", everyCutPlace(text), name.toStdString());
    }
    const std::string map = test::TicketJsonBuilder(forms[0]).ticketMap(tickets.mid(0, 10)).toStdString();
    for (const std::string& first : {map, std::string("\"a text\"")}) {
        const std::string escaped = "{\"res\\u0075lt\":" + first + ",\"result\":" + map + "}";
        EXPECT_EQ(expectPartsReadAsTheWholeReads(escaped, "result", everyCutPlace(escaped), "an escaped key"), 0);
    }
}

// Random ticket maps in random envelopes: records whose nested maps have the same ids and open
// with the same keys, strings holding braces, commas, quotes and escapes, members that are not
// records, duplicate ids, an "ordinal" list, and envelopes a cut cannot be made in.
class RandomTicketText {
public:
    explicit RandomTicketText(unsigned seed) : m_random(seed) {}

    std::string document() {
        std::string text = "{";
        static constexpr const char* kEnvelope[] = {
            "\"status\":\"SUCCESS\"",
            "\"message\":\"},\\\"1\\\":{\\\"id\\\":\"",
            "\"n\":12",
            "\"t\":true",
            "\"z\":null",
            "\"e\":\"\\u007d,\\\"\"",
            "\"result\":null",
            "\"res\\u0075lt\":2",
            "\"res\\u0075lt\":{\"1\":{\"id\":\"1\",\"kind\":1}}",
            "\"o\":{\"result\":{}}",
            "\"l\":[1]",
        };
        for (std::size_t count = below(4); count > 0; --count) {
            text += std::string(kEnvelope[below(below(3) == 0 ? std::size(kEnvelope) : 6)]) + ",";
        }
        text += "\"result\":";
        map(text, 0);
        for (std::size_t count = below(3); count > 0; --count) {
            text += ",\"after\":";
            value(text, 1);
        }
        return text + "}";
    }

private:
    std::size_t below(std::size_t n) { return std::size_t(m_random() % n); }

    std::string string() {
        static constexpr const char* kPieces[] = {
            "}",    "},",   ",",        "{",       ":",
            "\\\"", "\\\\", "\\/",      "\\u007d", "},\\\"7\\\":{\\\"id\\\":\\\"7\\\",\\\"kind\\\":",
            "]",    "[",    "\xc3\xa4", "\\n",     "7",
            "id",   " "};
        std::string text = "\"";
        for (std::size_t count = below(8); count > 0; --count) {
            text += kPieces[below(std::size(kPieces))];
        }
        return text + "\"";
    }

    void value(std::string& text, int depth) {
        switch (below(depth < 3 ? 7 : 4)) {
        case 0:
            text += string();
            break;
        case 1:
            text += std::to_string(below(100));
            break;
        case 2:
            text += below(2) == 0 ? "null" : "-0.5";
            break;
        case 3:
            text += "[" + string() + "," + std::to_string(below(9)) + "]";
            break;
        default:
            map(text, depth + 1);
            break;
        }
    }

    void record(std::string& text, const std::string& id, int depth) {
        text += "{\"id\":\"" + id + "\",\"kind\":";
        value(text, 3);
        for (std::size_t count = below(4); count > 0; --count) {
            static constexpr const char* kKeys[] = {"\"note\"", "\"kind\"",     "\"}\"",
                                                    "\"},\"",   "\"\\u0069d\"", "\"id\""};
            text += ",";
            text += kKeys[below(std::size(kKeys))];
            text += ":";
            value(text, depth + 1);
        }
        text += "}";
    }

    void map(std::string& text, int depth) {
        text += "{";
        std::vector<std::string> ids;
        for (std::size_t i = 0, count = 1 + below(depth == 0 ? 12 : 4); i < count; ++i) {
            const std::string id =
                below(5) == 0 && !ids.empty() ? ids[below(ids.size())] : std::to_string(1 + below(9));
            ids.push_back(id);
            text += (i > 0 ? "," : "") + ("\"" + id + "\":");
            if (below(8) == 0) {
                value(text, 3);
            } else {
                record(text, id, depth);
            }
        }
        if (below(2) == 0) {
            text += ",\"ordinal\":[";
            for (std::size_t i = 0; i < ids.size(); ++i) {
                text += (i > 0 ? ",\"" : "\"") + ids[i] + "\"";
            }
            text += "]";
        }
        text += "}";
    }

    std::mt19937 m_random;
};

TEST(JsonParts, RandomTicketTextsReadInTwoPartsAsTheWholeReads) {
    int cuts = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const std::string text = RandomTicketText(seed).document();
        cuts += expectPartsReadAsTheWholeReads(text, "result", everyCutPlace(text), "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_GE(cuts, 400);
}

// The check start-up runs passes against the library the reader was built with, and names
// each way another version could keep its documents otherwise, with the library and its version.
TEST(JsonTapeReader, TheLayoutCheckTellsALibraryThatKeepsItsDocumentsOtherwise) {
    EXPECT_EQ(checkJsonTapeLayout(), std::nullopt);

    const struct {
        const char* name;
        JsonTapeDocument document;
        const char* says;
    } cases[] = {
        {"string buffer first", test::tapeAndStringsSwapped, "where a parsed document keeps its tape and its strings"},
        {"a member before the tape", test::memberBeforeTheTape,
         "where a parsed document keeps its tape and its strings"},
        {"ends and counts swapped", test::endsAndCountsSwapped,
         "at the root: the library counts 15 in it, the reader "},
        {"lengths of 16 bits", test::lengthsOfSixteenBits, "at /id: the library reads a string of 2 bytes"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<QString> refused = checkJsonTapeLayout(each.document);
        ASSERT_TRUE(refused.has_value());
        EXPECT_TRUE(refused->contains(QString::fromStdString(test::simdjsonNameAndVersion())))
            << refused->toStdString();
        EXPECT_TRUE(refused->contains(QLatin1String(each.says))) << refused->toStdString();
    }
}

}  // namespace
}  // namespace kds
