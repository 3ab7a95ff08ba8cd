/*
 * Computes what marking or reverting a kitchen stage does to item lines, their ticket and their
 * bistro group, purely in memory: Line and Ticket trees change in place, while group results are
 * returned. markTicket and markItems first change the stage sets of the lines, and writeBack then
 * derives a status from each changed set and flags the object as rewritten. The roll-ups read
 * those statuses rather than the sets, so lines must be finished before their parent, and tickets
 * before markGroup or rollUpGroup looks at them.
 */
#include "features/orders/domain/stage_rules/order_stage_rules.h"

#include <algorithm>

namespace kds::OrderStageRules {

namespace {

bool lineIsVoided(const Line& line) {
    return line.isVoid || line.isOrderVoided;
}

// Reads the status, not the stage set, so a change shows here only after writeBack has refreshed
// the line. Voided lines get no exemption: until one is done or void-noticed, it keeps allResolved
// false.
bool isResolved(const Line& line) {
    return line.status == OrderItemStatus::done || line.status == OrderItemStatus::voidNoticed;
}

// At least one live line, and every live line held.
bool allHeld(const std::vector<const Line*>& lines) {
    bool anyLive = false;
    for (const Line* line : lines) {
        if (lineIsVoided(*line)) {
            continue;
        }
        anyLive = true;
        if (line->status != OrderItemStatus::hold) {
            return false;
        }
    }
    return anyLive;
}

// The empty check is needed because all_of is true for an empty range; without it a ticket with no
// lines would count as finished.
bool allResolved(const std::vector<const Line*>& lines) {
    return !lines.empty() && std::ranges::all_of(lines, [](const Line* line) { return isResolved(*line); });
}

// The pointers lead into the caller's vector, so they hold only while that vector is neither
// resized nor destroyed.
std::vector<const Line*> linesOf(const std::vector<Line>& lines) {
    std::vector<const Line*> all;
    all.reserve(lines.size());
    for (const Line& line : lines) {
        all.push_back(&line);
    }
    return all;
}

// Each line's course lines when it has any, else the line itself (one level down only).
void appendLeaves(const std::vector<Line>& lines, std::vector<const Line*>& leaves) {
    for (const Line& line : lines) {
        if (line.children.empty()) {
            leaves.push_back(&line);
        } else {
            for (const Line& child : line.children) {
                leaves.push_back(&child);
            }
        }
    }
}

void writeBack(Line& line) {
    // The old status is read before the assignment replaces it, so a line that was preparing
    // without a preparing time stays preparing when its set is empty.
    line.status = itemStatusOf(line.stages, line.hasPreparingTime || line.status == OrderItemStatus::preparing);
    line.rewritten = true;
}

void writeBack(Ticket& ticket) {
    ticket.status = ticketStatusOf(ticket.stages, ticket.voided);
    ticket.rewritten = true;
}

// The stage added (or taken away) on the line alone.
void step(Line& line, OrderStage stage, bool revert) {
    const StageSet before = line.stages;
    line.stages.set(stage, !revert);
    // Marking a stage the line already has changes nothing and leaves it unflagged. Unlike
    // cascade, this path does not pass over voided or done lines.
    if (line.stages != before) {
        writeBack(line);
    }
}

// A ticket's or group's stage passed down: course lines first; a mark passes over voided
// lines and lines already done or void-noticed.
void cascade(Line& line, OrderStage stage, bool revert) {
    for (Line& child : line.children) {
        cascade(child, stage, revert);
    }
    // A revert reaches voided and finished lines too: a line with cook and done loses cook and
    // still reads as done.
    if (revert) {
        if (line.stages.has(stage)) {
            line.stages.remove(stage);
            writeBack(line);
        }
        return;
    }
    if (lineIsVoided(line) || line.stages.has(OrderStage::done) || line.stages.has(OrderStage::voidNotice)
        || line.stages.has(stage)) {
        return;
    }
    line.stages.add(stage);
    writeBack(line);
}

// Works on a copy of the parent's set and returns it, so the caller must store the result. A mark
// whose condition is not met leaves the set as it was.
StageSet rollUp(StageSet stages, const std::vector<const Line*>& lines, OrderStage stage, bool revert, bool voided) {
    switch (stage) {
    case OrderStage::done:
    case OrderStage::voidNotice:
        if (revert) {
            stages.remove(stage);
        } else if (allResolved(lines)) {
            // The parent's own void decides, not the stage marked: with one leaf done and one
            // void-noticed, a live ticket gains done and a voided one gains void notice.
            stages.add(voided ? OrderStage::voidNotice : OrderStage::done);
        }
        break;
    case OrderStage::hold:
        if (revert) {
            // One reverted line is enough: with three held lines, taking hold off one removes it
            // from the parent, though two are still held.
            stages.remove(OrderStage::hold);
        } else if (allHeld(lines)) {
            stages.add(OrderStage::hold);
        }
        break;
    case OrderStage::cook:
    case OrderStage::ready:
        break;
    }
    return stages;
}

bool hasId(const Line& line, const QSet<qint64>& ids) {
    return line.id && ids.contains(*line.id);
}

void applyToItem(Line& line, const QSet<qint64>& ids, OrderStage stage, bool revert) {
    // A matching set menu gives the stage to its direct children and to itself, then returns. A
    // child whose id is also in the set is therefore not handled twice, and no roll-up runs on
    // this line.
    if (hasId(line, ids)) {
        for (Line& child : line.children) {
            step(child, stage, revert);
        }
        step(line, stage, revert);
        return;
    }
    // Leaving here keeps a line outside the action unflagged; the writeBack at the end would
    // otherwise mark it as rewritten.
    if (std::ranges::none_of(line.children, [&](const Line& child) { return hasId(child, ids); })) {
        return;
    }
    for (Line& child : line.children) {
        applyToItem(child, ids, stage, revert);
    }
    // The loop above has already refreshed the children's statuses, which the roll-up relies on.
    // For cook and ready the set comes back unchanged, yet the line is still flagged.
    line.stages = rollUp(line.stages, linesOf(line.children), stage, revert, lineIsVoided(line));
    writeBack(line);
}

bool containsAny(const std::vector<Line>& lines, const QSet<qint64>& ids) {
    return std::ranges::any_of(lines,
                               [&](const Line& line) { return hasId(line, ids) || containsAny(line.children, ids); });
}

// The group ranks: process 0, cook 1, ready 2, done 3, void noticed 4, hold 5; voided none.
std::optional<int> groupRank(OrderBistroGroupStatus status) {
    switch (status) {
    case OrderBistroGroupStatus::process:
        return 0;
    case OrderBistroGroupStatus::cook:
        return 1;
    case OrderBistroGroupStatus::ready:
        return 2;
    case OrderBistroGroupStatus::done:
        return 3;
    case OrderBistroGroupStatus::voidNoticed:
        return 4;
    case OrderBistroGroupStatus::hold:
        return 5;
    // Having no rank, voided must be tested for before a caller dereferences the result.
    case OrderBistroGroupStatus::voided:
        return std::nullopt;
    }
    return std::nullopt;
}

OrderBistroGroupStatus groupStatusOfTicket(std::optional<OrderStatus> status) {
    switch (status.value_or(OrderStatus::process)) {
    case OrderStatus::process:
        return OrderBistroGroupStatus::process;
    case OrderStatus::ready:
        return OrderBistroGroupStatus::ready;
    case OrderStatus::cook:
        return OrderBistroGroupStatus::cook;
    case OrderStatus::done:
        return OrderBistroGroupStatus::done;
    case OrderStatus::hold:
        return OrderBistroGroupStatus::hold;
    case OrderStatus::voidNoticed:
        return OrderBistroGroupStatus::voidNoticed;
    case OrderStatus::voided:
        return OrderBistroGroupStatus::voided;
    }
    return OrderBistroGroupStatus::process;
}

}  // namespace

// The first match wins, so cook, ready and hold together give hold. The preparing flag counts only
// when the set is empty.
OrderItemStatus itemStatusOf(StageSet stages, bool preparing) {
    if (stages.has(OrderStage::voidNotice))
        return OrderItemStatus::voidNoticed;
    if (stages.has(OrderStage::done))
        return OrderItemStatus::done;
    if (stages.has(OrderStage::hold))
        return OrderItemStatus::hold;
    if (stages.has(OrderStage::ready))
        return OrderItemStatus::ready;
    if (stages.has(OrderStage::cook))
        return OrderItemStatus::cook;
    return preparing ? OrderItemStatus::preparing : OrderItemStatus::notdone;
}

// The order matters for a voided ticket: hold alone gives hold, while cook, done, or hold with
// done give voided, and void notice wins over all of them.
OrderStatus ticketStatusOf(StageSet stages, bool voided) {
    if (stages.has(OrderStage::voidNotice))
        return OrderStatus::voidNoticed;
    // A ticket done while held counts as done.
    if (stages.has(OrderStage::hold) && !stages.has(OrderStage::done))
        return OrderStatus::hold;
    if (voided)
        return OrderStatus::voided;
    if (stages.has(OrderStage::done))
        return OrderStatus::done;
    if (stages.has(OrderStage::ready))
        return OrderStatus::ready;
    if (stages.has(OrderStage::cook))
        return OrderStatus::cook;
    return OrderStatus::process;
}

OrderBistroGroupStatus groupStatusOf(OrderStage stage) {
    switch (stage) {
    case OrderStage::cook:
        return OrderBistroGroupStatus::cook;
    case OrderStage::ready:
        return OrderBistroGroupStatus::ready;
    case OrderStage::hold:
        return OrderBistroGroupStatus::hold;
    case OrderStage::done:
        return OrderBistroGroupStatus::done;
    case OrderStage::voidNotice:
        return OrderBistroGroupStatus::voidNoticed;
    }
    return OrderBistroGroupStatus::process;
}

void markTicket(Ticket& ticket, OrderStage stage, bool revert) {
    // A void notice acknowledges the ticket's void; the lines keep theirs.
    if (stage != OrderStage::voidNotice) {
        for (Line& line : ticket.lines) {
            cascade(line, stage, revert);
        }
    }
    // The ticket takes the stage whatever its lines did, even when every line was voided and
    // passed over.
    ticket.stages.set(stage, !revert);
    writeBack(ticket);
}

bool containsAnyItem(const Ticket& ticket, const QSet<qint64>& ids) {
    return containsAny(ticket.lines, ids);
}

void markItems(Ticket& ticket, const QSet<qint64>& ids, OrderStage stage, bool revert) {
    for (Line& line : ticket.lines) {
        applyToItem(line, ids, stage, revert);
    }
    std::vector<const Line*> leaves;
    appendLeaves(ticket.lines, leaves);
    // Must follow the marking loop, since it judges the leaves by their new statuses. A set menu
    // with children is represented by those children, not by its own status.
    ticket.stages = rollUp(ticket.stages, leaves, stage, revert, ticket.voided);
    // Happens even when no id matched, so such a ticket is flagged as rewritten too.
    writeBack(ticket);
}

GroupChange markGroup(std::optional<OrderBistroGroupStatus> current, const std::vector<const Ticket*>& members,
                      OrderStage stage, bool revert) {
    const OrderBistroGroupStatus target = groupStatusOf(stage);
    GroupChange change;
    if (revert) {
        // Only the stage that is the group's current status can be taken from it: reverting cook
        // on a ready group leaves ready. Reverting done on a done group with tickets at ready and
        // cook gives cook, provided the tickets were reverted first.
        change.status = current == target ? std::optional(groupStatusFromTickets(members)) : current;
    } else {
        change.status = higherGroupStatus(current, target);
    }
    // The stamp follows the stage, not the resulting status: marking done on a void-noticed group
    // keeps void noticed, rank 4 over 3, and still asks for a done stamp.
    if (stage == OrderStage::done) {
        change.done = revert ? GroupDoneStamp::clear : GroupDoneStamp::stampIfMissing;
    }
    return change;
}

std::optional<GroupChange> rollUpGroup(std::optional<OrderBistroGroupStatus> current,
                                       const std::vector<const Ticket*>& members, OrderStage stage, bool revert) {
    // The leaves of all tickets are pooled, so one unresolved line on one ticket keeps the whole
    // group from finishing. With no members the pool is empty and a mark returns no change.
    std::vector<const Line*> leaves;
    for (const Ticket* member : members) {
        appendLeaves(member->lines, leaves);
    }
    switch (stage) {
    case OrderStage::done:
    case OrderStage::voidNotice:
        if (revert) {
            if (current != groupStatusOf(stage)) {
                return std::nullopt;
            }
            return GroupChange{groupStatusFromTickets(members),
                               stage == OrderStage::done ? GroupDoneStamp::clear : GroupDoneStamp::keep};
        }
        if (!allResolved(leaves)) {
            return std::nullopt;
        }
        // A void notice that leaves every line resolved finishes the group too.
        return GroupChange{higherGroupStatus(current, OrderBistroGroupStatus::done), GroupDoneStamp::stampIfMissing};
    case OrderStage::hold:
        if (revert) {
            if (current != OrderBistroGroupStatus::hold) {
                return std::nullopt;
            }
            return GroupChange{groupStatusFromTickets(members), GroupDoneStamp::keep};
        }
        if (!allHeld(leaves)) {
            return std::nullopt;
        }
        // Set outright, without higherGroupStatus, which would answer done for a group that is
        // currently done.
        return GroupChange{OrderBistroGroupStatus::hold, GroupDoneStamp::keep};
    case OrderStage::cook:
    case OrderStage::ready:
        return std::nullopt;
    }
    return std::nullopt;
}

OrderBistroGroupStatus groupStatusFromTickets(const std::vector<const Ticket*>& members) {
    if (members.empty()) {
        return OrderBistroGroupStatus::process;
    }
    OrderBistroGroupStatus least = groupStatusOfTicket(members.front()->status);
    for (auto member = members.begin() + 1; member != members.end(); ++member) {
        // Voided settles the answer, and stopping here also keeps the dereference of
        // groupRank(least) below valid, because voided has no rank.
        if (least == OrderBistroGroupStatus::voided) {
            break;
        }
        const OrderBistroGroupStatus next = groupStatusOfTicket((*member)->status);
        const auto nextRank = groupRank(next);
        // Tickets at ready 2, cook 1 and hold 5 give cook. As hold has the highest rank, the
        // result is hold only when every ticket is held.
        if (!nextRank || *nextRank < *groupRank(least)) {
            least = next;
        }
    }
    return least;
}

// groupStatusFromTickets can answer voided, and markGroup and rollUpGroup pass that on unmapped,
// so this conversion is a separate step for the caller.
OrderBistroGroupStatus groupStatusAsServed(OrderBistroGroupStatus status) {
    return status == OrderBistroGroupStatus::voided ? OrderBistroGroupStatus::process : status;
}

OrderBistroGroupStatus higherGroupStatus(std::optional<OrderBistroGroupStatus> current, OrderBistroGroupStatus target) {
    if (!current) {
        return target;
    }
    using S = OrderBistroGroupStatus;
    // Has to come before the rank comparison, where hold at 5 would beat done at 3.
    if ((*current == S::hold && target == S::done) || (*current == S::done && target == S::hold)) {
        return S::done;
    }
    const auto currentRank = groupRank(*current);
    const auto targetRank = groupRank(target);
    // A voided target gives way to a ranked current status; if both are voided, the result is
    // voided.
    if (!targetRank) {
        return currentRank ? *current : target;
    }
    if (!currentRank) {
        return target;
    }
    return *currentRank > *targetRank ? *current : target;
}

}  // namespace kds::OrderStageRules
