#include "core/services/local_hive_service.h"

#include "core/json/json.h"
#include "core/services/sqlite_database.h"

#include <QDir>
#include <QStandardPaths>

#include <array>
#include <cmath>

namespace kds {

namespace {

constexpr std::array<const char*, 4> boxesOpenedAtStart{
    LocalHiveService::orderItemNotesBox,
    LocalHiveService::orderNotesBox,
    LocalHiveService::offlineRequestQueueBox,
    LocalHiveService::offlineSessionsBox,
};

std::shared_ptr<LocalHiveService>& hiveServiceSlot() {
    static std::shared_ptr<LocalHiveService> slot;
    return slot;
}

std::optional<BoxValue::Kind> kindOf(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::null:
        return BoxValue::Kind::Null;
    case JsonType::string:
        return BoxValue::Kind::Text;
    case JsonType::int64:
    case JsonType::uint64:
        return BoxValue::Kind::Integer;
    case JsonType::real:
        return BoxValue::Kind::Real;
    case JsonType::boolean:
        return BoxValue::Kind::Bool;
    case JsonType::array:
        return BoxValue::Kind::List;
    case JsonType::object:
        return BoxValue::Kind::Map;
    }
    return std::nullopt;
}

// A stored text's UTF-8, as a worker's job hands it back: wrapped, because GCC 12 loops on the
// comparisons of a std::expected holding a QByteArray (or an optional of one) when the
// coroutine that gives it is awaited.
struct StoredUtf8Text {
    QByteArray bytes;
};

// The stored JSON of key in the box, on the worker; none when there is none.
std::optional<QByteArray> selectStoredJson(SqliteDatabase& connection, const QString& box, const QString& key) {
    auto select = connection.prepare("SELECT value FROM box_entries WHERE box = ?1 AND key = ?2");
    select.bind(1, box).bind(2, key);
    if (!select.step()) {
        return std::nullopt;
    }
    return select.utf8Text(0);
}

}  // namespace

// --- BoxValue --------------------------------------------------------------------------

BoxValue::BoxValue() = default;

BoxValue BoxValue::text(const QString& value) {
    JsonWriter writer;
    writer.value(value);
    return BoxValue(Kind::Text, writer.toByteArray());
}

BoxValue BoxValue::utf8Text(QByteArrayView utf8) {
    // What is not UTF-8 is replaced, and a leading byte-order mark dropped, as
    // QString::fromUtf8 does.
    if (!utf8.isValidUtf8() || utf8.startsWith("\xEF\xBB\xBF")) {
        return text(QString::fromUtf8(utf8));
    }
    // The escapes of the JSON writer (a quote, a backslash and the control characters;
    // everything else as it is), into a text of exactly its size.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto escapeOf = [](char c) -> char {
        switch (c) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return static_cast<unsigned char>(c) < 0x20 ? 'u' : '\0';
        }
    };
    qsizetype size = utf8.size() + 2;
    for (const char c : utf8) {
        if (const char escape = escapeOf(c)) {
            size += escape == 'u' ? 5 : 1;
        }
    }
    QByteArray json(size, Qt::Uninitialized);
    char* out = json.data();
    *out++ = '"';
    for (const char c : utf8) {
        const char escape = escapeOf(c);
        if (!escape) {
            *out++ = c;
            continue;
        }
        *out++ = '\\';
        *out++ = escape;
        if (escape == 'u') {
            const auto unit = static_cast<unsigned char>(c);
            *out++ = '0';
            *out++ = '0';
            *out++ = kHex[unit >> 4];
            *out++ = kHex[unit & 0xF];
        }
    }
    *out++ = '"';
    Q_ASSERT(out == json.constData() + json.size());
    return BoxValue(Kind::Text, std::move(json));
}

BoxValue BoxValue::integer(qint64 value) {
    JsonWriter writer;
    writer.value(value);
    return BoxValue(Kind::Integer, writer.toByteArray());
}

BoxValue BoxValue::real(double value) {
    if (!std::isfinite(value)) {
        return BoxValue();
    }
    JsonWriter writer;
    writer.value(value);
    return BoxValue(Kind::Real, writer.toByteArray());
}

