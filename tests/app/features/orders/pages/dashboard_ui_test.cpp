// The board screen as a cook meets it after signing in: the real start-up and root view,
// the real QML drawn offscreen, the local back office on loopback with its sample tickets
// and its realtime socket.

#include "support/root_view_bench.h"

#include "back_office_thread.h"

#include "core/services/socket_service.h"
#include "core/widgets/on_screen_keyboard.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "injections/service_locator.h"
#include "my_app.h"

#include "ticket_routes.h"
#include "ticket_samples.h"
#include "ticket_store.h"

#include <QCoreApplication>
#include <QAbstractItemModel>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kds::test {
namespace {

using backoffice::TicketStore;

// The ticket's card drawn within scope, at any depth; null when there is none.
QQuickItem* cardIn(QQuickItem* scope) {
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName().startsWith(QStringLiteral("card:order-"))) {
            return child;
        }
        if (QQuickItem* card = cardIn(child)) {
            return card;
        }
    }
    return nullptr;
}

QString cardOf(qint64 ticketId) {
    return QStringLiteral("card:order-%1").arg(ticketId);
}

class DashboardUi : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bench.start()); }

    // The open tickets of the back office that stand on a card of their own.
    [[nodiscard]] QList<qint64> openSingleTickets() {
        QList<qint64> ids;
        TicketStore& store = m_bench.backOffice().tickets();
        for (const qint64 id : store.shelf(TicketStore::Shelf::current)) {
            if (!store.ticket(id)->bistroGroupId) {
                ids.append(id);
            }
        }
        return ids;
    }
    bool signInToTheBoard() {
        return m_bench.signIn(RootViewBench::oneBranchUser()) && m_bench.waitForVisible(QStringLiteral("boardArea"));
    }
    // A card on the page shown; empty when none shows within the guard time.
    QString aShownCard() {
        QString shown;
        m_bench.waitUntil([&] {
            for (const qint64 id : openSingleTickets()) {
                if (m_bench.isVisible(cardOf(id))) {
                    shown = cardOf(id);
                    return true;
                }
            }
            return false;
        });
        return shown;
    }
    bool waitForLiveSocket() {
        return m_bench.waitUntil([] { return SocketService::shared().state() == SocketConnectionState::live; });
    }
    // Signs in and waits for the board to settle after the socket's first refetch.
    bool signInToASettledBoard() {
        const auto fetches = [&] { return m_bench.backOffice().requestsTo(QStringLiteral("ticket/by-order")).size(); };
        return signInToTheBoard() && m_bench.waitUntil([&] {
            return SocketService::shared().state() == SocketConnectionState::live && fetches() >= 2
                   && !serviceLocator().get<OrderBloc>()->isFetching();
        });
    }
    // Where each card of the page shown stands: its column (left edge and width) and its
    // place in that column, "x 8 w 250 #2". (A card may grow as its clock runs, moving the
    // cards below it down: that is no re-packing.)
    [[nodiscard]] QMap<QString, QString> cardPlaces() const {
        QMap<QString, QRectF> boxes;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* scope) {
            for (QQuickItem* child : scope->childItems()) {
                if (child->objectName().startsWith(QStringLiteral("card:")) && child->isVisible()) {
                    boxes.insert(child->objectName(),
                                 child->mapRectToScene(QRectF(0, 0, child->width(), child->height())));
                }
                visit(child);
            }
        };
        if (QQuickItem* board = m_bench.find(QStringLiteral("boardArea"))) {
            visit(board);
        }
        QMap<QString, QString> places;
        for (auto card = boxes.cbegin(); card != boxes.cend(); ++card) {
            int above = 0;
            for (const QRectF& other : boxes) {
                above += qRound(other.left()) == qRound(card->left()) && other.top() < card->top() ? 1 : 0;
            }
            places.insert(
                card.key(),
                QStringLiteral("x %1 w %2 #%3").arg(qRound(card->left())).arg(qRound(card->width())).arg(above));
        }
        return places;
    }
    // The card places once they stand still over a few drawn frames (cards fade in and
    // settle after a layout).
    [[nodiscard]] QMap<QString, QString> settledCardPlaces() {
        QMap<QString, QString> last;
        int same = 0;
        m_bench.waitUntil([&] {
            m_bench.view()->update();
            const QMap<QString, QString> now = cardPlaces();
            same = !now.isEmpty() && now == last ? same + 1 : 0;
            last = now;
            return same >= 5;
        });
        return last;
    }

    // Each column of the page shown that holds a ticket's card: its cards' list, its top card
    // and the centre of that card's first quantity, as the cook sees them.
    struct BoardColumn {
        QPointer<QAbstractItemModel> cards;
        QString topCard;
        QPoint firstLine;
    };
    [[nodiscard]] QList<BoardColumn> shownColumns() const {
        QList<BoardColumn> columns;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* scope) {
            for (QQuickItem* child : scope->childItems()) {
                if (child->objectName() != QStringLiteral("boardColumn")) {
                    visit(child);
                    continue;
                }
                QQuickItem* top = nullptr;
                for (QQuickItem* delegate : child->childItems()) {
                    if (delegate->height() > 0 && (top == nullptr || delegate->y() < top->y())) {
                        top = delegate;
                    }
                }
                QQuickItem* card = top != nullptr ? cardIn(top) : nullptr;
                QQuickItem* line = card != nullptr ? m_bench.find(QStringLiteral("rowQuantity"), card) : nullptr;
                auto* model = qobject_cast<QAbstractItemModel*>(child->property("cards").value<QObject*>());
                if (child->isVisible() && line != nullptr && model != nullptr) {
                    const QPointF centre = line->mapToScene(QPointF(line->width() / 2, line->height() / 2));
                    columns.append({model, card->objectName(), centre.toPoint()});
                }
            }
        };
        if (QQuickItem* board = m_bench.find(QStringLiteral("boardArea"))) {
            visit(board);
        }
        return columns;
    }
    // A tap there as the event after the one being handled, before anything else runs: as a
    // finger's tap can come in right after a change to the board, before its next frame.
    void tapInTheNextEvent(QPoint at) {
        QMetaObject::invokeMethod(
            m_bench.view(), [this, at] { QTest::mouseClick(m_bench.view(), Qt::LeftButton, {}, at); },
            Qt::QueuedConnection);
    }
    // The card of the ticket selected, alone or by its lines; empty when none is.
    [[nodiscard]] static QString selectedCard() {
        const OrderSelectionManagerState state = serviceLocator().get<OrderSelectionManagerCubit>()->state();
        if (state.selectedOrder) {
            return cardOf((*state.selectedOrder)->id.value_or(0));
        }
        if (state.selectedOrderItems && !state.selectedOrderItems->isEmpty()) {
            return cardOf(state.selectedOrderItems->first().order->id.value_or(0));
        }
        return {};
    }

    RootViewBench m_bench;
};

