// The board screen's QML drawn offscreen over holders of its own (no server) with the real
// ticket cards: the body of each board state, the bottom bar turning the pages,
// and the cards kept across a push that changes another ticket.

#include "core/widgets/entry_tween.h"
#include "support/dashboard_stand.h"
#include "support/qml_stage.h"

#include <QPointer>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace kds {
namespace {

const DateTime kNow = DateTime::utc(2024, 5, 1, 12, 0, 0);

// Tickets with ids from..to, of this many lines each, started a minute apart.
QList<OrderEntity> tickets(qint64 from, qint64 to, int lines = 1) {
    QList<OrderEntity> list;
    for (qint64 id = from; id <= to; ++id) {
        OrderEntity ticket;
        ticket.edit().id = id;
        ticket.edit().dailyNumber = QString::number(id);
        ticket.edit().preparing = kNow.addSecs(-60 * (100 - id));
        for (int n = 0; n < lines; ++n) {
            OrderItemEntity line;
            line.id = id * 100 + n;
            line.quantity = 1;
            line.menuName = n == 0 ? QStringLiteral("Fish and chips") : QStringLiteral("Side %1").arg(n);
            ticket.edit().orderItems.append(line);
        }
        list.append(ticket);
    }
    return list;
}

// The fades' time, moved on only by the test (the page's own clock stands at kNow).
class FadeClock final : public Clock {
public:
    [[nodiscard]] DateTime now() const override { return kNow; }
    [[nodiscard]] qint64 elapsedMs() const override { return m_elapsedMs; }
    void advance(qint64 ms) { m_elapsedMs += ms; }

private:
    qint64 m_elapsedMs = 0;
};

// The first item below scope, at any depth, whose objectName begins so.
QQuickItem* findPrefixed(QQuickItem* scope, const QString& prefix) {
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName().startsWith(prefix)) {
            return child;
        }
        if (QQuickItem* found = findPrefixed(child, prefix)) {
            return found;
        }
    }
    return nullptr;
}

class DashboardPageUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            m_stage.show(QUrl(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml")),
                         {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(m_stand.controller.get())}}));
    }
    void TearDown() override { m_stage.close(); }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return m_stage.find(name); }
    [[nodiscard]] bool shows(const QString& name) const { return m_stage.shows(name); }
    bool waitForShown(const QString& name) {
        return QTest::qWaitFor([&] { return shows(name); }, 10'000);
    }
    [[nodiscard]] QString text(const QString& name) const { return m_stage.text(name); }
    void click(const QString& name) { m_stage.click(name); }
    // A drag over the window from one point to another, with the mouse or a finger; the
    // pointer lifts where it stopped moving. Eight steps of 10 ms, or three of 30 ms: a mouse
    // over a display busy drawing comes in a few long jumps (the window system merges the
    // moves it has not delivered yet). The steps are apart in the events' own times, which
    // is all a swipe's speed is taken from, however long the machine takes to deliver them.
    enum class Pointer { mouse, finger };
    enum class Steps { fine, coarse };
    void drag(Pointer pointer, QPoint from, QPoint to, Steps pace = Steps::fine) {
        const int steps = pace == Steps::fine ? 8 : 3;
        const int stepMs = pace == Steps::fine ? 10 : 30;
        const auto at = [&](int step) { return from + (to - from) * step / steps; };
        if (pointer == Pointer::mouse) {
            // QTest stamps its mouse events on a clock of its own, moved on by each delay.
            QTest::mousePress(m_stage.view(), Qt::LeftButton, {}, from);
            for (int step = 1; step <= steps; ++step) {
                QTest::mouseMove(m_stage.view(), at(step), stepMs);
            }
            QTest::mouseRelease(m_stage.view(), Qt::LeftButton, {}, to, stepMs);
            return;
        }
        touch(QEventPoint::State::Pressed, from, 1);
        for (int step = 1; step <= steps; ++step) {
            touch(QEventPoint::State::Updated, at(step), stepMs);
        }
        touch(QEventPoint::State::Released, to, stepMs);
    }
    // One event of a finger at this point of the window, afterMs after the last pointer event
    // on QTest's clock (QTest's own touch events take the wall clock's time). The window then
    // draws, as between a finger's moves: it holds a move back until its next frame.
    void touch(QEventPoint::State state, QPoint at, int afterMs) {
        static QPointingDevice* const screen = QTest::createTouchDevice();
        QWindowSystemInterface::TouchPoint point;
        point.id = 0;
        point.state = state;
        point.pressure = state == QEventPoint::State::Released ? 0 : 1;
        const QPointF global = m_stage.view()->mapToGlobal(QPointF(at));
        point.area = QRectF(global - QPointF(2, 2), QSizeF(4, 4));
        const QRectF desktop = m_stage.view()->screen()->geometry();
        point.normalPosition =
            QPointF((global.x() - desktop.x()) / desktop.width(), (global.y() - desktop.y()) / desktop.height());
        QTest::lastMouseTimestamp += afterMs;
        QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::SynchronousDelivery>(
            m_stage.view(), ulong(QTest::lastMouseTimestamp), screen, {point});
        drawn();
    }
    // Waits for the window's next frame.
    void drawn() {
        bool swapped = false;
        const QMetaObject::Connection counting =
            QObject::connect(m_stage.view(), &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
        m_stage.view()->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return swapped; }, 5000)) << "no frame drawn";
        QObject::disconnect(counting);
    }
    [[nodiscard]] QPoint centreOf(QQuickItem* at) const { return m_stage.centreOf(at); }
    // The first card of the page shown, as the pagination has it.
    [[nodiscard]] QQuickItem* firstCardShown() const {
        const OrderPage page = m_stand.pagination->state().currentPageOrderColumns();
        if (page.isEmpty() || page.first().isEmpty()) {
            return nullptr;
        }
        return item(QStringLiteral("card:order-%1").arg(*page.first().first().orders.last()->id));
    }
    // Waits until the item stands still in the window (a card fading in, a board settling).
    bool standsStill(QQuickItem* at) {
        QPointF last(-1, -1);
        int same = 0;
        return QTest::qWaitFor(
            [&] {
                const QPointF now = at->mapToScene(QPointF(0, 0));
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 3;
            },
            5000);
    }

    stand::DashboardStand m_stand{kNow, TicketCardSettings{}};
    test::QmlStage m_stage;
};

TEST_F(DashboardPageUi, EachBoardStateHasItsBody) {
    EXPECT_TRUE(waitForShown(QStringLiteral("dashboardLoading")));
    EXPECT_FALSE(shows(QStringLiteral("dashboardFailure")));
    // Behind the ring the board is made ahead, hidden, for the turn that brings it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("boardArea")) != nullptr; }, 10'000));
    EXPECT_FALSE(shows(QStringLiteral("boardArea")));

    m_stand.board.set(OrderFailure{});
    ASSERT_TRUE(waitForShown(QStringLiteral("dashboardFailure")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("boardArea")) == nullptr; }, 10'000));
    EXPECT_EQ(text(QStringLiteral("dashboardFailureText")),
              QStringLiteral("An error has occured when fetching the current orders."));
    EXPECT_EQ(text(QStringLiteral("tryAgain")), QStringLiteral("Try Again"));
    EXPECT_FALSE(shows(QStringLiteral("dashboardLoading")));

    m_stand.showBoard({});
    ASSERT_TRUE(waitForShown(QStringLiteral("boardEmptyText")));
    EXPECT_EQ(text(QStringLiteral("boardEmptyText")), QStringLiteral("No orders available"));
    // No pages: an empty bottom bar, not "1 of 0".
    EXPECT_FALSE(shows(QStringLiteral("pageCounter")));

    m_stand.showBoard(tickets(1, 3));
    EXPECT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    EXPECT_TRUE(shows(QStringLiteral("card:order-3")));
    EXPECT_FALSE(shows(QStringLiteral("boardEmptyText")));
    EXPECT_EQ(text(QStringLiteral("pageNumber")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("pagesText")), QStringLiteral(" of 1"));
}

