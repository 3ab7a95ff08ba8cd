#include "core/time/date_time.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kds {

namespace {

using Wide = __int128;

constexpr qint64 kUsPerSecond = 1'000'000;
constexpr qint64 kUsPerMinute = 60 * kUsPerSecond;
constexpr qint64 kUsPerHour = 60 * kUsPerMinute;
constexpr qint64 kUsPerDay = 24 * kUsPerHour;

template <typename I>
constexpr I floorDiv(I a, I b) {
    I q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

template <typename I>
constexpr I floorMod(I a, I b) {
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (after H. Hinnant's algorithm,
// valid for every year because all divisions round towards minus infinity).
template <typename I>
constexpr I daysFromCivil(I year, int month, int day) {
    const I y = year - (month <= 2 ? 1 : 0);
    const I era = floorDiv<I>(y, 400);
    const I yoe = y - era * 400;
    const I doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const I doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The same count for years from -200,000 to 200,000, the year moved by whole 400-year eras
// so that the divisions are unsigned ones by constants: the usual stamps' way.
constexpr qint64 daysFromCivilNarrow(qint64 year, int month, int day) {
    constexpr std::uint64_t kEras = 600;
    const std::uint64_t y = std::uint64_t(year + qint64(kEras) * 400) - (month <= 2 ? 1 : 0);
    const std::uint64_t era = y / 400;
    const std::uint64_t yoe = y - era * 400;
    const auto m = std::uint64_t(month);
    const std::uint64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + std::uint64_t(day) - 1;
    const std::uint64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era * 146097 + doe) - qint64(kEras) * 146097 - 719468;
}

static_assert(daysFromCivilNarrow(1970, 1, 1) == 0);
static_assert(daysFromCivilNarrow(0, 1, 1) == daysFromCivil<qint64>(0, 1, 1));
static_assert(daysFromCivilNarrow(-200000, 1, 1) == daysFromCivil<qint64>(-200000, 1, 1));
static_assert(daysFromCivilNarrow(200000, 12, 31) == daysFromCivil<qint64>(200000, 12, 31));
static_assert(daysFromCivilNarrow(2024, 2, 29) == daysFromCivil<qint64>(2024, 2, 29));
static_assert(daysFromCivilNarrow(-1, 3, 1) == daysFromCivil<qint64>(-1, 3, 1));

struct Civil {
    qint64 year;
    int month;
    int day;
};

constexpr Civil civilFromDays(qint64 days) {
    const qint64 z = days + 719468;
    const qint64 era = floorDiv<qint64>(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

static_assert(daysFromCivil<qint64>(1970, 1, 1) == 0);
static_assert(daysFromCivil<qint64>(0, 1, 1) == -719528);
static_assert(civilFromDays(-719528).year == 0);

constexpr bool isLeapYear(qint64 year) {
    return floorMod<qint64>(year, 4) == 0 && (floorMod<qint64>(year, 100) != 0 || floorMod<qint64>(year, 400) == 0);
}

constexpr int daysInMonth(qint64 year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

constexpr bool inRange(Wide us) {
    return us >= -DateTime::kMaxUsSinceEpoch && us <= DateTime::kMaxUsSinceEpoch;
}

DateParts partsFromWall(qint64 wallUs) {
    const qint64 days = floorDiv(wallUs, kUsPerDay);
    const qint64 rest = wallUs - days * kUsPerDay;
    const Civil civil = civilFromDays(days);
    DateParts parts;
    parts.year = civil.year;
    parts.month = civil.month;
    parts.day = civil.day;
    parts.hour = static_cast<int>(rest / kUsPerHour);
    parts.minute = static_cast<int>(rest % kUsPerHour / kUsPerMinute);
    parts.second = static_cast<int>(rest % kUsPerMinute / kUsPerSecond);
    parts.microsecond = static_cast<int>(rest % kUsPerSecond);
    parts.weekday = static_cast<int>(floorMod<qint64>(days + 3, 7)) + 1;
    return parts;
}

// A zone with the shortcut for zones that never change their offset (UTC above all,
// the usual zone of tests and servers).
struct ZoneInfo {
    QTimeZone zone;
    bool fixed = true;
    int fixedOffset = 0;

    // The stretches between two transitions that the last two offsets looked up came from,
    // kept only by the zone of a LocalZoneScope (one thread's own copy): the stamps of one
    // decode lie in a few such stretches, and asking the zone database costs far more than
    // this test. Two, because a ticket's time of day lies on 1 January of year 0, far from
    // its stamps: with one, each ticket would ask for both again.
    struct Period {
        qint64 fromMs = 0;  // from this instant on
        qint64 toMs = 0;    // up to this one, excluded
        int offset = 0;
        // The same bounds in microseconds, held at the ends of 64 bits where the milliseconds
        // lie beyond them (a microsecond count u lies in the stretch when fromUs <= u < toUs).
        qint64 fromUs = 0;
        qint64 toUs = 0;

        [[nodiscard]] bool holdsMs(qint64 ms) const { return ms >= fromMs && ms < toMs; }
    };
    bool remembersPeriod = false;
    mutable std::optional<Period> period;  // the later found
    mutable std::optional<Period> earlierPeriod;

    static ZoneInfo of(const QTimeZone& zone) {
        ZoneInfo info;
        info.zone = zone;
        if (!zone.isValid()) {
            return info;
        }
        info.fixed = !zone.hasTransitions();
        if (info.fixed) {
            info.fixedOffset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        }
        return info;
    }

    [[nodiscard]] int offsetAt(qint64 utcUs) const {
        if (fixed) {
            return fixedOffset;
        }
        const qint64 ms = floorDiv<qint64>(utcUs, 1000);
        if (period && period->holdsMs(ms)) {
            return period->offset;
        }
        if (earlierPeriod && earlierPeriod->holdsMs(ms)) {
            std::swap(period, earlierPeriod);
            return period->offset;
        }
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        const int offset = zone.offsetFromUtc(at);
        if (remembersPeriod) {
            rememberPeriod(at, offset);
        }
        return offset;
    }

    void rememberPeriod(const QDateTime& at, int offset) const {
        // The last transition at or before the instant and the first after it.
        const QTimeZone::OffsetData before = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = zone.nextTransition(at);
        const qint64 fromMs =
            before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 toMs =
            after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        earlierPeriod = period;
        period = Period{fromMs, toMs, offset, usOfMsBound(fromMs), usOfMsBound(toMs)};
    }

    // ms * 1000, or the end of 64 bits on its side when that does not fit: for every count u
    // short of the ends, floor(u / 1000) >= ms exactly when u >= the result, and likewise for <.
    static qint64 usOfMsBound(qint64 ms) {
        constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1000;
        if (ms > kLimit) {
            return std::numeric_limits<qint64>::max();
        }
        if (ms < -kLimit) {
            return std::numeric_limits<qint64>::min();
        }
        return ms * 1000;
    }

    // The instant of a wall-clock reading whose day either side lies in a remembered
    // stretch, with the instant itself: there every offset the candidates below are tested
    // with is the stretch's, so both candidates are that one instant. False otherwise.
    // (Given through `instant` rather than as an optional, which is returned through memory
    // and read back in another width, a stall on a path this short.)
    [[nodiscard]] bool withinPeriod(qint64 wall, qint64& instant) const {
        for (const std::optional<Period>* remembered : {&period, &earlierPeriod}) {
            if (!*remembered) {
                continue;
            }
            const Period& stretch = **remembered;
            const qint64 candidate = wall - qint64(stretch.offset) * kUsPerSecond;
            if (std::min(wall - kUsPerDay, candidate) >= stretch.fromUs
                && std::max(wall + kUsPerDay, candidate) < stretch.toUs) {
                instant = candidate;
                return true;
            }
        }
        return false;
    }

    // The instant whose wall-clock reading in this zone is wallUs. Offsets a day either
    // side are the candidates: in an overlap both fit and the earlier instant wins, in a
    // gap neither fits and the offset before the change moves the time past the gap.
    [[nodiscard]] std::optional<qint64> instantOfWall(Wide wallUs) const {
        constexpr Wide kSlack = 2 * Wide(kUsPerDay);
        if (wallUs < -DateTime::kMaxUsSinceEpoch - kSlack || wallUs > DateTime::kMaxUsSinceEpoch + kSlack) {
            return std::nullopt;
        }
        const auto wall = static_cast<qint64>(wallUs);
        Wide result;
        if (fixed) {
            result = wallUs - Wide(fixedOffset) * kUsPerSecond;
        } else {
            const int before = offsetAt(wall - kUsPerDay);
            const int after = offsetAt(wall + kUsPerDay);
            const qint64 first = wall - qint64(before) * kUsPerSecond;
            const qint64 second = wall - qint64(after) * kUsPerSecond;
            const bool firstFits = offsetAt(first) == before;
            const bool secondFits = offsetAt(second) == after;
            if (firstFits && secondFits) {
                result = std::min(first, second);
            } else if (secondFits) {
                result = second;
            } else {
                result = first;
            }
        }
        if (!inRange(result)) {
            return std::nullopt;
        }
        return static_cast<qint64>(result);
    }
};

// Texts in the server's usual stamp form read in a LocalZoneScope, with what they read as:
// one decode's tickets repeat the same stamps on their items and choices, a ticket's own few
// of them in turn. Held as the three words the form is tested in, which cover its nineteen
// bytes, each in the one place its words give, where a later text may replace it.
struct RecentStamps {
    struct Stamp {
        std::uint64_t date = 0;
        std::uint64_t middle = 0;
        std::uint64_t time = 0;
        std::optional<DateTime> value;
        bool held = false;

        [[nodiscard]] bool holds(std::uint64_t d, std::uint64_t m, std::uint64_t t) const {
            return held && date == d && middle == m && time == t;
        }
    };
    static constexpr int kSlotBits = 5;
    std::array<Stamp, std::size_t(1) << kSlotBits> stamps{};

    // The time word holds what varies the most between stamps, the middle word's first two
    // bytes the day (the rest of it repeats the time); a multiplication carries every byte of
    // the sum into the top bits.
    [[nodiscard]] Stamp& slotOf(std::uint64_t date, std::uint64_t middle, std::uint64_t time) {
        const std::uint64_t mixed = (time + (middle & 0xFFFF) * 0x1000001ULL + date) * 0x9E3779B97F4A7C15ULL;
        return stamps[std::size_t(mixed >> (64 - kSlotBits))];
    }
};

class LocalZone {
public:
    static LocalZone& instance() {
        static LocalZone zone;
        return zone;
    }

    ZoneInfo current() {
        QMutexLocker lock(&m_mutex);
        if (m_override) {
            return *m_override;
        }
        const QByteArray tz = qgetenv("TZ");
        if (!m_system || tz != m_systemTz) {
            m_system = ZoneInfo::of(QTimeZone::systemTimeZone());
            m_systemTz = tz;
        }
        return *m_system;
    }

    void setOverride(std::optional<QTimeZone> zone) {
        QMutexLocker lock(&m_mutex);
        if (zone) {
            m_override = ZoneInfo::of(*zone);
        } else {
            m_override.reset();
        }
    }

private:
    QMutex m_mutex;
    std::optional<ZoneInfo> m_override;
    std::optional<ZoneInfo> m_system;
    QByteArray m_systemTz;
};

// The zone of the innermost LocalZoneScope of this thread, if one lives, and its stamps.
thread_local const ZoneInfo* t_scopedZone = nullptr;
thread_local RecentStamps* t_scopedStamps = nullptr;

// Calls f with the local zone: the scope's when one lives, else the current one.
template <typename F>
auto withLocalZone(F&& f) {
    if (t_scopedZone != nullptr) {
        return f(*t_scopedZone);
    }
    return f(LocalZone::instance().current());
}

// The instant of a local wall-clock time that 64 bits hold, as ZoneInfo::instantOfWall finds
// it (false where that gives none); a time within the scope's remembered stretch needs no
// more than a subtraction.
bool localInstantOfWallIn(const ZoneInfo& zone, qint64 wall, qint64& instant) {
    if (zone.fixed) {
        instant = wall - qint64(zone.fixedOffset) * kUsPerSecond;
        return inRange(instant);
    }
    if (zone.withinPeriod(wall, instant)) {
        return inRange(instant);
    }
    const std::optional<qint64> found = zone.instantOfWall(wall);
    instant = found.value_or(0);
    return found.has_value();
}

bool localInstantOfWall(qint64 wall, qint64& instant) {
    if (t_scopedZone != nullptr) {
        return localInstantOfWallIn(*t_scopedZone, wall, instant);
    }
    return localInstantOfWallIn(LocalZone::instance().current(), wall, instant);
}

QString formatIso(const DateParts& p) {
    char year[32];
    if (p.year >= 0 && p.year <= 9999) {
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(p.year));
    } else if (p.year < 0 && p.year >= -9999) {
        std::snprintf(year, sizeof year, "-%04lld", static_cast<long long>(-p.year));
    } else {
        std::snprintf(year, sizeof year, "%c%06lld", p.year < 0 ? '-' : '+',
                      static_cast<long long>(p.year < 0 ? -p.year : p.year));
    }
    char text[96];
    const int ms = p.microsecond / 1000;
    const int us = p.microsecond % 1000;
    if (us == 0) {
        std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02d.%03d", year, p.month, p.day, p.hour, p.minute,
                      p.second, ms);
    } else {
        std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02d.%03d%03d", year, p.month, p.day, p.hour, p.minute,
                      p.second, ms, us);
    }
    return QString::fromLatin1(text);
}

// A left-to-right reader over the ASCII of an ISO text.
class IsoCursor {
public:
    explicit IsoCursor(QStringView text) : m_text(text) {}

    [[nodiscard]] bool atEnd() const { return m_pos >= m_text.size(); }
    [[nodiscard]] char16_t peek(qsizetype ahead = 0) const {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead].unicode() : u'\0';
    }
    [[nodiscard]] bool peekDigit(qsizetype ahead = 0) const {
        const char16_t c = peek(ahead);
        return c >= u'0' && c <= u'9';
    }
    bool accept(char16_t c) {
        if (!atEnd() && peek() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void skip() { ++m_pos; }
    [[nodiscard]] qsizetype digitRun() const {
        qsizetype n = 0;
        while (peekDigit(n)) {
            ++n;
        }
        return n;
    }
    // Exactly count digits, or none.
    std::optional<qint64> digits(qsizetype count) {
        qint64 value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (!peekDigit()) {
                return std::nullopt;
            }
            value = value * 10 + (peek() - u'0');
            ++m_pos;
        }
        return value;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

}  // namespace

std::optional<DateTime> DateTime::fromUsSinceEpoch(qint64 us, Spec spec) {
    if (!inRange(us)) {
        return std::nullopt;
    }
    return DateTime(us, spec);
}

std::optional<DateTime> DateTime::fromMsSinceEpoch(qint64 ms, Spec spec) {
    if (ms < -kMaxMsSinceEpoch || ms > kMaxMsSinceEpoch) {
        return std::nullopt;
    }
    return DateTime(ms * 1000, spec);
}

std::optional<DateTime> DateTime::fromParts(Spec spec, qint64 year, qint64 month, qint64 day, qint64 hour,
                                            qint64 minute, qint64 second, qint64 microsecond) {
    // Fields in their usual ranges (as nearly every text parseIso reads has them) and a year
    // within 200,000 of year 0: 64 bits hold the wall time, and a zone without transitions
    // needs no lookup.
    constexpr qint64 kNarrowFieldYears = 200'000;
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour < 24 && minute >= 0 && minute < 60
        && second >= 0 && second < 60 && microsecond >= 0 && microsecond < kUsPerSecond && year >= -kNarrowFieldYears
        && year <= kNarrowFieldYears) {
        const qint64 days = daysFromCivilNarrow(year, static_cast<int>(month), static_cast<int>(day));
        const qint64 wall =
            days * kUsPerDay + hour * kUsPerHour + minute * kUsPerMinute + second * kUsPerSecond + microsecond;
        if (spec == Spec::Utc) {
            if (!inRange(wall)) {
                return std::nullopt;
            }
            return DateTime(wall, Spec::Utc);
        }
        qint64 instant = 0;
        if (!localInstantOfWall(wall, instant)) {
            return std::nullopt;
        }
        return DateTime(instant, Spec::Local);
    }
    // Wide arithmetic throughout, so that no combination of fields can overflow before
    // the range check.
    Wide days = 0;
    constexpr qint64 kNarrowYears = 1'000'000;
    if (month >= 1 && month <= 12 && year >= -kNarrowYears && year <= kNarrowYears) {
        // The usual case, as every text parseIso reads: no month to carry, and a day count
        // that 64 bits hold (a wide division costs more than all the rest of a decode's date).
        days = Wide(daysFromCivil<qint64>(year, static_cast<int>(month), 1)) + Wide(day) - 1;
    } else {
        const Wide year0 = Wide(year) + floorDiv<Wide>(Wide(month) - 1, 12);
        const int month0 = static_cast<int>(floorMod<Wide>(Wide(month) - 1, 12)) + 1;
        constexpr Wide kYearLimit = Wide(1) << 80;
        if (year0 > kYearLimit || year0 < -kYearLimit) {
            return std::nullopt;
        }
        days = daysFromCivil<Wide>(year0, month0, 1) + Wide(day) - 1;
    }
    constexpr Wide kDayLimit = Wide(1) << 90;
    if (days > kDayLimit || days < -kDayLimit) {
        return std::nullopt;
    }
    const Wide wall = days * kUsPerDay + Wide(hour) * kUsPerHour + Wide(minute) * kUsPerMinute
                      + Wide(second) * kUsPerSecond + Wide(microsecond);
    if (spec == Spec::Utc) {
        if (!inRange(wall)) {
            return std::nullopt;
        }
        return DateTime(static_cast<qint64>(wall), Spec::Utc);
    }
    const std::optional<qint64> instant = withLocalZone([&](const ZoneInfo& zone) { return zone.instantOfWall(wall); });
    if (!instant) {
        return std::nullopt;
    }
    return DateTime(*instant, Spec::Local);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    const auto value = fromParts(Spec::Utc, year, month, day, hour, minute, second, microsecond);
    Q_ASSERT(value);
    return value.value_or(DateTime());
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    const auto value = fromParts(Spec::Local, year, month, day, hour, minute, second, microsecond);
    Q_ASSERT(value);
    return value.value_or(DateTime());
}

std::optional<DateTime> DateTime::parseIso(QStringView text) {
    IsoCursor in(text.trimmed());

    bool negative = false;
    qsizetype yearDigits = 4;
    if (in.peek() == u'+' || in.peek() == u'-') {
        negative = in.peek() == u'-';
        in.skip();
        yearDigits = in.digitRun();
        if (yearDigits < 4 || yearDigits > 6) {
            return std::nullopt;
        }
    }
    const auto year = in.digits(yearDigits);
    in.accept(u'-');
    const auto month = in.digits(2);
    in.accept(u'-');
    const auto day = in.digits(2);
    if (!year || !month || !day) {
        return std::nullopt;
    }

    qint64 hour = 0;
    qint64 minute = 0;
    qint64 second = 0;
    qint64 microsecond = 0;
    std::optional<qint64> offsetSeconds;
    if (!in.atEnd()) {
        if (!(in.accept(u'T') || in.accept(u't') || in.accept(u' '))) {
            return std::nullopt;
        }
        const auto h = in.digits(2);
        if (!h) {
            return std::nullopt;
        }
        hour = *h;
        const bool colon = in.accept(u':');
        if (colon || in.peekDigit()) {
            const auto m = in.digits(2);
            if (!m) {
                return std::nullopt;
            }
            minute = *m;
            const bool colon2 = in.accept(u':');
            if (colon2 || in.peekDigit()) {
                const auto s = in.digits(2);
                if (!s) {
                    return std::nullopt;
                }
                second = *s;
                if (in.accept(u'.') || in.accept(u',')) {
                    const qsizetype run = in.digitRun();
                    if (run == 0) {
                        return std::nullopt;
                    }
                    const qsizetype used = std::min<qsizetype>(run, 6);
                    microsecond = *in.digits(used);
                    for (qsizetype i = used; i < 6; ++i) {
                        microsecond *= 10;
                    }
                    // Digits past the microsecond are dropped, not rounded.
                    for (qsizetype i = used; i < run; ++i) {
                        in.skip();
                    }
                }
            }
        }
        if (in.peek() == u' '
            && (in.peek(1) == u'Z' || in.peek(1) == u'z' || in.peek(1) == u'+' || in.peek(1) == u'-')) {
            in.skip();
        }
        if (in.accept(u'Z') || in.accept(u'z')) {
            offsetSeconds = 0;
        } else if (in.peek() == u'+' || in.peek() == u'-') {
            const bool west = in.peek() == u'-';
            in.skip();
            const auto oh = in.digits(2);
            if (!oh) {
                return std::nullopt;
            }
            qint64 om = 0;
            const bool offsetColon = in.accept(u':');
            if (offsetColon || in.peekDigit()) {
                const auto m = in.digits(2);
                if (!m) {
                    return std::nullopt;
                }
                om = *m;
            }
            if (*oh > 23 || om > 59) {
                return std::nullopt;
            }
            offsetSeconds = (west ? -1 : 1) * (*oh * 3600 + om * 60);
        }
        if (!in.atEnd()) {
            return std::nullopt;
        }
    }

    const qint64 y = negative ? -*year : *year;
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(y, static_cast<int>(*month)) || hour > 23
        || minute > 59 || second > 59) {
        return std::nullopt;
    }
    if (!offsetSeconds) {
        return fromParts(Spec::Local, y, *month, *day, hour, minute, second, microsecond);
    }
    const auto wall = fromParts(Spec::Utc, y, *month, *day, hour, minute, second, microsecond);
    if (!wall) {
        return std::nullopt;
    }
    return fromUsSinceEpoch(wall->m_us - *offsetSeconds * kUsPerSecond, Spec::Utc);
}

namespace {

// A fixed shape of eight bytes: 'D' stands for a digit, '?' for any byte, anything else for
// itself. Tested on a whole word at once.
struct WordShape {
    std::uint64_t digits = 0;    // 0xFF on each digit
    std::uint64_t literals = 0;  // 0xFF on each literal byte
    std::uint64_t literal = 0;   // those bytes
};

consteval WordShape wordShape(const char (&shape)[9]) {
    WordShape result;
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t byte = std::uint64_t(0xFF) << (8 * i);
        if (shape[i] == 'D') {
            result.digits |= byte;
        } else if (shape[i] != '?') {
            result.literals |= byte;
            result.literal |= std::uint64_t(static_cast<unsigned char>(shape[i])) << (8 * i);
        }
    }
    return result;
}

// Whether the eight bytes (little-endian) have the shape. A byte is a digit when its high
// nibble is 3 and adding 6 leaves it 3; the addition carries into the next byte only from a
// byte at 0xFA or above, whose high nibble already failed.
constexpr bool hasShape(std::uint64_t word, const WordShape& shape) {
    const std::uint64_t high = shape.digits & 0xF0F0F0F0F0F0F0F0ULL;
    const std::uint64_t three = shape.digits & 0x3030303030303030ULL;
    const std::uint64_t six = shape.digits & 0x0606060606060606ULL;
    return ((word & shape.literals) == shape.literal) & ((word & high) == three) & (((word + six) & high) == three);
}

constexpr std::uint64_t wordOf(const char (&text)[9]) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) {
        word |= std::uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return word;
}

static_assert(hasShape(wordOf("2024-05-"), wordShape("DDDD-DD-")));
static_assert(!hasShape(wordOf("2024-0:-"), wordShape("DDDD-DD-")));
static_assert(!hasShape(wordOf("2024/05-"), wordShape("DDDD-DD-")));
static_assert(!hasShape(wordOf("2\xFA"
                               "24-05-"),
                        wordShape("DDDD-DD-")));

}  // namespace

std::optional<DateTime> DateTime::parseIso(std::string_view utf8) {
    const char* const p = utf8.data();
    const std::size_t n = utf8.size();
    // The server's one usual stamp, "YYYY-MM-DD hh:mm:ss" (or with "T"), in three word tests.
    if (n == 19) {
        std::uint64_t date = 0;
        std::uint64_t middle = 0;
        std::uint64_t time = 0;
        std::memcpy(&date, p, 8);
        std::memcpy(&middle, p + 8, 8);
        std::memcpy(&time, p + 11, 8);
        // The three words cover all nineteen bytes, and only stamps of the usual shape are
        // held: a text equal to a held one is that stamp, without testing its shape again.
        RecentStamps::Stamp* recent = nullptr;
        if (RecentStamps* const scoped = t_scopedStamps; scoped != nullptr) {
            recent = &scoped->slotOf(date, middle, time);
            if (recent->holds(date, middle, time)) {
                return recent->value;
            }
        }
        constexpr WordShape kDate = wordShape("DDDD-DD-");
        constexpr WordShape kMiddle = wordShape("DD?DD:DD");
        constexpr WordShape kTime = wordShape("DD:DD:DD");
        if (hasShape(date, kDate) & hasShape(middle, kMiddle) & hasShape(time, kTime)
            & (p[10] == ' ' || p[10] == 'T' || p[10] == 't')) {
            const auto two = [p](std::size_t at) { return int(p[at] - '0') * 10 + (p[at + 1] - '0'); };
            const int year = two(0) * 100 + two(2);
            const int month = two(5);
            const int day = two(8);
            const int hour = two(11);
            const int minute = two(14);
            const int second = two(17);
            std::optional<DateTime> value;
            if (month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour <= 23 && minute <= 59
                && second <= 59) {
                // fromParts's way for fields in their usual ranges, without testing them again.
                const qint64 wall = daysFromCivilNarrow(year, month, day) * kUsPerDay + hour * kUsPerHour
                                    + minute * kUsPerMinute + second * kUsPerSecond;
                if (qint64 instant = 0; localInstantOfWall(wall, instant)) {
                    value = DateTime(instant, Spec::Local);
                }
            }
            if (recent != nullptr) {
                *recent = {date, middle, time, value, true};
            }
            return value;
        }
    }
    // The other shapes stamps come in: "YYYY-MM-DD", then "T", "t" or a blank and
    // "HH:MM:SS", a fraction after "." or ",", "Z" or "z"; read here with the checks of the
    // general reader, anything else goes to it.
    const auto digit = [p](std::size_t i) { return unsigned(p[i] - '0') <= 9U; };
    const auto two = [p](std::size_t at) { return qint64(p[at] - '0') * 10 + (p[at + 1] - '0'); };
    const bool date = n >= 10 && digit(0) && digit(1) && digit(2) && digit(3) && p[4] == '-' && digit(5) && digit(6)
                      && p[7] == '-' && digit(8) && digit(9);
    const bool time = date && n >= 19 && (p[10] == 'T' || p[10] == 't' || p[10] == ' ') && digit(11) && digit(12)
                      && p[13] == ':' && digit(14) && digit(15) && p[16] == ':' && digit(17) && digit(18);
    std::size_t end = time ? 19 : 10;
    qint64 microsecond = 0;
    if (time && end < n && (utf8[end] == '.' || utf8[end] == ',')) {
        std::size_t i = end + 1;
        while (i < n && digit(i)) {
            if (i - end <= 6) {
                microsecond = microsecond * 10 + (p[i] - '0');
            }
            ++i;
        }
        if (i == end + 1) {
            end = 0;  // a point without digits: let the general reader refuse it
        } else {
            for (std::size_t used = i - end - 1; used < 6; ++used) {
                microsecond *= 10;
            }
            end = i;
        }
    }
    const bool utc = time && end > 0 && end + 1 == n && (p[end] == 'Z' || p[end] == 'z');
    if (date && end > 0 && (end == n || utc)) {
        const qint64 year = two(0) * 100 + two(2);
        const qint64 month = two(5);
        const qint64 day = two(8);
        const qint64 hour = time ? two(11) : 0;
        const qint64 minute = time ? two(14) : 0;
        const qint64 second = time ? two(17) : 0;
        if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month)) || hour > 23
            || minute > 59 || second > 59) {
            return std::nullopt;
        }
        return fromParts(utc ? Spec::Utc : Spec::Local, year, month, day, hour, minute, second, microsecond);
    }
    // Other ASCII texts are widened on the stack rather than made into a QString.
    std::array<char16_t, 64> wide;
    if (n <= wide.size()) {
        bool ascii = true;
        for (std::size_t i = 0; i < n && ascii; ++i) {
            ascii = static_cast<unsigned char>(utf8[i]) <= 0x7f;
            wide[i] = char16_t(static_cast<unsigned char>(utf8[i]));
        }
        if (ascii) {
            return parseIso(QStringView(wide.data(), qsizetype(n)));
        }
    }
    return parseIso(QString::fromUtf8(utf8.data(), qsizetype(n)));
}

