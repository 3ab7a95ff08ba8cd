// What the grouping section hands to pagination: the station, search, inclusion, narrowing,
// clearing and ordering steps, the empty texts, the column width and the cards' keys.

#include "features/orders/presentation/pages/board_section_pipeline.h"

#include "support/board_test_support.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using test::category;
using test::idsOf;
using test::inGroup;
using test::kBoardNow;
using test::line;
using test::minutesAgo;
using test::preparedAt;
using test::ticket;
using Mode = SelectedCategoryType;

// The two station ids this file's lines and selections are built from; kCategories lists both, so
// board() passes them as known stations in every case.
const QString hot = QStringLiteral("20");
const QString cold = QStringLiteral("30");
const QList<CategoryKdsEntity> kCategories{category(hot), category(cold)};

std::optional<CategoryKdsEntity> station(const QString& id) {
    return category(id);
}

// Only the name is set here. The first test expects a selection named "ALL" to act just like no
// selection at all.
CategoryKdsEntity allStations() {
    CategoryKdsEntity all;
    all.name = QStringLiteral("ALL");
    return all;
}

OrderItemEntity at(qint64 id, const QString& categoryId, OrderItemStatus status = OrderItemStatus::notdone) {
    return line(id, status, {categoryId});
}

// A line without an id shows up as 0 in the result, so a comparison fails readably instead of
// reading an empty optional.
std::vector<qint64> itemIdsOf(const OrderEntity& order) {
    std::vector<qint64> ids;
    for (const OrderItemEntity& item : order->orderItems) {
        ids.push_back(item.id.value_or(0));
    }
    return ids;
}

// Fills what the tests have in common: the two categories and a fixed time. The station, the
// search text and the show-completed switch keep their defaults, so a test that depends on one of
// them sets it on the returned value.
BoardSectionInputs board(Mode mode, QList<OrderEntity> current, QList<OrderEntity> hold = {},
                         QList<OrderEntity> recent = {}) {
    BoardSectionInputs inputs;
    inputs.mode = mode;
    inputs.current = std::move(current);
    inputs.hold = std::move(hold);
    inputs.recent = std::move(recent);
    inputs.categories = kCategories;
    inputs.now = kBoardNow;
    return inputs;
}

TEST(BoardSectionPipelineTest, WithoutAStationTheBoardsOwnListsStand) {
    // Ticket 1 has a line of each station, ticket 2 only done lines of the hot one.
    const OrderEntity mixed = ticket(1, OrderStatus::process, {at(11, hot), at(12, cold)});
    const OrderEntity finished = ticket(2, OrderStatus::process, {at(21, hot, OrderItemStatus::done)});
    // Runs the same expectations for both forms of "no station": an empty optional and the "ALL"
    // entry.
    for (const std::optional<CategoryKdsEntity>& selected :
         {std::optional<CategoryKdsEntity>(), std::optional(allStations())}) {
        BoardSectionInputs inputs = board(Mode::currentOrders, {mixed, finished});
        inputs.selectedCategoryKds = selected;
        // Ticket 2 has nothing but a done line, yet it is expected to stay: with no station
        // chosen, switching completed tickets off takes nothing off the current list.
        inputs.globalShowCompleted = false;
        const QList<OrderEntity> shown = boardSectionTickets(inputs);
        // Stops the test on a wrong result, because the next line indexes the list and would read
        // past the end of an empty one.
        ASSERT_EQ(idsOf(shown), (std::vector<qint64>{1, 2}));
        EXPECT_EQ(itemIdsOf(shown[0]), (std::vector<qint64>{11, 12}));
    }
}

TEST(BoardSectionPipelineTest, AStationPlacesTheTicketsByItsOwnLinesAndNarrowsThem) {
    // All four are current on the board. 1: a hot line and a cold one; 2: cold only; 3: its
    // hot line is held; 4: its hot line is done.
    const QList<OrderEntity> current{
        ticket(1, OrderStatus::process, {at(11, hot), at(12, cold)}),
        ticket(2, OrderStatus::process, {at(21, cold)}),
        ticket(3, OrderStatus::process, {at(31, hot, OrderItemStatus::hold), at(32, cold)}),
        ticket(4, OrderStatus::process, {at(41, hot, OrderItemStatus::done), at(42, cold)}),
    };
    struct Case {
        const char* name;
        Mode mode;
        std::vector<qint64> ids;
    };
    // The hold and recent lists are left empty, so tickets 3 and 4 can only come out of the
    // current list: the state of the hot lines decides the mode. Ticket 2 has no hot line and
    // appears in none of the three.
    const Case cases[] = {
        {"current at the hot station", Mode::currentOrders, {1}},
        {"held at the hot station", Mode::hold, {3}},
        {"finished at the hot station", Mode::recentOrders, {4}},
    };
    for (const Case& c : cases) {
        BoardSectionInputs inputs = board(c.mode, current);
        inputs.selectedCategoryKds = station(hot);
        const QList<OrderEntity> shown = boardSectionTickets(inputs);
        EXPECT_EQ(idsOf(shown), c.ids) << c.name;
        for (const OrderEntity& order : shown) {
            for (const OrderItemEntity& item : order->orderItems) {
                EXPECT_EQ(item.fkCategoryKdsMany, QList<QString>{hot}) << c.name << " item " << *item.id;
            }
        }
    }
}

