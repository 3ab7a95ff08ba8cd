// The board screen's presenter: the body it shows for each board state, the swipe and scroll
// rules, and the current page's columns kept up with the pagination, each column keeping its
// list of cards across a new layout.

#include "features/orders/presentation/pages/dashboard_controller.h"

#include "app/features/orders/presentation/board_fixtures.h"

#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace kds {
namespace {

using Mode = SelectedCategoryType;

const DateTime kNow = DateTime::utc(2024, 5, 1, 12, 0, 0);

TEST(DashboardGesturesTest, ASwipeTurnsThePageOnlyPastTwoHundredPixelsASecond) {
    const std::pair<double, PageTurn> cases[] = {
        {0, PageTurn::none},       {-200, PageTurn::none},       {200, PageTurn::none},
        {-200.01, PageTurn::next}, {200.01, PageTurn::previous}, {-3000, PageTurn::next},
    };
    for (const auto& [velocity, turn] : cases) {
        EXPECT_EQ(pageTurnFor(velocity), turn) << velocity;
    }
}

TEST(DashboardGesturesTest, ScrollButtonsShowPastAThirdAndBeforeTheEnd) {
    struct Case {
        double pixels, viewport, maxExtent;
        bool shown;
    };
    const Case cases[] = {
        {0, 900, 2000, false},     // at the top
        {300, 900, 2000, false},   // exactly a third
        {301, 900, 2000, true},    //
        {2000, 900, 2000, false},  // at the end
        {1999, 900, 2000, true},   //
        {0, 0, 0, false},          // a board that does not scroll
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrollButtonsShown(c.pixels, c.viewport, c.maxExtent), c.shown) << c.pixels;
    }
}

// Records what each column was given, and counts the lists made.
struct ColumnLog {
    int made = 0;
    QList<QList<QStringList>> given;  // per column, per call, the card keys with the page index
};

class LoggedColumn final : public BoardColumnCards {
public:
    LoggedColumn(ColumnLog& log, int index) : m_log(log), m_index(index) {}
    QObject* model() override { return &m_model; }
    void setCards(const QList<OrderGroupEntity>& cards, int pageIndex) override {
        QStringList keys;
        for (const OrderGroupEntity& card : cards) {
            keys.append(TicketCardPresenter::cardKeyOf(card) + u'@' + QString::number(pageIndex));
        }
        while (m_log.given.size() <= m_index) {
            m_log.given.append(QList<QStringList>());
        }
        m_log.given[m_index].append(keys);
    }

private:
    ColumnLog& m_log;
    int m_index;
    QObject m_model;
};

class ControllerBoard final : public Cubit<OrderState> {
public:
    ControllerBoard() : Cubit(OrderLoading{}) {}
    void set(OrderState state) { emit(std::move(state)); }
};

class DashboardControllerTest : public ::testing::Test {
protected:
    DashboardControllerTest() {
        DashboardController::Parts parts;
        parts.board = &board;
        parts.pagination = &pagination;
        parts.columns = new BoardColumnsModel([this] {
            auto column = std::make_unique<LoggedColumn>(log, log.made);
            ++log.made;
            return column;
        });
        controller = std::make_unique<DashboardController>(std::move(parts));
        columns = qobject_cast<BoardColumnsModel*>(controller->columns());
    }

    // Tickets 1..n, one card each of height 100; a column holds one.
    void layOut(QList<qint64> ids, int columnCount, Mode mode = Mode::currentOrders,
                std::optional<CategoryKdsEntity> station = std::nullopt) {
        OrderPaginationInputs inputs{.mode = mode, .columns = columnCount, .columnWidth = 200, .maxHeight = 150};
        inputs.selectedCategoryKds = std::move(station);
        for (const qint64 id : ids) {
            inputs.tickets.append(test::ticketOf(id, {test::lineItem(id * 10, QStringLiteral("Line"))}));
        }
        pagination.initPages(inputs);
    }

    ColumnLog log;
    ControllerBoard board;
    OrderPaginationCubit pagination{
        &OrderHelper::getGroupedOrders,
        [](const QList<CourseAliasEntity>&, const OrderGroupEntity&, const TicketEstimateOptions&) { return 100.0; }};
    std::unique_ptr<DashboardController> controller;
    BoardColumnsModel* columns = nullptr;
};

TEST_F(DashboardControllerTest, TheBodyFollowsTheBoardState) {
    QSignalSpy changed(controller.get(), &DashboardController::bodyChanged);
    EXPECT_EQ(controller->body(), DashboardController::Body::Loading);
    board.set(OrderFailure{});
    EXPECT_EQ(controller->body(), DashboardController::Body::Failure);
    board.set(OrderLoaded(Mode::currentOrders, std::nullopt, std::nullopt, {}, {}, {}, kNow));
    EXPECT_EQ(controller->body(), DashboardController::Body::Loaded);
    // A silent refetch keeps the board.
    board.set(OrderLoaded(Mode::currentOrders, std::nullopt, std::nullopt, {test::ticketOf(1, {})}, {}, {}, kNow));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(controller->failureText(), QStringLiteral("An error has occured when fetching the current orders."));
}

