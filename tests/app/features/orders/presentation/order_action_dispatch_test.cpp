// From a tap to the board event it stands for, and a dialog's wait for its outcome on fake
// time.

#include "features/orders/presentation/bloc/order_action_dispatch.h"

#include "support/board_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kds::test {
namespace {

using namespace OrderHelper;

// The index of the chosen event among the ten stage actions, -1 for none.
template <typename Variant>
int chosen(const std::optional<Variant>& event) {
    // The number is the alternative's position in the variant, so this one helper serves the
    // ticket, item and group variants, as long as all three list their events in the same order.
    return event ? static_cast<int>(event->index()) : -1;
}

// These positions follow the order of the variants' alternatives: five marks, then the five
// reverts in the same sequence, so a revert is its mark plus five (done is 2, its revert 7).
// Reordering a variant shifts them.
constexpr int kMarkCook = 0, kMarkReady = 1, kMarkDone = 2, kMarkHold = 3, kMarkVoidNoticed = 4, kRevertCook = 5,
              kRevertReady = 6, kRevertDone = 7, kRevertHold = 8, kRevertVoidNoticed = 9;

TEST(ActionDispatchTest, ATicketTapPicksItsEvent) {
    const auto tab = SelectedCategoryType::currentOrders;
    OrderEntity voided = ticket(2, OrderStatus::voided);
    struct Case {
        OrderAction action;
        OrderEntity ticket;
        int event;
    };
    // All but the last row use a plain ticket, where the action alone decides. The last row asks
    // for done on a voided ticket and expects the notice, so there the status outranks the action.
    const std::vector<Case> cases = {
        {OrderAction::cook, ticket(1), kMarkCook},
        {OrderAction::ready, ticket(1), kMarkReady},
        {OrderAction::done, ticket(1), kMarkDone},
        {OrderAction::hold, ticket(1), kMarkHold},
        {OrderAction::voidNoticed, ticket(1), kMarkVoidNoticed},
        {OrderAction::revertCook, ticket(1), kRevertCook},
        {OrderAction::revertReady, ticket(1), kRevertReady},
        {OrderAction::revertHold, ticket(1), kRevertHold},
        // A voided ticket is only ever noticed.
        {OrderAction::done, voided, kMarkVoidNoticed},
    };
    for (const Case& c : cases) {
        // A ticket tap yields an event for whichever action is asked, so orderTapEvent returns the
        // bare variant; it is wrapped in an optional only to fit chosen().
        EXPECT_EQ(chosen(std::optional(orderTapEvent(c.action, tab, c.ticket, {}))), c.event);
    }
    // No flag is passed in: the event learns that it came from the hold tab from the tab argument
    // alone.
    const OrderTapEvent fromHold = orderTapEvent(OrderAction::revertHold, SelectedCategoryType::hold, ticket(1), {});
    EXPECT_TRUE(std::get<OrderRevertMarkHoldOrderEvent>(fromHold).isFromHoldTab);

    // A revert tap names no action, so the ticket's status picks the event: ready has nothing to
    // revert here, done gives the revert of done.
    EXPECT_EQ(chosen(revertOrderTapEvent(tab, ticket(1, OrderStatus::ready), {})), -1);
    EXPECT_EQ(chosen(revertOrderTapEvent(tab, ticket(1, OrderStatus::done), {})), kRevertDone);
    const auto noticed =
        revertOrderTapEvent(SelectedCategoryType::recentOrders, ticket(1, OrderStatus::voidNoticed), {});
    // Fatal on a mismatch, because the next line dereferences the optional and takes one
    // alternative out of the variant.
    ASSERT_EQ(chosen(noticed), kRevertVoidNoticed);
    EXPECT_TRUE(std::get<OrderRevertMarkVoidNoticedOrderEvent>(*noticed).isFromRecentTab);
}

TEST(ActionDispatchTest, AnItemTapPicksItsEventOrNone) {
    const auto tab = SelectedCategoryType::currentOrders;
    const OrderEntity open = ticket(1);
    OrderEntity voided = ticket(2, OrderStatus::process, {line(20)});
    // Only the ticket's own line carries the void; its status stays process. The table passes a
    // separately built line(20), so the notice expected there has to come from looking at the
    // ticket.
    voided.edit().orderItems[0].isOrderVoided = true;
    struct Case {
        OrderAction action;
        OrderItemEntity item;
        OrderEntity ticket;
        int event;
    };
    // The first five rows give an event, with a void on the order or on the line turning ready and
    // done into the notice. The last three give none, because a line that is done, noticed or
    // loading takes no further tap.
    const std::vector<Case> cases = {
        {OrderAction::ready, line(10), open, kMarkReady},
        {OrderAction::cook, line(10), open, kMarkCook},
        {OrderAction::revertHold, line(10, OrderItemStatus::hold), open, kRevertHold},
        {OrderAction::ready, line(20), voided, kMarkVoidNoticed},
        {OrderAction::done, voidLine(10, OrderItemStatus::notdone), open, kMarkVoidNoticed},
        {OrderAction::ready, line(10, OrderItemStatus::done), open, -1},
        {OrderAction::ready, line(10, OrderItemStatus::voidNoticed), open, -1},
        {OrderAction::voidNoticed, line(10, OrderItemStatus::loading), open, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chosen(orderItemTapEvent(c.action, tab, c.item, c.ticket, {})), c.event);
    }
    EXPECT_EQ(chosen(revertOrderItemTapEvent(tab, StageTabFlag::none, line(10, OrderItemStatus::notdone), open, {})),
              -1);
    // Unlike a ticket's revert, an item's revert is told its origin through the StageTabFlag
    // argument, which has to come out again as isFromRecentTab.
    const auto back =
        revertOrderItemTapEvent(tab, StageTabFlag::fromRecentTab, line(10, OrderItemStatus::done), open, {});
    ASSERT_EQ(chosen(back), kRevertDone);
    EXPECT_TRUE(std::get<OrderRevertMarkDoneOrderItemEvent>(*back).isFromRecentTab);
}

TEST(ActionDispatchTest, ABistroGroupRevertReadsOnlyTheLastTicketsGroup) {
    OrderGroupEntity group;
    group.bistroGroupId = 9;
    // The first ticket's group is done, which would give kRevertDone if it were read. The expected
    // -1 shows that it is passed over in favour of the last ticket's group.
    group.orders = {inGroup(ticket(1), 9, OrderBistroGroupStatus::done), inGroup(ticket(2), 9)};
    const auto tab = SelectedCategoryType::recentOrders;
    EXPECT_EQ(chosen(revertBistroGroupTapEvent(tab, group, {})), -1);
    group.orders.last().edit().bistroGroup->status = OrderBistroGroupStatus::voidNoticed;
    EXPECT_EQ(chosen(revertBistroGroupTapEvent(tab, group, {})), kRevertVoidNoticed);
    group.orders.last().edit().bistroGroup.reset();
    EXPECT_EQ(chosen(revertBistroGroupTapEvent(tab, group, {})), -1);

    const BistroGroupTapEvent ready = bistroGroupTapEvent(OrderBistroGroupAction::ready, tab, group, {});
    // Both group events are built from the same tab, but only done keeps it; ready leaves
    // categoryType empty.
    EXPECT_FALSE(std::get<OrderMarkReadyBistroGroupEvent>(ready).categoryType);
    const BistroGroupTapEvent done = bistroGroupTapEvent(OrderBistroGroupAction::done, tab, group, {});
    EXPECT_EQ(std::get<OrderMarkDoneBistroGroupEvent>(done).categoryType, tab);
}

// Everything is taken by value, so the coroutine's frame keeps it alive while it is suspended. The
// outcome stays empty until the wait ends, which tells "still waiting" from an answer of false.
QCoro::Task<void> waitFor(std::shared_ptr<PendingActionResult> result, SchedulerPtr scheduler,
                          std::shared_ptr<std::optional<bool>> outcome, OrderFailedCallback show) {
    *outcome = co_await awaitActionResult(std::move(result), std::move(scheduler), std::move(show));
}

TEST(ActionResultTest, TheWaitGivesUpAfterTwentySecondsAndIgnoresWhatComesLater) {
    auto clock = std::make_shared<FakeClock>(kBoardNow);
    auto scheduler = std::make_shared<FakeScheduler>(clock.get());
    std::vector<std::string> shown;
    auto result = PendingActionResult::create();
    auto outcome = std::make_shared<std::optional<bool>>();
    waitFor(result, scheduler, outcome, [&](const QString& message) { shown.push_back(message.toStdString()); });
    scheduler->advance(19'999);
    processPostedEvents();
    // This tests that the optional is empty, not that the answer is false: at 19,999 ms the wait
    // must still be open, and one more millisecond ends it.
    EXPECT_FALSE(*outcome);
    scheduler->advance(1);
    processPostedEvents();
    EXPECT_EQ(*outcome, false);
    EXPECT_EQ(shown, std::vector<std::string>{"No response from the server. Check the connection and try again."});
    // An answer after the time limit comes too late: the false stored when the wait gave up stays,
    // so the result cannot contradict what the dialog has shown.
    completeAction(*result, true);
    EXPECT_EQ(result->value(), false);

    auto answered = PendingActionResult::create();
    completeAction(*answered, true);
    completeAction(*answered, false);
    // A result that is already answered returns its first answer, true, and the later false is
    // ignored. The scheduler must then be empty, so neither wait has left its time limit running.
    EXPECT_EQ(runTask(awaitActionResult(answered, scheduler, {})), true);
    EXPECT_EQ(scheduler->pendingCount(), 0);
}

}  // namespace
}  // namespace kds::test
