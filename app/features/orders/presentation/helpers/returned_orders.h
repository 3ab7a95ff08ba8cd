#pragma once

// Where the tickets an action brings back go on the board, as pure functions over the
// board's three lists: the server's answer and the offline prediction are placed alike.
//
// A lone ticket is one without a bistro group. filterOnMarkOrder tells by the group
// reference (fkBistroGroup), everything else by the group object. A ticket that names a
// group whose object is missing cannot tell its group's status: on the current-orders mode
// it is filtered as the lone ticket that the bucketing and the cards take it for, so it
// never takes its group off the list (the group stays until the next fetch or push); on
// the other modes it leaves with its group, as any member does.
//
//     FilterResult split = ReturnedOrders::filterOnMarkOrder(mode, board.current, returned);
//     board.current = split.kept;                       // what stays
//     if (ReturnedOrders::shouldAddToRecent(split.moved, returned)) { ... }
//
// The functions that return lists return new ones and edit nothing they are given; the
// ...InPlace forms edit the list they are given, which copies a shared list once, at its
// first change, so a chain of them on one board copies each list at most once.

#include "core/enums/enums.h"
#include "core/errors/failures.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/presentation/helpers/offline_order_predictor.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/order_item_pair.h"

#include <QList>
#include <QString>

#include <optional>

namespace kds {

// kept: what stays on the filtered list; moved: what leaves it (for a group, all of the
// group's tickets on the list, with the returned group object, whether or not they leave).
struct FilterResult {
    QList<OrderEntity> kept;
    QList<OrderEntity> moved;

    bool operator==(const FilterResult&) const = default;
};

// How returned tickets are placed beyond replacing their copies on the current list.
enum class ReturnedPlacement { none, addToRecent, addToHold, removeFromRecent, removeFromHold };

namespace ReturnedOrders {

inline const QString kNoLongerOnBoard = QStringLiteral("The ticket is no longer on the board.");

// The board's tickets by id: the recent, then the held, then the current list, a later
// copy replacing an earlier one in its first place. Tickets without id are left out. The map
// shares the board's lists and copies no ticket.
[[nodiscard]] TicketsById ordersById(const BucketedOrders& board);

// The pairs' item ids in order, 0 for an item without id.
[[nodiscard]] QList<qint64> itemIds(const QList<OrderItemPair>& pairs);

// Held: the group's status is hold, or for a lone ticket its own.
[[nodiscard]] bool isHeld(const OrderEntity& ticket);

// Void-noticed; or done with no voided item still waiting for its notice.
[[nodiscard]] bool isBistroGroupSettled(const OrderBistroGroupEntity& group, const QList<OrderEntity>& tickets);
[[nodiscard]] bool shouldAddToRecent(const QList<OrderEntity>& tickets, const OrderEntity& ticket);

// What leaves one list for the mode once the returned ticket has replaced its copy there.
// Lone: on current orders when settled or held, on history when not settled, on hold when
// not held, never without a mode. A group leaves as a whole: on current orders when the
// returned group is held or settled, on every other mode (or none) always.
[[nodiscard]] FilterResult filterOnMarkOrder(std::optional<SelectedCategoryType> mode, const QList<OrderEntity>& list,
                                             const OrderEntity& returned);

// filterOnMarkOrder on the list itself: it keeps what stays; the result is what moved.
[[nodiscard]] QList<OrderEntity> filterInPlace(std::optional<SelectedCategoryType> mode, QList<OrderEntity>& list,
                                               const OrderEntity& returned);

// Each incoming ticket in place of the first of its id, or appended. An empty incoming
// list gives the list itself.
[[nodiscard]] QList<OrderEntity> upsertOrders(const QList<OrderEntity>& list, const QList<OrderEntity>& incoming);
void upsertInPlace(QList<OrderEntity>& list, const QList<OrderEntity>& incoming);

// The first ticket of the same id replaced; the list itself when there is none.
[[nodiscard]] QList<OrderEntity> replaceWhenPresent(const QList<OrderEntity>& list, const OrderEntity& ticket);
// The same on the list itself; false, and the list untouched, when there is none.
bool replaceInPlace(QList<OrderEntity>& list, const OrderEntity& ticket);

// Every copy of the tickets on the three lists replaced by them, and each one's bistro group
// record given to every ticket of that group there: whichever lists a ticket stands on (a
// group done with a void still unnoticed is current and recent at once), the board shows one
// version of it and of its group, as the server holds one. It only replaces: no ticket joins
// or leaves a list. Later tickets of the same id or group win.
void replaceEveryCopyInPlace(BucketedOrders& board, const QList<OrderEntity>& tickets);

// The returned tickets placed on the board: each as the placement says, a held copy kept
// only while held, then the current list bucketed into current, held and recent (recent
// only within the two-hour window before now).
[[nodiscard]] BucketedOrders applyReturnedOrders(std::optional<SelectedCategoryType> mode, const BucketedOrders& board,
                                                 const QList<OrderEntity>& returned, ReturnedPlacement placement,
                                                 const DateTime& now);

// The server's own message of an APIMessage failure, trimmed, when there is one; else the
// fallback.
[[nodiscard]] QString failureMessage(const Failure& failure, const QString& fallback);

}  // namespace ReturnedOrders

}  // namespace kds