TEST_F(DashboardUi, SigningInShowsTheBackOfficesTicketsOnTheBoard) {
    ASSERT_TRUE(signInToTheBoard());
    EXPECT_EQ(m_bench.app()->pages()->names(), QStringList{"dashboard"});
    const QList<qint64> tickets = openSingleTickets();
    ASSERT_FALSE(tickets.isEmpty());
    ASSERT_FALSE(aShownCard().isEmpty());
    // Every open ticket is on the board: on the first page or counted in the later ones.
    const OrderState board = serviceLocator().get<OrderBloc>()->state();
    ASSERT_NE(loadedBoard(board), nullptr);
    QList<qint64> shown;
    for (const OrderEntity& ticket : loadedBoard(board)->loadedInitialOrders()) {
        shown.append(ticket->id.value_or(-1));
    }
    for (const qint64 id : tickets) {
        EXPECT_TRUE(shown.contains(id)) << id;
    }
    EXPECT_EQ(m_bench.text(QStringLiteral("pageNumber")), QStringLiteral("1"));
}

TEST_F(DashboardUi, ATicketPushedByTheBackOfficeAppearsWithoutARefetch) {
    ASSERT_TRUE(signInToTheBoard());
    ASSERT_TRUE(waitForLiveSocket());
    // The socket's going live brings one silent refetch after the first fetch; after it
    // nothing fetches unless asked.
    const auto fetches = [&] { return m_bench.backOffice().requestsTo(QStringLiteral("ticket/by-order")).size(); };
    ASSERT_TRUE(m_bench.waitUntil([&] { return fetches() >= 2; }));
    const auto fetchesBefore = fetches();

    const std::optional<qint64> arriving = backoffice::addArrivingTicket(m_bench.backOffice().tickets(), 1);
    ASSERT_TRUE(arriving.has_value());
    ASSERT_GT(m_bench.backOffice().ticketFeed().publish({*arriving}), 0);

    EXPECT_TRUE(m_bench.waitUntil([&] {
        const OrderState state = serviceLocator().get<OrderBloc>()->state();
        const OrderLoaded* board = loadedBoard(state);
        return board != nullptr && std::ranges::any_of(board->loadedInitialOrders(), [&](const OrderEntity& ticket) {
                   return ticket->id == *arriving;
               });
    }));
    EXPECT_EQ(fetches(), fetchesBefore);
}

