// The grouping section over the real view-state holders and pagination: what makes it run
// again, what it hands to pagination, and the empty texts.

#include "features/orders/presentation/pages/board_section_presenter.h"

#include "support/board_test_support.h"

#include "app/features/orders/presentation/board_fixtures.h"

#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using test::ticket;
using Mode = SelectedCategoryType;

// Stands in for the order bloc: it starts out loading and emits whatever state a test gives it, so
// each test decides when a new board arrives.
class TestBoard final : public Cubit<OrderState> {
public:
    TestBoard() : Cubit(OrderLoading{}) {}
    // Fills only the current list; hold and recent stay empty, and the time is the one the fake
    // clock starts at.
    void show(QList<OrderEntity> current, Mode mode = Mode::currentOrders) {
        emit(OrderLoaded(mode, std::nullopt, std::nullopt, std::move(current), {}, {}, test::kBoardNow));
    }
    void set(OrderState state) { emit(std::move(state)); }
};

// The presenter gets plain pointers to the holders below, so they must outlive it. It is declared
// last and built in the constructor's body: the holders exist before it and are destroyed after
// it.
class BoardSectionPresenterTest : public ::testing::Test {
protected:
    BoardSectionPresenterTest() {
        BoardSectionDependencies deps;
        deps.board = &board;
        deps.session = &session;
        deps.selectedCategory = &selectedCategory;
        deps.kdsSettings = &kdsSettings;
        deps.textScale = &textScale;
        deps.showCompleted = &showCompleted;
        deps.search = &search;
        deps.pagination = &pagination;
        deps.clock = clock;
        presenter = std::make_unique<BoardSectionPresenter>(std::move(deps));
        // The columns are cut from the 1276 and are 800 high. Setting this before any board is
        // shown counts as no run, which the first test relies on when it expects 0.
        presenter->setViewport(1280, 1276, 800, 1280.0 / 900);
    }

    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(test::kBoardNow);
    std::shared_ptr<test::FakePreferences> preferences = std::make_shared<test::FakePreferences>();
    TestBoard board;
    test::TestSession session{test::signedInSession()};
    SelectedCategoryKdsCubit selectedCategory;
    KdsSettingsCubit kdsSettings{KdsSettingsState{}, preferences};
    TicketTextScaleCubit textScale{1.0, preferences};
    ShowCompletedCubit showCompleted;
    OrderSearchCubit search;
    // Logs the options of each height estimate, so a test can tell whether pagination measured
    // cards again. Each card counts as 100 high, whatever it holds.
    QList<TicketEstimateOptions> estimated;
    OrderPaginationCubit pagination{
        &OrderHelper::getGroupedOrders,
        [this](const QList<CourseAliasEntity>&, const OrderGroupEntity&, const TicketEstimateOptions& options) {
            estimated.append(options);
            return 100.0;
        }};
    std::unique_ptr<BoardSectionPresenter> presenter;
};

TEST_F(BoardSectionPresenterTest, RunsOnEveryShownBoardAndOnlyThen) {
    // A state without a loaded board must not start a run.
    board.set(OrderFailure{});
    EXPECT_EQ(presenter->runs(), 0);
    board.show({ticket(1), ticket(2)});
    EXPECT_EQ(presenter->runs(), 1);
    EXPECT_TRUE(presenter->hasTickets());
    EXPECT_EQ(pagination.state().pages.size(), 1);
    EXPECT_EQ(presenter->columnCount(), 5);
    EXPECT_DOUBLE_EQ(presenter->columnWidth(), 250.4);
    ASSERT_FALSE(estimated.isEmpty());
    EXPECT_DOUBLE_EQ(estimated.last().width, 250.4);

    // The same tickets on a new board: a run, but pagination works nothing out again.
    const qsizetype estimates = estimated.size();
    board.show({ticket(1), ticket(2)});
    EXPECT_EQ(presenter->runs(), 2);
    EXPECT_EQ(estimated.size(), estimates);
}

TEST_F(BoardSectionPresenterTest, SearchChangesRunOnlyWhenTheTextOrTheSwitchChanges) {
    board.show({ticket(1)});
    // The counts are taken relative to this, since showing the board has already caused a run.
    // Opening the search and changing its text then add one each, at once and without an event
    // loop.
    const int runs = presenter->runs();
    search.enableSearch();
    EXPECT_EQ(presenter->runs(), runs + 1);
    search.changeSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(presenter->runs(), runs + 2);
    EXPECT_FALSE(presenter->hasTickets());
    EXPECT_EQ(presenter->emptyText(), QStringLiteral("No orders available"));
    EXPECT_TRUE(pagination.state().hasNoPages());
}

