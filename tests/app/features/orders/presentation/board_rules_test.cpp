// The board rules as tables: the station filter, the station's bucketing, what each mode
// includes, the recent window, cleared tickets and finished courses, cards, columns and
// the rules of mixed selections.

#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ordered_map.h"
#include "features/orders/presentation/helpers/tickets_by_id.h"

#include "support/board_test_support.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kds::test {
namespace {

using namespace OrderHelper;

// Hot (20) with Fryer (21) and Grill (22); Cold (30) alone.
const QList<CategoryKdsEntity> kCategories{
    category(QStringLiteral("20"), {category(QStringLiteral("21"), {}, QStringLiteral("20")),
                                    category(QStringLiteral("22"), {}, QStringLiteral("20"))}),
    category(QStringLiteral("30")),
};

// Ids 20 and 30 give the two top categories and 21 gives Hot's first sub-category, picked by
// position, so reordering kCategories would change what these ids return. Any other id gets a
// freshly built category under parent 99, which kCategories does not hold.
std::optional<CategoryKdsEntity> station(const QString& id) {
    if (id == QLatin1String("20") || id == QLatin1String("30")) {
        return kCategories[id == QLatin1String("20") ? 0 : 1];
    }
    if (id == QLatin1String("21")) {
        return kCategories[0].subCategories[0];
    }
    return category(id, {}, QStringLiteral("99"));  // a sub-category whose parent is unknown
}

// Keeps the order of the list, so the comparisons below check order as well as content. An item
// without an id shows up as 0 rather than being skipped.
std::vector<qint64> itemIds(const QList<OrderItemEntity>& items) {
    std::vector<qint64> ids;
    for (const OrderItemEntity& item : items) {
        ids.push_back(item.id.value_or(0));
    }
    return ids;
}

// Writing 7, then 3, then 7 again must give c, b: the second write replaces the value in place
// instead of moving the key to the end. A lookup answers with a pointer, null for a key that was
// not written.
TEST(OrderedMapTest, AKeyKeepsItsFirstPlaceWhenWrittenAgain) {
    OrderedMap<qint64, QString> map;
    map.insertOrAssign(7, QStringLiteral("a"));
    map.insertOrAssign(3, QStringLiteral("b"));
    map.insertOrAssign(7, QStringLiteral("c"));
    EXPECT_EQ(map.values(), (QList<QString>{QStringLiteral("c"), QStringLiteral("b")}));
    EXPECT_EQ(*map.find(3), QStringLiteral("b"));
    EXPECT_EQ(map.find(4), nullptr);
}

// The tickets by id against a plain list walked from the front: the same tickets, the same
// order, for ids that crowd the same slots of its table, zero and negative ids, an id on two
// lists, tickets put in by hand and a map that grows without being told its size.
TEST(TicketsByIdTest, FindsWhatAWalkOfTheListsFinds) {
    QList<OrderEntity> first;
    QList<OrderEntity> second;
    // The first list holds 0, 2^40, 2 * 2^40 and so on up to 299 * 2^40, which still fits in 64
    // bits. The second holds -i for multiples of three and 7 * i for the rest: 0, 7, 14, -3, 28.
    // Id 0 is the one id on both lists, so 600 tickets give 599 distinct ids.
    for (qint64 i = 0; i < 300; ++i) {
        // Multiples of a large power of two differ only in bits a table of a few slots drops.
        first.append(OrderEntity({.id = i * (qint64(1) << 40), .guest = QStringLiteral("first")}));
        second.append(OrderEntity({.id = i % 3 == 0 ? -i : i * 7, .guest = QStringLiteral("second")}));
    }
    // A ticket without an id cannot be a key. The walk below skips it, so the size check fails if
    // insertList files it under some default id.
    second.append(OrderEntity({.guest = QStringLiteral("no id")}));

    std::vector<std::pair<qint64, OrderEntity>> walk;
    // The reference model: a linear search, then either an append or an overwrite in place. For id
    // 0 this means the second list's ticket wins but stays at the front, where the first list put
    // it.
    const auto put = [&](qint64 id, const OrderEntity& ticket) {
        const auto known = std::ranges::find(walk, id, &std::pair<qint64, OrderEntity>::first);
        if (known == walk.end()) {
            walk.emplace_back(id, ticket);
        } else {
            known->second = ticket;
        }
    };
    // Both passes must end alike, once with the table growing as tickets arrive and once with room
    // set aside first. The model is cleared and the map built anew, so nothing carries over from
    // one pass to the next.
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "grown");
        walk.clear();
        TicketsById tickets;
        if (reserved) {
            tickets.reserve(first.size() + second.size());
        }
        tickets.insertList(first);
        tickets.insertList(second);
        for (const QList<OrderEntity>* list : {&first, &second}) {
            for (const OrderEntity& ticket : *list) {
                if (ticket->id) {
                    put(*ticket->id, ticket);
                }
            }
        }
        // Id 7 is already there from the second list (i = 1), so this one must be replaced where
        // it stands. Id 123456789 is on neither list and must land at the end, bringing the total
        // to 600.
        const OrderEntity edited({.id = 7, .guest = QStringLiteral("by hand")});
        const OrderEntity added({.id = 123456789, .guest = QStringLiteral("by hand")});
        for (const OrderEntity& ticket : {edited, added}) {
            tickets.insertOrAssign(*ticket->id, ticket);
            put(*ticket->id, ticket);
        }