// A cook's tap reaches the card under the finger even when, in the same pass of the event loop,
// a pushed ticket's card is made in that card's column: a new card must not take the tap from
// where it was made before the column lays it out below.
TEST_F(DashboardUi, ATapReachesTheCardUnderItWhenAPushedTicketJoinsItsColumnInThatPass) {
    ASSERT_TRUE(signInToASettledBoard());
    ASSERT_FALSE(aShownCard().isEmpty());

    // Tickets arrive until one's card is made below another card.
    QString tapped;
    for (int serial = 1; serial <= 6 && tapped.isEmpty(); ++serial) {
        (void)settledCardPlaces();
        QList<QMetaObject::Connection> hooks;
        for (const BoardColumn& column : shownColumns()) {
            hooks.append(QObject::connect(column.cards, &QAbstractItemModel::rowsInserted, m_bench.view(),
                                          [&, column](const QModelIndex&, int first, int) {
                                              if (tapped.isEmpty() && first > 0) {
                                                  tapped = column.topCard;
                                                  tapInTheNextEvent(column.firstLine);
                                              }
                                          }));
        }
        const std::optional<qint64> arriving = backoffice::addArrivingTicket(m_bench.backOffice().tickets(), serial);
        ASSERT_TRUE(arriving.has_value());
        ASSERT_GT(m_bench.backOffice().ticketFeed().publish({*arriving}), 0);
        ASSERT_TRUE(m_bench.waitUntil([&] { return m_bench.find(cardOf(*arriving)) != nullptr; }));
        for (const QMetaObject::Connection& hook : hooks) {
            QObject::disconnect(hook);
        }
    }
    ASSERT_FALSE(tapped.isEmpty()) << "no pushed ticket's card came below another";
    ASSERT_TRUE(m_bench.waitUntil([&] { return !selectedCard().isEmpty(); }));
    EXPECT_EQ(selectedCard().toStdString(), tapped.toStdString());
}

