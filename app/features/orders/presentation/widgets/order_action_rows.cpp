/*
 * Decides which buttons the action row offers for a selection and which command each one stands
 * for; it runs none of them. actionRowFor picks the builder by the selection type, and the builder
 * picks stage buttons by status, with voided and void-noticed subjects handled apart. Pick-up,
 * note and assignment buttons follow where the mode, the settings and the ticket allow them.
 * assignmentTargetOf and previousNoteKeys must stay in step with the builders, since the presenter
 * uses them to mark a button busy and to learn whether UNDO TEXT applies.
 */
#include "features/orders/presentation/widgets/order_action_rows.h"

#include "core/extensions/order_extension.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "features/orders/presentation/helpers/order_board_rules.h"

#include <QSet>

namespace kds {

namespace {

// False without a mode, so a row built while no board is loaded is treated as outside the history.
bool isHistory(const ActionRowInput& input) {
    return input.mode == SelectedCategoryType::recentOrders;
}

ActionButtonPlan stageLook(const QString& label, RowCommand command) {
    return ActionButtonPlan{.label = label, .look = ActionButtonLook::stage, .command = std::move(command)};
}

ActionButtonPlan managementLook(const QString& label, RowCommand command) {
    return ActionButtonPlan{.label = label, .look = ActionButtonLook::management, .command = std::move(command)};
}

// For commands that find their ticket, item or group in the row itself; the action and pairs
// fields keep their defaults.
RowCommand plainCommand(RowCommandKind kind) {
    return RowCommand{.kind = kind};
}

RowCommand orderTapCommand(OrderAction action) {
    return RowCommand{.kind = RowCommandKind::orderTap, .orderAction = action};
}

RowCommand itemTapCommand(OrderAction action) {
    return RowCommand{.kind = RowCommandKind::itemTap, .orderAction = action};
}

RowCommand groupTapCommand(OrderBistroGroupAction action) {
    return RowCommand{.kind = RowCommandKind::groupTap, .groupAction = action};
}

// The lines travel in the command, so a tap changes the lines chosen when the row was built.
RowCommand itemsStageCommand(StageAction action, QList<OrderItemPair> pairs) {
    return RowCommand{.kind = RowCommandKind::itemsStage, .stageAction = action, .pairs = std::move(pairs)};
}

RowCommand pairsCommand(RowCommandKind kind, QList<OrderItemPair> pairs) {
    return RowCommand{.kind = kind, .pairs = std::move(pairs)};
}

bool isTicketVoidNoticed(const OrderEntity& ticket) {
    return ticket->status == OrderStatus::voidNoticed;
}

// Either the line or its whole ticket can carry the notice.
bool isPairNoticed(const OrderItemPair& pair) {
    return pair.item.status == OrderItemStatus::voidNoticed || isTicketVoidNoticed(pair.order);
}

// The last ticket speaks for the group, as it does in bistroGroupActionRow. No tickets, or a last
// ticket without group data, gives no status.
std::optional<OrderBistroGroupStatus> lastTicketGroupStatus(const OrderGroupEntity& group) {
    if (group.orders.isEmpty() || !group.orders.last()->bistroGroup) {
        return std::nullopt;
    }
    return group.orders.last()->bistroGroup->status;
}

// Also true for a group without tickets, as std::all_of is on an empty range.
bool everyTicketVoided(const OrderGroupEntity& group) {
    return std::all_of(group.orders.cbegin(), group.orders.cend(),
                       [](const OrderEntity& ticket) { return ticket->status == OrderStatus::voided; });
}

// Every item of each bistro ticket of the list that meets the predicate, once per ticket;
// the list itself when none does.
template <class Predicate>
QList<OrderItemPair> expandBistroTicketItems(const QList<OrderItemPair>& pairs, Predicate predicate) {
    QList<OrderItemPair> result;
    // With two selected lines of one matching ticket that has four items, the first pair adds all
    // four and the second is skipped through this set, so the result holds four pairs, not two or
    // eight.
    QSet<qint64> seen;
    for (const OrderItemPair& pair : pairs) {
        const OrderEntity& ticket = pair.order;
        // A ticket without an id could not be recorded in seen, so it is passed over like one that
        // does not match.
        if (!ticket->bistroGroup || !predicate(ticket) || !ticket->id || seen.contains(*ticket->id)) {
            continue;
        }
        seen.insert(*ticket->id);
        for (const OrderItemEntity& item : ticket->orderItems) {
            result.append(OrderItemPair{item, ticket});
        }
    }
    return result.isEmpty() ? pairs : result;
}

// Ticket 7 gives "order-7"; the prefix keeps it apart from group 7. Tickets without an id share
// "order-0".
QString ticketTarget(const OrderEntity& ticket) {
    return QStringLiteral("order-") + QString::number(ticket->id.value_or(0));
}

// Same scheme for groups: group 12 gives "bistro-12".
QString groupTarget(const OrderGroupEntity& group) {
    return QStringLiteral("bistro-") + QString::number(group.bistroGroupId.value_or(0));
}

// The assignment button for `ticket` on the row of `target`, busy while a table or stick
// change started on that target is awaited.
ActionButtonPlan pendingAssignment(const QString& target, const OrderEntity& ticket, const ActionRowInput& input) {
    // assignmentButton knows nothing of awaited changes, so busy is set here. target is passed
    // apart from ticket because a group row takes its wording from the last ticket but waits on
    // the group.
    ActionButtonPlan assign = assignmentButton(ticket, input.settings);
    assign.busy = std::any_of(input.pending.cbegin(), input.pending.cend(),
                              [&](const PendingAssignment& pending) { return pending.target == target; });
    return assign;
}

// The ticket's ADD TEXT, assignment and UNDO TEXT, outside the history mode only.
void appendTicketManagement(QList<ActionButtonPlan>& buttons, const OrderEntity& ticket, const ActionRowInput& input) {
    if (isHistory(input)) {
        return;
    }
    buttons.append(managementLook(ActionRowLabels::addText, plainCommand(RowCommandKind::orderAddText)));
    if (isAssignmentEligible(ticket, input.mode, input.settings)) {
        buttons.append(pendingAssignment(ticketTarget(ticket), ticket, input));
    }
    if (input.hasPreviousNote) {
        buttons.append(managementLook(ActionRowLabels::undoText, plainCommand(RowCommandKind::orderUndoText)));
    }
}

void appendPickUp(QList<ActionButtonPlan>& buttons, const OrderEntity& ticket, const ActionRowInput& input) {
    // The mode is not asked, so a ticket in the history keeps its pick-up button while a stage is
    // still open.
    if (const std::optional<PickUpStage> offered = offeredPickUpStage(ticket, input.settings)) {
        buttons.append(stageLook(pickUpStageLabel(*offered),
                                 RowCommand{.kind = RowCommandKind::pickUpStage, .pickUpStage = *offered}));
    }
}

}  // namespace

// A line counts as voided through either of its two flags or through its ticket's status.
// Void-noticed is not tested here; itemActionRow asks for that first.
bool isPairVoided(const OrderItemEntity& item, const OrderEntity& ticket) {
    return item.isVoid || item.isOrderVoided || ticket->status == OrderStatus::voided;
}

// Keeps the order of pairs. An empty result makes itemListActionRow take its void branch.
QList<OrderItemPair> livePairs(const QList<OrderItemPair>& pairs) {
    QList<OrderItemPair> live;
    for (const OrderItemPair& pair : pairs) {
        if (!isPairVoided(pair.item, pair.order)) {
            live.append(pair);
        }
    }
    return live;
}

// Offers the next open step only, read from which timestamps are set. With pickUpPreparingAt set
// and the other two missing the result is ready; with all three set nothing is left to offer.
std::optional<PickUpStage> offeredPickUpStage(const OrderEntity& ticket, const ActionRowSettings& settings) {
    if (ticket->type != OrderType::takeawayOnline) {
        return std::nullopt;
    }
    if (OrderExtension::isTicketVoided(ticket) || isTicketVoidNoticed(ticket) || !settings.onlineOrderTracking) {
        return std::nullopt;
    }
    // With automatic updates the first two steps are not offered by hand: closed is offered once
    // pickUpReadyAt is set, and before that there is no button.
    if (settings.pickUpAutoUpdate) {
        if (ticket->pickUpReadyAt && !ticket->pickUpClosedAt) {
            return PickUpStage::closed;
        }
        return std::nullopt;
    }
    if (!ticket->pickUpPreparingAt) {
        return PickUpStage::preparing;
    }
    if (!ticket->pickUpReadyAt) {
        return PickUpStage::ready;
    }
    if (!ticket->pickUpClosedAt) {
        return PickUpStage::closed;
    }
    return std::nullopt;
}

QString pickUpStageLabel(PickUpStage stage) {
    switch (stage) {
    case PickUpStage::preparing:
        return QStringLiteral("PREPARING");
    case PickUpStage::ready:
        return QStringLiteral("READY TO PICKUP");
    case PickUpStage::closed:
        // Leaves the switch for the return below, so the function returns a label without needing
        // a default case.
        break;
    }
    return QStringLiteral("CLOSED");
}

// The setting and the history mode rule assignment out for any ticket. After that, a ticket that
// already has a table or stick qualifies whatever its type, and one with neither must be of one of
// the four types below. So a takeawayOnline ticket qualifies only if it already has a table or
// stick.
bool isAssignmentEligible(const OrderEntity& ticket, const std::optional<SelectedCategoryType>& mode,
                          const ActionRowSettings& settings) {
    if (!settings.allowEditTable || mode == SelectedCategoryType::recentOrders) {
        return false;
    }
    if (ticket->fkTable || ticket.isTableStick()) {
        return true;
    }
    return ticket->type == OrderType::dinein || ticket->type == OrderType::dineinOnline
           || ticket->type == OrderType::tableOrder || ticket->type == OrderType::kioskDineIn;
}

// Wording for the menu entry and, in capitals, for the dialog title. The table is tested before
// the stick, so a ticket with a table reads "Change Table" whatever isTableStick answers.
QString tableActionLabel(const OrderEntity& ticket) {
    if (ticket->fkTable) {
        return QStringLiteral("Change Table");
    }
    return ticket.isTableStick() ? QStringLiteral("Change to Table") : QStringLiteral("Assign Table");
}

// Counterpart of tableActionLabel with the same order of tests, so the two entries of one menu
// always describe the same situation.
QString stickActionLabel(const OrderEntity& ticket) {
    if (ticket->fkTable) {
        return QStringLiteral("Change to Stick");
    }
    return ticket.isTableStick() ? QStringLiteral("Change Stick") : QStringLiteral("Assign Stick");
}

ActionButtonPlan assignmentButton(const OrderEntity& ticket, const ActionRowSettings& settings) {
    ActionButtonPlan plan{.look = ActionButtonLook::management};
    // Without the stick setting there is no menu and the button opens one dialog directly. That is
    // the table dialog, except for a ticket that already has a stick, which can still change it.
    if (!settings.usingStickTable) {
        if (ticket.isTableStick()) {
            plan.label = QStringLiteral("CHANGE STICK");
            plan.command = plainCommand(RowCommandKind::stickAction);
        } else {
            plan.label = ticket->fkTable ? QStringLiteral("CHANGE TABLE") : QStringLiteral("ASSIGN TABLE");
            plan.command = plainCommand(RowCommandKind::tableAction);
        }
        return plan;
    }
    if (ticket->fkTable) {
        plan.label = QStringLiteral("CHANGE TABLE");
    } else {
        plan.label = ticket.isTableStick() ? QStringLiteral("CHANGE STICK") : QStringLiteral("ASSIGN");
    }
    plan.command = plainCommand(RowCommandKind::assignMenu);
    // Must stay in the order chooseMenuEntry expects: table at 0, stick at 1. For a ticket on a
    // table the button reads CHANGE TABLE and its entries "Change Table" and "Change to Stick".
    plan.menuEntries = {tableActionLabel(ticket), stickActionLabel(ticket)};
    return plan;
}

// Buttons are appended in display order, so the order of the calls below is the order on the bar.
// row.ticket must be set, since BoardRowActions skips a ticket command without it.
ActionRowPlan ticketActionRow(const OrderEntity& ticket, bool ticketActionsOnly, const ActionRowInput& input) {
    ActionRowPlan row;
    row.ticket = ticket;
    row.detail = input.settings.showTicketDetailButton;
    QList<ActionButtonPlan>& b = row.buttons;
    const auto revert = [&](OrderAction action) {
        b.append(stageLook(ActionRowLabels::revert, orderTapCommand(action)));
    };
    const auto stageButton = [&](const QString& label, OrderAction action) {
        b.append(stageLook(label, orderTapCommand(action)));
    };
    // Comes before the void and status checks, so a selection limited to ticket actions gets no
    // stage, REVERT or NOTICE button, whatever the ticket's status.
    if (ticketActionsOnly) {
        appendPickUp(b, ticket, input);
        appendTicketManagement(b, ticket, input);
        return row;
    }
    // Asked before the voided test, so that a ticket whose void is already noticed gets REVERT and
    // is not offered NOTICE again.
    if (isTicketVoidNoticed(ticket)) {
        b.append(stageLook(ActionRowLabels::revert, plainCommand(RowCommandKind::orderRevert)));
        return row;
    }
    if (OrderExtension::isTicketVoided(ticket)) {
        stageButton(ActionRowLabels::notice, OrderAction::voidNoticed);
        return row;
    }
    // A ticket without a status counts as process and gets the four stage buttons of the default
    // case.
    switch (ticket->status.value_or(OrderStatus::process)) {
    case OrderStatus::hold:
        revert(OrderAction::revertHold);
        break;
    case OrderStatus::ready:
        revert(OrderAction::revertReady);
        stageButton(ActionRowLabels::done, OrderAction::done);
        stageButton(ActionRowLabels::hold, OrderAction::hold);
        break;
    case OrderStatus::cook:
        revert(OrderAction::revertCook);
        stageButton(ActionRowLabels::ready, OrderAction::ready);
        stageButton(ActionRowLabels::done, OrderAction::done);
        stageButton(ActionRowLabels::hold, OrderAction::hold);
        break;
    // Done is taken back by orderRevert, not by an orderTap with a revert action as in the cases
    // above. The early return leaves out notes and assignment, so pick-up has to be added here.
    case OrderStatus::done:
        b.append(stageLook(ActionRowLabels::revert, plainCommand(RowCommandKind::orderRevert)));
        appendPickUp(b, ticket, input);
        return row;
    default:
        stageButton(ActionRowLabels::cook, OrderAction::cook);
        stageButton(ActionRowLabels::ready, OrderAction::ready);
        stageButton(ActionRowLabels::done, OrderAction::done);
        stageButton(ActionRowLabels::hold, OrderAction::hold);
        break;
    }
    appendPickUp(b, ticket, input);
    appendTicketManagement(b, ticket, input);
    return row;
}

// row.item marks this as a line's row: item commands need it along with the ticket, and
// assignmentTargetOf gives no target because of it. The line's own status picks the stage buttons;
// the ticket's status matters only for voids.
ActionRowPlan itemActionRow(const OrderItemEntity& item, const OrderEntity& ticket, const ActionRowInput& input) {
    ActionRowPlan row;
    row.ticket = ticket;
    row.item = item;
    QList<ActionButtonPlan>& b = row.buttons;
    const auto tap = [&](const QString& label, OrderAction action) {
        b.append(stageLook(label, itemTapCommand(action)));
    };
    // ADD TEXT uses the list command with a single pair, so one line and several share a dialog,
    // while UNDO TEXT takes its line from the row.
    const auto notes = [&] {
        b.append(managementLook(ActionRowLabels::addText,
                                pairsCommand(RowCommandKind::itemsAddText, {OrderItemPair{item, ticket}})));
        if (input.hasPreviousNote) {
            b.append(managementLook(ActionRowLabels::undoText, plainCommand(RowCommandKind::itemUndoText)));
        }
    };
    // Must come before isPairVoided: a noticed line that still has a void flag would otherwise be
    // offered NOTICE again.
    if (item.status == OrderItemStatus::voidNoticed || isTicketVoidNoticed(ticket)) {
        // REVERT takes back the line's own void notice or done mark; a line of a void-noticed
        // ticket with neither has nothing it could take back, so it is offered nothing (its
        // ticket's notice is reverted on the ticket).
        if (item.status == OrderItemStatus::voidNoticed || item.status == OrderItemStatus::done) {
            b.append(stageLook(ActionRowLabels::revert, plainCommand(RowCommandKind::itemRevert)));
        }
        return row;
    }
    // NOTICE is the only step for a voided line, so the stages and notes below are skipped.
    if (isPairVoided(item, ticket)) {
        tap(ActionRowLabels::notice, OrderAction::voidNoticed);
        return row;
    }
    // HOLD appears only in the default case; a line in cook or ready does not offer it, unlike a
    // whole ticket in the same status.
    switch (item.status) {
    case OrderItemStatus::hold:
        tap(ActionRowLabels::revert, OrderAction::revertHold);
        break;
    case OrderItemStatus::ready:
        tap(ActionRowLabels::revert, OrderAction::revertReady);
        tap(ActionRowLabels::done, OrderAction::done);
        break;
    case OrderItemStatus::cook:
        tap(ActionRowLabels::revert, OrderAction::revertCook);
        tap(ActionRowLabels::ready, OrderAction::ready);
        tap(ActionRowLabels::done, OrderAction::done);
        break;
    // Returns before notes, so a done line offers REVERT alone.
    case OrderItemStatus::done:
        b.append(stageLook(ActionRowLabels::revert, plainCommand(RowCommandKind::itemRevert)));
        return row;
    default:
        tap(ActionRowLabels::cook, OrderAction::cook);
        tap(ActionRowLabels::ready, OrderAction::ready);
        tap(ActionRowLabels::done, OrderAction::done);
        tap(ActionRowLabels::hold, OrderAction::hold);
        break;
    }
    notes();
    return row;
}

// pairs may mix live and voided lines. Stage and note commands carry the live ones only: of three
// lines with one voided, two are sent. Voided lines decide the row only when no live one is left.
ActionRowPlan itemListActionRow(const QList<OrderItemPair>& pairs, const std::optional<OrderGroupEntity>& group,
                                bool multi, const ActionRowInput& input) {
    ActionRowPlan row;
    row.group = group;
    QList<ActionButtonPlan>& b = row.buttons;
    const QList<OrderItemPair> live = livePairs(pairs);
    const auto stageOnLive = [&](const QString& label, StageAction action) {
        b.append(stageLook(label, itemsStageCommand(action, live)));
    };
    // everyMode keeps the notes in the history mode too. Ready lines and multi-selections of mixed
    // status pass true, the other calls false.
    const auto notes = [&](bool everyMode) {
        if (!everyMode && isHistory(input)) {
            return;
        }
        b.append(managementLook(ActionRowLabels::addText, pairsCommand(RowCommandKind::itemsAddText, live)));
        if (input.hasPreviousNote) {
            b.append(managementLook(ActionRowLabels::undoText, pairsCommand(RowCommandKind::itemsUndoText, live)));
        }
    };

    // With no live line, the row has a single button: REVERT if the void is already noticed, else
    // NOTICE.
    if (live.isEmpty()) {
        const bool groupNoticed = group && lastTicketGroupStatus(*group) == OrderBistroGroupStatus::voidNoticed;
        // The emptiness test is needed because std::all_of is true for an empty list.
        const bool allNoticed =
            !pairs.isEmpty()
            && std::all_of(pairs.cbegin(), pairs.cend(), [](const OrderItemPair& pair) { return isPairNoticed(pair); });
        // A group command needs the group's id; without one the lines are handled one by one, even
        // if the group's status would allow a group command.
        const bool wholeGroup = group && group->bistroGroupId;
        if (groupNoticed || allNoticed) {
            if (wholeGroup && groupNoticed) {
                b.append(stageLook(ActionRowLabels::revert, plainCommand(RowCommandKind::groupRevert)));
            } else {
                // Where the ticket itself is void-noticed, the selected lines are widened to all
                // its items, as the notice belongs to the ticket and not to one line. Lines
                // noticed on their own are sent as they are when no such bistro ticket is among
                // them.
                b.append(stageLook(ActionRowLabels::revert,
                                   itemsStageCommand(StageAction::revertMarkVoidNoticed,
                                                     expandBistroTicketItems(pairs, [](const OrderEntity& ticket) {
                                                         return isTicketVoidNoticed(ticket);
                                                     }))));
            }
        } else if (wholeGroup && everyTicketVoided(*group)) {
            // One command covers the group only when all its tickets are voided; if one is not,
            // NOTICE goes to the lines instead.
            b.append(stageLook(ActionRowLabels::notice, groupTapCommand(OrderBistroGroupAction::voidNoticed)));
        } else {
            // Widened in the same way as for REVERT, here for tickets whose status is voided.
            b.append(stageLook(ActionRowLabels::notice,
                               itemsStageCommand(StageAction::markVoidNoticed,
                                                 expandBistroTicketItems(pairs, [](const OrderEntity& ticket) {
                                                     return ticket->status == OrderStatus::voided;
                                                 }))));
        }
        return row;
    }

    if (multi) {
        // Collects the distinct statuses of the live lines. Lines in cook and ready give two, and
        // then only DONE is offered with the notes, since REVERT and the next stage would differ
        // per line. Equal statuses go on to the switch below.
        QSet<int> statuses;
        for (const OrderItemPair& pair : live) {
            statuses.insert(static_cast<int>(pair.item.status));
        }
        if (statuses.size() > 1) {
            stageOnLive(ActionRowLabels::done, StageAction::markDone);
            notes(true);
            return row;
        }
    }

    // live is not empty here, so first() is valid. The first status seeds the merge, and the loop
    // folds in each line's status to get the one that picks the buttons.
    OrderItemStatus status = live.first().item.status;
    for (const OrderItemPair& pair : live) {
        status = OrderHelper::mergeItemStatus(status, pair.item.status);
    }
    switch (status) {
    case OrderItemStatus::hold:
        stageOnLive(ActionRowLabels::revert, StageAction::revertMarkHold);
        notes(false);
        break;
    case OrderItemStatus::ready:
        stageOnLive(ActionRowLabels::revert, StageAction::revertMarkReady);
        stageOnLive(ActionRowLabels::done, StageAction::markDone);
        notes(true);
        break;
    case OrderItemStatus::cook:
        stageOnLive(ActionRowLabels::revert, StageAction::revertMarkCook);
        stageOnLive(ActionRowLabels::ready, StageAction::markReady);
        stageOnLive(ActionRowLabels::done, StageAction::markDone);
        notes(false);
        break;
    case OrderItemStatus::done: {
        // REVERT takes only lines that are themselves done, whatever else the merged status
        // covers: of three lines with two done, two are sent. If none is, all live lines go
        // instead. Notes are not offered for this status.
        QList<OrderItemPair> done;
        for (const OrderItemPair& pair : live) {
            if (pair.item.status == OrderItemStatus::done) {
                done.append(pair);
            }
        }
        b.append(stageLook(ActionRowLabels::revert,
                           itemsStageCommand(StageAction::revertMarkDone, done.isEmpty() ? live : done)));
        break;
    }
    default:
        stageOnLive(ActionRowLabels::cook, StageAction::markCook);
        stageOnLive(ActionRowLabels::ready, StageAction::markReady);
        stageOnLive(ActionRowLabels::done, StageAction::markDone);
        stageOnLive(ActionRowLabels::hold, StageAction::markHold);
        notes(false);
        break;
    }
    return row;
}

// Stage commands address the group as a whole, and the last ticket stands in where a ticket is
// needed: for the status, the detail and the assignment. The row has no note buttons, which is why
// previousNoteKeys gives no keys for this selection.
ActionRowPlan bistroGroupActionRow(const OrderGroupEntity& group, bool ticketActionsOnly, const ActionRowInput& input) {
    ActionRowPlan row;
    // Without a last ticket that carries group data there is no status to build from; the row
    // stays without buttons, group and ticket.
    if (group.orders.isEmpty() || !group.orders.last()->bistroGroup) {
        return row;
    }
    const OrderEntity& last = group.orders.last();
    // Both are needed: the group makes a table or stick change address the group, and
    // BoardRowActions opens those dialogs and the detail only when a ticket is present.
    row.group = group;
    row.ticket = last;
    row.detail = input.settings.showTicketDetailButton;
    QList<ActionButtonPlan>& b = row.buttons;
    const auto tap = [&](const QString& label, OrderBistroGroupAction action) {
        b.append(stageLook(label, groupTapCommand(action)));
    };
    // Busy is judged by the group's target, not by the last ticket's, to match what
    // assignmentTargetOf gives for this row.
    const auto assignment = [&] {
        if (!isHistory(input) && isAssignmentEligible(last, input.mode, input.settings)) {
            b.append(pendingAssignment(groupTarget(group), last, input));
        }
    };
    const std::optional<OrderBistroGroupStatus> status = last->bistroGroup->status;
    // A voided or noticed group gets no stage, REVERT or NOTICE button from this row, only the
    // assignment button if the last ticket qualifies.
    if (ticketActionsOnly || status == OrderBistroGroupStatus::voidNoticed
        || status == OrderBistroGroupStatus::voided) {
        assignment();
        return row;
    }
    // Tested before everyTicketVoided, so a held group offers REVERT even when all its tickets are
    // voided.
    if (status == OrderBistroGroupStatus::hold) {
        tap(ActionRowLabels::revert, OrderBistroGroupAction::revertHold);
        assignment();
        return row;
    }
    // Reached when the tickets are all voided although the group's own status says neither voided
    // nor noticed.
    if (everyTicketVoided(group)) {
        tap(ActionRowLabels::notice, OrderBistroGroupAction::voidNoticed);
        return row;
    }
    // A missing status counts as process and falls to the default case.
    switch (status.value_or(OrderBistroGroupStatus::process)) {
    case OrderBistroGroupStatus::ready:
        tap(ActionRowLabels::revert, OrderBistroGroupAction::revertReady);
        tap(ActionRowLabels::done, OrderBistroGroupAction::done);
        tap(ActionRowLabels::hold, OrderBistroGroupAction::hold);
        break;
    case OrderBistroGroupStatus::cook:
        tap(ActionRowLabels::revert, OrderBistroGroupAction::revertCook);
        tap(ActionRowLabels::ready, OrderBistroGroupAction::ready);
        tap(ActionRowLabels::done, OrderBistroGroupAction::done);
        tap(ActionRowLabels::hold, OrderBistroGroupAction::hold);
        break;
    // Returns before assignment, so a done group offers REVERT alone.
    case OrderBistroGroupStatus::done:
        b.append(stageLook(ActionRowLabels::revert, plainCommand(RowCommandKind::groupRevert)));
        return row;
    default:
        tap(ActionRowLabels::cook, OrderBistroGroupAction::cook);
        tap(ActionRowLabels::ready, OrderBistroGroupAction::ready);
        tap(ActionRowLabels::done, OrderBistroGroupAction::done);
        tap(ActionRowLabels::hold, OrderBistroGroupAction::hold);
        break;
    }
    assignment();
    return row;
}

// Must give the string that pendingAssignment compares for the same row, or an awaited change
// would not find its button. The group is asked before the ticket because a group row carries
// both: group 12 with last ticket 40 gives "bistro-12", not "order-40".
QString assignmentTargetOf(const ActionRowPlan& row) {
    if (row.item) {
        return {};
    }
    if (row.group) {
        return groupTarget(*row.group);
    }
    return row.ticket ? ticketTarget(*row.ticket) : QString();
}

// A selection whose type lacks the parts it needs breaks out of the switch and gives an empty row,
// the same as a selection without a type.
ActionRowPlan actionRowFor(const OrderSelectionManagerState& selection, const ActionRowInput& input) {
    if (!selection.orderSelectionType) {
        return {};
    }
    switch (*selection.orderSelectionType) {
    case OrderSelectionType::order:
        if (selection.selectedOrder) {
            return ticketActionRow(*selection.selectedOrder, selection.ticketActionsOnly, input);
        }
        break;
    case OrderSelectionType::orderItem:
        if (selection.selectedOrderItem && selection.selectedOrder) {
            return itemActionRow(*selection.selectedOrderItem, *selection.selectedOrder, input);
        }
        break;
    case OrderSelectionType::bistroGroup:
        if (selection.selectedGroup) {
            return bistroGroupActionRow(*selection.selectedGroup, selection.ticketActionsOnly, input);
        }
        break;
    // Passes the group on so that a void notice can address it as a whole; flat and multi-selected
    // lines come without a group and are handled by line.
    case OrderSelectionType::bistroGroupItem:
        if (selection.selectedOrderItem && selection.selectedGroup && selection.selectedOrderItems) {
            return itemListActionRow(*selection.selectedOrderItems, selection.selectedGroup, false, input);
        }
        break;
    case OrderSelectionType::flatItem:
        if (selection.selectedOrderItem && selection.selectedOrderItems) {
            return itemListActionRow(*selection.selectedOrderItems, std::nullopt, false, input);
        }
        break;
    // The one case that passes multi as true, which lets lines of mixed status collapse to DONE
    // instead of being merged into one status.
    case OrderSelectionType::multiItem:
        if (selection.selectedOrderItems && !selection.selectedOrderItems->isEmpty()) {
            return itemListActionRow(*selection.selectedOrderItems, std::nullopt, true, input);
        }
        break;
    case OrderSelectionType::fineDiningCourse:
        break;
    }
    return {};
}

// The keys whose presence in the note history brings up UNDO TEXT. The presenter's lookup stops at
// the first hit, so one line with a stored note is enough for the whole list.
QList<QString> previousNoteKeys(const OrderSelectionManagerState& selection) {
    if (!selection.orderSelectionType) {
        return {};
    }
    switch (*selection.orderSelectionType) {
    case OrderSelectionType::order:
        if (selection.selectedOrder) {
            return {OrderNoteHistory::orderKey(selection.selectedOrder->fields().id)};
        }
        break;
    case OrderSelectionType::orderItem:
        if (selection.selectedOrderItem && selection.selectedOrder) {
            return {OrderNoteHistory::itemKey(selection.selectedOrderItem->id)};
        }
        break;
    case OrderSelectionType::bistroGroupItem:
    case OrderSelectionType::flatItem:
    case OrderSelectionType::multiItem:
        if (selection.selectedOrderItems) {
            QList<QString> keys;
            // Voided lines are left out because itemListActionRow sends UNDO TEXT for live lines
            // only; their keys could bring up the button for lines it does not cover.
            for (const OrderItemPair& pair : livePairs(*selection.selectedOrderItems)) {
                keys.append(OrderNoteHistory::itemKey(pair.item.id));
            }
            return keys;
        }
        break;
    // Neither type leads to a row with note buttons, so there is nothing to look up.
    case OrderSelectionType::bistroGroup:
    case OrderSelectionType::fineDiningCourse:
        break;
    }
    return {};
}

}  // namespace kds
