/*
 * Checks the small value readers that ticket and item models are built on, one JSON value at a
 * time. A value is wrapped in a one-member record, read back through its key and compared with the
 * expected result. Most unusable input gives none, zero or an empty text; only time counts beyond
 * the allowed range throw. Where a model offers its own entry point to a reader, it is held to the
 * same results.
 */
#include <gtest/gtest.h>

#include "core/extensions/date_extension.h"
#include "features/orders/data/models/order_item_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_read_error.h"
#include "support/printers.h"

namespace kds {
namespace {

using namespace ticket_reading;

// The record {"v": <valueJson>} kept alive with its document.
struct Record {
    // The value is pasted in as raw JSON, so a text must bring its own quotes: "\"5\"" is a text
    // and "5" a number. The string passed to the parser is a temporary that ends with the
    // constructor, so the document must not depend on it afterwards.
    explicit Record(const std::string& valueJson)
        : document(*parseJson(std::string_view("{\"v\": " + valueJson + "}"))) {}
    [[nodiscard]] JsonValue root() const { return document.root(); }
    JsonDocument document;
};

// id is the expected whole number and real the expected double; nullopt means that reading finds
// none, and the OrZero readers then give 0.
struct NumberCase {
    std::string json;
    std::optional<qint64> id;
    std::optional<double> real;
};

// 5.0 keeps its decimal point as text, so it is a real number but no id. 18446744073709551615 is
// beyond the signed 64-bit range, so it also has no id, yet it can still be read as a double.
TEST(TicketReadingTest, NumbersAreReadThroughTheirTextForm) {
    const std::vector<NumberCase> cases{
        {"5", 5, 5.0},
        {"\"5\"", 5, 5.0},
        {"\" -7 \"", -7, -7.0},
        {"5.0", std::nullopt, 5.0},
        {"\"5.5\"", std::nullopt, 5.5},
        {"\"abc\"", std::nullopt, std::nullopt},
        {"\"\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
        {"18446744073709551615", std::nullopt, 18446744073709551615.0},
    };
    for (const auto& c : cases) {
        const Record record(c.json);
        EXPECT_EQ(readId(record.root()["v"]), c.id) << c.json;
        EXPECT_EQ(integerOrZero(record.root()["v"]), c.id.value_or(0)) << c.json;
        EXPECT_EQ(realOrNone(record.root()["v"]), c.real) << c.json;
        EXPECT_EQ(realOrZero(record.root()["v"]), c.real.value_or(0.0)) << c.json;
    }
    // A key that is not in the record reads like a null: no id, or zero.
    const Record absent("0");
    EXPECT_EQ(readId(absent.root()["missing"]), std::nullopt);
    EXPECT_EQ(integerOrZero(absent.root()["missing"]), 0);
}

TEST(TicketReadingTest, TextsAreTextFormsAndDecodedTextsLoseTheirEntities) {
    EXPECT_EQ(textOrNone(Record("12").root()["v"]), QStringLiteral("12"));
    EXPECT_EQ(textOrNone(Record("2.5").root()["v"]), QStringLiteral("2.5"));
    EXPECT_EQ(textOrNone(Record("null").root()["v"]), std::nullopt);
    EXPECT_EQ(textOrEmpty(Record("null").root()["v"]), QString());
    // "&amp;amp;" ends as a single "&", so one round of decoding would not be enough; it would
    // leave "&amp;". Numeric and named entities are decoded too.
    EXPECT_EQ(decodedText(Record("\"Fish &amp;amp; Chips &#8211; caf&eacute;\"").root()["v"]),
              QStringLiteral("Fish & Chips \u2013 caf\u00e9"));
    EXPECT_EQ(decodedText(Record("null").root()["v"]), std::nullopt);
}

// stage accepts counts and date texts, while date accepts date texts only, so a row with a count
// has just the first.
struct TimeCase {
    std::string json;
    std::optional<DateTime> stage;
    std::optional<DateTime> date;
};

// A date text with an offset is turned into UTC: 22:30 at +10:00 is 12:30 UTC. The last two rows
// are the outermost counts still accepted, one on either side of the epoch.
TEST(TicketReadingTest, StageTimesTakeMillisecondCountsAndDateTexts) {
    const qint64 ms = 1'714'566'600'000;  // 2024-05-01T12:30:00Z
    const auto local = DateTime::fromMsSinceEpoch(ms, DateTime::Spec::Local);
    const std::vector<TimeCase> cases{
        {"1714566600000", local, std::nullopt},
        {"\"1714566600000\"", local, std::nullopt},
        {"\"2024-05-01 12:30:00\"", DateTime::local(2024, 5, 1, 12, 30), DateTime::local(2024, 5, 1, 12, 30)},
        {"\"2024-05-01T22:30:00+10:00\"", DateTime::utc(2024, 5, 1, 12, 30), DateTime::utc(2024, 5, 1, 12, 30)},
        {"\"2024-05-01\"", DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 1)},
        {"1714566600000.5", std::nullopt, std::nullopt},
        {"\"soon\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"8640000000000000", DateTime::fromMsSinceEpoch(8'640'000'000'000'000, DateTime::Spec::Local), std::nullopt},
        {"-8640000000000000", DateTime::fromMsSinceEpoch(-8'640'000'000'000'000, DateTime::Spec::Local), std::nullopt},
    };
    for (const auto& c : cases) {
        const Record record(c.json);
        EXPECT_EQ(stageTime(record.root()["v"]), c.stage) << c.json;
        // The item model's own parser has to agree with stageTime on each row.
        EXPECT_EQ(OrderItemModel::parseTime(record.root()["v"]), c.stage) << c.json;
        EXPECT_EQ(dateText(record.root()["v"]), c.date) << c.json;
    }
    // Checks the local setting on its own, beyond the comparison of moments above.
    EXPECT_TRUE(stageTime(Record("1714566600000").root()["v"])->isLocal());
}

// The first two are one millisecond past the limits accepted above, one of them as text. A count
// too large even for 64 signed bits also throws and is not taken as an unreadable value, unlike
// "soon", which gives none.
TEST(TicketReadingTest, StageTimeCountsBeyondTheRangeFail) {
    for (const std::string json :
         {"8640000000000001", "\"-8640000000000001\"", "9223372036854775807", "18446744073709551615"}) {
        const Record record(json);
        EXPECT_THROW((void)stageTime(record.root()["v"]), ModelReadError) << json;
    }
}

// Exactly one colon form is accepted: seconds, a missing colon or a plain number give none. The
// result lies in year 0 and in local time.
TEST(TicketReadingTest, TimeOfDayIsHourAndMinuteOfYearZero) {
    const auto eta = timeOfDay(Record("\"18:30\"").root()["v"]);
    ASSERT_TRUE(eta);
    EXPECT_EQ(eta->year(), 0);
    EXPECT_EQ(eta->hour(), 18);
    EXPECT_EQ(eta->minute(), 30);
    EXPECT_TRUE(eta->isLocal());
    for (const std::string json : {"\"1830\"", "\"\"", "\"18:30:00\"", "\"half past\"", "null", "18"}) {
        EXPECT_EQ(timeOfDay(Record(json).root()["v"]), std::nullopt) << json;
    }
    // The usual "H:M" is read without its text; every other form as the general reading of
    // its text reads it.
    for (const std::string json : {"\"7:05\"", "\"07:5\"", "\"0:0\"", "\"23:59\"", "\"24:00\"", "\"99:99\"", "\"18:\"",
                                   "\":30\"", "\"123:30\"", "\"18:300\"", "\" 18:30\"", "\"18:30 \"", "\"+18:30\"",
                                   "\"-1:30\"", "\"18::30\"", "\"1a:30\"", "\"\u0661:30\""}) {
        const Record record(json);
        const auto text = readText(record.root()["v"]);
        // The expected result is computed by the general parser and not written down, so odd forms
        // such as "24:00" or "18:" need only be treated alike by both. The text can be
        // dereferenced because these rows are all JSON texts.
        const auto general = DateParsingExtension::parseTime(*text);
        EXPECT_EQ(timeOfDay(record.root()["v"]), general ? std::optional(*general) : std::nullopt) << json;
    }
}

// The first occurrence keeps its place, so ["9", 3, "9"] gives "9", "3". In the first row 5 and
// "5" become one, and the null and the empty text are dropped.
TEST(TicketReadingTest, IdListsDropNullsEmptiesAndRepeats) {
    using Ids = QList<QString>;
    EXPECT_EQ(idList(Record("[5, \"5\", null, \"\", \"7\"]").root()["v"]), (Ids{"5", "7"}));
    EXPECT_EQ(idList(Record("[\"9\", 3, \"9\"]").root()["v"]), (Ids{"9", "3"}));
    EXPECT_EQ(idList(Record("\"3\"").root()["v"]), (Ids{"3"}));
    // A comma does not split a text, so this is one id.
    EXPECT_EQ(idList(Record("\"3,4\"").root()["v"]), (Ids{"3,4"}));
    EXPECT_EQ(idList(Record("12").root()["v"]), (Ids{"12"}));
    EXPECT_EQ(idList(Record("\"\"").root()["v"]), Ids{});
    EXPECT_EQ(idList(Record("null").root()["v"]), Ids{});
    // A default-built value, which belongs to no document, counts as no ids, like a null.
    EXPECT_EQ(idList(JsonValue()), Ids{});
    EXPECT_EQ(OrderItemModel::parseIdList(Record("[]").root()["v"]), Ids{});
}

}  // namespace
}  // namespace kds
