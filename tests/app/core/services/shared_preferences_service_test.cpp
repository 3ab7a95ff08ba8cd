#include "core/json/json.h"
#include "core/services/preferences_encryption_key_store.h"
#include "core/services/shared_preferences_service.h"

#include "storage_test_support.h"
#include "support/fake_preferences.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kds {
namespace {

using test::runTask;

// Writes as the services that use the store make them: inside a coroutine, with the key
// and the value built in the call.
QCoro::Task<bool> rememberSignIn(SharedPreferencesService* prefs) {
    auto email = co_await prefs->setValue("savedEmail", "cook@example.com");
    auto flag = co_await prefs->setValue(QStringLiteral("isLoggedIn"), true);
    auto branch = co_await prefs->setValue("selectedBranch", PreferenceJson{QByteArrayLiteral(R"({"id":3})")});
    co_return email.has_value() && flag.has_value() && branch.has_value();
}

class SharedPreferencesServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::unique_ptr<SqliteSharedPreferencesService> openPreferences() {
        auto prefs = std::make_unique<SqliteSharedPreferencesService>(m_dir.path());
        EXPECT_TRUE(runTask(prefs->init()));
        return prefs;
    }

    template <typename T>
    static bool set(SharedPreferencesService& prefs, const QString& key, const T& value) {
        const auto written = runTask(prefs.setValue(key, value));
        return written && written->has_value();
    }

    QTemporaryDir m_dir;
};

// What each kind of value is stored as, and how it reads back: right after the write and
// after the store is opened again on the same file.
TEST_F(SharedPreferencesServiceTest, EachKindIsStoredAsTheTableSaysAndSurvivesARestart) {
    {
        auto prefs = openPreferences();
        ASSERT_TRUE(set(*prefs, "text", QStringLiteral("tok\u00e9n")));
        ASSERT_TRUE(set(*prefs, "literal", "plain"));
        ASSERT_TRUE(set(*prefs, "real", 1.25));
        ASSERT_TRUE(set(*prefs, "whole real", 2.0));
        ASSERT_TRUE(set(*prefs, "truth", true));
        ASSERT_TRUE(set(*prefs, "integer", 5));
        ASSERT_TRUE(set(*prefs, "texts", QStringList{"a", "b"}));
        ASSERT_TRUE(set(*prefs, "map", PreferenceJson{R"({"id":7,"name":"Main","open":true})"}));
        ASSERT_TRUE(set(*prefs, "null", std::nullopt));
    }
    auto prefs = openPreferences();
    EXPECT_EQ(prefs->getValue<QString>("text"), QStringLiteral("tok\u00e9n"));
    EXPECT_EQ(prefs->getValue<QString>("literal"), QStringLiteral("plain"));
    EXPECT_EQ(prefs->getValue<double>("real"), 1.25);
    EXPECT_EQ(prefs->getValue<double>("whole real"), 2.0);
    EXPECT_EQ(prefs->getValue<bool>("truth"), true);
    // An integer is stored as its JSON text, a text like any other.
    EXPECT_EQ(prefs->getValue<QString>("integer"), QStringLiteral("5"));
    EXPECT_EQ(prefs->storedValue("integer"), PreferenceValue(QStringLiteral("5")));
    EXPECT_EQ(prefs->getValue<QString>("texts"), QStringLiteral(R"(["a","b"])"));

    const auto map = prefs->getValue<PreferenceJson>("map");
    ASSERT_TRUE(map);
    const auto document = parseJson(map->json);
    ASSERT_TRUE(document);
    EXPECT_EQ(readInt(document->root(), "id"), 7);
    EXPECT_EQ(readText(document->root(), "name"), QStringLiteral("Main"));
    EXPECT_EQ(readBool(document->root(), "open"), true);

    // A stored null is present.
    EXPECT_TRUE(prefs->containsKey("null"));
    EXPECT_EQ(prefs->getValue<PreferenceJson>("null"), PreferenceJson{"null"});

    EXPECT_FALSE(prefs->containsKey("missing"));
    EXPECT_EQ(prefs->getValue<QString>("missing"), std::nullopt);
    EXPECT_EQ(prefs->getValue<bool>("missing"), std::nullopt);
}

TEST_F(SharedPreferencesServiceTest, WritesMadeInsideACoroutineLand) {
    auto prefs = openPreferences();
    EXPECT_EQ(runTask(rememberSignIn(prefs.get())), true);
    EXPECT_EQ(prefs->getValue<QString>("savedEmail"), QStringLiteral("cook@example.com"));
    EXPECT_EQ(prefs->getValue<bool>("isLoggedIn"), true);
    EXPECT_EQ(prefs->getValue<QString>("selectedBranch"), QStringLiteral(R"({"id":3})"));
}

