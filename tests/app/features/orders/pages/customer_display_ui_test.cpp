// The customer pick-up display as the staff open it from the board's menu, over the local
// back office on loopback: the services chosen in its dialog, a ticket the kitchen finishes
// moving across, and the window the board had coming back on exit. Each runs on every road
// to the board and on a window the host opened full screen and windowed; the bench's host
// answers the app's fullscreen requests on the window channel, by the hosts' protocol.

#include "support/root_view_bench.h"

#include "core/services/fullscreen_service.h"
#include "core/services/socket_service.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "injections/service_locator.h"

#include "ticket_routes.h"
#include "ticket_store.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QSet>

#include <gtest/gtest.h>

namespace kds::test {
namespace {

using backoffice::TicketStore;

bool isTakeAway(const QString& service) {
    return service.endsWith(QLatin1StringView("TAKE AWAY"));
}

class CustomerDisplayUi : public ::testing::TestWithParam<BoardStart> {
protected:
    void SetUp() override { ASSERT_TRUE(m_bench.startOnBoard(GetParam())); }

    [[nodiscard]] HostWindow& window() { return m_bench.hostWindow(); }

    // The app menu's fullscreen entry: the label it shows, then a tap on it.
    QString fullscreenEntryLabel() {
        if (!m_bench.click(QStringLiteral("appMenuButton"))
            || !m_bench.waitForVisible(QStringLiteral("appMenuEntry:fullscreen"))) {
            return {};
        }
        return m_bench.text(QStringLiteral("appMenuEntryLabel"),
                            m_bench.find(QStringLiteral("appMenuEntry:fullscreen")));
    }
    bool chooseFullscreenEntry() {
        return m_bench.click(QStringLiteral("appMenuEntry:fullscreen"))
               && m_bench.waitUntil([&] { return !m_bench.isVisible(QStringLiteral("appMenu")); });
    }

    // Through the app menu and the service dialog, with only the services of these labels
    // ticked ("Dine In", "Take Away", ...; empty keeps every box as the dialog offers it).
    bool openCustomerDisplay(const QSet<QString>& keep = {}) {
        if (!m_bench.click(QStringLiteral("appMenuButton"))
            || !m_bench.waitForVisible(QStringLiteral("appMenuEntry:customerPage"))
            || !m_bench.click(QStringLiteral("appMenuEntry:customerPage"))
            || !m_bench.waitForVisible(QStringLiteral("serviceFilterTile_0"))) {
            return false;
        }
        // Each round ticks or clears the boxes that differ, until none does (the tiles are
        // drawn again after every tap, and once more when the fetched services arrive).
        if (!keep.isEmpty() && !m_bench.waitUntil([&] {
                bool asWanted = true;
                for (int i = 0; QQuickItem* tile = m_bench.find(QStringLiteral("serviceFilterTile_%1").arg(i)); ++i) {
                    const QString label = tile->property("modelData").toMap().value(QStringLiteral("label")).toString();
                    if (tile->property("ticked").toBool() != keep.contains(label)) {
                        asWanted = false;
                        m_bench.click(tile);
                        break;
                    }
                }
                return asWanted;
            })) {
            return false;
        }
        if (!m_bench.click(QStringLiteral("serviceFilterShow"))
            || !m_bench.waitForVisible(QStringLiteral("customerPage"))) {
            return false;
        }
        // The closed dialog's popup, which would take the page's taps, goes with the deferred
        // deletions; a nested wait does not run them by itself.
        return m_bench.waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !m_bench.isVisible(QStringLiteral("serviceFilterContent"));
        });
    }

    // The numbers the panel shows, in its order.
    [[nodiscard]] QStringList panelTexts(const QString& panel) const {
        QStringList texts;
        QQuickItem* scope = m_bench.find(panel);
        if (scope != nullptr) {
            collectCells(scope, texts);
        }
        return texts;
    }

    // What the display shows for each open ticket on the board (not held, not void), by id;
    // startedOnly: of those the kitchen has started.
    [[nodiscard]] static QHash<qint64, QString> shownTextOfOpenTickets(bool startedOnly = false) {
        QHash<qint64, QString> texts;
        const OrderState state = serviceLocator().get<OrderBloc>()->state();
        const OrderLoaded* board = loadedBoard(state);
        if (board == nullptr) {
            return texts;
        }
        for (const OrderEntity& ticket : board->loadedInitialOrders()) {
            if (ticket->status != OrderStatus::hold && ticket->status != OrderStatus::voided
                && ticket->status != OrderStatus::voidNoticed && (!startedOnly || ticket->preparing)) {
                texts.insert(ticket->id.value_or(-1), ticket.getUniqueIndentifier(true, false));
            }
        }
        return texts;
    }

    RootViewBench m_bench;

private:
    static void collectCells(QQuickItem* scope, QStringList& texts) {
        for (QQuickItem* child : scope->childItems()) {
            if (child->objectName() == QLatin1StringView("customerCell") && child->isVisible()) {
                texts.append(child->property("text").toString());
            }
            collectCells(child, texts);
        }
    }
};

