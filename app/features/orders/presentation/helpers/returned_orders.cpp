/*
 * Applies tickets that come back from an action to the board's current, held and recent lists. For
 * each ticket the placement picks a source list; filterInPlace puts the new version in and gives
 * the tickets concerned, a whole bistro group at a time, and these are then upserted into their
 * target list. Once all tickets are through, the current list is bucketed again and what no longer
 * belongs there goes to held or recent. A second path, replaceEveryCopyInPlace, moves nothing
 * between lists and only refreshes the copies already on them.
 */
#include "features/orders/presentation/helpers/returned_orders.h"

#include "features/orders/presentation/helpers/board_lists.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kds::ReturnedOrders {

namespace {

// Only the ids are compared, so a ticket's new version matches the old one it replaces.
bool sameTicket(const OrderEntity& a, const OrderEntity& b) {
    return a->id == b->id;
}

qsizetype indexOfTicket(const QList<OrderEntity>& list, const OrderEntity& ticket) {
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [&](const OrderEntity& other) { return sameTicket(other, ticket); });
    return found == list.cend() ? -1 : found - list.cbegin();
}

// No mode gives false, as an empty optional equals neither value.
bool isCurrentMode(std::optional<SelectedCategoryType> mode) {
    return mode == SelectedCategoryType::currentOrders || mode == SelectedCategoryType::menu;
}

// Whether a ticket outside a group no longer belongs on the mode's list. A ticket back with status
// hold leaves current orders but stays on hold; an unsettled one leaves recent orders. With no
// mode nothing leaves.
bool loneLeaves(std::optional<SelectedCategoryType> mode, const OrderEntity& ticket) {
    if (!mode) {
        return false;
    }
    const bool held = ticket->status == OrderStatus::hold;
    switch (*mode) {
    case SelectedCategoryType::currentOrders:
    case SelectedCategoryType::menu:
        return ticket.isSettled() || held;
    case SelectedCategoryType::recentOrders:
        return !ticket.isSettled();
    case SelectedCategoryType::hold:
        return !held;
    }
    return false;
}

// A ticket of the group by its reference or by its group object: the two agree on every
// ticket the server sends whole, and a ticket missing its object still goes with its group.
bool namesGroup(const OrderEntity& ticket, qint64 groupId) {
    return ticket->fkBistroGroup == groupId || (ticket->bistroGroup && ticket->bistroGroup->id == groupId);
}

// The ticket's held copy follows it: replaced while it is held, dropped once it is not.
void followOnHeld(QList<OrderEntity>& held, const OrderEntity& ticket) {
    // A ticket with no held copy is not added here; this only keeps an existing copy in step.
    const qsizetype at = indexOfTicket(held, ticket);
    if (at < 0) {
        return;
    }
    if (isHeld(ticket)) {
        held[at] = ticket;
    } else {
        held.removeAt(at);
    }
}

}  // namespace

// The reserved size is an upper bound, as a ticket on two lists is counted twice.
TicketsById ordersById(const BucketedOrders& board) {
    TicketsById tickets;
    tickets.reserve(board.recent.size() + board.hold.size() + board.current.size());
    for (const QList<OrderEntity>* list : {&board.recent, &board.hold, &board.current}) {
        tickets.insertList(*list);
    }
    return tickets;
}

QList<qint64> itemIds(const QList<OrderItemPair>& pairs) {
    QList<qint64> ids;
    ids.reserve(pairs.size());
    // An item without an id gives 0 rather than being skipped, so the ids keep the positions of
    // the pairs.
    for (const OrderItemPair& pair : pairs) {
        ids.append(pair.item.id.value_or(0));
    }
    return ids;
}

// The group's status outranks the ticket's own: a ticket with status hold in a group that is not
// on hold does not count as held.
bool isHeld(const OrderEntity& ticket) {
    if (ticket->bistroGroup) {
        return ticket->bistroGroup->status == OrderBistroGroupStatus::hold;
    }
    return ticket->status == OrderStatus::hold;
}

// A done group still waits while one of the given tickets has an unnoticed void item; voidNoticed
// settles it whatever the tickets hold. With no tickets given, done alone is enough.
bool isBistroGroupSettled(const OrderBistroGroupEntity& group, const QList<OrderEntity>& tickets) {
    if (group.status == OrderBistroGroupStatus::voidNoticed) {
        return true;
    }
    if (group.status == OrderBistroGroupStatus::done) {
        return std::none_of(tickets.cbegin(), tickets.cend(),
                            [](const OrderEntity& ticket) { return ticket.hasUnnoticedVoidItem(); });
    }
    return false;
}

bool shouldAddToRecent(const QList<OrderEntity>& tickets, const OrderEntity& ticket) {
    return ticket->bistroGroup ? isBistroGroupSettled(*ticket->bistroGroup, tickets) : ticket.isSettled();
}

