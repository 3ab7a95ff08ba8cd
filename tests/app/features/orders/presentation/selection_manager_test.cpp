// The board's selection: selecting and toggling, who may join a multi-selection, and
// following each new board.

#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"

#include "support/board_test_support.h"
#include "support/printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kds::test {
namespace {

using S = OrderItemStatus;
using Pairs = QList<OrderItemPair>;

// The order is taken by value and moved into the pair. Left out, it is ticket 1, so pairs built
// without an order share one ticket id.
OrderItemPair pair(qint64 itemId, S status, OrderEntity order = ticket(1)) {
    return OrderItemPair{line(itemId, status), std::move(order)};
}

// The ids come back in selection order, so comparing them checks the order as well as the members.
// A state with no list and one with an empty list both give an empty vector; tests that care which
// it is check the selection type or isEmpty() too.
std::vector<qint64> lineIds(const OrderSelectionManagerState& state) {
    std::vector<qint64> ids;
    // value_or returns the list by value, and the range-for keeps that temporary alive until the
    // loop ends.
    for (const OrderItemPair& p : state.selectedOrderItems.value_or(Pairs{})) {
        ids.push_back(p.item.id.value_or(0));
    }
    return ids;
}

// GoogleTest builds a new fixture for each test, so each starts with nothing selected and no
// refusals recorded.
class SelectionTest : public testing::Test {
protected:
    OrderSelectionManagerCubit selection;
    // Declared after the cubit because members are built in order and destroyed in reverse: the
    // spy needs a live object to connect to.
    QSignalSpy refusals{&selection, &OrderSelectionManagerCubit::failedSnackbarRequested};
};

TEST_F(SelectionTest, SelectingTheSameThingAgainDeselects) {
    selection.select(OrderSelectionType::order, std::nullopt, ticket(1));
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::order);
    // This ticket is built by a second call, so the match has to work between separate copies with
    // the same id.
    selection.select(OrderSelectionType::order, std::nullopt, ticket(1));
    EXPECT_TRUE(selection.state().isEmpty());

    // Without an id nothing tells the two taps apart: it stays selected.
    selection.select(OrderSelectionType::order, std::nullopt, ticket(std::nullopt));
    selection.select(OrderSelectionType::order, std::nullopt, ticket(std::nullopt));
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::order);

    selection.select(OrderSelectionType::orderItem, std::nullopt, ticket(2), line(20));
    EXPECT_EQ(selection.state().selectedOrderItem->id, 20);
    // Selecting a line keeps its ticket beside it, so the state has both.
    EXPECT_EQ(selection.state().selectedOrder->fields().id, 2);
    selection.select(OrderSelectionType::orderItem, std::nullopt, ticket(2), line(20));
    EXPECT_TRUE(selection.state().isEmpty());

    OrderGroupEntity group;
    group.bistroGroupId = 9;
    selection.select(OrderSelectionType::bistroGroup, group, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(selection.state().ticketActionsOnly);
    // The ticketActionsOnly flag is left out this time and the group is still deselected: the flag
    // plays no part in deciding whether it is the same selection.
    selection.select(OrderSelectionType::bistroGroup, group);
    EXPECT_TRUE(selection.state().isEmpty());

    // A multi-selection can't be opened through select(); the call leaves the state empty. The
    // tests below open one with startMultiSelect or startMultiSelectFlat.
    selection.select(OrderSelectionType::multiItem, group);
    EXPECT_TRUE(selection.state().isEmpty());
}

TEST_F(SelectionTest, AMergedLineIsSelectedByAnyOfItsLines) {
    const Pairs lines{pair(1, S::cook), pair(2, S::cook, ticket(2))};
    selection.selectFlatItem(lines, lines[0].item);
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::flatItem);
    EXPECT_TRUE(selection.state().isItemRowSelected(line(99), lines));
    EXPECT_FALSE(selection.state().isItemRowSelected(line(99), Pairs{pair(3, S::cook)}));
    selection.selectFlatItem(lines, lines[1].item);
    EXPECT_TRUE(selection.state().isEmpty());
}

