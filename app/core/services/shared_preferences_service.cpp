/*
 * Serves reads from a hash in memory and sends writes to SQLite through one worker, reconciling
 * the two as the disk answers. init() has to succeed first: it loads the table into the hash and
 * then sets m_open, which writeThrough() requires. Typed reads pass through storedAs() to
 * storedValue(), while writes and removals meet in writeThrough(), which shows the new value, runs
 * the job and lets settleWrite() keep it or take it back. The jobs work only on their captures and
 * the worker's connection, leaving m_values and m_inFlight to the service's own methods.
 */
#include "core/services/shared_preferences_service.h"

#include "core/json/json.h"
#include "core/services/sqlite_database.h"

#include <QDir>
#include <QFileInfo>

namespace kds {

namespace {

std::shared_ptr<SharedPreferencesService>& preferencesServiceSlot() {
    static std::shared_ptr<SharedPreferencesService> slot;
    return slot;
}

// The cases follow the order of the alternatives in PreferenceValue, so reordering the variant
// would make the error messages name the wrong kind.
QString kindName(const PreferenceValue& value) {
    switch (value.index()) {
    case 0:
        return QStringLiteral("a text");
    case 1:
        return QStringLiteral("a real number");
    default:
        return QStringLiteral("a truth value");
    }
}

// Matches the variant's alternative exactly and converts nothing: after setValue("k", 5) the store
// holds the text "5", so a read as double throws with "holds a text, not a real number". A missing
// key gives none before kinds are compared.
template <typename T>
std::optional<T> storedAs(const SharedPreferencesService& store, const QString& key, const char* askedKind) {
    const auto stored = store.storedValue(key);
    if (!stored) {
        return std::nullopt;
    }
    if (const T* value = std::get_if<T>(&*stored)) {
        return *value;
    }
    throw PreferenceTypeError(
        QStringLiteral("Preference \"%1\" holds %2, not %3").arg(key, kindName(*stored), QLatin1String(askedKind)));
}

// The stored kind tags.
constexpr qint64 textKind = 0;
// These numbers are on disk and repeated in the table's CHECK; changing one would misread rows
// written by earlier runs.
constexpr qint64 realKind = 1;
constexpr qint64 boolKind = 2;

}  // namespace

PreferenceTypeError::PreferenceTypeError(QString message) : CommonException(std::move(message), std::nullopt) {}

// --- SharedPreferencesService ----------------------------------------------------------

SharedPreferencesService::~SharedPreferencesService() = default;

std::shared_ptr<SharedPreferencesService> SharedPreferencesService::sharedInstance() {
    auto& slot = preferencesServiceSlot();
    if (!slot) {
        slot = std::make_shared<SqliteSharedPreferencesService>();
    }
    return slot;
}

// The reference lasts only while something owns the service. setInstance() can destroy the old
// one, so code that must outlive a replacement should hold the pointer from sharedInstance().
SharedPreferencesService& SharedPreferencesService::instance() {
    return *sharedInstance();
}

void SharedPreferencesService::setInstance(std::shared_ptr<SharedPreferencesService> instance) {
    preferencesServiceSlot() = std::move(instance);
}

template <>
std::optional<QString> SharedPreferencesService::getValue<QString>(const QString& key) const {
    return storedAs<QString>(*this, key, "a text");
}

template <>
std::optional<double> SharedPreferencesService::getValue<double>(const QString& key) const {
    return storedAs<double>(*this, key, "a real number");
}

template <>
std::optional<bool> SharedPreferencesService::getValue<bool>(const QString& key) const {
    return storedAs<bool>(*this, key, "a truth value");
}

template <>
std::optional<PreferenceJson> SharedPreferencesService::getValue<PreferenceJson>(const QString& key) const {
    const auto text = storedAs<QString>(*this, key, "a JSON text");
    if (!text) {
        return std::nullopt;
    }
    QByteArray json = text->toUtf8();
    // The parse is only a check and its result is dropped; the caller gets the text and parses it
    // again.
    if (!parseJson(json)) {
        throw PreferenceTypeError(QStringLiteral("Preference \"%1\" holds a text that is not JSON").arg(key));
    }
    return PreferenceJson{std::move(json)};
}

PreferenceValue SharedPreferencesService::jsonOfInteger(qint64 value) {
    JsonWriter writer;
    writer.value(value);
    return PreferenceValue(std::in_place_type<QString>, QString::fromUtf8(writer.toByteArray()));
}

// Kept apart from the signed form because a cast to qint64 would turn 18446744073709551615 into
// -1.
PreferenceValue SharedPreferencesService::jsonOfUnsigned(quint64 value) {
    JsonWriter writer;
    writer.value(value);
    return PreferenceValue(std::in_place_type<QString>, QString::fromUtf8(writer.toByteArray()));
}

PreferenceValue SharedPreferencesService::jsonOfTextList(const QStringList& value) {
    JsonWriter writer;
    writer.startArray();
    for (const auto& text : value) {
        writer.value(text);
    }
    writer.endArray();
    return PreferenceValue(std::in_place_type<QString>, QString::fromUtf8(writer.toByteArray()));
}

// --- SqliteSharedPreferencesService ----------------------------------------------------

SqliteSharedPreferencesService::SqliteSharedPreferencesService(QString folder)
    : m_folder(std::move(folder)), m_worker(std::make_unique<SqliteWorker>(QStringLiteral("kds-preferences"))) {}

SqliteSharedPreferencesService::~SqliteSharedPreferencesService() = default;

void SqliteSharedPreferencesService::setFileWorkObserver(std::function<void()> observer) {
    m_worker->setJobObserver(std::move(observer));
}

QCoro::Task<void> SqliteSharedPreferencesService::init() {
    if (m_open) {
        co_return;
    }
    const QString file = storeFilePath(m_folder, QStringLiteral("shared_preferences.sqlite3"));
    // The job captures the path by value and hands back the loaded values, so the worker fills a
    // local hash rather than one that readers may be using.
    auto loadedJob = [file](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() {
            auto database = openStoreDatabase(file);
            // The value column has no type of its own, so each row keeps the SQLite type
            // it was bound with; the kind tag says which one to read.
            database->execute(
                "CREATE TABLE IF NOT EXISTS preferences ("
                " key TEXT PRIMARY KEY NOT NULL,"
                " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
                " value NOT NULL) WITHOUT ROWID");
            QHash<QString, PreferenceValue> values;
            auto select = database->prepare("SELECT key, kind, value FROM preferences");
            while (select.step()) {
                const QString key = select.text(0);
                switch (select.integer(1)) {
                case textKind:
                    values.insert(key, PreferenceValue(std::in_place_type<QString>, select.text(2)));
                    break;
                case realKind:
                    values.insert(key, PreferenceValue(std::in_place_type<double>, select.real(2)));
                    break;
                // The table's CHECK admits only 0, 1 and 2, so what is left here is boolKind.
                default:
                    values.insert(key, PreferenceValue(std::in_place_type<bool>, select.integer(2) != 0));
                    break;
                }
            }
            // Handed over only after the full load, so a failure above does not give the worker a
            // half-opened store. Moving the pointer leaves the database object in place, so the
            // select statement still refers to a live one.
            connection = std::move(database);
            return values;
        });
    };
    auto loaded = co_await m_worker->run(std::move(loadedJob));
    if (!loaded) {
        throw StorageException(QStringLiteral("Preferences could not be opened: %1").arg(loaded.error().message),
                               QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    }
    // Reached only on success: a failed load leaves m_open false, so writes stay refused and
    // init() can be tried again.
    m_values = std::move(*loaded);
    m_filePath = QDir::toNativeSeparators(file);
    m_open = true;
}

std::optional<PreferenceValue> SqliteSharedPreferencesService::storedValue(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

QCoro::Task<Result<void>> SqliteSharedPreferencesService::writeValue(QString key, PreferenceValue value) {
    return writeThrough(std::move(key), std::move(value));
}

// No value means the row is deleted. That differs from setValue(key, std::nullopt), which stores
// the text "null" and leaves the key present.
QCoro::Task<Result<void>> SqliteSharedPreferencesService::remove(QString key) {
    return writeThrough(std::move(key), std::nullopt);
}

// The memory copy takes a value as soon as its write is issued, so a read made right after
// sees it; the disk's answer then confirms it or takes it back. Taking back shows the
// latest write still on its way, or else the value the disk last confirmed: what the
// disk will hold once every write has landed, and what the next run will see.
QCoro::Task<Result<void>> SqliteSharedPreferencesService::writeThrough(QString key,
                                                                       std::optional<PreferenceValue> value) {
    if (!m_open) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Preference \"%1\" not stored: preferences are not open").arg(key);
        co_return std::unexpected(Failure::unknown(QStringLiteral("Preferences are not open")));
    }
    // Serials run across all keys and start at 1, so the initial confirmedSerial of 0 is below
    // that of any write.
    const std::uint64_t serial = ++m_nextWrite;
    auto inFlight = m_inFlight.find(key);
    if (inFlight == m_inFlight.end()) {
        // With no write in flight for the key, memory matches the disk, so its current value
        // becomes the one to fall back to. This must come before showValue(), or a refused write
        // would be restored as its own predecessor. Later overlapping writes keep this first
        // baseline.
        inFlight = m_inFlight.insert(key, KeyWrites{storedValue(key), 0, {}});
    }
    // The iterator is not used past the wait below, since other writes may change the hash by
    // then; settleWrite() looks the key up again.
    inFlight->pending.emplace(serial, value);
    showValue(key, value);

