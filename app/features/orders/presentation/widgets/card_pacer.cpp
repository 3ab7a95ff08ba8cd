#include "features/orders/presentation/widgets/card_pacer.h"

#include <algorithm>
#include <utility>

namespace kds {

CardPacer::CardPacer(SchedulerPtr scheduler, ClockPtr clock)
    : m_scheduler(std::move(scheduler)), m_clock(std::move(clock)) {}

bool CardPacer::admit() {
    if (!m_turnOpen) {
        m_turnOpen = true;
        m_turnStartMs = m_clock->elapsedMs();
        m_madeThisTurn = 0;
        // A turn ends when the event loop comes round again, whether or not a list waits.
        m_turnEnd = ScopedTimer(*m_scheduler, m_scheduler->schedule(0, [this] { m_turnOpen = false; }));
    }
    if (m_madeThisTurn > 0
        && (m_madeThisTurn >= kCardsPerTurn || m_clock->elapsedMs() - m_turnStartMs >= kTurnBudgetMs))
        return false;
    ++m_madeThisTurn;
    return true;
}

void CardPacer::resumeLater(QObject* owner, std::function<void()> resume) {
    const bool waiting =
        std::any_of(m_waiting.begin(), m_waiting.end(), [owner](const Waiting& entry) { return entry.owner == owner; });
    if (!waiting)
        m_waiting.push_back({owner, std::move(resume)});
    if (!m_resume.isScheduled()) {
        // Two hops: the window's frame for this turn's cards falls due while they are made,
        // and its timer runs in the loop's next pass of timers. A resume due in that pass too
        // would run right after it, so the window would read no input between the frame and
        // the next turn's cards; the second hop puts the next turn in the pass after.
        m_resume = ScopedTimer(*m_scheduler, m_scheduler->schedule(0, [this] {
            m_resume = ScopedTimer(*m_scheduler, m_scheduler->schedule(0, [this] { resumeWaiting(); }));
        }));
    }
}

void CardPacer::resumeWaiting() {
    m_turnOpen = false;
    std::vector<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& entry : waiting) {
        if (entry.owner)
            entry.resume();
    }
}

}  // namespace kds