TEST_F(SharedPreferencesServiceTest, ReadingAnotherKindRaises) {
    auto prefs = openPreferences();
    ASSERT_TRUE(set(*prefs, "text", QStringLiteral("1.5")));
    ASSERT_TRUE(set(*prefs, "real", 1.5));
    ASSERT_TRUE(set(*prefs, "truth", false));
    ASSERT_TRUE(set(*prefs, "not json", QStringLiteral("{half")));

    struct Case {
        const char* what;
        std::function<void()> read;
        const char* message;
    };
    const Case cases[] = {
        {"text as real", [&] { (void)prefs->getValue<double>("text"); },
         "Preference \"text\" holds a text, not a real number"},
        {"text as truth", [&] { (void)prefs->getValue<bool>("text"); },
         "Preference \"text\" holds a text, not a truth value"},
        {"real as text", [&] { (void)prefs->getValue<QString>("real"); },
         "Preference \"real\" holds a real number, not a text"},
        {"truth as real", [&] { (void)prefs->getValue<double>("truth"); },
         "Preference \"truth\" holds a truth value, not a real number"},
        {"real as JSON", [&] { (void)prefs->getValue<PreferenceJson>("real"); },
         "Preference \"real\" holds a real number, not a JSON text"},
        {"text that is no JSON", [&] { (void)prefs->getValue<PreferenceJson>("not json"); },
         "Preference \"not json\" holds a text that is not JSON"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const PreferenceTypeError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.what;
        }
    }
    // Writing another kind replaces the kind.
    ASSERT_TRUE(set(*prefs, "text", true));
    EXPECT_EQ(prefs->getValue<bool>("text"), true);
    EXPECT_THROW((void)prefs->getValue<QString>("text"), PreferenceTypeError);
}

TEST_F(SharedPreferencesServiceTest, BeforeInitReadsGiveNothingAndWritesDoNothing) {
    {
        auto prefs = openPreferences();
        ASSERT_TRUE(set(*prefs, "accessToken", QStringLiteral("stored")));
    }
    SqliteSharedPreferencesService prefs(m_dir.path());
    EXPECT_EQ(prefs.getValue<QString>("accessToken"), std::nullopt);
    EXPECT_FALSE(prefs.containsKey("accessToken"));
    {
        test::LogCapture log;
        const auto written = runTask(prefs.setValue("refreshToken", QStringLiteral("secret-value")));
        ASSERT_TRUE(written);
        ASSERT_FALSE(written->has_value());
        EXPECT_EQ(written->error().message, QStringLiteral("Preferences are not open"));
        const auto removed = runTask(prefs.remove("accessToken"));
        ASSERT_TRUE(removed);
        EXPECT_FALSE(removed->has_value());
        EXPECT_TRUE(log.contains(QStringLiteral("Preference \"refreshToken\" not stored")));
        EXPECT_FALSE(log.contains(QStringLiteral("secret-value")));
    }
    ASSERT_TRUE(runTask(prefs.init()));
    EXPECT_EQ(prefs.getValue<QString>("accessToken"), QStringLiteral("stored"));
    EXPECT_FALSE(prefs.containsKey("refreshToken"));
}

TEST_F(SharedPreferencesServiceTest, RemoveDeletesFromMemoryAndDisk) {
    {
        auto prefs = openPreferences();
        ASSERT_TRUE(set(*prefs, "savedEmail", QStringLiteral("a@b.c")));
        ASSERT_TRUE(set(*prefs, "savedPassword", QStringLiteral("sealed")));
        const auto removed = runTask(prefs->remove("savedPassword"));
        ASSERT_TRUE(removed && removed->has_value());
        EXPECT_FALSE(prefs->containsKey("savedPassword"));
    }
    auto prefs = openPreferences();
    EXPECT_EQ(prefs->getValue<QString>("savedEmail"), QStringLiteral("a@b.c"));
    EXPECT_FALSE(prefs->containsKey("savedPassword"));
}

