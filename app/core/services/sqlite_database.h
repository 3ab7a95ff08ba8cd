#pragma once

// The small layer over SQLite's C API that the stores share: a connection, prepared
// statements with bound parameters (SQL text is always a fixed literal, values are only
// ever bound), and a worker thread that owns one connection and runs the file work.
//
// A connection is used on one thread only: the worker's. Everything here throws
// StorageException on failure; the worker's callers turn that into their own results.

#include "core/errors/exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QThread>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace kds {

Q_DECLARE_LOGGING_CATEGORY(lcStorage)

// A store could not be opened, read or written. The message says what and why (SQLite's
// own text), never a stored value; the folder, when known, is the data folder the store
// lives in.
class StorageException : public CommonException {
public:
    explicit StorageException(QString message, QString folder = {});

    [[nodiscard]] const QString& folder() const { return m_folder; }

private:
    QString m_folder;
};

// What a piece of file work reports instead of throwing across threads.
struct StorageFault {
    QString message;

    bool operator==(const StorageFault&) const = default;
};

// Why a folder cannot take a store's writes, as far as the system says: the folder (or
// the nearest one above it that exists) is on a read-only file system or not writable for
// this process, or its disk has (next to) no room left.
enum class StorageProblem { unknown, readOnly, diskFull };
[[nodiscard]] StorageProblem storageProblemAt(const QString& folder);
template <typename T>
using StorageOutcome = std::expected<T, StorageFault>;

// Runs work and gives its result, or the text of what it threw.
template <typename F>
auto guardStorage(F&& work) -> StorageOutcome<std::invoke_result_t<F&>> {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            work();
            return {};
        } else {
            return work();
        }
    } catch (const std::exception& error) {
        return std::unexpected(StorageFault{QString::fromUtf8(error.what())});
    } catch (...) {
        return std::unexpected(StorageFault{QStringLiteral("unknown error")});
    }
}

// Creates folder (with missing parents) and makes it, and every parent it made, readable
// by its user only.
void createPrivateFolder(const QString& folder);

class SqliteDatabase;

// Where a single-file store keeps its database: fileName in folder, or in the
// application-support folder when folder is empty. Throws when there is no such folder.
[[nodiscard]] QString storeFilePath(const QString& folder, const QString& fileName);
// Opens a single-file store's database, creating its folder first as a private one (an
// existing folder is made private too). Runs on the store's worker thread.
[[nodiscard]] std::unique_ptr<SqliteDatabase> openStoreDatabase(const QString& file);

class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Parameters count from 1, as in the SQL text (?1, ?2, ...).
    SqliteStatement& bind(int index, const QString& text);
    SqliteStatement& bind(int index, const QByteArray& utf8Text);
    // Without SQLite's own copy, for texts of megabytes: the bytes are read where they lie,
    // so they must stay as they are until this statement is finished.
    SqliteStatement& bindUnowned(int index, QByteArrayView utf8Text);
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bindNull(int index);

    // Runs to the next row: true when there is one, false when done.
    bool step();
    // Runs a statement that gives no rows.
    void run();
    // Ready to run again with new parameters.
    void reset();

    // Columns count from 0.
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] QByteArray utf8Text(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] qint64 integer(int column) const;

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
    [[noreturn]] void fail(std::string_view what) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

class SqliteDatabase {
public:
    // Opens (creating when missing) the database file at path, readable by its user only,
    // in WAL mode with synchronous=FULL: a commit is on the disk when it returns.
    [[nodiscard]] static std::unique_ptr<SqliteDatabase> open(const QString& path);
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    // sql is a fixed statement: one statement, no trailing text.
    [[nodiscard]] SqliteStatement prepare(std::string_view sql);
    // Runs a fixed statement that takes no parameters.
    void execute(std::string_view sql);

    // Runs work inside one transaction: committed when it returns, rolled back when it throws.
    template <typename F>
    auto transaction(F&& work) -> std::invoke_result_t<F&> {
        execute("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                work();
                execute("COMMIT");
            } else {
                auto result = work();
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    [[nodiscard]] const QString& path() const { return m_path; }

private:
    SqliteDatabase(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}
    void rollbackQuietly() noexcept;

    sqlite3* m_db;
    QString m_path;
};

namespace detail {

// The hand-over of one job's result from the worker thread to the awaiting coroutine. Both
// `done` and `waiter` are touched on the awaiting thread only (the worker posts the
// completion there), so they need no lock.
template <typename R>
struct SqliteJobState {
    std::optional<R> result;
    bool done = false;
    std::coroutine_handle<> waiter;
};

template <typename R>
class SqliteJobAwaiter {
public:
    explicit SqliteJobAwaiter(SqliteJobState<R>* state) : m_state(state) {}

    [[nodiscard]] bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiter = waiting; }
    void await_resume() const noexcept {}

private:
    SqliteJobState<R>* m_state;
};

}  // namespace detail

// A thread that owns one connection. run() hands a job to it and completes on the calling
// thread once the job is done; jobs run one at a time in the order they were handed over.
// Call run() from the thread that created the worker. Destroying the worker waits for the
// jobs already handed over, closes the connection on its thread and stops the thread.
class SqliteWorker {
public:
    explicit SqliteWorker(const QString& name);
    SqliteWorker(const SqliteWorker&) = delete;
    SqliteWorker& operator=(const SqliteWorker&) = delete;
    ~SqliteWorker();

    // job(std::unique_ptr<SqliteDatabase>& connection) runs on the worker; the connection
    // is null until a job opens one. A job must not throw: it returns what went wrong
    // (guardStorage). Name the job before awaiting: GCC 12 destroys a capturing lambda
    // written as a temporary inside a co_await expression twice.
    //
    //     auto job = [key](std::unique_ptr<SqliteDatabase>& db) { return guardStorage([&] { ... }); };
    //     auto outcome = co_await m_worker->run(std::move(job));
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F&, std::unique_ptr<SqliteDatabase>&>> {
        using R = std::invoke_result_t<F&, std::unique_ptr<SqliteDatabase>&>;
        auto state = std::make_shared<detail::SqliteJobState<R>>();
        post([this, state, job = std::move(job)]() mutable { state->result.emplace(job(m_connection)); },
             [state]() {
                 state->done = true;
                 if (state->waiter) {
                     std::exchange(state->waiter, {}).resume();
                 }
             });
        co_await detail::SqliteJobAwaiter<R>(state.get());
        if (!state->result) {
            throw StorageException(QStringLiteral("A storage job failed"));
        }
        co_return std::move(*state->result);
    }

    [[nodiscard]] QThread* thread() const { return m_thread.get(); }

    // Test hook: called on the worker thread before each job.
    void setJobObserver(std::function<void()> observer);

private:
    // Runs work on the worker thread, then done on the creating thread.
    void post(std::function<void()> work, std::function<void()> done);

    std::unique_ptr<QThread> m_thread;
    // Lives on the worker thread: the receiver of the jobs.
    QObject* m_jobContext = nullptr;
    // Lives on the creating thread: the receiver of the completions.
    std::unique_ptr<QObject> m_doneContext;
    // Touched on the worker thread only.
    std::unique_ptr<SqliteDatabase> m_connection;
    std::mutex m_observerMutex;
    std::function<void()> m_observer;
};

}  // namespace kds
