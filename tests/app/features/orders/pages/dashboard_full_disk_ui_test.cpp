// A full disk under the data folder while the back office is unreachable, over the real
// start-up and root view with the real QML drawn offscreen: a cook's change cannot be kept on
// the device, and the screen says so at once instead of calling it saved. A program of its
// own: the disk must be under every SQLite file the process opens.

#include "dashboard_actions_ui_fixture.h"

#include "core/services/offline_request_queue.h"
#include "core/widgets/snack_bar_service.h"
#include "shared/utils/offline_session_saver.h"
#include "support/faulty_disk.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

namespace kds::test {
namespace {

class DashboardFullDiskUi : public DashboardActionsUi {
protected:
    // Under every SQLite file from before start-up on, for the rest of the program: the
    // queue, made once for the process, keeps its connection to the end.
    static FaultyDisk& disk()
    {
        static auto* const faulty = new FaultyDisk();
        return *faulty;
    }

    DashboardFullDiskUi() { disk(); }
    void TearDown() override { disk().setFull(false, m_bench.dataPath()); }

    [[nodiscard]] bool snackBarSays(const QString& text)
    {
        return m_bench.waitUntil([&] {
            return m_bench.isVisible(QStringLiteral("snackBar")) && m_bench.text(QStringLiteral("snackBarText")) == text;
        });
    }
    [[nodiscard]] QString bannerText() const
    {
        return m_bench.text(QStringLiteral("notificationBannerText"), m_bench.find(QStringLiteral("connectionBanner")));
    }
};

TEST_F(DashboardFullDiskUi, AChangeTheDiskRefusesIsToldAtOnceAndNeverCalledSaved)
{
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

}  // namespace
}  // namespace kds::test