namespace {

// parseIsoInto's other cases, apart so that its own way to a held stamp sets up no frame.
[[gnu::noinline]] void parseIsoAnew(std::optional<DateTime>& field, std::string_view utf8) {
    field = DateTime::parseIso(utf8);
}

}  // namespace

void DateTime::parseIsoInto(std::optional<DateTime>& field, std::string_view utf8) {
    // parseIso's first test, on the same three words: a held stamp is the usual text it was.
    if (RecentStamps* const scoped = t_scopedStamps; scoped != nullptr && utf8.size() == 19) {
        std::uint64_t date = 0;
        std::uint64_t middle = 0;
        std::uint64_t time = 0;
        std::memcpy(&date, utf8.data(), 8);
        std::memcpy(&middle, utf8.data() + 8, 8);
        std::memcpy(&time, utf8.data() + 11, 8);
        const RecentStamps::Stamp& recent = scoped->slotOf(date, middle, time);
        if (recent.holds(date, middle, time)) {
            field = recent.value;
            return;
        }
    }
    parseIsoAnew(field, utf8);
}

QString DateTime::toIsoString() const {
    QString text = formatIso(parts());
    if (isUtc()) {
        text += u'Z';
    }
    return text;
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch(), isUtc() ? Qt::UTC : Qt::LocalTime);
}

