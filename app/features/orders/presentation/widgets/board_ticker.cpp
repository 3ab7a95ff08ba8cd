#include "features/orders/presentation/widgets/board_ticker.h"

namespace kds {

BoardTicker::BoardTicker(SchedulerPtr scheduler, ClockPtr clock, QObject* parent)
    : QObject(parent), m_scheduler(std::move(scheduler)), m_clock(std::move(clock)) {}

BoardTicker::~BoardTicker() = default;

void BoardTicker::setWanted(const QObject* owner, bool wanted) {
    if (owner == nullptr || wanted == m_owners.contains(owner))
        return;
    if (wanted) {
        m_owners.insert(owner);
        connect(owner, &QObject::destroyed, this, [this, owner] { setWanted(owner, false); });
        if (!isRunning())
            scheduleNext();
        return;
    }
    m_owners.remove(owner);
    disconnect(owner, &QObject::destroyed, this, nullptr);
    if (m_owners.isEmpty())
        m_next.cancel();
}

void BoardTicker::scheduleNext() {
    // To the next whole second of the clock, so the seconds of every clock turn as the wall
    // clock's do; a late wake-up does not push the following ones later.
    const qint64 intoSecond = m_clock->now().millisecond();
    m_next = ScopedTimer(*m_scheduler, m_scheduler->schedule(kIntervalMs - intoSecond, [this] { tick(); }));
}

void BoardTicker::tick() {
    scheduleNext();
    Q_EMIT ticked(m_clock->now());
}

}  // namespace kds
