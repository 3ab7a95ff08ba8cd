// The board's chrome drawn offscreen over the board screen's own holders (no server): a
// station narrows a card's rows, a search by ticket number leaves one card, the mode header
// switches to the held tickets with their count, the edit bar hides the summary panel and
// the handle drags it wider.

#include "support/dashboard_stand.h"
#include "support/qml_stage.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kds {
namespace {

// Clicks, types and drags on the real dashboard page, then compares what is drawn with the state
// holders behind it. SetUp puts the stations into the session, shows the page, and only then sets
// a board of two current tickets and one held ticket, all dated from this fixed instant. Input
// goes through the stage to the page, and its effects are awaited by polling, since they arrive
// through the event loop. The names, ids and numbers built here are the ones the tests look up.
const DateTime kChromeNow = DateTime::utc(2024, 5, 1, 12, 0, 0);

// The station is an id, not a display name: it has to equal the id of a category in the session,
// such as "grill", for the station filter to match the line.
OrderItemEntity chromeLine(qint64 id, const QString& name, const QString& station,
                           OrderItemStatus status = OrderItemStatus::notdone) {
    OrderItemEntity line;
    line.id = id;
    line.quantity = 1;
    line.menuName = name;
    line.status = status;
    line.fkCategoryKdsMany = {station};
    return line;
}

// Number and age both follow from the id: ticket 2 gets daily number "102" and began preparing 12
// minutes before kChromeNow. The search test types that number.
OrderEntity chromeTicket(qint64 id, QList<OrderItemEntity> lines, OrderStatus status = OrderStatus::process) {
    OrderEntity ticket;
    ticket.edit().id = id;
    ticket.edit().dailyNumber = QString::number(100 + id);
    ticket.edit().status = status;
    ticket.edit().type = OrderType::takeaway;
    ticket.edit().preparing = kChromeNow.addSecs(-60 * (10 + id));
    ticket.edit().orderItems = std::move(lines);
    return ticket;
}

CategoryKdsEntity station(const QString& id, const QString& name) {
    CategoryKdsEntity entry;
    entry.id = id;
    entry.name = name;
    return entry;
}

// Walks depth first, a parent before its children, and leaves out scope itself. Hidden items are
// visited too, so callers test visibility themselves, and the walk cannot be stopped early.
void collect(QQuickItem* scope, const std::function<void(QQuickItem*)>& visit) {
    for (QQuickItem* child : scope->childItems()) {
        visit(child);
        collect(child, visit);
    }
}

class DashboardChromeUi : public ::testing::Test {
protected:
    void SetUp() override {
        UserInformationDefinedState session = stand::standSession(TicketCardSettings{});
        // The order matters: the bar comes second, and the station test picks it as
        // stationEntry:2.
        session.categoriesKds = {station(QStringLiteral("grill"), QStringLiteral("Grill")),
                                 station(QStringLiteral("bar"), QStringLiteral("Bar"))};
        m_stand.session.set(session);
        ASSERT_TRUE(
            m_stage.show(QUrl(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml")),
                         {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(m_stand.controller.get())}}));
        // The held ticket goes in the third list, apart from the current ones, so it counts under
        // ON HOLD and not under BY ORDER.
        m_stand.board.set(OrderLoaded(
            SelectedCategoryType::currentOrders, std::nullopt, std::nullopt,
            {chromeTicket(1, {chromeLine(11, QStringLiteral("Steak"), QStringLiteral("grill")),
                              chromeLine(12, QStringLiteral("Lemonade"), QStringLiteral("bar"))}),
             chromeTicket(2, {chromeLine(21, QStringLiteral("Burger"), QStringLiteral("grill"))})},
            {},
            {chromeTicket(3, {chromeLine(31, QStringLiteral("Soup"), QStringLiteral("grill"), OrderItemStatus::hold)},
                          OrderStatus::hold)},
            kChromeNow));
        // Tests may click at once because the cards are known to be drawn by now.
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("card:order-2")); }));
    }
    // The view goes while m_stand is still alive, as the QML holds a plain pointer to its
    // controller.
    void TearDown() override { m_stage.close(); }

    // Popups stand in the window's overlay, outside the page: the stage searches the whole window.
    [[nodiscard]] QQuickItem* item(const QString& name) const { return m_stage.find(name); }
    // One hidden ancestor is enough for false. Null gives true, because the loop never runs, so
    // pass an item that exists.
    [[nodiscard]] static bool visibleUp(QQuickItem* at) {
        for (; at != nullptr; at = at->parentItem()) {
            if (!at->isVisible()) {
                return false;
            }
        }
        return true;
    }
    [[nodiscard]] bool shows(const QString& name) const { return m_stage.shows(name); }
    // Prefixes should end in a colon where ids follow: "row:order-1:" does not also count the rows
    // of an order-10.
    [[nodiscard]] int shownWithPrefix(const QString& prefix) const {
        int count = 0;
        collect(m_stage.view()->contentItem(), [&](QQuickItem* at) {
            if (at->objectName().startsWith(prefix) && visibleUp(at)) {
                ++count;
            }
        });
        return count;
    }
    // Returns as soon as the condition holds and handles events meanwhile; false means ten seconds
    // went by without it.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10'000); }
    [[nodiscard]] QString text(const QString& name) const { return m_stage.text(name); }
    // A missing item gives the point (0, 0), so wait until the item shows before aiming the mouse
    // at it.
    [[nodiscard]] QPoint centreOf(const QString& name) const {
        QQuickItem* target = item(name);
        return target == nullptr ? QPoint() : m_stage.centreOf(target);
    }
    void click(const QString& name) { m_stage.click(name); }

    // Declared before m_stage so that it is destroyed after it: the page must not outlast the
    // controller it is bound to.
    stand::DashboardStand m_stand{kChromeNow, TicketCardSettings{}};
    test::QmlStage m_stage;
};

