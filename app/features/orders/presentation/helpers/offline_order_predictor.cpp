/*
 * Turns a board ticket into the plain form the stage rules work on, lets the rules change that
 * form in place, then writes the result back onto a copy of the ticket. stageTicketOf is the way
 * in and withStageTicket the way out, and both must walk items, courses and lines in the same
 * order because results are matched by position, not by id. Ticket, item and group actions differ
 * in the rule they call between those two steps. A group's status is worked out after its members,
 * from their changed state. Note edits and the id search skip the rules and walk the item tree
 * directly.
 */
#include "features/orders/presentation/helpers/offline_order_predictor.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kds {

namespace {

using StageLine = OrderStageRules::Line;
using StageTicket = OrderStageRules::Ticket;

// The stages are independent of each other, so several can be set at once: a line with a cookingAt
// time and status ready yields both cook and ready.
StageSet predictedItemStages(const OrderItemEntity& item) {
    StageSet stages;
    stages.set(OrderStage::cook, item.cookingAt || item.status == OrderItemStatus::cook);
    stages.set(OrderStage::ready, item.readyAt || item.status == OrderItemStatus::ready);
    stages.set(OrderStage::hold, item.holdAt || item.status == OrderItemStatus::hold);
    stages.set(OrderStage::done, item.doneAt || item.status == OrderItemStatus::done);
    stages.set(OrderStage::voidNotice, item.voidNoticedAt || item.status == OrderItemStatus::voidNoticed);
    return stages;
}

StageSet predictedTicketStages(const OrderEntity& ticket) {
    const auto is = [&](OrderStatus status) { return ticket->status == status; };
    StageSet stages;
    stages.set(OrderStage::cook, ticket->cooking || is(OrderStatus::cook));
    stages.set(OrderStage::ready, ticket->ready || is(OrderStatus::ready));
    stages.set(OrderStage::hold, ticket->hold || is(OrderStatus::hold));
    stages.set(OrderStage::done, ticket->done || is(OrderStatus::done));
    stages.set(OrderStage::voidNotice, ticket->voidNoticed || is(OrderStatus::voidNoticed));
    return stages;
}

// Recurses through set menus and flattens the courses into one list of children. Courses of two
// and three lines become children 0 to 4, with child 2 the first line of the second course.
// predictedItem counts through the courses in this same order, so the two loops must change
// together.
StageLine predictedLineOf(const OrderItemEntity& item) {
    StageLine line;
    line.id = item.id;
    line.stages = predictedItemStages(item);
    line.status = item.status;
    line.hasPreparingTime = item.preparing.has_value();
    line.isVoid = item.isVoid;
    line.isOrderVoided = item.isOrderVoided;
    if (item.package) {
        for (const OrderItemCourseEntity& course : item.package->courses) {
            for (const OrderItemEntity& child : course.items) {
                line.children.push_back(predictedLineOf(child));
            }
        }
    }
    return line;
}

// Looks at every depth, because a set menu whose own state is untouched must still be rebuilt when
// one of its course lines changed.
bool anyLineRewritten(const StageLine& line) {
    return line.rewritten || std::ranges::any_of(line.children, anyLineRewritten);
}

// The stage's stamp after the rules: the one there was, or now; none once the stage is gone.
std::optional<DateTime> predictedStamp(StageSet stages, OrderStage stage, const std::optional<DateTime>& stamp,
                                       const DateTime& now) {
    if (!stages.has(stage)) {
        return std::nullopt;
    }
    // Marking a stage twice keeps the first time: a line cooked at 12:00 and marked again at 12:05
    // still says 12:00.
    return stamp ? stamp : std::optional<DateTime>(now);
}

// Expects the line that predictedLineOf built from this very item, with its children still in the
// same number and order. An item with no change at any depth is returned as it is.
OrderItemEntity predictedItem(const OrderItemEntity& item, const StageLine& line, const DateTime& now) {
    if (!anyLineRewritten(line)) {
        return item;
    }
    OrderItemEntity result = item;
    if (item.package && !line.children.empty()) {
        OrderItemPackageEntity package = *item.package;
        // The counter runs on across courses and is not reset for each one, which undoes the
        // flattening.
        std::size_t next = 0;
        for (OrderItemCourseEntity& course : package.courses) {
            for (OrderItemEntity& child : course.items) {
                // Unchanged lines go through here too: skipping one would leave the counter behind
                // and give the later lines their neighbour's result.
                child = predictedItem(child, line.children[next++], now);
            }
        }
        result = result.copyWith({.package = std::move(package)});
    }
    // When only course lines changed, the set menu keeps its own stamps and status.
    if (line.rewritten) {
        const StageSet stages = line.stages;
        // The order is cook, done, hold, ready, status, void notice. The stamps share one type, so
        // two swapped arguments would still compile and write a time to the wrong stage.
        result = result.withStageStamps(predictedStamp(stages, OrderStage::cook, item.cookingAt, now),
                                        predictedStamp(stages, OrderStage::done, item.doneAt, now),
                                        predictedStamp(stages, OrderStage::hold, item.holdAt, now),
                                        predictedStamp(stages, OrderStage::ready, item.readyAt, now), line.status,
                                        predictedStamp(stages, OrderStage::voidNotice, item.voidNoticedAt, now));
    }
    return result;
}

// Stops at the first match. A line without id never matches itself, but its course lines are still
// searched.
bool itemsContainAny(const QList<OrderItemEntity>& items, const QSet<qint64>& ids) {
    return std::ranges::any_of(items, [&](const OrderItemEntity& item) {
        if (item.id && ids.contains(*item.id)) {
            return true;
        }
        return item.package && std::ranges::any_of(item.package->courses, [&](const OrderItemCourseEntity& course) {
                   return itemsContainAny(course.items, ids);
               });
    });
}

// The items with the note of every line with that id replaced; none when no line has it.
std::optional<QList<OrderItemEntity>> itemsWithNote(const QList<OrderItemEntity>& items, qint64 itemId,
                                                    const QString& note) {
    QList<OrderItemEntity> result = items;
    bool changed = false;
    for (OrderItemEntity& item : result) {
        if (item.package) {
            OrderItemPackageEntity package = *item.package;
            bool packageChanged = false;
            for (OrderItemCourseEntity& course : package.courses) {
                // The recursive call returns none when nothing below matched, so only packages
                // that really changed are rebuilt.
                if (auto lines = itemsWithNote(course.items, itemId, note)) {
                    course.items = std::move(*lines);
                    packageChanged = true;
                }
            }
            if (packageChanged) {
                item = item.copyWith({.package = std::move(package)});
                changed = true;
            }
        }
        // Checked after the package and without leaving the loop, so a set menu and a line inside
        // it that share the id both get the note. A line without id never equals itemId.
        if (item.id == itemId) {
            item = item.copyWith({.note = note});
            changed = true;
        }
    }
    return changed ? std::optional(std::move(result)) : std::nullopt;
}

}  // namespace