TEST_F(DashboardPageUi, TheBottomBarTurnsThePages) {
    m_stand.showBoard(tickets(1, 60));
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    ASSERT_GT(m_stand.pagination->pageCount(), 1);
    EXPECT_FALSE(item(QStringLiteral("pagePrev"))->property("active").toBool());
    EXPECT_TRUE(item(QStringLiteral("pageNext"))->property("active").toBool());

    click(QStringLiteral("pageNext"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(QStringLiteral("pageNumber")) == QStringLiteral("2"); }));
    EXPECT_FALSE(shows(QStringLiteral("card:order-1")));

    click(QStringLiteral("pagePrev"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(QStringLiteral("pageNumber")) == QStringLiteral("1"); }));
    EXPECT_TRUE(waitForShown(QStringLiteral("card:order-1")));
}

// The grid fades each card in as it first shows on a page, and a card counts as new on
// another page: one that moves to page 1 because the cards before it went fades in again.
TEST_F(DashboardPageUi, CardsFadeInOnEachPageTheyShowOn) {
    // The fades move only when the test moves their clock, however long the machine takes.
    const auto fadeClock = std::make_shared<FadeClock>();
    EntryTween::useClock(fadeClock);
    const auto backToTheAppClock = qScopeGuard([] { EntryTween::useClock(nullptr); });
    const QList<OrderEntity> board = tickets(1, 60);
    m_stand.showBoard(board);
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    ASSERT_GT(m_stand.pagination->pageCount(), 1);
    // The card's place in its column: what the grid fades.
    const auto slotOf = [&](const QString& card) {
        QQuickItem* found = item(card);
        return found != nullptr ? found->parentItem() : nullptr;
    };
    fadeClock->advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slotOf(QStringLiteral("card:order-1"))->opacity() == 1.0; }));

    m_stand.pagination->goNext();
    const OrderGroupEntity top = m_stand.pagination->state().currentPageOrderColumns().first().first();
    const QString topCard = QStringLiteral("card:order-%1").arg(*top.orders.last()->id);
    // A page of new cards is made a few cards a turn.
    ASSERT_TRUE(waitForShown(topCard));
    QPointer<QQuickItem> onPage2 = slotOf(topCard);
    ASSERT_TRUE(onPage2);
    EXPECT_LT(onPage2->opacity(), 1.0) << "the card does not fade in";
    fadeClock->advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onPage2->opacity() == 1.0; }));

    // The tickets of page 1 are done: page 2's cards are now page 1's, in the same columns.
    const qint64 firstOfPage2 = *top.orders.last()->id;
    m_stand.showBoard(board.mid(qsizetype(firstOfPage2 - 1)));
    ASSERT_EQ(m_stand.pagination->currentPageIndex(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onPage2.isNull(); }));
    ASSERT_TRUE(waitForShown(topCard));
    QQuickItem* onPage1 = slotOf(topCard);
    ASSERT_NE(onPage1, nullptr);
    EXPECT_LT(onPage1->opacity(), 1.0);
    fadeClock->advance(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onPage1->opacity() == 1.0; }));
}

