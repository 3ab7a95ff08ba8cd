// The offline session saver on fake time: the one pending save after a loaded board, save
// now, the save before logout and cancelling.

#include "session_test_support.h"

#include "shared/utils/offline_session_saver.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_scheduler.h"
#include "support/local_time_zone.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using test::runTask;

class OfflineSessionSaverTest : public ::testing::Test {
protected:
    // The tokens are seeded because the saver takes them from the preferences. State and board are
    // passed as functions reading the members, so a test may change m_session after this point and
    // the saver sees the change when it saves.
    void SetUp() override {
        m_preferences->seed("accessToken", QStringLiteral("at-live"));
        m_preferences->seed("refreshToken", QStringLiteral("rt-live"));
        OfflineSessionSaver::Dependencies dependencies;
        dependencies.store = m_store;
        dependencies.state = [this] { return m_session; };
        dependencies.board = [this] { return m_board; };
        dependencies.scheduler = m_scheduler;
        dependencies.clock = m_clock;
        dependencies.preferences = m_preferences;
        dependencies.reportFailure = [this](const QString& message) { m_told.append(message); };
        m_saver = std::make_unique<OfflineSessionSaver>(std::move(dependencies));
    }

    // The division rounds a single stray write down to 0, which is why the tests that must see no
    // write at all compare writeCount itself.
    [[nodiscard]] int sessionWrites() const {
        // Each save writes the session document and the index.
        return m_storage->writeCount / 2;
    }

    // Unwraps the finished task; the optional that remains is empty when nothing was saved for
    // this user and branch.
    std::optional<OfflineSession> saved() { return *runTask(m_store->loadSession("anna", "3")); }

    // Pins the local zone, since savedAt is compared as local time.
    test::ScopedLocalTimeZone m_zone{"Australia/Melbourne"};
    // One clock serves the saver and the scheduler, so advancing the scheduler also moves the time
    // a save is stamped with. It is declared before the scheduler, which takes a raw pointer to
    // it.
    std::shared_ptr<test::FakeClock> m_clock = std::make_shared<test::FakeClock>(DateTime::utc(2024, 3, 5, 1));
    std::shared_ptr<test::FakeScheduler> m_scheduler = std::make_shared<test::FakeScheduler>(m_clock.get());
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
    std::shared_ptr<test::MemoryOfflineSessionStorage> m_storage =
        std::make_shared<test::MemoryOfflineSessionStorage>();
    // No board codec is needed, because no test here sets m_board.
    std::shared_ptr<OfflineSessionStore> m_store =
        std::make_shared<OfflineSessionStore>(OfflineSessionStore::kIterations, m_storage, nullptr, m_preferences);
    UserInformationState m_session = test::sampleSession();
    std::optional<OfflineBoard> m_board;
    QStringList m_told;
    // Declared last and so destroyed first, while the members its functions read still exist.
    std::unique_ptr<OfflineSessionSaver> m_saver;
};

// A full disk: the person is told once, not at every save while it stays full; once a save
// has gone through, the next refusal is told again.
TEST_F(OfflineSessionSaverTest, ASaveTheDiskRefusesIsToldOnceUntilASaveGoesThrough) {
    // Three timed saves, one immediate save and one with a given session are all refused, yet
    // m_told gets a single message.
    m_storage->refusing = true;
    for (int i = 0; i < 3; ++i) {
        m_saver->scheduleSave();
        m_scheduler->advance(OfflineSessionSaver::kDefaultIntervalMs);
    }
    runTask(m_saver->saveNow());
    const auto refused = runTask(m_saver->save(test::sampleSession()));
    ASSERT_TRUE(refused);
    // The caller of save still receives the error, even when the person has already been told.
    EXPECT_EQ(*refused, Result<void>(std::unexpected(OfflineSessionStore::notStored())));
    EXPECT_EQ(m_told, QStringList{OfflineSessionSaver::kNotSavedMessage});
    EXPECT_EQ(m_told.first(), QStringLiteral("The board could not be saved on this device for offline use: the disk "
                                             "is full or not writable."));

    m_storage->refusing = false;
    // The successful save ends the silence, so the refusal after it adds the second message.
    runTask(m_saver->saveNow());
    EXPECT_TRUE(saved());
    m_storage->refusing = true;
    runTask(m_saver->saveNow());
    EXPECT_EQ(m_told.size(), 2);
}