        // Fatal on purpose: the loop below indexes walk by position, and a map with more entries
        // than the model would read past its end.
        ASSERT_EQ(tickets.size(), qsizetype(walk.size()));
        std::size_t at = 0;
        for (const auto& [id, ticket] : tickets) {
            ASSERT_EQ(id, walk[at].first);
            EXPECT_TRUE(ticket.sharesFieldsWith(walk[at].second)) << id;
            ++at;
        }
        // The loop above proves the order of iteration; this one proves that lookup by id reaches
        // the same tickets, which a broken slot table could get wrong even with the entries in the
        // right order.
        for (const auto& [id, ticket] : walk) {
            ASSERT_TRUE(tickets.contains(id)) << id;
            EXPECT_TRUE(tickets.find(id)->sharesFieldsWith(ticket)) << id;
        }
        // Near misses of ids that are present. 1 and -1 sit beside 0, 2^41 + 1 differs from the id
        // for i = 2 in its lowest bit alone, and 300 * 2^40 is one step past the last id of the
        // first list.
        for (const qint64 absent : {qint64(1), qint64(-1), qint64(1) << 41 | 1, qint64(300) << 40}) {
            EXPECT_FALSE(tickets.contains(absent)) << absent;
            EXPECT_EQ(tickets.find(absent), nullptr) << absent;
        }
    }
}

