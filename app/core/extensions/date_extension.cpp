/*
 * Turns instants into a branch's wall-clock times, formats and compares times for display, and
 * parses hour and minute texts. Both conversions and the zone check go through branchTimeZone, so
 * they share its fallback for a bad zone name. No state is kept here: a conversion that is given
 * no zone name reads the signed-in branch anew.
 */
#include "core/extensions/date_extension.h"

#include "core/json/json.h"
#include "core/time/scheduler.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QLoggingCategory>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcDates, "kds.dates")

QString hourMinute(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString dayMonth(int day, int month) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // month must be 1 to 12, as it indexes the table unchecked: 3 picks kMonths[2], "Mar".
    return QString::number(day) + u' ' + QLatin1String(kMonths[month - 1]);
}

}  // namespace

namespace DateExtension {

QTimeZone branchTimeZone(const QString& name) {
    if (auto zone = resolveTimeZone(name)) {
        return *zone;
    }
    qCWarning(lcDates).noquote() << "Unknown time zone" << name << "- using" << kDefaultBranchTimeZone;
    if (auto fallback = resolveTimeZone(QString::fromLatin1(kDefaultBranchTimeZone))) {
        return *fallback;
    }
    // Reached when not even the default zone can be resolved, so that callers still get a usable
    // zone.
    return QTimeZone::utc();
}

void checkBranchTimeZone(const QString& name) {
    // Run for the warning branchTimeZone logs; the zone itself is dropped.
    [[maybe_unused]] const QTimeZone zone = branchTimeZone(name);
}

ZonedDateTime convertUtcToBranchtz(const DateTime& time) {
    std::optional<QString> zoneName;
    if (const std::optional<BranchEntity> branch = signedInBranchOfContainer()) {
        zoneName = branch->timezone;
    }
    return convertUtcToBranchtz(time, zoneName);
}

// No name looks up the default zone directly, without the warning for an unknown name; an empty
// name is still a name and takes the warning path.
ZonedDateTime convertUtcToBranchtz(const DateTime& time, const std::optional<QString>& zoneName) {
    return time.inZone(branchTimeZone(zoneName.value_or(QString::fromLatin1(kDefaultBranchTimeZone))));
}

Duration elapsedSince(const DateTime& time, const DateTime& now) {
    return now.toUtc() - time.toUtc();
}

Duration elapsedSince(const DateTime& time, const Clock& clock) {
    return elapsedSince(time, clock.now());
}

QString formatTime(const DateTime& time) {
    const DateParts parts = time.parts();
    return hourMinute(parts.hour, parts.minute);
}

QString toTimeString(const ZonedDateTime& time) {
    return hourMinute(time.hour(), time.minute());
}

QString formatDayMonth(const DateTime& time) {
    const DateParts parts = time.parts();
    return dayMonth(parts.day, parts.month);
}

QString formatDayMonth(const ZonedDateTime& time) {
    return dayMonth(time.day(), time.month());
}

bool isSameDayAs(const ZonedDateTime& a, const ZonedDateTime& b) {
    // Fields are compared, not instants: 20:00 on 4 March in UTC and 07:00 on 5 March in Sydney
    // are one instant but different days.
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

}  // namespace DateExtension

namespace DateParsingExtension {

std::expected<DateTime, TimeFormatError> parseTime(QStringView text) {
    // split keeps empty parts, so "7:" passes the count and is left to the number check, while "7"
    // and "7:05:00" fail here.
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() != 2) {
        return std::unexpected(TimeFormatError{QStringLiteral("Invalid time format")});
    }
    const std::optional<qint64> hour = parseIntText(parts[0]);
    const std::optional<qint64> minute = parseIntText(parts[1]);
    if (!hour || !minute) {
        return std::unexpected(TimeFormatError{QStringLiteral("Invalid number in time")});
    }
    const std::optional<DateTime> time = DateTime::fromParts(DateTime::Spec::Local, 0, 1, 1, *hour, *minute);
    if (!time) {
        return std::unexpected(TimeFormatError{QStringLiteral("Time out of range")});
    }
    return *time;
}

}  // namespace DateParsingExtension

}  // namespace kds
