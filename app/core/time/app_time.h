#pragma once

// The clock and scheduler of the running application: the system clock and precise Qt
// timers on the UI thread. Services take them as constructor arguments so tests can hand
// in the fakes instead; only start-up and the container reach for these.

#include "core/time/scheduler.h"

namespace kds {

[[nodiscard]] ClockPtr appClock();
[[nodiscard]] SchedulerPtr appScheduler();

}  // namespace kds
