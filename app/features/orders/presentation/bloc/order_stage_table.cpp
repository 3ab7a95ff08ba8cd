/*
 * Works out the board that follows a stage action from the tickets that came back.
 * applyStageUpdate copies the board, lets applyOne move each ticket between the current, recent
 * and held lists as the row's update says, and finally refreshes the copies left on other lists.
 * Rows of the returned kind go through applyReturnedOrders instead. The row's source and the tab
 * or mode in the origin decide which list a ticket is taken back from.
 */
#include "features/orders/presentation/bloc/order_stage_table.h"

namespace kds {

namespace {

using namespace ReturnedOrders;

// Where the origin does not match the conditional source, the ticket is looked for on current.
// With recentIfFromRecentTabElseHeldOnHoldMode, fromRecentTab wins even in hold mode; without it,
// hold mode gives the hold list and every other mode gives current.
BoardList sourceOf(StageSource source, const StageOrigin& origin) {
    switch (source) {
    case StageSource::recent:
        return BoardList::recent;
    case StageSource::held:
        return BoardList::hold;
    case StageSource::recentIfFromRecentTab:
        return origin.fromRecentTab ? BoardList::recent : BoardList::current;
    case StageSource::heldIfFromHoldTab:
        return origin.fromHoldTab ? BoardList::hold : BoardList::current;
    case StageSource::recentIfFromRecentTabElseHeldOnHoldMode:
        if (origin.fromRecentTab) {
            return BoardList::recent;
        }
        return origin.mode == SelectedCategoryType::hold ? BoardList::hold : BoardList::current;
    case StageSource::none:
    case StageSource::current:
        break;
    }
    return BoardList::current;
}

QList<OrderEntity>& sourceList(BucketedOrders& lists, StageSource source, const StageOrigin& origin) {
    return listIn(lists, sourceOf(source, origin));
}

QList<OrderEntity> inRecentWindow(const QList<OrderEntity>& tickets, const DateTime& now) {
    return OrderHelper::withinRecentOrdersWindow(tickets, now);
}

// Edits the lists in place: each list the board shares is copied once, at its first change.
void applyOne(const StageRow& row, const StageOrigin& origin, BucketedOrders& lists, const OrderEntity& t,
              const DateTime& now) {
    switch (row.update) {
    case StageUpdate::replaceAndSpread: {
        replaceInPlace(lists.current, t);
        if (t->bistroGroup && t->bistroGroup->id) {
            for (qsizetype i = 0; i < lists.current.size(); ++i) {
                const OrderEntity& ticket = lists.current.at(i);
                if (ticket->bistroGroup && ticket->bistroGroup->id == t->bistroGroup->id) {
                    // The right side is evaluated before operator[] can detach the list, so ticket
                    // is read while its reference still holds.
                    lists.current[i] = ticket.copyWith({.bistroGroup = t->bistroGroup});
                }
            }
        }
        return;
    }
    case StageUpdate::filterCurrent:
        (void)filterInPlace(origin.mode, lists.current, t);
        return;
    case StageUpdate::doneToRecent: {
        const QList<OrderEntity> moved = filterInPlace(origin.mode, lists.current, t);
        // The ticket has been filtered on current by now, whether or not it goes on to recent.
        // What moved is cut to the recent window before it is merged in.
        if (shouldAddToRecent(moved, t)) {
            upsertInPlace(lists.recent, inRecentWindow(moved, now));
        }
        return;
    }
    case StageUpdate::holdToHeld: {
        const QList<OrderEntity> moved = filterInPlace(origin.mode, lists.current, t);
        if (isHeld(t)) {
            upsertInPlace(lists.hold, moved);
        }
        return;
    }
    case StageUpdate::revertBack: {
        QList<OrderEntity>& source = sourceList(lists, row.source, origin);
        const QList<OrderEntity> moved = filterInPlace(origin.mode, source, t);
        // Compares addresses, not contents: when the source is current itself, merging the moved
        // part would put back into the list what the filter has just taken from it.
        if (&source != &lists.current) {
            upsertInPlace(lists.current, moved);
        }
        return;
    }
    case StageUpdate::groupReplace:
        replaceInPlace(lists.current, t);
        return;
    case StageUpdate::groupToRecent:
        (void)filterInPlace(origin.mode, lists.current, t);
        // The group rows carry the whole ticket over rather than the part the filter returns. One
        // outside the recent window is still filtered on current but is not added to recent.
        if (OrderHelper::isWithinRecentOrdersWindow(t, now)) {
            upsertInPlace(lists.recent, {t});
        }
        return;
    case StageUpdate::groupToHeld:
        (void)filterInPlace(origin.mode, lists.current, t);
        upsertInPlace(lists.hold, {t});
        return;
    case StageUpdate::groupBack: {
        QList<OrderEntity>& source = sourceList(lists, row.source, origin);
        (void)filterInPlace(origin.mode, source, t);
        // Unlike revertBack, this merges even when the source is current, because t itself has to
        // end up there.
        upsertInPlace(lists.current, {t});
        return;
    }
    // applyStageUpdate handles this kind before it calls applyOne.
    case StageUpdate::returned:
        break;
    }
}

}  // namespace

// The subject appears for an order and a bistro group only: subject 12 on an order ends in " order
// #12. Please try again.", while the item texts leave it out.
QString stageFailureText(StageTarget target, StageAction action, const QString& subject) {
    const QString failed = QStringLiteral("Failed to ") + QLatin1String(stageActionInfo(action).word);
    switch (target) {
    case StageTarget::order:
        return failed + QStringLiteral(" order #") + subject + QStringLiteral(". Please try again.");
    case StageTarget::orderItem:
        return failed + QStringLiteral(" order item. Please try again.");
    case StageTarget::orderItems:
        return failed + QStringLiteral(" order items.");
    case StageTarget::bistroGroup:
        return failed + QStringLiteral(" bistro group ") + subject + QStringLiteral(". Please try again.");
    }
    return failed;
}

BucketedOrders applyStageUpdate(const StageRow& row, const StageOrigin& origin, const BucketedOrders& board,
                                const QList<OrderEntity>& returned, const DateTime& now) {
    BucketedOrders lists;
    if (row.update == StageUpdate::returned) {
        lists = applyReturnedOrders(origin.mode, board, returned, row.placement, now);
    } else {
        lists = board;
        // Tickets are applied one after another to the same lists, so a later one works on what
        // the earlier ones left, and the caller's board stays as it was.
        for (const OrderEntity& ticket : returned) {
            applyOne(row, origin, lists, ticket, now);
        }
    }
    // The rows decide which lists the tickets are on; a copy left on another list (a
    // held or recent ticket whose line was cooked, a group done with a void still to notice)
    // still shows what the server holds.
    replaceEveryCopyInPlace(lists, returned);
    return lists;
}

}  // namespace kds
