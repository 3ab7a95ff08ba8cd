#pragma once

// Typed preferences: the tokens, the device identifier, the remembered credentials and the
// user's view settings.
//
// Reads are synchronous: the whole store is loaded into memory by init(). A write shows in
// that copy as soon as it is issued, so a read right after it sees the new value; when the
// disk refuses it, the copy goes back to what the disk holds and the write's result says
// why. Texts, reals and truth values are stored as themselves; every other
// value (an integer, a list, a map) is stored as its JSON text, which is a text like any
// other: setValue("k", 5) stores the text "5", and getValue<QString>("k") gives "5".
//
//     auto& prefs = SharedPreferencesService::instance();
//     std::optional<QString> token = prefs.getValue<QString>("accessToken");
//     auto written = co_await prefs.setValue("ticketTextScale", 1.25);
//     if (!written) { ... written.error().message ... }
//
// Reading a key as another kind than the one stored throws PreferenceTypeError. A missing
// key gives none; before init() every read gives none and every write does nothing (and
// says so in its result). Call from the thread that created the service (the UI thread).

#include "core/errors/exceptions.h"
#include "core/errors/result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kds {

class SqliteWorker;

// A value read from the store's JSON texts, for kinds other than text, real and truth
// value. getValue<PreferenceJson> gives the stored text when it is one JSON value (of any
// kind: the caller decodes it with parseJson); setValue with it stores the text as is.
// (Not an aggregate, so that `PreferenceJson{text}` is safe inside a co_await expression
// under GCC 12.)
struct PreferenceJson {
    PreferenceJson() = default;
    explicit PreferenceJson(QByteArray text) : json(std::move(text)) {}

    QByteArray json;

    bool operator==(const PreferenceJson&) const = default;
};

// A preference read as another kind than the stored one, or a JSON read of a stored text
// that is not JSON. A fault of the caller, raised to it; the message names the key and
// both kinds, never the value.
class PreferenceTypeError : public CommonException {
public:
    explicit PreferenceTypeError(QString message);
};

// What the store holds under a key: a text, a real number or a truth value.
using PreferenceValue = std::variant<QString, double, bool>;

class SharedPreferencesService {
public:
    virtual ~SharedPreferencesService();

    // The process-wide store, created on first use (an SqliteSharedPreferencesService in
    // the application-support folder). setInstance replaces it (tests); null restores the
    // default on next use.
    [[nodiscard]] static SharedPreferencesService& instance();
    [[nodiscard]] static std::shared_ptr<SharedPreferencesService> sharedInstance();
    static void setInstance(std::shared_ptr<SharedPreferencesService> instance);

    // Opens the store and loads it. Throws StorageException (core/services/sqlite_database.h)
    // when it cannot, which ends start-up. A second call does nothing.
    virtual QCoro::Task<void> init() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;

    // The stored value, none when missing or before init().
    [[nodiscard]] virtual std::optional<PreferenceValue> storedValue(const QString& key) const = 0;
    // Whether the key holds anything (a stored JSON "null" text counts).
    [[nodiscard]] bool containsKey(const QString& key) const { return storedValue(key).has_value(); }

    // T is QString, double, bool or PreferenceJson. Throws PreferenceTypeError when the
    // stored value is of another kind (for PreferenceJson: not a text holding JSON). No
    // preference is ever stored as an integer or a list of texts (setValue stores those as
    // JSON text), so there are no such reads: read the text, or PreferenceJson, instead.
    template <typename T>
    [[nodiscard]] std::optional<T> getValue(const QString& key) const {
        static_assert(sizeof(T) == 0, "preferences are read as QString, double, bool or PreferenceJson");
        (void)key;
        return std::nullopt;
    }

    // Stores value: QString (or anything a QString is made from) as text, a floating-point
    // number as real, bool as truth value; an integer, a QStringList and std::nullopt as
    // their JSON text; PreferenceJson as its text. Reads see the value from the call on;
    // the task completes once the disk has it, or gives the failure that says why it did
    // not (also logged), the value then taken back. Before init() it stores nothing and
    // gives a failure.
    template <typename T>
    QCoro::Task<Result<void>> setValue(const QString& key, const T& value) {
        return writeValue(key, toPreferenceValue(value));
    }
    // Removes the key, for reads at once; completes once the disk no longer has it.
    virtual QCoro::Task<Result<void>> remove(QString key) = 0;