// The memory copy does not keep what the disk refused: the old value is readable again,
// the caller gets the failure, and the log says which key (never the value).
TEST_F(SharedPreferencesServiceTest, AWriteTheDiskRefusesIsReportedAndNotKept) {
    {
        auto prefs = openPreferences();
        ASSERT_TRUE(set(*prefs, "accessToken", QStringLiteral("old-token")));
        test::refuseWrites(QDir::fromNativeSeparators(prefs->filePath()), "preferences");

        test::LogCapture log;
        const auto written = runTask(prefs->setValue("accessToken", QStringLiteral("new-token")));
        ASSERT_TRUE(written);
        ASSERT_FALSE(written->has_value());
        EXPECT_TRUE(written->error().message.startsWith("Could not store the preference \"accessToken\""));
        EXPECT_TRUE(written->error().message.contains("disk refused"));
        const auto added = runTask(prefs->setValue("refreshToken", QStringLiteral("new-refresh")));
        ASSERT_TRUE(added);
        EXPECT_FALSE(added->has_value());
        const auto removed = runTask(prefs->remove("accessToken"));
        ASSERT_TRUE(removed);
        EXPECT_FALSE(removed->has_value());

        EXPECT_EQ(prefs->getValue<QString>("accessToken"), QStringLiteral("old-token"));
        EXPECT_FALSE(prefs->containsKey("refreshToken"));
        EXPECT_TRUE(log.contains(QStringLiteral("Preference \"accessToken\" not stored: ")));
        EXPECT_FALSE(log.contains(QStringLiteral("new-token")));
        EXPECT_FALSE(log.contains(QStringLiteral("old-token")));
    }
    auto prefs = openPreferences();
    EXPECT_EQ(prefs->getValue<QString>("accessToken"), QStringLiteral("old-token"));
}

// A value is readable from the moment its write is issued, before the disk has it: code
// that writes and then reads at once (without awaiting) sees what it wrote.
TEST_F(SharedPreferencesServiceTest, AWriteIsReadableAsSoonAsItIsIssued) {
    {
        auto prefs = openPreferences();
        ASSERT_TRUE(set(*prefs, "accessToken", QStringLiteral("old-token")));
        ASSERT_TRUE(set(*prefs, "savedPassword", QStringLiteral("sealed")));

        auto written = prefs->setValue("accessToken", QStringLiteral("new-token"));
        auto added = prefs->setValue("ticketTextScale", 1.5);
        auto removed = prefs->remove("savedPassword");
        EXPECT_EQ(prefs->getValue<QString>("accessToken"), QStringLiteral("new-token"));
        EXPECT_EQ(prefs->getValue<double>("ticketTextScale"), 1.5);
        EXPECT_FALSE(prefs->containsKey("savedPassword"));

        for (auto* task : {&written, &added, &removed}) {
            const auto outcome = runTask(std::move(*task));
            ASSERT_TRUE(outcome && outcome->has_value());
        }
        EXPECT_EQ(prefs->getValue<QString>("accessToken"), QStringLiteral("new-token"));
    }
    auto prefs = openPreferences();
    EXPECT_EQ(prefs->getValue<QString>("accessToken"), QStringLiteral("new-token"));
    EXPECT_EQ(prefs->getValue<double>("ticketTextScale"), 1.5);
    EXPECT_FALSE(prefs->containsKey("savedPassword"));
}

// Of two writes on their way, the disk refuses one: reads show each new value at once, and
// once both have landed, what the disk holds.
TEST_F(SharedPreferencesServiceTest, ARefusedWriteAmongOthersIsTakenBackToWhatTheDiskHolds) {
    for (const int refused : {0, 1}) {
        SCOPED_TRACE(refused == 0 ? "first refused" : "second refused");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString expected = refused == 0 ? QStringLiteral("second") : QStringLiteral("first");
        {
            SqliteSharedPreferencesService prefs(dir.path());
            ASSERT_TRUE(runTask(prefs.init()));
            ASSERT_TRUE(set(prefs, "refreshToken", QStringLiteral("stored")));
            const QString file = QDir::fromNativeSeparators(prefs.filePath());
            // Runs on the worker before each job: the disk refuses exactly one of the two.
            int job = 0;
            prefs.setFileWorkObserver([&, file] {
                if (job == refused) {
                    test::refuseWrites(file, "preferences");
                } else if (job == refused + 1) {
                    test::allowWrites(file);
                }
                ++job;
            });

            auto first = prefs.setValue("refreshToken", QStringLiteral("first"));
            EXPECT_EQ(prefs.getValue<QString>("refreshToken"), QStringLiteral("first"));
            auto second = prefs.setValue("refreshToken", QStringLiteral("second"));
            EXPECT_EQ(prefs.getValue<QString>("refreshToken"), QStringLiteral("second"));

            const auto firstOutcome = runTask(std::move(first));
            const auto secondOutcome = runTask(std::move(second));
            ASSERT_TRUE(firstOutcome && secondOutcome);
            EXPECT_EQ(firstOutcome->has_value(), refused != 0);
            EXPECT_EQ(secondOutcome->has_value(), refused != 1);
            EXPECT_EQ(prefs.getValue<QString>("refreshToken"), expected);
            prefs.setFileWorkObserver({});
        }
        SqliteSharedPreferencesService reopened(dir.path());
        ASSERT_TRUE(runTask(reopened.init()));
        EXPECT_EQ(reopened.getValue<QString>("refreshToken"), expected);
    }
}

