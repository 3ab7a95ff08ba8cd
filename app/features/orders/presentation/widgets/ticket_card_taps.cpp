/*
 * Decides what a tap on a card, its header, a row or a course header means, and returns a
 * selection command, or nullopt when the tap does nothing. The functions change no state; the
 * caller sends the command. Void state and the selection mode steer most answers: during a
 * multi-selection, lines are toggled, and outside it a tap starts one or selects a single ticket,
 * group or line. The checks return early, so their order decides which rule wins.
 */
#include "features/orders/presentation/widgets/ticket_card_taps.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/widgets/order_action_rows.h"
#include "features/orders/presentation/widgets/ticket_card_traits.h"

#include <algorithm>

namespace kds::TicketCardTaps {

using namespace SelectionCommands;

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail {

bool isMulti(const OrderSelectionManagerState& selection) {
    return selection.orderSelectionType == OrderSelectionType::multiItem;
}

// A missing status equals neither value, so it counts as not void.
bool isVoidStatus(const std::optional<OrderStatus>& status) {
    return status == OrderStatus::voidNoticed || status == OrderStatus::voided;
}

bool isVoidStatus(const std::optional<OrderBistroGroupStatus>& status) {
    return status == OrderBistroGroupStatus::voidNoticed || status == OrderBistroGroupStatus::voided;
}

// The lines a card tap may select; on a fine-dining board a bistro ticket's set menus count
// by their course lines.
QList<OrderItemPair> selectablePairs(const QList<OrderEntity>& tickets, bool fineDining) {
    QList<OrderItemPair> pairs;
    for (const OrderEntity& ticket : tickets) {
        for (const OrderItemEntity& item : ticket->orderItems) {
            // The test of item.package also guards the dereference in the loop below. An opened
            // set menu is replaced by its course lines, each paired with the parent's ticket: one
            // plain item and one set menu with courses of two lines and one line give 1 + 3 = 4
            // pairs.
            const bool opened =
                fineDining && ticket->bistroGroup && (item.menuPackage == 2 || item.menuPackage == 3) && item.package;
            if (!opened) {
                pairs.append({item, ticket});
                continue;
            }
            for (const OrderItemCourseEntity& course : item.package->courses) {
                for (const OrderItemEntity& child : course.items)
                    pairs.append({child, ticket});
            }
        }
    }
    return pairs;
}

// _trySelectCategoryItems: a multi-selection of the card's lines, when it takes one.
std::optional<SelectionCommand> categoryItems(const OrderGroupEntity& group, const TicketCardSettings& settings,
                                              const OrderSelectionManagerState& selection) {
    // Needs a group with at least one ticket, which cardTap() checks. A nullopt from here makes
    // cardTap() select the whole ticket or group instead.
    const bool fineDining = settings.fineDining;
    const std::optional<SelectedCategoryType>& tab = settings.tab;
    const OrderEntity& last = group.orders.last();
    const bool asGroup = group.bistroGroupId.has_value();
    if (!asGroup && ticketCardTraits(settings.variant).voidNoticedTapsAsVoided
        && last->status == OrderStatus::voidNoticed)
        return std::nullopt;
    if (!asGroup && OrderExtension::isTicketVoided(last))
        return std::nullopt;
    QList<OrderItemPair> live;
    QList<OrderItemPair> voided;
    // A group offers the lines of all its tickets, a card without a group id only those of its
    // last one. The pairs are fresh copies, so they can be moved into the two lists.
    for (OrderItemPair& pair : selectablePairs(asGroup ? group.orders : QList<OrderEntity>{last}, fineDining)) {
        const bool isLive = !pair.item.isVoid && !pair.item.isOrderVoided && pair.order->status != OrderStatus::voided;
        (isLive ? live : voided).append(std::move(pair));
    }
    // Voided lines count only when no live one is left: two live lines and one voided give two
    // candidates, three voided give three.
    QList<OrderItemPair> candidates = live.isEmpty() ? voided : live;
    if (candidates.isEmpty())
        return std::nullopt;
    if (isMulti(selection))
        return ToggleConstituentsInMultiSelect{candidates};
    // Starting a selection narrows the live lines to what the tab allows, each wrapped as a row of
    // its own. Voided candidates skip this filter, and so does the toggle above.
    if (!live.isEmpty()) {
        QList<MergedRow> rows;
        rows.reserve(live.size());
        for (const OrderItemPair& pair : live)
            rows.append(MergedRow{{pair}, pair.item, std::nullopt});
        candidates = OrderHelper::courseSelectable(rows, tab);
        if (candidates.isEmpty())
            return std::nullopt;
    }
    // Copied before candidates is moved: braced arguments are evaluated left to right, so first()
    // inside the command would read a list already moved from.
    const OrderItemEntity first = candidates.first().item;
    if (asGroup)
        return StartMultiSelectWithConstituents{tab, std::move(candidates), first};
    return StartMultiSelectFlat{tab, std::move(candidates), first};
}

}  // namespace detail

std::optional<SelectionCommand> cardTap(const OrderGroupEntity& group, const TicketCardSettings& settings,
                                        const OrderSelectionManagerState& selection) {
    // Guards last() here and in categoryItems().
    if (group.orders.isEmpty())
        return std::nullopt;
    const OrderEntity& last = group.orders.last();
    if (ticketCardTraits(settings.variant).cardTapOffWhenVoid) {
        // A group is judged by the status on its last ticket's bistro group, and passes if that is
        // missing. A plain ticket is stopped only at voidNoticed; a voided one goes on to the
        // steps below.
        if (group.bistroGroupId) {
            if (last->bistroGroup && detail::isVoidStatus(last->bistroGroup->status))
                return std::nullopt;
        } else if (last->status == OrderStatus::voidNoticed) {
            return std::nullopt;
        }
    }
    if (std::optional<SelectionCommand> multi = detail::categoryItems(group, settings, selection))
        return multi;
    if (group.bistroGroupId)
        return Select{.type = OrderSelectionType::bistroGroup, .selectedGroup = group};
    return Select{.type = OrderSelectionType::order, .selectedOrder = last};
}

bool headerTakesDoubleTap(const OrderGroupEntity& group, const TicketCardSettings& settings) {
    if (group.orders.isEmpty())
        return false;
    const OrderEntity& last = group.orders.last();
    if (ticketCardTraits(settings.variant).doubleTapOnlyWhenOffered) {
        // The pick-up rule refuses void tickets itself; the detail button is offered on any card.
        const ActionRowSettings offer{.onlineOrderTracking = settings.onlineOrderTracking,
                                      .pickUpAutoUpdate = settings.pickUpAutoUpdate};
        // Either condition is enough: the pick-up stage is considered only without a group id,
        // while the detail button setting counts for groups as well.
        return (!group.bistroGroupId && offeredPickUpStage(last, offer).has_value()) || settings.showTicketDetailButton;
    }
    // When the last ticket has a bistro group, the group's status decides and the ticket's own is
    // not looked at.
    return last->bistroGroup ? !detail::isVoidStatus(last->bistroGroup->status) : !detail::isVoidStatus(last->status);
}

std::optional<SelectionCommand> headerDoubleTap(const OrderGroupEntity& group, const TicketCardSettings& settings) {
    // This also refuses an empty group, so last() below has an element.
    if (!headerTakesDoubleTap(group, settings))
        return std::nullopt;
    const OrderEntity& last = group.orders.last();
    if (group.bistroGroupId)
        return Select{.type = OrderSelectionType::bistroGroup, .selectedGroup = group, .ticketActionsOnly = true};
    // ticketActionsOnly sets this command apart from the plain Select that cardTap() falls back
    // to.
    return Select{.type = OrderSelectionType::order, .selectedOrder = last, .ticketActionsOnly = true};
}

std::optional<SelectionCommand> rowTap(const TicketCardRowTap& row, const OrderSelectionManagerState& selection,
                                       const std::optional<SelectedCategoryType>& tab) {
    const OrderEntity& ticket = row.ticket;
    const OrderItemEntity& item = row.item;
    // Bistro is tested before flat throughout, so a row with both sets of constituents acts as a
    // bistro row. The dereferences below rely on isBistroRow() being true only when
    // bistroConstituents is set.
    const bool bistroRow = row.isBistroRow();
    const bool flatRow = row.flatConstituents.has_value();
    const bool multi = detail::isMulti(selection);

    const bool ticketVoided = OrderExtension::isTicketVoided(ticket)
                              || (row.voidNoticedAsVoided && ticket->status == OrderStatus::voidNoticed);
    // Comes before the row's own checks, so outside a multi-selection any row of a voided ticket
    // selects the ticket, even a voided line that is done. Bistro rows are exempt.
    if (!bistroRow && ticketVoided && !multi)
        return Select{.type = OrderSelectionType::order, .selectedOrder = ticket};
    if (row.isVoidedRow() && item.status == OrderItemStatus::done)
        return std::nullopt;
    // An inert row never joins a multi-selection. Outside one, its override wins over selecting
    // the single line.
    if (row.isInert()) {
        if (multi)
            return std::nullopt;
        if (row.onTapOverride)
            return row.onTapOverride;
        return Select{.type = OrderSelectionType::orderItem, .selectedOrder = ticket, .selectedOrderItem = item};
    }
    if (!multi) {
        if (bistroRow)
            return StartMultiSelectWithConstituents{tab, *row.bistroConstituents, item};
        if (flatRow)
            return StartMultiSelectFlat{tab, *row.flatConstituents, item};
        return StartMultiSelect{tab, item, ticket};
    }
    // The toggles mirror the start commands above, kind for kind, but take no tab.
    if (bistroRow)
        return ToggleBistroFlatItemInMultiSelect{*row.bistroConstituents};
    if (flatRow)
        return ToggleFlatItemInMultiSelect{*row.flatConstituents};
    return ToggleItemInMultiSelect{item, ticket};
}

std::optional<SelectionCommand> courseHeaderTap(const TicketCardRowTap& course,
                                                const OrderSelectionManagerState& selection,
                                                const std::optional<SelectedCategoryType>& tab) {
    const bool multi = detail::isMulti(selection);
    const QList<OrderItemPair>& constituents = course.courseConstituents;
    if (course.bistroCourse) {
        // A bistro course has no voided-ticket rule, and acts only on a card with a group id.
        if (constituents.isEmpty() || !course.bistroGroupId)
            return std::nullopt;
        if (multi)
            return ToggleConstituentsInMultiSelect{constituents};
        return StartMultiSelectWithConstituents{tab, constituents, constituents.first().item};
    }
    const bool ticketVoided = OrderExtension::isTicketVoided(course.ticket)
                              || (course.voidNoticedAsVoided && course.ticket->status == OrderStatus::voidNoticed);
    // Tested before the empty check, so a voided ticket can be selected even from a course without
    // constituents.
    if (ticketVoided && !multi)
        return Select{.type = OrderSelectionType::order, .selectedOrder = course.ticket};
    // first() below needs at least one constituent.
    if (constituents.isEmpty())
        return std::nullopt;
    if (multi)
        return ToggleConstituentsInMultiSelect{constituents};
    return StartMultiSelectFlat{tab, constituents, constituents.first().item};
}

}  // namespace kds::TicketCardTaps
