#include "core/services/sqlite_database.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kds {
namespace {

// Every store (boxes with the offline queue and sessions, preferences with the tokens,
// the persisted session) opens its file here: a commit it reports must survive a power
// cut, which in WAL mode takes synchronous=FULL (2), not NORMAL (1).
TEST(SqliteDatabaseTest, ConnectionsRunWalAndSyncEveryCommit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto database = SqliteDatabase::open(QDir(dir.path()).filePath("store.sqlite3"));

    auto journal = database->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.text(0), QStringLiteral("wal"));
    auto synchronous = database->prepare("PRAGMA synchronous");
    ASSERT_TRUE(synchronous.step());
    EXPECT_EQ(synchronous.integer(0), 2);
}

}  // namespace
}  // namespace kds