    auto writtenJob = [key, value](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() {
            if (!value) {
                auto remove = connection->prepare("DELETE FROM preferences WHERE key = ?1");
                remove.bind(1, key);
                remove.run();
                return;
            }
            // Kind and value change in one statement, so a key going from the text "5" to the real
            // 1.25 cannot end up with a tag that belongs to the other value.
            auto upsert = connection->prepare(
                "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)"
                " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
            upsert.bind(1, key);
            if (const auto* text = std::get_if<QString>(&*value)) {
                upsert.bind(2, textKind).bind(3, *text);
            } else if (const auto* real = std::get_if<double>(&*value)) {
                upsert.bind(2, realKind).bind(3, *real);
            } else {
                upsert.bind(2, boolKind).bind(3, static_cast<qint64>(std::get<bool>(*value) ? 1 : 0));
            }
            upsert.run();
        });
    };
    auto written = co_await m_worker->run(std::move(writtenJob));
    // Settled before the result is returned, so a caller that learns of a failure already reads
    // the value taken back.
    settleWrite(key, serial, written.has_value());
    if (!written) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Preference \"%1\" not stored: %2").arg(key, written.error().message);
        co_return std::unexpected(Failure::unknown(
            QStringLiteral("Could not store the preference \"%1\": %2").arg(key, written.error().message)));
    }
    co_return Result<void>();
}

