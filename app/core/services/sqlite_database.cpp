#include "core/services/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringList>

#include <sqlite3.h>

#include <climits>

namespace kds {

Q_LOGGING_CATEGORY(lcStorage, "kds.storage")

namespace {

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// The bits of a classic mode, without Qt's "user" ones, which repeat them for this process.
constexpr auto classicModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                 | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                 | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QString sqliteText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

int checkedLength(qsizetype size) {
    if (size > INT_MAX) {
        throw StorageException(QStringLiteral("A value is too large to store"));
    }
    return static_cast<int>(size);
}

// SQLite opens the file with the process's default mode; the file is made first, with
// owner-only rights, and an existing one is brought back to them. The WAL and shared-memory
// files SQLite adds take the rights of the main file.
void preparePrivateFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile)) {
            throw StorageException(QStringLiteral("Could not create %1: %2").arg(path, file.errorString()));
        }
        file.close();
    }
    if (!file.setPermissions(ownerOnlyFile)) {
        throw StorageException(QStringLiteral("Could not restrict %1: %2").arg(path, file.errorString()));
    }
    for (const auto* suffix : {"-wal", "-shm"}) {
        QFile side(path + QLatin1String(suffix));
        if (side.exists()) {
            side.setPermissions(ownerOnlyFile);
        }
    }
}

}  // namespace

StorageException::StorageException(QString message, QString folder)
    : CommonException(std::move(message), std::nullopt), m_folder(std::move(folder)) {}

StorageProblem storageProblemAt(const QString& folder) {
    // Less than this is no room for a store's journal, whatever the exact error said.
    constexpr qint64 kLeastRoomBytes = 1024 * 1024;
    QFileInfo existing(folder);
    while (!existing.exists() && !existing.isRoot() && existing.absoluteFilePath() != existing.absolutePath()) {
        existing = QFileInfo(existing.absolutePath());
    }
    const QStorageInfo volume(existing.absoluteFilePath());
    if ((volume.isValid() && volume.isReadOnly()) || !existing.isWritable()) {
        return StorageProblem::readOnly;
    }
    if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < kLeastRoomBytes) {
        return StorageProblem::diskFull;
    }
    return StorageProblem::unknown;
}

void createPrivateFolder(const QString& folder) {
    if (folder.isEmpty()) {
        throw StorageException(QStringLiteral("No folder to store in"));
    }
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Every folder made here is owner-only from the start (a made parent would otherwise
    // take the process's umask, world-writable under umask 0); folders that were there
    // already, above the one asked for, are left as they are.
    QStringList missing;
    for (QString at = path; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at) {
            break;
        }
        at = parent;
    }
    for (const QString& each : std::as_const(missing)) {
        if (!QDir().mkdir(each, ownerOnlyFolder) && !QFileInfo(each).isDir()) {
            throw StorageException(QStringLiteral("Could not create the folder %1").arg(folder));
        }
        if (!QFile::setPermissions(each, ownerOnlyFolder)) {
            throw StorageException(QStringLiteral("Could not restrict the folder %1").arg(each));
        }
    }
    if (!QFileInfo(path).isDir()) {
        throw StorageException(QStringLiteral("Could not create the folder %1").arg(folder));
    }
    // A folder that is private already is left alone: on a read-only disk even a change to
    // the same rights is refused, and the write that finds the disk read-only should be one
    // that says so.
    if ((QFile::permissions(path) & classicModeBits) == ownerOnlyFolder) {
        return;
    }
    if (!QFile::setPermissions(path, ownerOnlyFolder)) {
        throw StorageException(QStringLiteral("Could not restrict the folder %1").arg(folder));
    }
}

QString storeFilePath(const QString& folder, const QString& fileName) {
    const QString base = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder;
    if (base.isEmpty()) {
        throw StorageException(QStringLiteral("No application-support folder"));
    }
    return QDir(base).filePath(fileName);
}

std::unique_ptr<SqliteDatabase> openStoreDatabase(const QString& file) {
    createPrivateFolder(QFileInfo(file).absolutePath());
    return SqliteDatabase::open(file);
}