BoxValue BoxValue::boolean(bool value) {
    return BoxValue(Kind::Bool, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

BoxValue BoxValue::textList(const QStringList& value) {
    JsonWriter writer;
    writer.startArray();
    for (const auto& text : value) {
        writer.value(text);
    }
    writer.endArray();
    return BoxValue(Kind::List, writer.toByteArray());
}

std::optional<BoxValue> BoxValue::fromJson(QByteArrayView json) {
    const auto document = parseJson(json);
    if (!document) {
        return std::nullopt;
    }
    const auto kind = kindOf(document->root());
    if (!kind) {
        return std::nullopt;
    }
    return BoxValue(*kind, json.toByteArray());
}

template <>
std::optional<QString> BoxValue::as<QString>() const {
    if (m_kind != Kind::Text) {
        return std::nullopt;
    }
    const auto document = parseJson(m_json);
    return document ? asString(document->root()) : std::nullopt;
}

template <>
std::optional<qint64> BoxValue::as<qint64>() const {
    if (m_kind != Kind::Integer) {
        return std::nullopt;
    }
    const auto document = parseJson(m_json);
    if (!document) {
        return std::nullopt;
    }
    // A uint64 beyond the int64 range is an integer, not one of these.
    return document->root().get_int64();
}

template <>
std::optional<double> BoxValue::as<double>() const {
    if (m_kind != Kind::Real) {
        return std::nullopt;
    }
    const auto document = parseJson(m_json);
    if (!document) {
        return std::nullopt;
    }
    return document->root().get_double();
}

template <>
std::optional<bool> BoxValue::as<bool>() const {
    if (m_kind != Kind::Bool) {
        return std::nullopt;
    }
    return m_json == "true";
}

template <>
std::optional<QStringList> BoxValue::as<QStringList>() const {
    if (m_kind != Kind::List) {
        return std::nullopt;
    }
    const auto document = parseJson(m_json);
    if (!document) {
        return std::nullopt;
    }
    const auto list = asArray(document->root());
    if (!list) {
        return std::nullopt;
    }
    QStringList texts;
    for (const auto element : *list) {
        auto text = asString(element);
        if (!text) {
            return std::nullopt;
        }
        texts.append(std::move(*text));
    }
    return texts;
}

template <>
std::optional<BoxList> BoxValue::as<BoxList>() const {
    if (m_kind != Kind::List) {
        return std::nullopt;
    }
    return BoxList{m_json};
}

template <>
std::optional<BoxMap> BoxValue::as<BoxMap>() const {
    if (m_kind != Kind::Map) {
        return std::nullopt;
    }
    return BoxMap{m_json};
}

template <>
std::optional<BoxValue> BoxValue::as<BoxValue>() const {
    return *this;
}

// --- LocalHiveService ------------------------------------------------------------------

LocalHiveService::~LocalHiveService() = default;

std::shared_ptr<LocalHiveService> LocalHiveService::sharedInstance() {
    auto& slot = hiveServiceSlot();
    if (!slot) {
        slot = std::make_shared<SqliteLocalHiveService>();
    }
    return slot;
}

LocalHiveService& LocalHiveService::instance() {
    return *sharedInstance();
}

void LocalHiveService::setInstance(std::shared_ptr<LocalHiveService> instance) {
    hiveServiceSlot() = std::move(instance);
}

QCoro::Task<std::optional<QByteArray>> LocalHiveService::readUtf8Text(QString box, QString key) {
    auto text = co_await getValue<QString>(std::move(box), std::move(key));
    if (!text) {
        co_return std::nullopt;
    }
    co_return text->toUtf8();
}

QCoro::Task<bool> LocalHiveService::writeUtf8Text(QString box, QString key, QByteArray utf8Text) {
    auto written = co_await writeValue(std::move(box), std::move(key), BoxValue::utf8Text(utf8Text));
    co_return written;
}

// --- SqliteLocalHiveService ------------------------------------------------------------

SqliteLocalHiveService::SqliteLocalHiveService(QString applicationSupportFolder)
    : m_applicationSupportFolder(std::move(applicationSupportFolder)),
      m_worker(std::make_unique<SqliteWorker>(QStringLiteral("kds-boxes"))) {}

SqliteLocalHiveService::~SqliteLocalHiveService() = default;

void SqliteLocalHiveService::setFileWorkObserver(std::function<void()> observer) {
    m_worker->setJobObserver(std::move(observer));
}

QCoro::Task<void> SqliteLocalHiveService::initService() {
    if (m_filePath.isEmpty()) {
        const QString base = m_applicationSupportFolder.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                 : m_applicationSupportFolder;
        if (base.isEmpty()) {
            throw StorageException(QStringLiteral("No application-support folder"));
        }
        const QString folder = QDir(base).filePath(QStringLiteral("hive"));
        const QString file = QDir(folder).filePath(QStringLiteral("boxes.sqlite3"));
        auto openedJob = [base, folder, file](std::unique_ptr<SqliteDatabase>& connection) {
            return guardStorage([&]() {
                // The application-support folder too, which an earlier version left open.
                createPrivateFolder(base);
                createPrivateFolder(folder);
                auto database = SqliteDatabase::open(file);
                database->execute(
                    "CREATE TABLE IF NOT EXISTS box_entries ("
                    " box TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                    " PRIMARY KEY (box, key)) WITHOUT ROWID");
                connection = std::move(database);
            });
        };
        auto opened = co_await m_worker->run(std::move(openedJob));
        if (!opened) {
            throw StorageException(QStringLiteral("Box storage could not be opened: %1").arg(opened.error().message),
                                   QDir::toNativeSeparators(base));
        }
        m_folderPath = QDir::toNativeSeparators(folder);
        m_filePath = QDir::toNativeSeparators(file);
    }
    // The boxes share the one file; a box is open once its name is known here, which keeps
    // a typo in a box name from silently creating a box nobody reads.
    for (const char* box : boxesOpenedAtStart) {
        m_openBoxes.insert(QString::fromLatin1(box).toLower());
    }
}

std::optional<QString> SqliteLocalHiveService::lookUpBox(const QString& box) const {
    const QString name = box.toLower();
    if (!m_openBoxes.contains(name)) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Box \"%1\" is not open").arg(box);
        return std::nullopt;
    }
    return name;
}

