// A full disk under the data folder, over the real start-up and root view with the real QML
// drawn offscreen: a cook's change made while the back office is unreachable, or the tokens
// of a renewed sign-in, cannot be kept on the device, and the screen says so at once instead
// of calling it saved. A program of its own: the disk must be under every SQLite file the
// process opens.

#include "dashboard_actions_ui_fixture.h"

#include "core/interceptors/access_token_refresher_interceptor.h"
#include "core/services/offline_request_queue.h"
#include "core/widgets/snack_bar_service.h"
#include "shared/utils/offline_session_saver.h"
#include "support/faulty_disk.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds::test {
namespace {

class DashboardFullDiskUi : public DashboardActionsUi {
protected:
    // Under every SQLite file from before start-up on, for the rest of the program: the
    // queue, made once for the process, keeps its connection to the end.
    static FaultyDisk& disk() {
        static auto* const faulty = new FaultyDisk();
        return *faulty;
    }

    DashboardFullDiskUi() { disk(); }
    void TearDown() override { disk().setFull(false, m_bench.dataPath()); }

    [[nodiscard]] bool snackBarSays(const QString& text) {
        return m_bench.waitUntil([&] {
            return m_bench.isVisible(QStringLiteral("snackBar"))
                   && m_bench.text(QStringLiteral("snackBarText")) == text;
        });
    }
    // Every text the floating snack bar shows from now on, as drawn at the moment it shows:
    // it goes again after two seconds, which a slow machine may spend before a poll looks.
    [[nodiscard]] std::shared_ptr<QStringList> recordSnackBar() {
        auto shown = std::make_shared<QStringList>();
        QObject::connect(&SnackBarService::shared(), &SnackBarService::currentChanged, m_bench.view(), [this, shown] {
            if (m_bench.isVisible(QStringLiteral("snackBar"))) {
                shown->append(m_bench.text(QStringLiteral("snackBarText")));
            }
        });
        return shown;
    }
    [[nodiscard]] QString bannerText() const {
        return m_bench.text(QStringLiteral("notificationBannerText"), m_bench.find(QStringLiteral("connectionBanner")));
    }
};

TEST_F(DashboardFullDiskUi, AChangeTheDiskRefusesIsToldAtOnceAndNeverCalledSaved) {
    const std::optional<qint64> ticket = signInToAFreshTicket();
    ASSERT_TRUE(ticket.has_value());
    ASSERT_TRUE(selectLines(*ticket));
    const auto saver = serviceLocator().get<OfflineSessionSaver>();
    // The session is saved when the test says, below.
    saver->cancelScheduled();
    for (const char* path : {"ticket-item/mark-as-ready", "ticket/by-order", "ticket/hold", "ticket/history"}) {
        m_bench.backOffice().script({}, QString::fromLatin1(path), FaultScript::dropConnection());
    }
    disk().setFull(true, m_bench.dataPath());
    ASSERT_TRUE(tap(QStringLiteral("actionButton:READY")));

    EXPECT_TRUE(snackBarSays(
        QStringLiteral("The change could not be saved on this device: the disk is full or not writable.")));
    // Still shown and still to be sent.
    EXPECT_TRUE(m_bench.waitUntil([&] { return shownLinesAll(*ticket, OrderItemStatus::ready); }));
    EXPECT_EQ(OfflineRequestQueue::shared().pendingCount(), 1);
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("connectionBanner")));
    EXPECT_TRUE(m_bench.waitUntil([&] {
        return bannerText().endsWith(
            QStringLiteral("1 change could not be saved on this device — the disk is full or not writable."));
    })) << bannerText().toStdString();
    EXPECT_FALSE(bannerText().contains(QStringLiteral("saved —"))) << bannerText().toStdString();

    // The session saved for offline use is refused too: told once, not at every save.
    runTask(saver->saveNow());
    EXPECT_TRUE(snackBarSays(OfflineSessionSaver::kNotSavedMessage));
    SnackBarService::shared().hideCurrent();
    runTask(saver->saveNow());
    processPostedEvents();
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("snackBar")));
}

// The server renews the sign-in while the disk is full: the new tokens cannot be kept (with a
// server that replaces its refresh tokens, the session ends at the next renewal), and the
// cook is told why, once.
TEST_F(DashboardFullDiskUi, RenewedTokensTheDiskRefusesAreToldOnce) {
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("boardArea")));
    // Once the socket's going live has brought its refetch, the board fetches only when asked.
    const auto fetches = [&] { return m_bench.backOffice().requestsTo(QStringLiteral("ticket/by-order")).size(); };
    ASSERT_TRUE(m_bench.waitUntil([&] {
        return SocketService::shared().state() == SocketConnectionState::live && fetches() >= 2
               && !serviceLocator().get<OrderBloc>()->isFetching();
    }));
    const auto refreshes = [&] { return m_bench.backOffice().requestsTo(QStringLiteral("auth/refresh")).size(); };
    const auto turnedAway = [&] {
        m_bench.backOffice().script(
            "GET", QStringLiteral("ticket/by-order"),
            FaultScript::answer(401, R"({"status":"ERROR","message":"Unauthenticated"})").once());
    };
    disk().setFull(true, m_bench.dataPath());
    // The session's save for offline use, refused as well, has a snack bar of its own: told
    // first, it says nothing more while the disk stays full.
    runTask(serviceLocator().get<OfflineSessionSaver>()->saveNow());
    ASSERT_TRUE(snackBarSays(OfflineSessionSaver::kNotSavedMessage));
    SnackBarService::shared().hideCurrent();

    const std::shared_ptr<const QStringList> shown = recordSnackBar();
    turnedAway();
    ASSERT_TRUE(m_bench.click(QStringLiteral("refreshButton")));
    EXPECT_TRUE(m_bench.waitUntil([&] { return shown->contains(TokenRefresher::kNotSavedMessage); }))
        << shown->join(u'|').toStdString();
    EXPECT_EQ(refreshes(), 1);

    // A server that keeps its refresh tokens renews again: refused as well, but not told again.
    SnackBarService::shared().hideCurrent();
    m_bench.backOffice().script(
        "POST", QStringLiteral("auth/refresh"),
        FaultScript::answer(200, R"({"status":"SUCCESS","message":"Token refreshed",)"
                                 R"("result":{"access_token":"at-kept","refresh_token":"rt-kept"}})"));
    turnedAway();
    ASSERT_TRUE(m_bench.click(QStringLiteral("refreshButton")));
    ASSERT_TRUE(
        m_bench.waitUntil([&] { return refreshes() == 2 && !serviceLocator().get<OrderBloc>()->isFetching(); }));
    processPostedEvents();
    EXPECT_EQ(shown->count(TokenRefresher::kNotSavedMessage), 1) << shown->join(u'|').toStdString();
}

}  // namespace
}  // namespace kds::test
