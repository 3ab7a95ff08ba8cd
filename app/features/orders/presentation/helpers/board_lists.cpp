#include "features/orders/presentation/helpers/board_lists.h"

#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/helpers/ordered_map.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace kds {

namespace {

bool isResolvedLine(const OrderItemEntity& item) {
    return item.status == OrderItemStatus::done || item.status == OrderItemStatus::voidNoticed;
}

bool isSetMenu(const OrderItemEntity& item) {
    return item.menuPackage == 2 || item.menuPackage == 3;
}

qsizetype firedCount(const QList<OrderItemEntity>& items) {
    qsizetype count = 0;
    for (const OrderItemEntity& item : items) {
        if (!isSetMenu(item)) {
            ++count;
        } else if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses) {
                count += course.items.size();
            }
        }
    }
    return count;
}

// Tickets not yet preparing first, then by preparing time.
bool preparesBefore(const OrderEntity& a, const OrderEntity& b) {
    if (!a.preparing || !b.preparing) {
        return !a.preparing && b.preparing.has_value();
    }
    return *a.preparing < *b.preparing;
}

// A fetched or merged list is nearly always in order already; sorting positions instead of
// tickets moves each ticket at most once when it is not.
void stableSortByPreparing(QList<OrderEntity>& tickets) {
    if (std::is_sorted(tickets.cbegin(), tickets.cend(), preparesBefore)) {
        return;
    }
    std::vector<qsizetype> order(static_cast<std::size_t>(tickets.size()));
    std::iota(order.begin(), order.end(), qsizetype{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return preparesBefore(tickets.at(a), tickets.at(b)); });
    QList<OrderEntity> sorted;
    sorted.reserve(tickets.size());
    for (const qsizetype index : order) {
        sorted.append(std::move(tickets[index]));
    }
    tickets = std::move(sorted);
}

}  // namespace

BucketedOrders BoardLists::bucketServerOrders(const QList<OrderEntity>& current, const QList<OrderEntity>& hold,
                                              const QList<OrderEntity>& recent) {
    QList<OrderEntity> joined;
    QList<OrderEntity> withoutId;
    joined.reserve(current.size() + hold.size() + recent.size());
    QSet<qint64> seen;
    seen.reserve(joined.capacity());
    for (const QList<OrderEntity>* list : {&current, &hold, &recent}) {
        for (const OrderEntity& ticket : *list) {
            if (!ticket.id) {
                withoutId.append(ticket);
            } else if (!seen.contains(*ticket.id)) {
                seen.insert(*ticket.id);
                joined.append(ticket);
            }
        }
    }
    joined.append(std::move(withoutId));
    return bucketOrders(std::move(joined));
}

BucketedOrders BoardLists::bucketOrders(QList<OrderEntity> tickets) {
    BucketedOrders lists;
    OrderedMap<qint64, QList<OrderEntity>> groups;
    for (OrderEntity& ticket : tickets) {
        if (ticket.bistroGroup && ticket.bistroGroup->id) {
            const qint64 groupId = *ticket.bistroGroup->id;
            if (QList<OrderEntity>* members = groups.find(groupId)) {
                members->append(std::move(ticket));
            } else {
                groups.insertOrAssign(groupId, {std::move(ticket)});
            }
            continue;
        }
        if (ticket.status == OrderStatus::hold) {
            lists.hold.append(std::move(ticket));
        } else if (ticket.status == OrderStatus::voidNoticed
                   || (ticket.status == OrderStatus::done && !ticket.hasUnnoticedVoidItem())) {
            lists.recent.append(std::move(ticket));
        } else {
            lists.current.append(std::move(ticket));
        }
    }
    for (auto& [groupId, members] : groups) {
        (void)groupId;
        const std::optional<OrderBistroGroupStatus> status = members.first().bistroGroup->status;
        QList<OrderEntity>* target = &lists.current;
        if (status == OrderBistroGroupStatus::hold) {
            target = &lists.hold;
        } else if (status == OrderBistroGroupStatus::voidNoticed) {
            target = &lists.recent;
        } else {
            bool allResolved = true;
            bool unnoticedVoid = false;
            for (const OrderEntity& member : members) {
                allResolved = allResolved && std::all_of(member.orderItems.begin(), member.orderItems.end(),
                                                         isResolvedLine);
                unnoticedVoid = unnoticedVoid || member.hasUnnoticedVoidItem();
            }
            if ((status == OrderBistroGroupStatus::done || allResolved) && !unnoticedVoid) {
                target = &lists.recent;
            }
        }
        target->append(std::move(members));
    }
    return lists;
}

