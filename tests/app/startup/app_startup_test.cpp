#include "app_startup.h"

#include "core/constants/app_environment.h"
#include "core/services/local_hive_service.h"
#include "core/services/persisted_state_storage.h"
#include "core/services/shared_preferences_service.h"
#include "injections/injection_container.h"

#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kds {
namespace {

// Start-up on real storage files in a temporary application-support folder, with an
// assets folder the test fills.
class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_support.isValid() && m_assets.isValid());
        InjectionContainer::resetForTesting();
        LocalHiveService::setInstance(std::make_shared<SqliteLocalHiveService>(m_support.path()));
        SharedPreferencesService::setInstance(std::make_shared<SqliteSharedPreferencesService>(m_support.path()));
        PersistedStateStorage::setInstance(std::make_shared<SqlitePersistedStateStorage>(m_support.path()));
    }

    void TearDown() override
    {
        LocalHiveService::setInstance(nullptr);
        SharedPreferencesService::setInstance(nullptr);
        PersistedStateStorage::setInstance(nullptr);
        InjectionContainer::resetForTesting();
    }

    void writeEnv(const QByteArray& content)
    {
        QFile file(QDir(m_assets.path()).filePath(".env"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    StartupOutcome start()
    {
        StartupOptions options;
        options.assetsPath = m_assets.path();
        options.runRootView = [this] { ++m_rootViews; };
        auto outcome = test::runTask(runStartup(std::move(options)));
        return outcome.value_or(StartupOutcome{false, "test", "start-up never finished"});
    }

    QTemporaryDir m_support;
    QTemporaryDir m_assets;
    int m_rootViews = 0;
};

TEST_F(AppStartupTest, StopsAfterStorageAndContainerWhenTheEnvironmentFileIsMissingOrEmpty)
{
    for (const bool writeEmpty : {false, true}) {
        SCOPED_TRACE(writeEmpty ? "empty file" : "missing file");
        TearDown();
        SetUp();
        if (writeEmpty) {
            writeEnv("\n# nothing set\n");
        }
        const StartupOutcome outcome = start();
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failedStep, "environment file");
        EXPECT_TRUE(outcome.message.contains(".env")) << outcome.message.toStdString();
        EXPECT_EQ(m_rootViews, 0);
        // The steps before it ran: box storage is open, the container is filled.
        EXPECT_TRUE(QDir(m_support.path()).exists("hive"));
        EXPECT_THROW(InjectionContainer::setupContainer(), std::logic_error);
        // The steps after it did not: preferences were never opened.
        EXPECT_FALSE(SharedPreferencesService::instance().isOpen());
    }
}

TEST_F(AppStartupTest, RunsEveryStepAndThenTheRootViewOnce)
{
    writeEnv("PRODUCTION_URL=http://127.0.0.1:9/api/\nDEVICE_APP=kds\nSENTRY_URL=\n");
    const StartupOutcome outcome = start();
    EXPECT_TRUE(outcome.completed) << outcome.message.toStdString();
    EXPECT_EQ(m_rootViews, 1);
    EXPECT_EQ(AppEnvironment::sharedInstance()->productionUrl(), "http://127.0.0.1:9/api/");
    EXPECT_TRUE(SharedPreferencesService::instance().isOpen());
    EXPECT_TRUE(PersistedStateStorage::instance().isOpen());
}

} // namespace
} // namespace kds