// The list is copied first, so the caller's own stays as it was.
FilterResult filterOnMarkOrder(std::optional<SelectedCategoryType> mode, const QList<OrderEntity>& list,
                               const OrderEntity& returned) {
    QList<OrderEntity> kept = list;
    QList<OrderEntity> moved = filterInPlace(mode, kept, returned);
    return {std::move(kept), std::move(moved)};
}

// Gives the tickets the returned one concerns, which is not always those that left: a group that
// stays on a current mode is given too. Empty means that a lone ticket stays, or that the list has
// no member of the group.
QList<OrderEntity> filterInPlace(std::optional<SelectedCategoryType> mode, QList<OrderEntity>& list,
                                 const OrderEntity& returned) {
    // Done before anything is judged, so the group's members below include the returned ticket
    // with its new fields. A ticket not on the list is not added.
    replaceInPlace(list, returned);

    // Without its group object a ticket's group status cannot be read: on the current-orders
    // mode it is filtered as the lone ticket that the bucketing and the cards take it for.
    const bool lone = !returned->fkBistroGroup || (!returned->bistroGroup && isCurrentMode(mode));
    if (lone) {
        if (!loneLeaves(mode, returned)) {
            return {};
        }
        // The ticket is given as moved even when the list did not have it.
        list.removeIf([&](const OrderEntity& ticket) { return sameTicket(ticket, returned); });
        return {returned};
    }

    const qint64 groupId = *returned->fkBistroGroup;
    QList<OrderEntity> moved;
    // Each member is given with the returned group object, so that all of them carry the same
    // group status. The list's own members are not rewritten here.
    for (const OrderEntity& ticket : std::as_const(list)) {
        if (namesGroup(ticket, groupId)) {
            // A returned ticket without its group object leaves the members' own in place.
            moved.append(returned->bistroGroup ? ticket.copyWith({.bistroGroup = returned->bistroGroup}) : ticket);
        }
    }
    // On the current modes a group leaves only as a whole, once held or settled: a done group with
    // one unnoticed void item stays. In any other case it leaves at once. The group object is
    // present here, since a ticket without one was taken as lone above.
    if (isCurrentMode(mode)) {
        const bool leaves = returned->bistroGroup->status == OrderBistroGroupStatus::hold
                            || isBistroGroupSettled(*returned->bistroGroup, moved);
        if (!leaves) {
            return moved;
        }
    }
    list.removeIf([&](const OrderEntity& ticket) { return namesGroup(ticket, groupId); });
    return moved;
}

QList<OrderEntity> upsertOrders(const QList<OrderEntity>& list, const QList<OrderEntity>& incoming) {
    QList<OrderEntity> result = list;
    upsertInPlace(result, incoming);
    return result;
}

// The search runs over the growing list, so an id that comes twice is appended once and then
// overwritten: the last version wins, in the first one's place.
void upsertInPlace(QList<OrderEntity>& list, const QList<OrderEntity>& incoming) {
    for (const OrderEntity& ticket : incoming) {
        const qsizetype at = indexOfTicket(list, ticket);
        if (at < 0) {
            list.append(ticket);
        } else {
            list[at] = ticket;
        }
    }
}

QList<OrderEntity> replaceWhenPresent(const QList<OrderEntity>& list, const OrderEntity& ticket) {
    QList<OrderEntity> result = list;
    replaceInPlace(result, ticket);
    return result;
}

// False means the ticket was not on the list and nothing changed.
bool replaceInPlace(QList<OrderEntity>& list, const OrderEntity& ticket) {
    const qsizetype at = indexOfTicket(list, ticket);
    if (at < 0) {
        return false;
    }
    list[at] = ticket;
    return true;
}

