/*
 * Pins down DateTime: its ISO text, range, arithmetic and comparison, and its conversion between
 * UTC, local time and named zones. A value is an instant together with a Spec, UTC or local, and
 * the Spec counts for equality but not for order. Several tests state no expected value but
 * compare two ways to the same result: bytes against QString, carried fields against usual ones,
 * and reading inside a LocalZoneScope against reading without it. Where the zone matters, a test
 * sets it with ScopedLocalTimeZone before it opens a LocalZoneScope, because the scope looks the
 * zone up once.
 */
#include "core/time/date_time.h"

#include "support/local_time_zone.h"
#include "support/printers.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace kds {
namespace {

using Spec = DateTime::Spec;

// One instant in three forms that must agree. The last number in parts is the weekday, counted
// from Monday as 1: 1 January 1970 was a Thursday and has 4, 31 December 2023 a Sunday and has 7.
// The name also becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct RoundTripCase {
    const char* name;
    DateTime value;
    const char* iso;
    DateParts parts;

    // GoogleTest finds this by argument-dependent lookup and prints the name in place of its
    // default output for the struct.
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class DateTimeRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Equality includes the Spec, so a Z lost in writing or ignored in reading fails here even on a
// machine whose local zone is UTC.
TEST_P(DateTimeRoundTrip, WritesCanonicalTextAndReadsItBack) {
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(c.value.toIsoString(), QString::fromLatin1(c.iso));
    EXPECT_EQ(DateTime::parseIso(QString::fromLatin1(c.iso)), c.value);
    EXPECT_EQ(c.value.parts(), c.parts);
}

// Years 0 to 9999 are written with four digits and no sign; -1 becomes -0001 and 10000 becomes
// +010000. The fraction has three digits when the microseconds are whole milliseconds (120000
// gives .120) and six otherwise (.999999). The last two rows are the ends of the range, 100
// million days either side of the epoch.
INSTANTIATE_TEST_SUITE_P(
    Table, DateTimeRoundTrip,
    testing::Values(
        RoundTripCase{"epoch", DateTime(), "1970-01-01T00:00:00.000Z", {1970, 1, 1, 0, 0, 0, 0, 4}},
        RoundTripCase{
            "utc", DateTime::utc(2024, 3, 5, 10, 15, 30), "2024-03-05T10:15:30.000Z", {2024, 3, 5, 10, 15, 30, 0, 2}},
        RoundTripCase{
            "yearZeroLocal", DateTime::local(0, 1, 1, 7, 5), "0000-01-01T07:05:00.000", {0, 1, 1, 7, 5, 0, 0, 6}},
        RoundTripCase{"leapDayMicroseconds",
                      DateTime::utc(2024, 2, 29, 23, 59, 59, 999999),
                      "2024-02-29T23:59:59.999999Z",
                      {2024, 2, 29, 23, 59, 59, 999999, 4}},
        RoundTripCase{
            "centuryLeapDay", DateTime::utc(2000, 2, 29), "2000-02-29T00:00:00.000Z", {2000, 2, 29, 0, 0, 0, 0, 2}},
        RoundTripCase{"millisecondsOnly",
                      DateTime::local(2023, 12, 31, 23, 0, 0, 120000),
                      "2023-12-31T23:00:00.120",
                      {2023, 12, 31, 23, 0, 0, 120000, 7}},
        RoundTripCase{"beforeYearZero",
                      DateTime::utc(-1, 12, 31, 23, 59, 59),
                      "-0001-12-31T23:59:59.000Z",
                      {-1, 12, 31, 23, 59, 59, 0, 5}},
        RoundTripCase{
            "fiveDigitYear", DateTime::utc(10000, 1, 1), "+010000-01-01T00:00:00.000Z", {10000, 1, 1, 0, 0, 0, 0, 6}},
        RoundTripCase{"latest",
                      *DateTime::fromMsSinceEpoch(DateTime::kMaxMsSinceEpoch),
                      "+275760-09-13T00:00:00.000Z",
                      {275760, 9, 13, 0, 0, 0, 0, 6}},
        RoundTripCase{"earliest",
                      *DateTime::fromMsSinceEpoch(-DateTime::kMaxMsSinceEpoch),
                      "-271821-04-20T00:00:00.000Z",
                      {-271821, 4, 20, 0, 0, 0, 0, 2}}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* text;
    DateTime expected;
};

// An offset is taken off to reach UTC: 10:15:30+10:00 is 00:15:30, 10:15:30-03:30 is 13:45:30, and
// 00:15:30+01 falls on the day before. Digits after the sixth of a fraction are cut and not
// rounded, so .1234567 gives 123456 microseconds. Text without Z or offset is local time, and a
// date alone is its local midnight.
TEST(DateTimeParse, AcceptsTheServersForms) {
    const ParseCase cases[] = {
        {"2024-03-05T10:15:30Z", DateTime::utc(2024, 3, 5, 10, 15, 30)},
        {"2024-03-05T10:15:30.5Z", DateTime::utc(2024, 3, 5, 10, 15, 30, 500000)},
        {"2024-03-05T10:15:30.1234567Z", DateTime::utc(2024, 3, 5, 10, 15, 30, 123456)},
        {"2024-03-05T10:15:30,25Z", DateTime::utc(2024, 3, 5, 10, 15, 30, 250000)},
        {"2024-03-05T10:15:30+10:00", DateTime::utc(2024, 3, 5, 0, 15, 30)},
        {"2024-03-05T10:15:30+1000", DateTime::utc(2024, 3, 5, 0, 15, 30)},
        {"2024-03-05T10:15:30-03:30", DateTime::utc(2024, 3, 5, 13, 45, 30)},
        {"2024-03-05T00:15:30+01", DateTime::utc(2024, 3, 4, 23, 15, 30)},
        {"2024-03-05T10:15:30 Z", DateTime::utc(2024, 3, 5, 10, 15, 30)},
        {"2024-03-05t10:15:30z", DateTime::utc(2024, 3, 5, 10, 15, 30)},
        {"20240305T101530Z", DateTime::utc(2024, 3, 5, 10, 15, 30)},
        {"+002024-03-05T10:15:30Z", DateTime::utc(2024, 3, 5, 10, 15, 30)},
        {"-0001-12-31T00:00:00Z", DateTime::utc(-1, 12, 31)},
        {"  2024-03-05T10:15:30Z ", DateTime::utc(2024, 3, 5, 10, 15, 30)},
        {"2024-03-05 10:15:30", DateTime::local(2024, 3, 5, 10, 15, 30)},
        {"2024-03-05T10:15", DateTime::local(2024, 3, 5, 10, 15)},
        {"2024-03-05", DateTime::local(2024, 3, 5)},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(DateTime::parseIso(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

// Text gets no carrying, unlike the fields given to fromParts: 30 February, hour 24 and second 60
// are refused here and not moved on to the next day or minute. A zone needs a time before it, so a
// bare date with Z is refused, as is a well-formed date beyond the range.
TEST(DateTimeParse, RefusesMalformedAndImpossibleTimes) {
    const char* const texts[] = {
        "",
        "2024",
        "24-03-05",
        "2024-3-5",
        "2024-13-01",
        "2024-00-10",
        "2024-02-30",
        "2023-02-29",
        "2024-03-05T",
        "2024-03-05T24:00:00",
        "2024-03-05T10:60",
        "2024-03-05T10:15:60",
        "2024-03-05T10:15:30.",
        "2024-03-05T10:15:30+24:00",
        "2024-03-05T10:15:30X",
        "2024-03-05Z",
        "2024-03-05T10:15:30Z junk",
        "+1000000-01-01",
        "+275761-01-01T00:00:00Z",
        "12:30",
        "not a date",
    };
    for (const char* text : texts) {
        EXPECT_EQ(DateTime::parseIso(QString::fromLatin1(text)), std::nullopt) << text;
    }
}

// The bytes of a stamp are read by shortcuts for the server's usual shapes; every text must
// read as the general reader of the same text reads it, in a zone with changes and in UTC.
TEST(DateTimeParse, ReadsBytesAsTheGeneralReaderReadsText) {
    // Most rows are one character away from a usual stamp. The colon in the last place of
    // "10:00:0:" comes right after 9 in ASCII, so it catches a digit check that reaches one too
    // far, and "2O24" holds a letter O. Some literals are split because a hex escape would
    // otherwise swallow the digits that follow it.
    const char* const texts[] = {
        "2024-05-01 10:00:00",
        "2024-05-01T10:00:00",
        "2024-05-01t10:00:00",
        "2024-02-29 23:59:59",
        "2023-02-29 10:00:00",
        "2024-04-31 10:00:00",
        "2024-13-01 10:00:00",
        "2024-00-01 10:00:00",
        "2024-05-00 10:00:00",
        "2024-05-01 24:00:00",
        "2024-05-01 10:60:00",
        "2024-05-01 10:00:60",
        "2024-05-01X10:00:00",
        "2024-05-01 10-00:00",
        "2024-05-01 10:00-00",
        "2024/05/01 10:00:00",
        "2024-05-01 1a:00:00",
        "2024-05-01 10:00:0:",
        "2O24-05-01 10:00:00",
        "2024-05-01 10:00:00 ",
        " 2024-05-01 10:00:0",
        "0000-01-01 00:00:00",
        "9999-12-31 23:59:59",
        "2024-05-01 10:00:00Z",
        "2024-05-01T10:00:00.250",
        "2024-05-01T10:00:00,5Z",
        "2024-05-01T10:00:00.",
        "2024-05-01",
        "2024-05-01T10:00:00+10:00",
        "+002024-05-01T10:00:00Z",
        "20240501T100000",
        "2024-10-06 02:30:00",
        "2024-04-07 02:30:00",
        "2024-03-10 02:30:00",
        "\xFA"
        "024-05-01 10:00:00",
        "2024-05-01 10:00:\xFA"
        "0",
        "\xEF\xBC\x92"
        "024-05-01",
        "",
    };
    // 02:30 is skipped in Sydney on 6 October 2024 and in New York on 10 March, and happens twice
    // in Sydney on 7 April. UTC has no changes, so there the same texts are ordinary times.
    for (const char* zone : {"Australia/Sydney", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        test::ScopedLocalTimeZone local(zone);
        for (const bool scoped : {false, true}) {
            // The optional lets one loop body run with and without a scope; the scope closes at
            // the end of its pass.
            std::optional<LocalZoneScope> scope;
            if (scoped)
                scope.emplace();
            for (const char* text : texts) {
                // The argument type picks the reader: string_view goes to the one for bytes,
                // QString to the general one. Refused texts are compared too, as both sides must
                // then be empty.
                EXPECT_EQ(DateTime::parseIso(std::string_view(text)), DateTime::parseIso(QString::fromUtf8(text)))
                    << text;
            }
        }
    }
}

// A scope remembers stamps it read, each in a place of its own that a later one may take over;
// stamps that come again, near one another or after others have pushed them out, read as on
// their own, refused ones included.
TEST(LocalZoneScope, ReadsRepeatedStampsAsEachReadsAlone) {
    // Neighbours differ in a single second, day, hour or separator, so a remembered stamp taken
    // for another one shows up. 31 April, the x between date and time and the letter in the
    // seconds must stay refused even right after a valid stamp that looks much the same.
    const char* const texts[] = {
        "2024-05-01 10:00:00", "2024-05-01 10:00:01", "2024-05-01T10:00:00", "2024-05-02 10:00:00",
        "2024-05-01 11:00:00", "2024-04-31 10:00:00", "2024-10-06 02:30:00", "2024-11-03 01:30:00",
        "2025-05-01 10:00:00", "2024-05-01 10:00:00", "2024-05-01x10:00:00", "2024-05-01 10:00:0a",
    };
    // parseIsoInto, into a field that holds another time, as the readers of a ticket use it.
    const auto readInto = [](std::string_view text) {
        // Starts out filled, so that a refused text has to clear the field: a leftover time would
        // not equal the empty result it is compared with.
        std::optional<DateTime> field = DateTime::fromMsSinceEpoch(1, DateTime::Spec::Utc);
        DateTime::parseIsoInto(field, text);
        return field;
    };
    for (const char* zone : {"Australia/Sydney", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        test::ScopedLocalTimeZone local(zone);
        // Kept open for both rounds and the long list below, so what it remembers carries over
        // from one to the next. It is declared after the zone and therefore closes before the zone
        // is put back.
        const LocalZoneScope scope;
        // Each text after each other one, and again after all the others.
        for (int round = 0; round < 2; ++round) {
            for (const char* first : texts) {
                for (const char* second : texts) {
                    // The third read meets the first stamp again after the second may have taken
                    // its place.
                    for (const char* text : {first, second, first}) {
                        EXPECT_EQ(DateTime::parseIso(std::string_view(text)),
                                  DateTime::parseIso(QString::fromUtf8(text)))
                            << text;
                        EXPECT_EQ(readInto(text), DateTime::parseIso(QString::fromUtf8(text))) << text;
                    }
                }
            }
        }
        // Far more stamps than places, on the nights the clocks change and on nights whose
        // stamps differ from theirs only in the year or the month, read forwards and back.
        std::vector<QByteArray> many;
        // Steps of 433 seconds give 00:00:00, 00:07:13, 00:14:26 and so on, which varies hours,
        // minutes and seconds together. There are 42 of them below 05:00, so seven nights make 294
        // stamps.
        for (int second = 0; second < 5 * 3600; second += 7 * 60 + 13) {
            for (const char* night :
                 {"2024-10-06", "2024-04-07", "2024-03-10", "2024-11-03", "2025-10-06", "2024-04-06", "2024-11-07"}) {
                many.push_back(QStringLiteral("%1 %2:%3:%4")
                                   .arg(QLatin1String(night))
                                   .arg(second / 3600, 2, 10, QChar(u'0'))
                                   .arg(second / 60 % 60, 2, 10, QChar(u'0'))
                                   .arg(second % 60, 2, 10, QChar(u'0'))
                                   .toLatin1());
            }
        }
        // More stamps than places that differ only in the year, or in the day.
        for (int year = 2000; year < 2064; ++year) {
            many.push_back(QStringLiteral("%1-10-06 02:30:00").arg(year).toLatin1());
        }
        // In New York 02:30 is skipped on the 10th and exists on the other days, so a stamp
        // mistaken for its neighbour can come out an hour off.
        for (int day = 1; day <= 31; ++day) {
            many.push_back(QStringLiteral("2024-03-%1 02:30:00").arg(day, 2, 10, QChar(u'0')).toLatin1());
        }
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray& text : many) {
                const std::string_view bytes(text.constData(), std::size_t(text.size()));
                // The first round goes forwards through parseIso. The list is then reversed, so
                // the second goes backwards through parseIsoInto and meets the latest stamps
                // first.
                EXPECT_EQ(round == 0 ? DateTime::parseIso(bytes) : readInto(bytes),
                          DateTime::parseIso(QString::fromLatin1(text)))
                    << text.constData();
            }
            std::ranges::reverse(many);
        }
    }
}

// Fields in their usual ranges are turned into an instant by a shortcut; the same instant
// written with carried fields (month 13 of the year before, day 0 of the next month) takes
// the general way.
TEST(DateTimeParts, UsualFieldsGiveWhatCarriedFieldsGive) {
    struct Fields {
        qint64 year;
        qint64 month;
        qint64 day;
        qint64 hour;
        qint64 minute;
        qint64 second;
        qint64 microsecond;
    };
    // Holds the skipped and the repeated hours of both zones, years before 0, a leap day and years
    // near the ends of the range, so the two ways are compared where they are most likely to part.
    const Fields cases[] = {
        {2024, 5, 1, 10, 0, 0, 0},   {2024, 10, 6, 2, 30, 0, 0},       {2024, 4, 7, 2, 30, 0, 0},
        {2024, 3, 10, 2, 30, 0, 0},  {2024, 11, 3, 1, 30, 0, 0},       {1970, 1, 1, 0, 0, 0, 0},
        {0, 1, 1, 7, 5, 0, 0},       {-1, 12, 31, 23, 59, 59, 999999}, {200000, 12, 31, 23, 59, 59, 0},
        {-200000, 1, 1, 0, 0, 0, 0}, {2024, 2, 29, 12, 0, 0, 123456},
    };
    for (const char* zone : {"Australia/Sydney", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        test::ScopedLocalTimeZone local(zone);
        for (const Spec spec : {Spec::Utc, Spec::Local}) {
            for (const Fields& f : cases) {
                const auto usual =
                    DateTime::fromParts(spec, f.year, f.month, f.day, f.hour, f.minute, f.second, f.microsecond);
                // One year less and twelve months more name the same date: 1 May 2024 becomes
                // month 17 of 2023, which lies outside 1 to 12.
                const auto carried = DateTime::fromParts(spec, f.year - 1, f.month + 12, f.day, f.hour, f.minute,
                                                         f.second, f.microsecond);
                EXPECT_EQ(usual, carried)
                    << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute;
                // Two empty results would compare equal as well, so the presence of a value is
                // checked on its own.
                EXPECT_TRUE(usual.has_value());
            }
        }
    }
    // Beyond the shortcut's years, at the end of the range.
    EXPECT_EQ(DateTime::fromParts(Spec::Utc, 275760, 9, 13, 0, 0, 0, 1), std::nullopt);
    // Midnight is the last instant that fits; the one microsecond more in the line above is
    // already refused.
    EXPECT_TRUE(DateTime::fromParts(Spec::Utc, 275760, 9, 13));
}

TEST(DateTimeRange, MillisecondCountsBeyondTheRangeGiveNone) {
    EXPECT_TRUE(DateTime::fromMsSinceEpoch(DateTime::kMaxMsSinceEpoch));
    EXPECT_TRUE(DateTime::fromMsSinceEpoch(-DateTime::kMaxMsSinceEpoch));
    // The limits themselves are valid, and one millisecond further on either side is not.
    EXPECT_FALSE(DateTime::fromMsSinceEpoch(DateTime::kMaxMsSinceEpoch + 1));
    EXPECT_FALSE(DateTime::fromMsSinceEpoch(-DateTime::kMaxMsSinceEpoch - 1));
    EXPECT_FALSE(DateTime::fromParts(Spec::Utc, 275761));
    // Year and month both at the largest qint64 would overflow if the months were simply carried
    // into the year. The answer must be none, not a wrapped date.
    EXPECT_FALSE(
        DateTime::fromParts(Spec::Local, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()));
}

TEST(DateTimeParts, FieldsBeyondTheirRangeCarryOver) {
    // Month 13 is January of the next year, hour 25 is 01:00 of the next day, and minute -1 is
    // 23:59 of the day before.
    EXPECT_EQ(DateTime::fromParts(Spec::Utc, 2023, 13, 1), DateTime::utc(2024, 1, 1));
    EXPECT_EQ(DateTime::fromParts(Spec::Utc, 2024, 1, 1, 25), DateTime::utc(2024, 1, 2, 1));
    EXPECT_EQ(DateTime::fromParts(Spec::Utc, 2024, 1, 1, 0, -1), DateTime::utc(2023, 12, 31, 23, 59));
    // Day 0 is the day before the 1st, here 29 February because 2024 is a leap year.
    EXPECT_EQ(DateTime::fromParts(Spec::Utc, 2024, 3, 0), DateTime::utc(2024, 2, 29));
}

TEST(DateTimeArithmetic, WorksOnTheInstant) {
    const DateTime start = DateTime::utc(2024, 2, 28, 12);
    EXPECT_EQ(start.addDays(1), DateTime::utc(2024, 2, 29, 12));
    // Noon on 28 February plus 36 hours passes through the leap day and ends at midnight on 1
    // March.
    EXPECT_EQ(start + std::chrono::hours(36), DateTime::utc(2024, 3, 1));
    EXPECT_EQ(DateTime::utc(2024, 3, 1) - start, std::chrono::hours(36));
    // One microsecond before a whole second borrows from the second, so the field reads 999999 and
    // never -1.
    EXPECT_EQ(start.addUs(-1).microsecond(), 999999);
    // Year -1 is followed directly by year 0, and counts before the epoch keep their order: half a
    // second before the new year is 500 milliseconds less.
    EXPECT_EQ(DateTime::utc(-1, 12, 31, 23, 59, 59, 500000).msSinceEpoch(),
              DateTime::utc(0, 1, 1).msSinceEpoch() - 500);
}

TEST(DateTimeCompare, EqualityNeedsTheSameSpecOrderingOnlyTheInstant) {
    const DateTime utc = DateTime::utc(2024, 3, 5, 10);
    const DateTime local = utc.toLocal();
    // The two are unequal although neither is less than the other. A container ordered by < would
    // therefore take them for the same key, while a search by == would not.
    EXPECT_NE(utc, local);
    EXPECT_TRUE(utc.isAtSameMomentAs(local));
    EXPECT_FALSE(utc < local);
    EXPECT_FALSE(local < utc);
    EXPECT_LT(utc, utc.addUs(1));
    EXPECT_EQ(local.toUtc(), utc);
}

TEST(DateTimeLocal, FollowsTheLocalZoneIncludingDaylightSaving) {
    test::ScopedLocalTimeZone sydney("Australia/Sydney");

    // March is summer time: +11.
    const DateTime summer = DateTime::local(2024, 3, 5, 10);
    // 10:00 less eleven hours is 23:00 on the day before.
    EXPECT_EQ(summer.toUtc(), DateTime::utc(2024, 3, 4, 23));
    EXPECT_EQ(summer.offsetFromUtcSeconds(), 11 * 3600);
    // July is winter in Sydney, with an offset of ten hours: 12 + 10 = 22.
    EXPECT_EQ(DateTime::utc(2024, 7, 1, 12).toLocal().hour(), 22);

    // 2:30 on 6 October 2024 does not exist (clocks go from 2:00 to 3:00): moved forward.
    EXPECT_EQ(DateTime::local(2024, 10, 6, 2, 30).toIsoString(), "2024-10-06T03:30:00.000");
    // 2:30 on 7 April 2024 happens twice: the first one, still on summer time.
    EXPECT_EQ(DateTime::local(2024, 4, 7, 2, 30).toUtc(), DateTime::utc(2024, 4, 6, 15, 30));

    // Before the zone's history its first offset applies, the same both ways.
    const DateTime eta = DateTime::local(0, 1, 1, 7, 5);
    EXPECT_EQ(eta.toIsoString(), "0000-01-01T07:05:00.000");
    EXPECT_EQ(DateTime::parseIso(eta.toIsoString()), eta);
}

// A decode reads its stamps inside a LocalZoneScope, which looks the zone up once and asks
// the zone database once per stretch between two changes: it must give what each stamp
// gives on its own, on both sides of every change, in any order.
TEST(LocalZoneScope, ReadsAndBreaksLocalTimesAsWithoutIt) {
    // In 2024 Sydney changes its clocks in April and October, New York in March and November,
    // Dublin at the end of March and of October, and Kolkata not at all.
    for (const char* zone : {"Australia/Sydney", "America/New_York", "Europe/Dublin", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        test::ScopedLocalTimeZone local(zone);
        std::vector<DateTime> instants;
        for (const int month : {3, 4, 10, 11}) {
            const DateTime from = DateTime::utc(2024, month, 1);
            // A step of 37 minutes 11 seconds is shorter than an hour, so no hour is missed, and
            // it falls on a different minute and second each time.
            for (DateTime at = from; at < from.addDays(30); at = at.addSecs(37 * 60 + 11)) {
                instants.push_back(at);
            }
        }
        // June and December lie in different halves of the year, so zones with summer time show
        // both offsets. The outermost years lie far outside the changes a zone database lists.
        for (const int year : {-200000, 0, 1800, 1916, 1970, 2038, 2100, 3000, 200000}) {
            instants.push_back(DateTime::utc(year, 6, 15, 12));
            instants.push_back(DateTime::utc(year, 12, 15, 12));
        }
        QStringList walls;
        for (const DateTime& at : instants) {
            // The text carries no offset, so two instants in a repeated hour give the same text,
            // which reads as the first of them. That is why the readings are compared with one
            // another and not with the instants.
            walls.append(at.toLocal().toIsoString());
        }
        // Every quarter hour of the nights the clocks change, which skip or repeat an hour.
        for (const char* night : {"2024-04-07", "2024-10-06", "2024-03-10", "2024-11-03", "2024-03-31", "2024-10-27"}) {
            for (int minute = 0; minute < 6 * 60; minute += 15) {
                walls.append(QStringLiteral("%1 %2:%3")
                                 .arg(QLatin1String(night))
                                 .arg(minute / 60, 2, 10, QChar(u'0'))
                                 .arg(minute % 60, 2, 10, QChar(u'0')));
            }
        }
        // A ticket's time of day, on 1 January of year 0, in turn with its stamps around a change.
        for (int minute = 0; minute < 4 * 60; minute += 25) {
            // Dividing by ten spreads the ten turns over hours 0 to 22: minute 75 gives 07:15.
            // Year 0, October and April follow one another, so each stamp falls in another stretch
            // of the zone's history than the one before it.
            walls.append(QStringLiteral("0000-01-01T%1:%2")
                             .arg(minute / 10 % 24, 2, 10, QChar(u'0'))
                             .arg(minute % 60, 2, 10, QChar(u'0')));
            walls.append(QStringLiteral("2024-10-06 %1:%2")
                             .arg(minute / 60, 2, 10, QChar(u'0'))
                             .arg(minute % 60, 2, 10, QChar(u'0')));
            walls.append(QStringLiteral("2024-04-07 %1:%2")
                             .arg(minute / 60, 2, 10, QChar(u'0'))
                             .arg(minute % 60, 2, 10, QChar(u'0')));
        }

        // Goes both ways: instants to local fields and offset, and local texts to instants. It
        // captures the lists by reference, so a later call sees them in their reversed order.
        const auto readAll = [&] {
            std::vector<std::pair<int, DateParts>> broken;
            for (const DateTime& at : instants) {
                broken.emplace_back(at.toLocal().offsetFromUtcSeconds(), at.toLocal().parts());
            }
            std::vector<std::optional<DateTime>> read;
            for (const QString& wall : walls) {
                read.push_back(DateTime::parseIso(wall));
            }
            return std::pair(broken, read);
        };
        // Taken before a scope is open, as the reference for both passes below.
        const auto alone = readAll();
        {
            const LocalZoneScope scope;
            EXPECT_EQ(readAll(), alone);
            // The second pass runs in the same scope, so it starts with whatever the first one
            // left there and enters each stretch from its later end. Its results are turned round
            // again before the comparison because alone is in forward order.
            std::ranges::reverse(instants);
            std::ranges::reverse(walls);
            auto backwards = readAll();
            std::ranges::reverse(backwards.first);
            std::ranges::reverse(backwards.second);
            EXPECT_EQ(backwards, alone);
            std::ranges::reverse(instants);
            std::ranges::reverse(walls);
        }
    }
}

TEST(DateTimeLocal, RoundTripsWestOfGreenwich) {
    test::ScopedLocalTimeZone newYork("America/New_York");
    const DateTime winter = DateTime::local(2024, 1, 15, 8, 30, 0, 250);
    // New York is five hours behind UTC in January: 08:30 + 5 = 13:30. The last argument counts
    // microseconds and not milliseconds, so 250 is written as .000250.
    EXPECT_EQ(winter.toUtc(), DateTime::utc(2024, 1, 15, 13, 30, 0, 250));
    EXPECT_EQ(winter.toIsoString(), "2024-01-15T08:30:00.000250");
    EXPECT_EQ(DateTime::parseIso(winter.toIsoString()), winter);
    // In July the offset is four hours, so the text names 16:00 UTC and the local hour comes back
    // as 12.
    EXPECT_EQ(DateTime::parseIso(u"2024-07-04T12:00:00-04:00")->toLocal().hour(), 12);
}

TEST(DateTimeQt, ConvertsToAndFromQDateTime) {
    const DateTime value = DateTime::utc(2024, 3, 5, 10, 15, 30, 123456);
    const QDateTime qt = value.toQDateTime();
    EXPECT_EQ(qt, QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30, 123), Qt::UTC));
    // QDateTime holds milliseconds, so the last 456 microseconds are lost on the way through it.
    EXPECT_EQ(DateTime::fromQDateTime(qt), DateTime::utc(2024, 3, 5, 10, 15, 30, 123000));
    // Qt counts 1 BC as year -1: it has no year 0.
    EXPECT_EQ(DateTime::utc(0, 1, 1).toQDateTime().date(), QDate(-1, 1, 1));
    // An invalid QDateTime gives none, not the epoch.
    EXPECT_EQ(DateTime::fromQDateTime(QDateTime()), std::nullopt);
    EXPECT_TRUE(DateTime::fromQDateTime(qt.toLocalTime())->isLocal());
}

TEST(ZonedDateTime, ShowsTheZonesFields) {
    const QTimeZone sydney("Australia/Sydney");
    // 13:30 plus eleven hours is 00:30 on the next day, so the day changes as well as the hour.
    const ZonedDateTime zoned = DateTime::utc(2024, 3, 5, 13, 30).inZone(sydney);
    EXPECT_EQ(zoned.day(), 6);
    EXPECT_EQ(zoned.hour(), 0);
    EXPECT_EQ(zoned.offsetFromUtcSeconds(), 11 * 3600);
    EXPECT_EQ(zoned.toIsoString(), "2024-03-06T00:30:00.000+11:00");
    EXPECT_EQ(zoned.toUtc(), DateTime::utc(2024, 3, 5, 13, 30));
    // The same instant held as local time gives an equal result: inZone goes by the instant and
    // not by the Spec.
    EXPECT_EQ(DateTime::utc(2024, 3, 5, 13, 30).toLocal().inZone(sydney), zoned);
}

TEST(ResolveTimeZone, IgnoresLetterCase) {
    EXPECT_EQ(resolveTimeZone("australia/sydney")->id(), "Australia/Sydney");
    EXPECT_EQ(resolveTimeZone("AMERICA/NEW_YORK")->id(), "America/New_York");
    EXPECT_EQ(resolveTimeZone("UTC")->id(), "UTC");
    // An alias in the zone database. The test asks that it resolves, not under which id.
    EXPECT_TRUE(resolveTimeZone("US/Eastern"));
    EXPECT_FALSE(resolveTimeZone(""));
    EXPECT_FALSE(resolveTimeZone("Mars/Olympus_Mons"));
    // Where the zone database is kept as files this names a directory, so finding something under
    // the name is not enough to make it a zone.
    EXPECT_FALSE(resolveTimeZone("Australia/"));
}

}  // namespace
}  // namespace kds