// A card pushed onto the page shown is drawn by the first frame that holds it as far into
// its fade-ins as they are by then (here 100 ms), not transparent until the animations'
// next tick; both fades end fully opaque.
TEST_F(DashboardPageUi, APushedCardsFirstFrameDrawsItsFadesSoFar) {
    const auto fadeClock = std::make_shared<FadeClock>();
    EntryTween::useClock(fadeClock);
    const auto backToTheAppClock = qScopeGuard([] { EntryTween::useClock(nullptr); });
    m_stand.showBoard(tickets(1, 3));
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    fadeClock->advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("card:order-1"))->parentItem()->opacity() == 1.0; }));

    // The time between the card's making and its first frame passes as that frame is
    // prepared (this connection comes before the fades'); what it draws is read just before
    // the scene takes it.
    QQuickWindow* window = m_stage.view();
    bool aged = false;
    std::optional<std::pair<qreal, qreal>> firstDrawn;  // the card's place, the card
    QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [&] {
            if (!aged && item(QStringLiteral("card:order-4")) != nullptr) {
                aged = true;
                fadeClock->advance(100);
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            QQuickItem* card = item(QStringLiteral("card:order-4"));
            if (!firstDrawn && card != nullptr) {
                firstDrawn = {card->parentItem()->opacity(), card->opacity()};
            }
        },
        Qt::DirectConnection);
    m_stand.showBoard(tickets(1, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDrawn.has_value(); }));
    EXPECT_DOUBLE_EQ(firstDrawn->first, 0.4) << "the place's linear fade over 250 ms";
    EXPECT_GT(firstDrawn->second, 0.0) << "the card's own fade";
    EXPECT_LT(firstDrawn->second, 1.0);

    fadeClock->advance(250);
    QQuickItem* card = item(QStringLiteral("card:order-4"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->parentItem()->opacity() == 1.0 && card->opacity() == 1.0; }));
}

// The page buttons are finger-sized targets with room between them, in the 40-pixel bar: a
// tap off the middle of "next" still turns one page, not to the last.
TEST_F(DashboardPageUi, ThePageButtonsAreTouchTargetsApart) {
    m_stand.showBoard(tickets(1, 150));
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    ASSERT_GE(m_stand.pagination->pageCount(), 3);
    const auto box = [&](const char* name) {
        QQuickItem* at = item(QString::fromLatin1(name));
        return at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    };
    const char* buttons[] = {"pageFirst", "pagePrev", "pageNext", "pageLast"};
    const QRectF bar = box("orderBottom");
    EXPECT_EQ(bar.height(), 40);
    EXPECT_EQ(bar.bottom(), m_stage.view()->height());
    for (qsizetype i = 0; i < 4; ++i) {
        const QRectF button = box(buttons[i]);
        EXPECT_GE(button.width(), 44) << buttons[i];
        EXPECT_GE(button.height(), 44) << buttons[i];
        EXPECT_LE(button.bottom(), m_stage.view()->height()) << buttons[i];
        EXPECT_TRUE(bar.contains(button.center())) << buttons[i];
        if (i > 0) {
            EXPECT_GE(button.left(), box(buttons[i - 1]).right() + 6) << buttons[i] << " is too close to its neighbour";
        }
    }
    const QRectF next = box("pageNext");
    QTest::mouseClick(m_stage.view(), Qt::LeftButton, {}, (next.center() + QPointF(next.width() / 2 - 3, 0)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(QStringLiteral("pageNumber")) == QStringLiteral("2"); }));
    EXPECT_EQ(m_stand.pagination->currentPageIndex(), 1);
}

TEST_F(DashboardPageUi, APushKeepsTheCardsOfTheTicketsItDoesNotChange) {
    QList<OrderEntity> board = tickets(1, 6);
    m_stand.showBoard(board);
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-6")));
    const QPointer<QQuickItem> kept = item(QStringLiteral("card:order-2"));
    const QPointer<QQuickItem> changed = item(QStringLiteral("card:order-5"));
    ASSERT_TRUE(kept && changed);
    const QString before = text(QStringLiteral("cardIdentifier:order-5"));

    // Ticket 5 gets a note, and a new ticket arrives.
    board[4].edit().note = QStringLiteral("No onions");
    board.append(tickets(7, 7));
    m_stand.showBoard(board);
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-7")));

    EXPECT_EQ(item(QStringLiteral("card:order-2")), kept.data());
    EXPECT_EQ(item(QStringLiteral("card:order-5")), changed.data());
    EXPECT_TRUE(waitForShown(QStringLiteral("cardNote:order-5")));
    EXPECT_EQ(text(QStringLiteral("cardIdentifier:order-5")), before);
}

