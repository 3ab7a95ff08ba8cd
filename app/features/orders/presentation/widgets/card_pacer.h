#pragma once

// Spreads the making of many new cards over several turns of the event loop. Each card's
// delegate is made as its row is inserted, a few milliseconds a card on a slow PC, so a
// change that brings a whole page of new cards at once (a burst of pushed orders, a morning
// start) would keep the UI thread from drawing and from reading input for far too long.
//
// A list asks admit() before it makes a new row. A turn admits new rows until it has made
// kCardsPerTurn of them or kTurnBudgetMs have passed since its first (on the injected clock),
// and always admits the first, so a single new card is made, and drawn, at once. A list
// refused a row shows the rows it has, keeps its latest wanted rows and asks resumeLater()
// to be called back: every waiting list is resumed, in the order it asked, on the
// scheduler's turn after next, the next being the one in which the window draws what this
// turn made (a turn's own ends at the next). One pacer serves all the lists of a board, so
// the budget holds for the board and not for each column.

#include "core/time/scheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace kds {

class CardPacer {
public:
    static constexpr int kCardsPerTurn = 4;
    static constexpr qint64 kTurnBudgetMs = 10;

    CardPacer(SchedulerPtr scheduler, ClockPtr clock);

    // True when one more new card may be made in this turn (and counts it).
    [[nodiscard]] bool admit();
    // Calls resume on the next turn, unless owner has gone by then. An owner already waiting
    // keeps its place and its first callback.
    void resumeLater(QObject* owner, std::function<void()> resume);

private:
    struct Waiting {
        QPointer<QObject> owner;
        std::function<void()> resume;
    };

    void resumeWaiting();

    SchedulerPtr m_scheduler;
    ClockPtr m_clock;
    ScopedTimer m_turnEnd;
    ScopedTimer m_resume;
    bool m_turnOpen = false;
    qint64 m_turnStartMs = 0;
    int m_madeThisTurn = 0;
    std::vector<Waiting> m_waiting;
};

}  // namespace kds