TEST_F(SelectionTest, WhoMayJoinAMultiSelection) {
    struct Row {
        std::string name;
        OrderItemPair first;
        OrderItemPair candidate;
        std::optional<SelectedCategoryType> tab;
        bool joins;
    };
    const auto current = std::optional(SelectedCategoryType::currentOrders);
    // Each row opens a multi-selection with `first` on `tab` and says whether `candidate` may
    // join. The tab matters: ready joins cooking on current orders, but the same two lines are
    // refused on recent orders. Voided and live lines don't mix in either direction, even when
    // both are cooking.
    const std::vector<Row> rows{
        {"the same status", pair(1, S::hold), pair(2, S::hold), current, true},
        {"cooking and ready, both open work", pair(1, S::cook), pair(2, S::ready), current, true},
        {"done never joins a mixed selection", pair(1, S::cook), pair(2, S::done), current, false},
        {"a live line into voided lines", {voidLine(1, S::cook), ticket(1)}, pair(2, S::cook), current, false},
        {"a voided line into live lines", pair(1, S::cook), {voidLine(2, S::cook), ticket(1)}, current, false},
        {"voided lines of any status",
         {voidLine(1, S::cook), ticket(1)},
         {voidLine(2, S::done), ticket(1)},
         current,
         true},
        {"a line of a voided ticket counts as voided", pair(1, S::cook),
         pair(2, S::cook, ticket(2, OrderStatus::voided)), current, false},
        {"ready into cooking on the history tab", pair(1, S::cook), pair(2, S::ready),
         std::optional(SelectedCategoryType::recentOrders), false},
    };
    for (const Row& row : rows) {
        // Starting again replaces the multi-selection left by the row before, which keeps the rows
        // independent of each other.
        selection.startMultiSelect(row.tab, row.first.item, row.first.order);
        // Asking doesn't add the candidate, so the next check still runs against a selection of
        // `first` alone.
        EXPECT_EQ(selection.state().canJoinMultiSelect({row.candidate}), row.joins) << row.name;
        // Removing is always allowed.
        EXPECT_TRUE(selection.state().canJoinMultiSelect({row.first})) << row.name;
    }
    // The last row's multi-selection is still open here, so it is the empty candidate list itself
    // that is refused.
    EXPECT_FALSE(selection.state().canJoinMultiSelect({}));
    selection.deselect();
    // With no multi-selection open there is nothing to join, even for a line that could start one.
    EXPECT_FALSE(selection.state().canJoinMultiSelect({pair(1, S::cook)}));
}

TEST_F(SelectionTest, TogglingAddsRemovesAndRefusesWithTheSnackBar) {
    const auto tab = std::optional(SelectedCategoryType::currentOrders);
    selection.startMultiSelect(tab, line(1, S::cook), ticket(1));
    selection.toggleItemInMultiSelect(line(2, S::ready), ticket(1));
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{1, 2}));

    // This is a copy, not a reference to the cubit's state; otherwise the comparison after the
    // refusal could end up comparing the state with itself.
    const OrderSelectionManagerState before = selection.state();
    selection.toggleItemInMultiSelect(line(3, S::done), ticket(1));
    EXPECT_EQ(selection.state(), before);
    // ASSERT rather than EXPECT, because takeFirst() below must not run on an empty spy.
    ASSERT_EQ(refusals.count(), 1);
    // takeFirst() also removes the record, so the refusal count starts again from zero for the
    // rest of the test.
    EXPECT_EQ(refusals.takeFirst().at(0).toString(), QStringLiteral("These statuses can't be selected together."));

    // A merged line partly selected is removed whole.
    selection.toggleFlatItemInMultiSelect({pair(2, S::ready), pair(4, S::ready)});
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{1}));
    // Neither line is selected now, so the same call adds both, in the order given.
    selection.toggleFlatItemInMultiSelect({pair(4, S::cook), pair(5, S::cook)});
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{1, 4, 5}));

    // A course tap takes the lines that may join, then takes them out again.
    selection.toggleConstituentsInMultiSelect({pair(6, S::cook), pair(7, S::done), pair(1, S::cook)});
    // Of the three, 6 joins, 7 is skipped because it is done, and 1, already selected, keeps its
    // place without being added twice.
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{1, 4, 5, 6}));
    // Both lines are selected by now, so with nothing left to add the tap removes them; 4 and 5
    // are untouched.
    selection.toggleConstituentsInMultiSelect({pair(6, S::cook), pair(1, S::cook)});
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{4, 5}));
    selection.toggleConstituentsInMultiSelect({pair(7, S::done)});
    EXPECT_EQ(refusals.count(), 1);

    // Clearing empties the list but leaves the multi-selection open, unlike toggling the last line
    // out at the end of this test.
    selection.clearMultiSelection();
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::multiItem);
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{}));
    selection.selectAllInMultiSelect({pair(8, S::cook), pair(9, S::cook)});
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{8, 9}));

    // The last line out ends the multi-selection.
    selection.toggleItemInMultiSelect(line(8, S::cook), ticket(1));
    selection.toggleItemInMultiSelect(line(9, S::cook), ticket(1));
    EXPECT_TRUE(selection.state().isEmpty());
}