TEST_P(CustomerDisplayUi, TakeAwayOnlyShowsOnlyTheTakeAwayOrders) {
    const TicketStore& store = m_bench.backOffice().tickets();
    QSet<QString> takeAway;
    QSet<QString> others;
    const QHash<qint64, QString> shown = shownTextOfOpenTickets();
    for (auto open = shown.cbegin(); open != shown.cend(); ++open) {
        const backoffice::StoredTicket* ticket = store.ticket(open.key());
        ASSERT_NE(ticket, nullptr) << open.key();
        (isTakeAway(ticket->service) ? takeAway : others).insert(open.value());
    }
    ASSERT_FALSE(takeAway.isEmpty());
    ASSERT_FALSE(others.isEmpty());

    ASSERT_TRUE(openCustomerDisplay({QStringLiteral("Take Away")}));
    ASSERT_TRUE(m_bench.waitUntil([&] { return !panelTexts(QStringLiteral("customerPrepPanel")).isEmpty(); }));
    const QStringList preparing = panelTexts(QStringLiteral("customerPrepPanel"));
    for (const QString& text : preparing) {
        EXPECT_TRUE(takeAway.contains(text)) << text.toStdString();
        EXPECT_FALSE(others.contains(text)) << text.toStdString();
    }
    EXPECT_EQ(QSet<QString>(preparing.begin(), preparing.end()), takeAway);
}

TEST_P(CustomerDisplayUi, ATicketTheKitchenFinishesMovesToReadyToCollect) {
    ASSERT_TRUE(m_bench.waitUntil([] { return SocketService::shared().state() == SocketConnectionState::live; }));
    ASSERT_TRUE(openCustomerDisplay());
    ASSERT_TRUE(m_bench.waitUntil([&] { return !panelTexts(QStringLiteral("customerPrepPanel")).isEmpty(); }));

    // The first order in preparation that the kitchen has started is finished at the back
    // office, which pushes it. (The history keeps the tickets started within its window.)
    TicketStore& store = m_bench.backOffice().tickets();
    const QHash<qint64, QString> started = shownTextOfOpenTickets(true);
    QString first;
    for (const QString& text : panelTexts(QStringLiteral("customerPrepPanel"))) {
        if (started.key(text, -1) != -1) {
            first = text;
            break;
        }
    }
    const qint64 finished = started.key(first, -1);
    ASSERT_NE(finished, -1);
    (void)store.markTickets({finished}, backoffice::TicketStage::done, false);
    ASSERT_GT(m_bench.backOffice().ticketFeed().publish({finished}), 0);

    EXPECT_TRUE(m_bench.waitUntil([&] {
        return panelTexts(QStringLiteral("customerReadyPanel")).contains(first)
               && !panelTexts(QStringLiteral("customerPrepPanel")).contains(first);
    }));
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("customerReadyEmpty")));
}

TEST_P(CustomerDisplayUi, ExitShowsTheBoardInTheWindowItHad) {
    // First in the window as the host opened it, then in the other state, switched by the
    // menu's entry.
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched by the menu" : "as the host opened it");
        if (switched) {
            const bool before = window().isFullscreen();
            ASSERT_FALSE(fullscreenEntryLabel().isEmpty());
            ASSERT_TRUE(chooseFullscreenEntry());
            ASSERT_TRUE(m_bench.waitUntil([&] { return window().isFullscreen() != before; }));
        }
        const bool fullscreenBefore = window().isFullscreen();
        ASSERT_TRUE(
            m_bench.waitUntil([&] { return FullscreenController::instance().isFullscreen() == fullscreenBefore; }));
        const int changesBefore = window().changes();
        ASSERT_TRUE(openCustomerDisplay());
        EXPECT_TRUE(m_bench.waitUntil([&] { return window().isFullscreen(); }));

        ASSERT_TRUE(m_bench.click(QStringLiteral("customerExit")));
        ASSERT_TRUE(m_bench.waitUntil([&] { return m_bench.shownPages() == QStringList{"dashboard"}; }));
        EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("boardArea")));
        EXPECT_TRUE(m_bench.waitUntil([&] {
            return window().isFullscreen() == fullscreenBefore
                   && FullscreenController::instance().isFullscreen() == fullscreenBefore;
        })) << window().isFullscreen();
        // Windowed: in and out again; already full screen: the window was left alone.
        EXPECT_EQ(window().changes() - changesBefore, fullscreenBefore ? 0 : 2);
    }
}

TEST_P(CustomerDisplayUi, TheMenusFullscreenEntrySaysWhatTheWindowIsAndSwitchesIt) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const bool fullscreen = window().isFullscreen();
        EXPECT_EQ(fullscreenEntryLabel(),
                  fullscreen ? QStringLiteral("Exit Fullscreen") : QStringLiteral("Fullscreen"));
        ASSERT_TRUE(chooseFullscreenEntry());
        EXPECT_TRUE(m_bench.waitUntil([&] {
            return window().isFullscreen() == !fullscreen
                   && FullscreenController::instance().isFullscreen() == !fullscreen;
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStart, CustomerDisplayUi, ::testing::ValuesIn(everyBoardStart()), boardStartName);

}  // namespace
}  // namespace kds::test