TEST_F(DashboardPageUi, TheActionRowDrawsTheSelectionAndRunsATap) {
    const QList<OrderEntity> board = tickets(1, 3);
    m_stand.showBoard(board);
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    EXPECT_FALSE(shows(QStringLiteral("actionButton:COOK")));

    m_stand.selection.select(OrderSelectionType::order, std::nullopt, board[1]);
    ASSERT_TRUE(waitForShown(QStringLiteral("actionButton:COOK")));
    EXPECT_TRUE(shows(QStringLiteral("actionButton:ADD TEXT")));
    EXPECT_FALSE(shows(QStringLiteral("actionButton:DETAIL")));
    click(QStringLiteral("actionButton:COOK"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_stand.rowActions->runs.isEmpty(); }));
    EXPECT_EQ(m_stand.rowActions->runs[0].command.orderAction, OrderAction::cook);
    EXPECT_EQ(m_stand.rowActions->runs[0].row.ticket->fields().id, 2);

    // The DETAIL setting adds DETAIL beside the row.
    m_stand.actionSettings.showTicketDetailButton = true;
    m_stand.kdsSettings.setShowDetailButton(true);
    EXPECT_TRUE(waitForShown(QStringLiteral("actionButton:DETAIL")));
}

// A table change awaited for one ticket leaves the other tickets' assignment buttons free.
TEST_F(DashboardPageUi, AnAwaitedTableChangeIsBusyOnItsOwnTicketOnly) {
    QList<OrderEntity> board = tickets(1, 2);
    for (OrderEntity& ticket : board) {
        ticket.edit().type = OrderType::dinein;
        ticket.edit().fkTable = 100 + *ticket->id;
        ticket.edit().table =
            TableEntity{.id = QString::number(100 + *ticket->id), .name = QString::number(*ticket->id)};
    }
    m_stand.actionSettings.allowEditTable = true;
    m_stand.rowActions->pending = PendingActionResult::create();
    m_stand.showBoard(board);
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    const QString assign = QStringLiteral("actionButton:CHANGE TABLE");
    const auto busy = [&] { return item(assign)->property("busy").toBool(); };

    m_stand.selection.select(OrderSelectionType::order, std::nullopt, board[0]);
    ASSERT_TRUE(waitForShown(assign));
    click(assign);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_stand.rowActions->runs.size() == 1; }));
    EXPECT_TRUE(QTest::qWaitFor(busy));

    // The dialog closed, the cook turns to ticket 2: its button answers.
    m_stand.selection.select(OrderSelectionType::order, std::nullopt, board[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(assign) && !busy(); })) << "ticket 2's button is busy";
    click(assign);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_stand.rowActions->runs.size() == 2; }));
    EXPECT_EQ(m_stand.rowActions->runs[1].row.ticket->fields().id, 2);

    // Ticket 1's change is still awaited.
    m_stand.selection.select(OrderSelectionType::order, std::nullopt, board[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(assign) && busy(); }));
}

TEST_F(DashboardPageUi, TheMultiSelectPillsSelectAllAndCancel) {
    const QList<OrderEntity> board = tickets(1, 3);
    m_stand.showBoard(board);
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    EXPECT_FALSE(shows(QStringLiteral("multiSelectActions")));

    m_stand.selection.startMultiSelect(SelectedCategoryType::currentOrders, board[0]->orderItems[0], board[0]);
    ASSERT_TRUE(waitForShown(QStringLiteral("multiSelectToggleAll")));
    // The pill is laid out (its label measured) before it is tapped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("multiSelectToggleAll"))->width() > 100; }));
    click(QStringLiteral("multiSelectToggleAll"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_stand.selection.selectedLineCount() == 3; }));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_stand.controller->multiSelect()->property("selectLabel") == "Deselect All"; }));

    click(QStringLiteral("multiSelectCancel"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(QStringLiteral("multiSelectActions")); }));
    EXPECT_FALSE(m_stand.selection.hasSelection());
}

