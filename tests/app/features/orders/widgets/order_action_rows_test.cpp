// The action rows as tables: which buttons a selection gets, in order, with their looks
// and the command each tap runs.

#include "features/orders/presentation/widgets/order_action_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace kds {
namespace {

using Labels = QList<QString>;

Labels labelsOf(const ActionRowPlan& row) {
    Labels labels;
    for (const ActionButtonPlan& button : row.buttons) {
        labels.append(button.label);
    }
    return labels;
}

// Turns a row into one readable line for failure messages, such as "REVERT, DONE".
std::string show(const Labels& labels) {
    return labels.join(QStringLiteral(", ")).toStdString();
}

// Take-away and without a table, which keeps the assignment button away even when table edits are
// allowed. Tests that want the button set a table or the dine-in type. There are no lines either
// until a test adds them.
OrderEntity ticket(qint64 id, OrderStatus status) {
    OrderEntity order;
    order.edit().id = id;
    order.edit().dailyNumber = QString::number(id);
    order.edit().status = status;
    order.edit().type = OrderType::takeaway;
    return order;
}

OrderItemEntity item(qint64 id, OrderItemStatus status) {
    OrderItemEntity line;
    line.id = id;
    line.quantity = 1;
    line.menuName = QStringLiteral("Soup");
    line.status = status;
    return line;
}

// Settings stay at their defaults, with table edits off and no detail flag, so a row built from
// this input shows neither unless the test changes settings afterwards.
ActionRowInput inMode(std::optional<SelectedCategoryType> mode, bool hasPreviousNote = false) {
    return ActionRowInput{.mode = mode, .hasPreviousNote = hasPreviousNote};
}

constexpr auto current = SelectedCategoryType::currentOrders;
constexpr auto history = SelectedCategoryType::recentOrders;

// Stage buttons come first and note buttons last. ADD TEXT goes with open tickets outside history,
// and UNDO TEXT needs a stored note as well. Done, void-noticed and voided tickets get no note
// button even where a note is stored.
TEST(TicketActionRow, LinesByStatusModeAndTicketActionsOnly) {
    OrderEntity voidedByItem = ticket(5, OrderStatus::process);
    OrderItemEntity voidedLine = item(51, OrderItemStatus::notdone);
    // The ticket's own status stays process, so the flag on its line is what turns COOK, READY,
    // DONE, HOLD, ADD TEXT into a lone NOTICE.
    voidedLine.isOrderVoided = true;
    voidedByItem.edit().orderItems = {voidedLine};

    struct Case {
        const char* name;
        OrderEntity order;
        bool actionsOnly;
        std::optional<SelectedCategoryType> mode;
        bool previousNote;
        Labels expected;
    };
    // With ticket actions only, the stage buttons go and the note buttons stay. In history those
    // go as well, so the last case ends with an empty row.
    const QList<Case> cases = {
        {"process",
         ticket(1, OrderStatus::process),
         false,
         current,
         false,
         {"COOK", "READY", "DONE", "HOLD", "ADD TEXT"}},
        {"cook with a stored note",
         ticket(1, OrderStatus::cook),
         false,
         current,
         true,
         {"REVERT", "READY", "DONE", "HOLD", "ADD TEXT", "UNDO TEXT"}},
        {"ready", ticket(1, OrderStatus::ready), false, current, false, {"REVERT", "DONE", "HOLD", "ADD TEXT"}},
        {"hold", ticket(1, OrderStatus::hold), false, SelectedCategoryType::hold, false, {"REVERT", "ADD TEXT"}},
        {"done", ticket(1, OrderStatus::done), false, current, true, {"REVERT"}},
        {"void noticed", ticket(1, OrderStatus::voidNoticed), false, current, true, {"REVERT"}},
        {"voided", ticket(1, OrderStatus::voided), false, current, true, {"NOTICE"}},
        {"process with an order-voided item", voidedByItem, false, current, false, {"NOTICE"}},
        {"cook in history loses management",
         ticket(1, OrderStatus::cook),
         false,
         history,
         true,
         {"REVERT", "READY", "DONE", "HOLD"}},
        {"no mode counts as not history",
         ticket(1, OrderStatus::process),
         false,
         std::nullopt,
         false,
         {"COOK", "READY", "DONE", "HOLD", "ADD TEXT"}},
        {"ticket actions only", ticket(1, OrderStatus::cook), true, current, true, {"ADD TEXT", "UNDO TEXT"}},
        {"ticket actions only in history", ticket(1, OrderStatus::done), true, history, true, {}},
    };
    for (const Case& c : cases) {
        const ActionRowPlan row = ticketActionRow(c.order, c.actionsOnly, inMode(c.mode, c.previousNote));
        EXPECT_EQ(labelsOf(row), c.expected) << c.name << ": " << show(labelsOf(row));
    }
}

// Covers what the labels cannot show. Buttons are addressed by position, which relies on a cook
// ticket's order: REVERT, READY, DONE, HOLD, ADD TEXT.
TEST(TicketActionRow, TapsLooksAndDetail) {
    const ActionRowPlan cook = ticketActionRow(ticket(1, OrderStatus::cook), false, inMode(current));
    EXPECT_EQ(cook.buttons[0].command,
              (RowCommand{.kind = RowCommandKind::orderTap, .orderAction = OrderAction::revertCook}));
    EXPECT_EQ(cook.buttons[1].command.orderAction, OrderAction::ready);
    EXPECT_EQ(cook.buttons[0].look, ActionButtonLook::stage);
    EXPECT_EQ(cook.buttons.last().look, ActionButtonLook::management);
    EXPECT_EQ(cook.buttons.last().command.kind, RowCommandKind::orderAddText);
    EXPECT_FALSE(cook.detail);

    // REVERT is one label over several commands: a cook ticket carries revertCook, a held one
    // revertHold, and a done one has the separate kind orderRevert. Comparing labels alone would
    // miss a mix-up.
    EXPECT_EQ(ticketActionRow(ticket(1, OrderStatus::done), false, inMode(current)).buttons[0].command.kind,
              RowCommandKind::orderRevert);
    EXPECT_EQ(ticketActionRow(ticket(1, OrderStatus::hold), false, inMode(current)).buttons[0].command.orderAction,
              OrderAction::revertHold);
    EXPECT_EQ(ticketActionRow(ticket(1, OrderStatus::voided), false, inMode(current)).buttons[0].command.orderAction,
              OrderAction::voidNoticed);

    // DETAIL is a flag beside the buttons rather than a button, so it never turns up in labelsOf
    // and needs a check of its own.
    ActionRowInput withDetail = inMode(current);
    withDetail.settings.showTicketDetailButton = true;
    EXPECT_TRUE(ticketActionRow(ticket(1, OrderStatus::cook), false, withDetail).detail);
}

TEST(TicketActionRow, PickUpStagesManualAndAutomatic) {
    const DateTime at = DateTime::utc(2024, 5, 1, 12, 0, 0);
    OrderEntity online = ticket(1, OrderStatus::cook);
    online.edit().type = OrderType::takeawayOnline;
    // Each ticket is copied from the one before, so ready holds two times and closed all three.
    // They share one moment, so the offered stage has to come from which times are present and not
    // from comparing them.
    OrderEntity preparing = online;
    preparing.edit().pickUpPreparingAt = at;
    OrderEntity ready = preparing;
    ready.edit().pickUpReadyAt = at;
    OrderEntity closed = ready;
    closed.edit().pickUpClosedAt = at;
    // Copied from the ticket with no times set, which would be offered PREPARING under the same
    // settings. The empty result therefore comes from the voided status.
    OrderEntity voided = online;
    voided.edit().status = OrderStatus::voided;

    // Online tracking is on by default, which is why the defaults offer stages and trackingOff has
    // to switch it off.
    const ActionRowSettings manual{};
    const ActionRowSettings automatic{.pickUpAutoUpdate = true};
    const ActionRowSettings trackingOff{.onlineOrderTracking = false};
    struct Case {
        const char* name;
        OrderEntity order;
        ActionRowSettings settings;
        std::optional<PickUpStage> expected;
    };
    // By hand, the offer is the first stage without a time: with preparing set and ready missing
    // it is ready. With automatic updates that same ticket is offered nothing, and a button
    // returns only once ready is set, for closing.
    const QList<Case> cases = {
        {"manual, nothing set", online, manual, PickUpStage::preparing},
        {"manual, preparing set", preparing, manual, PickUpStage::ready},
        {"manual, ready set", ready, manual, PickUpStage::closed},
        {"manual, all set", closed, manual, std::nullopt},
        {"automatic before ready", preparing, automatic, std::nullopt},
        {"automatic after ready", ready, automatic, PickUpStage::closed},
        {"tracking off", online, trackingOff, std::nullopt},
        {"take-away, not online", ticket(1, OrderStatus::cook), manual, std::nullopt},
        {"voided", voided, manual, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offeredPickUpStage(c.order, c.settings), c.expected) << c.name;
    }

    // Done keeps the pick-up button but no management; its place is after the stage buttons.
    OrderEntity doneOnline = ready;
    // Taken from the ticket whose ready time is set, so the one stage left to offer is closed.
    doneOnline.edit().status = OrderStatus::done;
    EXPECT_EQ(labelsOf(ticketActionRow(doneOnline, false, inMode(current))), (Labels{"REVERT", "CLOSED"}));
    const ActionRowPlan cook = ticketActionRow(online, false, inMode(current));
    EXPECT_EQ(labelsOf(cook), (Labels{"REVERT", "READY", "DONE", "HOLD", "PREPARING", "ADD TEXT"}));
    // Index 4 follows the four stage buttons at 0 to 3 and comes before ADD TEXT.
    EXPECT_EQ(cook.buttons[4].command,
              (RowCommand{.kind = RowCommandKind::pickUpStage, .pickUpStage = PickUpStage::preparing}));
    // The wording differs from the kitchen's own READY button, since both can stand in one row.
    EXPECT_EQ(pickUpStageLabel(PickUpStage::ready), QStringLiteral("READY TO PICKUP"));
}

TEST(AssignmentButton, LabelsEligibilityAndBusy) {
    // Take-away tickets become eligible by holding a table. This one has the table id and the
    // record, whereas onStick has only a record, whose name marks it as a stick.
    OrderEntity atTable = ticket(1, OrderStatus::cook);
    atTable.edit().fkTable = 12;
    atTable.edit().table = TableEntity{.id = QStringLiteral("12"), .name = QStringLiteral("12")};
    OrderEntity onStick = ticket(2, OrderStatus::cook);
    onStick.edit().table = TableEntity{.id = QStringLiteral("90"), .name = QStringLiteral("TABLE STICK 7")};
    // No table at all; the dine-in type alone makes this ticket eligible.
    OrderEntity dineIn = ticket(3, OrderStatus::cook);
    dineIn.edit().type = OrderType::dinein;

    // The two settings differ only in usingStickTable, so any difference between matching cases
    // comes from that switch.
    const ActionRowSettings stickOff{.allowEditTable = true};
    const ActionRowSettings stickOn{.allowEditTable = true, .usingStickTable = true};
    struct Case {
        OrderEntity order;
        ActionRowSettings settings;
        QString label;
        RowCommandKind kind;
        Labels menu;
    };
    // The label follows what the ticket holds now, and the stick setting decides between a direct
    // command and a menu. In each menu the table entry is first and the stick entry second, the
    // order that the menu index relies on when an entry is chosen.
    const QList<Case> cases = {
        {atTable, stickOff, "CHANGE TABLE", RowCommandKind::tableAction, {}},
        {onStick, stickOff, "CHANGE STICK", RowCommandKind::stickAction, {}},
        {dineIn, stickOff, "ASSIGN TABLE", RowCommandKind::tableAction, {}},
        {atTable, stickOn, "CHANGE TABLE", RowCommandKind::assignMenu, {"Change Table", "Change to Stick"}},
        {onStick, stickOn, "CHANGE STICK", RowCommandKind::assignMenu, {"Change to Table", "Change Stick"}},
        {dineIn, stickOn, "ASSIGN", RowCommandKind::assignMenu, {"Assign Table", "Assign Stick"}},
    };
    for (const Case& c : cases) {
        const ActionButtonPlan button = assignmentButton(c.order, c.settings);
        EXPECT_EQ(button.label, c.label);
        EXPECT_EQ(button.command.kind, c.kind) << c.label.toStdString();
        EXPECT_EQ(button.menuEntries, c.menu) << c.label.toStdString();
        EXPECT_EQ(button.look, ActionButtonLook::management);
    }

    // The checks below take one condition at a time: eligible by type, eligible by a held stick
    // with no mode given, refused by the setting, refused in history, and refused for a take-away
    // ticket without a table.
    EXPECT_TRUE(isAssignmentEligible(dineIn, current, stickOff));
    EXPECT_TRUE(isAssignmentEligible(onStick, std::nullopt, stickOff));
    EXPECT_FALSE(isAssignmentEligible(dineIn, current, ActionRowSettings{}));
    EXPECT_FALSE(isAssignmentEligible(atTable, history, stickOff));
    EXPECT_FALSE(isAssignmentEligible(ticket(4, OrderStatus::cook), current, stickOff));

    ActionRowInput input = inMode(current);
    input.settings = stickOff;
    EXPECT_EQ(labelsOf(ticketActionRow(atTable, false, input)),
              (Labels{"REVERT", "READY", "DONE", "HOLD", "ADD TEXT", "CHANGE TABLE"}));
    // While its change is awaited the button is busy; the others are not, nor is another
    // ticket's.
    input.pending = {PendingAssignment{.kind = RowCommandKind::tableAction,
                                       .target = assignmentTargetOf(ticketActionRow(atTable, false, input))}};
    // The awaited target was read from a row built before anything was pending. The rebuilt row
    // must give an equal target for the same ticket, or the button would not turn busy.
    const ActionRowPlan pending = ticketActionRow(atTable, false, input);
    EXPECT_TRUE(pending.buttons.last().busy);
    EXPECT_FALSE(pending.buttons.first().busy);
    OrderEntity otherTable = atTable;
    // The copy keeps table 12 and changes only the ticket id from 1 to 2, so a target matched by
    // table alone would wrongly show this button as busy.
    otherTable.edit().id = *atTable->id + 1;
    EXPECT_FALSE(ticketActionRow(otherTable, false, input).buttons.last().busy);
}

// The row depends on the line and its ticket together, so the cases cross the states of both
// instead of varying one at a time.
TEST(ItemActionRow, LinesByItemAndTicket) {
    // The status stays cook, which normally gives REVERT, READY, DONE, ADD TEXT. Only isVoid can
    // turn that into NOTICE.
    OrderItemEntity voidLine = item(1, OrderItemStatus::cook);
    voidLine.isVoid = true;
    struct Case {
        const char* name;
        OrderItemEntity line;
        OrderEntity order;
        std::optional<SelectedCategoryType> mode;
        Labels expected;
        // Empty for the cases that expect no buttons, where there is no first command to look at.
        std::optional<RowCommandKind> firstKind;
    };
    // The line's own mark is weighed before the ticket's: on a voided ticket a cook line gets
    // NOTICE, but a line already void-noticed gets REVERT. History takes ADD TEXT from a cook row
    // but not from a ready one; the list rows further down show the cook side.
    const QList<Case> cases = {
        {"notdone",
         item(1, OrderItemStatus::notdone),
         ticket(1, OrderStatus::process),
         current,
         {"COOK", "READY", "DONE", "HOLD", "ADD TEXT"},
         RowCommandKind::itemTap},
        {"cook has no hold",
         item(1, OrderItemStatus::cook),
         ticket(1, OrderStatus::cook),
         current,
         {"REVERT", "READY", "DONE", "ADD TEXT"},
         RowCommandKind::itemTap},
        {"ready in history keeps ADD TEXT",
         item(1, OrderItemStatus::ready),
         ticket(1, OrderStatus::ready),
         history,
         {"REVERT", "DONE", "ADD TEXT"},
         RowCommandKind::itemTap},
        {"hold",
         item(1, OrderItemStatus::hold),
         ticket(1, OrderStatus::hold),
         current,
         {"REVERT", "ADD TEXT"},
         RowCommandKind::itemTap},
        {"done",
         item(1, OrderItemStatus::done),
         ticket(1, OrderStatus::cook),
         history,
         {"REVERT"},
         RowCommandKind::itemRevert},
        // REVERT only where its tap acts: on the line's own notice or done mark.
        {"void-noticed line",
         item(1, OrderItemStatus::voidNoticed),
         ticket(1, OrderStatus::voided),
         history,
         {"REVERT"},
         RowCommandKind::itemRevert},
        {"done line of a void-noticed ticket",
         item(1, OrderItemStatus::done),
         ticket(1, OrderStatus::voidNoticed),
         history,
         {"REVERT"},
         RowCommandKind::itemRevert},
        {"void-noticed line of a void-noticed ticket",
         item(1, OrderItemStatus::voidNoticed),
         ticket(1, OrderStatus::voidNoticed),
         history,
         {"REVERT"},
         RowCommandKind::itemRevert},
        {"cooking line of a void-noticed ticket",
         item(1, OrderItemStatus::cook),
         ticket(1, OrderStatus::voidNoticed),
         history,
         {},
         std::nullopt},
        {"held line of a void-noticed ticket",
         item(1, OrderItemStatus::hold),
         ticket(1, OrderStatus::voidNoticed),
         current,
         {},
         std::nullopt},
        {"open line of a void-noticed ticket",
         item(1, OrderItemStatus::notdone),
         ticket(1, OrderStatus::voidNoticed),
         history,
         {},
         std::nullopt},
        {"voided ticket",
         item(1, OrderItemStatus::cook),
         ticket(1, OrderStatus::voided),
         current,
         {"NOTICE"},
         RowCommandKind::itemTap},
        {"void item", voidLine, ticket(1, OrderStatus::cook), current, {"NOTICE"}, RowCommandKind::itemTap},
    };
    for (const Case& c : cases) {
        const ActionRowPlan row = itemActionRow(c.line, c.order, inMode(c.mode));
        EXPECT_EQ(labelsOf(row), c.expected) << c.name << ": " << show(labelsOf(row));
        // Also keeps first() from being called on an empty list, which Qt does not allow.
        if (c.firstKind) {
            EXPECT_EQ(row.buttons.first().command.kind, *c.firstKind) << c.name;
        }
        EXPECT_FALSE(row.detail);
    }
    // The stored note adds UNDO TEXT at index 4, after REVERT, READY, DONE and ADD TEXT.
    const ActionRowPlan cook =
        itemActionRow(item(1, OrderItemStatus::cook), ticket(1, OrderStatus::cook), inMode(current, true));
    EXPECT_EQ(cook.buttons[0].command.orderAction, OrderAction::revertCook);
    // Even for one line, ADD TEXT uses the list command with a single pair, while UNDO TEXT has a
    // command kind for the single item.
    EXPECT_EQ(cook.buttons[3].command.kind, RowCommandKind::itemsAddText);
    EXPECT_EQ(cook.buttons[3].command.pairs.size(), 1);
    EXPECT_EQ(cook.buttons[4].command.kind, RowCommandKind::itemUndoText);
}

// The item is not added to the order's own lines, so a row built from such a pair has to read the
// status from the pair's item.
OrderItemPair pair(qint64 id, OrderItemStatus status, const OrderEntity& order) {
    return OrderItemPair{item(id, status), order};
}

// A list of lines has to settle on one row. The multi flag decides how: mixed statuses shrink a
// multi-select to what suits them all, while a flat list takes the row of its least advanced line.
TEST(ItemListActionRow, FoldedStatusMixedLineAndHistory) {
    const OrderEntity a = ticket(1, OrderStatus::cook);
    const OrderEntity b = ticket(2, OrderStatus::cook);
    struct Case {
        const char* name;
        QList<OrderItemPair> pairs;
        bool multi;
        std::optional<SelectedCategoryType> mode;
        Labels expected;
    };
    // Traced: ready with cook in multi-select leaves DONE and ADD TEXT. In a flat list, ready with
    // notdone gives the full notdone row including HOLD, and ready with done gives the ready row,
    // so its REVERT is the one for ready lines.
    const QList<Case> cases = {
        {"multi ready + cook is mixed",
         {pair(1, OrderItemStatus::ready, a), pair(2, OrderItemStatus::cook, b)},
         true,
         current,
         {"DONE", "ADD TEXT"}},
        {"multi of one status",
         {pair(1, OrderItemStatus::cook, a), pair(2, OrderItemStatus::cook, b)},
         true,
         current,
         {"REVERT", "READY", "DONE", "ADD TEXT"}},
        {"flat ready + notdone folds to notdone",
         {pair(1, OrderItemStatus::ready, a), pair(2, OrderItemStatus::notdone, b)},
         false,
         current,
         {"COOK", "READY", "DONE", "HOLD", "ADD TEXT"}},
        {"flat ready + done folds to ready",
         {pair(1, OrderItemStatus::ready, a), pair(2, OrderItemStatus::done, b)},
         false,
         current,
         {"REVERT", "DONE", "ADD TEXT"}},
        {"ready in history keeps notes",
         {pair(1, OrderItemStatus::ready, a)},
         false,
         history,
         {"REVERT", "DONE", "ADD TEXT"}},
        {"cook in history loses notes",
         {pair(1, OrderItemStatus::cook, a)},
         false,
         history,
         {"REVERT", "READY", "DONE"}},
        {"hold", {pair(1, OrderItemStatus::hold, a)}, false, current, {"REVERT", "ADD TEXT"}},
        {"done", {pair(1, OrderItemStatus::done, a)}, false, current, {"REVERT"}},
    };
    for (const Case& c : cases) {
        // No group is passed, so these rows are decided by the pairs, the multi flag and the mode
        // alone.
        const ActionRowPlan row = itemListActionRow(c.pairs, std::nullopt, c.multi, inMode(c.mode));
        EXPECT_EQ(labelsOf(row), c.expected) << c.name << ": " << show(labelsOf(row));
    }
    // The mixed DONE marks both.
    const QList<OrderItemPair> mixed = {pair(1, OrderItemStatus::ready, a), pair(2, OrderItemStatus::cook, b)};
    EXPECT_EQ(itemListActionRow(mixed, std::nullopt, true, inMode(current)).buttons[0].command,
              (RowCommand{.kind = RowCommandKind::itemsStage, .stageAction = StageAction::markDone, .pairs = mixed}));
}

// A row may be offered for a list that also holds lines its commands must not touch, so the pairs
// inside the commands are checked as well as the labels.
TEST(ItemListActionRow, VoidedPairsNeverReachStageOrNotes) {
    const OrderEntity open = ticket(1, OrderStatus::cook);
    OrderItemPair voided = pair(2, OrderItemStatus::cook, open);
    // Both lines are cooking on the same ticket; the flag is the only thing that can keep this one
    // out of the commands.
    voided.item.isVoid = true;
    const OrderItemPair live = pair(1, OrderItemStatus::cook, open);
    // A stored note is assumed so that UNDO TEXT is in the row too, and the loop below covers its
    // pairs along with those of the stage buttons and ADD TEXT.
    const ActionRowPlan row = itemListActionRow({live, voided}, std::nullopt, false, inMode(current, true));
    EXPECT_EQ(labelsOf(row), (Labels{"REVERT", "READY", "DONE", "ADD TEXT", "UNDO TEXT"}));
    for (const ActionButtonPlan& button : row.buttons) {
        EXPECT_EQ(button.command.pairs, QList<OrderItemPair>{live}) << button.label.toStdString();
    }

    // A done list holding a void-noticed live item reverts only the done one.
    const OrderItemPair done = pair(3, OrderItemStatus::done, open);
    // Only the status is void-noticed; isVoid stays false, so filtering on that flag would not
    // drop this line from the revert.
    const OrderItemPair noticed = pair(4, OrderItemStatus::voidNoticed, open);
    const ActionRowPlan revert = itemListActionRow({done, noticed}, std::nullopt, false, inMode(current));
    EXPECT_EQ(
        revert.buttons[0].command,
        (RowCommand{.kind = RowCommandKind::itemsStage, .stageAction = StageAction::revertMarkDone, .pairs = {done}}));
}

// The same NOTICE label can cover one line, one whole ticket or a whole group. The steps below
// widen the selection's surroundings while a single line stays selected, and look at the command
// each time.
TEST(ItemListActionRow, VoidNoticeAndItsRevert) {
    OrderEntity voided = ticket(1, OrderStatus::voided);
    // Two lines, so that a notice for the selected line and a notice for its whole ticket give
    // different counts.
    voided.edit().orderItems = {item(11, OrderItemStatus::cook), item(12, OrderItemStatus::cook)};
    OrderItemPair selected{voided->orderItems[0], voided};

    // A lone ticket: the selected line only.
    const ActionRowPlan lone = itemListActionRow({selected}, std::nullopt, false, inMode(current));
    EXPECT_EQ(lone.buttons[0].label, QStringLiteral("NOTICE"));
    EXPECT_EQ(lone.buttons[0].command.pairs, QList<OrderItemPair>{selected});

    // A bistro ticket: every item of that ticket.
    OrderEntity bistro = voided;
    bistro.edit().bistroGroup =
        OrderBistroGroupEntity{.id = 7, .code = QStringLiteral("B7"), .status = OrderBistroGroupStatus::cook};
    // Still cooking, which keeps the group from counting as fully voided in the first group check.
    OrderEntity other = ticket(2, OrderStatus::cook);
    other.edit().bistroGroup = bistro->bistroGroup;
    OrderGroupEntity group{.bistroGroupId = 7, .code = QStringLiteral("B7"), .orders = {bistro, other}};
    const OrderItemPair bistroLine{bistro->orderItems[0], bistro};
    const ActionRowPlan some = itemListActionRow({bistroLine}, group, false, inMode(current));
    EXPECT_EQ(some.buttons[0].command.stageAction, StageAction::markVoidNoticed);
    EXPECT_EQ(some.buttons[0].command.pairs.size(), 2);

    // Every ticket voided: the whole group.
    other.edit().status = OrderStatus::voided;
    // The list is filled again because the group has to hold the ticket as it is after the status
    // change above.
    group.orders = {bistro, other};
    // The command now names the group action and carries no pairs, unlike the per-ticket notice
    // before.
    EXPECT_EQ(itemListActionRow({bistroLine}, group, false, inMode(current)).buttons[0].command,
              (RowCommand{.kind = RowCommandKind::groupTap, .groupAction = OrderBistroGroupAction::voidNoticed}));

    // Once noticed: REVERT.
    OrderEntity noticed = ticket(3, OrderStatus::voidNoticed);
    OrderItemPair noticedLine{item(31, OrderItemStatus::voidNoticed), noticed};
    // The line is still void, so it is the noticed status that must turn NOTICE into REVERT.
    noticedLine.item.isVoid = true;
    const ActionRowPlan revert = itemListActionRow({noticedLine}, std::nullopt, false, inMode(current));
    EXPECT_EQ(labelsOf(revert), Labels{"REVERT"});
    EXPECT_EQ(revert.buttons[0].command.stageAction, StageAction::revertMarkVoidNoticed);
}

// Group status and ticket statuses are set independently, so a test can pair a held group with
// voided tickets. Ids count up from 1, and each ticket carries its own copy of the group record.
// The dine-in type makes ASSIGN TABLE possible.
OrderGroupEntity bistroGroup(OrderBistroGroupStatus status, QList<OrderStatus> ticketStatuses) {
    OrderGroupEntity group{.bistroGroupId = 7, .code = QStringLiteral("B7")};
    qint64 id = 1;
    for (OrderStatus ticketStatus : ticketStatuses) {
        OrderEntity order = ticket(id++, ticketStatus);
        order.edit().type = OrderType::dinein;
        order.edit().bistroGroup = OrderBistroGroupEntity{.id = 7, .code = QStringLiteral("B7"), .status = status};
        group.orders.append(order);
    }
    return group;
}

TEST(BistroGroupActionRow, LinesAndPrecedence) {
    ActionRowInput input = inMode(current);
    // Table edits are allowed for the whole table of cases, so a row without ASSIGN TABLE lacks it
    // because of its state and not because of the setting.
    input.settings.allowEditTable = true;
    struct Case {
        const char* name;
        OrderGroupEntity group;
        bool actionsOnly;
        std::optional<SelectedCategoryType> mode;
        Labels expected;
    };
    using S = OrderBistroGroupStatus;
    using T = OrderStatus;
    // Which rule comes first matters here. A process group turns to NOTICE only when all its
    // tickets are voided, one open ticket is enough to keep the full row, and a held group keeps
    // REVERT even with every ticket voided. None of the rows offers a note button.
    const QList<Case> cases = {
        {"process",
         bistroGroup(S::process, {T::process, T::process}),
         false,
         current,
         {"COOK", "READY", "DONE", "HOLD", "ASSIGN TABLE"}},
        {"process, every ticket voided", bistroGroup(S::process, {T::voided, T::voided}), false, current, {"NOTICE"}},
        {"process, one ticket open",
         bistroGroup(S::process, {T::voided, T::process}),
         false,
         current,
         {"COOK", "READY", "DONE", "HOLD", "ASSIGN TABLE"}},
        {"hold before every-voided",
         bistroGroup(S::hold, {T::voided, T::voided}),
         false,
         current,
         {"REVERT", "ASSIGN TABLE"}},
        {"ready", bistroGroup(S::ready, {T::ready}), false, current, {"REVERT", "DONE", "HOLD", "ASSIGN TABLE"}},
        {"cook", bistroGroup(S::cook, {T::cook}), false, current, {"REVERT", "READY", "DONE", "HOLD", "ASSIGN TABLE"}},
        {"done has no assignment", bistroGroup(S::done, {T::done}), false, current, {"REVERT"}},
        {"void noticed: assignment only",
         bistroGroup(S::voidNoticed, {T::voidNoticed}),
         false,
         current,
         {"ASSIGN TABLE"}},
        {"ticket actions only in history", bistroGroup(S::cook, {T::cook}), true, history, {}},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so the history mode of the last one does not reach the
        // checks after the loop, which use input again.
        ActionRowInput withMode = input;
        withMode.mode = c.mode;
        const ActionRowPlan row = bistroGroupActionRow(c.group, c.actionsOnly, withMode);
        EXPECT_EQ(labelsOf(row), c.expected) << c.name << ": " << show(labelsOf(row));
    }
    const ActionRowPlan cook = bistroGroupActionRow(bistroGroup(S::cook, {T::cook}), false, input);
    EXPECT_EQ(cook.buttons[0].command,
              (RowCommand{.kind = RowCommandKind::groupTap, .groupAction = OrderBistroGroupAction::revertCook}));
    // As with single tickets, reverting a done group is a command kind of its own, while reverting
    // a cooking one is a tap with revertCook.
    EXPECT_EQ(bistroGroupActionRow(bistroGroup(S::done, {T::done}), false, input).buttons[0].command.kind,
              RowCommandKind::groupRevert);

    // No bistro record on the last ticket: nothing, not even DETAIL.
    OrderGroupEntity bare = bistroGroup(S::cook, {T::cook});
    bare.orders.last().edit().bistroGroup.reset();
    // Switched on before the check, so that an empty row shows the missing record holding back
    // DETAIL as well as the buttons.
    input.settings.showTicketDetailButton = true;
    EXPECT_TRUE(bistroGroupActionRow(bare, false, input).isEmpty());
    EXPECT_TRUE(bistroGroupActionRow(bistroGroup(S::cook, {T::cook}), true, inMode(history)).buttons.isEmpty());
}

// A selection can name a type and lack the data that type needs. Such a state must give an empty
// row instead of failing on the absent part.
TEST(ActionRowFor, PicksTheRowOrAnEmptyOne) {
    const OrderEntity order = ticket(1, OrderStatus::cook);
    const OrderItemEntity line = item(11, OrderItemStatus::cook);
    struct Case {
        const char* name;
        OrderSelectionManagerState selection;
        bool empty;
    };
    // The item without its ticket and the bistro item without its group are empty although a line
    // is selected; the latter even has its pair. A course gives an empty row although its ticket
    // is there, so that type has no row of its own.
    const QList<Case> cases = {
        {"nothing", {}, true},
        {"order", {.orderSelectionType = OrderSelectionType::order, .selectedOrder = order}, false},
        {"order item without its ticket",
         {.orderSelectionType = OrderSelectionType::orderItem, .selectedOrderItem = line},
         true},
        {"order item",
         {.orderSelectionType = OrderSelectionType::orderItem, .selectedOrder = order, .selectedOrderItem = line},
         false},
        {"bistro group item without its group",
         {.orderSelectionType = OrderSelectionType::bistroGroupItem,
          .selectedOrderItem = line,
          .selectedOrderItems = QList<OrderItemPair>{{line, order}}},
         true},
        {"multi with an emptied list",
         {.orderSelectionType = OrderSelectionType::multiItem, .selectedOrderItems = QList<OrderItemPair>{}},
         true},
        {"multi",
         {.orderSelectionType = OrderSelectionType::multiItem,
          .selectedOrderItems = QList<OrderItemPair>{{line, order}}},
         false},
        {"flat",
         {.orderSelectionType = OrderSelectionType::flatItem,
          .selectedOrderItem = line,
          .selectedOrderItems = QList<OrderItemPair>{{line, order}}},
         false},
        {"course", {.orderSelectionType = OrderSelectionType::fineDiningCourse, .selectedOrder = order}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(actionRowFor(c.selection, inMode(current)).isEmpty(), c.empty) << c.name;
    }
}

// The keys are built from ids and must match the ones the note history reports, or UNDO TEXT would
// be looked up under the wrong name.
TEST(PreviousNoteKeys, TicketItemAndLiveLines) {
    const OrderEntity order = ticket(42, OrderStatus::cook);
    OrderItemEntity voided = item(8, OrderItemStatus::cook);
    voided.isVoid = true;
    EXPECT_EQ(previousNoteKeys({.orderSelectionType = OrderSelectionType::order, .selectedOrder = order}),
              QList<QString>{"order_42_previous"});
    // The ticket is set as well, but an item selection asks only for the item's key, 7, and not
    // for ticket 42.
    EXPECT_EQ(previousNoteKeys({.orderSelectionType = OrderSelectionType::orderItem,
                                .selectedOrder = order,
                                .selectedOrderItem = item(7, OrderItemStatus::cook)}),
              QList<QString>{"order_item_7_previous"});
    EXPECT_EQ(previousNoteKeys({.orderSelectionType = OrderSelectionType::multiItem,
                                .selectedOrderItems = QList<OrderItemPair>{{item(7, OrderItemStatus::cook), order},
                                                                           {voided, order},
                                                                           {item(9, OrderItemStatus::ready), order}}}),
              (QList<QString>{"order_item_7_previous", "order_item_9_previous"}));
    // A bistro group has no note key, which fits its action rows: they offer neither ADD TEXT nor
    // UNDO TEXT.
    EXPECT_TRUE(previousNoteKeys({.orderSelectionType = OrderSelectionType::bistroGroup}).isEmpty());
}

}  // namespace
}  // namespace kds