// The same within a card: a line added to a ticket (an order added to at the till) is made in
// the card below its first line, and must not take a tap on that line from where it was made.
TEST_F(DashboardUi, ATapReachesTheLineUnderItWhenAPushAddsALineToItsCardInThatPass) {
    ASSERT_TRUE(signInToASettledBoard());
    ASSERT_FALSE(aShownCard().isEmpty());
    (void)settledCardPlaces();
    const QList<BoardColumn> columns = shownColumns();
    ASSERT_FALSE(columns.isEmpty());
    const BoardColumn& column = columns.first();
    const qint64 ticketId = column.topCard.mid(QStringLiteral("card:order-").size()).toLongLong();
    QQuickItem* body = m_bench.find(QStringLiteral("cardBody:order-%1").arg(ticketId));
    ASSERT_NE(body, nullptr);
    QAbstractItemModel* lines = nullptr;
    for (QQuickItem* child : body->childItems()) {
        if (child->inherits("QQuickRepeater")) {
            lines = qobject_cast<QAbstractItemModel*>(child->property("model").value<QObject*>());
        }
    }
    ASSERT_NE(lines, nullptr);

    TicketStore& store = m_bench.backOffice().tickets();
    backoffice::StoredTicket ticket = *store.ticket(ticketId);
    QSet<qint64> before;
    for (const backoffice::StoredItem& item : ticket.items) {
        before.insert(item.id);
    }
    backoffice::StoredItem added = ticket.items.front();
    added.id = 0;
    added.menuName = QStringLiteral("Sticky Date Pudding");
    added.note.reset();
    added.information.reset();
    added.choices.clear();
    added.courses.clear();
    added.menuPackage = 0;
    added.stamps = {};
    ticket.items.push_back(added);
    store.add(ticket);

    bool tapped = false;
    const QMetaObject::Connection hook = QObject::connect(lines, &QAbstractItemModel::rowsInserted, m_bench.view(),
                                                          [&](const QModelIndex&, int first, int) {
                                                              if (!tapped && first > 0) {
                                                                  tapped = true;
                                                                  tapInTheNextEvent(column.firstLine);
                                                              }
                                                          });
    ASSERT_GT(m_bench.backOffice().ticketFeed().publish({ticketId}), 0);
    ASSERT_TRUE(m_bench.waitUntil([&] { return tapped; }));
    QObject::disconnect(hook);

    // A line's tap starts a selection of lines with it.
    const auto selectedLine = []() -> std::optional<OrderItemEntity> {
        const OrderSelectionManagerState state = serviceLocator().get<OrderSelectionManagerCubit>()->state();
        if (state.selectedOrderItems && state.selectedOrderItems->size() == 1) {
            return state.selectedOrderItems->first().item;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(m_bench.waitUntil([&] { return selectedLine().has_value(); }));
    EXPECT_EQ(selectedCard().toStdString(), column.topCard.toStdString());
    EXPECT_TRUE(before.contains(selectedLine()->id.value_or(0)))
        << "the tap went to the line made after it, " << selectedLine()->menuName.toStdString();
}

TEST_F(DashboardUi, WithTheBackOfficeGoneTheBannerSaysSoAndTheBoardStays) {
    ASSERT_TRUE(signInToTheBoard());
    const QString first = aShownCard();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("connectionBanner")));

    m_bench.stopBackOffice();
    // The next silent refetch (the periodic one, or the one after a reconnection) finds
    // the server gone.
    serviceLocator().get<OrderBloc>()->add(OrderInitialFetchEvent::silentRefetch());

    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("connectionBanner")));
    EXPECT_FALSE(m_bench.text(QStringLiteral("notificationBannerText")).isEmpty());
    EXPECT_TRUE(m_bench.isVisible(first));
    EXPECT_TRUE(m_bench.isVisible(QStringLiteral("boardArea")));
}

TEST_F(DashboardUi, TheBottomBarTurnsThePagesOfAFullBoard) {
    for (int serial = 1; serial <= 30; ++serial) {
        (void)backoffice::addArrivingTicket(m_bench.backOffice().tickets(), serial);
    }
    ASSERT_TRUE(signInToTheBoard());
    const QString first = aShownCard();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("pageNext")));
    ASSERT_NE(m_bench.text(QStringLiteral("pagesText")), QStringLiteral(" of 1"));

    ASSERT_TRUE(m_bench.click(QStringLiteral("pageNext")));
    ASSERT_TRUE(m_bench.waitUntil([&] { return m_bench.text(QStringLiteral("pageNumber")) == QStringLiteral("2"); }));
    EXPECT_FALSE(m_bench.isVisible(first));

    ASSERT_TRUE(m_bench.click(QStringLiteral("pagePrev")));
    ASSERT_TRUE(m_bench.waitUntil([&] { return m_bench.text(QStringLiteral("pageNumber")) == QStringLiteral("1"); }));
    EXPECT_TRUE(m_bench.waitForVisible(first));
}

// A mouse swipe that starts on a card turns the page as a finger's does, also when its moves
// come in a few long jumps (as the window system merges them while the display draws) and
// when it lifts beyond the window; a tap on the card still selects it.
TEST_F(DashboardUi, AMouseSwipeOverACardTurnsThePage) {
    for (int serial = 1; serial <= 30; ++serial) {
        (void)backoffice::addArrivingTicket(m_bench.backOffice().tickets(), serial);
    }
    ASSERT_TRUE(signInToASettledBoard());
    ASSERT_NE(m_bench.text(QStringLiteral("pagesText")), QStringLiteral(" of 1"));
    const auto headerShown = [&] {
        return QStringLiteral("cardHeader:") + aShownCard().mid(QStringLiteral("card:").size());
    };
    // Pressed on a card's header, three moves 30 ms apart, lifted where the last one ended.
    const auto swipe = [&](const std::function<QPoint(QPoint)>& end) {
        QQuickItem* header = m_bench.find(headerShown());
        ASSERT_NE(header, nullptr);
        const QPoint from = header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint();
        const QPoint to = end(from);
        QTest::mousePress(m_bench.view(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 3; ++step) {
            QTest::mouseMove(m_bench.view(), from + (to - from) * step / 3, 30);
        }
        QTest::mouseRelease(m_bench.view(), Qt::LeftButton, {}, to, 30);
    };
    const auto onPage = [&](const char* number) {
        return m_bench.waitUntil([&] { return m_bench.text(QStringLiteral("pageNumber")) == QLatin1String(number); },
                                 3000);
    };

    swipe([](QPoint from) { return from - QPoint(400, 0); });
    EXPECT_TRUE(onPage("2"));
    swipe([](QPoint from) { return from + QPoint(400, 0); });
    EXPECT_TRUE(onPage("1"));
    swipe([](QPoint from) { return QPoint(-100, from.y() + 40); });
    EXPECT_TRUE(onPage("2"));
    EXPECT_FALSE(serviceLocator().get<OrderSelectionManagerCubit>()->hasSelection()) << "a swipe tapped a card";

    ASSERT_TRUE(m_bench.click(headerShown()));
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("actionButton:READY")));
}

