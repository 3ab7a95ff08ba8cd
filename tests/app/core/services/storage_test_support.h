#pragma once

// What the storage tests share: a private temporary folder, a capture of the warnings the
// stores log, and a second connection to a store's file for making the disk refuse writes.

#include "core/services/sqlite_database.h"

#include "support/log_capture.h"
#include "support/task_runner.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <mutex>

namespace kds::test {

// Makes every insert, update and delete on table fail from now on, through a trigger added
// by a connection of the test's own: the store meets a real refusal from SQLite.
inline void refuseWrites(const QString& databaseFile, const char* table) {
    auto side = SqliteDatabase::open(databaseFile);
    const std::string name(table);
    if (name == "box_entries") {
        side->execute(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON box_entries BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        side->execute(
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON box_entries BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        side->execute(
            "CREATE TRIGGER refuse_delete BEFORE DELETE ON box_entries BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    } else if (name == "preferences") {
        side->execute(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON preferences BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        side->execute(
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON preferences BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        side->execute(
            "CREATE TRIGGER refuse_delete BEFORE DELETE ON preferences BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    } else if (name == "persisted_state") {
        side->execute(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON persisted_state BEGIN SELECT RAISE(ABORT, 'disk refused'); "
            "END");
        side->execute(
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON persisted_state BEGIN SELECT RAISE(ABORT, 'disk refused'); "
            "END");
        side->execute(
            "CREATE TRIGGER refuse_delete BEFORE DELETE ON persisted_state BEGIN SELECT RAISE(ABORT, 'disk refused'); "
            "END");
    } else {
        FAIL() << "no refusal for table " << name;
    }
}

// Takes refuseWrites back (its triggers have the same names on every table).
inline void allowWrites(const QString& databaseFile) {
    auto side = SqliteDatabase::open(databaseFile);
    side->execute("DROP TRIGGER IF EXISTS refuse_insert");
    side->execute("DROP TRIGGER IF EXISTS refuse_update");
    side->execute("DROP TRIGGER IF EXISTS refuse_delete");
}

namespace detail {
inline QCoro::Task<void> catchInto(QCoro::Task<void> task, std::shared_ptr<std::exception_ptr> error) {
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
}
}  // namespace detail

// Runs a task that should throw (runTask takes a throw as a failed test); gives what it
// threw, null when it completed.
[[nodiscard]] inline std::exception_ptr thrownBy(QCoro::Task<void> task) {
    auto error = std::make_shared<std::exception_ptr>();
    EXPECT_TRUE(runTask(detail::catchInto(std::move(task), error)));
    return *error;
}

// The message of the StorageException that error holds; none for anything else.
[[nodiscard]] inline std::optional<QString> storageMessage(std::exception_ptr error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const StorageException& storage) {
        return storage.message();
    } catch (...) {
    }
    return std::nullopt;
}

[[nodiscard]] inline QFile::Permissions permissionsOf(const QString& path) {
    // Only the bits of the classic mode, without Qt's "user" duplicates.
    return QFile::permissions(path)
           & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
              | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

}  // namespace kds::test
