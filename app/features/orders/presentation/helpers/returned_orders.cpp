#include "features/orders/presentation/helpers/returned_orders.h"

#include "features/orders/presentation/helpers/board_lists.h"

#include <algorithm>

namespace kds::ReturnedOrders {

namespace {

bool sameTicket(const OrderEntity& a, const OrderEntity& b) {
    return a.id == b.id;
}

qsizetype indexOfTicket(const QList<OrderEntity>& list, const OrderEntity& ticket) {
    const auto found = std::find_if(list.cbegin(), list.cend(),
                                    [&](const OrderEntity& other) { return sameTicket(other, ticket); });
    return found == list.cend() ? -1 : found - list.cbegin();
}

bool isCurrentMode(std::optional<SelectedCategoryType> mode) {
    return mode == SelectedCategoryType::currentOrders || mode == SelectedCategoryType::menu;
}

bool loneLeaves(std::optional<SelectedCategoryType> mode, const OrderEntity& ticket) {
    if (!mode) {
        return false;
    }
    const bool held = ticket.status == OrderStatus::hold;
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

QList<OrderEntity> withoutGroup(const QList<OrderEntity>& list, qint64 groupId) {
    QList<OrderEntity> kept;
    kept.reserve(list.size());
    for (const OrderEntity& ticket : list) {
        if (ticket.fkBistroGroup != groupId) {
            kept.append(ticket);
        }
    }
    return kept;
}

// The ticket's held copy follows it: replaced while it is held, dropped once it is not.
void followOnHeld(QList<OrderEntity>& held, const OrderEntity& ticket) {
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

TicketsById ordersById(const BucketedOrders& board) {
    TicketsById tickets;
    for (const QList<OrderEntity>* list : {&board.recent, &board.hold, &board.current}) {
        for (const OrderEntity& ticket : *list) {
            if (ticket.id) {
                tickets.insertOrAssign(*ticket.id, ticket);
            }
        }
    }
    return tickets;
}

QList<qint64> itemIds(const QList<OrderItemPair>& pairs) {
    QList<qint64> ids;
    ids.reserve(pairs.size());
    for (const OrderItemPair& pair : pairs) {
        ids.append(pair.item.id.value_or(0));
    }
    return ids;
}

bool isHeld(const OrderEntity& ticket) {
    if (ticket.bistroGroup) {
        return ticket.bistroGroup->status == OrderBistroGroupStatus::hold;
    }
    return ticket.status == OrderStatus::hold;
}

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
    return ticket.bistroGroup ? isBistroGroupSettled(*ticket.bistroGroup, tickets) : ticket.isSettled();
}

FilterResult filterOnMarkOrder(std::optional<SelectedCategoryType> mode, const QList<OrderEntity>& list,
                               const OrderEntity& returned) {
    QList<OrderEntity> replaced = replaceWhenPresent(list, returned);

    if (!returned.fkBistroGroup) {
        if (!loneLeaves(mode, returned)) {
            return {std::move(replaced), {}};
        }
        QList<OrderEntity> kept;
        kept.reserve(replaced.size());
        for (const OrderEntity& ticket : replaced) {
            if (!sameTicket(ticket, returned)) {
                kept.append(ticket);
            }
        }
        return {std::move(kept), {returned}};
    }

    const qint64 groupId = *returned.fkBistroGroup;
    QList<OrderEntity> moved;
    for (const OrderEntity& ticket : replaced) {
        if (ticket.bistroGroup && ticket.bistroGroup->id == groupId) {
            // A returned ticket without its group object leaves the members' own in place.
            moved.append(returned.bistroGroup ? ticket.copyWith({.bistroGroup = returned.bistroGroup}) : ticket);
        }
    }
    if (isCurrentMode(mode)) {
        const bool leaves = returned.bistroGroup
                            && (returned.bistroGroup->status == OrderBistroGroupStatus::hold
                                || isBistroGroupSettled(*returned.bistroGroup, moved));
        if (!leaves) {
            return {std::move(replaced), std::move(moved)};
        }
    }
    return {withoutGroup(replaced, groupId), std::move(moved)};
}

QList<OrderEntity> upsertOrders(const QList<OrderEntity>& list, const QList<OrderEntity>& incoming) {
    if (incoming.isEmpty()) {
        return list;
    }
    QList<OrderEntity> result = list;
    for (const OrderEntity& ticket : incoming) {
        const qsizetype at = indexOfTicket(result, ticket);
        if (at < 0) {
            result.append(ticket);
        } else {
            result[at] = ticket;
        }
    }
    return result;
}

QList<OrderEntity> replaceWhenPresent(const QList<OrderEntity>& list, const OrderEntity& ticket) {
    const qsizetype at = indexOfTicket(list, ticket);
    if (at < 0) {
        return list;
    }
    QList<OrderEntity> result = list;
    result[at] = ticket;
    return result;
}

BucketedOrders applyReturnedOrders(std::optional<SelectedCategoryType> mode, const BucketedOrders& board,
                                   const QList<OrderEntity>& returned, ReturnedPlacement placement,
                                   const DateTime& now) {
    QList<OrderEntity> current = board.current;
    QList<OrderEntity> recent = board.recent;
    QList<OrderEntity> held = board.hold;

    for (const OrderEntity& ticket : returned) {
        switch (placement) {
        case ReturnedPlacement::addToRecent: {
            FilterResult split = filterOnMarkOrder(mode, current, ticket);
            current = std::move(split.kept);
            if (split.moved.isEmpty()) {
                split.moved = {ticket};
            }
            if (shouldAddToRecent(split.moved, ticket)) {
                for (const OrderEntity& moved : split.moved) {
                    const qsizetype at = indexOfTicket(recent, moved);
                    if (at >= 0) {
                        recent[at] = moved;
                    } else if (OrderHelper::isWithinRecentOrdersWindow(moved, now)) {
                        recent.append(moved);
                    }
                }
            }
            break;
        }
        case ReturnedPlacement::addToHold: {
            FilterResult split = filterOnMarkOrder(mode, current, ticket);
            current = std::move(split.kept);
            if (isHeld(ticket)) {
                held = upsertOrders(held, split.moved.isEmpty() ? QList<OrderEntity>{ticket} : split.moved);
            }
            break;
        }
        case ReturnedPlacement::removeFromRecent:
        case ReturnedPlacement::removeFromHold: {
            const bool fromRecent = placement == ReturnedPlacement::removeFromRecent;
            QList<OrderEntity>& source = fromRecent ? recent : held;
            FilterResult split = filterOnMarkOrder(
                fromRecent ? SelectedCategoryType::recentOrders : SelectedCategoryType::hold, source, ticket);
            current = upsertOrders(current, split.moved.isEmpty() ? QList<OrderEntity>{ticket} : split.moved);
            source = std::move(split.kept);
            break;
        }
        case ReturnedPlacement::none:
            current = replaceWhenPresent(current, ticket);
            break;
        }
        followOnHeld(held, ticket);
    }

    BucketedOrders bucketed = BoardLists::bucketOrders(current);
    return {std::move(bucketed.current), upsertOrders(held, bucketed.hold),
            upsertOrders(recent, OrderHelper::withinRecentOrdersWindow(bucketed.recent, now))};
}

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
