// The board's own list work as tables: the lists from the three fetches, pushed tickets
// merged into the board, the order by preparing time and the new-ticket tone.

#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/helpers/board_lists.h"

#include "support/board_test_support.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <string>

namespace kds::test {
namespace {

using namespace BoardLists;

// The list a ticket was fetched in does not place it, its status does. Ticket 2 comes first as
// held and again as in process: the first copy wins, so it lands on hold. The done copy of ticket
// 1 is dropped for the same reason, and ticket 3 moves from the second list to hold by its own
// status.
TEST(BoardListsTest, TheFetchedListsAreSortedByStatusAloneWithTheFirstCopyOfAnIdWinning) {
    const BucketedOrders lists = bucketServerOrders(
        {ticket(1), ticket(std::nullopt), ticket(2, OrderStatus::hold)},
        {ticket(2, OrderStatus::process), ticket(3, OrderStatus::hold)},
        {ticket(4, OrderStatus::done, {line(40, OrderItemStatus::done)}), ticket(1, OrderStatus::done)});
    // The 0 is the ticket without an id. A fetch keeps such a ticket, whereas the merge of pushed
    // tickets tested below leaves it out.
    EXPECT_EQ(idsOf(lists.current), (std::vector<qint64>{1, 0}));
    EXPECT_EQ(idsOf(lists.hold), (std::vector<qint64>{2, 3}));
    EXPECT_EQ(idsOf(lists.recent), (std::vector<qint64>{4}));
}

TEST(BoardListsTest, LoneTicketsByStatusThenBistroGroupsAsAUnit) {
    struct Row {
        std::string name;
        QList<OrderEntity> tickets;
        std::vector<qint64> current, hold, recent;
    };
    // One finished line and one voided line the kitchen has yet to acknowledge. For id 1 the lines
    // are 10 and 11, so ids stay distinct between tickets.
    const auto unnoticedVoid = [](qint64 id, OrderStatus status) {
        return ticket(id, status, {line(id * 10, OrderItemStatus::done), voidLine(id * 10 + 1, OrderItemStatus::cook)});
    };
    // A group moves as one and follows the lone tickets of its list. In the fourth row tickets 1
    // and 3 belong to group 9 and ticket 2 stands alone, so the result is 2, 1, 3 although ticket
    // 1 came first. The last row shows a group without a status counting as current, like a lone
    // ticket without one.
    const std::vector<Row> rows{
        {"done with a void not yet noticed stays current", {unnoticedVoid(1, OrderStatus::done)}, {1}, {}, {}},
        {"void noticed, done, held, open",
         {ticket(1, OrderStatus::voidNoticed), ticket(2, OrderStatus::done), ticket(3, OrderStatus::hold), ticket(4)},
         {4},
         {3},
         {1, 2}},
        {"no status at all is current", {ticket(1, std::nullopt)}, {1}, {}, {}},
        {"a cooking group whose items are all done is recent, after the lone tickets",
         {inGroup(ticket(1, OrderStatus::cook, {line(10, OrderItemStatus::done)}), 9, OrderBistroGroupStatus::cook),
          ticket(2, OrderStatus::done),
          inGroup(ticket(3, OrderStatus::cook, {line(30, OrderItemStatus::voidNoticed)}), 9,
                  OrderBistroGroupStatus::cook)},
         {},
         {},
         {2, 1, 3}},
        {"a done group with an unnoticed void stays current",
         {inGroup(unnoticedVoid(1, OrderStatus::done), 9, OrderBistroGroupStatus::done),
          inGroup(ticket(2, OrderStatus::done), 9, OrderBistroGroupStatus::done)},
         {1, 2},
         {},
         {}},
        {"the group's status, not a ticket's, places it",
         {inGroup(ticket(1, OrderStatus::hold), 9, OrderBistroGroupStatus::process),
          inGroup(ticket(2, OrderStatus::process), 8, OrderBistroGroupStatus::hold),
          inGroup(ticket(3, OrderStatus::process), 7, std::nullopt)},
         {1, 3},
         {2},
         {}},
    };
    for (const Row& row : rows) {
        const BucketedOrders lists = bucketOrders(row.tickets);
        EXPECT_EQ(idsOf(lists.current), row.current) << row.name;
        EXPECT_EQ(idsOf(lists.hold), row.hold) << row.name;
        EXPECT_EQ(idsOf(lists.recent), row.recent) << row.name;
    }
}

// A pushed ticket takes the place of its old copy, whatever the order of the push: ticket 1 is
// pushed last and still comes first. Ticket 4 is unknown to the board and goes to the end. Tickets
// without an id are dropped from both sides, as there is nothing to match them by.
TEST(BoardListsTest, PushedTicketsReplaceInPlaceAndNewOnesFollow) {
    const QList<OrderEntity> merged = mergeIncomingOrders(
        {ticket(1), ticket(std::nullopt), ticket(2), ticket(3)},
        {ticket(2, OrderStatus::done), ticket(4), ticket(std::nullopt), ticket(1, OrderStatus::cook)});
    EXPECT_EQ(idsOf(merged), (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(merged[0]->status, OrderStatus::cook);
    EXPECT_EQ(merged[1]->status, OrderStatus::done);
}

// Each ticket carries its own copy of its group, so a new status must be written to all of them or
// the group would disagree with itself. Tickets 1 and 3 take the status from ticket 5, while
// ticket 4 of group 8 keeps its own and ticket 2 gains no group.
TEST(BoardListsTest, AGroupArrivingWithOneTicketReachesEveryTicketOfItsGroup) {
    const QList<OrderEntity> board{inGroup(ticket(1), 9), ticket(2), inGroup(ticket(3), 9), inGroup(ticket(4), 8)};
    // Ticket 5 belongs to group 9 but is not on the board yet; it still spreads the status.
    const QList<OrderEntity> merged =
        mergeIncomingOrders(board, {inGroup(ticket(5), 9, OrderBistroGroupStatus::ready)});
    // The checks below index into the list, so a wrong length has to stop the test here.
    ASSERT_EQ(idsOf(merged), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(merged[0]->bistroGroup->status, OrderBistroGroupStatus::ready);
    EXPECT_EQ(merged[2]->bistroGroup->status, OrderBistroGroupStatus::ready);
    EXPECT_EQ(merged[3]->bistroGroup->status, OrderBistroGroupStatus::process);
    EXPECT_FALSE(merged[1]->bistroGroup);
}

// Earliest preparing time comes first, and a missing time counts as earlier than any other.
// Tickets 3 and 5 have none and lead, then 2 and 4, tied at 20 minutes ago, then 1 at 5 minutes.
// Within each tie the order before the sort is kept, which a sort that is not stable would not
// guarantee.
TEST(BoardListsTest, SortingByPreparingPutsTicketsWithoutATimeFirstAndKeepsTies) {
    BucketedOrders lists;
    lists.current = {preparedAt(ticket(1), minutesAgo(5)), preparedAt(ticket(2), minutesAgo(20)),
                     preparedAt(ticket(3), std::nullopt), preparedAt(ticket(4), minutesAgo(20)),
                     preparedAt(ticket(5), std::nullopt)};
    lists.recent = {ticket(6), ticket(7)};
    sortByPreparing(lists);
    EXPECT_EQ(idsOf(lists.current), (std::vector<qint64>{3, 5, 2, 4, 1}));
    EXPECT_EQ(idsOf(lists.recent), (std::vector<qint64>{6, 7}));
}

TEST(BoardListsTest, TheShownBoardIsUnchangedOnlyWhenEveryListIsEqual) {
    // The two types take their lists in different orders: here the finished tickets come second
    // and the held ones third, while BucketedOrders takes held second and finished third. The last
    // check holds the same two tickets with the finished one in the held list, and that alone
    // counts as a change.
    const OrderLoaded shown = OrderLoaded::fresh({ticket(1)}, {ticket(2, OrderStatus::done)}, {}, kBoardNow);
    EXPECT_TRUE(ordersUnchanged(shown, BucketedOrders{{ticket(1)}, {}, {ticket(2, OrderStatus::done)}}));
    EXPECT_FALSE(
        ordersUnchanged(shown, BucketedOrders{{ticket(1, OrderStatus::cook)}, {}, {ticket(2, OrderStatus::done)}}));
    EXPECT_FALSE(ordersUnchanged(shown, BucketedOrders{{ticket(1)}, {ticket(2, OrderStatus::done)}, {}}));
}

// A set menu is replaced by the lines of its courses, and a menu inside a course stays a single
// item. Menu 11 gives 12, 13 and 14, but not 15, which lies one level deeper. Menu 16 has no
// courses and so gives nothing, not even itself.
TEST(BoardListsTest, FiredItemsExpandSetMenusOneLevel) {
    const OrderEntity order =
        ticket(1, OrderStatus::process,
               {line(10), setMenu(11, {{line(12), line(13)}, {setMenu(14, {{line(15)}})}}), setMenu(16, {})});
    std::vector<qint64> ids;
    for (const OrderItemEntity& item : collectFiredItems(order)) {
        ids.push_back(*item.id);
    }
    EXPECT_EQ(ids, (std::vector<qint64>{10, 12, 13, 14}));
}

TEST(BoardListsTest, TheToneIsDueForNewWorkOfTheStationOnly) {
    const QString hot = QStringLiteral("20");
    const QString cold = QStringLiteral("30");
    const QList<CategoryKdsEntity> categories{category(hot), category(cold)};
    const std::optional<CategoryKdsEntity> hotStation = categories[0];
    const OrderEntity shown = ticket(1, OrderStatus::process, {line(10, OrderItemStatus::notdone, {hot})});
    // The menu and its course line both belong to the hot station, so the rows with this ticket
    // differ only in whether the fine-dining setting is on.
    OrderItemEntity hotMenu = setMenu(20, {{line(21, OrderItemStatus::notdone, {hot})}});
    hotMenu.fkCategoryKdsMany = {hot};
    const OrderEntity fineShown = dineIn(ticket(2, OrderStatus::process, {hotMenu}));
    const BucketedOrders board{{shown}, {}, {fineShown}};

    // The new line goes inside the existing course, so the ticket still has one top-level line
    // while the course grows from one line to two. Only a comparison that looks into the courses
    // can notice it. The edit is made on a copy, because the board must keep the ticket as it was
    // shown.
    OrderEntity moreCourseLines = fineShown;
    moreCourseLines.edit().orderItems[0].package->courses[0].items.append(line(22, OrderItemStatus::notdone, {hot}));

    // No station means that new work counts whatever its category. With a station set, only lines
    // of that station's category count.
    struct Row {
        std::string name;
        QList<OrderEntity> incoming;
        std::optional<CategoryKdsEntity> station;
        bool fineDining;
        bool due;
    };
    const std::vector<Row> rows{
        {"a new ticket", {ticket(5)}, std::nullopt, false, true},
        {"a new ticket of another station",
         {ticket(5, OrderStatus::process, {line(50, OrderItemStatus::notdone, {cold})})},
         hotStation,
         false,
         false},
        {"a new ticket with one line of the station",
         {ticket(5, OrderStatus::process,
                 {line(50, OrderItemStatus::notdone, {cold}), line(51, OrderItemStatus::notdone, {hot})})},
         hotStation,
         false,
         true},
        {"only the status changed", {ticket(1, OrderStatus::cook, shown->orderItems)}, hotStation, false, false},
        {"one more line of the station",
         {ticket(1, OrderStatus::process, shown->orderItems + QList{line(11, OrderItemStatus::notdone, {hot})})},
         hotStation,
         false,
         true},
        {"one more line of another station",
         {ticket(1, OrderStatus::process, shown->orderItems + QList{line(11, OrderItemStatus::notdone, {cold})})},
         hotStation,
         false,
         false},
        {"more course lines on a fine-dining ticket", {moreCourseLines}, hotStation, true, true},
        {"more course lines without the fine-dining setting", {moreCourseLines}, hotStation, false, false},
        {"a ticket without id", {ticket(std::nullopt, OrderStatus::process, {line(60)})}, std::nullopt, false, false},
        {"nothing pushed", {}, std::nullopt, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isNotificationDue(board, row.incoming, categories, row.station, row.fineDining), row.due) << row.name;
    }
}

TEST(BoardListsTest, APushCopiesOnlyTheListsItChangesAndAgreesWithTheStepByStepMerge) {
    // The plain way to the same result, used as the reference: merge into one list, bucket again,
    // drop finished tickets too old for the history, then sort. Bucketing has to come before the
    // window, which applies to the finished list alone, and sorting comes last because bucketing
    // puts groups after lone tickets whatever their times.
    const auto stepByStep = [](const BucketedOrders& board, const QList<OrderEntity>& incoming) {
        BucketedOrders lists = bucketOrders(mergeIncomingOrders(board.current + board.hold + board.recent, incoming));
        lists.recent = OrderHelper::withinRecentOrdersWindow(lists.recent, kBoardNow);
        sortByPreparing(lists);
        return lists;
    };
    // This board must already be in bucketed and sorted order. Otherwise the reference would
    // rearrange it even for a push that changes nothing, and no list could be both equal to the
    // reference and still shared.
    const BucketedOrders board{
        {preparedAt(ticket(1), minutesAgo(30)), inGroup(preparedAt(ticket(2), minutesAgo(25)), 9), ticket(3),
         inGroup(ticket(4), 9)},
        {ticket(5, OrderStatus::hold)},
        {preparedAt(ticket(6, OrderStatus::done), minutesAgo(50)), ticket(7, OrderStatus::done)},
    };
    struct Row {
        std::string name;
        QList<OrderEntity> incoming;
        bool currentShared, holdShared, recentShared;
    };
    // A list counts as changed when a ticket is updated in it, enters it or leaves it. Finishing
    // ticket 1 therefore touches current and recent, and releasing ticket 5 touches hold and
    // current. At 121 minutes ticket 7 is too old for the history, so recent loses it while the
    // other two lists stay shared.
    const std::vector<Row> rows{
        {"an update of a current ticket", {ticket(3, OrderStatus::cook)}, false, true, true},
        {"a new ticket", {ticket(8)}, false, true, true},
        {"a ticket done", {ticket(1, OrderStatus::done)}, false, true, false},
        {"a group status", {inGroup(ticket(4), 9, OrderBistroGroupStatus::ready)}, false, true, true},
        {"a ticket without id", {ticket(std::nullopt)}, true, true, true},
        {"an old ticket out of the window",
         {preparedAt(ticket(7, OrderStatus::done), minutesAgo(121))},
         true,
         true,
         false},
        {"a held ticket released", {ticket(5, OrderStatus::process)}, false, false, true},
    };
    for (const Row& row : rows) {
        const BucketedOrders pushed = applyPushedTickets(board, row.incoming, kBoardNow);
        EXPECT_EQ(pushed, stepByStep(board, row.incoming)) << row.name;
        // QList shares its data between copies until one is written to, so a list still shared
        // with the board's was neither rebuilt nor detached. Equality alone would not show an
        // unneeded copy.
        EXPECT_EQ(pushed.current.isSharedWith(board.current), row.currentShared) << row.name;
        EXPECT_EQ(pushed.hold.isSharedWith(board.hold), row.holdShared) << row.name;
        EXPECT_EQ(pushed.recent.isSharedWith(board.recent), row.recentShared) << row.name;
    }
}

// Each push of a series onto the board the pushes before it made, told what they knew of it,
// against the whole path from the same board; and whether the push was made in place.
TEST(BoardListsTest, APushInPlaceGivesTheBoardTheWholePathGives) {
    // The minutes count from the fixed board time, not from the step before. Steps that follow a
    // later one repeat its 25 so that the clock does not run backwards.
    struct Step {
        std::string name;
        QList<OrderEntity> incoming;
        bool inPlace;
        qint64 minutesLater = 0;
    };
    struct Series {
        std::string name;
        BucketedOrders board;
        std::vector<Step> steps;
    };
    // The minutes are those before the fixed board time, so the same number in two steps means the
    // same preparing time. Updates rely on this: a ticket pushed with another number also moves in
    // the sort.
    const auto at = [](qint64 id, qint64 minutes, OrderStatus status = OrderStatus::process) {
        return preparedAt(ticket(id, status), minutesAgo(minutes));
    };
    const auto finished = [](qint64 id, qint64 minutes, OrderStatus status = OrderStatus::done) {
        return preparedAt(ticket(id, status, {line(id * 100, OrderItemStatus::done)}), minutesAgo(minutes));
    };
    // Steps build on each other, so their order matters. When ticket 3 is released, tickets 21 and
    // 4 share its time of 10 minutes. The merge takes held tickets after current ones and
    // bucketing puts lone tickets before grouped ones, so it has to land between 21 and 4. Later,
    // with the clock 25 minutes on, ticket 8 is 125 minutes old and leaves the history, which is a
    // change the pushed ticket did not cause and keeps that step off the short way.
    const std::vector<Series> series{
        {"lone tickets beside a group, ties of preparing time",
         // As restored: neither bucketed nor sorted.
         {{at(1, 30), inGroup(at(2, 25), 9), at(3, 10), inGroup(at(4, 10), 9), preparedAt(ticket(20), std::nullopt),
           at(21, 10)},
          {at(5, 40, OrderStatus::hold)},
          {finished(6, 50), finished(7, 10), finished(8, 100)}},
         {
             {"the first push onto a restored board", {at(3, 10, OrderStatus::cook)}, false},
             {"an update of a current ticket", {at(1, 30, OrderStatus::cook)}, true},
             {"the same ticket again", {at(1, 30, OrderStatus::ready)}, true},
             {"a ticket held", {at(3, 10, OrderStatus::hold)}, true},
             {"an update of a ticket tied with others", {at(21, 10, OrderStatus::cook)}, true},
             {"a held ticket updated", {at(3, 10, OrderStatus::hold)}, true},
             {"a held ticket released into a tie of lone and grouped tickets", {at(3, 10, OrderStatus::cook)}, true},
             {"a ticket without a preparing time updated",
              {preparedAt(ticket(20, OrderStatus::cook), std::nullopt)},
              true},
             {"a new ticket", {at(30, 15)}, false},
             {"a ticket finished, into a tie on the history", {finished(21, 10)}, true},
             {"a finished ticket reverted into a tie", {at(21, 10, OrderStatus::cook)}, true},
             {"two tickets finished at once", {finished(21, 10), finished(3, 10)}, false},
             {"a ticket finished beyond the window", {finished(20, 200)}, false},
             {"a finished ticket's void noticed", {finished(6, 50, OrderStatus::voidNoticed)}, true},
             {"a ticket whose preparing time moves", {at(1, 5, OrderStatus::ready)}, false},
             {"a group's ticket updated", {inGroup(at(4, 10, OrderStatus::cook), 9)}, false},
             {"a lone ticket updated beside the group", {at(30, 15, OrderStatus::cook)}, true},
             {"the same id twice, the last copy on the same list",
              {at(30, 15, OrderStatus::hold), at(30, 15, OrderStatus::ready)},
              true},
             {"the same id twice, the last copy on another list",
              {at(30, 15, OrderStatus::ready), at(30, 15, OrderStatus::hold)},
              true},
             {"a ticket without id beside an update", {ticket(std::nullopt), at(1, 5, OrderStatus::cook)}, true},
             {"a ticket without id bringing its group's status",
              {inGroup(ticket(std::nullopt), 9, OrderBistroGroupStatus::ready), at(1, 5)},
              false},
             {"a ticket in no list it could go to", {at(99, 5, OrderStatus::cook), at(1, 5)}, false},
             {"an update once the oldest finished ticket has left the window",
              {at(1, 5, OrderStatus::cook)},
              false,
              25},
             {"an update after it", {at(1, 5, OrderStatus::ready)}, true, 25},
             {"a finished ticket pushed from beyond the window", {finished(7, 200)}, false, 25},
             {"a finished ticket's update", {finished(6, 50, OrderStatus::done)}, true, 25},
             {"a held ticket finished at another preparing time", {finished(30, 12)}, true, 25},
         }},
        {"bistro groups a push of nothing would move",
         {{at(1, 30)},
          // The group's first ticket holds it; once sorted, its first ticket is one in process.
          {inGroup(at(10, 5), 80, OrderBistroGroupStatus::hold), inGroup(at(11, 60), 80)},
          {}},
         {
             {"the first push", {at(1, 30, OrderStatus::cook)}, false},
             {"the group leaves the held list at the next", {at(1, 30, OrderStatus::ready)}, false},
             {"and stays where it went", {at(1, 30, OrderStatus::cook)}, true},
             // Group 50's ticket comes first, but group 60 holds the earliest ticket; two of
             // their tickets share a preparing time.
             {"two groups tied", {inGroup(at(40, 3), 50), inGroup(at(41, 45), 60), inGroup(at(42, 3), 60)}, false},
             {"an update beside them, which reorders the tie", {at(1, 30, OrderStatus::ready)}, false},
             {"an update once they are settled", {at(1, 30, OrderStatus::cook)}, true},
         }},
    };
    for (const Series& row : series) {
        BucketedOrders whole = row.board;
        // The shape starts as unknown because nothing has yet bucketed or sorted this board. That
        // is why the first step of both series expects the whole path.
        PushedLists pushed{row.board, BoardShape::unknown};
        for (const Step& step : row.steps) {
            const DateTime now = kBoardNow.addSecs(60 * step.minutesLater);
            // Worked out before the next line replaces the lists, so both ways start from the same
            // board.
            const BucketedOrders expected = applyPushedTickets(pushed.lists, step.incoming, now);
            pushed = pushTickets(pushed.lists, pushed.shape, step.incoming, now);
            // This board never goes through the push in place. The comparison with it catches a
            // difference carried along from earlier steps, while the expected board above checks
            // the present step by itself.
            whole = applyPushedTickets(whole, step.incoming, now);
            EXPECT_EQ(pushed.lists, expected) << row.name << ": " << step.name;
            EXPECT_EQ(pushed.lists, whole) << row.name << ": " << step.name;
            // The shape returned tells how this push was made and does not settle the next one. In
            // the first series the first step is not in place, yet the second is. In the second
            // series the second step still takes the whole path, because the group has to move
            // first.
            EXPECT_EQ(pushed.shape == BoardShape::settled, step.inPlace) << row.name << ": " << step.name;
        }
    }
}

}  // namespace
}  // namespace kds::test