// The on-screen keyboard lies over the board: on a board of 300 tickets, opening the search
// or a note dialog moves no card out of its column or its place there, keeps the board's
// height and the page count while the cook types, and the dialog moves up above the keyboard.
TEST_F(DashboardUi, TheKeyboardLiesOverAFullBoardWhichKeepsItsCardsAndPages) {
    backoffice::addBusyBoard(m_bench.backOffice().tickets(), 300, 0);
    ASSERT_TRUE(signInToASettledBoard());
    auto* pagination = serviceLocator().get<OrderPaginationCubit>().get();
    const QMap<QString, QString> before = settledCardPlaces();
    ASSERT_FALSE(before.isEmpty());
    const int pages = pagination->pageCount();
    ASSERT_GT(pages, 1);
    QQuickItem* flick = m_bench.find(QStringLiteral("boardFlickable"));
    ASSERT_NE(flick, nullptr);
    const qreal boardHeight = flick->height();
    const OnScreenKeyboard& keyboard = OnScreenKeyboard::shared();
    // The cards whose place differs from the first one's, new and gone cards included.
    const auto moved = [&](const QMap<QString, QString>& now) {
        QStringList names;
        for (auto at = now.cbegin(); at != now.cend(); ++at) {
            if (before.value(at.key()) != at.value()) {
                names.append(at.key() + u' ' + before.value(at.key()) + QStringLiteral(" -> ") + at.value());
            }
        }
        for (auto at = before.cbegin(); at != before.cend(); ++at) {
            if (!now.contains(at.key())) {
                names.append(at.key() + QStringLiteral(" (gone)"));
            }
        }
        return names;
    };
    const auto expectTheBoardAsItWas = [&](const char* step) {
        const QStringList movedCards = moved(settledCardPlaces());
        EXPECT_TRUE(movedCards.isEmpty())
            << step << ": these cards moved: " << movedCards.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(flick->height(), boardHeight) << step;
        EXPECT_EQ(pagination->pageCount(), pages) << step;
        EXPECT_EQ(pagination->currentPageIndex(), 0) << step;
    };

    ASSERT_TRUE(m_bench.click(QStringLiteral("searchButton")));
    ASSERT_TRUE(m_bench.waitUntil([&] { return keyboard.isVisible() && keyboard.panelHeight() > 0; }));
    expectTheBoardAsItWas("the search");
    ASSERT_TRUE(m_bench.click(QStringLiteral("searchClose")));
    ASSERT_TRUE(m_bench.waitUntil([&] { return !keyboard.isVisible(); }));
    expectTheBoardAsItWas("the search closed");

    // A double tap on a card's header selects its ticket, whose row offers ADD TEXT.
    QString header;
    for (auto card = before.cbegin(); card != before.cend() && header.isEmpty(); ++card) {
        if (card.key().startsWith(QStringLiteral("card:order-"))) {
            header = QStringLiteral("cardHeader:") + card.key().mid(QStringLiteral("card:").size());
        }
    }
    ASSERT_FALSE(header.isEmpty());
    ASSERT_TRUE(m_bench.doubleClick(header));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("actionButton:ADD TEXT")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("actionButton:ADD TEXT")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("addTextContent")));
    ASSERT_TRUE(m_bench.waitUntil([&] { return keyboard.isVisible() && keyboard.panelHeight() > 0; }));
    expectTheBoardAsItWas("the note dialog");
    QQuickItem* save = m_bench.find(QStringLiteral("addTextSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_LE(save->mapToScene(QPointF(0, save->height())).y(), m_bench.view()->height() - keyboard.panelHeight())
        << "the dialog lies under the keyboard";
}

// The menu's customer display on every road to the board, on a window the host opened full
// screen and windowed.
class DashboardOnEveryStartUi : public DashboardUi, public ::testing::WithParamInterface<BoardStart> {};

TEST_P(DashboardOnEveryStartUi, TheMenuOpensTheCustomerDisplayForTheChosenServicesAndItsExitReturns) {
    ASSERT_TRUE(m_bench.startOnBoard(GetParam()));
    ASSERT_TRUE(m_bench.click(QStringLiteral("appMenuButton")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("appMenuEntry:customerPage")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("appMenuEntry:customerPage")));

    // The branch's services, every box ticked at first.
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("serviceFilterTile_0")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("serviceFilterShow")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("serviceFilterShow")));

    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("customerPage")));
    EXPECT_EQ(m_bench.shownPages(), (QStringList{"dashboard", "customer"}));
    // The closed dialog's popup goes with the deferred deletions, which a nested wait does
    // not run by itself.
    EXPECT_TRUE(m_bench.waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !m_bench.isVisible(QStringLiteral("serviceFilterContent"));
    }));
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("customerPrepPanel")));
    EXPECT_TRUE(m_bench.isVisible(QStringLiteral("customerReadyPanel")));

    ASSERT_TRUE(m_bench.click(QStringLiteral("customerExit")));
    EXPECT_TRUE(m_bench.waitUntil([&] { return m_bench.shownPages() == QStringList{"dashboard"}; }));
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("boardArea")));
}

