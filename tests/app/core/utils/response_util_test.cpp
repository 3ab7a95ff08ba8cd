/*
 * Feeds small JSON documents to ResponseUtil and checks which records it takes from a map, in what
 * order, and which error text it finds in a response. The map tests turn records into ids, so one
 * list shows order, gaps and repeats together. They cover the list placed first, last, missing or
 * malformed, and maps split over several documents, since each form must give the same answer. The
 * remaining tests cover error envelopes and messages, read from parsed values and from the body
 * text of an HTTP error.
 */
#include "core/utils/response_util.h"

#include "core/errors/http_client_error.h"

#include <gtest/gtest.h>

#include <list>
#include <span>
#include <stdexcept>
#include <string>

namespace kds {
namespace {

// Values point into their document, so the fixture keeps every document it parsed.
class ResponseUtilTest : public ::testing::Test {
protected:
    // A std::list does not move its elements when it grows, so values returned by earlier calls
    // stay usable while later documents are added. A test can therefore hold several parsed maps
    // at once.
    JsonValue parse(const std::string& json) {
        auto document = parseJson(std::string_view(json));
        EXPECT_TRUE(document.has_value()) << json;
        return m_documents.emplace_back(std::move(document).value()).root();
    }

    JsonObject parseObject(const std::string& json) { return parse(json).get_object().value(); }

private:
    std::list<JsonDocument> m_documents;
};

// The returned ids keep the order and the repeats of the records, so comparing them with a plain
// list checks both.
QList<qint64> idsOf(JsonObject map) {
    return ResponseUtil::parseOrdinalMap(map,
                                         [](JsonObject record) { return qint64(record["id"].get_int64().value()); });
}

// A record reader that counts the records it is handed and fails on one without an integer id.
auto countingIdReader(int& read) {
    // The count goes up before the id is read, so the failing record is included. The counter is
    // held by reference and must outlive the reader.
    return [&read](JsonObject record) {
        ++read;
        const auto id = record["id"].get_int64();
        if (!id) {
            throw std::runtime_error("bad id");
        }
        return qint64(*id);
    };
}

TEST_F(ResponseUtilTest, ParseOrdinalMapOrdersRecords) {
    struct Case {
        const char* name;
        std::string json;
        QList<qint64> ids;
    };
    // The keys "10" and "9" are listed against both numeric and sorted order, so only document
    // order passes. Ids that name no record are dropped without an error, while an empty list is
    // still a list and gives nothing rather than falling back to document order.
    const Case cases[] = {
        {"ordinal order, unlisted record left out",
         R"({"ordinal": [3, 1], "1": {"id": 1}, "3": {"id": 3}, "7": {"id": 7}})",
         {3, 1}},
        {"document order without ordinal, not sorted",
         R"({"b": {"id": 2}, "a": {"id": 1}, "10": {"id": 10}, "9": {"id": 9}})",
         {2, 1, 10, 9}},
        {"values that are not records are skipped",
         R"({"1": {"id": 1}, "2": [1, 2], "3": 5, "4": "x", "5": null, "6": true, "7": {"id": 7}})",
         {1, 7}},
        {"ordinal naming a missing id or a value that is not a record",
         R"({"ordinal": ["2", "9", "x", 4], "2": {"id": 2}, "x": "text", "4": {"id": 4}})",
         {2, 4}},
        {"ids as texts and numbers, duplicates kept",
         R"({"ordinal": ["1", 2, 1], "1": {"id": 1}, "2": {"id": 2}})",
         {1, 2, 1}},
        {"a null id in ordinal names the key \"null\"",
         R"({"ordinal": [null, 1, null], "1": {"id": 1}, "null": {"id": 99}})",
         {99, 1, 99}},
        {"a null id without a \"null\" key is a missing id", R"({"ordinal": [null, 1], "1": {"id": 1}})", {1}},
        {"an empty ordinal list gives no records", R"({"ordinal": [], "1": {"id": 1}})", {}},
        {"an ordinal that is not a list falls back to document order",
         R"({"3": {"id": 3}, "ordinal": "1,3", "1": {"id": 1}})",
         {3, 1}},
        {"a null ordinal falls back to document order", R"({"ordinal": null, "5": {"id": 5}, "4": {"id": 4}})", {5, 4}},
        {"empty map", R"({})", {}},
    };
    // The case name is streamed because the ids alone would not tell which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(parseObject(c.json)), c.ids) << c.name;
    }
}

// Ticket maps are large; the lookup by id must give the same answer there as on small maps.
TEST_F(ResponseUtilTest, ParseOrdinalMapFollowsOrdinalOnLargeMaps) {
    // The list runs from 40 down to 1 while the members run from 1 up to 40, so a reader that
    // follows the document instead of the list gives the reverse.
    std::string json = R"({"ordinal": [)";
    for (int id = 40; id >= 1; --id) {
        json += std::to_string(id) + (id > 1 ? "," : "");
    }
    // The id 41 has no member and must vanish, and "1" repeats as text an id already given as a
    // number, so the result has 41 entries: 40 to 1, then 1 again.
    json += R"(, 41, "1"])";
    for (int id = 1; id <= 40; ++id) {
        json += ",\"" + std::to_string(id) + "\": {\"id\": " + std::to_string(id) + "}";
    }
    json += "}";

    QList<qint64> expected;
    for (int id = 40; id >= 1; --id) {
        expected.append(id);
    }
    expected.append(1);
    EXPECT_EQ(idsOf(parseObject(json)), expected);
}

TEST_F(ResponseUtilTest, ParseOrdinalMapHandsRecordsToElementReaders) {
    const auto map = parseObject(R"({"ordinal": ["b", "a"], "a": {"name": "A"}, "b": {"name": "B"}})");
    // The reader here takes a JsonValue instead of a JsonObject, and the result's element type
    // follows what the reader returns.
    const QList<std::string> names = ResponseUtil::parseOrdinalMap(
        map, [](JsonValue record) { return std::string(record["name"].get_string().value()); });
    EXPECT_EQ(names, (QList<std::string>{"B", "A"}));
}

TEST_F(ResponseUtilTest, ParseOrdinalMapFailsWhenAReaderFails) {
    const auto map = parseObject(R"({"1": {"id": 1}, "2": {"id": "two"}, "3": {"id": 3}})");
    int read = 0;
    EXPECT_THROW((void)ResponseUtil::parseOrdinalMap(map, countingIdReader(read)), std::runtime_error);
    // The second record throws, so the third must not be read: the exception leaves the map at
    // once and is not collected or skipped.
    EXPECT_EQ(read, 2);
}

// The server puts "ordinal" last; such maps are read as their members are walked, which must
// give what the lookup by "ordinal" gives whenever the list does not simply name the members
// before it in their order.
TEST_F(ResponseUtilTest, ParseOrdinalMapWithTheListLastReadsAsTheListSays) {
    struct Case {
        const char* name;
        std::string json;
        QList<qint64> ids;
    };
    // Builds 70 members in rising order and a list in falling order: for id 1 the list gets 71 - 1
    // = 70, for id 70 it gets 1.
    std::string many = "{";
    std::string manyIds;
    for (int id = 1; id <= 70; ++id) {
        many += "\"" + std::to_string(id) + "\": {\"id\": " + std::to_string(id) + "}, ";
        manyIds += (id > 1 ? ", " : "") + std::to_string(71 - id);
    }
    many += "\"ordinal\": [" + manyIds + "]}";
    QList<qint64> manyExpected;
    for (int id = 70; id >= 1; --id) {
        manyExpected.append(id);
    }
    // Twenty members listed in their order, then the same with a key twice (the list's second
    // "7" names the first member of that key), beyond the keys a walk compares in pairs.
    std::string inOrder;
    std::string inOrderIds;
    QList<qint64> inOrderExpected;
    // Each member ends with a comma and a space, so another member or the list can be joined on
    // directly afterwards.
    for (int id = 1; id <= 20; ++id) {
        inOrder += "\"" + std::to_string(id) + "\": {\"id\": " + std::to_string(id) + "}, ";
        inOrderIds += (id > 1 ? ", \"" : "\"") + std::to_string(id) + "\"";
        inOrderExpected.append(id);
    }
    // This must be built before the next statement, which turns the bare members into a finished
    // document. The extra member has id 77, so a lookup that took the last member of a repeated
    // key would give 77 where 7 is expected.
    const std::string keyTwice = "{" + inOrder + R"("7": {"id": 77}, "ordinal": [)" + inOrderIds + R"(, "7"]})";
    inOrder = "{" + inOrder + "\"ordinal\": [" + inOrderIds + "]}";
    // The rows differ in how far the list agrees with the members before it. Where it names them
    // once in order, walking is enough; a changed order, a repeat, a gap or an unknown id must
    // still give what a lookup gives. With two "ordinal" keys the first one counts, even if it is
    // no list, and an object under that key is not itself returned as a record.
    const Case cases[] = {
        {"the server's form", R"({"1": {"id": 1}, "2": {"id": 2}, "ordinal": ["1", "2"]})", {1, 2}},
        {"ids as numbers", R"({"1": {"id": 1}, "2": {"id": 2}, "ordinal": [1, 2]})", {1, 2}},
        {"the list alone", R"({"ordinal": []})", {}},
        {"another order", R"({"1": {"id": 1}, "2": {"id": 2}, "ordinal": ["2", "1"]})", {2, 1}},
        {"an id twice", R"({"1": {"id": 1}, "2": {"id": 2}, "ordinal": ["1", "2", "1"]})", {1, 2, 1}},
        {"a member left out", R"({"1": {"id": 1}, "2": {"id": 2}, "ordinal": ["2"]})", {2}},
        {"an id without a member", R"({"1": {"id": 1}, "ordinal": ["1", "9"]})", {1}},
        {"a key twice", R"({"1": {"id": 1}, "1": {"id": 11}, "ordinal": ["1", "1"]})", {1, 1}},
        {"a listed member that is not a record", R"({"1": {"id": 1}, "2": 5, "ordinal": ["1", "2"]})", {1}},
        {"a null id", R"({"null": {"id": 99}, "ordinal": [null]})", {99}},
        {"an id as a real", R"({"1.5": {"id": 15}, "ordinal": [1.5]})", {15}},
        {"an earlier list decides",
         R"({"ordinal": ["2"], "1": {"id": 1}, "2": {"id": 2}, "ordinal": ["1", "2"]})",
         {2}},
        {"an earlier \"ordinal\" that is no list: document order",
         R"({"ordinal": "x", "2": {"id": 2}, "1": {"id": 1}, "ordinal": ["1", "2"]})",
         {2, 1}},
        {"an \"ordinal\" record", R"({"2": {"id": 2}, "ordinal": {"id": 7}})", {2}},
        {"many members in another order", many, manyExpected},
        {"many members in the list's order", inOrder, inOrderExpected},
        {"many members with a key twice", keyTwice, QList<qint64>(inOrderExpected) << 7},
        // Ids that differ from the keys in their last byte only, in their length only, or
        // beyond their first eight bytes.
        {"ids that swap the last digit", R"({"11": {"id": 11}, "12": {"id": 12}, "ordinal": ["12", "11"]})", {12, 11}},
        {"ids of eight digits swapped",
         R"({"12345678": {"id": 1}, "12345679": {"id": 2}, "ordinal": ["12345679", "12345678"]})",
         {2, 1}},
        {"ids of nine digits swapped",
         R"({"123456789": {"id": 1}, "123456780": {"id": 2}, "ordinal": ["123456780", "123456789"]})",
         {2, 1}},
        {"ids of seventeen digits swapped",
         R"({"12345678901234567": {"id": 1}, "12345678901234568": {"id": 2},)"
         R"( "ordinal": ["12345678901234568", "12345678901234567"]})",
         {2, 1}},
        {"an id a prefix of the next", R"({"1": {"id": 1}, "10": {"id": 10}, "ordinal": ["10", "1"]})", {10, 1}},
        {"empty keys", R"({"": {"id": 1}, "1": {"id": 2}, "ordinal": ["1", ""]})", {2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(parseObject(c.json)), c.ids) << c.name;
    }
}

// A ticket map's records are gathered from its members, also when the map comes in parts (each
// from a document of its own): a list that names every member once in their order gives them as
// they stand, and every other list what the lookup by id gives.
TEST_F(ResponseUtilTest, LargeMapsWholeOrInPartsGiveTheRecordsTheListNames) {
    // The trailing comma and space are kept on purpose: the list is joined straight on, and the
    // split form below cuts exactly those two characters.
    const auto records = [](int from, int to) {
        std::string members;
        for (int id = from; id <= to; ++id) {
            members += "\"" + std::to_string(id) + "\": {\"id\": " + std::to_string(id) + "}, ";
        }
        return members;
    };
    // With texts set to false the ids are bare numbers, which must find the same text keys as the
    // quoted ids do.
    const auto ids = [](int from, int to, bool texts = true) {
        std::string list;
        for (int id = from; id <= to; ++id) {
            list += (id > from ? ", " : "") + (texts ? "\"" + std::to_string(id) + "\"" : std::to_string(id));
        }
        return list;
    };
    const auto range = [](int from, int to) {
        QList<qint64> list;
        for (int id = from; id <= to; ++id) {
            list.append(id);
        }
        return list;
    };
    struct Case {
        const char* name;
        std::string first;   // the first part's members
        std::string second;  // the second part's, the list among them
        QList<qint64> ids;
    };
    // The list stands in the second part yet names members of the first, so ids have to be looked
    // up across all parts. In the repeated-key row the second "5" sits in the later part with id
    // 55, and both mentions must give the first part's 5. The row without a list ends in "x": 1,
    // which closes the JSON after the trailing comma and is skipped because it is not a record.
    const Case cases[] = {
        {"the server's form", records(1, 15), records(16, 30) + "\"ordinal\": [" + ids(1, 30) + "]", range(1, 30)},
        {"ids as numbers", records(1, 15), records(16, 30) + "\"ordinal\": [" + ids(1, 30, false) + "]", range(1, 30)},
        {"a key twice", records(1, 15),
         records(16, 30) + "\"5\": {\"id\": 55}, \"ordinal\": [" + ids(1, 30) + ", \"5\"]", range(1, 30) << 5},
        {"an id twice", records(1, 15), records(16, 30) + "\"ordinal\": [" + ids(1, 30) + ", \"5\"]",
         range(1, 30) << 5},
        {"a member left out", records(1, 15), records(16, 30) + "\"ordinal\": [" + ids(1, 29) + "]", range(1, 29)},
        {"a listed member that is not a record", records(1, 15),
         records(16, 30) + "\"31\": 5, \"ordinal\": [" + ids(1, 31) + "]", range(1, 30)},
        {"another order", records(1, 15), records(16, 30) + "\"ordinal\": [" + ids(2, 30) + ", \"1\"]",
         range(2, 30) << 1},
        {"an earlier list decides",
         "\"ordinal\": [\"2\", \"1\"], " + records(1, 15),
         records(16, 30) + "\"ordinal\": [" + ids(1, 30) + "]",
         {2, 1}},
        {"no list", records(1, 15), records(16, 30) + "\"x\": 1", range(1, 30)},
    };
    // Appending fills the caller's container with the records themselves, and the ids are read
    // from them afterwards. That works only while the parsed documents are alive, which the
    // fixture sees to.
    const auto gathered = [](std::span<const JsonObject> parts) {
        ResponseUtil::Records records;
        ResponseUtil::appendOrdinalRecords(parts, records);
        QList<qint64> read;
        for (const JsonValue& record : records) {
            read.append(*record["id"].get_int64());
        }
        return read;
    };
    for (const Case& c : cases) {
        std::string second = c.second;
        const JsonObject whole = parseObject("{" + c.first + second + "}");
        // The whole map goes in as a span of one part, so both forms run through the same function
        // and must agree with the same expected ids.
        EXPECT_EQ(gathered(std::span<const JsonObject>(&whole, 1)), c.ids) << c.name;
        // Every first part ends in a comma and a space, which would be invalid before the closing
        // brace, so the last two characters are removed. The whole form above needs them as the
        // separator between the halves.
        const std::string first = c.first.substr(0, c.first.size() - 2);
        // Each part is parsed into its own document, so records in one result may point into
        // different documents.
        const JsonObject parts[] = {parseObject("{" + first + "}"), parseObject("{" + second + "}")};
        EXPECT_EQ(gathered(parts), c.ids) << c.name << ", in parts";
    }
}

TEST_F(ResponseUtilTest, ParseOrdinalMapWithTheListLastFailsAtTheFirstRecordThatFails) {
    // Returns how many records the reader was handed before it threw, counting the one that
    // failed.
    const auto readCount = [&](const std::string& json) {
        int read = 0;
        EXPECT_THROW((void)ResponseUtil::parseOrdinalMap(parseObject(json), countingIdReader(read)), std::runtime_error)
            << json;
        return read;
    };
    // Two reads mean that the walk stopped at the bad second record, although the list at the end
    // names three.
    EXPECT_EQ(readCount(R"({"1": {"id": 1}, "2": {"id": "two"}, "3": {"id": 3}, "ordinal": ["1", "2", "3"]})"), 2);
    // A record the list leaves out does not fail the map, though the walk meets it first.
    EXPECT_EQ(idsOf(parseObject(R"({"1": {"id": "one"}, "2": {"id": 2}, "ordinal": ["2"]})")), QList<qint64>{2});
}

TEST_F(ResponseUtilTest, IsErrorEnvelope) {
    struct Case {
        std::string json;
        bool envelope;
    };
    // The status is compared without regard to case but otherwise exactly, so a trailing space
    // makes it something else. Numbers, null, arrays and bare strings must give false rather than
    // fail.
    const Case cases[] = {
        {R"({"status": "ERROR", "message": "Table taken"})", true},
        {R"({"status": "error"})", true},
        {R"({"status": "Error"})", true},
        {R"({"status": "ERROR "})", false},
        {R"({"status": "OK", "result": {}})", false},
        {R"({"status": 500})", false},
        {R"({"status": null})", false},
        {R"({"message": "ERROR"})", false},
        {R"(["status", "ERROR"])", false},
        {R"("ERROR")", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResponseUtil::isErrorEnvelope(parse(c.json)), c.envelope) << c.json;
    }
    // Having no body at all counts as not being an error envelope.
    EXPECT_FALSE(ResponseUtil::isErrorEnvelope(std::nullopt));
}

TEST_F(ResponseUtilTest, ApiErrorMessageOfABody) {
    struct Case {
        std::string json;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {R"({"status": "ERROR", "message": "  Table is already taken \n"})", QStringLiteral("Table is already taken")},
        {R"({"message": "Caf\u00e9 closed"})", QStringLiteral("Caf\u00e9 closed")},
        {R"({"message": "   "})", std::nullopt},
        {R"({"message": ""})", std::nullopt},
        {R"({"message": 404})", std::nullopt},
        {R"({"message": null})", std::nullopt},
        {R"({"error": "x"})", std::nullopt},
        {R"(["message"])", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResponseUtil::apiErrorMessage(parse(c.json)), c.message) << c.json;
    }
    // The empty optional is given its type, so the call goes to the form that takes a JSON body
    // and not to the one that takes an HttpClientError.
    EXPECT_EQ(ResponseUtil::apiErrorMessage(std::optional<JsonValue>()), std::nullopt);
}

TEST(ResponseUtilHttpError, ApiErrorMessageOfAnHttpClientError) {
    // The body is unparsed text here, so the function has to parse it before it can look for a
    // message.
    const auto withBody = [](QString body) {
        return HttpClientError(HttpClientErrorKind::badResponse, QStringLiteral("bad response"),
                               HttpErrorResponse{422, std::move(body)});
    };
    EXPECT_EQ(ResponseUtil::apiErrorMessage(withBody(QStringLiteral(R"({"message": " Stick 4 is in use "})"))),
              QStringLiteral("Stick 4 is in use"));
    EXPECT_EQ(ResponseUtil::apiErrorMessage(withBody(QStringLiteral(R"({"message": " "})"))), std::nullopt);
    // An HTML page, JSON cut off inside a string and an empty body all fail to parse. Each must
    // give nullopt, so that looking for a message does not raise a second error while the first is
    // being handled.
    EXPECT_EQ(ResponseUtil::apiErrorMessage(withBody(QStringLiteral("<html>Bad gateway</html>"))), std::nullopt);
    EXPECT_EQ(ResponseUtil::apiErrorMessage(withBody(QStringLiteral(R"({"message": "cut)"))), std::nullopt);
    EXPECT_EQ(ResponseUtil::apiErrorMessage(withBody(QString())), std::nullopt);
    // This error is built without a response, so there is no body to look in.
    EXPECT_EQ(ResponseUtil::apiErrorMessage(HttpClientError(HttpClientErrorKind::connectionTimeout, std::nullopt)),
              std::nullopt);
}

}  // namespace
}  // namespace kds
