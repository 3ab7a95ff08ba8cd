// The bottom bar's content and its page row, over the real edit mode and pagination.

#include "features/orders/presentation/pages/order_bottom_presenter.h"

#include "app/features/orders/presentation/board_fixtures.h"

#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// The first argument outranks the second: with it true, both rows give the edit bar. The second
// argument counts only once the first is false, where true means empty and false means actions.
TEST(OrderBottomTest, ContentFirstMatchWins) {
    EXPECT_EQ(orderBottomFor(true, true), OrderBottomContent::editBar);
    EXPECT_EQ(orderBottomFor(true, false), OrderBottomContent::editBar);
    EXPECT_EQ(orderBottomFor(false, true), OrderBottomContent::empty);
    EXPECT_EQ(orderBottomFor(false, false), OrderBottomContent::actions);
}

// The index counts from zero and the text from one, so index 1 of 3 reads "2" followed by " of 3",
// whose leading space belongs to the text. In the flags, a single page turns all five off. With
// three pages the first flag stays on, the next two need a page before this one, and the last two
// need a page after it.
TEST(OrderBottomTest, PageRowByPosition) {
    struct Case {
        const char* name;
        int index;
        int count;
        PageNavigation expected;
    };
    const Case cases[] = {
        {"one page", 0, 1, {QStringLiteral("1"), QStringLiteral(" of 1"), false, false, false, false, false}},
        {"second of three", 1, 3, {QStringLiteral("2"), QStringLiteral(" of 3"), true, true, true, true, true}},
        {"first of three", 0, 3, {QStringLiteral("1"), QStringLiteral(" of 3"), true, false, false, true, true}},
        {"last of three", 2, 3, {QStringLiteral("3"), QStringLiteral(" of 3"), true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageNavigationFor(c.index, c.count), c.expected) << c.name;
    }
}

TEST(OrderBottomTest, FollowsEditModeAndPagesAndTurnsThePages) {
    // The presenter is built on both cubits, so they are declared first and destroyed after it.
    EditModeCubit editMode;
    // Each ticket one card of height 100, one card per column, two columns a page.
    OrderPaginationCubit pagination(
        &OrderHelper::getGroupedOrders,
        [](const QList<CourseAliasEntity>&, const OrderGroupEntity&, const TicketEstimateOptions&) { return 100.0; });
    OrderBottomPresenter presenter(editMode, pagination);
    EXPECT_EQ(presenter.content(), OrderBottomPresenter::Content::Empty);

    // Cards of height 100 under a limit of 150 cannot stack, since two would need 200. Five
    // tickets therefore fill five columns, and at two columns a page that makes three pages, the
    // last holding one card.
    OrderPaginationInputs inputs{.columns = 2, .columnWidth = 200, .maxHeight = 150};
    for (qint64 id = 1; id <= 5; ++id) {
        inputs.tickets.append(test::ticketOf(id, {test::lineItem(id * 10, QStringLiteral("Line"))}));
    }
    pagination.initPages(inputs);
    EXPECT_EQ(presenter.content(), OrderBottomPresenter::Content::Actions);
    EXPECT_EQ(presenter.pagesText(), QStringLiteral(" of 3"));

    presenter.goToLast();
    EXPECT_EQ(presenter.pageNumber(), QStringLiteral("3"));
    EXPECT_FALSE(presenter.canGoNext());
    presenter.goPrevious();
    EXPECT_EQ(presenter.pageNumber(), QStringLiteral("2"));
    presenter.goToFirst();
    presenter.goNext();
    EXPECT_EQ(presenter.pageNumber(), QStringLiteral("2"));

    // The tickets are still paged here, so the edit bar has to win over the actions, not merely
    // over an empty board.
    editMode.toggle();
    EXPECT_EQ(presenter.content(), OrderBottomPresenter::Content::EditBar);
    EXPECT_TRUE(presenter.editMode());
}

}  // namespace
}  // namespace kds