TEST_F(DashboardChromeUi, ChoosingAStationNarrowsTheCardsRows) {
    EXPECT_EQ(text(QStringLiteral("stationDropdownText")), QStringLiteral("ALL"));
    EXPECT_EQ(shownWithPrefix(QStringLiteral("row:order-1:")), 2);
    click(QStringLiteral("stationDropdown"));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("stationEntry:2")); }));
    click(QStringLiteral("stationEntry:2"));  // "BAR"
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("stationDropdownText")) == QStringLiteral("BAR"); }));
    // Ticket 1 keeps only Lemonade, its bar line, so two rows become one. Ticket 2 has nothing but
    // a grill line, so its whole card goes.
    EXPECT_TRUE(waitFor([&] { return shownWithPrefix(QStringLiteral("row:order-1:")) == 1; }));
    EXPECT_TRUE(waitFor([&] { return !shows(QStringLiteral("card:order-2")); }));
}

TEST_F(DashboardChromeUi, SearchingATicketNumberLeavesOneCard) {
    click(QStringLiteral("searchButton"));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("searchInput")); }));
    EXPECT_FALSE(shows(QStringLiteral("modeHeader")));
    EXPECT_TRUE(shows(QStringLiteral("liveClock")));
    // Key events go to the item with focus; typed any sooner, the digits could miss the input.
    ASSERT_TRUE(waitFor([&] { return item(QStringLiteral("searchInput"))->hasActiveFocus(); }));
    for (const char key : {'1', '0', '2'}) {
        QTest::keyClick(m_stage.view(), key);
    }
    QTest::keyClick(m_stage.view(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return m_stand.search.searchText() == QStringLiteral("102"); }));
    EXPECT_TRUE(waitFor([&] { return !shows(QStringLiteral("card:order-1")); }));
    EXPECT_TRUE(shows(QStringLiteral("card:order-2")));

    click(QStringLiteral("searchClose"));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("modeHeader")); }));
    EXPECT_TRUE(waitFor([&] { return shows(QStringLiteral("card:order-1")); }));
}

TEST_F(DashboardChromeUi, TheModeHeaderSwitchesToHeldTicketsWithTheirCount) {
    // The header's counts are taken on a worker, and come just after the board.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("modeCount:BY ORDER")) == QStringLiteral("2"); }));
    EXPECT_EQ(text(QStringLiteral("modeCount:ON HOLD")), QStringLiteral("1"));
    click(QStringLiteral("modeTile:ON HOLD"));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("card:order-3")); }));
    EXPECT_FALSE(shows(QStringLiteral("card:order-1")));
    // Switching the mode must not change the count: the held ticket is still counted once while
    // its card is on show.
    EXPECT_EQ(text(QStringLiteral("modeCount:ON HOLD")), QStringLiteral("1"));
}

