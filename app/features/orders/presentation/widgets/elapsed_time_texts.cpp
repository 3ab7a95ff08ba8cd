/*
 * Turns a span of microseconds into text in two forms, a zero-padded running clock and a row of
 * units with letters. Both first cut the span to whole seconds, floored at zero, and then take
 * their parts from that one number by division and remainder.
 */
#include "features/orders/presentation/widgets/elapsed_time_texts.h"

#include <QStringList>

#include <algorithm>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::elapsed_time_texts {

constexpr qint64 kUsPerSecond = 1'000'000;

qint64 wholeSeconds(Duration elapsed) {
    return std::max<qint64>(0, elapsed.count() / kUsPerSecond);
}

QString twoDigits(qint64 value) {
    // Pads but does not cut: 7 gives "07", while 100 hours stays "100".
    return QString::number(value).rightJustified(2, u'0');
}

}  // namespace detail::elapsed_time_texts

QString elapsedTimerText(Duration elapsed) {
    using namespace detail::elapsed_time_texts;
    const qint64 seconds = wholeSeconds(elapsed);
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return hours > 0 ? twoDigits(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

QString formatCourseDuration(Duration elapsed) {
    const qint64 seconds = detail::elapsed_time_texts::wholeSeconds(elapsed);
    const qint64 days = seconds / 86'400;
    const qint64 hours = seconds / 3600 % 24;
    const qint64 minutes = seconds / 60 % 60;
    QStringList parts;
    if (days > 0)
        parts.append(QString::number(days) + u'd');
    // A larger unit brings the smaller ones with it even at zero: 86,400 s has no hours left over
    // but reads "1d 0h 0m 0s".
    if (hours > 0 || days > 0)
        parts.append(QString::number(hours) + u'h');
    if (minutes > 0 || hours > 0 || days > 0)
        parts.append(QString::number(minutes) + u'm');
    parts.append(QString::number(seconds % 60) + u's');
    return parts.join(u' ');
}

}  // namespace kds