INSTANTIATE_TEST_SUITE_P(EveryStart, DashboardOnEveryStartUi, ::testing::ValuesIn(everyBoardStart()), boardStartName);

// A flood of orders in one message from a back office on a thread of its own, which writes as
// fast as the socket takes it, and a change to one of them pushed right after: the display
// reads the large message away from its UI thread and holds the small one until it is done,
// so the board counts every order and the card shows the change, which came last.
TEST(DashboardFloodUi, AThousandPushedOrdersAndAChangeRightAfterThemReachTheBoardInOrder) {
    BackOfficeThread office;
    ASSERT_FALSE(office.address().restUrl.isEmpty());
    RootViewDriver driver(office.address());
    ASSERT_TRUE(driver.startOnBoard({BoardRoad::signIn, HostWindowStart::windowed}));
    const auto fetches = [&] {
        qsizetype count = 0;
        office.run([&](backoffice::BackOffice& o) { count = o.requestsTo(QStringLiteral("ticket/by-order")).size(); });
        return count;
    };
    // Settled: live, and the refetch that going live brings is done, so that only the pushes
    // can bring the orders.
    ASSERT_TRUE(driver.waitUntil([&] {
        return SocketService::shared().state() == SocketConnectionState::live && office.displaySubscribed()
               && fetches() >= 2 && !serviceLocator().get<OrderBloc>()->isFetching();
    }));
    const qsizetype fetchesBefore = fetches();
    const int before = driver.text(QStringLiteral("modeCount:BY ORDER")).toInt();

    QList<qint64> ids;
    office.run([&](backoffice::BackOffice& o) {
        for (int serial = 0; serial < 1000; ++serial) {
            ids.append(backoffice::addOrderFromTill(o.tickets(), serial));
        }
    });
    const QString note = QStringLiteral("No sesame: allergy");
    office.post([ids, note](backoffice::BackOffice& o) {
        EXPECT_GT(o.ticketFeed().publish(ids), 0);
        o.tickets().editTicketNote(ids.last(), note);
        EXPECT_GT(o.ticketFeed().publish({ids.last()}), 0);
    });

    const QString expected = QString::number(before + 1000);
    ASSERT_TRUE(driver.waitUntil([&] { return driver.text(QStringLiteral("modeCount:BY ORDER")) == expected; }));
    ASSERT_TRUE(driver.click(QStringLiteral("pageLast")));
    EXPECT_TRUE(driver.waitUntil([&] {
        return driver.text(QStringLiteral("cardNote:order-%1").arg(ids.last())) == note;
    })) << driver.text(QStringLiteral("cardNote:order-%1").arg(ids.last())).toStdString();
    EXPECT_EQ(fetches(), fetchesBefore);
}

}  // namespace
}  // namespace kds::test