QCoro::Task<std::optional<BoxValue>> SqliteLocalHiveService::readValue(QString box, QString key) {
    const auto name = lookUpBox(box);
    if (!name) {
        co_return std::nullopt;
    }
    auto readJob = [box = *name, key](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() -> std::optional<BoxValue> {
            const std::optional<QByteArray> json = selectStoredJson(*connection, box, key);
            if (!json) {
                return std::nullopt;
            }
            auto value = BoxValue::fromJson(*json);
            if (!value) {
                throw StorageException(QStringLiteral("A stored value is not JSON"));
            }
            return value;
        });
    };
    auto read = co_await m_worker->run(std::move(readJob));
    if (!read) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Reading box \"%1\" failed: %2").arg(box, read.error().message);
        co_return std::nullopt;
    }
    co_return std::move(*read);
}

QCoro::Task<std::optional<QByteArray>> SqliteLocalHiveService::readUtf8Text(QString box, QString key) {
    const auto name = lookUpBox(box);
    if (!name) {
        co_return std::nullopt;
    }
    auto readJob = [box = *name, key](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() -> std::optional<StoredUtf8Text> {
            std::optional<QByteArray> json = selectStoredJson(*connection, box, key);
            if (!json) {
                return std::nullopt;
            }
            const auto document = parseJsonInPlace(*json);
            if (!document) {
                throw StorageException(QStringLiteral("A stored value is not JSON"));
            }
            const std::optional<std::string_view> text = document->root().get_string();
            if (!text) {
                return std::nullopt;
            }
            // As getValue<QString> reads it: a leading byte-order mark is no part of the text.
            std::string_view bytes = *text;
            if (bytes.starts_with("\xEF\xBB\xBF")) {
                bytes.remove_prefix(3);
            }
            return StoredUtf8Text{QByteArray(bytes.data(), qsizetype(bytes.size()))};
        });
    };
    auto read = co_await m_worker->run(std::move(readJob));
    if (!read) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Reading box \"%1\" failed: %2").arg(box, read.error().message);
        co_return std::nullopt;
    }
    if (!*read) {
        co_return std::nullopt;
    }
    co_return std::move((*read)->bytes);
}

