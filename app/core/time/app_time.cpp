#include "core/time/app_time.h"

namespace kds {

// Never freed: services created on first use keep using them until the process ends.
ClockPtr appClock() {
    static auto* clock = new ClockPtr(std::make_shared<SystemClock>());
    return *clock;
}

SchedulerPtr appScheduler() {
    static auto* scheduler = new SchedulerPtr(std::make_shared<QtScheduler>());
    return *scheduler;
}

}  // namespace kds