// The tickets are applied in turn, each to the lists as the previous ones left them. The given
// board is not changed.
BucketedOrders applyReturnedOrders(std::optional<SelectedCategoryType> mode, const BucketedOrders& board,
                                   const QList<OrderEntity>& returned, ReturnedPlacement placement,
                                   const DateTime& now) {
    // Copies that share the board's lists until the first change of each.
    QList<OrderEntity> current = board.current;
    QList<OrderEntity> recent = board.recent;
    QList<OrderEntity> held = board.hold;

    for (const OrderEntity& ticket : returned) {
        switch (placement) {
        case ReturnedPlacement::addToRecent: {
            QList<OrderEntity> moved = filterInPlace(mode, current, ticket);
            // A lone ticket that stays, or a group with no member on the current list, gives
            // nothing; the ticket is then judged by itself.
            if (moved.isEmpty()) {
                moved = {ticket};
            }
            if (shouldAddToRecent(moved, ticket)) {
                for (const OrderEntity& m : std::as_const(moved)) {
                    // A copy already among the recent ones is updated whatever its age; the time
                    // window only limits new entries.
                    const qsizetype at = indexOfTicket(recent, m);
                    if (at >= 0) {
                        recent[at] = m;
                    } else if (OrderHelper::isWithinRecentOrdersWindow(m, now)) {
                        recent.append(m);
                    }
                }
            }
            break;
        }
        case ReturnedPlacement::addToHold: {
            const QList<OrderEntity> moved = filterInPlace(mode, current, ticket);
            // A ticket that is not held after all goes to no other list here, though the filter
            // above has already updated the current list.
            if (isHeld(ticket)) {
                upsertInPlace(held, moved.isEmpty() ? QList<OrderEntity>{ticket} : moved);
            }
            break;
        }
        case ReturnedPlacement::removeFromRecent:
        case ReturnedPlacement::removeFromHold: {
            const bool fromRecent = placement == ReturnedPlacement::removeFromRecent;
            QList<OrderEntity>& source = fromRecent ? recent : held;
            // The filter takes the mode of the list being left, not the board's mode, since each
            // has its own rule for leaving. A lone ticket back from hold with another status
            // leaves the held list and is upserted into current.
            const QList<OrderEntity> moved = filterInPlace(
                fromRecent ? SelectedCategoryType::recentOrders : SelectedCategoryType::hold, source, ticket);
            // Also reached when the ticket did not leave its source; the bucketing at the end then
            // decides whether it stays in current.
            upsertInPlace(current, moved.isEmpty() ? QList<OrderEntity>{ticket} : moved);
            break;
        }
        case ReturnedPlacement::none:
            replaceInPlace(current, ticket);
            break;
        }
        followOnHeld(held, ticket);
    }

    // Catches tickets whose new state takes them out of current without a placement that says so,
    // such as one only replaced under none. Recent ones outside the time window are not added.
    BucketedOrders bucketed = BoardLists::bucketOrders(current);
    upsertInPlace(held, bucketed.hold);
    upsertInPlace(recent, OrderHelper::withinRecentOrdersWindow(bucketed.recent, now));
    return {std::move(bucketed.current), std::move(held), std::move(recent)};
}

// A ticket that came back is replaced whole on every list. Others of its group get only the new
// group object and keep their own items: when one ticket brings its group back as done, its
// siblings show done too.
void replaceEveryCopyInPlace(BucketedOrders& board, const QList<OrderEntity>& tickets) {
    // An action brings back a handful of tickets: looked up by a walk, not a hash.
    std::vector<std::pair<qint64, const OrderEntity*>> byId;
    std::vector<std::pair<qint64, const OrderBistroGroupEntity*>> groups;
    for (const OrderEntity& ticket : tickets) {
        if (ticket->id) {
            // An id that comes twice keeps its last version; the groups below do the same. Both
            // tables point into the given tickets and serve only this call.
            std::erase_if(byId, [&](const auto& entry) { return entry.first == *ticket->id; });
            byId.emplace_back(*ticket->id, &ticket);
        }
        if (ticket->bistroGroup && ticket->bistroGroup->id) {
            std::erase_if(groups, [&](const auto& entry) { return entry.first == *ticket->bistroGroup->id; });
            groups.emplace_back(*ticket->bistroGroup->id, &*ticket->bistroGroup);
        }
    }
    if (byId.empty() && groups.empty()) {
        return;
    }
    // Null when the id is unknown. The return type is worked out without running front(), so an
    // empty table is fine.
    const auto find = [](const auto& entries, qint64 id) -> decltype(entries.front().second) {
        for (const auto& [key, value] : entries) {
            if (key == id) {
                return value;
            }
        }
        return nullptr;
    };
    for (QList<OrderEntity>* list : {&board.current, &board.hold, &board.recent}) {
        for (qsizetype i = 0; i < list->size(); ++i) {
            // Read through at(), which does not detach: a list in which nothing changes keeps
            // sharing its data.
            const OrderEntity& onList = list->at(i);
            if (onList->id) {
                if (const OrderEntity* newer = find(byId, *onList->id)) {
                    if (!onList.sharesFieldsWith(*newer)) {
                        (*list)[i] = *newer;
                    }
                    // The new version brings its own group object, so the group step is skipped
                    // for it.
                    continue;
                }
            }
            if (groups.empty() || !onList->bistroGroup || !onList->bistroGroup->id) {
                continue;
            }
            const OrderBistroGroupEntity* group = find(groups, *onList->bistroGroup->id);
            // Server-read groups compare without their status: the status is told apart too.
            if (group && !(*onList->bistroGroup == *group && onList->bistroGroup->status == group->status)) {
                (*list)[i] = onList.copyWith({.bistroGroup = *group});
            }
        }
    }
}

// Only an API message failure shows its own text, trimmed; a blank one, or any other failure,
// gives the fallback.
QString failureMessage(const Failure& failure, const QString& fallback) {
    if (failure.isAPIMessageFailure()) {
        const QString trimmed = failure.message.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return fallback;
}

}  // namespace kds::ReturnedOrders
