#pragma once

// The board's one clock tick. Every time-driven value on the cards (header clocks, overdue
// colours, course stopwatches, the close-to-serve and overtime marks of preparing lines)
// is recomputed on it, so a board of forty cards wakes once a second, not forty times, and
// the texts of all clocks turn together. It ticks on the whole seconds of the clock, and
// only while someone wants ticks: a board with nothing that runs against time stays asleep.
//
// It runs on the given scheduler and clock (Qt's timers and the system clock in the
// application, the fakes in tests).

#include "core/time/scheduler.h"

#include <QObject>
#include <QSet>

namespace kds {

class BoardTicker final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kIntervalMs = 1000;

    BoardTicker(SchedulerPtr scheduler, ClockPtr clock, QObject* parent = nullptr);
    ~BoardTicker() override;

    [[nodiscard]] DateTime now() const { return m_clock->now(); }
    [[nodiscard]] const ClockPtr& clock() const { return m_clock; }

    // Whether this owner wants ticks. The ticker runs while any owner does; an owner that is
    // destroyed stops wanting them.
    void setWanted(const QObject* owner, bool wanted);
    [[nodiscard]] bool isRunning() const { return m_next.isScheduled(); }

Q_SIGNALS:
    void ticked(const kds::DateTime& now);

private:
    void scheduleNext();
    void tick();

    SchedulerPtr m_scheduler;
    ClockPtr m_clock;
    QSet<const QObject*> m_owners;
    ScopedTimer m_next;
};

}  // namespace kds
