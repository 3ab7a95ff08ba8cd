#include "core/services/persisted_state_storage.h"

#include "storage_test_support.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

using test::runTask;

const QString sessionKey = QStringLiteral("UserInformationCubit");

class PersistedStateStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::unique_ptr<SqlitePersistedStateStorage> openStorage() {
        auto storage = std::make_unique<SqlitePersistedStateStorage>(m_dir.path());
        EXPECT_TRUE(runTask(storage->init()));
        return storage;
    }

    static bool succeeded(std::optional<Result<void>> outcome) { return outcome && outcome->has_value(); }

    QTemporaryDir m_dir;
};

TEST_F(PersistedStateStorageTest, DocumentsSurviveARestartAndGoWithRemoveAndClear) {
    const QByteArray session = R"({"user":{"name":"ana"},"branch":{"id":3,"time_zone":"Europe/Oslo"}})";
    {
        auto storage = openStorage();
        EXPECT_TRUE(succeeded(runTask(storage->write(sessionKey, session))));
        EXPECT_TRUE(succeeded(runTask(storage->write("SecondHolder", "[1,2.0,null]"))));
        EXPECT_TRUE(succeeded(runTask(storage->write("Gone", "{}"))));
        EXPECT_TRUE(succeeded(runTask(storage->remove("Gone"))));
        EXPECT_EQ(storage->read(sessionKey), session);
        EXPECT_EQ(storage->read("Gone"), std::nullopt);
    }
    auto storage = openStorage();
    EXPECT_EQ(storage->read(sessionKey), session);
    EXPECT_EQ(storage->read("SecondHolder"), QByteArray("[1,2.0,null]"));
    EXPECT_EQ(storage->read("Gone"), std::nullopt);

    EXPECT_TRUE(succeeded(runTask(storage->clear())));
    EXPECT_EQ(storage->read(sessionKey), std::nullopt);
    auto reopened = openStorage();
    EXPECT_EQ(reopened->read(sessionKey), std::nullopt);
    EXPECT_EQ(reopened->read("SecondHolder"), std::nullopt);
}

TEST_F(PersistedStateStorageTest, RefusesWhatIsNotJsonAndEverythingBeforeInit) {
    SqlitePersistedStateStorage storage(m_dir.path());
    EXPECT_EQ(storage.read(sessionKey), std::nullopt);
    EXPECT_FALSE(succeeded(runTask(storage.write(sessionKey, "{}"))));
    EXPECT_FALSE(succeeded(runTask(storage.clear())));

    ASSERT_TRUE(runTask(storage.init()));
    EXPECT_EQ(storage.read(sessionKey), std::nullopt);
    const auto refused = runTask(storage.write(sessionKey, "{\"user\":"));
    ASSERT_TRUE(refused);
    ASSERT_FALSE(refused->has_value());
    EXPECT_EQ(refused->error().message, QStringLiteral("The state \"UserInformationCubit\" is not JSON"));
    EXPECT_EQ(storage.read(sessionKey), std::nullopt);
}

TEST_F(PersistedStateStorageTest, AWriteTheDiskRefusesIsReportedAndNotKept) {
    auto storage = openStorage();
    ASSERT_TRUE(succeeded(runTask(storage->write(sessionKey, "{\"v\":1}"))));
    test::refuseWrites(QDir::fromNativeSeparators(storage->filePath()), "persisted_state");

    test::LogCapture log;
    const auto written = runTask(storage->write(sessionKey, "{\"v\":2}"));
    ASSERT_TRUE(written);
    ASSERT_FALSE(written->has_value());
    EXPECT_TRUE(written->error().message.contains("disk refused"));
    EXPECT_FALSE(succeeded(runTask(storage->remove(sessionKey))));
    EXPECT_FALSE(succeeded(runTask(storage->clear())));
    EXPECT_TRUE(log.contains(QStringLiteral("State \"UserInformationCubit\" not stored")));
    EXPECT_TRUE(log.contains(QStringLiteral("Persisted state not cleared")));
    EXPECT_EQ(storage->read(sessionKey), QByteArray("{\"v\":1}"));
}

TEST_F(PersistedStateStorageTest, FileIsPrivateAndItsWorkRunsOffTheCallingThread) {
    SqlitePersistedStateStorage storage(m_dir.path());
    QMutex mutex;
    QList<QThread*> threads;
    storage.setFileWorkObserver([&]() {
        const QMutexLocker lock(&mutex);
        threads.append(QThread::currentThread());
    });
    ASSERT_TRUE(runTask(storage.init()));
    ASSERT_TRUE(succeeded(runTask(storage.write(sessionKey, "{}"))));

    const QString file = QDir::fromNativeSeparators(storage.filePath());
    EXPECT_EQ(file, QDir(m_dir.path()).filePath("persisted_state.sqlite3"));
    EXPECT_EQ(test::permissionsOf(file), QFile::ReadOwner | QFile::WriteOwner);

    const QMutexLocker lock(&mutex);
    ASSERT_EQ(threads.size(), 2);
    for (QThread* thread : threads) {
        EXPECT_NE(thread, QThread::currentThread());
    }
}

}  // namespace
}  // namespace kds
