#pragma once

#include "core/time/scheduler.h"

#include <map>
#include <optional>

namespace kds::test {

class FakeClock;

// A scheduler whose time moves only in advance(). Callbacks run in the order they fall
// due, those due at the same moment in the order they were scheduled; a callback
// scheduled while advancing runs in the same advance when it falls due within it.
// A linked FakeClock is moved to each callback's due time before it runs, so the code
// under test reads the time it was woken for.
//
// Exceptions from callbacks are not caught: they fail the test that advanced.
class FakeScheduler final : public Scheduler {
public:
    explicit FakeScheduler(FakeClock* clock = nullptr) : m_clock(clock) {}

    TimerHandle schedule(qint64 delayMs, Callback callback) override;
    TimerHandle scheduleRepeating(qint64 intervalMs, Callback callback) override;
    void cancel(TimerHandle handle) override;
    [[nodiscard]] bool isScheduled(TimerHandle handle) const override;

    // Moves time forward by ms (at least 0), running everything due on the way.
    void advance(qint64 ms);
    // Runs what is due now, such as callbacks scheduled with delay 0.
    void runDue() { advance(0); }

    // Milliseconds since this scheduler was made.
    [[nodiscard]] qint64 nowMs() const { return m_nowMs; }
    [[nodiscard]] int pendingCount() const { return static_cast<int>(m_entries.size()); }
    // Milliseconds from now to the next callback, or none when nothing is pending.
    [[nodiscard]] std::optional<qint64> msUntilNext() const;
    // Whether a callback falls due exactly so many milliseconds from now.
    [[nodiscard]] bool hasDueIn(qint64 ms) const;

private:
    struct Entry {
        qint64 dueMs = 0;
        quint64 order = 0;
        qint64 intervalMs = 0;  // 0: once
        Callback callback;
    };

    TimerHandle add(qint64 delayMs, qint64 intervalMs, Callback callback);
    void moveTo(qint64 ms);

    FakeClock* m_clock;
    std::map<quint64, Entry> m_entries;
    qint64 m_nowMs = 0;
    quint64 m_nextId = 1;
    quint64 m_nextOrder = 1;
};

}  // namespace kds::test
