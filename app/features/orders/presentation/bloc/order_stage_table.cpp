#include "features/orders/presentation/bloc/order_stage_table.h"

namespace kds {

namespace {

using namespace ReturnedOrders;

QList<OrderEntity>& sourceList(BucketedOrders& lists, StageSource source, const StageOrigin& origin) {
    switch (source) {
    case StageSource::recent:
        return lists.recent;
    case StageSource::held:
        return lists.hold;
    case StageSource::recentIfFromRecentTab:
        return origin.fromRecentTab ? lists.recent : lists.current;
    case StageSource::heldIfFromHoldTab:
        return origin.fromHoldTab ? lists.hold : lists.current;
    case StageSource::recentIfFromRecentTabElseHeldOnHoldMode:
        if (origin.fromRecentTab) {
            return lists.recent;
        }
        return origin.mode == SelectedCategoryType::hold ? lists.hold : lists.current;
    case StageSource::none:
    case StageSource::current:
        break;
    }
    return lists.current;
}

QList<OrderEntity> inRecentWindow(const QList<OrderEntity>& tickets, const DateTime& now) {
    return OrderHelper::withinRecentOrdersWindow(tickets, now);
}

void applyOne(const StageRow& row, const StageOrigin& origin, BucketedOrders& lists, const OrderEntity& t,
              const DateTime& now) {
    switch (row.update) {
    case StageUpdate::replaceAndSpread: {
        QList<OrderEntity> current = replaceWhenPresent(lists.current, t);
        if (t.bistroGroup && t.bistroGroup->id) {
            for (OrderEntity& ticket : current) {
                if (ticket.bistroGroup && ticket.bistroGroup->id == t.bistroGroup->id) {
                    ticket = ticket.copyWith({.bistroGroup = t.bistroGroup});
                }
            }
        }
        lists.current = std::move(current);
        return;
    }
    case StageUpdate::filterCurrent:
        lists.current = filterOnMarkOrder(origin.mode, lists.current, t).kept;
        return;
    case StageUpdate::doneToRecent: {
        FilterResult split = filterOnMarkOrder(origin.mode, lists.current, t);
        lists.current = std::move(split.kept);
        if (shouldAddToRecent(split.moved, t)) {
            lists.recent = upsertOrders(lists.recent, inRecentWindow(split.moved, now));
        }
        return;
    }
    case StageUpdate::holdToHeld: {
        FilterResult split = filterOnMarkOrder(origin.mode, lists.current, t);
        lists.current = std::move(split.kept);
        if (isHeld(t)) {
            lists.hold = upsertOrders(lists.hold, split.moved);
        }
        return;
    }
    case StageUpdate::revertBack: {
        QList<OrderEntity>& source = sourceList(lists, row.source, origin);
        FilterResult split = filterOnMarkOrder(origin.mode, source, t);
        source = std::move(split.kept);
        if (&source != &lists.current) {
            lists.current = upsertOrders(lists.current, split.moved);
        }
        return;
    }
    case StageUpdate::groupReplace:
        lists.current = replaceWhenPresent(lists.current, t);
        return;
    case StageUpdate::groupToRecent:
        lists.current = filterOnMarkOrder(origin.mode, lists.current, t).kept;
        if (OrderHelper::isWithinRecentOrdersWindow(t, now)) {
            lists.recent = upsertOrders(lists.recent, {t});
        }
        return;
    case StageUpdate::groupToHeld:
        lists.current = filterOnMarkOrder(origin.mode, lists.current, t).kept;
        lists.hold = upsertOrders(lists.hold, {t});
        return;
    case StageUpdate::groupBack: {
        QList<OrderEntity>& source = sourceList(lists, row.source, origin);
        source = filterOnMarkOrder(origin.mode, source, t).kept;
        lists.current = upsertOrders(lists.current, {t});
        return;
    }
    case StageUpdate::returned:
        break;
    }
}

}  // namespace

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
    if (row.update == StageUpdate::returned) {
        return applyReturnedOrders(origin.mode, board, returned, row.placement, now);
    }
    BucketedOrders lists = board;
    for (const OrderEntity& ticket : returned) {
        applyOne(row, origin, lists, ticket, now);
    }
    return lists;
}

}  // namespace kds
