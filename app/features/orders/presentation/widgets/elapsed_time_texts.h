#pragma once

// The texts of the card clocks: the running clock of a ticket header, the stopwatch of a
// fine-dining course and the fixed duration of a finished course. The clocks themselves
// hold no timer: the board's one ticker (BoardTicker) asks for new texts each second.

#include "core/time/date_time.h"

#include <QString>

namespace kds {

// The header clock: "mm:ss", or "h:mm:ss" from the first hour on, every part at least two
// digits and the hours never cut ("100:00:00"). A start later than now (the device's clock
// behind the server's) reads "00:00" rather than a clock of negative parts.
[[nodiscard]] QString elapsedTimerText(Duration elapsed);

// A course's duration: "1d 1h 1m 1s", leading zero units left out ("1m 1s", "0s"), the units
// after the first shown always written ("1h 0m 0s"), numbers unpadded. Below zero reads "0s".
[[nodiscard]] QString formatCourseDuration(Duration elapsed);

}  // namespace kds
