// The customer pick-up display's choices: which orders each panel holds, in which order,
// and where each card goes.

#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/helpers/customer_display_layout.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using CustomerFilters = QList<CustomerServiceFilter>;

// Checks the display in two stages, without any QML. First an OrderLoaded is built from plain
// tickets, and customerPrepOrders and customerDoneOrders filter and sort it. Then
// customerPrepCells and customerReadyCells turn a list that is already in order into rectangles
// for a given area. The stages are tested apart, so the layout tests pass their tickets straight
// in and their positions follow from the index alone.
OrderEntity customerOrder(qint64 id, std::optional<OrderType> type = OrderType::dinein,
                          OrderStatus status = OrderStatus::cook) {
    OrderEntity ticket;
    ticket.edit().id = id;
    ticket.edit().dailyNumber = QString::number(id);
    ticket.edit().type = type;
    ticket.edit().status = status;
    return ticket;
}

// The two lists feed different panels: the preparing tests fill current and the ready tests fill
// recent.
OrderLoaded customerBoard(QList<OrderEntity> current, QList<OrderEntity> recent = {}) {
    return OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, std::move(current),
                       std::move(recent), {}, DateTime::utc(2026, 12, 15, 12));
}

QList<qint64> customerIds(const QList<OrderEntity>& orders) {
    QList<qint64> list;
    for (const OrderEntity& ticket : orders) {
        list.append(ticket->id.value_or(-1));
    }
    return list;
}

TEST(CustomerDisplay, ServiceFilters) {
    struct Case {
        const char* what;
        CustomerFilters filters;
        std::optional<OrderType> type;
        bool shown;
    };
    // No filters and all four filters are not the same: an order without type passes the empty
    // list but matches none of the four.
    const Case cases[] = {
        {"delivery leaves dine-in out", {CustomerServiceFilter::delivery}, OrderType::dinein, false},
        {"delivery takes online delivery", {CustomerServiceFilter::delivery}, OrderType::deliveryOnline, true},
        {"no choice takes every order", {}, OrderType::kioskOrder, true},
        {"no choice takes an untyped order", {}, std::nullopt, true},
        {"all four take a typed order",
         {CustomerServiceFilter::dineIn, CustomerServiceFilter::takeAway, CustomerServiceFilter::delivery,
          CustomerServiceFilter::general},
         OrderType::tableOrder,
         true},
        {"all four leave an untyped order out",
         {CustomerServiceFilter::dineIn, CustomerServiceFilter::takeAway, CustomerServiceFilter::delivery,
          CustomerServiceFilter::general},
         std::nullopt,
         false},
        {"general takes online dine-in", {CustomerServiceFilter::general}, OrderType::dineinOnline, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesServiceFilter(customerOrder(1, c.type), c.filters), c.shown) << c.what;
    }
}

TEST(CustomerDisplay, PreparingHoldsOpenOrdersUnstartedFirstThenEarliest) {
    OrderEntity early = customerOrder(1);
    early.edit().preparing = DateTime::utc(2026, 12, 15, 11, 0);
    OrderEntity late = customerOrder(2);
    late.edit().preparing = DateTime::utc(2026, 12, 15, 11, 30);
    const OrderEntity unstarted = customerOrder(3);
    const OrderEntity alsoUnstarted = customerOrder(4);
    // The tickets go in out of order and mixed with ones on hold or voided, so neither the sorting
    // nor the filtering can pass by luck.
    const OrderLoaded shown =
        customerBoard({late, unstarted, early, customerOrder(5, OrderType::dinein, OrderStatus::hold),
                       customerOrder(6, OrderType::dinein, OrderStatus::voided),
                       customerOrder(7, OrderType::dinein, OrderStatus::voidNoticed), alsoUnstarted});

    // Tickets 3 and 4 have no preparing time and lead, in the order they were given; then comes
    // 11:00 before 11:30. Tickets 5, 6 and 7 are left out for their status.
    EXPECT_EQ(customerIds(customerPrepOrders(shown, {})), (QList<qint64>{3, 4, 1, 2}));
}

TEST(CustomerDisplay, ReadyHoldsDoneRecentOrdersNewestFirst) {
    OrderEntity doneEarly = customerOrder(1, OrderType::takeaway, OrderStatus::done);
    doneEarly.edit().done = DateTime::utc(2026, 12, 15, 11, 0);
    OrderEntity updatedLater = customerOrder(2, OrderType::takeaway, OrderStatus::done);
    updatedLater.edit().updated = DateTime::utc(2026, 12, 15, 11, 20);
    OrderEntity createdLatest = customerOrder(3, OrderType::takeaway, OrderStatus::done);
    createdLatest.edit().created = DateTime::utc(2026, 12, 15, 11, 40);
    const OrderEntity timeless = customerOrder(4, OrderType::takeaway, OrderStatus::done);
    OrderEntity noticed = customerOrder(5, OrderType::takeaway, OrderStatus::voidNoticed);
    noticed.edit().done = DateTime::utc(2026, 12, 15, 11, 50);
    // Each done ticket carries a different time field or none, and the noticed void has the latest
    // time of all, so it would come first if the status were not checked.
    const OrderLoaded shown = customerBoard({}, {timeless, doneEarly, noticed, createdLatest, updatedLater});

    // Whichever time a ticket has is used: created 11:40, updated 11:20, done 11:00. The ticket
    // without any time goes last.
    EXPECT_EQ(customerIds(customerDoneOrders(shown, {})), (QList<qint64>{3, 2, 1, 4}));
    EXPECT_TRUE(customerDoneOrders(shown, {CustomerServiceFilter::dineIn}).isEmpty());
}