TEST_F(DashboardControllerTest, ColumnsFollowTheCurrentPageAndKeepTheirLists) {
    layOut({1, 2, 3, 4, 5}, 2);
    ASSERT_EQ(columns->rowCount(), 2);
    EXPECT_EQ(log.made, 2);
    EXPECT_EQ(log.given[0].last(), QStringList{"order-1@0"});
    EXPECT_EQ(log.given[1].last(), QStringList{"order-2@0"});
    QObject* firstList = columns->data(columns->index(0), BoardColumnsModel::CardsRole).value<QObject*>();

    // A swipe to the left: the next page in the same two lists.
    controller->horizontalDragEnded(-500);
    EXPECT_EQ(pagination.currentPageIndex(), 1);
    EXPECT_EQ(log.given[0].last(), QStringList{"order-3@1"});
    EXPECT_EQ(log.given[1].last(), QStringList{"order-4@1"});

    // The last page's second column is empty.
    controller->horizontalDragEnded(-500);
    EXPECT_EQ(log.given[0].last(), QStringList{"order-5@2"});
    EXPECT_EQ(log.given[1].last(), QStringList{});

    // A swipe too slow turns nothing; one to the right goes back.
    controller->horizontalDragEnded(150);
    EXPECT_EQ(pagination.currentPageIndex(), 2);
    controller->horizontalDragEnded(900);
    EXPECT_EQ(pagination.currentPageIndex(), 1);

    // A narrower board has one column: the second goes, the first is the same list; a wider
    // one makes a new second list.
    layOut({1, 2, 3, 4, 5}, 1);
    EXPECT_EQ(columns->rowCount(), 1);
    EXPECT_EQ(columns->data(columns->index(0), BoardColumnsModel::CardsRole).value<QObject*>(), firstList);
    layOut({1, 2, 3, 4, 5}, 2);
    EXPECT_EQ(columns->rowCount(), 2);
    EXPECT_EQ(log.made, 3);
}

TEST_F(DashboardControllerTest, ALayoutThatChangesNothingOnThePageGivesTheColumnsNothing) {
    layOut({1, 2, 3}, 2);
    const qsizetype calls = log.given[0].size();
    // Another ticket on a later page leaves the current page as it is.
    layOut({1, 2, 3, 4}, 2);
    EXPECT_EQ(log.given[0].size(), calls);
}

// A column taller than the board scrolls; the next page, another mode or another station
// starts at the top again, while a new layout of the same page keeps the place the cook
// scrolled to.
TEST_F(DashboardControllerTest, AnotherPageModeOrStationTakesTheBoardBackToItsTop) {
    QSignalSpy toTop(controller.get(), &DashboardController::newPageShown);
    const QList<qint64> board{1, 2, 3, 4, 5};
    layOut(board, 2);
    EXPECT_EQ(toTop.size(), 0) << "the first page";

    struct Step {
        const char* what;
        std::function<void()> run;
        bool toTop;
    };
    CategoryKdsEntity grill;
    grill.id = QStringLiteral("11");
    grill.name = QStringLiteral("Grill");
    const Step steps[] = {
        {"a new ticket on a later page",
         [&] {
             layOut({1, 2, 3, 4, 5, 6}, 2);
         },
         false},
        {"another card on the same page",
         [&] {
             layOut({1, 7, 3, 4, 5, 6}, 2);
         },
         false},
        {"the next page", [&] { controller->horizontalDragEnded(-500); }, true},
        {"a push on that page",
         [&] {
             layOut({1, 7, 3, 8, 5, 6}, 2);
         },
         false},
        {"the last page", [&] { pagination.goToLast(); }, true},
        {"fewer pages: the last one is shown",
         [&] {
             layOut({1, 7, 3}, 2);
         },
         true},
        {"the held tickets",
         [&] {
             layOut({20, 21}, 2, Mode::hold);
         },
         true},
        {"back to the orders",
         [&] {
             layOut({1, 7, 3}, 2);
         },
         true},
        {"another station",
         [&] {
             layOut({7, 3}, 2, Mode::currentOrders, grill);
         },
         true},
        {"a page turn that finds no page", [&] { controller->horizontalDragEnded(-500); }, false},
    };
    for (const Step& step : steps) {
        const qsizetype before = toTop.size();
        step.run();
        EXPECT_EQ(toTop.size() - before, step.toTop ? 1 : 0) << step.what;
    }
}

}  // namespace
}  // namespace kds