QList<OrderEntity> BoardLists::mergeIncomingOrders(const QList<OrderEntity>& existing,
                                                   const QList<OrderEntity>& incoming) {
    OrderedMap<qint64, OrderEntity> byId;
    byId.reserve(existing.size() + incoming.size());
    OrderedMap<qint64, OrderBistroGroupEntity> groups;
    for (const OrderEntity& ticket : existing) {
        if (ticket.id) {
            byId.insertOrAssign(*ticket.id, ticket);
        }
    }
    for (const OrderEntity& ticket : incoming) {
        if (ticket.id) {
            byId.insertOrAssign(*ticket.id, ticket);
        }
        if (ticket.bistroGroup && ticket.bistroGroup->id) {
            groups.insertOrAssign(*ticket.bistroGroup->id, *ticket.bistroGroup);
        }
    }
    QList<OrderEntity> merged = std::move(byId).values();
    if (!groups.isEmpty()) {
        for (OrderEntity& ticket : merged) {
            if (!ticket.bistroGroup || !ticket.bistroGroup->id) {
                continue;
            }
            if (const OrderBistroGroupEntity* group = groups.find(*ticket.bistroGroup->id)) {
                ticket = ticket.copyWith({.bistroGroup = *group});
            }
        }
    }
    return merged;
}

bool BoardLists::ordersUnchanged(const OrderLoaded& shown, const BucketedOrders& fetched) {
    return shown.loadedInitialOrders() == fetched.current && shown.loadedInitialHoldOrders() == fetched.hold
           && shown.loadedInitialRecentOrders() == fetched.recent;
}

void BoardLists::sortByPreparing(BucketedOrders& lists) {
    stableSortByPreparing(lists.current);
    stableSortByPreparing(lists.hold);
    stableSortByPreparing(lists.recent);
}

QList<OrderItemEntity> BoardLists::collectFiredItems(const OrderEntity& ticket) {
    QList<OrderItemEntity> fired;
    for (const OrderItemEntity& item : ticket.orderItems) {
        if (!isSetMenu(item)) {
            fired.append(item);
        } else if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses) {
                fired.append(course.items);
            }
        }
    }
    return fired;
}

bool BoardLists::isNotificationDue(const QList<OrderEntity>& board, const QList<OrderEntity>& incoming,
                                   const QList<CategoryKdsEntity>& categories,
                                   const std::optional<CategoryKdsEntity>& selected, bool fineDining) {
    // A batch holds a handful of tickets: one backwards walk of the board for each finds the
    // last board copy of its id without indexing the whole board.
    const auto boardCopyOf = [&](qint64 id) -> const OrderEntity* {
        for (auto it = board.crbegin(); it != board.crend(); ++it) {
            if (it->id == id) {
                return &*it;
            }
        }
        return nullptr;
    };
    for (const OrderEntity& ticket : incoming) {
        if (!ticket.id) {
            continue;
        }
        const QList<OrderItemEntity> items =
            OrderHelper::getFilteredItemsByCategoryKds(categories, selected, ticket.orderItems);
        if (items.isEmpty()) {
            continue;
        }
        const OrderEntity* shown = boardCopyOf(*ticket.id);
        if (!shown) {
            return true;
        }
        const QList<OrderItemEntity> shownItems =
            OrderHelper::getFilteredItemsByCategoryKds(categories, selected, shown->orderItems);
        if (shownItems.size() < items.size()) {
            return true;
        }
        if (ticket.isFineDining(fineDining) && firedCount(shownItems) < firedCount(items)) {
            return true;
        }
    }
    return false;
}

}  // namespace kds