OrderStageRules::Ticket OfflineOrderPredictor::stageTicketOf(const OrderEntity& ticket) {
    StageTicket stages;
    stages.stages = predictedTicketStages(ticket);
    stages.status = ticket->status;
    // One order-voided item is enough to make the whole ticket count as voided. Only the ticket's
    // own items are asked here, not the course lines inside set menus.
    stages.voided = ticket->status == OrderStatus::voided
                    || std::ranges::any_of(ticket->orderItems, &OrderItemEntity::isOrderVoided);
    stages.lines.reserve(static_cast<std::size_t>(ticket->orderItems.size()));
    for (const OrderItemEntity& item : ticket->orderItems) {
        stages.lines.push_back(predictedLineOf(item));
    }
    return stages;
}

// The stages must come from stageTicketOf on this same ticket, since lines are paired with items
// by index. Old stamps are read from the ticket passed in, so times already there survive.
OrderEntity OfflineOrderPredictor::withStageTicket(const OrderEntity& ticket,
                                                   const OrderStageRules::Ticket& stages) const {
    OrderEntity result = ticket;
    if (std::ranges::any_of(stages.lines, anyLineRewritten)) {
        QList<OrderItemEntity> items = ticket->orderItems;
        for (qsizetype i = 0; i < items.size(); ++i) {
            items[i] = predictedItem(items[i], stages.lines[static_cast<std::size_t>(i)], m_now);
        }
        result = result.copyWith({.orderItems = std::move(items)});
    }
    // The ticket's own flag is separate from its lines' flags: an item action may change lines and
    // leave the ticket's stamps and status alone.
    if (stages.rewritten) {
        const StageSet set = stages.stages;
        // Same argument order as for items. If the rules leave the ticket without a status, it
        // falls back to process.
        result = result.withStageStamps(predictedStamp(set, OrderStage::cook, ticket->cooking, m_now),
                                        predictedStamp(set, OrderStage::done, ticket->done, m_now),
                                        predictedStamp(set, OrderStage::hold, ticket->hold, m_now),
                                        predictedStamp(set, OrderStage::ready, ticket->ready, m_now),
                                        stages.status.value_or(OrderStatus::process),
                                        predictedStamp(set, OrderStage::voidNotice, ticket->voidNoticed, m_now));
    }
    return result;
}

