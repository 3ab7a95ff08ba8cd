#pragma once

// The one time value of the application.
//
// QDateTime cannot serve here: it has no year 0 (the server's time-of-day values are
// anchored on 1 January of year 0), keeps only milliseconds, and its local-time
// behaviour depends on the C library. DateTime is an instant counted in microseconds
// since 1970-01-01T00:00:00Z, plus a flag saying whether it is meant as a UTC or as a
// local time. The flag changes how the instant is broken into calendar fields and how
// it is written as text, never the instant itself.
//
// Calendar: proleptic Gregorian with astronomical year numbering (year 0 is 1 BC,
// year -1 is 2 BC). Range: plus or minus 8,640,000,000,000,000 ms around the epoch
// (about 275,760 years either way), the range the server's millisecond stamps may use.
//
// Local time is the zone of the system (QTimeZone::systemTimeZone, re-read when the TZ
// variable changes) unless a test has installed its own with setLocalTimeZoneOverride.
// Outside a zone's recorded history its first or last known offset applies, the same
// offset in both directions, so calendar fields always read back as they were given.

#include <QDebug>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <chrono>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace kds {

// Lengths of time between DateTimes.
using Duration = std::chrono::microseconds;

// The calendar fields of a time as seen in its own zone.
struct DateParts {
    qint64 year = 1970;
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int microsecond = 0;  // 0..999999
    int weekday = 4;      // 1 Monday .. 7 Sunday

    bool operator==(const DateParts&) const = default;
};

class ZonedDateTime;

class DateTime {
public:
    enum class Spec : quint8 { Utc, Local };

    static constexpr qint64 kMaxMsSinceEpoch = 8'640'000'000'000'000LL;
    static constexpr qint64 kMaxUsSinceEpoch = kMaxMsSinceEpoch * 1000;

    // 1970-01-01T00:00:00Z.
    constexpr DateTime() = default;

    // Out-of-range instants give none.
    [[nodiscard]] static std::optional<DateTime> fromUsSinceEpoch(qint64 us, Spec spec = Spec::Utc);
    [[nodiscard]] static std::optional<DateTime> fromMsSinceEpoch(qint64 ms, Spec spec = Spec::Utc);

    // Fields outside their usual range carry over into the next larger one (month 13 is
    // January of the next year, hour 25 is 1 o'clock the next day, minute -1 is the last
    // minute of the previous hour). Gives none when the result is out of range.
    // A local wall-clock time that does not exist (skipped by a daylight-saving change)
    // is moved forward by the size of the gap; one that exists twice is the earlier.
    [[nodiscard]] static std::optional<DateTime> fromParts(Spec spec, qint64 year, qint64 month = 1, qint64 day = 1,
                                                           qint64 hour = 0, qint64 minute = 0, qint64 second = 0,
                                                           qint64 microsecond = 0);
    // Shorthands for fields known to be in range (asserted).
    [[nodiscard]] static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                                      int second = 0, int microsecond = 0);
    [[nodiscard]] static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                                        int second = 0, int microsecond = 0);

    // ISO-8601 text. Accepted: a year of four digits, or a sign and four to six digits;
    // month and day with or without "-"; optionally "T", "t" or a blank and then hours,
    // minutes and seconds (each after the first optional, ":" optional), a fraction after
    // "." or "," of any length (read to the microsecond, further digits dropped), and a
    // zone: "Z", "z", or a sign and hours with optional minutes ("+10:00", "+1000", "-03").
    // A blank may stand before the zone; blanks around the whole text are ignored.
    // Without a zone the text is a local time; with one, it is converted to UTC.
    // Fields are checked (no 30 February, no hour 24); a failure gives none.
    [[nodiscard]] static std::optional<DateTime> parseIso(QStringView text);
    // The same, for UTF-8 text. The server's usual stamps ("2024-05-01 10:00:00",
    // "2024-05-01T10:00:00.000000Z") are read straight from the bytes.
    [[nodiscard]] static std::optional<DateTime> parseIso(std::string_view utf8);
    // `field = parseIso(utf8)`, for the readers of large lists: a stamp read before in the
    // same LocalZoneScope is written into the field without a call to the reader, and without
    // the answer passing through the stack on its way.
    static void parseIsoInto(std::optional<DateTime>& field, std::string_view utf8);

    // The canonical text, which parseIso reads back to the same value:
    //   YYYY-MM-DDTHH:mm:ss.mmm[uuu][Z]
    // Years 0..9999 have four digits, -9999..-1 a minus and four digits, all others a
    // sign and six digits. The milliseconds are always written, three more digits of
    // microseconds only when they are not zero; "Z" ends a UTC time, a local time has
    // no zone. Year 0, 7:05 local: "0000-01-01T07:05:00.000".
    [[nodiscard]] QString toIsoString() const;

    // Converts to QDateTime (milliseconds, Qt's own local time for local values).
    [[nodiscard]] QDateTime toQDateTime() const;
    // UTC, offset and zone specs become UTC values; local time stays local.
    [[nodiscard]] static std::optional<DateTime> fromQDateTime(const QDateTime& value);

    [[nodiscard]] qint64 usSinceEpoch() const { return m_us; }
    // Rounded down to the millisecond (also before 1970).
    [[nodiscard]] qint64 msSinceEpoch() const;
    [[nodiscard]] Spec spec() const { return m_spec; }
    [[nodiscard]] bool isUtc() const { return m_spec == Spec::Utc; }
    [[nodiscard]] bool isLocal() const { return m_spec == Spec::Local; }

    // Same instant, other view.
    [[nodiscard]] DateTime toUtc() const { return DateTime(m_us, Spec::Utc); }
    [[nodiscard]] DateTime toLocal() const { return DateTime(m_us, Spec::Local); }
    [[nodiscard]] ZonedDateTime inZone(const QTimeZone& zone) const;

    // Seconds to add to UTC to get the fields of this value: 0 for UTC values.
    [[nodiscard]] int offsetFromUtcSeconds() const;

    [[nodiscard]] DateParts parts() const;
    [[nodiscard]] qint64 year() const { return parts().year; }
    [[nodiscard]] int month() const { return parts().month; }
    [[nodiscard]] int day() const { return parts().day; }
    [[nodiscard]] int hour() const { return parts().hour; }
    [[nodiscard]] int minute() const { return parts().minute; }
    [[nodiscard]] int second() const { return parts().second; }
    [[nodiscard]] int millisecond() const { return parts().microsecond / 1000; }
    [[nodiscard]] int microsecond() const { return parts().microsecond; }
    [[nodiscard]] int weekday() const { return parts().weekday; }

    // Exact arithmetic on the instant (a day is 86,400 s). Results are clamped to the
    // range; callers near its edges check the range themselves.
    [[nodiscard]] DateTime addUs(qint64 us) const;
    [[nodiscard]] DateTime addMs(qint64 ms) const;
    [[nodiscard]] DateTime addSecs(qint64 secs) const;
    [[nodiscard]] DateTime addDays(qint64 days) const;
    [[nodiscard]] DateTime operator+(Duration d) const { return addUs(d.count()); }
    [[nodiscard]] DateTime operator-(Duration d) const;
    [[nodiscard]] Duration operator-(const DateTime& other) const { return Duration(m_us - other.m_us); }

    // Equal: same instant and same spec. Ordered by instant alone, so a UTC time and the
    // local time of the same instant are equivalent in ordering but not equal.
    bool operator==(const DateTime&) const = default;
    [[nodiscard]] std::weak_ordering operator<=>(const DateTime& other) const { return m_us <=> other.m_us; }
    [[nodiscard]] bool isAtSameMomentAs(const DateTime& other) const { return m_us == other.m_us; }

    // The zone local values are shown in.
    [[nodiscard]] static QTimeZone localTimeZone();
    // Replaces the system zone for local values until reset with none (tests).
    static void setLocalTimeZoneOverride(std::optional<QTimeZone> zone);