std::optional<DateTime> DateTime::fromQDateTime(const QDateTime& value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    return fromMsSinceEpoch(value.toMSecsSinceEpoch(), value.timeSpec() == Qt::LocalTime ? Spec::Local : Spec::Utc);
}

qint64 DateTime::msSinceEpoch() const {
    return floorDiv<qint64>(m_us, 1000);
}

ZonedDateTime DateTime::inZone(const QTimeZone& zone) const {
    return ZonedDateTime(*this, zone);
}

int DateTime::offsetFromUtcSeconds() const {
    return isUtc() ? 0 : withLocalZone([&](const ZoneInfo& zone) { return zone.offsetAt(m_us); });
}

DateParts DateTime::parts() const {
    return partsFromWall(m_us + qint64(offsetFromUtcSeconds()) * kUsPerSecond);
}

DateTime DateTime::addUs(qint64 us) const {
    Wide sum = Wide(m_us) + us;
    sum = std::clamp<Wide>(sum, -kMaxUsSinceEpoch, kMaxUsSinceEpoch);
    return DateTime(static_cast<qint64>(sum), m_spec);
}

DateTime DateTime::addMs(qint64 ms) const {
    return addUs(static_cast<qint64>(
        std::clamp<Wide>(Wide(ms) * 1000, -2 * Wide(kMaxUsSinceEpoch), 2 * Wide(kMaxUsSinceEpoch))));
}