TEST(BoardSectionPipelineTest, HistoryIsNeverCleared) {
    const OrderEntity done =
        preparedAt(ticket(5, OrderStatus::done, {at(51, hot, OrderItemStatus::done)}), minutesAgo(30));
    BoardSectionInputs inputs = board(Mode::recentOrders, {}, {}, {done});
    inputs.selectedCategoryKds = station(hot);
    // The settings that could clear a finished ticket are all here: a station, a done line and
    // completed tickets switched off. Ticket 5 is still expected, because it comes from the recent
    // list in recent mode.
    inputs.globalShowCompleted = false;
    EXPECT_EQ(idsOf(boardSectionTickets(inputs)), std::vector<qint64>{5});
}

TEST(BoardSectionPipelineTest, SearchKeepsBistroGroupsWhole) {
    // Tickets 1 and 2 share group 70, while ticket 3 is in no group. "ben" matches only ticket 2's
    // guest but must bring ticket 1 along; "CLEO" finds "Cleo", so case does not count.
    OrderEntity anna = inGroup(ticket(1), 70);
    anna.edit().guest = QStringLiteral("Anna");
    OrderEntity ben = inGroup(ticket(2), 70);
    ben.edit().guest = QStringLiteral("Ben");
    OrderEntity cleo = ticket(3);
    cleo.edit().guest = QStringLiteral("Cleo");
    struct Case {
        const char* name;
        QString text;
        std::vector<qint64> ids;
    };
    const Case cases[] = {
        {"blanks filter nothing", QStringLiteral("   "), {1, 2, 3}},
        {"one ticket of a group brings the group", QStringLiteral("ben"), {1, 2}},
        {"a lone ticket", QStringLiteral("CLEO"), {3}},
        {"no match", QStringLiteral("zed"), {}},
    };
    for (const Case& c : cases) {
        BoardSectionInputs inputs = board(Mode::currentOrders, {anna, ben, cleo});
        inputs.searchText = c.text;
        EXPECT_EQ(idsOf(boardSectionTickets(inputs)), c.ids) << c.name;
    }
}

TEST(BoardSectionPipelineTest, OrdersByPreparingTimeWithUntimedTicketsFirst) {
    // Expected order: ticket 2 has no time and leads, then ticket 3 from 20 minutes ago, then
    // ticket 1 from 5 minutes ago, so the longest waiting comes first.
    BoardSectionInputs inputs =
        board(Mode::currentOrders, {preparedAt(ticket(1), minutesAgo(5)), preparedAt(ticket(2), std::nullopt),
                                    preparedAt(ticket(3), minutesAgo(20)), ticket(4, OrderStatus::process, {})});
    // Ticket 4 has no items at all and is left out.
    inputs.current[3].edit().orderItems.clear();
    EXPECT_EQ(idsOf(boardSectionTickets(inputs)), (std::vector<qint64>{2, 3, 1}));
}

TEST(BoardSectionPipelineTest, EmptyTextsAndWidths) {
    EXPECT_EQ(emptyBoardText(Mode::currentOrders), QStringLiteral("No orders available"));
    EXPECT_EQ(emptyBoardText(Mode::hold), QStringLiteral("No hold orders available"));
    EXPECT_EQ(emptyBoardText(Mode::recentOrders), QStringLiteral("No recent orders available"));

    // Columns stand 6 apart, with gaps only between them: (1276 - 4 * 6) / 5 = 250.4, and for
    // three columns two gaps take 12 off the 1000.
    EXPECT_DOUBLE_EQ(boardColumnWidth(1276, 5), 250.4);
    EXPECT_DOUBLE_EQ(boardColumnWidth(1000, 3), (1000.0 - 12) / 3);
}

}  // namespace
}  // namespace kds