QCoro::Task<bool> SqliteLocalHiveService::writeValue(QString box, QString key, std::optional<BoxValue> value) {
    const auto name = lookUpBox(box);
    if (!name) {
        co_return false;
    }
    if (!value) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Writing box \"%1\" refused: the value is not of the kind it claims").arg(box);
        co_return false;
    }
    // Named before the wait: GCC 12 destroys a capturing lambda made inside a co_await twice.
    std::function<QByteArray()> json = [json = value->json()] { return json; };
    auto written = co_await upsert(std::move(box), *name, std::move(key), std::move(json));
    co_return written;
}

QCoro::Task<bool> SqliteLocalHiveService::writeUtf8Text(QString box, QString key, QByteArray utf8Text) {
    const auto name = lookUpBox(box);
    if (!name) {
        co_return false;
    }
    // Only the stored form is kept once it is made.
    std::function<QByteArray()> json = [utf8Text = std::move(utf8Text)]() mutable {
        const QByteArray text = std::exchange(utf8Text, QByteArray());
        return BoxValue::utf8Text(text).json();
    };
    auto written = co_await upsert(std::move(box), *name, std::move(key), std::move(json));
    co_return written;
}

QCoro::Task<bool> SqliteLocalHiveService::upsert(QString box, QString name, QString key,
                                                 std::function<QByteArray()> json) {
    auto writtenJob = [name, key, json = std::move(json)](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() {
            // The value may be a saved board of megabytes; it outlives the statement.
            const QByteArray value = json();
            auto upsert = connection->prepare(
                "INSERT INTO box_entries (box, key, value) VALUES (?1, ?2, ?3)"
                " ON CONFLICT (box, key) DO UPDATE SET value = excluded.value");
            upsert.bind(1, name).bind(2, key).bindUnowned(3, value);
            upsert.run();
        });
    };
    auto written = co_await m_worker->run(std::move(writtenJob));
    if (!written) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Writing box \"%1\" failed: %2").arg(box, written.error().message);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SqliteLocalHiveService::hasKey(QString key) {
    const auto name = lookUpBox(QString::fromLatin1(orderItemNotesBox));
    if (!name) {
        co_return false;
    }
    auto foundJob = [box = *name, key](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() {
            auto select = connection->prepare("SELECT 1 FROM box_entries WHERE box = ?1 AND key = ?2");
            select.bind(1, box).bind(2, key);
            return select.step();
        });
    };
    auto found = co_await m_worker->run(std::move(foundJob));
    if (!found) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Looking up a key in box \"%1\" failed: %2")
                                              .arg(QLatin1String(orderItemNotesBox), found.error().message);
        co_return false;
    }
    co_return *found;
}

QCoro::Task<bool> SqliteLocalHiveService::deleteValueByKey(QString key) {
    const auto name = lookUpBox(QString::fromLatin1(orderItemNotesBox));
    if (!name) {
        co_return false;
    }
    auto removedJob = [box = *name, key](std::unique_ptr<SqliteDatabase>& connection) {
        return guardStorage([&]() {
            auto remove = connection->prepare("DELETE FROM box_entries WHERE box = ?1 AND key = ?2");
            remove.bind(1, box).bind(2, key);
            remove.run();
        });
    };
    auto removed = co_await m_worker->run(std::move(removedJob));
    if (!removed) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Deleting from box \"%1\" failed: %2")
                                              .arg(QLatin1String(orderItemNotesBox), removed.error().message);
        co_return false;
    }
    co_return true;
}

}  // namespace kds