DateTime DateTime::addSecs(qint64 secs) const {
    return addUs(static_cast<qint64>(
        std::clamp<Wide>(Wide(secs) * kUsPerSecond, -2 * Wide(kMaxUsSinceEpoch), 2 * Wide(kMaxUsSinceEpoch))));
}

DateTime DateTime::addDays(qint64 days) const {
    return addUs(static_cast<qint64>(
        std::clamp<Wide>(Wide(days) * kUsPerDay, -2 * Wide(kMaxUsSinceEpoch), 2 * Wide(kMaxUsSinceEpoch))));
}

DateTime DateTime::operator-(Duration d) const {
    if (d.count() == std::numeric_limits<qint64>::min()) {
        return addUs(std::numeric_limits<qint64>::max());
    }
    return addUs(-d.count());
}

QTimeZone DateTime::localTimeZone() {
    return LocalZone::instance().current().zone;
}

void DateTime::setLocalTimeZoneOverride(std::optional<QTimeZone> zone) {
    LocalZone::instance().setOverride(std::move(zone));
}

size_t qHash(const DateTime& value, size_t seed) noexcept {
    return qHashMulti(seed, value.usSinceEpoch(), static_cast<int>(value.spec()));
}

QDebug operator<<(QDebug debug, const DateTime& value) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "DateTime(" << value.toIsoString() << ')';
    return debug;
}