TEST_F(SelectionTest, FollowingTheBoardRepointsOrDropsTheSelection) {
    // The selected ticket is replaced by its fresh copy, then dropped when it leaves.
    selection.select(OrderSelectionType::order, std::nullopt, ticket(1));
    selection.syncWithOrders(QList<OrderEntity>{ticket(1, OrderStatus::cook), ticket(2)});
    EXPECT_EQ(selection.state().selectedOrder->fields().status, OrderStatus::cook);
    selection.syncWithOrders(QList<OrderEntity>{ticket(2)});
    EXPECT_TRUE(selection.state().isEmpty());

    // A merged line shows the refreshed lines' summed quantity and merged status; a line
    // inside a set menu's course is found too.
    OrderItemEntity courseLine = line(21, S::cook);
    courseLine.quantity = 3;
    const OrderEntity withMenu = ticket(2, OrderStatus::process, {setMenu(20, {{courseLine}})});
    OrderItemEntity plain = line(11, S::done);
    plain.quantity = 2;
    selection.selectFlatItem({pair(11, S::notdone), pair(21, S::notdone)}, line(11, S::notdone));
    selection.syncWithOrders(QList<OrderEntity>{ticket(1, OrderStatus::process, {plain}), withMenu});
    EXPECT_EQ(selection.state().selectedOrderItem->quantity, 5);
    EXPECT_EQ(selection.state().selectedOrderItem->status, S::cook);
    EXPECT_EQ(selection.state().selectedOrderItem->id, 11);
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{11, 21}));

    // A multi-selection whose lines now differ keeps only the lines that may be mixed.
    const auto tab = std::optional(SelectedCategoryType::currentOrders);
    selection.startMultiSelectFlat(tab, {pair(31, S::cook), pair(32, S::cook), pair(33, S::cook)}, line(31, S::cook));
    selection.syncWithOrders(QList<OrderEntity>{
        ticket(3, OrderStatus::process, {line(31, S::cook), line(32, S::done), line(33, S::ready)})});
    EXPECT_EQ(lineIds(selection.state()), (std::vector<qint64>{31, 33}));
    selection.syncWithOrders(QList<OrderEntity>{ticket(3, OrderStatus::process, {line(32, S::done)})});
    EXPECT_TRUE(selection.state().isEmpty());

    // A bistro group follows its tickets on the board; without them it is dropped.
    OrderGroupEntity group;
    group.bistroGroupId = 9;
    group.orders = {inGroup(ticket(4), 9)};
    selection.select(OrderSelectionType::bistroGroup, group);
    selection.syncWithOrders(QList<OrderEntity>{inGroup(ticket(4), 9), ticket(5), inGroup(ticket(6), 9)});
    // Ticket 6 was not in the group when it was selected; it joins because the new board puts it
    // in group 9. Ticket 5 has no such group and stays out.
    EXPECT_EQ(idsOf(selection.state().selectedGroup->orders), (std::vector<qint64>{4, 6}));
    selection.syncWithOrders(QList<OrderEntity>{ticket(5)});
    EXPECT_TRUE(selection.state().isEmpty());
}

