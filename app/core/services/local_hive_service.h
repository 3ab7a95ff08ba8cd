#pragma once

// Box storage: named boxes of key-value records kept on the device across runs. It holds
// the note history ("order_item_notes_box"), the offline request queue
// ("offline_request_queue_box", key "pending") and the offline sessions
// ("offline_sessions_box"); "order_notes_box" is opened and never used.
//
// A value is one JSON value (the storage's own encoding), so texts, integers, reals,
// truth values, null, lists and maps come back as the kind they went in as. Reading asks
// for a kind and gives none when the stored value is of another one:
//
//     auto& hive = LocalHiveService::instance();
//     // a list of request maps, decoded by the caller
//     std::optional<BoxList> pending = co_await hive.getValue<BoxList>(
//         LocalHiveService::offlineRequestQueueBox, QStringLiteral("pending"));
//     if (pending) { auto doc = parseJson(pending->json); ... }
//     // writing it back: the JSON text of a list, from a JsonWriter
//     co_await hive.putValueByKey(LocalHiveService::offlineRequestQueueBox,
//                                 QStringLiteral("pending"), BoxList{writer.toByteArray()});
//     // a JSON text stored as a text (offline sessions), a note that may be none (null)
//     co_await hive.putValueByKey(LocalHiveService::offlineSessionsBox, key, sessionJsonText);
//     co_await hive.putValueByKey(LocalHiveService::orderItemNotesBox, key, std::optional<QString>());
//     std::optional<QString> note = co_await hive.getValue<QString>(LocalHiveService::orderItemNotesBox, key);
//
// After start-up box calls never raise: a read that fails gives none, a write or delete
// that fails gives false (and is logged). hasKey and deleteValueByKey always work on
// "order_item_notes_box". Box names are compared in lower case. Call from the thread that
// created the service (the UI thread); the file work runs on a worker thread and every
// call completes once it is done.

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kds {

class SqliteWorker;

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

// The JSON text of a stored list or map, for the caller to decode with parseJson. Writing
// one that is not a JSON list (map) stores nothing and gives false.
// They have constructors of their own (are not aggregates) so that `BoxList{json}` may be
// written inside a co_await expression: GCC 12 destroys brace-initialised aggregate
// temporaries there twice.
struct BoxList {
    BoxList() = default;
    explicit BoxList(QByteArray text) : json(std::move(text)) {}

    QByteArray json;

    bool operator==(const BoxList&) const = default;
};
struct BoxMap {
    BoxMap() = default;
    explicit BoxMap(QByteArray text) : json(std::move(text)) {}

    QByteArray json;

    bool operator==(const BoxMap&) const = default;
};

// One stored value: exactly one JSON value and its kind.
class BoxValue {
public:
    enum class Kind { Null, Text, Integer, Real, Bool, List, Map };

    // null
    BoxValue();
    [[nodiscard]] static BoxValue text(const QString& value);
    // The same text given as UTF-8, stored byte for byte as text(QString::fromUtf8(utf8))
    // stores it, without the UTF-16 copy: for texts of megabytes (a saved board).
    [[nodiscard]] static BoxValue utf8Text(QByteArrayView utf8);
    [[nodiscard]] static BoxValue integer(qint64 value);
    [[nodiscard]] static BoxValue real(double value);  // NaN and infinities become null
    [[nodiscard]] static BoxValue boolean(bool value);
    [[nodiscard]] static BoxValue textList(const QStringList& value);
    // None unless json is exactly one JSON value.
    [[nodiscard]] static std::optional<BoxValue> fromJson(QByteArrayView json);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isNull() const { return m_kind == Kind::Null; }
    [[nodiscard]] const QByteArray& json() const { return m_json; }

    // The value as T (QString, qint64, double, bool, QStringList, BoxList, BoxMap or
    // BoxValue), none when it is of another kind. Kinds are strict: an integer is not a
    // real, and a list holding anything but texts is not a QStringList.
    template <typename T>
    [[nodiscard]] std::optional<T> as() const {
        static_assert(sizeof(T) == 0,
                      "box values are read as QString, qint64, double, bool, QStringList, BoxList, BoxMap or BoxValue");
        return std::nullopt;
    }

    bool operator==(const BoxValue&) const = default;

private:
    BoxValue(Kind kind, QByteArray json) : m_kind(kind), m_json(std::move(json)) {}

    Kind m_kind = Kind::Null;
    QByteArray m_json = QByteArrayLiteral("null");
};

template <>
[[nodiscard]] std::optional<QString> BoxValue::as<QString>() const;
template <>
[[nodiscard]] std::optional<qint64> BoxValue::as<qint64>() const;
template <>
[[nodiscard]] std::optional<double> BoxValue::as<double>() const;
template <>
[[nodiscard]] std::optional<bool> BoxValue::as<bool>() const;
template <>
[[nodiscard]] std::optional<QStringList> BoxValue::as<QStringList>() const;
template <>
[[nodiscard]] std::optional<BoxList> BoxValue::as<BoxList>() const;
template <>
[[nodiscard]] std::optional<BoxMap> BoxValue::as<BoxMap>() const;
template <>
[[nodiscard]] std::optional<BoxValue> BoxValue::as<BoxValue>() const;

class LocalHiveService {
public:
    static constexpr auto orderItemNotesBox = "order_item_notes_box";
    static constexpr auto orderNotesBox = "order_notes_box";
    static constexpr auto offlineRequestQueueBox = "offline_request_queue_box";
    static constexpr auto offlineSessionsBox = "offline_sessions_box";

    virtual ~LocalHiveService();

    // The process-wide box storage, created on first use (an SqliteLocalHiveService in the
    // application-support folder). setInstance replaces it (tests); null restores the
    // default on next use.
    [[nodiscard]] static LocalHiveService& instance();
    [[nodiscard]] static std::shared_ptr<LocalHiveService> sharedInstance();
    static void setInstance(std::shared_ptr<LocalHiveService> instance);

    // Opens the storage and the four boxes that are not open yet. Throws StorageException
    // (core/services/sqlite_database.h) when it cannot, which ends start-up.
    virtual QCoro::Task<void> initService() = 0;

    // The stored value when the box is open, the key present and the value of kind T (see
    // BoxValue::as); none otherwise.
    template <typename T>
    QCoro::Task<std::optional<T>> getValue(QString box, QString key) {
        auto stored = co_await readValue(std::move(box), std::move(key));
        if (!stored) {
            co_return std::nullopt;
        }
        co_return stored->template as<T>();
    }

    // Stores value under key: QString (or anything a QString is made from) as text, an
    // integer, a floating-point number, bool, QStringList, BoxList, BoxMap, BoxValue,
    // std::nullopt as null, and std::optional of any of them (none as null). True once the
    // disk has it; false (logged) when the box is not open, the value is not what it
    // claims to be, or the disk refused it.
    template <typename T>
    QCoro::Task<bool> putValueByKey(QString box, QString key, const T& value) {
        return writeValue(std::move(box), std::move(key), toBoxValue(value));
    }

    // Whether "order_item_notes_box" holds key (a stored null counts); false on failure.
    virtual QCoro::Task<bool> hasKey(QString key) = 0;
    // Removes key from "order_item_notes_box"; false (logged) on failure.
    virtual QCoro::Task<bool> deleteValueByKey(QString key) = 0;

    // The raw operations the typed ones go through. writeValue with none (a value that
    // could not be encoded) stores nothing and gives false.
    virtual QCoro::Task<std::optional<BoxValue>> readValue(QString box, QString key) = 0;
    virtual QCoro::Task<bool> writeValue(QString box, QString key, std::optional<BoxValue> value) = 0;

    // A text of megabytes (a saved board) as UTF-8, in and out: the same text, byte for byte,
    // as getValue<QString> gives (as its UTF-8) and putValueByKey stores (of
    // QString::fromUtf8(utf8Text)), without the UTF-16 copy. The storage on SQLite turns it to
    // and from its stored form on its worker, with the file work, rather than on the caller's
    // thread.
    virtual QCoro::Task<std::optional<QByteArray>> readUtf8Text(QString box, QString key);
    virtual QCoro::Task<bool> writeUtf8Text(QString box, QString key, QByteArray utf8Text);

    // The stored form of a value given to putValueByKey; none when it is not valid.
    template <typename T>
    [[nodiscard]] static std::optional<BoxValue> toBoxValue(const T& value);
};

template <typename T>
std::optional<BoxValue> LocalHiveService::toBoxValue(const T& value) {
    if constexpr (std::same_as<T, BoxValue>) {
        return value;
    } else if constexpr (std::same_as<T, std::nullopt_t>) {
        return BoxValue();
    } else if constexpr (std::same_as<T, bool>) {
        return BoxValue::boolean(value);
    } else if constexpr (std::integral<T>) {
        static_assert(sizeof(T) < sizeof(qint64) || std::is_signed_v<T>, "unsigned 64-bit values are not stored");
        return BoxValue::integer(static_cast<qint64>(value));
    } else if constexpr (std::floating_point<T>) {
        return BoxValue::real(static_cast<double>(value));
    } else if constexpr (std::same_as<T, QStringList>) {
        return BoxValue::textList(value);
    } else if constexpr (std::same_as<T, BoxList>) {
        auto parsed = BoxValue::fromJson(value.json);
        if (!parsed || parsed->kind() != BoxValue::Kind::List) {
            return std::nullopt;
        }
        return parsed;
    } else if constexpr (std::same_as<T, BoxMap>) {
        auto parsed = BoxValue::fromJson(value.json);
        if (!parsed || parsed->kind() != BoxValue::Kind::Map) {
            return std::nullopt;
        }
        return parsed;
    } else if constexpr (detail::IsOptional<T>::value) {
        if (!value) {
            return BoxValue();
        }
        return toBoxValue(*value);
    } else {
        static_assert(std::constructible_from<QString, const T&>, "no stored form for this kind of value");
        return BoxValue::text(QString(value));
    }
}

// Box storage on SQLite: one file, "boxes.sqlite3", in the "hive" folder of the
// application-support folder (or of the folder given, for tests); both folders are
// readable by their user only, and so is the file. One worker thread owns the connection.
class SqliteLocalHiveService final : public LocalHiveService {
public:
    // An empty folder means the platform's application-support folder.
    explicit SqliteLocalHiveService(QString applicationSupportFolder = {});
    ~SqliteLocalHiveService() override;

    QCoro::Task<void> initService() override;
    QCoro::Task<bool> hasKey(QString key) override;
    QCoro::Task<bool> deleteValueByKey(QString key) override;
    QCoro::Task<std::optional<BoxValue>> readValue(QString box, QString key) override;
    QCoro::Task<bool> writeValue(QString box, QString key, std::optional<BoxValue> value) override;
    QCoro::Task<std::optional<QByteArray>> readUtf8Text(QString box, QString key) override;
    QCoro::Task<bool> writeUtf8Text(QString box, QString key, QByteArray utf8Text) override;

    // Known once initService() has run.
    [[nodiscard]] QString folderPath() const { return m_folderPath; }
    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] bool isBoxOpen(const QString& box) const { return m_openBoxes.contains(box.toLower()); }

    // Test hook: called on the worker thread before each piece of file work.
    void setFileWorkObserver(std::function<void()> observer);

private:
    // The box's stored name, or none (logged: Box "name" is not open).
    [[nodiscard]] std::optional<QString> lookUpBox(const QString& box) const;
    // Stores the JSON that json() makes under key in the box stored as name (box as it was
    // asked for, for the log). json() runs on the worker too: the stored form of a text of
    // megabytes takes a while to make.
    QCoro::Task<bool> upsert(QString box, QString name, QString key, std::function<QByteArray()> json);

    QString m_applicationSupportFolder;
    QString m_folderPath;
    QString m_filePath;
    QSet<QString> m_openBoxes;
    std::unique_ptr<SqliteWorker> m_worker;
};

}  // namespace kds