// Cards grow to their content, so a column taller than the board is common. Wherever the cook
// scrolled to, the next page and another mode open at the top, every card's header in sight.
TEST_F(DashboardPageUi, AnotherPageOrModeOpensAtTheTop) {
    m_stand.showBoard(tickets(1, 9, 60));
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    ASSERT_GT(m_stand.pagination->pageCount(), 1);
    QQuickItem* flick = item(QStringLiteral("boardFlickable"));
    ASSERT_NE(flick, nullptr);
    const auto contentY = [&] { return flick->property("contentY").toReal(); };
    const auto bottom = [&] { return flick->property("contentHeight").toReal() - flick->height(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return bottom() > flick->height() / 2; })) << "the board does not scroll";
    const auto settled = [&] {
        qreal last = -1;
        return QTest::qWaitFor(
            [&] {
                const qreal now = contentY();
                const bool still = now == last && !flick->property("moving").toBool();
                last = now;
                return still;
            },
            5000);
    };
    // A drag up over the cards, then the down button to the bottom.
    const auto scrollToTheBottom = [&] {
        const QPoint middle = centreOf(flick);
        drag(Pointer::mouse, middle, middle - QPoint(0, 300));
        ASSERT_TRUE(settled());
        if (shows(QStringLiteral("scrollDown"))) {
            click(QStringLiteral("scrollDown"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return contentY() >= bottom() - 0.5; }, 5000));
        }
        ASSERT_GT(contentY(), flick->height() / 3);
    };
    const auto expectAtTheTop = [&](const char* step) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return contentY() == 0; }, 2000)) << step << ": still at " << contentY();
        QQuickItem* card = firstCardShown();
        ASSERT_NE(card, nullptr) << step;
        const QString header = QStringLiteral("cardHeader:") + card->property("key").toString();
        ASSERT_TRUE(waitForShown(header)) << step;
        ASSERT_TRUE(settled()) << step;
        EXPECT_GE(item(header)->mapToItem(flick, QPointF(0, 0)).y(), 0) << step << ": the header is above the top";
        EXPECT_FALSE(shows(QStringLiteral("scrollButtons"))) << step;
    };

    scrollToTheBottom();
    click(QStringLiteral("pageNext"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(QStringLiteral("pageNumber")) == QStringLiteral("2"); }));
    expectAtTheTop("the next page");

    // The held tickets, as tall.
    scrollToTheBottom();
    QList<OrderEntity> held = tickets(21, 26, 60);
    for (OrderEntity& ticket : held) {
        ticket.edit().status = OrderStatus::hold;
        ticket.edit().hold = kNow.addSecs(-600);
        for (OrderItemEntity& line : ticket.edit().orderItems) {
            line.status = OrderItemStatus::hold;
        }
    }
    m_stand.board.set(
        OrderLoaded(SelectedCategoryType::hold, std::nullopt, std::nullopt, tickets(1, 9, 60), {}, held, kNow));
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-21")));
    expectAtTheTop("the held tickets");
}