// searchTextsLowered() is a running total that never starts over here: 0 while the search is
// closed, 3 on opening, still 3 after typing, 4 after the push and 6 after reopening with two
// tickets left.
TEST_F(BoardSectionPresenterTest, TheSearchLowersTheBoardAsItOpensThenOnlyWhatAPushChanged) {
    QList<OrderEntity> tickets = {test::ticketOf(1, {test::lineItem(10, QStringLiteral("Soup"))}),
                                  test::ticketOf(2, {test::lineItem(20, QStringLiteral("Steak"))}),
                                  test::ticketOf(3, {test::lineItem(30, QStringLiteral("Salad"))})};
    board.show(tickets);
    EXPECT_EQ(presenter->searchTextsLowered(), 0);
    search.enableSearch();
    EXPECT_EQ(presenter->searchTextsLowered(), 3);
    search.changeSearchText(QStringLiteral("STEAK"));
    EXPECT_EQ(presenter->searchTextsLowered(), 3);
    EXPECT_TRUE(presenter->hasTickets());

    // The push renames ticket 3's line: only it is lowered, and the search finds it.
    tickets[2].edit().orderItems = {test::lineItem(31, QStringLiteral("Steak frites"))};
    tickets.removeAt(1);
    board.show(tickets);
    EXPECT_EQ(presenter->searchTextsLowered(), 4);
    EXPECT_TRUE(presenter->hasTickets());
    // The old "Salad" text must have been replaced by the new one, not kept beside it.
    search.changeSearchText(QStringLiteral("salad"));
    EXPECT_FALSE(presenter->hasTickets());

    // Closed, the search keeps no texts: opened again, it lowers the board afresh.
    search.disableSearch();
    EXPECT_TRUE(presenter->hasTickets());
    search.enableSearch();
    EXPECT_EQ(presenter->searchTextsLowered(), 6);
}

TEST_F(BoardSectionPresenterTest, EveryViewInputRunsThePipelineAgain) {
    board.show({ticket(1)});
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The changes pile up, as no step is undone. The board area comes last, and the column count
    // after the loop depends on that.
    const Step steps[] = {
        {"station", [this] { selectedCategory.changeSelectedCategoryKds(test::category(QStringLiteral("20"))); }},
        {"show completed", [this] { showCompleted.toggleGlobal(); }},
        {"text scale", [this] { textScale.change(1.2); }},
        {"display override", [this] { kdsSettings.setShowService(true); }},
        {"session", [this] { session.set(test::signedInSession(QStringLiteral("Ben"))); }},
        {"board area", [this] { presenter->setViewport(1000, 996, 700, 1000.0 / 900); }},
    };
    for (const Step& step : steps) {
        // Read again for each step, so exactly one more run is required: a missed change and a
        // doubled one both fail, under the step's name.
        const int runs = presenter->runs();
        step.change();
        EXPECT_EQ(presenter->runs(), runs + 1) << step.name;
    }
    // A narrow screen has three columns.
    EXPECT_EQ(presenter->columnCount(), 3);
}

// The branch's ticket height factor makes the columns that much taller than the board:
// 800 pixels, cards of 100 and 6 apart hold 7 a column, 1200 hold 11.
TEST_F(BoardSectionPresenterTest, TheBranchsHeightFactorStretchesTheColumns) {
    // Twelve tickets are more than either column height can hold, so the first column is full both
    // times and its size is the real limit.
    QList<OrderEntity> tickets;
    for (qint64 id = 1; id <= 12; ++id) {
        tickets.append(ticket(id));
    }
    board.show(tickets);
    ASSERT_FALSE(pagination.state().pages.isEmpty());
    // Pages hold columns, and columns hold cards. Seven cards take 7 * 100 + 6 * 6 = 736 of the
    // 800; an eighth would need 842.
    EXPECT_EQ(pagination.state().pages.first().first().size(), 7);

    UserInformationDefinedState stretched = test::signedInSession();
    ConfigEntity config;
    config.kdsMaxHeight = 1.5;
    stretched.config = config;
    // No new board is shown: the changed session alone must lay the tickets out again. The height
    // becomes 800 * 1.5 = 1200, where eleven cards take 1160 and twelve would need 1266.
    session.set(stretched);
    EXPECT_EQ(pagination.state().pages.first().first().size(), 11);
}

TEST_F(BoardSectionPresenterTest, EachModeHasItsEmptyText) {
    // One presenter goes through all three modes, so its text has to follow the mode of the latest
    // board instead of keeping the first one.
    for (const auto& [mode, text] :
         {std::pair{Mode::currentOrders, "No orders available"}, std::pair{Mode::hold, "No hold orders available"},
          std::pair{Mode::recentOrders, "No recent orders available"}}) {
        board.show({}, mode);
        EXPECT_FALSE(presenter->hasTickets());
        EXPECT_EQ(presenter->emptyText(), QString::fromLatin1(text));
    }
}

}  // namespace
}  // namespace kds