TEST_F(DashboardChromeUi, TheEditBarTogglesTheSummaryAndItsHandleDragsIt) {
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("summaryRow:0")); }));
    QQuickItem* summary = item(QStringLiteral("menuSummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->width(), 260);

    click(QStringLiteral("editBoardButton"));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("boardEditBar")); }));
    // The handle drags 40 pixels to the left: the panel is 40 wider and keeps it.
    const QPoint grip = centreOf(QStringLiteral("summaryGrip"));
    QTest::mousePress(m_stage.view(), Qt::LeftButton, {}, grip);
    // Moves in steps of 10, 20, 30 and 40 pixels, as a hand would, so that the handle sees a drag
    // under way. The release is at the last step's position and adds no distance: 260 + 40 = 300.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(m_stage.view(), grip - QPoint(10 * step, 0), 10);
    }
    QTest::mouseRelease(m_stage.view(), Qt::LeftButton, {}, grip - QPoint(40, 0), 10);
    EXPECT_TRUE(waitFor([&] { return summary->width() == 300; }));
    // Checks the stored width as well as the drawn one, since the panel could be resized without
    // the layout holder learning of it.
    EXPECT_EQ(m_stand.summaryLayout.state().width, 300.0);

    click(QStringLiteral("editBarTally"));
    EXPECT_TRUE(waitFor([&] { return !shows(QStringLiteral("menuSummary")); }));
    EXPECT_FALSE(m_stand.summaryVisibility.state());
    click(QStringLiteral("editBarDone"));
    EXPECT_TRUE(waitFor([&] { return !shows(QStringLiteral("boardEditBar")); }));
}

// The app menu's tooltip shows while the pointer rests on the button and goes when the menu
// opens, leaving the menu's first entry in view.
TEST_F(DashboardChromeUi, TheMenuButtonsTooltipHidesWhenItsMenuOpens) {
    const QString tip = m_stand.chrome->property("menu").value<QObject*>()->property("tooltip").toString();
    // Also guards the search below, which goes by text: an empty tip would match any blank text
    // item.
    ASSERT_EQ(tip, QStringLiteral("Menu"));
    const auto tooltipShown = [&] {
        bool shown = false;
        collect(m_stage.view()->contentItem(), [&](QQuickItem* at) {
            // Once a match is found, shown stays true for the rest of the walk, so later items
            // cannot undo it.
            shown = shown || (at->inherits("QQuickText") && at->property("text").toString() == tip && visibleUp(at));
        });
        return shown;
    };
    // Moves without pressing, so the pointer only hovers. The tooltip must be seen first, or its
    // absence after the click would prove nothing.
    QTest::mouseMove(m_stage.view(), centreOf(QStringLiteral("appMenuButton")));
    ASSERT_TRUE(waitFor(tooltipShown));

    click(QStringLiteral("appMenuButton"));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("appMenuEntry:customerPage")); }));
    EXPECT_TRUE(waitFor([&] { return !tooltipShown(); })) << "the tooltip stays over the open menu";
}

// A tap on the handle, or a finger that moves less than the drag threshold, stores no width:
// the panel keeps following the screen's default and "Reset width" stays disabled.
TEST_F(DashboardChromeUi, ATapOnTheHandleStoresNoWidth) {
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("summaryRow:0")); }));
    click(QStringLiteral("editBoardButton"));
    ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("summaryGrip")); }));
    const QPoint grip = centreOf(QStringLiteral("summaryGrip"));
    // Two cases in turn: a click with no movement, then a press that slides 3 pixels before
    // release.
    QTest::mouseClick(m_stage.view(), Qt::LeftButton, {}, grip);
    QTest::mousePress(m_stage.view(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(m_stage.view(), grip - QPoint(3, 0), 10);
    QTest::mouseRelease(m_stage.view(), Qt::LeftButton, {}, grip - QPoint(3, 0), 10);
    // Nothing is expected to change, so there is no condition to wait for; pending events are
    // handled first so that a width stored late would still be caught.
    QCoreApplication::processEvents();

    // An empty width differs from a stored 260: both draw the same panel now, but a stored value
    // would pin it there.
    EXPECT_EQ(m_stand.summaryLayout.state().width, std::nullopt);
    EXPECT_FALSE(m_stand.preferences->values().contains(MenuSummaryLayoutCubit::widthKey));
    EXPECT_EQ(item(QStringLiteral("menuSummary"))->width(), 260);
    EXPECT_FALSE(item(QStringLiteral("editBarResetWidth"))->property("active").toBool());
}

}  // namespace
}  // namespace kds
