// The bottom bar's action row as a cook uses it after signing in: the real start-up and
// root view, the real QML drawn offscreen, the local back office on loopback. A tap on a
// card's header selects the ticket's lines, a double tap the ticket itself; the row's
// buttons act on them, and the back office's own store tells whether the action arrived.

#include "dashboard_actions_ui_fixture.h"

#include "core/services/offline_request_queue.h"
#include "core/theme/app_color.h"

#include "ticket_samples.h"

#include <gtest/gtest.h>

namespace kds::test {
namespace {

TEST_F(DashboardActionsUi, CookOnTheTicketsLinesReachesTheBackOffice) {
    const std::optional<qint64> ticket = signInToAFreshTicket();
    ASSERT_TRUE(ticket.has_value());
    ASSERT_TRUE(selectLines(*ticket));

    ASSERT_TRUE(tap(QStringLiteral("actionButton:COOK")));
    EXPECT_TRUE(m_bench.waitUntil([&] { return storedLinesAll(*ticket, &backoffice::StageStamps::cooking); }));
    EXPECT_TRUE(m_bench.waitUntil([&] { return shownLinesAll(*ticket, OrderItemStatus::cook); }));
    EXPECT_EQ(m_bench.backOffice().requestsTo(QStringLiteral("ticket-item/mark-as-cooking")).size(), 1);
    EXPECT_EQ(OfflineRequestQueue::shared().pendingCount(), 0);
}

TEST_P(DashboardActionsOnEveryStartUi, DetailShowsTheSelectedTicketsItems) {
    const std::optional<qint64> ticket = startOnAFreshTicket(GetParam());
    ASSERT_TRUE(ticket.has_value());
    const OrderEntity shown = *onTheBoard(*ticket);
    ASSERT_TRUE(selectTicket(*ticket));

    ASSERT_TRUE(tap(QStringLiteral("actionButton:DETAIL")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("ticketDetailContent")));
    EXPECT_EQ(m_bench.text(QStringLiteral("ticketDetailTitle")), shown.getUniqueIndentifier());
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("detailItem:0")));
    QSet<QString> expected;
    for (const OrderItemEntity& item : shown->orderItems) {
        expected.insert(item.menuName);
    }
    const QStringList drawn = detailItemNames();
    EXPECT_EQ(QSet<QString>(drawn.cbegin(), drawn.cend()), expected);

    ASSERT_TRUE(tap(QStringLiteral("ticketDetailClose")));
    EXPECT_TRUE(m_bench.waitUntil([&] { return !m_bench.isVisible(QStringLiteral("ticketDetailContent")); }));
}

INSTANTIATE_TEST_SUITE_P(EveryStart, DashboardActionsOnEveryStartUi, ::testing::ValuesIn(everyBoardStart()),
                         boardStartName);

TEST_F(DashboardActionsUi, ReadyWhileTheBackOfficeIsUnreachableIsShownAtOnceAndReplayedWhenItIsBack) {
    const std::optional<qint64> ticket = signInToAFreshTicket();
    ASSERT_TRUE(ticket.has_value());
    ASSERT_TRUE(selectLines(*ticket));

    // Every request the board makes goes unanswered: the connection is dropped.
    for (const char* path : {"ticket-item/mark-as-ready", "ticket/by-order", "ticket/hold", "ticket/history"}) {
        m_bench.backOffice().script({}, QString::fromLatin1(path), FaultScript::dropConnection());
    }
    ASSERT_TRUE(tap(QStringLiteral("actionButton:READY")));

    // Predicted on the board and queued, while the back office has not got it.
    ASSERT_TRUE(m_bench.waitUntil([&] {
        return shownLinesAll(*ticket, OrderItemStatus::ready) && OfflineRequestQueue::shared().pendingCount() == 1;
    }));
    EXPECT_FALSE(storedLinesAll(*ticket, &backoffice::StageStamps::ready));
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("connectionBanner")));

    // The back office answers again; the board's next silent refetch finds it, and the
    // queue goes out before the board takes the server's tickets.
    const auto readySends = [&] {
        return m_bench.backOffice().requestsTo(QStringLiteral("ticket-item/mark-as-ready")).size();
    };
    const auto sendsWhileUnreachable = readySends();
    ASSERT_GE(sendsWhileUnreachable, 1);
    m_bench.backOffice().clearScripts();
    serviceLocator().get<OrderBloc>()->add(OrderInitialFetchEvent::silentRefetch());

    EXPECT_TRUE(m_bench.waitUntil([&] { return storedLinesAll(*ticket, &backoffice::StageStamps::ready); }));
    EXPECT_TRUE(m_bench.waitUntil([] { return OfflineRequestQueue::shared().pendingCount() == 0; }));
    // One replay (the network layer may have tried the dropped send twice).
    EXPECT_EQ(readySends(), sendsWhileUnreachable + 1);
    EXPECT_TRUE(m_bench.waitUntil([&] { return shownLinesAll(*ticket, OrderItemStatus::ready); }));
}

TEST_F(DashboardActionsUi, ADoneLineTappedIntoASelectionOfCookingLinesIsRefusedInTheRedSnackBar) {
    store().clear();
    const std::optional<qint64> cooking = backoffice::addArrivingTicket(store(), 1);
    const std::optional<qint64> other = backoffice::addArrivingTicket(store(), 2);
    ASSERT_TRUE(cooking && other);
    const qint64 first = store().ticket(*cooking)->items.at(0).id;
    const qint64 second = store().ticket(*cooking)->items.at(1).id;
    const qint64 done = store().ticket(*other)->items.at(0).id;
    ASSERT_TRUE(store().markItems({first, second}, backoffice::TicketStage::cook, false));
    ASSERT_TRUE(store().markItems({done}, backoffice::TicketStage::done, false));
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("cardHeader:") + cardKeyOf(*other)));

    ASSERT_TRUE(tapLine(*cooking, first));
    ASSERT_TRUE(m_bench.waitUntil([] { return selectedLines() == 1; }));
    ASSERT_TRUE(tapLine(*cooking, second));
    ASSERT_TRUE(m_bench.waitUntil([] { return selectedLines() == 2; }));
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("snackBar")));

    ASSERT_TRUE(tapLine(*other, done));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("snackBar")));
    EXPECT_EQ(m_bench.text(QStringLiteral("snackBarText")),
              QStringLiteral("These statuses can't be selected together."));
    EXPECT_EQ(m_bench.find(QStringLiteral("snackBar"))->property("color").value<QColor>(), AppColor::redColor());
    EXPECT_EQ(selectedLines(), 2);
}

}  // namespace
}  // namespace kds::test