    // The raw write every setValue goes through.
    virtual QCoro::Task<Result<void>> writeValue(QString key, PreferenceValue value) = 0;

    // The stored form of a value given to setValue.
    template <typename T>
    [[nodiscard]] static PreferenceValue toPreferenceValue(const T& value);

private:
    [[nodiscard]] static PreferenceValue jsonOfInteger(qint64 value);
    [[nodiscard]] static PreferenceValue jsonOfUnsigned(quint64 value);
    [[nodiscard]] static PreferenceValue jsonOfTextList(const QStringList& value);
};

template <>
[[nodiscard]] std::optional<QString> SharedPreferencesService::getValue<QString>(const QString& key) const;
template <>
[[nodiscard]] std::optional<double> SharedPreferencesService::getValue<double>(const QString& key) const;
template <>
[[nodiscard]] std::optional<bool> SharedPreferencesService::getValue<bool>(const QString& key) const;
template <>
[[nodiscard]] std::optional<PreferenceJson> SharedPreferencesService::getValue<PreferenceJson>(
    const QString& key) const;

template <typename T>
PreferenceValue SharedPreferencesService::toPreferenceValue(const T& value) {
    if constexpr (std::same_as<T, bool>) {
        return PreferenceValue(std::in_place_type<bool>, value);
    } else if constexpr (std::floating_point<T>) {
        return PreferenceValue(std::in_place_type<double>, static_cast<double>(value));
    } else if constexpr (std::integral<T> && std::is_signed_v<T>) {
        return jsonOfInteger(static_cast<qint64>(value));
    } else if constexpr (std::integral<T>) {
        return jsonOfUnsigned(static_cast<quint64>(value));
    } else if constexpr (std::same_as<T, PreferenceJson>) {
        return PreferenceValue(std::in_place_type<QString>, QString::fromUtf8(value.json));
    } else if constexpr (std::same_as<T, std::nullopt_t>) {
        return PreferenceValue(std::in_place_type<QString>, QStringLiteral("null"));
    } else if constexpr (std::same_as<T, QStringList>) {
        return jsonOfTextList(value);
    } else {
        static_assert(std::constructible_from<QString, const T&>, "no stored form for this kind of value");
        return PreferenceValue(std::in_place_type<QString>, QString(value));
    }
}

// The store on SQLite: one file, "shared_preferences.sqlite3", in the application-support
// folder (or the folder given, for tests), readable by its user only. The file work runs
// on a worker thread of its own.
class SqliteSharedPreferencesService final : public SharedPreferencesService {
public:
    // An empty folder means the platform's application-support folder.
    explicit SqliteSharedPreferencesService(QString folder = {});
    ~SqliteSharedPreferencesService() override;

    QCoro::Task<void> init() override;
    [[nodiscard]] bool isOpen() const override { return m_open; }
    [[nodiscard]] std::optional<PreferenceValue> storedValue(const QString& key) const override;
    QCoro::Task<Result<void>> remove(QString key) override;
    QCoro::Task<Result<void>> writeValue(QString key, PreferenceValue value) override;

    // The file, known once init() has run.
    [[nodiscard]] QString filePath() const { return m_filePath; }

    // Test hook: called on the worker thread before each piece of file work.
    void setFileWorkObserver(std::function<void()> observer);

private:
    // The writes of one key still on their way to the disk (none is the key removed).
    struct KeyWrites {
        // What the disk holds as far as is known: the value before the first of these
        // writes, or the latest one it confirmed since.
        std::optional<PreferenceValue> confirmed;
        std::uint64_t confirmedSerial = 0;
        // By serial, oldest first.
        std::map<std::uint64_t, std::optional<PreferenceValue>> pending;
    };

    QCoro::Task<Result<void>> writeThrough(QString key, std::optional<PreferenceValue> value);
    // The disk's answer to a write: the memory copy then shows the latest write made,
    // unless it was refused; then the latest one still pending or confirmed.
    void settleWrite(const QString& key, std::uint64_t serial, bool stored);
    void showValue(const QString& key, const std::optional<PreferenceValue>& value);

    QString m_folder;
    QString m_filePath;
    bool m_open = false;
    // What reads see: every value as of the last write issued.
    QHash<QString, PreferenceValue> m_values;
    QHash<QString, KeyWrites> m_inFlight;
    std::uint64_t m_nextWrite = 0;
    std::unique_ptr<SqliteWorker> m_worker;
};

}  // namespace kds
