#pragma once

// Time formats and comparisons shared by the board, the clocks and the ticket readers.

#include "core/time/date_time.h"

#include <QString>
#include <QStringView>

#include <expected>
#include <optional>

namespace kds {

class Clock;

// A time text that is not of the expected form.
struct TimeFormatError {
    QString message;

    bool operator==(const TimeFormatError&) const = default;
};

namespace DateExtension {

// The zone branch times are shown in when the branch names none it can use.
inline constexpr const char* kDefaultBranchTimeZone = "Australia/Sydney";

// The branch's zone, its name matched case-insensitively to the database's own name. An
// unknown or empty name falls back to the default zone with a log line: a zone the
// server misspells must not make the session unreadable.
[[nodiscard]] QTimeZone branchTimeZone(const QString& name);

// The check sign-in, data reload, the session restore and the offline resume make on a
// branch's zone name. It follows branchTimeZone: an unknown or empty name is logged and
// the branch's times are shown in the default zone; it never fails, so a session the
// server accepted also comes back after a restart and offline.
void checkBranchTimeZone(const QString& name);

// The instant in the signed-in branch's zone: the zone of the branch of the container's
// UserInformationCubit when it holds a signed-in session with a branch, else the default
// zone (also for a branch zone the database does not know, as branchTimeZone).
[[nodiscard]] ZonedDateTime convertUtcToBranchtz(const DateTime& time);
// The same with the branch's zone name given; none means the default zone.
[[nodiscard]] ZonedDateTime convertUtcToBranchtz(const DateTime& time, const std::optional<QString>& zoneName);

// From time to now, both as instants (so UTC and local values mix freely); negative
// when time lies ahead.
[[nodiscard]] Duration elapsedSince(const DateTime& time, const DateTime& now);
[[nodiscard]] Duration elapsedSince(const DateTime& time, const Clock& clock);

// "HH:mm" of the time's own fields: local fields for a local time, UTC for UTC.
[[nodiscard]] QString formatTime(const DateTime& time);

// "HH:mm" of a time in its zone.
[[nodiscard]] QString toTimeString(const ZonedDateTime& time);

// The day of the month, unpadded, a blank and the English three-letter month: "5 Mar".
[[nodiscard]] QString formatDayMonth(const DateTime& time);
[[nodiscard]] QString formatDayMonth(const ZonedDateTime& time);

// Same year, month and day, each in its own zone.
[[nodiscard]] bool isSameDayAs(const ZonedDateTime& a, const ZonedDateTime& b);

}  // namespace DateExtension

namespace DateParsingExtension {

// "H:M" as the local time of 1 January of year 0 at that hour and minute ("7:5" is
// 07:05). Anything but exactly two parts around one ":" fails with "Invalid time
// format"; a part that is not a whole number fails too. Hours and minutes beyond their
// usual range carry over ("24:00" is 2 January, 00:00).
[[nodiscard]] std::expected<DateTime, TimeFormatError> parseTime(QStringView text);

}  // namespace DateParsingExtension

}  // namespace kds
