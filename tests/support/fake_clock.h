#pragma once

#include "core/time/scheduler.h"

namespace kds::test {

// A clock that moves only when told. Setting the wall clock does not move the monotonic
// one; advancing moves both.
class FakeClock final : public Clock {
public:
    // 2024-01-01T00:00:00Z unless told otherwise.
    explicit FakeClock(DateTime start = DateTime::utc(2024, 1, 1));

    [[nodiscard]] DateTime now() const override { return m_now; }
    [[nodiscard]] qint64 elapsedMs() const override { return m_elapsedUs / 1000; }

    void set(const DateTime& now) { m_now = now.toUtc(); }
    void advance(qint64 ms) { advance(std::chrono::milliseconds(ms)); }
    void advance(Duration by);

private:
    DateTime m_now;
    qint64 m_elapsedUs = 0;
};

}  // namespace kds::test