void SqliteSharedPreferencesService::settleWrite(const QString& key, std::uint64_t serial, bool stored) {
    const auto inFlight = m_inFlight.find(key);
    if (inFlight == m_inFlight.end()) {
        return;
    }
    KeyWrites& writes = *inFlight;
    const auto pending = writes.pending.find(serial);
    if (pending == writes.pending.end()) {
        return;
    }
    // The disk applies writes in the order they were made; a confirmation that arrives
    // after a later write's must not make the older value the confirmed one.
    if (stored && serial > writes.confirmedSerial) {
        writes.confirmed = pending->second;
        writes.confirmedSerial = serial;
    }
    writes.pending.erase(pending);
    // Say the disk holds A, and writes 1 (B) and 2 (C) are under way. If 1 is refused, 2 is still
    // pending and C stays visible; if 2 is then refused as well, nothing is pending and A returns.
    // Had 1 been stored and 2 refused, B would show.
    if (!writes.pending.empty() && writes.pending.rbegin()->first > writes.confirmedSerial) {
        showValue(key, writes.pending.rbegin()->second);
        return;
    }
    // If 2 is confirmed before 1, the pending 1 is older than confirmedSerial 2, so C shows here
    // and the entry stays until 1 is answered.
    showValue(key, writes.confirmed);
    if (writes.pending.empty()) {
        // Erased last because writes refers into this entry. The next write to the key then takes
        // its baseline from the value just shown.
        m_inFlight.erase(inFlight);
    }
}

void SqliteSharedPreferencesService::showValue(const QString& key, const std::optional<PreferenceValue>& value) {
    if (value) {
        m_values.insert(key, *value);
    } else {
        m_values.remove(key);
    }
}

}  // namespace kds
