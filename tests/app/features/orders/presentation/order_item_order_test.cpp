// The orders of item lines under each sort mode and of the history mode's cards.

#include "features/orders/presentation/helpers/order_item_order.h"

#include "board_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace kds {
namespace {

using test::cardOf;
using test::lineItem;
using test::ticketOf;

// The finish times in the history test are offsets in seconds from this moment, so their order can
// be read from the offsets.
const DateTime kItemOrderStart = DateTime::utc(2024, 5, 1, 10);

// The list is taken by value because the sort works in place. The caller can then run one list
// through several orders. A line without id shows as -1.
QList<qint64> sortedIds(QList<OrderItemEntity> items, const ItemOrder& order) {
    order.sort(items);
    QList<qint64> ids;
    for (const OrderItemEntity& item : items)
        ids.append(item.id.value_or(-1));
    return ids;
}

// Id and ordinal are both optional, so a case can tell an absent value from a plain 0.
OrderItemEntity ordinalLine(std::optional<qint64> id, std::optional<qint64> ordinal) {
    OrderItemEntity item{.id = id, .menuName = QStringLiteral("Line")};
    item.ordinal = ordinal;
    return item;
}

// The ordinal defaults to 0, which leaves ties within a category to be settled by id.
OrderItemEntity categorisedLine(qint64 id, std::optional<QString> own, QList<QString> many, qint64 ordinal = 0) {
    OrderItemEntity item = ordinalLine(id, ordinal);
    item.selectedFkCategoryId = std::move(own);
    item.fkCategoryMany = std::move(many);
    return item;
}

TEST(CompareByOrdinalThenId, OrdinalFirstThenIdWithAbsentAsZero) {
    struct Case {
        const char* name;
        OrderItemEntity a;
        OrderItemEntity b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"an ordinal before none", ordinalLine(9, 5), ordinalLine(1, std::nullopt), -1},
        {"smaller ordinal first", ordinalLine(9, 1), ordinalLine(1, 2), -1},
        {"equal ordinals by id", ordinalLine(2, 1), ordinalLine(1, 1), 1},
        {"no ordinals by id", ordinalLine(1, std::nullopt), ordinalLine(2, std::nullopt), -1},
        {"an absent id counts as 0", ordinalLine(std::nullopt, 1), ordinalLine(0, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = OrderHelper::compareByOrdinalThenId(c.a, c.b);
        // Only the sign of the comparison matters, so the result is reduced to -1, 0 or 1: a
        // result of 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(ItemComparator, CategoryModeRanksByCategoryOrdinalsAndPutsUnrankedLast) {
    // A line's rank is the ordinal of its category here. A category missing from this table, such
    // as "unknown", gives no rank.
    const QHash<QString, qint64> ordinals = {{"drinks", 1}, {"mains", 5}, {"desserts", 9}};
    const QList<OrderItemEntity> items = {
        categorisedLine(1, std::nullopt, {}, 0),                             // no category: last
        categorisedLine(2, QStringLiteral("desserts"), {"drinks"}),          // own category wins: 9
        categorisedLine(3, QStringLiteral("unknown"), {"mains", "drinks"}),  // lowest known of many: 1
        categorisedLine(4, std::nullopt, {"mains"}),                         // 5
        categorisedLine(5, std::nullopt, {"unknown"}, 0),                    // unknown only: last, by id
        categorisedLine(6, QStringLiteral("drinks"), {}),                    // 1, after 3 by id
    };
    EXPECT_EQ(sortedIds(items, OrderHelper::itemComparatorOf(OrderSortMode::category, ordinals)),
              (QList<qint64>{3, 6, 4, 2, 1, 5}));
    // Without categories in the session, and in the default mode, by ordinal then id.
    EXPECT_EQ(sortedIds(items, OrderHelper::itemComparatorOf(OrderSortMode::category, {})),
              (QList<qint64>{1, 2, 3, 4, 5, 6}));
    // The category ordinals are passed here too, but the default mode has to ignore them.
    EXPECT_EQ(sortedIds(items, OrderHelper::itemComparatorOf(OrderSortMode::defaultOrder, ordinals)),
              (QList<qint64>{1, 2, 3, 4, 5, 6}));
}

TEST(ItemComparator, CourseFirstThenTheItemOrder) {
    // This line has the lowest id and a ranked category, so nothing but its course can put it
    // last.
    OrderItemEntity second = categorisedLine(1, QStringLiteral("drinks"), {});
    second.course = 2;
    OrderItemEntity firstUnranked = categorisedLine(2, std::nullopt, {});
    firstUnranked.course = 1;
    OrderItemEntity firstRanked = categorisedLine(3, QStringLiteral("drinks"), {});
    firstRanked.course = 1;
    const QHash<QString, qint64> ordinals = {{"drinks", 1}};
    const ItemOrder order = OrderHelper::courseThenItemComparatorOf(OrderSortMode::category, ordinals);
    EXPECT_EQ(sortedIds({second, firstUnranked, firstRanked}, order), (QList<qint64>{3, 2, 1}));
    EXPECT_TRUE(order(firstRanked, firstUnranked));
    // A ranked category does not lift a course 2 line above an unranked line of course 1.
    EXPECT_FALSE(order(second, firstUnranked));
}

// Each time is set separately and may be absent, so a case can show which one the history order
// reads for a given status.
OrderEntity finished(qint64 id, OrderStatus status, std::optional<DateTime> done,
                     std::optional<DateTime> voidNoticed = std::nullopt,
                     std::optional<DateTime> preparing = std::nullopt) {
    OrderEntity ticket = ticketOf(id, {lineItem(id * 10, QStringLiteral("Line"))}, status);
    ticket.edit().done = done;
    ticket.edit().voidNoticed = voidNoticed;
    ticket.edit().preparing = preparing;
    return ticket;
}

// A card is named by its last ticket, so a card of several tickets appears under one id, which
// need not be the ticket that finished last.
QList<qint64> lastIds(const QList<OrderGroupEntity>& cards) {
    QList<qint64> ids;
    for (const OrderGroupEntity& card : cards)
        ids.append(card.orders.last()->id.value_or(-1));
    return ids;
}

TEST(HistoryOrder, NewestFinishFirstUndatedLastTiesByLargerId) {
    // ticketOf is given a status, so the unknown one has to be made by clearing it afterwards.
    OrderEntity unknownStatus = finished(7, OrderStatus::done, kItemOrderStart.addSecs(50));
    unknownStatus.edit().status.reset();
    const QList<OrderGroupEntity> cards = {
        cardOf({finished(1, OrderStatus::done, kItemOrderStart.addSecs(100))}),
        // Voided without a void-noticed time: placed by its preparing time.
        cardOf({finished(2, OrderStatus::voided, kItemOrderStart.addSecs(900), std::nullopt,
                         kItemOrderStart.addSecs(200))}),
        cardOf({finished(3, OrderStatus::voidNoticed, std::nullopt, kItemOrderStart.addSecs(300), kItemOrderStart)}),
        cardOf({finished(4, OrderStatus::done, std::nullopt)}),
        cardOf({finished(5, OrderStatus::done, kItemOrderStart.addSecs(100))}),
        cardOf({finished(6, OrderStatus::done, std::nullopt)}),
        // A bistro card finishes with its latest ticket.
        cardOf({finished(9, OrderStatus::done, kItemOrderStart.addSecs(400)),
                finished(8, OrderStatus::done, kItemOrderStart)}),
        // No status is read as an ordinary ticket: its done time counts.
        cardOf({unknownStatus}),
        cardOf({ticketOf(std::nullopt, {})}),
    };
    // The finish offsets are 400 for the card named 8 (taken from its ticket 9), 300 for 3, 200
    // for 2, 100 for 5 and 1, and 50 for 7. Cards 6, 4 and the one without id have no finish time
    // and come last, larger id first.
    EXPECT_EQ(lastIds(OrderHelper::sortHistoryGroupsNewestFirst(cards)), (QList<qint64>{8, 3, 2, 5, 1, 7, 6, 4, -1}));
    EXPECT_TRUE(OrderHelper::sortHistoryGroupsNewestFirst({}).isEmpty());
}

}  // namespace
}  // namespace kds
