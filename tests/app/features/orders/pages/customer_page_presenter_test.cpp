// The customer display's presenter: the window's full screen across the page's life, the
// silent refetch on showing, and panels that only a loaded board redraws.

#include "core/state/cubit.h"
#include "features/orders/presentation/pages/customer_page_presenter.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

// Runs the presenter without a window or QML: the fixture hands it a board whose state the test
// sets by hand, and host callbacks that flip a flag or count calls. A test opens the presenter
// with a chosen window state, starts it or changes the board, then reads the flag, the counters
// and the panels. Resetting the pointer stands for leaving the page, so the checks after it cover
// what the destructor does.
OrderEntity customerTicket(qint64 id, OrderType type, OrderStatus status) {
    OrderEntity ticket;
    ticket.edit().id = id;
    ticket.edit().dailyNumber = QString::number(id);
    ticket.edit().type = type;
    ticket.edit().status = status;
    return ticket;
}

OrderLoaded customerBoardOf(QList<OrderEntity> current, QList<OrderEntity> recent) {
    return OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, std::move(current),
                       std::move(recent), {}, DateTime::utc(2026, 12, 15, 12));
}

class CustomerBoardHolder final : public Cubit<OrderState> {
public:
    CustomerBoardHolder() : Cubit<OrderState>(OrderLoading{}) {}
    void set(OrderState next) { emit(std::move(next)); }
};

class CustomerPage : public ::testing::Test {
protected:
    // The callbacks capture this and the board is passed by address, so the returned presenter
    // must not outlive the fixture; the tests keep it in a local variable.
    std::unique_ptr<CustomerPagePresenter> open(bool windowFullscreen, QList<CustomerServiceFilter> filters = {}) {
        m_fullscreen = windowFullscreen;
        CustomerPagePresenter::Dependencies deps;
        deps.board = &m_board;
        deps.isFullscreen = [this] { return m_fullscreen; };
        deps.toggleFullscreen = [this] {
            m_fullscreen = !m_fullscreen;
            ++m_toggles;
        };
        deps.refetchSilently = [this] { ++m_refetches; };
        deps.closePage = [this] { ++m_closes; };
        deps.filters = std::move(filters);
        return std::make_unique<CustomerPagePresenter>(std::move(deps));
    }

    CustomerBoardHolder m_board;
    bool m_fullscreen = false;
    int m_toggles = 0;
    int m_refetches = 0;
    int m_closes = 0;
};

TEST_F(CustomerPage, AWindowedDisplayGoesFullScreenAndBack) {
    auto page = open(false);
    page->start();
    // The second start must do nothing: another toggle would put the window back to windowed, and
    // another refetch would make the count 2.
    page->start();
    EXPECT_TRUE(m_fullscreen);
    EXPECT_EQ(m_refetches, 1);
    page.reset();
    EXPECT_FALSE(m_fullscreen);
    EXPECT_EQ(m_toggles, 2);
}

TEST_F(CustomerPage, AFullScreenWindowStaysFullScreen) {
    auto page = open(true);
    page->start();
    page.reset();
    EXPECT_TRUE(m_fullscreen);
    // The flag alone would miss a needless pair of toggles, true to false to true; the count does
    // not.
    EXPECT_EQ(m_toggles, 0);
}

TEST_F(CustomerPage, AWindowLeftFullScreenMeanwhileIsNotToggledBack) {
    auto page = open(false);
    page->start();
    m_fullscreen = false;  // the cook pressed F11 while the display was open
    page.reset();
    EXPECT_FALSE(m_fullscreen);
    // The one toggle is from start. A blind toggle on closing would turn the flag from false to
    // true again.
    EXPECT_EQ(m_toggles, 1);
}

TEST_F(CustomerPage, OnlyALoadedBoardRedrawsThePanels) {
    auto page = open(false, {CustomerServiceFilter::takeAway});
    EXPECT_TRUE(page->waiting());

    // The takeAway filter lets through both takeaway and kioskTakeAway: ticket 1 is left in
    // preparation, ticket 3 is done, and the dine-in ticket 2 is dropped.
    m_board.set(customerBoardOf({customerTicket(1, OrderType::takeaway, OrderStatus::cook),
                                 customerTicket(2, OrderType::dinein, OrderStatus::cook)},
                                {customerTicket(3, OrderType::kioskTakeAway, OrderStatus::done)}));
    EXPECT_FALSE(page->waiting());
    ASSERT_EQ(page->prepOrders().size(), 1);
    EXPECT_EQ(page->prepOrders().first()->id, 1);
    ASSERT_EQ(page->doneOrders().size(), 1);
    const QVariantList ready = page->readyCells(620, 420);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.first().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("#3"));
    EXPECT_TRUE(ready.first().toMap().value(QStringLiteral("hero")).toBool());

    // A refetch's loading state keeps the panels.
    const int revision = page->revision();
    m_board.set(OrderLoading{});
    EXPECT_FALSE(page->waiting());
    EXPECT_EQ(page->revision(), revision);
    EXPECT_EQ(page->prepOrders().size(), 1);

    page->exit();
    EXPECT_EQ(m_closes, 1);
}

}  // namespace
}  // namespace kds
