#include "fake_clock.h"

namespace kds::test {

FakeClock::FakeClock(DateTime start) : m_now(start.toUtc()) {}

void FakeClock::advance(Duration by) {
    m_now = m_now + by;
    m_elapsedUs += by.count();
}

}  // namespace kds::test
