// What the board predicts for an action it queues: every stage and its revert on a ticket,
// on item lines and on a bistro group, the roll-ups to set menus, tickets and groups, and the
// pick-up, note and table changes.
//
// Tickets are compared through a one-line summary: the status and the stamps each line has,
// a stamp written by the prediction marked with "*", course lines in brackets, e.g.
//     "done cook done* | 11=done cook done* | 13=notdone | 14=done done* [141=done done]"

#include "features/orders/presentation/helpers/offline_order_action.h"

#include "app/features/orders/presentation/board_fixtures.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kds::test {
namespace {

// Stamps in the test data use kBefore and the predictor writes kNow. The two must differ, or a
// summary could not tell a kept stamp from a new one.
const DateTime kBefore = DateTime::utc(2024, 5, 3, 19, 0);
const DateTime kNow = DateTime::utc(2024, 5, 3, 19, 30);

// Builds the stamp part of a summary. Unset stamps are left out, and each word brings its own
// leading blank so the text can follow a status directly: cook at kBefore and done at kNow give "
// cook done*".
std::string stampsText(std::initializer_list<std::pair<const char*, std::optional<DateTime>>> stamps) {
    std::string text;
    for (const auto& [word, stamp] : stamps) {
        if (stamp) {
            text += std::string(" ") + word + (*stamp == kNow ? "*" : "");
        }
    }
    return text;
}

// A line without an id prints as 0. The status comes first and the stamps after it, so "11=cook
// cook" is a cooking line with a cooking time, and a status that disagrees with its stamps stays
// visible.
std::string lineText(const OrderItemEntity& item) {
    std::string text = std::to_string(item.id.value_or(0)) + "=" + enumName(item.status).toStdString()
                       + stampsText({{"cook", item.cookingAt},
                                     {"ready", item.readyAt},
                                     {"hold", item.holdAt},
                                     {"done", item.doneAt},
                                     {"notice", item.voidNoticedAt}});
    // Course lines go through the same function. The courses are run together inside one pair of
    // brackets, so the text does not show which course a line belongs to.
    if (item.package) {
        std::string children;
        for (const OrderItemCourseEntity& course : item.package->courses) {
            for (const OrderItemEntity& child : course.items) {
                children += (children.empty() ? "" : " | ") + lineText(child);
            }
        }
        text += " [" + children + "]";
    }
    return text;
}

// A ticket without a status prints as process. The ticket's own part comes first, then its lines
// in the order they have on the ticket, so a changed order would fail a comparison too.
std::string summary(const OrderEntity& ticket) {
    std::string text = enumName(ticket->status.value_or(OrderStatus::process)).toStdString()
                       + stampsText({{"cook", ticket->cooking},
                                     {"ready", ticket->ready},
                                     {"hold", ticket->hold},
                                     {"done", ticket->done},
                                     {"notice", ticket->voidNoticed}});
    for (const OrderItemEntity& item : ticket->orderItems) {
        text += " | " + lineText(item);
    }
    return text;
}

// Of the group's stamps only the done time is printed. "done done*" is a group finished by the
// prediction, and "done done" is one that kept its earlier time.
std::string groupText(const OrderEntity& ticket) {
    if (!ticket->bistroGroup) {
        return "no group";
    }
    return enumName(ticket->bistroGroup->status.value_or(OrderBistroGroupStatus::process)).toStdString()
           + stampsText({{"done", ticket->bistroGroup->done}});
}

// The stamps come in the order cooking, ready, hold, done, notice, with {} for one to skip:
// item(21, done, kBefore, kBefore, {}, kBefore) was cooked, ready and done but not held. Status
// and stamps are set independently, so a case has to give both.
OrderItemEntity item(qint64 id, OrderItemStatus status, std::optional<DateTime> cooking = std::nullopt,
                     std::optional<DateTime> ready = std::nullopt, std::optional<DateTime> hold = std::nullopt,
                     std::optional<DateTime> done = std::nullopt, std::optional<DateTime> notice = std::nullopt) {
    OrderItemEntity line = lineItem(id, QStringLiteral("Dish %1").arg(id), status);
    line.cookingAt = cooking;
    line.readyAt = ready;
    line.holdAt = hold;
    line.doneAt = done;
    line.voidNoticedAt = notice;
    return line;
}

// Only the flag changes. A voided line that keeps the status notdone still waits for its notice;
// one built with voidNoticed and a notice time has had it.
OrderItemEntity voided(OrderItemEntity line) {
    line.isVoid = true;
    return line;
}

// A ticket under way: 11 cooking, 12 waiting (with a preparing time), 13 voided and not yet
// noticed, 14 a set menu with its first course done and its second waiting, 15 done.
OrderEntity underWay() {
    OrderItemEntity salad = item(12, OrderItemStatus::preparing);
    // This time decides where the line lands when a stage is taken off it. After done and its
    // revert, 12 reads preparing, while 142, which has no such time, reads notdone.
    salad.preparing = kBefore;
    OrderEntity ticket = ticketOf(
        1,
        {item(11, OrderItemStatus::cook, kBefore), salad, voided(item(13, OrderItemStatus::notdone)),
         setMenu(14, QStringLiteral("Tasting"),
                 {{item(141, OrderItemStatus::done, {}, {}, {}, kBefore)}, {item(142, OrderItemStatus::notdone)}}),
         item(15, OrderItemStatus::done, {}, {}, {}, kBefore)},
        OrderStatus::cook);
    ticket.edit().orderItems[3].status = OrderItemStatus::cook;
    ticket.edit().orderItems[3].cookingAt = kBefore;
    ticket.edit().cooking = kBefore;
    ticket.edit().dailyNumber = QStringLiteral("12");
    return ticket;
}

// Edits the lines in place and goes down into the courses. This flag is the ticket's void as seen
// from a line; isVoid, the line's own void, is left alone.
void markOrderVoided(QList<OrderItemEntity>& lines) {
    for (OrderItemEntity& line : lines) {
        line.isOrderVoided = true;
        if (line.package) {
            for (OrderItemCourseEntity& course : line.package->courses) {
                markOrderVoided(course.items);
            }
        }
    }
}

// As the server's ticket reads when it is voided: every line, course lines included, carries
// the ticket's void.
OrderEntity voidedTicket(OrderEntity ticket) {
    ticket.edit().status = OrderStatus::voided;
    markOrderVoided(ticket.edit().orderItems);
    return ticket;
}

// Built with the fixed time, so the stamps it writes equal kNow and get the "*". It is also used
// to build some of the starting tickets below.
const OfflineOrderPredictor kPredictor(kNow);

// The switch has no default, so a compiler that warns about unhandled enum values can point here
// when a stage is added. The last return covers a value outside the enum.
std::optional<DateTime> stampOfStage(const OrderItemEntity& line, OrderStage stage) {
    switch (stage) {
    case OrderStage::cook:
        return line.cookingAt;
    case OrderStage::ready:
        return line.readyAt;
    case OrderStage::hold:
        return line.holdAt;
    case OrderStage::done:
        return line.doneAt;
    case OrderStage::voidNotice:
        return line.voidNoticedAt;
    }
    return std::nullopt;
}

// Counts set stamps whatever their time, course lines included. A set menu adds one for itself and
// one for each stamped line inside it.
int stageStampCount(const QList<OrderItemEntity>& lines, OrderStage stage) {
    int count = 0;
    for (const OrderItemEntity& line : lines) {
        count += stampOfStage(line, stage) ? 1 : 0;
        if (line.package) {
            for (const OrderItemCourseEntity& course : line.package->courses) {
                count += stageStampCount(course.items, stage);
            }
        }
    }
    return count;
}

// The stamps of the stage on the ticket and on all its lines.
int stageStampCount(const OrderEntity& ticket, OrderStage stage) {
    // The stage's number picks the entry, so this order must match the order of OrderStage's
    // values. If the enum is reordered, the counts go wrong without a compile error.
    const std::optional<DateTime> own[] = {ticket->cooking, ticket->ready, ticket->hold, ticket->done,
                                           ticket->voidNoticed};
    return (own[static_cast<int>(stage)] ? 1 : 0) + stageStampCount(ticket->orderItems, stage);
}

TEST(OfflinePredictionTest, AStageOnATicketReachesItsLiveOpenLines) {
    const OrderEntity ticket = underWay();
    // A stamp that is already there is not written again: in the cook case the ticket, 11 and 14
    // keep "cook" without a star, while 12 and 142 get "cook*". In the other cases the earlier
    // cooking time stays next to the new stamp.
    const struct {
        OrderStage stage;
        const char* expected;
    } cases[] = {
        {OrderStage::cook,
         "cook cook | 11=cook cook | 12=cook cook* | 13=notdone | 14=cook cook [141=done done | 142=cook cook*] | "
         "15=done done"},
        {OrderStage::ready,
         "ready cook ready* | 11=ready cook ready* | 12=ready ready* | 13=notdone | "
         "14=ready cook ready* [141=done done | 142=ready ready*] | 15=done done"},
        {OrderStage::hold,
         "hold cook hold* | 11=hold cook hold* | 12=hold hold* | 13=notdone | "
         "14=hold cook hold* [141=done done | 142=hold hold*] | 15=done done"},
        {OrderStage::done,
         "done cook done* | 11=done cook done* | 12=done done* | 13=notdone | "
         "14=done cook done* [141=done done | 142=done done*] | 15=done done"},
        // A void notice acknowledges the ticket's void and changes no line.
        {OrderStage::voidNotice,
         "voidNoticed cook notice* | 11=cook cook | 12=preparing | 13=notdone | "
         "14=cook cook [141=done done | 142=notdone] | 15=done done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(enumName(OrderStageRules::ticketStatusOf({c.stage}, false)).toStdString());
        // The starting ticket is const and shared by the cases, so each mark begins from the same
        // board.
        const OrderEntity marked = kPredictor.applyToTicket(ticket, c.stage, false);
        EXPECT_EQ(summary(marked), c.expected);
        // Reverting takes the stage off the ticket and off every line that has it, the lines
        // that had it before the mark included.
        const OrderEntity reverted = kPredictor.applyToTicket(marked, c.stage, true);
        EXPECT_EQ(stageStampCount(reverted, c.stage), 0) << summary(reverted);
    }
    // A void notice and its revert give the ticket back as it was.
    EXPECT_EQ(kPredictor.applyToTicket(kPredictor.applyToTicket(ticket, OrderStage::voidNotice, false),
                                       OrderStage::voidNotice, true),
              ticket);
}

// After a revert the status is read from the stamps that are left. With a cooking time still there
// the ticket or line is cooking again; with none it goes back to process for a ticket and to
// notdone or preparing for a line.
TEST(OfflinePredictionTest, RevertsOnATicketClearTheStageEverywhereItIs) {
    OrderEntity ticket = underWay();
    ticket.edit().status = OrderStatus::ready;
    ticket.edit().ready = kBefore;
    ticket.edit().orderItems[0] = item(11, OrderItemStatus::ready, kBefore, kBefore);
    // The voided line has the stage as well. A mark on the ticket passes voided lines by, but a
    // revert must clear them, so 13 is expected to go from ready to notdone.
    ticket.edit().orderItems[2] = voided(item(13, OrderItemStatus::ready, {}, kBefore));
    EXPECT_EQ(summary(kPredictor.applyToTicket(ticket, OrderStage::ready, true)),
              "cook cook | 11=cook cook | 12=preparing | 13=notdone | 14=cook cook [141=done done | 142=notdone] | "
              "15=done done");
    EXPECT_EQ(summary(kPredictor.applyToTicket(underWay(), OrderStage::cook, true)),
              "process | 11=notdone | 12=preparing | 13=notdone | 14=notdone [141=done done | 142=notdone] | "
              "15=done done");
    // Done comes off the lines that were done before the ticket was, too.
    EXPECT_EQ(summary(kPredictor.applyToTicket(kPredictor.applyToTicket(underWay(), OrderStage::done, false),
                                               OrderStage::done, true)),
              "cook cook | 11=cook cook | 12=preparing | 13=notdone | 14=cook cook [141=notdone | 142=notdone] | "
              "15=notdone");
}

// The ticket's void shields its lines: done is stamped on the ticket, but 11, 12 and 142 stay
// open. The status stays voided too, since the void outranks done.
TEST(OfflinePredictionTest, AVoidedTicketTakesTheStageButItsLinesDoNot) {
    const OrderEntity ticket = voidedTicket(underWay());
    EXPECT_EQ(
        summary(kPredictor.applyToTicket(ticket, OrderStage::done, false)),
        "voided cook done* | 11=cook cook | 12=preparing | 13=notdone | 14=cook cook [141=done done | 142=notdone] "
        "| 15=done done");
    // The first 25 characters are the ticket's own part with the blank after it; the lines are
    // left out of this comparison.
    EXPECT_EQ(summary(kPredictor.applyToTicket(ticket, OrderStage::voidNotice, false)).substr(0, 25),
              "voidNoticed cook notice* ");
    // Held while voided reads as held, as the server reads it.
    EXPECT_EQ(kPredictor.applyToTicket(ticket, OrderStage::hold, false)->status, OrderStatus::hold);
}

// The ids are a set, so the order in which lines are named cannot matter to the predictor.
struct ItemCase {
    std::string name;
    OrderEntity ticket;
    QSet<qint64> ids;
    OrderStage stage;
    bool revert;
    std::string expected;
};

// The starting tickets are set up so that a single line decides the outcome, which lets each row
// show one roll-up rule at a time.
std::vector<ItemCase> itemCases() {
    OrderEntity allDoneButOne =
        ticketOf(2,
                 {item(21, OrderItemStatus::done, kBefore, {}, {}, kBefore), item(22, OrderItemStatus::cook, kBefore),
                  voided(item(23, OrderItemStatus::voidNoticed, {}, {}, {}, {}, kBefore))},
                 OrderStatus::cook);
    allDoneButOne.edit().cooking = kBefore;
    // This ticket comes from a prediction, so the done time of 22 is kNow. That is why the row
    // that reopens the ticket through 21 still expects "done*" on 22.
    OrderEntity doneTicket = kPredictor.applyToItems(allDoneButOne, {22}, OrderStage::done, false);
    // Both live lines are now done and the voided one is not yet noticed. The ticket remains
    // cooking, and only the notice on 23 can finish it.
    OrderEntity waitingForNotice = allDoneButOne;
    waitingForNotice.edit().orderItems[1] = item(22, OrderItemStatus::done, kBefore, {}, {}, kBefore);
    waitingForNotice.edit().orderItems[2] = voided(item(23, OrderItemStatus::notdone));
    OrderEntity twoLive = ticketOf(3, {item(31, OrderItemStatus::cook, kBefore), item(32, OrderItemStatus::notdone),
                                       voided(item(33, OrderItemStatus::notdone))});
    OrderEntity oneHeld = kPredictor.applyToItems(twoLive, {31}, OrderStage::hold, false);
    // The hold is on the ticket alone and no line has a hold time, so the rows using it show what
    // happens to the ticket's own hold.
    OrderEntity heldTicket = twoLive;
    heldTicket.edit().status = OrderStatus::hold;
    heldTicket.edit().hold = kBefore;
    // Naming a line reaches further than marking the whole ticket. A done line still takes the
    // stamp and stays done, as 141 does with "done ready* done", and a voided line named in the
    // ids takes the stage too, as 33 does. On the roll-up, done and hold move the ticket once its
    // lines allow it, while a line cooking or ready leaves the ticket's status alone.
    return {
        {"one line ready leaves the ticket as it was",
         underWay(),
         {11},
         OrderStage::ready,
         false,
         "cook cook | 11=ready cook ready* | 12=preparing | 13=notdone | 14=cook cook [141=done done | 142=notdone] | "
         "15=done done"},
        {"one line cooking does not make a waiting ticket cook",
         ticketOf(4, {item(41, OrderItemStatus::notdone)}),
         {41},
         OrderStage::cook,
         false,
         "process | 41=cook cook*"},
        {"the last course line done finishes the set menu",
         underWay(),
         {142},
         OrderStage::done,
         false,
         "cook cook | 11=cook cook | 12=preparing | 13=notdone | 14=done cook done* [141=done done | 142=done done*] | "
         "15=done done"},
        {"a set menu marked passes the stage to its course lines",
         underWay(),
         {14},
         OrderStage::ready,
         false,
         "cook cook | 11=cook cook | 12=preparing | 13=notdone | "
         "14=ready cook ready* [141=done ready* done | 142=ready ready*] | 15=done done"},
        {"the last open line done finishes the ticket",
         allDoneButOne,
         {22},
         OrderStage::done,
         false,
         "done cook done* | 21=done cook done | 22=done cook done* | 23=voidNoticed notice"},
        {"on a voided ticket it void-notices it",
         voidedTicket(allDoneButOne),
         {22},
         OrderStage::done,
         false,
         "voidNoticed cook notice* | 21=done cook done | 22=done cook done* | 23=voidNoticed notice"},
        {"a voided line waiting for its notice keeps the ticket open",
         waitingForNotice,
         {21},
         OrderStage::ready,
         false,
         "cook cook | 21=done cook ready* done | 22=done cook done | 23=notdone"},
        {"its notice finishes the ticket",
         waitingForNotice,
         {23},
         OrderStage::voidNotice,
         false,
         "done cook done* | 21=done cook done | 22=done cook done | 23=voidNoticed notice*"},
        {"a line back from done reopens the ticket",
         doneTicket,
         {21},
         OrderStage::done,
         true,
         "cook cook | 21=cook cook | 22=done cook done* | 23=voidNoticed notice"},
        {"one of two live lines held leaves the ticket unheld",
         twoLive,
         {31},
         OrderStage::hold,
         false,
         "process | 31=hold cook hold* | 32=notdone | 33=notdone"},
        {"the second holds it; the voided line does not count",
         oneHeld,
         {32},
         OrderStage::hold,
         false,
         "hold hold* | 31=hold cook hold* | 32=hold hold* | 33=notdone"},
        {"a held ticket finished is done, not held",
         heldTicket,
         {31, 32, 33},
         OrderStage::done,
         false,
         "done hold done* | 31=done cook done* | 32=done done* | 33=done done*"},
        {"a hold revert on a line takes the hold off the ticket",
         heldTicket,
         {32},
         OrderStage::hold,
         true,
         "process | 31=cook cook | 32=notdone | 33=notdone"},
    };
}

TEST(OfflinePredictionTest, AStageOnItemLinesRollsUpOnlyAsTheRulesSay) {
    for (const ItemCase& c : itemCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(kPredictor.applyToItems(c.ticket, c.ids, c.stage, c.revert)), c.expected);
    }
}

// Group and ticket status are given separately, so a case can make them disagree. The group gets a
// done time only with the status done, and it is the earlier one. Tickets built here share group
// 7, each carrying its own copy of the group's record.
OrderEntity groupTicket(qint64 id, OrderBistroGroupStatus status, QList<OrderItemEntity> lines,
                        OrderStatus ticketStatus = OrderStatus::process) {
    OrderBistroGroupEntity group = bistroGroup(7, QStringLiteral("B7"));
    group.status = status;
    if (status == OrderBistroGroupStatus::done) {
        group.done = kBefore;
    }
    OrderEntity ticket = ticketOf(id, std::move(lines), ticketStatus);
    return inGroup(ticket, group);
}

// Each ticket must have an id, since it is read without a check. A later ticket with the same id
// replaces the earlier one.
TicketsById byId(const QList<OrderEntity>& tickets) {
    TicketsById map;
    for (const OrderEntity& ticket : tickets) {
        map.insertOrAssign(*ticket->id, ticket);
    }
    return map;
}

// The group's record is repeated on each of its tickets, so a group action has to return both
// tickets with the same new group status, or the board would show two versions of one group.
TEST(OfflinePredictionTest, ABistroGroupTakesTheStageAndFallsBackToItsLeastAdvancedTicket) {
    using G = OrderBistroGroupStatus;
    const auto twoTickets = [](G status, OrderItemEntity first, OrderItemEntity second, OrderStatus firstStatus,
                               OrderStatus secondStatus) {
        return byId({groupTicket(1, status, {first}, firstStatus), groupTicket(2, status, {second}, secondStatus)});
    };
    const OrderItemEntity waiting = item(11, OrderItemStatus::notdone);
    const OrderItemEntity other = item(21, OrderItemStatus::notdone);
    // Done replaces hold, and hold replaces cooking, but a less advanced stage does not pull the
    // group back: cook on a ready group leaves it ready. The done group marked ready keeps its
    // first done time, hence "done done" without a star.
    const struct {
        const char* name;
        TicketsById board;
        OrderStage stage;
        bool revert;
        const char* group;
    } cases[] = {
        {"done from hold is done", twoTickets(G::hold, waiting, other, OrderStatus::hold, OrderStatus::hold),
         OrderStage::done, false, "done done*"},
        {"ready while done stays done", twoTickets(G::done, waiting, other, OrderStatus::process, OrderStatus::process),
         OrderStage::ready, false, "done done"},
        {"hold over cooking", twoTickets(G::cook, waiting, other, OrderStatus::cook, OrderStatus::cook),
         OrderStage::hold, false, "hold"},
        {"cook over ready keeps ready", twoTickets(G::ready, waiting, other, OrderStatus::ready, OrderStatus::ready),
         OrderStage::cook, false, "ready"},
        {"a revert of another stage keeps the status",
         twoTickets(G::ready, waiting, other, OrderStatus::ready, OrderStatus::ready), OrderStage::hold, true, "ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineStageAction action = OfflineStageAction::group(c.stage, 7, c.revert);
        const auto predicted = action.predict(c.board, kNow);
        ASSERT_TRUE(predicted);
        ASSERT_EQ(predicted->size(), 2);
        EXPECT_EQ(groupText((*predicted)[0]), c.group);
        EXPECT_EQ(groupText((*predicted)[1]), c.group);
    }

    // Reverted, ticket 1 is cooking and ticket 2 ready again: the group is as far as ticket 1,
    // without its done time; every line of both tickets is back from done.
    OrderEntity cooking =
        groupTicket(1, G::done, {item(11, OrderItemStatus::done, kBefore, {}, {}, kBefore)}, OrderStatus::done);
    // These stamps decide where the ticket lands once done is taken off: a cooking time alone
    // leads to cook, and with the ready time added, as on ticket 2, it leads to ready.
    cooking.edit().cooking = kBefore;
    cooking.edit().done = kBefore;
    OrderEntity ready =
        groupTicket(2, G::done, {item(21, OrderItemStatus::done, kBefore, kBefore, {}, kBefore)}, OrderStatus::done);
    ready.edit().cooking = kBefore;
    ready.edit().ready = kBefore;
    ready.edit().done = kBefore;
    // Both tickets are changed by this one action, and the group's status can be worked out only
    // after both have fallen back: cook and ready give cook.
    const auto reverted = OfflineStageAction::group(OrderStage::done, 7, true).predict(byId({cooking, ready}), kNow);
    ASSERT_TRUE(reverted);
    EXPECT_EQ(summary((*reverted)[0]), "cook cook | 11=cook cook");
    EXPECT_EQ(summary((*reverted)[1]), "ready cook ready | 21=ready cook ready");
    EXPECT_EQ(groupText((*reverted)[0]), "cook");
    EXPECT_EQ(groupText((*reverted)[1]), "cook");

    // A voided ticket would make the fallen-back group voided, which a group's record cannot
    // say: it is predicted in process, as the server then serves it.
    const auto withVoided = OfflineStageAction::group(OrderStage::hold, 7, true)
                                .predict(byId({groupTicket(1, G::hold, {waiting}, OrderStatus::hold),
                                               voidedTicket(groupTicket(2, G::hold, {other}, OrderStatus::voided))}),
                                         kNow);
    // The held ticket returns to process and the voided one stays voided, so this is the case
    // where the least advanced status has no counterpart for a group.
    EXPECT_EQ(groupText(withVoided->first()), "process");
}

TEST(OfflinePredictionTest, ItemLinesRollTheirBistroGroupUpOverAllItsTickets) {
    using G = OrderBistroGroupStatus;
    // Group 7 spans tickets 1 and 2, with 21 and 22 its last open lines. Ticket 3 belongs to no
    // group and shows that its line does not disturb the group's roll-up.
    const TicketsById board = byId({
        groupTicket(1, G::cook, {item(11, OrderItemStatus::done, kBefore, {}, {}, kBefore)}, OrderStatus::done),
        groupTicket(2, G::cook, {item(21, OrderItemStatus::cook, kBefore), item(22, OrderItemStatus::cook, kBefore)},
                    OrderStatus::cook),
        ticketOf(3, {item(31, OrderItemStatus::cook, kBefore)}),
    });
    const auto predict = [&](QList<qint64> ids, OrderStage stage, bool revert, const TicketsById& on) {
        return OfflineStageAction::items(stage, std::move(ids), revert).predict(on, kNow);
    };

    // Lines of two tickets: both come back, in the board's order; the group is not done while
    // line 22 is open.
    const auto partly = predict({31, 21}, OrderStage::done, false, board);
    ASSERT_TRUE(partly);
    ASSERT_EQ(partly->size(), 2);
    // The ids were given with ticket 3's line first, so this order comes from the board and not
    // from the action.
    EXPECT_EQ((*partly)[0]->id, 2);
    EXPECT_EQ((*partly)[1]->id, 3);
    EXPECT_EQ(groupText((*partly)[0]), "cook");

    // The last open line of the group: the group is done, on the changed ticket only.
    const auto done = predict({21, 22}, OrderStage::done, false, board);
    // Ticket 1 counts towards the group being done, but none of its lines changed, so it is not
    // among the returned tickets.
    ASSERT_EQ(done->size(), 1);
    EXPECT_EQ(groupText(done->first()), "done done*");
    EXPECT_EQ(done->first()->status, OrderStatus::done);

    // Back again: the group falls back to its least advanced ticket (ticket 2, cooking again).
    TicketsById doneBoard = board;
    // A prediction returns changed tickets and leaves the board as it was, so the next board is
    // put together by hand.
    doneBoard.insertOrAssign(2, done->first());
    // Ticket 1 was not returned and still carries the group as cooking. It is given the finished
    // record here so that both tickets agree before the revert.
    doneBoard.insertOrAssign(1, doneBoard.find(1)->copyWith({.bistroGroup = done->first()->bistroGroup}));
    const auto back = predict({22}, OrderStage::done, true, doneBoard);
    EXPECT_EQ(groupText(back->first()), "cook");

    // Held lines: the group holds once every live line of all its tickets is held.
    const auto held = predict({21, 22}, OrderStage::hold, false, board);
    EXPECT_EQ(groupText(held->first()), "cook");  // line 11 is done, not held
    // One ready line does not move the group, just as it does not move a ticket.
    EXPECT_EQ(groupText(predict({21}, OrderStage::ready, false, board)->first()), "cook");
}

TEST(OfflinePredictionTest, PickUpNotesAndTablesChangeOnlyWhatTheyName) {
    OrderEntity ticket = underWay();
    // The old note, table and ticket table are there so that the test can see both what is
    // replaced and what stays.
    ticket.edit().note = QStringLiteral("old");
    ticket.edit().fkTable = 4;
    ticket.edit().ticketTables = {TicketTableEntity{.id = 5, .name = QStringLiteral("T5")}};
    const TicketsById board = byId({ticket, ticketOf(2, {item(21, OrderItemStatus::notdone)})});

    const auto ready = OfflineOrderAction(OfflinePickUpAction{PickUpStage::ready, 1}).predict(board, kNow);
    OrderEntity expected = ticket;
    expected.edit().pickUpReadyAt = kNow;
    // The whole list is compared, so a change to another field, or ticket 2 in the result, would
    // fail here.
    EXPECT_EQ(ready, QList<OrderEntity>{expected});

    const auto note = OfflineOrderAction(OfflineNoteAction{false, 1, std::nullopt}).predict(board, kNow);
    // A note without text clears the old one.
    EXPECT_EQ(note->first()->note, QString());
    const auto lineNote =
        OfflineOrderAction(OfflineNoteAction{true, 142, QStringLiteral("no jus")}).predict(board, kNow);
    ASSERT_TRUE(lineNote);
    EXPECT_EQ(lineNote->first()->orderItems[3].package->courses[1].items[0].note, QStringLiteral("no jus"));
    EXPECT_EQ(lineNote->first()->note, QStringLiteral("old"));

    TableEntity t9;
    t9.id = QStringLiteral("9");
    t9.name = QStringLiteral("T9");
    // A move replaces the table number and the table entity together and empties ticketTables;
    // otherwise T5 would remain beside T9.
    const auto moved = OfflineOrderAction(OfflineTableAction{.id = 1, .tableId = 9, .table = t9}).predict(board, kNow);
    EXPECT_EQ(moved->first()->fkTable, 9);
    EXPECT_EQ(moved->first()->table, t9);
    EXPECT_TRUE(moved->first()->ticketTables.isEmpty());
    // The prediction puts the given table on the ticket as it is, so the destination has to be
    // built first. It has no id, and the ticket therefore ends with a table but without a table
    // number.
    const auto stick = OfflineTableAction::stickDestination(QStringLiteral("Terrace"), 3, QStringLiteral("5"));
    const auto stuck =
        OfflineOrderAction(
            OfflineTableAction{.id = 1, .isStick = true, .areaId = 3, .tableName = QStringLiteral("5"), .table = stick})
            .predict(board, kNow);
    EXPECT_FALSE(stuck->first()->fkTable);
    EXPECT_EQ(stuck->first()->table, stick);
    const auto unstuck =
        OfflineOrderAction(OfflineTableAction{.id = 1, .isStick = true, .tableName = QStringLiteral(" ")})
            .predict(board, kNow);
    // A blank stick takes away the table as well as its number, even though no table was on a
    // stick before.
    EXPECT_FALSE(unstuck->first()->table);
    EXPECT_FALSE(unstuck->first()->fkTable);
}

// No prediction is an empty optional, not an empty list. A caller can therefore tell an action
// without a subject from one with a result.
TEST(OfflinePredictionTest, AnActionWhoseSubjectLeftTheBoardPredictsNone) {
    using G = OrderBistroGroupStatus;
    const TicketsById board = byId({underWay(), groupTicket(2, G::cook, {item(21, OrderItemStatus::cook)})});
    // Ids 98 and 99 belong to nothing on this board. The item row names two lines, to show that
    // several missing lines still give no prediction.
    const std::vector<std::pair<std::string, OfflineOrderAction>> gone = {
        {"ticket", OfflineStageAction::ticket(OrderStage::done, 99)},
        {"item", OfflineStageAction::items(OrderStage::done, {99, 98})},
        {"group", OfflineStageAction::group(OrderStage::done, 99)},
        {"unknown id 0", OfflineStageAction::ticket(OrderStage::done, 0)},
        {"pick-up", OfflinePickUpAction{PickUpStage::closed, 99}},
        {"ticket note", OfflineNoteAction{false, 99, QStringLiteral("x")}},
        {"item note", OfflineNoteAction{true, 99, QStringLiteral("x")}},
        {"ticket table", OfflineTableAction{.id = 99, .tableId = 1}},
        {"group table", OfflineTableAction{.id = 99, .isBistroGroup = true, .tableId = 1}},
    };
    for (const auto& [name, action] : gone) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(action.predict(board, kNow));
    }
    // Ticket 1 was on the board above, so here it is the empty board alone that leaves the action
    // without a subject.
    EXPECT_FALSE(OfflineStageAction::ticket(OrderStage::done, 1).predict(TicketsById(), kNow));
}

// The board's line and group index, kept from one board to the next as the board holder keeps it,
// must find what reading every ticket finds: lines moved between tickets, dropped, added in a set
// menu, a ticket leaving its group or the board, and a ticket put in by hand over the board.
TEST(OfflinePredictionTest, TheBoardIndexFindsWhatReadingEveryTicketFinds) {
    const OrderBistroGroupEntity group = bistroGroup(7, QStringLiteral("B7"));
    // A set menu with one course of one line; the second id is the line inside it.
    const auto menu = [](qint64 id, qint64 child) {
        return setMenu(id, QStringLiteral("Menu"), {{item(child, OrderItemStatus::cook)}});
    };
    const OrderEntity one = ticketOf(1, {item(11, OrderItemStatus::cook), item(12, OrderItemStatus::cook)});
    const OrderEntity two = inGroup(ticketOf(2, {item(21, OrderItemStatus::cook)}), group);
    const OrderEntity three = inGroup(ticketOf(3, {item(31, OrderItemStatus::cook), menu(33, 32)}), group);
    // The outer list is a sequence of boards, and each board is three lists of tickets inserted in
    // turn, where a later copy of a ticket replaces the earlier one. The last board is empty, so
    // the index must also forget what it held.
    const QList<QList<QList<OrderEntity>>> boards{
        {{one, two}, {}, {three}},
        // 12 moves to a new ticket of the group, 13 is new, 2 leaves the board.
        {{ticketOf(1, {item(11, OrderItemStatus::cook), item(13, OrderItemStatus::cook)}),
          inGroup(ticketOf(4, {item(12, OrderItemStatus::ready)}), group)},
         {},
         {three}},
        // 3 leaves its group and gains a set menu line; the held copy of 1 is replaced by the current one.
        {{one},
         {ticketOf(1, {item(14, OrderItemStatus::cook)})},
         {ticketOf(3, {item(31, OrderItemStatus::cook), menu(35, 34)})}},
        {},
    };
    const QList<qint64> lines{11, 12, 13, 14, 21, 31, 32, 34, 99};
    // Puts what the lookups find into one text: for each line the ticket a stage and a note would
    // change, then the tickets of group 7 in order. Two maps that give the same text found the
    // same tickets with the same lines.
    const auto answers = [&](const TicketsById& tickets) {
        std::string text;
        for (const qint64 line : lines) {
            const auto predicted = OfflineStageAction::items(OrderStage::done, {line}).predict(tickets, kNow);
            text += std::to_string(line) + ":";
            for (const OrderEntity& ticket : predicted.value_or(QList<OrderEntity>{})) {
                text += " " + std::to_string(*ticket->id) + " " + summary(ticket);
            }
            const auto note = OfflineNoteAction{true, line, QStringLiteral("n")}.predict(tickets, kNow);
            text += note ? " note " + std::to_string(*note->first()->id) : " no note";
            text += "\n";
        }
        const auto members = OfflineStageAction::group(OrderStage::hold, 7).predict(tickets, kNow);
        for (const OrderEntity& ticket : members.value_or(QList<OrderEntity>{})) {
            text += "group " + std::to_string(*ticket->id) + " " + summary(ticket) + "\n";
        }
        return text;
    };
    // One index lives through the whole loop. A new one for each board would hide entries left
    // over from the board before.
    const auto index = std::make_shared<BoardLineIndex>();
    for (const auto& lists : boards) {
        TicketsById read;
        for (const auto& list : lists) {
            read.insertList(list);
        }
        // Both maps hold the same tickets. Only this copy gets the index, so "read" gives the
        // answers to compare with.
        TicketsById indexed = read;
        // The sync comes before the index is attached and before questions are asked, since the
        // index still describes the board before this one.
        index->syncWith(indexed);
        indexed.attachIndex(index);
        EXPECT_EQ(index->ticketCount(), read.size());
        EXPECT_EQ(answers(indexed), answers(read));
        // By hand over the board: 5 takes line 11 and joins the group.
        TicketsById overRead = read;
        TicketsById overIndexed = indexed;
        for (TicketsById* map : {&overRead, &overIndexed}) {
            map->insertOrAssign(5, inGroup(ticketOf(5, {item(11, OrderItemStatus::cook)}), group));
        }
        EXPECT_EQ(answers(overIndexed), answers(overRead));
    }
    // The last board was empty, yet ticket 5 was put into a map over it. Counts of zero show that
    // the index dropped the old entries and took in nothing from the ticket added by hand.
    EXPECT_EQ(index->ticketCount(), 0);
    EXPECT_EQ(index->lineCount(), 0);
    EXPECT_EQ(index->groupCount(), 0);
}

}  // namespace
}  // namespace kds::test