TEST(CustomerDisplay, TwoTicketsOfOneTableEachShowTheTable) {
    TableEntity table;
    table.name = QStringLiteral("T4");
    OrderEntity first = customerOrder(1);
    first.edit().table = table;
    OrderEntity second = customerOrder(2);
    second.edit().table = table;
    // Tickets of one table are not merged. Each keeps its own cell, and the table's name replaces
    // the "#" number that a ticket without table shows.
    const QList<CustomerCell> cells = customerPrepCells({first, second}, QSizeF(620, 400));
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].text, QStringLiteral("T4"));
    EXPECT_EQ(cells[1].text, QStringLiteral("T4"));
}

// Width 620: cells 200 wide, three columns at x 0, 210 and 420.
TEST(CustomerDisplay, PreparingCellsFillRowsAndLeaveTheRestWaiting) {
    // Thirteen orders for twelve places, so one has to be left over.
    QList<OrderEntity> orders;
    for (qint64 id = 1; id <= 13; ++id) {
        orders.append(customerOrder(id));
    }
    // Preparing cards are 100 high: four rows take 4 * 100 + 3 * 10 = 430.
    const QList<CustomerCell> cells = customerPrepCells(orders, QSizeF(620, 439));
    ASSERT_EQ(cells.size(), 12);
    // A fifth row would need 540 of the 439, so the count stops at four rows of three. Both flags
    // are false on preparing cells; ready cells set the first, and the hero sets the second too.
    EXPECT_EQ(cells[0], (CustomerCell{QRectF(0, 0, 200, 100), QStringLiteral("#1"), false, false}));
    // Cells fill row by row. Index 4 is row 1, column 1, so x is 210 and y is 100 + 10; index 11
    // is row 3, column 2, which gives 420 and 330.
    EXPECT_EQ(cells[4].rect, QRectF(210, 110, 200, 100));
    EXPECT_EQ(cells[11].rect, QRectF(420, 330, 200, 100));
    // An area too short for one row still shows one.
    EXPECT_EQ(customerPrepCells(orders, QSizeF(620, 20)).size(), 3);
    // The minimum of one row makes room but no cards: without orders there are no cells.
    EXPECT_TRUE(customerPrepCells({}, QSizeF(620, 400)).isEmpty());
}

TEST(CustomerDisplay, ReadyCellsPutTheNewestInTheHeroBlockAndTheRestAroundIt) {
    QList<OrderEntity> orders;
    for (qint64 id = 1; id <= 8; ++id) {
        orders.append(customerOrder(id, OrderType::takeaway, OrderStatus::done));
    }
    // Ready cells are 200 by 133.33, a row every 143.33: three rows fit in 420.
    const QSizeF threeRows(620, 420);
    // Three rows need 3 * h + 20, which is exactly the 420 available, so a row count that loses a
    // fraction to rounding would drop the last row.
    const qreal h = 200 / 1.5;
    const qreal pitch = h + 10;

    const QList<CustomerCell> two = customerReadyCells(orders.mid(0, 2), threeRows);
    ASSERT_EQ(two.size(), 2);
    // The hero covers two columns and two rows with the gaps between them: 2 * 200 + 10 wide and
    // about 276.67 high.
    EXPECT_EQ(two[0], (CustomerCell{QRectF(0, 0, 410, 2 * h + 10), QStringLiteral("#1"), true, true}));
    EXPECT_EQ(two[1], (CustomerCell{QRectF(420, 0, 200, h), QStringLiteral("#2"), true, false}));

    // The grid has nine cells and the hero takes four of them, which leaves five for single cards;
    // six orders therefore fill it.
    const QList<CustomerCell> six = customerReadyCells(orders.mid(0, 6), threeRows);
    ASSERT_EQ(six.size(), 6);
    // After the hero the cards go down the column beside it, then along the full row below it from
    // the left.
    const QList<QPointF> expected{{420, 0}, {420, pitch}, {0, 2 * pitch}, {210, 2 * pitch}, {420, 2 * pitch}};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(six[i + 1].rect.topLeft(), expected[i]) << i;
    }
    // Eight orders, seven places: the last waits.
    EXPECT_EQ(customerReadyCells(orders, threeRows).size(), 6);

    // Too short for two rows: the hero's two rows are laid out all the same.
    const QList<CustomerCell> cramped = customerReadyCells(orders.mid(0, 4), QSizeF(620, 100));
    // Two rows leave the hero and the two cells beside it, so the fourth order waits, and the
    // lower cell starts at 143.33 although the area is only 100 high.
    ASSERT_EQ(cramped.size(), 3);
    EXPECT_TRUE(cramped[0].hero);
    EXPECT_EQ(cramped[2].rect.topLeft(), QPointF(420, pitch));
    EXPECT_TRUE(customerReadyCells({}, threeRows).isEmpty());
}

}  // namespace
}  // namespace kds
