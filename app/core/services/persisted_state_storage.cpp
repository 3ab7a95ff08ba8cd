#include "core/services/persisted_state_storage.h"

#include "core/json/json.h"
#include "core/services/sqlite_database.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kds {

namespace {

std::shared_ptr<PersistedStateStorage>& stateStorageSlot() {
    static std::shared_ptr<PersistedStateStorage> slot;
    return slot;
}

// What one piece of file work does: store a document, remove one key, or remove all.
struct StateChange {
    enum class Kind { Store, Remove, Clear };
    Kind kind;
    QString key;
    QByteArray json;
};

}  // namespace

PersistedStateStorage::~PersistedStateStorage() = default;

std::shared_ptr<PersistedStateStorage> PersistedStateStorage::sharedInstance() {
    auto& slot = stateStorageSlot();
    if (!slot) {
        slot = std::make_shared<SqlitePersistedStateStorage>();
    }
    return slot;
}

PersistedStateStorage& PersistedStateStorage::instance() {
    return *sharedInstance();
}

void PersistedStateStorage::setInstance(std::shared_ptr<PersistedStateStorage> instance) {
    stateStorageSlot() = std::move(instance);
}

SqlitePersistedStateStorage::SqlitePersistedStateStorage(QString folder)
    : m_folder(std::move(folder)), m_worker(std::make_unique<SqliteWorker>(QStringLiteral("kds-state"))) {}

SqlitePersistedStateStorage::~SqlitePersistedStateStorage() = default;

void SqlitePersistedStateStorage::setFileWorkObserver(std::function<void()> observer) {
    m_worker->setJobObserver(std::move(observer));
}

QCoro::Task<void> SqlitePersistedStateStorage::init() {
    if (m_open) {
        co_return;
    }
    const QString file = storeFilePath(m_folder, QStringLiteral("persisted_state.sqlite3"));
    auto loadedJob = [file](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() {
            auto database = openStoreDatabase(file);
            database->execute(
                "CREATE TABLE IF NOT EXISTS persisted_state ("
                " key TEXT PRIMARY KEY NOT NULL, document TEXT NOT NULL) WITHOUT ROWID");
            QHash<QString, QByteArray> documents;
            auto select = database->prepare("SELECT key, document FROM persisted_state");
            while (select.step()) {
                documents.insert(select.text(0), select.utf8Text(1));
            }
            connection = std::move(database);
            return documents;
        });
    };
    auto loaded = co_await m_worker->run(std::move(loadedJob));
    if (!loaded) {
        throw StorageException(QStringLiteral("Persisted state could not be opened: %1").arg(loaded.error().message),
                               QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    }
    m_documents = std::move(*loaded);
    m_filePath = QDir::toNativeSeparators(file);
    m_open = true;
}

std::optional<QByteArray> SqlitePersistedStateStorage::read(const QString& key) const {
    const auto found = m_documents.constFind(key);
    if (found == m_documents.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

QCoro::Task<Result<void>> SqlitePersistedStateStorage::write(QString key, QByteArray json) {
    if (!parseJson(json)) {
        qCWarning(lcStorage).noquote() << QStringLiteral("State \"%1\" not stored: it is not JSON").arg(key);
        co_return std::unexpected(Failure::unknown(QStringLiteral("The state \"%1\" is not JSON").arg(key)));
    }
    auto written = co_await writeThrough(std::move(key), std::move(json));
    co_return written;
}

QCoro::Task<Result<void>> SqlitePersistedStateStorage::remove(QString key) {
    return writeThrough(std::move(key), std::nullopt);
}

QCoro::Task<Result<void>> SqlitePersistedStateStorage::clear() {
    if (!m_open) {
        qCWarning(lcStorage) << "Persisted state not cleared: the storage is not open";
        co_return std::unexpected(Failure::unknown(QStringLiteral("The state storage is not open")));
    }
    const std::uint64_t serial = ++m_nextWrite;
    auto clearedJob = [](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() { connection->execute("DELETE FROM persisted_state"); });
    };
    auto cleared = co_await m_worker->run(std::move(clearedJob));
    if (!cleared) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Persisted state not cleared: %1").arg(cleared.error().message);
        co_return std::unexpected(
            Failure::unknown(QStringLiteral("Could not clear the persisted state: %1").arg(cleared.error().message)));
    }
    // Every write made before the clear reached the disk before it and is gone with it.
    m_clearedAt = std::max(m_clearedAt, serial);
    m_documents.clear();
    m_appliedWrite.clear();
    co_return Result<void>();
}

// As in the preferences: the copy changes only once the disk took the change.
QCoro::Task<Result<void>> SqlitePersistedStateStorage::writeThrough(QString key, std::optional<QByteArray> json) {
    if (!m_open) {
        qCWarning(lcStorage).noquote() << QStringLiteral("State \"%1\" not stored: the storage is not open").arg(key);
        co_return std::unexpected(Failure::unknown(QStringLiteral("The state storage is not open")));
    }
    const std::uint64_t serial = ++m_nextWrite;
    StateChange change{json ? StateChange::Kind::Store : StateChange::Kind::Remove, key, json.value_or(QByteArray())};
    auto writtenJob = [change](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() {
            if (change.kind == StateChange::Kind::Remove) {
                auto remove = connection->prepare("DELETE FROM persisted_state WHERE key = ?1");
                remove.bind(1, change.key);
                remove.run();
                return;
            }
            auto upsert = connection->prepare(
                "INSERT INTO persisted_state (key, document) VALUES (?1, ?2)"
                " ON CONFLICT (key) DO UPDATE SET document = excluded.document");
            upsert.bind(1, change.key).bind(2, change.json);
            upsert.run();
        });
    };
    auto written = co_await m_worker->run(std::move(writtenJob));
    if (!written) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("State \"%1\" not stored: %2").arg(key, written.error().message);
        co_return std::unexpected(
            Failure::unknown(QStringLiteral("Could not store the state \"%1\": %2").arg(key, written.error().message)));
    }
    auto& applied = m_appliedWrite[key];
    if (serial > applied && serial > m_clearedAt) {
        applied = serial;
        if (json) {
            m_documents.insert(key, std::move(*json));
        } else {
            m_documents.remove(key);
        }
    }
    co_return Result<void>();
}

}  // namespace kds