ZonedDateTime::ZonedDateTime(const DateTime& instant, const QTimeZone& zone)
    : m_instant(instant.toUtc()), m_zone(zone) {
    m_offsetSeconds = ZoneInfo::of(zone).offsetAt(m_instant.usSinceEpoch());
    m_parts = partsFromWall(m_instant.usSinceEpoch() + qint64(m_offsetSeconds) * kUsPerSecond);
}

QString ZonedDateTime::toIsoString() const {
    const int offset = m_offsetSeconds < 0 ? -m_offsetSeconds : m_offsetSeconds;
    char zone[16];
    if (offset % 60 == 0) {
        std::snprintf(zone, sizeof zone, "%c%02d:%02d", m_offsetSeconds < 0 ? '-' : '+', offset / 3600,
                      offset % 3600 / 60);
    } else {
        std::snprintf(zone, sizeof zone, "%c%02d:%02d:%02d", m_offsetSeconds < 0 ? '-' : '+', offset / 3600,
                      offset % 3600 / 60, offset % 60);
    }
    return formatIso(m_parts) + QLatin1String(zone);
}

bool ZonedDateTime::operator==(const ZonedDateTime& other) const {
    return m_instant == other.m_instant && m_zone.id() == other.m_zone.id();
}

QDebug operator<<(QDebug debug, const ZonedDateTime& value) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "ZonedDateTime(" << value.toIsoString() << ' ' << value.zone().id() << ')';
    return debug;
}

