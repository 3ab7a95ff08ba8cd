#pragma once

// Where state holders that outlive a run keep their state: one JSON document per key
// (the signed-in session holder's under "UserInformationCubit").
//
// Reads are synchronous, from the copy loaded by init(); writes go through to disk before
// the copy changes, so a read never shows a document the disk refused. Before init() reads
// give none and writes store nothing (and say so). Call from the thread that created the
// storage (the UI thread).
//
//     auto& storage = PersistedStateStorage::instance();
//     if (auto json = storage.read(QStringLiteral("UserInformationCubit"))) { ... parseJson(*json) ... }
//     auto written = co_await storage.write(QStringLiteral("UserInformationCubit"), writer.toByteArray());

#include "core/errors/result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kds {

class SqliteWorker;

class PersistedStateStorage {
public:
    virtual ~PersistedStateStorage();

    // The process-wide storage, created on first use (an SqlitePersistedStateStorage in
    // the application-support folder). setInstance replaces it (tests); null restores the
    // default on next use.
    [[nodiscard]] static PersistedStateStorage& instance();
    [[nodiscard]] static std::shared_ptr<PersistedStateStorage> sharedInstance();
    static void setInstance(std::shared_ptr<PersistedStateStorage> instance);

    // Opens the storage and loads it. Throws StorageException (core/services/sqlite_database.h)
    // when it cannot, which ends start-up. A second call does nothing.
    virtual QCoro::Task<void> init() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;

    // The JSON text stored under key; none when there is none or before init().
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString& key) const = 0;
    // Stores json (which must be one JSON value; anything else is refused) under key.
    virtual QCoro::Task<Result<void>> write(QString key, QByteArray json) = 0;
    // Removes key.
    virtual QCoro::Task<Result<void>> remove(QString key) = 0;
    // Removes every key.
    virtual QCoro::Task<Result<void>> clear() = 0;
};

// The storage on SQLite: one file, "persisted_state.sqlite3", in the application-support
// folder (or the folder given, for tests), readable by its user only, with a worker thread
// of its own.
class SqlitePersistedStateStorage final : public PersistedStateStorage {
public:
    // An empty folder means the platform's application-support folder.
    explicit SqlitePersistedStateStorage(QString folder = {});
    ~SqlitePersistedStateStorage() override;

    QCoro::Task<void> init() override;
    [[nodiscard]] bool isOpen() const override { return m_open; }
    [[nodiscard]] std::optional<QByteArray> read(const QString& key) const override;
    QCoro::Task<Result<void>> write(QString key, QByteArray json) override;
    QCoro::Task<Result<void>> remove(QString key) override;
    QCoro::Task<Result<void>> clear() override;

    // Known once init() has run.
    [[nodiscard]] QString filePath() const { return m_filePath; }

    // Test hook: called on the worker thread before each piece of file work.
    void setFileWorkObserver(std::function<void()> observer);

private:
    QCoro::Task<Result<void>> writeThrough(QString key, std::optional<QByteArray> json);

    QString m_folder;
    QString m_filePath;
    bool m_open = false;
    QHash<QString, QByteArray> m_documents;
    // Per key, the number of the last write the memory copy shows (see the preferences).
    QHash<QString, std::uint64_t> m_appliedWrite;
    std::uint64_t m_nextWrite = 0;
    // Writes started before the last clear() completed must not bring keys back.
    std::uint64_t m_clearedAt = 0;
    std::unique_ptr<SqliteWorker> m_worker;
};

}  // namespace kds
