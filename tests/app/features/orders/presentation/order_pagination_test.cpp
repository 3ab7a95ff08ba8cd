// Packing cards into pages, the change check that skips unchanged runs, the page kept per
// mode, page moves, the highlight and the menu totals.

#include "features/orders/presentation/bloc/order_pagination_cubit.h"

#include "board_fixtures.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "support/fake_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace kds {
namespace {

using test::bistroGroup;
using test::cardOf;
using test::inGroup;
using test::lineItem;
using test::ticketOf;
using Mode = SelectedCategoryType;

// A card of several tickets is named by its last one, so it shows as a single id. A ticket without
// id shows as -1.
QList<qint64> cardIds(const OrderColumn& column) {
    QList<qint64> ids;
    for (const OrderGroupEntity& card : column)
        ids.append(card.orders.last()->id.value_or(-1));
    return ids;
}

// Pages as card ids, column by column.
QList<QList<QList<qint64>>> layoutOf(const QList<OrderPage>& pages) {
    // Empty columns stay in the result as empty lists, so a comparison also checks that a page has
    // its full number of columns.
    QList<QList<QList<qint64>>> layout;
    for (const OrderPage& page : pages) {
        QList<QList<qint64>> columns;
        for (const OrderColumn& column : page)
            columns.append(cardIds(column));
        layout.append(columns);
    }
    return layout;
}

// Ids run from 1 without gaps, which lets the packing tests work out a card's height from its id.
QList<OrderGroupEntity> cards(int count) {
    QList<OrderGroupEntity> result;
    for (int id = 1; id <= count; ++id)
        result.append(cardOf({ticketOf(id, {lineItem(id * 10, QStringLiteral("Line"))})}));
    return result;
}

// Cards keep their order and go into the current column until one no longer fits. Then the next
// column starts, and after the last column a new page.
TEST(PaginateIntoColumns, GreedyPackingInOrder) {
    struct Case {
        const char* name;
        // The first height belongs to card 1, the second to card 2 and so on. The length of this
        // list is also the number of cards.
        QList<double> heights;
        int columns;
        double columnHeight;
        QList<QList<QList<qint64>>> expected;
    };
    // Cards in a column are 6 apart, so two of 100 need 206: at 205 the second moves on, at 206 it
    // just fits. In the "never back" case 150 + 6 + 200 = 356 exceeds 300 and opens column two.
    // The card of 10 stays there, although 150 + 6 + 10 = 166 would fit column one.
    const std::vector<Case> cases = {
        {"no cards, no pages", {}, 2, 205, {}},
        {"100 + 6 + 100 does not fit 205", {100, 100, 100}, 2, 205, {{{1}, {2}}, {{3}, {}}}},
        {"it fits 206", {100, 100, 100}, 2, 206, {{{1, 2}, {3}}}},
        {"a card taller than the column fills one alone", {500, 100, 100}, 2, 300, {{{1}, {2, 3}}}},
        {"a tall card after others moves on", {100, 500, 100}, 2, 300, {{{1}, {2}}, {{3}, {}}}},
        {"never back to an earlier column", {150, 200, 10}, 3, 300, {{{1}, {2, 3}, {}}}},
        {"a column count below 1 counts as 1", {10, 10}, 0, 100, {{{1, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<OrderGroupEntity> given = cards(int(c.heights.size()));
        // Ids start at 1 and the heights at index 0, hence the subtraction.
        const auto heightOf = [&](const OrderGroupEntity& card) {
            return c.heights[qsizetype(card.orders.last()->id.value() - 1)];
        };
        EXPECT_EQ(layoutOf(paginateIntoColumns(given, c.columns, c.columnHeight, heightOf)), c.expected);
    }
}

// The cards each read-ahead was given, by last ticket id.
std::vector<qint64> ticketsReadAhead;
// Both lists live outside the test because the read-ahead callbacks capture nothing. They outlast
// a test run, so a test has to clear them before it uses them.
std::vector<qint64> linesReadAhead;

TEST(PaginateIntoColumns, TheCardsAheadAreAskedForOnceEachAndThePagesStay) {
    const QList<OrderGroupEntity> given = cards(20);
    // Heights repeat over four cards: ids 1, 2, 3 and 4 give 70, 100, 130 and 40. Columns
    // therefore break at uneven places while the read-ahead goes on card by card.
    const auto heightOf = [](const OrderGroupEntity& card) {
        return 40.0 + 30.0 * double(card.orders.last()->id.value() % 4);
    };
    const CardReadAhead readAhead{
        .tickets = [](const OrderGroupEntity& card) { ticketsReadAhead.push_back(card.orders.last()->id.value()); },
        .lines = [](const OrderGroupEntity& card) { linesReadAhead.push_back(card.orders.last()->id.value()); }};
    ticketsReadAhead.clear();
    linesReadAhead.clear();
    // The same cards are laid out with and without the callbacks, since reading ahead may warm
    // things up but must not move a card.
    EXPECT_EQ(layoutOf(paginateIntoColumns(given, 3, 200, heightOf, readAhead)),
              layoutOf(paginateIntoColumns(given, 3, 200, heightOf)));
    // The expected ids begin the read-ahead distance after card 1, so the first cards are not
    // announced, and they end at the last card.
    std::vector<qint64> far;
    std::vector<qint64> near;
    for (qint64 id = 1 + CardReadAhead::kReadAheadFar; id <= 20; ++id)
        far.push_back(id);
    for (qint64 id = 1 + CardReadAhead::kReadAheadNear; id <= 20; ++id)
        near.push_back(id);
    // Comparing whole lists checks the order too, and would show a card asked for twice or left
    // out.
    EXPECT_EQ(ticketsReadAhead, far);
    EXPECT_EQ(linesReadAhead, near);
}

class PaginationTest : public ::testing::Test {
protected:
    PaginationTest()
        : m_cubit(
            &OrderHelper::getGroupedOrders,
            [this](const QList<CourseAliasEntity>&, const OrderGroupEntity& card, const TicketEstimateOptions& o) {
                // The call is recorded before the height is looked up, so the record holds each
                // estimate asked for, in order.
                m_estimated.push_back({card.orders.last()->id.value_or(-1), o});
                // A card without an entry in m_heights is 100 px high.
                const auto height = m_heights.find(card.orders.last()->id.value_or(-1));
                return height != m_heights.end() ? height->second : 100.0;
            }),
          m_subscription(m_cubit.listen([this](const OrderPaginationState& s) { m_states.push_back(s); })) {}

    // Two columns of 205 (maxHeight 410 × ratio 0.5): two 100 px cards a page.
    static OrderPaginationInputs inputs(Mode mode, int ticketCount, qint64 firstId = 1) {
        // Two cards in one column would need 100 + 6 + 100 = 206, just over 205, so each column
        // takes one card. Six tickets make three pages, and three tickets make two with the last
        // one half filled.
        OrderPaginationInputs in{.mode = mode, .columns = 2, .columnWidth = 180, .maxHeight = 410, .heightRatio = 0.5};
        // A different first id gives two modes tickets that do not overlap, so an estimate can be
        // traced to its mode.
        for (qint64 id = firstId; id < firstId + ticketCount; ++id)
            in.tickets.append(ticketOf(id, {lineItem(id * 10, QStringLiteral("Line"))}));
        return in;
    }

    static CategoryKdsEntity category(const QString& id) {
        return CategoryKdsEntity{.id = id, .name = QStringLiteral("Station ") + id};
    }

    // One estimator call: the card's last ticket id, or -1, and the options it was given.
    struct Estimated {
        qint64 cardId;
        TicketEstimateOptions options;
    };

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the subscription goes first, while the cubit it listens to and the m_states list
    // it fills still exist.
    std::map<qint64, double> m_heights;
    std::vector<Estimated> m_estimated;
    OrderPaginationCubit m_cubit;
    std::vector<OrderPaginationState> m_states;
    Subscription m_subscription;
};

TEST_F(PaginationTest, NoTicketsGiveNoPagesAndPageMovesDoNothing) {
    m_cubit.initPages(inputs(Mode::currentOrders, 0));
    const OrderPaginationState state = m_cubit.state();
    EXPECT_TRUE(state.hasNoPages());
    EXPECT_EQ(state.currentPageIndex(), 0);
    EXPECT_TRUE(state.currentPageOrderColumns().isEmpty());
    // The count is taken after initPages, so the check below sees just what the four moves emit.
    const std::size_t emitted = m_states.size();
    m_cubit.goNext();
    m_cubit.goPrevious();
    m_cubit.goToFirst();
    m_cubit.goToLast();
    EXPECT_EQ(m_states.size(), emitted);
}

TEST_F(PaginationTest, UnchangedInputsAreNotWorkedOutAgain) {
    // These inputs are the reference for the whole test. Each variation is made on a copy of them.
    OrderPaginationInputs in = inputs(Mode::currentOrders, 3);
    m_cubit.initPages(in);
    // Later runs must leave this count as it is. A rise means the layout was worked out again.
    const std::size_t estimates = m_estimated.size();
    ASSERT_EQ(m_states.size(), 1u);

    // The same inputs, and equal inputs rebuilt from scratch.
    m_cubit.initPages(in);
    m_cubit.initPages(inputs(Mode::currentOrders, 3));
    OrderPaginationInputs renamed = in;
    renamed.selectedCategoryKds = CategoryKdsEntity{.name = QStringLiteral("Only a name")};
    m_cubit.initPages(renamed);  // a category without id counts as none
    EXPECT_EQ(m_estimated.size(), estimates);
    EXPECT_EQ(m_states.size(), 1u);

    // Every input that changes the layout runs it again.
    const std::vector<std::pair<const char*, std::function<void(OrderPaginationInputs&)>>> changes = {
        {"columns", [](OrderPaginationInputs& i) { i.columns = 3; }},
        {"column width", [](OrderPaginationInputs& i) { i.columnWidth = 200; }},
        {"height", [](OrderPaginationInputs& i) { i.maxHeight = 500; }},
        {"height ratio", [](OrderPaginationInputs& i) { i.heightRatio = 0.6; }},
        {"UI scale", [](OrderPaginationInputs& i) { i.uiScale = 1.2; }},
        {"text scale", [](OrderPaginationInputs& i) { i.textScale = 1.1; }},
        {"fine dining", [](OrderPaginationInputs& i) { i.fineDining = true; }},
        {"service name", [](OrderPaginationInputs& i) { i.showServiceName = true; }},
        {"tracking", [](OrderPaginationInputs& i) { i.onlineOrderTracking = false; }},
        {"search text", [](OrderPaginationInputs& i) { i.searchText = QStringLiteral("a"); }},
        {"show-completed", [](OrderPaginationInputs& i) { i.showCompletedState.globalShowCompleted = true; }},
        {"course aliases", [](OrderPaginationInputs& i) { i.courseAliases = {{.courseNumber = 1}}; }},
        {"a ticket's status", [](OrderPaginationInputs& i) { i.tickets[1].edit().status = OrderStatus::cook; }},
        {"category", [](OrderPaginationInputs& i) { i.selectedCategoryKds = category(QStringLiteral("7")); }},
        {"mode", [](OrderPaginationInputs& i) { i.mode = Mode::hold; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Starting from a fresh copy keeps the changes from adding up, so a failure points to the
        // one named.
        OrderPaginationInputs changed = in;
        change(changed);
        const std::size_t before = m_estimated.size();
        m_cubit.initPages(changed);
        // More than before is enough here. How many cards each change makes the cubit estimate
        // again is left to the next test.
        EXPECT_GT(m_estimated.size(), before);
        // Going back to the reference inputs means the next change is measured against them and
        // not against this one. The count is read afresh in each round, so the estimates of this
        // run do not matter.
        m_cubit.initPages(in);
    }
}

TEST_F(PaginationTest, ARebuildEstimatesOnlyTheCardsThatChangedOrWhoseClockIconsDid) {
    // The record is cleared before each run, so the result lists the cards this run estimated, in
    // order. An empty list means each height was reused.
    const auto estimatedIds = [&](const OrderPaginationInputs& in) {
        m_estimated.clear();
        m_cubit.initPages(in);
        std::vector<qint64> ids;
        for (const Estimated& e : m_estimated)
            ids.push_back(e.cardId);
        return ids;
    };
    OrderPaginationInputs in = inputs(Mode::currentOrders, 3);
    EXPECT_EQ(estimatedIds(in), (std::vector<qint64>{1, 2, 3}));
    OrderPaginationInputs edited = in;
    // Index 1 is ticket 2. The edit is made on a copy, so the original inputs keep the ticket
    // without a note for the later return to them.
    edited.tickets[1].edit().orderItems.first().note = QStringLiteral("no salt");
    EXPECT_EQ(estimatedIds(edited), (std::vector<qint64>{2}));
    // A return to a mode laid out before with the same inputs estimates nothing.
    OrderPaginationInputs history = inputs(Mode::recentOrders, 2, 10);
    // These tickets have no finish time, so the history order puts the larger id first and 11 is
    // estimated before 10.
    EXPECT_EQ(estimatedIds(history), (std::vector<qint64>{11, 10}));
    // The other mode ran in between, so the heights of this one have to outlive a change of mode.
    EXPECT_EQ(estimatedIds(edited), (std::vector<qint64>{}));
    EXPECT_EQ(estimatedIds(history), (std::vector<qint64>{}));
    // A ticket edited back to what it was is a new value all the same.
    EXPECT_EQ(estimatedIds(in), (std::vector<qint64>{2}));

    // A preparing line with a cook time runs against the clock: without the clock the card is
    // estimated at every run, with it whenever its icons change. Ticket 2 takes turns between two
    // notes so that every step is a run.
    OrderPaginationInputs timed = in;
    OrderItemEntity& line = timed.tickets[2].edit().orderItems.first();
    line.status = OrderItemStatus::preparing;
    // The cook time is in minutes. Counted from 00:00, the line is overtime once 00:10 has passed,
    // which the clock settings below step across.
    line.estimatedCookTime = 10;
    line.preparing = DateTime::utc(2024, 1, 1);
    // Ticket 2 again has the value it had in the run before, so only the ticket with the timed
    // line is new.
    EXPECT_EQ(estimatedIds(timed), (std::vector<qint64>{3}));
    const std::array<OrderEntity, 2> notes{in.tickets[1], edited.tickets[1]};
    // The turn starts at 1 so that the first step takes the edited note. Ticket 2 holds the other
    // one now, and setting the same value again would leave the inputs unchanged and skip the run.
    std::size_t turn = 1;
    const auto step = [&] {
        timed.tickets[1] = notes[turn++ % 2];
        return estimatedIds(timed);
    };
    // Ticket 3 did not change, but with no clock to compare icons by it is estimated again.
    EXPECT_EQ(step(), (std::vector<qint64>{2, 3}));
    const auto clock = std::make_shared<test::FakeClock>(DateTime::utc(2024, 1, 1, 0, 1));
    m_cubit.setEstimateClock(clock);
    // The first run after the clock is set still estimates ticket 3. From the next run on it can
    // be skipped.
    EXPECT_EQ(step(), (std::vector<qint64>{2, 3}));
    clock->set(DateTime::utc(2024, 1, 1, 0, 5));
    // Four more minutes passed without a change of icon, so the height of ticket 3 is reused.
    EXPECT_EQ(step(), (std::vector<qint64>{2}));
    clock->set(DateTime::utc(2024, 1, 1, 0, 9, 30));  // close to serve
    EXPECT_EQ(step(), (std::vector<qint64>{2, 3}));
    clock->set(DateTime::utc(2024, 1, 1, 0, 11));  // overtime
    EXPECT_EQ(step(), (std::vector<qint64>{2, 3}));
    clock->set(DateTime::utc(2024, 1, 1, 0, 12));
    // The line was already overtime at 00:11, so its icons are the same at 00:12.
    EXPECT_EQ(step(), (std::vector<qint64>{2}));
}

TEST_F(PaginationTest, EachModeKeepsItsPageUntilTheStationChanges) {
    m_cubit.initPages(inputs(Mode::currentOrders, 6));  // three pages
    m_cubit.goToLast();
    EXPECT_EQ(m_cubit.currentPageIndex(), 2);
    m_cubit.initPages(inputs(Mode::hold, 4));
    // This mode has not been shown yet, so it starts on its first page, whatever page the other
    // mode is on.
    EXPECT_EQ(m_cubit.currentPageIndex(), 0);
    // Moves the hold mode to page 1, which has to survive the two runs of the other mode that
    // follow.
    m_cubit.goNext();
    m_cubit.initPages(inputs(Mode::currentOrders, 6));
    EXPECT_EQ(m_cubit.currentPageIndex(), 2);

    // A search that leaves fewer pages keeps the page, clamped.
    OrderPaginationInputs searched = inputs(Mode::currentOrders, 3);
    searched.searchText = QStringLiteral("x");
    m_cubit.initPages(searched);
    // Three tickets fill two pages, so the kept index 2 becomes 1, the last one there is.
    EXPECT_EQ(m_cubit.currentPageIndex(), 1);
    // Clamping touches the mode on show. The other mode's page stays.
    EXPECT_EQ(m_cubit.state().pageIndices.value(Mode::hold), 1);

    // A first station after none, and every later change of station, drops every mode's page.
    OrderPaginationInputs grill = inputs(Mode::currentOrders, 6);
    grill.selectedCategoryKds = category(QStringLiteral("grill"));
    m_cubit.initPages(grill);
    EXPECT_EQ(m_cubit.currentPageIndex(), 0);
    // The whole map is compared, to show that the hold entry is gone and not merely set to 0.
    EXPECT_EQ(m_cubit.state().pageIndices, (QMap<Mode, int>{{Mode::currentOrders, 0}}));
    EXPECT_EQ(m_cubit.state().selectedCategoryKds, grill.selectedCategoryKds);
    m_cubit.goNext();
    // More tickets at the same station are an ordinary change, so page 1 is kept.
    OrderPaginationInputs grillMore = inputs(Mode::currentOrders, 8);
    grillMore.selectedCategoryKds = category(QStringLiteral("grill"));
    m_cubit.initPages(grillMore);
    EXPECT_EQ(m_cubit.currentPageIndex(), 1);
    // Going from a station back to none counts as a change of station too.
    m_cubit.initPages(inputs(Mode::currentOrders, 8));
    EXPECT_EQ(m_cubit.currentPageIndex(), 0);
    EXPECT_EQ(m_cubit.state().selectedCategoryKds, std::nullopt);
}

TEST_F(PaginationTest, PageMovesStayWithinThePagesAndEmitOnlyOnAChange) {
    m_cubit.initPages(inputs(Mode::currentOrders, 6));
    struct Move {
        const char* name;
        void (OrderPaginationCubit::*move)();
        int expected;
        bool emits;
    };
    // The moves run one after another on three pages, so each starts where the one before ended
    // and the order of the rows matters. Index 2 is the last page.
    const std::vector<Move> moves = {
        {"previous on the first page", &OrderPaginationCubit::goPrevious, 0, false},
        {"first on the first page", &OrderPaginationCubit::goToFirst, 0, false},
        {"next", &OrderPaginationCubit::goNext, 1, true},
        {"last", &OrderPaginationCubit::goToLast, 2, true},
        {"next on the last page", &OrderPaginationCubit::goNext, 2, false},
        {"last on the last page", &OrderPaginationCubit::goToLast, 2, false},
        {"previous", &OrderPaginationCubit::goPrevious, 1, true},
        {"first", &OrderPaginationCubit::goToFirst, 0, true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        const std::size_t before = m_states.size();
        (m_cubit.*m.move)();
        EXPECT_EQ(m_cubit.currentPageIndex(), m.expected);
        // A move that stays on its page must emit nothing, and a real move emits exactly one
        // state, not several.
        EXPECT_EQ(m_states.size() - before, m.emits ? 1u : 0u);
    }
}

TEST_F(PaginationTest, TheGridsHearOfTheCurrentPageOnly) {
    QSignalSpy boardChanged(&m_cubit, &OrderPaginationCubit::boardChanged);
    m_cubit.initPages(inputs(Mode::currentOrders, 4));
    EXPECT_EQ(boardChanged.count(), 1);
    // The first page has two columns of one card each, and the grid gets card ids of the form
    // order:1, not the cards themselves.
    EXPECT_EQ(m_cubit.currentPageColumns(),
              (QVariantList{QStringList{QStringLiteral("order:1")}, QStringList{QStringLiteral("order:2")}}));

    // A change on the second page leaves the first page's grid alone.
    OrderPaginationInputs laterChanged = inputs(Mode::currentOrders, 4);
    // Index 3 is ticket 4, which sits in the second column of the second page.
    laterChanged.tickets[3].edit().status = OrderStatus::cook;
    m_cubit.initPages(laterChanged);
    EXPECT_EQ(boardChanged.count(), 1);
    m_cubit.toggleHighlight(QStringLiteral("Line"));
    EXPECT_EQ(boardChanged.count(), 1);
    m_cubit.goNext();
    // The second page has other cards than the first, so moving to it has to reach the grid,
    // unlike the two changes above.
    EXPECT_EQ(boardChanged.count(), 2);
}

TEST_F(PaginationTest, CardsAreGroupedEstimatedAsTheirModeAndOrderedNewestFirstInHistory) {
    const OrderBistroGroupEntity group = test::bistroGroup(90);
    OrderPaginationInputs history = inputs(Mode::recentOrders, 0);
    // The minute is counted from 10:00, so it alone decides where a ticket stands in the history.
    const auto doneAt = [](qint64 id, int minute) {
        OrderEntity ticket = ticketOf(id, {lineItem(id * 10, QStringLiteral("Line"))}, OrderStatus::done);
        ticket.edit().done = DateTime::utc(2024, 5, 1, 10, minute);
        return ticket;
    };
    // Tickets 2 and 4 share a card, which is named 4 after its last ticket but takes its finish,
    // 10:30, from ticket 2.
    history.tickets = {doneAt(1, 5), test::inGroup(doneAt(2, 30), group), doneAt(3, 20),
                       test::inGroup(doneAt(4, 1), group)};
    history.showCompletedState.shownCardIds = {QStringLiteral("order:3")};
    // One very tall column holds all the cards, so the layout shows their order alone, with no
    // breaks between columns or pages.
    history.columns = 1;
    history.maxHeight = 10'000;
    m_cubit.initPages(history);

    // The group finished at 10:30, ticket 3 at 10:20 and ticket 1 at 10:05. Placed by ticket 4's
    // own 10:01, the group would have come last.
    EXPECT_EQ(layoutOf(m_cubit.state().pages), (QList<QList<QList<qint64>>>{{{4, 3, 1}}}));
    // Four tickets make three estimates, since the group is measured as one card.
    ASSERT_EQ(m_estimated.size(), 3u);
    for (const Estimated& e : m_estimated) {
        SCOPED_TRACE(e.cardId);
        EXPECT_EQ(e.options.variant, TicketCardVariant::recentOrders);
        EXPECT_EQ(e.options.width, 180);
        // Completed lines are shown per card: the inputs list order:3, so the other two cards are
        // estimated without them.
        EXPECT_EQ(e.options.showCompleted, e.cardId == 3);
    }
    m_estimated.clear();
    OrderPaginationInputs menu = inputs(Mode::menu, 1);
    m_cubit.initPages(menu);
    ASSERT_EQ(m_estimated.size(), 1u);
    // The menu mode has no card variant of its own here and is measured like the current orders.
    EXPECT_EQ(m_estimated.front().options.variant, TicketCardVariant::currentOrders);
}

TEST_F(PaginationTest, TicketsThatBreakAssumptionsStillGetCards) {
    OrderPaginationInputs odd = inputs(Mode::recentOrders, 0);
    OrderEntity noStatus = ticketOf(std::nullopt, {});
    noStatus.edit().status.reset();
    // Two tickets have no id. They must not be taken for the same ticket, so each needs a card of
    // its own.
    odd.tickets = {noStatus, ticketOf(std::nullopt, {lineItem(1, QStringLiteral("Line"))}),
                   // A bistro group with only one of its tickets on the board.
                   test::inGroup(ticketOf(5, {}), test::bistroGroup(77))};
    m_cubit.initPages(odd);
    // Three cards at two a page give two pages, so none of the odd tickets was dropped or joined
    // to another.
    EXPECT_EQ(m_cubit.pageCount(), 2);
    EXPECT_EQ(m_estimated.size(), 3u);
}

TEST_F(PaginationTest, HighlightToggles) {
    m_cubit.toggleHighlight(QStringLiteral("Fries"));
    EXPECT_EQ(m_cubit.highlightedMenuItemName(), QStringLiteral("Fries"));
    // Choosing another name replaces the highlight in one step, while choosing the same name again
    // below removes it.
    m_cubit.toggleHighlight(QStringLiteral("Soup"));
    EXPECT_EQ(m_cubit.highlightedMenuItemName(), QStringLiteral("Soup"));
    m_cubit.toggleHighlight(QStringLiteral("Soup"));
    EXPECT_EQ(m_cubit.state().highlightedMenuItemName, std::nullopt);
    // With nothing highlighted, a clear has to be silent. The count is taken just before to show
    // that.
    const std::size_t emitted = m_states.size();
    m_cubit.clearHighlight();
    EXPECT_EQ(m_states.size(), emitted);
    m_cubit.toggleHighlight(QStringLiteral("Soup"));
    m_cubit.clearHighlight();
    EXPECT_EQ(m_cubit.state().highlightedMenuItemName, std::nullopt);
}

TEST(MenuItemTotals, CountsWhatIsStillToMakeByName) {
    const auto line = [](qint64 id, const char* name, OrderItemStatus status, qint64 quantity) {
        return lineItem(id, QString::fromUtf8(name), status, quantity);
    };
    // This line differs from the other fries by being weighable, which keeps it in a row of its
    // own.
    OrderItemEntity weighed = line(5, "fries", OrderItemStatus::preparing, 1);
    weighed.menuWeightable = true;
    // The Soup lines that must not count have quantities 4, 8 and 16. If one slipped in, the total
    // of 3 would become 7, 11 or 19, and the number would tell which.
    OrderItemEntity voidLine = line(6, "Soup", OrderItemStatus::preparing, 4);
    voidLine.isVoid = true;
    OrderItemEntity otherStation = line(7, "Soup", OrderItemStatus::preparing, 8);
    otherStation.fkCategoryKds = QStringLiteral("bar");
    // A line without a station category still counts when a station is selected, unlike the line
    // of the bar above.
    OrderItemEntity noCategory = line(8, "Soup", OrderItemStatus::cook, 1);
    OrderItemEntity voidedByTicket = line(9, "Soup", OrderItemStatus::preparing, 16);
    voidedByTicket.isOrderVoided = true;

    OrderPaginationState state;
    state.selectedCategoryKds =
        CategoryKdsEntity{.id = QStringLiteral("grill"), .name = QStringLiteral("Grill"), .isSubCategory = true};
    // The pages are written out by hand, so the count is tested without grouping or packing. They
    // include a card with two tickets and an empty column, and the lines to count are spread over
    // both pages.
    state.pages = {
        {{cardOf(
             {ticketOf(1, {line(1, "Soup", OrderItemStatus::preparing, 2), line(2, "Fries", OrderItemStatus::ready, 5),
                           line(3, "Fries", OrderItemStatus::cook, 3), weighed, voidLine, otherStation, noCategory})})},
         {cardOf({ticketOf(2, {line(4, "Soup", OrderItemStatus::hold, 1)}, OrderStatus::voidNoticed)})}},
        {{cardOf({ticketOf(3, {line(10, "Apple", OrderItemStatus::notdone, 2)}),
                  ticketOf(4, {voidedByTicket, line(11, "Soup", OrderItemStatus::done, 1)})})},
         {}},
    };
    const QList<MenuItemTotal> expected = {
        {.isWeighted = false, .name = QStringLiteral("Apple"), .quantity = 2},
        {.isWeighted = false, .name = QStringLiteral("Fries"), .quantity = 3},
        {.isWeighted = true, .name = QStringLiteral("fries"), .quantity = 1},
        {.isWeighted = false, .name = QStringLiteral("Soup"), .quantity = 3},
    };
    EXPECT_EQ(state.allPagesMenuItemTotals(), expected);
}

TEST_F(PaginationTest, TheCubitServesTheTotalsOfItsPages) {
    QSignalSpy totalsChanged(&m_cubit, &OrderPaginationCubit::menuItemTotalsChanged);
    m_cubit.initPages(inputs(Mode::currentOrders, 3));
    // Laying out the first pages announces the totals once.
    EXPECT_EQ(totalsChanged.count(), 1);
    // Three tickets with one line each give 3, although the page on show holds two cards. The
    // totals cover all pages.
    EXPECT_EQ(
        m_cubit.menuItemTotals(),
        (QVariantList{QVariantMap{{"name", QStringLiteral("Line")}, {"quantity", qint64(3)}, {"isWeighted", false}}}));
    m_cubit.goNext();
    m_cubit.toggleHighlight(QStringLiteral("Line"));
    // The totals do not depend on the page on show or on the highlight, so neither may announce
    // them.
    EXPECT_EQ(totalsChanged.count(), 1);
}

// The cubit keeps each card's counted lines from one set of pages to the next; whatever changed
// on the board, its totals are those read afresh from its pages.
TEST_F(PaginationTest, TheTotalsAfterAnyChangeAreThoseReadAfreshFromThePages) {
    const auto line = [](qint64 id, const char* name, qint64 quantity = 1) {
        return lineItem(id, QString::fromUtf8(name), OrderItemStatus::preparing, quantity);
    };
    const OrderBistroGroupEntity group = bistroGroup(50);
    // The tickets cover the kinds of card whose counted lines may be kept: single ones, a group of
    // tickets 3 and 4, and two without an id to be found by.
    const QList<OrderEntity> start = {
        ticketOf(1, {line(1, "Soup", 2), line(2, "fries")}), ticketOf(2, {line(3, "Fries", 3)}),
        inGroup(ticketOf(3, {line(4, "Soup")}), group),      inGroup(ticketOf(4, {line(5, "Apple", 4)}), group),
        ticketOf(std::nullopt, {line(6, "Soup", 5)}),        ticketOf(std::nullopt, {line(7, "Pie", 6)}),
    };
    // The list comes in by value, so the change is made on a copy and start stays the same for the
    // steps after it.
    const auto editLine = [](QList<OrderEntity> tickets, qsizetype at,
                             const std::function<void(OrderItemEntity&)>& change) {
        change(tickets[at].edit().orderItems.first());
        return tickets;
    };
    const auto withTicket = [](QList<OrderEntity> tickets, qsizetype at, OrderEntity ticket) {
        tickets[at] = std::move(ticket);
        return tickets;
    };
    QList<OrderEntity> reordered = start;
    std::swap(reordered[0], reordered[1]);
    QList<OrderEntity> shorter = start;
    shorter.removeAt(2);
    // This builds on the shorter board, so going from one to the other changes a single line.
    const QList<OrderEntity> barLine =
        editLine(shorter, 0, [](OrderItemEntity& l) { l.fkCategoryKds = QStringLiteral("bar"); });
    CategoryKdsEntity grill = category(QStringLiteral("grill"));
    grill.isSubCategory = true;
    struct Step {
        const char* name;
        Mode mode;
        QList<OrderEntity> tickets;
        // Without a category the step counts for every station.
        std::optional<CategoryKdsEntity> category{};
    };
    // One cubit goes through the steps in order, so each also tests the way from the step before.
    // "The grill chosen" keeps the tickets of its predecessor and changes the station alone.
    // Moving a step changes what it and its neighbours check.
    const std::vector<Step> steps = {
        {"the first pages", Mode::currentOrders, start},
        {"a line's quantity", Mode::currentOrders, editLine(start, 1, [](OrderItemEntity& l) { l.quantity = 7; })},
        {"a line made ready", Mode::currentOrders,
         editLine(start, 0, [](OrderItemEntity& l) { l.status = OrderItemStatus::ready; })},
        {"a line renamed, equal but for case", Mode::currentOrders,
         editLine(start, 1, [](OrderItemEntity& l) { l.menuName = QStringLiteral("fries"); })},
        {"a line weighed", Mode::currentOrders,
         editLine(start, 1, [](OrderItemEntity& l) { l.menuWeightable = true; })},
        {"a ticket voided", Mode::currentOrders,
         withTicket(start, 1, ticketOf(2, {line(3, "Fries", 3)}, OrderStatus::voided))},
        {"a group's ticket changed", Mode::currentOrders,
         editLine(start, 3, [](OrderItemEntity& l) { l.quantity = 9; })},
        {"a ticket left its group", Mode::currentOrders, withTicket(start, 2, ticketOf(3, {line(4, "Soup")}))},
        {"a ticket without id changed", Mode::currentOrders,
         editLine(start, 5, [](OrderItemEntity& l) { l.menuName = QStringLiteral("Tart"); })},
        {"the cards in another order", Mode::currentOrders, reordered},
        {"a card gone", Mode::currentOrders, shorter},
        {"a line of the bar", Mode::currentOrders, barLine},
        {"the grill chosen", Mode::currentOrders, barLine, grill},
        {"the grill, another card changed", Mode::currentOrders,
         editLine(barLine, 1, [](OrderItemEntity& l) { l.quantity = 2; }), grill},
        {"every station again", Mode::currentOrders, barLine},
        {"every station, another card changed", Mode::currentOrders,
         editLine(barLine, 1, [](OrderItemEntity& l) { l.quantity = 4; })},
        {"another mode", Mode::recentOrders, start},
        {"back to the first mode", Mode::currentOrders, shorter},
        {"the first board again", Mode::currentOrders, start},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        OrderPaginationInputs in = inputs(step.mode, 0);
        in.tickets = step.tickets;
        in.selectedCategoryKds = step.category;
        m_cubit.initPages(in);
        // The left side comes from what the cubit keeps between runs, the right side is counted
        // from the current pages. A kept count that was not renewed makes them differ.
        EXPECT_EQ(m_cubit.allPagesMenuItemTotals(), m_cubit.state().allPagesMenuItemTotals());
    }
}

// A rebuild in which a few tickets changed reworks only their cards and pages; after whatever
// change, the pages (every card, its tickets and code) and the totals are those a new pagination
// makes of the same inputs, and the steps marked as reworked keep some pages as they were.
TEST(PaginationRework, ThePagesAndTotalsAfterAnyChangeAreThoseOfANewPagination) {
    // The estimator and all paginations share this clock, so the kept layout and the fresh one see
    // the same time.
    const auto clock = std::make_shared<test::FakeClock>(DateTime::utc(2024, 5, 1, 12, 0));
    const auto estimator = std::make_shared<TicketHeightEstimator>(&test::hideFinishedCourses, clock);
    // Makes both the pagination that lives through all steps and the new one of each step. They
    // are built alike, so a difference between them can come only from what the older one kept.
    const auto makePagination = [&] {
        auto pagination = std::make_unique<OrderPaginationCubit>(
            &OrderHelper::getGroupedOrders,
            [estimator](const QList<CourseAliasEntity>& aliases, const OrderGroupEntity& card,
                        const TicketEstimateOptions& o) { return estimator->estimateOrderGroup(aliases, card, o); });
        pagination->setEstimateClock(clock);
        return pagination;
    };
    const auto line = [](qint64 id, const char* name, qint64 quantity = 1) {
        return lineItem(id, QString::fromUtf8(name), OrderItemStatus::preparing, quantity);
    };
    // "Fries" and "fries" differ only in case, to test that names are kept apart or ordered the
    // same way after a rework.
    const char* const names[] = {"Soup", "Fries", "Pie", "fries", "Salad"};
    const OrderBistroGroupEntity tableFour = bistroGroup(50, QStringLiteral("T4"));
    const OrderBistroGroupEntity tableNine = bistroGroup(60, QStringLiteral("T9"));
    QList<OrderEntity> start;
    for (qint64 id = 1; id <= 24; ++id) {
        QList<OrderItemEntity> lines;
        // A ticket gets one to three lines, so cards differ in height. Ticket 7 has 7 % 3 = 1 and
        // thus two lines: 70, one Pie, and 71, two fries.
        for (qint64 k = 0; k <= id % 3; ++k)
            lines.append(line(id * 10 + k, names[(id + k) % 5], k + 1));
        OrderEntity ticket = ticketOf(id, lines, OrderStatus::done);
        // The finish minute is the id, so in the history mode the larger ids come first.
        ticket.edit().done = DateTime::utc(2024, 5, 1, 11, int(id));
        if (id == 3 || id == 4)
            ticket = inGroup(ticket, tableFour);
        // Ticket 11, and 13 and 14, lie between the tickets of this group, so its card gathers
        // tickets that are not neighbours on the board.
        if (id == 10 || id == 12 || id == 15)
            ticket = inGroup(ticket, tableNine);
        start.append(ticket);
    }
    // Index 20 is ticket 21, which from here on cannot be found by an id.
    start[20].edit().id.reset();
    // Lines against the clock, close to serve at 12:09 and overtime at 12:10, whose icons wrap
    // their names onto a second line.
    for (qint64 k = 0; k < 4; ++k) {
        // The ids from 700 on stay clear of those above, which end at 240. The lines join ticket
        // 7, at index 6.
        OrderItemEntity timed = line(700 + k, "Twice-baked cheese souffle");
        timed.estimatedCookTime = 10;
        timed.preparing = DateTime::utc(2024, 5, 1, 12, 0);
        start[6].edit().orderItems.append(timed);
    }
    {
        // The clock steps below prove something only if time alone makes this card taller. That is
        // checked here first, and the clock is set back to 12:00 before the first layout.
        const TicketEstimateOptions options{.width = 180};
        const double before = estimator->estimateOrderGroup({}, test::cardOf({start[6]}), options);
        clock->set(DateTime::utc(2024, 5, 1, 12, 11));
        ASSERT_GT(estimator->estimateOrderGroup({}, test::cardOf({start[6]}), options), before);
        clock->set(DateTime::utc(2024, 5, 1, 12, 0));
    }

    const auto edited = [](QList<OrderEntity> tickets, qsizetype at, const std::function<void(OrderFields&)>& change) {
        change(tickets[at].edit());
        return tickets;
    };
    const auto noted = [&](QList<OrderEntity> tickets, qsizetype at, const char* note) {
        return edited(std::move(tickets), at,
                      [&](OrderFields& t) { t.orderItems.first().note = QString::fromUtf8(note); });
    };
    const QString longNote = QStringLiteral("no onions, extra sauce on the side, well done, and cut in two");
    QList<OrderEntity> swapped = start;
    // Indexes 1 and 2 are tickets 2 and 3, and ticket 3 belongs to a group, so the swap moves a
    // group's first ticket.
    std::swap(swapped[1], swapped[2]);
    QList<OrderEntity> shorter = start;
    shorter.removeAt(8);
    QList<OrderEntity> longer = start;
    longer.insert(5, ticketOf(99, {line(990, "Stew")}, OrderStatus::done));
    QList<OrderEntity> twice = start;
    // Ticket 9 takes the place of ticket 10. One id is then on the board twice, and the second
    // group loses its first ticket.
    twice[9] = twice[8];
    const CategoryKdsEntity grill{
        .id = QStringLiteral("grill"), .name = QStringLiteral("Grill"), .isSubCategory = true};
    const QList<OrderEntity> barLine =
        edited(start, 1, [](OrderFields& t) { t.orderItems.first().fkCategoryKds = QStringLiteral("bar"); });

    struct Step {
        const char* name;
        Mode mode;
        QList<OrderEntity> tickets;
        // When set, at least one page must be the same list as before. When not set, nothing is
        // checked about it, so a step that happens to keep pages still passes.
        bool reworked = false;
        std::optional<CategoryKdsEntity> category{};
        QString search{};
        // Laid out first, its totals not read.
        std::optional<QList<OrderEntity>> between{};
        // The clock stays at this time for the later steps too, until one sets another.
        std::optional<DateTime> now{};
    };
    const QList<OrderEntity> once = noted(start, 17, "less salt");
    // Ticket 8 moves from 11:08 to 11:50, later than any other finish, so its card goes to the
    // front of the history.
    const QList<OrderEntity> finishedLater =
        edited(start, 7, [](OrderFields& t) { t.done = DateTime::utc(2024, 5, 1, 11, 50); });
    // The steps run in order on one pagination, and most return to a board made from start. The
    // step before therefore decides how many tickets differ, and a new step in between can change
    // what its neighbour tests.
    const std::vector<Step> steps = {
        {"the first pages", Mode::currentOrders, start},
        {"a note", Mode::currentOrders, once, true},
        {"a long note: the card grows", Mode::currentOrders,
         edited(once, 14, [&](OrderFields& t) { t.orderItems.first().note = longNote; }), true},
        {"the totals read again", Mode::currentOrders, start, true},
        {"a quantity, read after two runs",
         Mode::currentOrders,
         edited(start, 11, [](OrderFields& t) { t.orderItems.first().quantity = 7; }),
         true,
         {},
         {},
         once},
        {"a line made ready", Mode::currentOrders,
         edited(start, 13, [](OrderFields& t) { t.orderItems.first().status = OrderItemStatus::ready; }), true},
        {"every line of a name made ready", Mode::currentOrders,
         edited(start, 4,
                [](OrderFields& t) {
                    // Ticket 5 has three lines, Soup, Fries and Pie. With all of them ready, the
                    // card adds nothing more to the totals.
                    for (OrderItemEntity& l : t.orderItems)
                        l.status = OrderItemStatus::ready;
                }),
         true},
        {"a new name", Mode::currentOrders,
         edited(start, 13, [](OrderFields& t) { t.orderItems.first().menuName = QStringLiteral("Tart"); }), true},
        {"a name equal but for case", Mode::currentOrders,
         edited(start, 16, [](OrderFields& t) { t.orderItems.first().menuName = QStringLiteral("SOUP"); }), true},
        {"a group's ticket changed", Mode::currentOrders, noted(start, 11, "for the child"), true},
        {"a group's first ticket with another code", Mode::currentOrders,
         edited(start, 9, [](OrderFields& t) { t.bistroGroup->code = QStringLiteral("T9b"); }), true},
        {"a ticket left its group", Mode::currentOrders,
         edited(start, 3,
                [](OrderFields& t) {
                    // The group and its id are cleared together, so the ticket does not keep half
                    // of the link. Joining a group below sets both in the same way.
                    t.bistroGroup.reset();
                    t.fkBistroGroup.reset();
                })},
        {"a ticket joined a group", Mode::currentOrders,
         edited(start, 5,
                [&](OrderFields& t) {
                    t.bistroGroup = tableFour;
                    t.fkBistroGroup = tableFour.id;
                })},
        {"a ticket without id changed", Mode::currentOrders, noted(start, 20, "to go")},
        {"a ticket on the board twice", Mode::currentOrders, twice},
        {"and changed", Mode::currentOrders, noted(twice, 3, "hot")},
        {"two tickets swapped", Mode::currentOrders, swapped},
        {"a card gone", Mode::currentOrders, shorter},
        {"a new card", Mode::currentOrders, longer},
        {"many tickets changed", Mode::currentOrders,
         [&] {
             // Indexes 0, 2 and so on up to 22 change, 12 of the 24 tickets, far more than the one
             // or two of the other steps.
             QList<OrderEntity> many = start;
             for (qsizetype i = 0; i < many.size(); i += 2)
                 many = noted(many, i, "many");
             return many;
         }()},
        {"the first board again", Mode::currentOrders, start},
        {"close to serve by the clock",
         Mode::currentOrders,
         noted(start, 19, "a"),
         true,
         {},
         {},
         {},
         DateTime::utc(2024, 5, 1, 12, 9, 30)},
        {"overtime", Mode::currentOrders, noted(start, 19, "b"), true, {}, {}, {}, DateTime::utc(2024, 5, 1, 12, 11)},
        {"a line of the bar", Mode::currentOrders, barLine},
        {"the grill chosen", Mode::currentOrders, barLine, false, grill},
        {"the grill, a card changed", Mode::currentOrders, noted(barLine, 19, "c"), true, grill},
        {"the history", Mode::recentOrders, start},
        {"a note in the history", Mode::recentOrders, noted(start, 7, "d"), true},
        {"a ticket finished later", Mode::recentOrders, finishedLater},
        {"back to the current board", Mode::currentOrders, noted(barLine, 19, "c"), true, grill},
        {"and the history again, a card changed", Mode::recentOrders, noted(finishedLater, 6, "e"), true},
        {"a search", Mode::recentOrders, noted(finishedLater, 6, "f"), false, {}, QStringLiteral("x")},
        {"a search, a card changed", Mode::recentOrders, noted(finishedLater, 6, "g"), true, {}, QStringLiteral("x")},
    };
    const auto pagination = makePagination();
    // Pages are remembered per mode, because a return to a mode is compared with what that mode
    // showed last, not with the mode in between.
    std::map<Mode, QList<OrderPage>> shownBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.now)
            clock->set(*step.now);
        OrderPaginationInputs in{.mode = step.mode, .columns = 2, .columnWidth = 180, .maxHeight = 260};
        in.selectedCategoryKds = step.category;
        in.searchText = step.search;
        // This layout is run and its totals are left unread, so the next reading has to catch up
        // with two runs at once.
        if (step.between) {
            in.tickets = *step.between;
            pagination->initPages(in);
        }
        in.tickets = step.tickets;
        pagination->initPages(in);
        // The totals are read straight after the run and held, before anything else asks this
        // pagination for its state.
        const QList<MenuItemTotal> totals = pagination->allPagesMenuItemTotals();

        const auto fresh = makePagination();
        fresh->initPages(in);
        const OrderPaginationState& expected = fresh->state();
        const OrderPaginationState& got = pagination->state();
        // With two pages or fewer, a check that some page was kept would say little, so the boards
        // have to stay larger than that.
        ASSERT_GT(expected.pageCount(), 2);
        EXPECT_EQ(got.pages, expected.pages);
        // The codes are compared in a list of their own. A card without one adds "-", so a missing
        // code shows at its place and does not shift the rest.
        QStringList gotCodes;
        QStringList expectedCodes;
        for (const auto& [pages, codes] :
             {std::pair{&got.pages, &gotCodes}, std::pair{&expected.pages, &expectedCodes}}) {
            for (const OrderPage& page : *pages) {
                for (const OrderColumn& column : page) {
                    for (const OrderGroupEntity& card : column)
                        codes->append(card.code.value_or(QStringLiteral("-")));
                }
            }
        }
        EXPECT_EQ(gotCodes, expectedCodes);
        EXPECT_EQ(totals, expected.allPagesMenuItemTotals());
        // Checked against the fresh pagination and also against its own pages, to show that the
        // kept totals agree with both.
        EXPECT_EQ(totals, got.allPagesMenuItemTotals());
        // A reworked layout keeps the very lists of the pages it did not change.
        if (step.reworked) {
            // This is the mode's layout from the last step that showed it, as the entry is
            // replaced only at the end of the loop.
            const QList<OrderPage>& before = shownBefore[step.mode];
            int kept = 0;
            // Equal content is not enough here. Copies of a QList share their data until one is
            // changed, so the same data pointer means the page was carried over, while a page
            // rebuilt with equal cards has another. The smaller page count limits the loop, as a
            // step may add or drop a page.
            for (qsizetype p = 0; p < std::min(before.size(), got.pages.size()); ++p)
                kept += got.pages[p].constData() == before[p].constData() ? 1 : 0;
            EXPECT_GT(kept, 0);
        }
        // Storing the pages also keeps their data alive. Without that, freed memory could be used
        // again for a new page and pass for a kept one.
        shownBefore[step.mode] = got.pages;
    }
}

}  // namespace
}  // namespace kds