private:
    constexpr DateTime(qint64 us, Spec spec) : m_us(us), m_spec(spec) {}

    qint64 m_us = 0;
    Spec m_spec = Spec::Utc;
};

size_t qHash(const DateTime& value, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const DateTime& value);

// Holds the local zone as it is now for every local time this thread reads, makes or
// breaks into fields while the scope lives, so that a decode of many stamps looks the zone
// up once (and asks the zone database once per stretch between two transitions) rather
// than for each stamp. A zone override or TZ change made meanwhile applies after the scope.
// Scopes nest; the outermost holds the zone.
class LocalZoneScope {
public:
    LocalZoneScope();
    ~LocalZoneScope();
    LocalZoneScope(const LocalZoneScope&) = delete;
    LocalZoneScope& operator=(const LocalZoneScope&) = delete;

private:
    struct Zone;
    std::unique_ptr<Zone> m_zone;  // none in an inner scope
};

// An instant seen in a named zone: the zone's calendar fields at that instant.
class ZonedDateTime {
public:
    ZonedDateTime(const DateTime& instant, const QTimeZone& zone);

    [[nodiscard]] DateTime toUtc() const { return m_instant.toUtc(); }
    [[nodiscard]] const QTimeZone& zone() const { return m_zone; }
    [[nodiscard]] int offsetFromUtcSeconds() const { return m_offsetSeconds; }
    [[nodiscard]] const DateParts& parts() const { return m_parts; }
    [[nodiscard]] qint64 year() const { return m_parts.year; }
    [[nodiscard]] int month() const { return m_parts.month; }
    [[nodiscard]] int day() const { return m_parts.day; }
    [[nodiscard]] int hour() const { return m_parts.hour; }
    [[nodiscard]] int minute() const { return m_parts.minute; }
    [[nodiscard]] int second() const { return m_parts.second; }
    [[nodiscard]] int microsecond() const { return m_parts.microsecond; }
    [[nodiscard]] int weekday() const { return m_parts.weekday; }

    // As DateTime::toIsoString with the zone's offset ("+10:00") instead of "Z".
    [[nodiscard]] QString toIsoString() const;

    // Same instant in the same zone.
    [[nodiscard]] bool operator==(const ZonedDateTime& other) const;

private:
    DateTime m_instant;
    QTimeZone m_zone;
    int m_offsetSeconds = 0;
    DateParts m_parts;
};

QDebug operator<<(QDebug debug, const ZonedDateTime& value);

// A zone by its IANA name, letter case ignored ("australia/sydney" gives
// "Australia/Sydney"). Names in the system's list of canonical zones are matched
// case-insensitively; other names the zone database knows (links such as
// "US/Eastern") only as spelled. Unknown and empty names give none.
[[nodiscard]] std::optional<QTimeZone> resolveTimeZone(const QString& name);

}  // namespace kds