TEST_F(SelectionTest, AnEmptiedMultiSelectionStaysOpenAcrossBoards) {
    QSignalSpy changes(&selection, &OrderSelectionManagerCubit::stateChanged);
    selection.startMultiSelect(std::nullopt, line(1, S::cook), ticket(1));
    selection.clearMultiSelection();
    // Drops the signals from starting and clearing, so the count below covers the sync alone.
    changes.clear();
    // An empty list has no line to find on the board, which must not be taken for a selection
    // whose lines have all left.
    selection.syncWithOrders(QList<OrderEntity>{ticket(1)});
    EXPECT_EQ(selection.state().orderSelectionType, OrderSelectionType::multiItem);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SelectionTest, AnUnchangedSelectionIsNotRepublished) {
    QSignalSpy changes(&selection, &OrderSelectionManagerCubit::stateChanged);
    selection.select(OrderSelectionType::orderItem, std::nullopt, ticket(1), line(100));
    selection.syncWithOrders(QList<OrderEntity>{ticket(1)});
    selection.syncWithOrders(QList<OrderEntity>{ticket(1)});
    // The one signal comes from select(). Both syncs arrive at an equal state and must stay
    // silent.
    EXPECT_EQ(changes.count(), 1);
    // The property is looked up by name at run time. An unknown name would give an invalid
    // QVariant and an empty string, so this also checks that the property exists.
    EXPECT_EQ(selection.property("selectionType").toString(), QStringLiteral("orderItem"));
}

TEST_F(SelectionTest, AListChangedByATicketOrTwoIsFollowedAsIfReadAfresh) {
    // The lists share their unchanged tickets, as the board's do from one board to the next.
    const OrderEntity a = ticket(1);
    const OrderEntity b = ticket(2);
    const OrderEntity holder = ticket(3, OrderStatus::process, {line(30, S::cook)});
    // Syncs to the list and returns the selected line's status, or nullopt once the selection has
    // been dropped.
    const auto statusAfter = [&](const QList<OrderEntity>& list) -> std::optional<S> {
        selection.syncWithOrders(list);
        const auto& shown = selection.state().selectedOrderItem;
        return shown ? std::optional(shown->status) : std::nullopt;
    };
    selection.select(OrderSelectionType::orderItem, std::nullopt, std::nullopt, line(30));
    EXPECT_EQ(statusAfter({a, b, holder}), S::cook);
    // Inserting ticket 5 moves the holder from index 2 to 3, so a remembered position would no
    // longer point at it.
    EXPECT_EQ(statusAfter({a, ticket(5), b, holder}), S::cook);
    // A ticket that held nothing, edited to hold the line, is read again.
    OrderEntity edited = b;
    edited.edit().orderItems = {line(30, S::hold)};
    EXPECT_EQ(statusAfter({a, holder, edited}), S::hold);
    // With the unedited ticket 2 back, the holder's copy is the one left, so the status must
    // return to cook.
    EXPECT_EQ(statusAfter({a, holder, b}), S::cook);
    EXPECT_EQ(statusAfter({a, b}), std::nullopt);
}

TEST_F(SelectionTest, ListsTheBoardKeepsAsTheyWereStillGiveTheLastCopyOfALine) {
    // The lists are named locals because syncWithOrders takes their addresses here. Passing the
    // same pointer again also stands for a list the board has left as it was.
    const QList<OrderEntity> current{ticket(1)};
    const QList<OrderEntity> recent{ticket(2, OrderStatus::done, {line(20, S::done)})};
    const QList<OrderEntity> held{ticket(3, OrderStatus::hold, {line(20, S::hold)})};
    selection.select(OrderSelectionType::orderItem, std::nullopt, std::nullopt, line(20));
    selection.syncWithOrders({&current, &recent, &held});
    EXPECT_EQ(selection.state().selectedOrderItem->status, S::hold);

    // The held list changes and no longer has the line: the copy in the (kept) recent list
    // is the one now; then the recent list changes too.
    const QList<OrderEntity> heldAfter{ticket(3, OrderStatus::hold, {line(30, S::hold)})};
    selection.syncWithOrders({&current, &recent, &heldAfter});
    EXPECT_EQ(selection.state().selectedOrderItem->status, S::done);
    const QList<OrderEntity> recentAfter{ticket(2, OrderStatus::done, {line(20, S::voidNoticed)})};
    selection.syncWithOrders({&current, &recentAfter, &heldAfter});
    EXPECT_EQ(selection.state().selectedOrderItem->status, S::voidNoticed);
    selection.syncWithOrders({&current, &recentAfter, &held});
    EXPECT_EQ(selection.state().selectedOrderItem->status, S::hold);
}

}  // namespace
}  // namespace kds::test
