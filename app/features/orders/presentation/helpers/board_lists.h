#pragma once

// The list work of OrderBloc, as pure functions: sorting fetched and pushed tickets into
// the board's current, held and recent lists, merging pushed tickets into the board, and
// deciding whether a push deserves the new-ticket tone.
//
// These work on whole tickets and their server statuses. What a station's view shows is
// decided afterwards by the board rules (order_board_rules.h), on the lists made here.

#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "shared/domain/entities/category_kds_entity.h"

#include <QList>

#include <optional>

namespace kds {

class OrderLoaded;

namespace BoardLists {

// The board's lists from the three fetches: the first ticket of each id wins, tickets
// without id follow all others, and the tickets' statuses alone decide the lists.
[[nodiscard]] BucketedOrders bucketServerOrders(const QList<OrderEntity>& current, const QList<OrderEntity>& hold,
                                                const QList<OrderEntity>& recent);

// Lone tickets by their status (held; void-noticed or settled to recent; else current),
// then bistro groups as a unit by their group's status, in order of first appearance.
// Within each list lone tickets come before grouped ones.
[[nodiscard]] BucketedOrders bucketOrders(const QList<OrderEntity>& tickets);

// Pushed tickets merged into the board's tickets by id: an update keeps the ticket's place,
// a new id is appended, and tickets without id are left out. A bistro group arriving with
// one ticket is given to every ticket of that group.
[[nodiscard]] QList<OrderEntity> mergeIncomingOrders(const QList<OrderEntity>& existing,
                                                     const QList<OrderEntity>& incoming);

// A push on the shown board: the pushed tickets merged into the board's current, held and
// recent lists (joined in that order), bucketed, the recent list narrowed to the two-hour
// window before now, and each list sorted by preparing time. A list that comes out as it
// went in is that very list (shared, not copied).
[[nodiscard]] BucketedOrders applyPushedTickets(const BucketedOrders& board, const QList<OrderEntity>& incoming,
                                                const DateTime& now);

// What is known of a board's lists before a push. `pushed`: the whole push path made them
// (no id twice, none without id, every lone ticket on its list, the recent list within the
// window, every list sorted), though a push of nothing might still reorder or move their
// bistro groups. `settled`: a push of nothing gives them back as they are, for as long as
// their recent list's oldest ticket is in the window.
enum class BoardShape { unknown, pushed, settled };

struct PushedLists {
    BucketedOrders lists;
    BoardShape shape = BoardShape::unknown;
};

// applyPushedTickets, told what is known of the board (the shape a push gave the very lists
// shown since). On a pushed or settled board, a handful of pushed tickets outside any bistro
// group that each replace their board copy on its list, with the same preparing time, are
// replaced in place, once the board is seen to be settled, and one of them may move to another
// list (a ticket finished, held or brought back) into the place the whole way gives it: the
// other lists and tickets are shared, nothing is merged, bucketed or sorted again. Any other
// push takes the whole way.
[[nodiscard]] PushedLists pushTickets(const BucketedOrders& board, BoardShape shape, const QList<OrderEntity>& incoming,
                                      const DateTime& now);

// The very same lists: a list shares its tickets with a kept copy until either is changed,
// and a change gives the changed one tickets of its own.
[[nodiscard]] bool sameLists(const BucketedOrders& a, const BucketedOrders& b);

// The same lists element by element, in the order they are shown.
[[nodiscard]] bool ordersUnchanged(const OrderLoaded& shown, const BucketedOrders& fetched);

// Each list sorted by preparing time, ties kept in order.
void sortByPreparing(BucketedOrders& lists);

// A set menu's course lines (one level) in place of the set menu itself; every other item
// as it is.
[[nodiscard]] QList<OrderItemEntity> collectFiredItems(const OrderEntity& ticket);

// Whether a push brings the new-ticket tone: some pushed ticket with items for the station
// is new to the board, has more items for the station than the board's copy, or, on a
// fine-dining dine-in ticket outside a bistro group, more fired lines. The board's copy of an
// id is its last one, with the lists joined current, held, recent; `eachIdOnce` tells that no
// id is on the board twice (a board the push path made), which spares most of the search.
[[nodiscard]] bool isNotificationDue(const BucketedOrders& board, const QList<OrderEntity>& incoming,
                                     const QList<CategoryKdsEntity>& categories,
                                     const std::optional<CategoryKdsEntity>& selected, bool fineDining,
                                     bool eachIdOnce = false);

}  // namespace BoardLists

}  // namespace kds