// --- SqliteStatement -------------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_statement(std::exchange(other.m_statement, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail(std::string_view what) const {
    throw StorageException(QStringLiteral("%1 failed: %2")
                               .arg(QLatin1String(what.data(), static_cast<qsizetype>(what.size())), sqliteText(m_db)));
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
    return bind(index, text.toUtf8());
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& utf8Text) {
    // SQLITE_TRANSIENT: SQLite copies the bytes, so the array may go away before step().
    if (sqlite3_bind_text(m_statement, index, utf8Text.constData(), checkedLength(utf8Text.size()), SQLITE_TRANSIENT)
        != SQLITE_OK) {
        fail("Binding a text");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bindUnowned(int index, QByteArrayView utf8Text) {
    // An empty view may have no data; SQLite takes a null pointer for NULL, not for "".
    const char* bytes = utf8Text.isNull() ? "" : utf8Text.data();
    if (sqlite3_bind_text(m_statement, index, bytes, checkedLength(utf8Text.size()), SQLITE_STATIC) != SQLITE_OK) {
        fail("Binding a text");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK) {
        fail("Binding a real");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) {
        fail("Binding an integer");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK) {
        fail("Binding null");
    }
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Leave the statement usable (and its locks released) for the next attempt.
    sqlite3_reset(m_statement);
    fail("A statement");
}

void SqliteStatement::run() {
    while (step()) {
    }
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const {
    return QString::fromUtf8(utf8Text(column));
}

QByteArray SqliteStatement::utf8Text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QByteArray(data, size) : QByteArray();
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

// --- SqliteDatabase --------------------------------------------------------------------

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path) {
    preparePrivateFile(path);
    sqlite3* db = nullptr;
    // NOMUTEX: a connection is used on its worker thread only.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = sqliteText(db);
        sqlite3_close(db);
        throw StorageException(QStringLiteral("Could not open %1: %2").arg(path, why));
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, path));
    sqlite3_extended_result_codes(db, 1);
    // Another connection (a second instance) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);
    auto mode = database->prepare("PRAGMA journal_mode=WAL");
    if (!mode.step() || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        throw StorageException(QStringLiteral("Could not switch %1 to WAL mode").arg(path));
    }
    // FULL syncs the log at every commit, so what a store reported as written (a queued
    // action, a rotated token, the signed-in session) survives a power cut or an OS crash,
    // not only a crash of the program. The stores write rarely; the sync is cheap for them.
    database->execute("PRAGMA synchronous=FULL");
    return database;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(m_db);
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.data(), checkedLength(static_cast<qsizetype>(sql.size())), &statement, &tail);
    if (rc != SQLITE_OK) {
        throw StorageException(QStringLiteral("Preparing a statement failed: %1").arg(sqliteText(m_db)));
    }
    if (statement == nullptr || (tail != nullptr && tail != sql.data() + sql.size())) {
        sqlite3_finalize(statement);
        throw StorageException(QStringLiteral("A statement must be exactly one statement"));
    }
    return SqliteStatement(m_db, statement);
}

void SqliteDatabase::execute(std::string_view sql) {
    prepare(sql).run();
}

void SqliteDatabase::rollbackQuietly() noexcept {
    if (sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// --- SqliteWorker ----------------------------------------------------------------------

SqliteWorker::SqliteWorker(const QString& name)
    : m_thread(std::make_unique<QThread>()), m_doneContext(std::make_unique<QObject>()) {
    m_thread->setObjectName(name);
    m_jobContext = new QObject;
    m_jobContext->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_jobContext, &QObject::deleteLater);
    m_thread->start();
}

SqliteWorker::~SqliteWorker() {
    // The stop is queued behind every job already handed over, so they all run; then the
    // thread ends and the connection, no longer used by it, is closed here.
    QThread* thread = m_thread.get();
    QMetaObject::invokeMethod(
        m_jobContext, [thread]() { thread->quit(); }, Qt::QueuedConnection);
    m_thread->wait();
    m_connection.reset();
    // Completions still queued for m_doneContext are dropped with it: their callers are
    // gone with the store.
}

void SqliteWorker::setJobObserver(std::function<void()> observer) {
    const std::lock_guard lock(m_observerMutex);
    m_observer = std::move(observer);
}

void SqliteWorker::post(std::function<void()> work, std::function<void()> done) {
    QObject* doneContext = m_doneContext.get();
    QMetaObject::invokeMethod(
        m_jobContext,
        [this, doneContext, work = std::move(work), done = std::move(done)]() mutable {
            std::function<void()> observer;
            {
                const std::lock_guard lock(m_observerMutex);
                observer = m_observer;
            }
            if (observer) {
                observer();
            }
            try {
                work();
            } catch (const std::exception& error) {
                qCCritical(lcStorage) << "A storage job failed:" << error.what();
            } catch (...) {
                qCCritical(lcStorage) << "A storage job failed";
            }
            QMetaObject::invokeMethod(doneContext, std::move(done), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

}  // namespace kds