// Writes started together reach the disk and the memory copy in the order they were made.
TEST_F(SharedPreferencesServiceTest, OverlappingWritesEndWithTheLastOne) {
    {
        auto prefs = openPreferences();
        auto first = prefs->setValue("ticketTextScale", 1.0);
        auto second = prefs->setValue("ticketTextScale", 1.5);
        auto third = prefs->setValue("ticketTextScale", 0.75);
        EXPECT_TRUE(runTask(std::move(third)));
        EXPECT_TRUE(runTask(std::move(first)));
        EXPECT_TRUE(runTask(std::move(second)));
        EXPECT_EQ(prefs->getValue<double>("ticketTextScale"), 0.75);
    }
    auto prefs = openPreferences();
    EXPECT_EQ(prefs->getValue<double>("ticketTextScale"), 0.75);
}

TEST_F(SharedPreferencesServiceTest, FileIsPrivateAndItsWorkRunsOffTheCallingThread) {
    SqliteSharedPreferencesService prefs(m_dir.path());
    QMutex mutex;
    QList<QThread*> threads;
    prefs.setFileWorkObserver([&]() {
        const QMutexLocker lock(&mutex);
        threads.append(QThread::currentThread());
    });
    ASSERT_TRUE(runTask(prefs.init()));
    ASSERT_TRUE(set(prefs, "isLoggedIn", true));
    ASSERT_TRUE(runTask(prefs.remove("isLoggedIn")));

    const QString file = QDir::fromNativeSeparators(prefs.filePath());
    EXPECT_EQ(file, QDir(m_dir.path()).filePath("shared_preferences.sqlite3"));
    EXPECT_EQ(test::permissionsOf(file), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(test::permissionsOf(file + "-wal"), QFile::ReadOwner | QFile::WriteOwner);

    const QMutexLocker lock(&mutex);
    ASSERT_EQ(threads.size(), 3);
    for (QThread* thread : threads) {
        EXPECT_NE(thread, QThread::currentThread());
    }
}

TEST_F(SharedPreferencesServiceTest, AFileThatCannotBeOpenedEndsTheStart) {
    // A folder where the file should be.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("shared_preferences.sqlite3"));
    SqliteSharedPreferencesService prefs(m_dir.path());
    const auto message = test::storageMessage(test::thrownBy(prefs.init()));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith("Preferences could not be opened")) << message->toStdString();
    EXPECT_FALSE(prefs.isOpen());
}

// The fake types its reads through the same base as the real store.
TEST(FakePreferencesTest, TypesLikeTheRealStoreAndCanRefuseWrites) {
    auto prefs = std::make_shared<test::FakePreferences>();
    prefs->seed("integer", 5);
    EXPECT_EQ(prefs->getValue<QString>("integer"), QStringLiteral("5"));
    EXPECT_THROW((void)prefs->getValue<double>("integer"), PreferenceTypeError);

    prefs->setFailWrites(true);
    const auto refused = runTask(prefs->setValue("k", QStringLiteral("v")));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->has_value());
    EXPECT_FALSE(prefs->containsKey("k"));

    SharedPreferencesService::setInstance(prefs);
    EXPECT_EQ(&SharedPreferencesService::instance(), prefs.get());
    SharedPreferencesService::setInstance(nullptr);

    test::FakePreferences closed(false);
    closed.seed("k", QStringLiteral("v"));
    EXPECT_EQ(closed.getValue<QString>("k"), std::nullopt);
}

TEST(PreferencesEncryptionKeyStoreTest, KeepsTheKeyTextInItsPreference) {
    auto prefs = std::make_shared<test::FakePreferences>();
    PreferencesEncryptionKeyStore store(prefs);
    EXPECT_EQ(store.read(), std::nullopt);

    const QString keyText = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    const auto written = runTask(store.write(keyText));
    ASSERT_TRUE(written && written->has_value());
    EXPECT_EQ(prefs->getValue<QString>("marlowick_app"), keyText);
    EXPECT_EQ(store.read(), keyText);

    prefs->setFailWrites(true);
    const auto refused = runTask(store.write(QStringLiteral("other")));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->has_value());
    EXPECT_EQ(store.read(), keyText);

    prefs->seed("marlowick_app", true);
    EXPECT_THROW((void)store.read(), PreferenceTypeError);
}

}  // namespace
}  // namespace kds