std::optional<QTimeZone> resolveTimeZone(const QString& name) {
    if (name.isEmpty()) {
        return std::nullopt;
    }
    static const QHash<QString, QByteArray> canonical = [] {
        QHash<QString, QByteArray> ids;
        const QList<QByteArray> available = QTimeZone::availableTimeZoneIds();
        for (const QByteArray& id : available) {
            ids.insert(QString::fromLatin1(id).toLower(), id);
        }
        return ids;
    }();
    const auto found = canonical.constFind(name.toLower());
    if (found != canonical.constEnd()) {
        return QTimeZone(found.value());
    }
    QTimeZone zone(name.toUtf8());
    if (zone.isValid()) {
        return zone;
    }
    return std::nullopt;
}

struct LocalZoneScope::Zone {
    ZoneInfo info;
    RecentStamps stamps;
};

LocalZoneScope::LocalZoneScope() {
    if (t_scopedZone != nullptr) {
        return;  // the outer scope holds the zone already
    }
    m_zone = std::make_unique<Zone>(Zone{LocalZone::instance().current(), {}});
    m_zone->info.remembersPeriod = true;
    t_scopedZone = &m_zone->info;
    t_scopedStamps = &m_zone->stamps;
}

LocalZoneScope::~LocalZoneScope() {
    if (m_zone) {
        t_scopedZone = nullptr;
        t_scopedStamps = nullptr;
    }
}

}  // namespace kds
