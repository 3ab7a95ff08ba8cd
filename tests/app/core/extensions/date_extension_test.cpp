#include "core/extensions/date_extension.h"

#include "support/fake_clock.h"
#include "support/local_time_zone.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using DateParsingExtension::parseTime;

TEST(ParseTime, ReadsHourAndMinuteOnTheFirstDayOfYearZero) {
    const auto eta = parseTime(u"7:5");
    ASSERT_TRUE(eta);
    EXPECT_TRUE(eta->isLocal());
    EXPECT_EQ(eta->parts(), (DateParts{0, 1, 1, 7, 5, 0, 0, 6}));
    EXPECT_EQ(eta->toIsoString(), "0000-01-01T07:05:00.000");
    EXPECT_EQ(parseTime(u"18:30"), DateTime::local(0, 1, 1, 18, 30));
    // Out-of-range parts carry over, as the time fields do.
    EXPECT_EQ(parseTime(u"24:00"), DateTime::local(0, 1, 2));
}

TEST(ParseTime, RefusesOtherForms) {
    for (const char16_t* text : {u"1830", u"18:30:00", u"", u"::"}) {
        const auto result = parseTime(text);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "Invalid time format");
    }
    for (const char16_t* text : {u"a:5", u"7:", u"7.5:3", u"99999999999999999999:0"}) {
        EXPECT_FALSE(parseTime(text)) << QString::fromUtf16(text).toStdString();
    }
}

TEST(ParseTime, KeepsItsClockReadingInAnyLocalZone) {
    test::ScopedLocalTimeZone sydney("Australia/Sydney");
    const auto eta = parseTime(u"7:05");
    ASSERT_TRUE(eta);
    EXPECT_EQ(DateExtension::formatTime(*eta), "07:05");
    EXPECT_EQ(DateTime::parseIso(eta->toIsoString()), eta);
}

TEST(DateExtension, FormatsTimesAndDays) {
    EXPECT_EQ(DateExtension::formatTime(DateTime::local(2024, 3, 5, 7, 5, 59)), "07:05");
    EXPECT_EQ(DateExtension::formatTime(DateTime::utc(2024, 3, 5, 23, 59)), "23:59");
    EXPECT_EQ(DateExtension::formatDayMonth(DateTime::local(2024, 3, 5)), "5 Mar");
    EXPECT_EQ(DateExtension::formatDayMonth(DateTime::utc(2024, 1, 1)), "1 Jan");
    EXPECT_EQ(DateExtension::formatDayMonth(DateTime::utc(2024, 12, 31)), "31 Dec");

    // A UTC value shows UTC fields whatever the local zone.
    test::ScopedLocalTimeZone sydney("Australia/Sydney");
    EXPECT_EQ(DateExtension::formatTime(DateTime::utc(2024, 3, 5, 23, 59)), "23:59");
    EXPECT_EQ(DateExtension::formatTime(DateTime::utc(2024, 3, 5, 23, 59).toLocal()), "10:59");
}

TEST(DateExtension, ZonedTimesUseTheirZone) {
    const QTimeZone sydney("Australia/Sydney");
    const ZonedDateTime lateUtc = DateTime::utc(2024, 3, 5, 13, 30).inZone(sydney);
    EXPECT_EQ(DateExtension::toTimeString(lateUtc), "00:30");
    EXPECT_EQ(DateExtension::formatDayMonth(lateUtc), "6 Mar");

    // Different UTC days, the same Sydney day.
    const ZonedDateTime morning = DateTime::utc(2024, 3, 5, 14).inZone(sydney);
    const ZonedDateTime evening = DateTime::utc(2024, 3, 6, 12).inZone(sydney);
    EXPECT_TRUE(DateExtension::isSameDayAs(morning, evening));
    EXPECT_FALSE(DateExtension::isSameDayAs(morning, DateTime::utc(2024, 3, 6, 13).inZone(sydney)));
    // Each side is read in its own zone.
    EXPECT_FALSE(DateExtension::isSameDayAs(morning, DateTime::utc(2024, 3, 5, 14).inZone(QTimeZone("UTC"))));
}

TEST(DateExtension, ElapsedSinceComparesInstants) {
    test::FakeClock clock(DateTime::utc(2024, 3, 5, 10));
    const DateTime preparing = DateTime::utc(2024, 3, 5, 9, 50, 1);
    EXPECT_EQ(DateExtension::elapsedSince(preparing, clock), std::chrono::seconds(599));
    EXPECT_EQ(DateExtension::elapsedSince(preparing.toLocal(), clock), std::chrono::seconds(599));
    clock.advance(1000);
    EXPECT_EQ(DateExtension::elapsedSince(preparing, clock), std::chrono::seconds(600));
    EXPECT_EQ(DateExtension::elapsedSince(clock.now().addSecs(5), clock), std::chrono::seconds(-5));
}

}  // namespace
}  // namespace kds

namespace kds {
namespace {

TEST(DateExtension, BranchTimeZoneMatchesNamesAnyCaseAndFallsBackToSydney) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Australia/Melbourne", "Australia/Melbourne"},
        {"australia/melbourne", "Australia/Melbourne"},
        {"EUROPE/LONDON", "Europe/London"},
        {"Mars/Olympus_Mons", "Australia/Sydney"},
        {"", "Australia/Sydney"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateExtension::branchTimeZone(QString::fromUtf8(c.name)).id(), QByteArray(c.expected)) << c.name;
    }
}

}  // namespace
}  // namespace kds