// A swipe that starts on a card turns the page with a mouse as with a finger, also when it
// ends off the board (beyond the window's edge, over the bottom or the top bar); the cards
// keep their taps all along.
TEST_F(DashboardPageUi, ASwipeOverACardTurnsThePageWithAMouseAsWithAFinger) {
    m_stand.showBoard(tickets(1, 150));
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    ASSERT_GE(m_stand.pagination->pageCount(), 3);
    m_stage.view()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_stage.view()));
    const auto selectedLines = [&] {
        return m_stand.selection.state().selectedOrderItems.value_or(QList<OrderItemPair>()).size();
    };
    // A line of the first card shown, once it stands still (a page's cards come a few a turn).
    const auto aLine = [&]() -> QQuickItem* {
        QQuickItem* line = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                QQuickItem* card = firstCardShown();
                QQuickItem* row = card != nullptr ? findPrefixed(card, QStringLiteral("row:")) : nullptr;
                line = row != nullptr && standsStill(row) ? row : nullptr;
                return line != nullptr;
            },
            2000);
        return line;
    };

    struct Case {
        const char* what;
        Pointer pointer;
        Steps pace;
        // Where the pointer lifts, from the middle of the line it pressed on.
        std::function<QPoint(QPoint)> end;
        int page;
    };
    const int windowHeight = m_stage.view()->height();
    const auto left = [](QPoint from) { return from - QPoint(320, 0); };
    const auto right = [](QPoint from) { return from + QPoint(320, 0); };
    const Case cases[] = {
        {"a mouse to the left", Pointer::mouse, Steps::fine, left, 1},
        {"a mouse to the right", Pointer::mouse, Steps::fine, right, 0},
        {"a mouse to the left in long jumps", Pointer::mouse, Steps::coarse, left, 1},
        {"a mouse to the right in long jumps", Pointer::mouse, Steps::coarse, right, 0},
        {"a finger to the left", Pointer::finger, Steps::fine, left, 1},
        {"a finger to the right", Pointer::finger, Steps::fine, right, 0},
        {"a mouse to the left, lifted beyond the window", Pointer::mouse, Steps::coarse,
         [](QPoint from) { return QPoint(-60, from.y()); }, 1},
        // Further sideways than down: a swipe, not a scroll.
        {"a mouse to the right, lifted over the bottom bar", Pointer::mouse, Steps::coarse,
         [windowHeight](QPoint from) { return QPoint(from.x() + windowHeight, windowHeight - 10); }, 0},
        {"a mouse to the left, lifted over the top bar", Pointer::mouse, Steps::coarse,
         [](QPoint from) { return QPoint(from.x() - 320, 20); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QQuickItem* line = aLine();
        ASSERT_NE(line, nullptr);
        const QPoint from = centreOf(line);
        const qsizetype selectedBefore = selectedLines();
        drag(c.pointer, from, c.end(from), c.pace);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_stand.pagination->currentPageIndex() == c.page; }, 2000))
            << "on page " << m_stand.pagination->currentPageIndex() + 1;
        EXPECT_EQ(selectedLines(), selectedBefore) << "the swipe tapped the line";

        // The board still answers a tap on a line.
        QQuickItem* next = aLine();
        ASSERT_NE(next, nullptr);
        QTest::mouseMove(m_stage.view(), centreOf(next));
        QTest::mouseClick(m_stage.view(), Qt::LeftButton, {}, centreOf(next));
        EXPECT_TRUE(QTest::qWaitFor([&] { return selectedLines() != selectedBefore; }, 2000)) << "a tap is lost";
        m_stand.selection.deselect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return selectedLines() == 0; }, 2000));
    }
}

// The swipe over the board watches every press without taking it: each tap on a card still
// reaches the card, one after the other. (Swipes themselves are driven in the test above.)
TEST_F(DashboardPageUi, EveryTapReachesTheCards) {
    m_stand.showBoard(tickets(1, 6));
    ASSERT_TRUE(waitForShown(QStringLiteral("card:order-1")));
    m_stage.view()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_stage.view()));
    const auto rowOf = [&](qint64 id) -> QQuickItem* {
        QQuickItem* card = item(QStringLiteral("card:order-%1").arg(id));
        const QString prefix = QStringLiteral("row:order-%1:").arg(id);
        return card != nullptr ? findPrefixed(card, prefix) : nullptr;
    };
    const auto selectedLines = [&] {
        return m_stand.selection.state().selectedOrderItems.value_or(QList<OrderItemPair>()).size();
    };
    // At the row's centre once the cards stopped moving (a selection redraws them).
    const auto tap = [&](QQuickItem* target) {
        QPointF last(-1, -1);
        int same = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QPointF now = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 3;
            },
            2000));
        QTest::mouseMove(m_stage.view(), last.toPoint());
        QTest::mouseClick(m_stage.view(), Qt::LeftButton, {}, last.toPoint());
    };
    // Three taps in a row on three lines: each one joins the multi-selection.
    for (qint64 id = 1; id <= 3; ++id) {
        QQuickItem* row = rowOf(id);
        ASSERT_NE(row, nullptr) << id;
        tap(row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return selectedLines() == id; }, 2000)) << "tap " << id;
    }
}

}  // namespace
}  // namespace kds