// The rules change the local stage form, never the ticket passed in; the caller gets a new ticket.
OrderEntity OfflineOrderPredictor::applyToTicket(const OrderEntity& ticket, OrderStage stage, bool revert) const {
    StageTicket stages = stageTicketOf(ticket);
    OrderStageRules::markTicket(stages, stage, revert);
    return withStageTicket(ticket, stages);
}

OrderEntity OfflineOrderPredictor::applyToItems(const OrderEntity& ticket, const QSet<qint64>& itemIds,
                                                OrderStage stage, bool revert) const {
    StageTicket stages = stageTicketOf(ticket);
    OrderStageRules::markItems(stages, itemIds, stage, revert);
    return withStageTicket(ticket, stages);
}

OrderBistroGroupEntity OfflineOrderPredictor::changedGroup(const OrderBistroGroupEntity& group,
                                                           const OrderStageRules::GroupChange& change) const {
    std::optional<DateTime> done = group.done;
    // keep leaves the done time as it is, even when there is none, and stampIfMissing never moves
    // an existing time.
    switch (change.done) {
    case OrderStageRules::GroupDoneStamp::keep:
        break;
    case OrderStageRules::GroupDoneStamp::clear:
        done.reset();
        break;
    case OrderStageRules::GroupDoneStamp::stampIfMissing:
        if (!done) {
            done = m_now;
        }
        break;
    }
    // As the server's answer will read it: a group cannot come back voided.
    std::optional<OrderBistroGroupStatus> status = change.status;
    // An absent status is not mapped; it is handed on to withStatus as absent.
    if (status) {
        status = OrderStageRules::groupStatusAsServed(*status);
    }
    return group.withStatus(done, status);
}

// Marks every ticket first and derives the group's status afterwards, because markGroup has to see
// the members as the action leaves them.
QList<OrderEntity> OfflineOrderPredictor::applyToGroup(const QList<OrderEntity>& tickets, OrderStage stage,
                                                       bool revert) const {
    QList<OrderEntity> predicted;
    predicted.reserve(tickets.size());
    std::vector<StageTicket> members;
    members.reserve(static_cast<std::size_t>(tickets.size()));
    for (const OrderEntity& ticket : tickets) {
        StageTicket stages = stageTicketOf(ticket);
        OrderStageRules::markTicket(stages, stage, revert);
        predicted.append(withStageTicket(ticket, stages));
        // The stage form is kept after the write-back, since the group rule reads it below.
        members.push_back(std::move(stages));
    }
    // The empty check must come first, as first() may not be called on an empty list.
    if (tickets.isEmpty() || !tickets.first()->bistroGroup) {
        return predicted;
    }
    std::vector<const StageTicket*> memberViews;
    for (const StageTicket& member : members) {
        memberViews.push_back(&member);
    }
    // The first ticket's group speaks for all: its status is the starting point, and the changed
    // group is given to every ticket, replacing each one's own copy.
    const OrderBistroGroupEntity& group = *tickets.first()->bistroGroup;
    const OrderBistroGroupEntity changed =
        changedGroup(group, OrderStageRules::markGroup(group.status, memberViews, stage, revert));
    for (OrderEntity& ticket : predicted) {
        ticket = ticket.copyWith({.bistroGroup = changed});
    }
    return predicted;
}

