#pragma once

// The seams through which all logic reads "now" and waits.
//
// Nothing in the application starts a QTimer, sleeps or reads the system clock itself:
// it is given a Clock and a Scheduler. Production uses SystemClock and QtScheduler;
// tests use the fakes in tests/support, whose FakeScheduler::advance(ms) runs every
// callback falling due in that window, in time order, without waiting.
//
// A time-out is a scheduled callback cancelled when the awaited work ends first. An HTTP
// layer, for example, starts a request, schedules a callback that aborts the reply after
// the limit, and cancels that callback when the reply finishes:
//
//     ScopedTimer timeout(scheduler, scheduler.schedule(limitMs, [reply] { reply->abort(); }));
//     co_await reply;   // the guard cancels the abort when it goes out of scope
//
// Both schedulers belong to one thread (the UI thread) and run callbacks on it.

#include "core/time/date_time.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <coroutine>
#include <functional>
#include <memory>

class QTimer;

namespace kds {

class Clock {
public:
    virtual ~Clock() = default;

    // The current instant, as a UTC value.
    [[nodiscard]] virtual DateTime now() const = 0;
    // Milliseconds on a monotonic clock from an arbitrary start, for measuring spans
    // that must not jump when the wall clock is set.
    [[nodiscard]] virtual qint64 elapsedMs() const = 0;
};

using ClockPtr = std::shared_ptr<Clock>;

// Identifies one scheduled callback. Zero is "none"; ids are never reused.
struct TimerHandle {
    quint64 id = 0;

    [[nodiscard]] bool isValid() const { return id != 0; }
    bool operator==(const TimerHandle&) const = default;
};

class Scheduler {
public:
    using Callback = std::function<void()>;

    virtual ~Scheduler() = default;

    // Runs callback once, delayMs from now (negative counts as 0; 0 runs on a later turn
    // of the event loop, never inside this call).
    virtual TimerHandle schedule(qint64 delayMs, Callback callback) = 0;
    // Runs callback every intervalMs (at least 1) until cancelled.
    virtual TimerHandle scheduleRepeating(qint64 intervalMs, Callback callback) = 0;
    // Stops a pending callback. A handle that already ran, was cancelled or is invalid
    // is ignored, so cancelling is always safe; a callback may cancel itself.
    virtual void cancel(TimerHandle handle) = 0;
    [[nodiscard]] virtual bool isScheduled(TimerHandle handle) const = 0;
};

using SchedulerPtr = std::shared_ptr<Scheduler>;

// Cancels its callback when it goes (or is given another), so that no callback outlives
// the object whose members it uses.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(Scheduler& scheduler, TimerHandle handle) : m_scheduler(&scheduler), m_handle(handle) {}
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ScopedTimer(ScopedTimer&& other) noexcept;
    ScopedTimer& operator=(ScopedTimer&& other) noexcept;
    ~ScopedTimer() { cancel(); }

    void cancel();
    [[nodiscard]] bool isScheduled() const;
    [[nodiscard]] TimerHandle handle() const { return m_handle; }

private:
    Scheduler* m_scheduler = nullptr;
    TimerHandle m_handle;
};

// `co_await delayFor(scheduler, ms);` suspends the coroutine until the scheduler runs
// the wake-up. Like every co_await in a state holder, the code after it must check that
// its holder is still live.
class SchedulerDelay {
public:
    SchedulerDelay(Scheduler& scheduler, qint64 delayMs) : m_scheduler(scheduler), m_delayMs(delayMs) {}

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_scheduler.schedule(m_delayMs, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}

private:
    Scheduler& m_scheduler;
    qint64 m_delayMs;
};

[[nodiscard]] inline SchedulerDelay delayFor(Scheduler& scheduler, qint64 delayMs) {
    return {scheduler, delayMs};
}

class SystemClock final : public Clock {
public:
    SystemClock();

    [[nodiscard]] DateTime now() const override;
    [[nodiscard]] qint64 elapsedMs() const override;

private:
    QElapsedTimer m_elapsed;
};

// Precise single-shot QTimers, one per scheduled callback. An exception thrown by a
// callback is logged and swallowed: it must not unwind through Qt's event loop.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    TimerHandle schedule(qint64 delayMs, Callback callback) override;
    TimerHandle scheduleRepeating(qint64 intervalMs, Callback callback) override;
    void cancel(TimerHandle handle) override;
    [[nodiscard]] bool isScheduled(TimerHandle handle) const override;

private:
    struct Entry {
        QTimer* timer = nullptr;
        Callback callback;
        bool repeating = false;
    };

    TimerHandle start(qint64 delayMs, Callback callback, bool repeating);
    void fire(quint64 id);

    QObject m_context;
    QHash<quint64, Entry> m_entries;
    quint64 m_nextId = 1;
};

}  // namespace kds
