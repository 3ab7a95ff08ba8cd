#pragma once

// The phases of the board's fetch, and what a ticket pushed over the socket meets in each.
//
// Two things decide what becomes of a push: whether a fetch runs (its answer may have left
// the server before the push did) and whether a board is shown (a push has nothing to go
// onto without one). Each phase holds the tickets it parks, so nothing parked outlives
// the phase it belongs to:
//
//     phase       fetch  board  a pushed ticket
//     Showing     no     shown  goes onto the board
//     Refreshing  yes    shown  goes onto the board, and is kept for the fetched board
//     Loading     yes    none   is kept for the fetched board, and for the board shown next
//                               should the fetch fail
//     Waiting     no     none   is kept for the board shown next (before the first fetch,
//                               after one failed, while the saved board is read, after the
//                               session ended)
//
// A fetch starts from any phase into Refreshing or Loading; its answer leaves them for
// Showing or Waiting. The board appearing or going moves between the two phases of each
// pair (OrderBloc does it as the state changes); whoever shows a board without a fetch's
// answer (the saved board, or the shown board put back after a failed refetch) first takes
// the tickets kept for it, then pushes them onto it. A newer fetch, a restored board or
// the end of the session ends a running fetch's phase, and that fetch drops its answer.

#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/presentation/helpers/ordered_map.h"

#include <QList>

#include <functional>
#include <variant>

namespace kds {

// Tickets pushed while no board was shown, by id in order of arrival, with the callback of
// the first push that brought one: the board shown next takes them as one push, with the
// tone when it is due.
struct ParkedPushes {
    OrderedMap<qint64, OrderEntity> tickets;
    std::function<void()> onNewTickets;

    void park(const QList<OrderEntity>& pushed, const std::function<void()>& onNew) {
        for (const OrderEntity& ticket : pushed) {
            if (ticket->id) {
                tickets.insertOrAssign(*ticket->id, ticket);
            }
        }
        if (!onNewTickets && !tickets.isEmpty()) {
            onNewTickets = onNew;
        }
    }
};

// A fetch between its start and its answer.
struct RunningFetch {
    // Its number; a newer fetch or a stop gives the next one.
    int generation = 0;
    // A silent fetch was asked for meanwhile: one more runs once this one has shown its board.
    bool refetchWanted = false;
    // Tickets pushed meanwhile, by id in order of arrival, merged into the fetched board.
    OrderedMap<qint64, OrderEntity> pushed;

    void park(const QList<OrderEntity>& tickets) {
        for (const OrderEntity& ticket : tickets) {
            if (ticket->id) {
                pushed.insertOrAssign(*ticket->id, ticket);
            }
        }
    }
};

namespace fetch_phase {

struct Showing {
    // A silent fetch asked for during a periodic fetch that found nothing changed: it waits
    // for the end of the next fetch, whichever starts it.
    bool refetchOwed = false;
};

struct Refreshing {
    RunningFetch fetch;
};

struct Loading {
    RunningFetch fetch;
    ParkedPushes forNextBoard;
};

struct Waiting {
    ParkedPushes forNextBoard;
};

// Visits a phase with one callable per phase.
template <class... F>
struct PhaseVisitor : F... {
    using F::operator()...;
};

}  // namespace fetch_phase

// Waiting first: the board starts with nothing shown and no fetch.
using FetchPhase =
    std::variant<fetch_phase::Waiting, fetch_phase::Showing, fetch_phase::Refreshing, fetch_phase::Loading>;

}  // namespace kds