QList<OrderEntity> OfflineOrderPredictor::rollUpGroups(const QList<OrderEntity>& changed, const TicketsById& all,
                                                       OrderStage stage, bool revert) const {
    // Holds pointers into the caller's list, which stays untouched while the map is in use.
    // Tickets without id are left out, so they cannot replace a board ticket below.
    QHash<qint64, const OrderEntity*> changedById;
    for (const OrderEntity& ticket : changed) {
        if (ticket->id) {
            changedById.insert(*ticket->id, &ticket);
        }
    }
    QHash<qint64, OrderBistroGroupEntity> groups;
    for (const OrderEntity& ticket : changed) {
        // Each group is worked out once, from the first changed ticket that belongs to it; further
        // tickets of that group reuse the result.
        if (!ticket->bistroGroup || !ticket->bistroGroup->id || groups.contains(*ticket->bistroGroup->id)) {
            continue;
        }
        const qint64 groupId = *ticket->bistroGroup->id;
        std::vector<StageTicket> members;
        for (const auto& [id, onBoard] : all.ofBistroGroup(groupId)) {
            // The changed version takes the place of the board's. With tickets 1, 2 and 3 in the
            // group and only 2 changed, the members are 1 and 3 from the board and 2 as changed.
            const OrderEntity* current = changedById.value(id, nullptr);
            members.push_back(stageTicketOf(current != nullptr ? *current : *onBoard));
        }
        // Pointers are taken only once the vector is complete: it grows without a reserve, and
        // growing moves its elements.
        std::vector<const StageTicket*> memberViews;
        for (const StageTicket& member : members) {
            memberViews.push_back(&member);
        }
        const auto change = OrderStageRules::rollUpGroup(ticket->bistroGroup->status, memberViews, stage, revert);
        // The group is stored even when nothing changed, so that later tickets find it and the
        // lookup below has an entry.
        groups.insert(groupId, change ? changedGroup(*ticket->bistroGroup, *change) : *ticket->bistroGroup);
    }
    QList<OrderEntity> result = changed;
    for (OrderEntity& ticket : result) {
        if (ticket->bistroGroup && ticket->bistroGroup->id) {
            // value() would give a default group for an unknown id, but the loop above has stored
            // an entry for every group id in this list.
            ticket = ticket.copyWith({.bistroGroup = groups.value(*ticket->bistroGroup->id)});
        }
    }
    return result;
}

OrderEntity OfflineOrderPredictor::editItemNote(const OrderEntity& ticket, qint64 itemId,
                                                const std::optional<QString>& text) {
    // When no line has the id, the ticket comes back unchanged.
    auto items = itemsWithNote(ticket->orderItems, itemId, text.value_or(QString()));
    return items ? ticket.copyWith({.orderItems = std::move(*items)}) : ticket;
}

OrderEntity OfflineOrderPredictor::editTicketNote(const OrderEntity& ticket, const std::optional<QString>& text) {
    return ticket.copyWith({.note = text.value_or(QString())});
}

bool OfflineOrderPredictor::containsAnyItem(const OrderEntity& ticket, const QSet<qint64>& itemIds) {
    return itemsContainAny(ticket->orderItems, itemIds);
}

}  // namespace kds