TEST_F(OfflineSessionSaverTest, LoadedBoardsWithinTheIntervalLeadToOneSaveTenSecondsAfterTheFirst) {
    // The calls come at 0, 300 and so on up to 2700 ms, and the loop ends at 3000 ms. The interval
    // counts from the first call; if each call restarted it, the save would come at 12700 ms.
    for (int i = 0; i < 10; ++i) {
        m_saver->scheduleSave();
        m_scheduler->advance(300);
    }
    EXPECT_EQ(sessionWrites(), 0);
    EXPECT_TRUE(m_saver->isSavePending());

    m_scheduler->advance(6999);  // 9999 ms after the first
    EXPECT_EQ(sessionWrites(), 0);
    m_scheduler->advance(1);
    EXPECT_EQ(sessionWrites(), 1);
    EXPECT_FALSE(m_saver->isSavePending());

    const std::optional<OfflineSession> session = saved();
    ASSERT_TRUE(session);
    // 3000 + 6999 + 1 ms have passed since 01:00:00 UTC, so the save is stamped 01:00:10.
    EXPECT_EQ(session->savedAt, DateTime::utc(2024, 3, 5, 1, 0, 10).toLocal());
    EXPECT_EQ(session->accessToken, QStringLiteral("at-live"));
    EXPECT_EQ(session->refreshToken, QStringLiteral("rt-live"));
    EXPECT_EQ(session->userInformation, test::sampleSession());

    // A later board starts the next interval.
    m_saver->scheduleSave();
    m_scheduler->advance(10000);
    EXPECT_EQ(sessionWrites(), 2);
}

// Being signed out is checked when the save runs, for the immediate save and the timed one alike.
TEST_F(OfflineSessionSaverTest, SaveNowWhileSignedOutWritesNothing) {
    m_session = UserInformationNotDefinedState{};
    runTask(m_saver->saveNow());
    m_saver->scheduleSave();
    m_scheduler->advance(10000);
    EXPECT_EQ(m_storage->writeCount, 0);
}

TEST_F(OfflineSessionSaverTest, SaveNowSavesAtOnceAndClearsThePendingSave) {
    m_saver->scheduleSave();
    m_scheduler->advance(4000);
    // The immediate save at 4 s replaces the one due at 10 s, so the count is still 1 at 24 s.
    runTask(m_saver->saveNow());
    EXPECT_EQ(sessionWrites(), 1);
    EXPECT_FALSE(m_saver->isSavePending());
    m_scheduler->advance(20000);
    EXPECT_EQ(sessionWrites(), 1);
}

TEST_F(OfflineSessionSaverTest, SaveBeforeLogoutUsesTheGivenSession) {
    // The state is already signed out, as it may be during logout, so the data can come only from
    // the argument. Clearing the notes makes it differ from the plain sample.
    m_session = UserInformationNotDefinedState{};
    UserInformationDefinedState ending = test::sampleSession();
    ending.notes.clear();
    auto result = runTask(m_saver->save(ending));
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ(saved()->userInformation, ending);
}

TEST_F(OfflineSessionSaverTest, CancelledSaveNeverRuns) {
    m_saver->scheduleSave();
    m_scheduler->advance(5000);
    m_saver->cancelScheduled();
    m_scheduler->advance(60000);
    EXPECT_EQ(m_storage->writeCount, 0);
    // The timer is taken out of the scheduler, not left to fire without effect.
    EXPECT_EQ(m_scheduler->pendingCount(), 0);
}

TEST_F(OfflineSessionSaverTest, SaverGoneBeforeItsTimerFiresIsHarmless) {
    m_saver->scheduleSave();
    // The timer is still pending when the saver is destroyed, and advancing past its due time must
    // not reach the destroyed object.
    m_saver.reset();
    m_scheduler->advance(10000);
    EXPECT_EQ(m_storage->writeCount, 0);
}

}  // namespace
}  // namespace kds