// A top category stands for itself and its sub-categories, and a sub-category for its parent's
// whole family, so 20 and 21 give the same list, parent first. Station 23 has a parent that is not
// in the table and falls back to its own id.
TEST(BoardRulesTest, StationsCompareByTheirFamilyOfCategories) {
    EXPECT_EQ(getCategoryKdsComparisonIds(kCategories, *station(QStringLiteral("20"))),
              (QList<QString>{QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22")}));
    EXPECT_EQ(getCategoryKdsComparisonIds(kCategories, *station(QStringLiteral("21"))),
              (QList<QString>{QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22")}));
    EXPECT_EQ(getCategoryKdsComparisonIds(kCategories, *station(QStringLiteral("23"))),
              (QList<QString>{QStringLiteral("23")}));

    // Item 4 has one category outside the Hot family (31) and one inside (22); a single match is
    // enough to keep it. Item 3 has no category, so no named station shows it, but the unfiltered
    // views below still do.
    const QList<OrderItemEntity> items{
        line(1, OrderItemStatus::notdone, {QStringLiteral("21")}),
        line(2, OrderItemStatus::notdone, {QStringLiteral("30")}),
        line(3),  // no category at all
        line(4, OrderItemStatus::notdone, {QStringLiteral("31"), QStringLiteral("22")}),
    };
    EXPECT_EQ(itemIds(getFilteredItemsByCategoryKds(kCategories, station(QStringLiteral("20")), items)),
              (std::vector<qint64>{1, 4}));
    EXPECT_EQ(itemIds(getFilteredItemsByCategoryKds(kCategories, station(QStringLiteral("30")), items)),
              (std::vector<qint64>{2}));
    EXPECT_EQ(itemIds(getFilteredItemsByCategoryKds(kCategories, station(QStringLiteral("23")), items)),
              (std::vector<qint64>{}));
    // No station, or a station that carries just the name ALL, turns the filter off: the list
    // comes back whole and in order, with item 3 included.
    EXPECT_EQ(getFilteredItemsByCategoryKds(kCategories, std::nullopt, items), items);
    CategoryKdsEntity all;
    all.name = QStringLiteral("ALL");
    EXPECT_EQ(getFilteredItemsByCategoryKds(kCategories, all, items), items);
}

TEST(BoardRulesTest, AStationsViewBucketsTicketsByTheirNarrowedItems) {
    const QString hot = QStringLiteral("20");
    const QString cold = QStringLiteral("30");
    const auto hotLine = [&](qint64 id, OrderItemStatus status) { return line(id, status, {hot}); };
    // The expected ids are compared in order, and a ticket without an id counts as 0.
    struct Row {
        std::string name;
        QList<OrderEntity> tickets;
        std::vector<qint64> current, hold, recent;
    };
    const std::vector<Row> rows{
        {"a duplicate id is bucketed once, from its first list",
         {ticket(1, OrderStatus::process, {hotLine(10, OrderItemStatus::notdone)}),
          ticket(1, OrderStatus::done, {hotLine(10, OrderItemStatus::done)})},
         {1},
         {},
         {}},
        {"a ticket without items of the station is left out",
         {ticket(2, OrderStatus::process, {line(20, OrderItemStatus::notdone, {cold})})},
         {},
         {},
         {}},
        {"status hold wins over all-done items",
         {ticket(3, OrderStatus::hold, {hotLine(30, OrderItemStatus::done)})},
         {},
         {3},
         {}},
        {"all live items held is held whatever the status",
         {ticket(4, OrderStatus::process,
                 {hotLine(40, OrderItemStatus::hold), line(41, OrderItemStatus::notdone, {cold})})},
         {},
         {4},
         {}},
        {"only a void open line stays current",
         {ticket(5, OrderStatus::process, {[&] {
                     // The void line is built without a station category, so the category is set
                     // here. Otherwise the narrowing would drop the line and the ticket would be
                     // left out instead of staying current.
                     auto item = voidLine(50, OrderItemStatus::notdone);
                     item.fkCategoryKdsMany = {hot};
                     return item;
                 }()})},
         {5},
         {},
         {}},
        {"void-noticed and all-resolved go to recent",
         {ticket(6, OrderStatus::voidNoticed, {hotLine(60, OrderItemStatus::notdone)}),
          ticket(7, OrderStatus::cook,
                 {hotLine(70, OrderItemStatus::done), hotLine(71, OrderItemStatus::voidNoticed)})},
         {},
         {},
         {6, 7}},
        {"a held group sends every ticket to hold, after the lone tickets",
         {inGroup(ticket(8, OrderStatus::done, {hotLine(80, OrderItemStatus::done)}), 5, OrderBistroGroupStatus::hold),
          ticket(9, OrderStatus::hold, {hotLine(90, OrderItemStatus::notdone)}),
          inGroup(ticket(10, OrderStatus::process, {hotLine(100, OrderItemStatus::notdone)}), 5,
                  OrderBistroGroupStatus::hold)},
         {},
         {9, 8, 10},
         {}},
        {"tickets without id are all kept",
         {ticket(std::nullopt, OrderStatus::process, {hotLine(110, OrderItemStatus::notdone)}),
          ticket(std::nullopt, OrderStatus::process, {hotLine(111, OrderItemStatus::notdone)})},
         {0, 0},
         {},
         {}},
    };
    // The expected hold order 9, 8, 10 shows that grouped tickets come after lone ones even when a
    // group member stands first in the input, and that members keep their order among themselves.
    for (const Row& row : rows) {
        const BucketedOrders lists = bucketByCategoryKds(kCategories, station(hot), false, row.tickets);
        EXPECT_EQ(idsOf(lists.current), row.current) << row.name;
        EXPECT_EQ(idsOf(lists.hold), row.hold) << row.name;
        EXPECT_EQ(idsOf(lists.recent), row.recent) << row.name;
    }

    // The narrowed copy carries only the station's items.
    const BucketedOrders narrowed = bucketByCategoryKds(
        kCategories, station(hot), false,
        {ticket(12, OrderStatus::process,
                {hotLine(120, OrderItemStatus::notdone), line(121, OrderItemStatus::notdone, {cold})})});
    EXPECT_EQ(itemIds(narrowed.current.first()->orderItems), (std::vector<qint64>{120}));
}

TEST(BoardRulesTest, AFineDiningSetMenuCountsByItsCourseLines) {
    // The set menu itself is notdone while both of its course lines are done, so the two ways of
    // counting disagree: by course lines the ticket is finished, by the menu's own status it is
    // open.
    const OrderEntity fineDining =
        dineIn(ticket(1, OrderStatus::process,
                      {setMenu(10, {{line(11, OrderItemStatus::done)}, {line(12, OrderItemStatus::done)}},
                               OrderItemStatus::notdone)}));
    // No station, so nothing is narrowed away and the setting alone decides the bucket.
    const auto all = std::optional<CategoryKdsEntity>(std::nullopt);
    EXPECT_EQ(idsOf(bucketByCategoryKds(kCategories, all, true, {fineDining}).recent), (std::vector<qint64>{1}));
    // Without the fine-dining setting the set menu's own status counts.
    EXPECT_EQ(idsOf(bucketByCategoryKds(kCategories, all, false, {fineDining}).current), (std::vector<qint64>{1}));

    // With fine dining on, a set menu without courses has no lines to count, so the ticket is not
    // current. With it off, the menu counts as one open line of its own. A ticket with no items at
    // all is not current either.
    const OrderEntity emptyMenu = dineIn(ticket(2, OrderStatus::process, {setMenu(20, {})}));
    EXPECT_FALSE(shouldIncludeInCurrentOrders(true, emptyMenu));
    EXPECT_TRUE(shouldIncludeInCurrentOrders(false, emptyMenu));
    const OrderEntity noItems = ticket(std::nullopt, OrderStatus::process, {});
    EXPECT_FALSE(shouldIncludeInCurrentOrders(false, noItems));

    // A mirrored pair: here the course line is held and the menu is not, below it is the other way
    // round. With fine dining on the line decides, with it off the menu does, so both answers flip
    // between the two tickets.
    const OrderEntity heldCourse = dineIn(
        ticket(4, OrderStatus::process, {setMenu(40, {{line(41, OrderItemStatus::hold)}}, OrderItemStatus::notdone)}));
    EXPECT_TRUE(shouldIncludeInHoldOrders(true, heldCourse));
    EXPECT_FALSE(shouldIncludeInHoldOrders(false, heldCourse));
    const OrderEntity heldMenu = dineIn(
        ticket(5, OrderStatus::process, {setMenu(50, {{line(51, OrderItemStatus::notdone)}}, OrderItemStatus::hold)}));
    EXPECT_FALSE(shouldIncludeInHoldOrders(true, heldMenu));
    EXPECT_TRUE(shouldIncludeInHoldOrders(false, heldMenu));
}

TEST(BoardRulesTest, HistoryTakesFinishedTicketsOfTheLastTwoHours) {
    struct Row {
        std::string name;
        OrderEntity ticket;
        // The window looks at the preparing time alone, while history also wants something
        // finished. That is why the last two rows are inside the window and yet not in history.
        bool inWindow;
        bool inHistory;
    };
    const auto done = ticket(1, OrderStatus::done, {line(10, OrderItemStatus::done)});
    // The window is open at its far end: 7200 seconds ago is out, 7199 is in, and a ticket with no
    // preparing time is out. The local-time row checks that instants are compared, not clock
    // readings. For void lines, voidNoticed counts as finished but done does not.
    const std::vector<Row> rows{
        {"done, 10 minutes", done, true, true},
        {"done, exactly two hours", preparedAt(done, kBoardNow.addSecs(-7200)), false, false},
        {"done, two hours less a second", preparedAt(done, kBoardNow.addSecs(-7199)), true, true},
        {"done, never preparing", preparedAt(done, std::nullopt), false, false},
        {"the same instant as a local time", preparedAt(done, kBoardNow.addSecs(-60).toLocal()), true, true},
        {"open with one done line", ticket(2, OrderStatus::process, {line(20), line(21, OrderItemStatus::done)}), true,
         true},
        {"open with a noticed void line", ticket(3, OrderStatus::process, {voidLine(30, OrderItemStatus::voidNoticed)}),
         true, true},
        {"open with a done void line", ticket(4, OrderStatus::process, {voidLine(40, OrderItemStatus::done)}), true,
         false},
        {"open lines only", ticket(5), true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isWithinRecentOrdersWindow(row.ticket, kBoardNow), row.inWindow) << row.name;
        EXPECT_EQ(shouldIncludeInRecentOrders(false, row.ticket, kBoardNow), row.inHistory) << row.name;
    }
    // Rows are picked by index, so inserting one above shifts this check. Rows 0 and 1 are both
    // ticket 1 with different preparing times; the single 1 in the result shows that the copy from
    // exactly two hours ago was dropped.
    EXPECT_EQ(idsOf(withinRecentOrdersWindow({rows[0].ticket, rows[1].ticket, rows[5].ticket}, kBoardNow)),
              (std::vector<qint64>{1, 2}));
}

TEST(BoardRulesTest, ClearedCardsLeaveOnlyWhenNothingIsOutstanding) {
    const QList<OrderEntity> tickets{
        ticket(1, OrderStatus::process, {line(10, OrderItemStatus::done)}),
        inGroup(ticket(2, OrderStatus::process, {line(20, OrderItemStatus::done)}), 7),
        ticket(3, OrderStatus::process, {line(30, OrderItemStatus::done), voidLine(31, OrderItemStatus::voidNoticed)}),
        inGroup(ticket(4, OrderStatus::process, {line(40, OrderItemStatus::cook)}), 7),
        ticket(5, OrderStatus::process, {}),
        ticket(std::nullopt, OrderStatus::process, {line(60, OrderItemStatus::done)}),
        ticket(std::nullopt, OrderStatus::process, {line(61, OrderItemStatus::ready)}),
        ticket(6, OrderStatus::process, {voidLine(62, OrderItemStatus::done)}),
    };
    // 1 and 3 are cleared; the group stays whole for ticket 4's open line; 5 has no items;
    // the two tickets without id are judged apart; a void line not yet noticed is open.
    EXPECT_EQ(idsOf(removeClearedTickets(tickets, false)), (std::vector<qint64>{2, 4, 5, 0, 6}));
    // With the second argument true nothing is removed, not even tickets 1 and 3.
    EXPECT_EQ(removeClearedTickets(tickets, true), tickets);
}

TEST(BoardRulesTest, FinishedCoursesHideTheirDoneLines) {
    const auto inCourse = [](OrderItemEntity item, qint64 course) {
        item.course = course;
        return item;
    };
    // Course 1 still has a held line and course 3 a void line nobody has noticed, so neither is
    // finished. In course 2 the noticed void line counts as resolved, which leaves 2 as the one
    // finished course.
    const QList<OrderItemEntity> items{
        inCourse(line(1, OrderItemStatus::done), 1), inCourse(line(2, OrderItemStatus::hold), 1),
        inCourse(line(3, OrderItemStatus::done), 2), inCourse(voidLine(4, OrderItemStatus::voidNoticed), 2),
        inCourse(line(5, OrderItemStatus::done), 3), inCourse(voidLine(6, OrderItemStatus::notdone), 3),
    };
    EXPECT_EQ(doneCourseNumbers(items), (QSet<qint64>{2}));
    EXPECT_EQ(itemIds(visibleItems(items, false)), (std::vector<qint64>{1, 2, 4, 5, 6}));
    EXPECT_EQ(visibleItems(items, true), items);

    // Course 1 by itself, with its held line turned to done in this copy; items is untouched. The
    // course is now finished and both lines hide, so the result may be empty.
    QList<OrderItemEntity> allDone = items.mid(0, 2);
    allDone[1].status = OrderItemStatus::done;
    EXPECT_EQ(itemIds(visibleItems(allDone, false)), (std::vector<qint64>{}));
}

TEST(BoardRulesTest, CardsGatherBistroGroupsInOrderOfFirstAppearance) {
    const QList<OrderEntity> tickets{
        inGroup(ticket(1), 12),
        ticket(12),  // a lone ticket whose id is a group's id: its own card
        inGroup(ticket(3), 8),
        inGroup(ticket(4), 12),
        ticket(std::nullopt),
        ticket(std::nullopt),
    };
    // Ticket 4 joins the card opened by ticket 1 at the front instead of starting a new one, so
    // six tickets give five cards. A group id and a ticket id are separate keys even when both are
    // 12, and the two tickets without ids must not merge.
    const QList<OrderGroupEntity> cards = getGroupedOrders(tickets);
    ASSERT_EQ(cards.size(), 5);
    EXPECT_EQ(cards[0].bistroGroupId, 12);
    EXPECT_EQ(cards[0].code, QStringLiteral("B12"));
    EXPECT_EQ(idsOf(cards[0].orders), (std::vector<qint64>{1, 4}));
    EXPECT_EQ(cards[1].bistroGroupId, std::nullopt);
    EXPECT_EQ(cards[1].code, std::nullopt);
    EXPECT_EQ(idsOf(cards[1].orders), (std::vector<qint64>{12}));
    EXPECT_EQ(idsOf(cards[2].orders), (std::vector<qint64>{3}));
    EXPECT_EQ(idsOf(cards[3].orders), (std::vector<qint64>{0}));
    EXPECT_EQ(idsOf(cards[4].orders), (std::vector<qint64>{0}));

    // Counting takes each card's last ticket without building the cards: the same tickets.
    QList<qsizetype> last = lastTicketOfEachCard(tickets);
    // These are positions in the input, not ids. Group 12 holds positions 0 and 3 and reports 3,
    // so 0 is absent and the other cards report their sole ticket. Sorting keeps the check free of
    // the order in which cards are reported.
    std::ranges::sort(last);
    EXPECT_EQ(last, (QList<qsizetype>{1, 2, 3, 4, 5}));
    EXPECT_EQ(lastTicketOfEachCard({}), QList<qsizetype>{});
}

TEST(BoardRulesTest, ColumnsAndMergedStatuses) {
    // The limit belongs to the wider layout: 1080 itself already gives five columns, anything just
    // below it three.
    EXPECT_EQ(getCrossAxisCount(1079.99), 3);
    EXPECT_EQ(getCrossAxisCount(1080), 5);

    using S = OrderItemStatus;
    // A merged row shows the work still to do: done gives way to ready, and ready to notdone. Hold
    // gives way to cook, so a row with one held and one cooking line reads as cooking, and a
    // noticed void does not hide a line that is preparing.
    const std::vector<std::tuple<S, S, S>> merges{
        {S::done, S::ready, S::ready},
        {S::hold, S::cook, S::cook},
        {S::preparing, S::voidNoticed, S::preparing},
        {S::loading, S::done, S::loading},
        {S::notdone, S::ready, S::notdone},
        {S::done, S::done, S::done},
    };
    // Both argument orders are tried, since the merged status must not depend on which line comes
    // first.
    for (const auto& [a, b, merged] : merges) {
        EXPECT_EQ(mergeItemStatus(a, b), merged);
        EXPECT_EQ(mergeItemStatus(b, a), merged);
    }
}

TEST(BoardRulesTest, MixedSelectionsHoldOnlyOpenLiveWork) {
    using S = OrderItemStatus;
    const auto recent = std::optional(SelectedCategoryType::recentOrders);
    const auto current = std::optional(SelectedCategoryType::currentOrders);
    struct Row {
        std::string name;
        std::optional<SelectedCategoryType> tab;
        OrderItemEntity item;
        OrderEntity order;
        bool joins;
    };
    // The first row is the accepted case. The void line and the two voided tickets keep its cook
    // status and tab, so the void mark or the ticket's status is what turns them away. On the
    // history tab ready may join but cook may not.
    const std::vector<Row> rows{
        {"cooking", current, line(1, S::cook), ticket(1), true},
        {"open, no tab", std::nullopt, line(1, S::notdone), ticket(1), true},
        {"done", current, line(1, S::done), ticket(1), false},
        {"held", current, line(1, S::hold), ticket(1), false},
        {"void noticed", current, line(1, S::voidNoticed), ticket(1), false},
        {"void line", current, voidLine(1, S::cook), ticket(1), false},
        {"voided ticket", current, line(1, S::cook), ticket(1, OrderStatus::voided), false},
        {"void-noticed ticket", current, line(1, S::cook), ticket(1, OrderStatus::voidNoticed), false},
        {"ready on history", recent, line(1, S::ready), ticket(1), true},
        {"cooking on history", recent, line(1, S::cook), ticket(1), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(canJoinMixedSelection(row.tab, row.item, row.order), row.joins) << row.name;
    }

    // Three separate grounds, each enough alone: the line is void, its status is voidNoticed, or a
    // constituent's ticket is voided. The last check uses the same cooking line on a live ticket
    // to show that the ticket made the difference.
    EXPECT_TRUE(isRowVoided(voidLine(1, S::cook), {}));
    EXPECT_TRUE(isRowVoided(line(1, S::voidNoticed), {}));
    EXPECT_TRUE(isRowVoided(line(1, S::cook), {{line(1, S::cook), ticket(1, OrderStatus::voided)}}));
    EXPECT_FALSE(isRowVoided(line(1, S::cook), {{line(1, S::cook), ticket(1)}}));
}

TEST(BoardRulesTest, ACourseTapSelectsWhatMayBeSelectedTogether) {
    using S = OrderItemStatus;
    // A merged row made of a single constituent, on ticket 1 unless told otherwise, so the ids
    // picked below map one to one to rows.
    const auto row = [](qint64 id, S status, OrderEntity order = ticket(1)) {
        const OrderItemEntity item = line(id, status);
        return MergedRow{{OrderItemPair{item, order}}, item, std::nullopt};
    };
    const auto tab = std::optional(SelectedCategoryType::currentOrders);
    // Unlike itemIds above, this dereferences the id directly, so the pairs passed in must have
    // one.
    const auto pairIds = [](const QList<OrderItemPair>& pairs) {
        std::vector<qint64> ids;
        for (const OrderItemPair& pair : pairs) {
            ids.push_back(*pair.item.id);
        }
        return ids;
    };

    // Open lines are taken together; voided rows never.
    EXPECT_EQ(
        pairIds(courseSelectable({row(1, S::cook), row(2, S::ready), row(3, S::done), row(4, S::voidNoticed)}, tab)),
        (std::vector<qint64>{1, 2}));
    // Nothing open: the rows of the least advanced status.
    EXPECT_EQ(pairIds(courseSelectable({row(1, S::done), row(2, S::hold), row(3, S::hold)}, tab)),
              (std::vector<qint64>{2, 3}));
    // A course of voided rows yields an empty selection; the fallback to the least advanced status
    // must not pick them up.
    EXPECT_EQ(pairIds(courseSelectable({row(1, S::voidNoticed)}, tab)), (std::vector<qint64>{}));

    // While a multi-selection of held lines runs, only held lines join it.
    OrderSelectionManagerState held;
    held.orderSelectionType = OrderSelectionType::multiItem;
    held.multiSelectStatus = S::hold;
    held.selectedOrderItems = QList<OrderItemPair>{row(9, S::hold).constituents};
    EXPECT_EQ(pairIds(courseTapConstituents(held, {row(1, S::cook), row(2, S::hold)}, tab)), (std::vector<qint64>{2}));
    // A selection of open lines takes every open line and its own status.
    OrderSelectionManagerState cooking = held;
    cooking.multiSelectStatus = S::cook;
    cooking.selectedOrderItems = QList<OrderItemPair>{row(9, S::cook).constituents};
    EXPECT_EQ(pairIds(courseTapConstituents(cooking, {row(1, S::ready), row(2, S::hold), row(3, S::cook)}, tab)),
              (std::vector<qint64>{1, 3}));

    // The pair is built afresh here, so it has to match the selected one by content, not by being
    // the same object.
    EXPECT_TRUE(isCourseFullySelected(held, row(9, S::hold).constituents));
    EXPECT_FALSE(isCourseFullySelected(held, row(8, S::hold).constituents));
    // An empty course does not count as fully selected, although a plain test that each of its
    // pairs is selected would hold for an empty list.
    EXPECT_FALSE(isCourseFullySelected(held, {}));
    EXPECT_FALSE(isCourseFullySelected(OrderSelectionManagerState{}, row(9, S::hold).constituents));
}

}  // namespace
}  // namespace kds::test
