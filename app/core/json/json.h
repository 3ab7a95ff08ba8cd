#pragma once

// Reading and writing JSON without QJsonDocument, which sorts keys and folds every number
// into a double.
//
// Reading goes through simdjson's DOM: objects keep their document order, and int64,
// uint64 and double stay apart. A JsonValue is a view into its JsonDocument and is valid
// only while that document lives.
//
// The server is loose about value kinds (an id may come as 5 or as "5", a flag as 1,
// "1" or true), so most reading goes through a value's "text form" and the lenient
// readers below. A key holding null counts as absent everywhere.
//
// Writing goes through RapidJSON's Writer: keys in call order, whole reals as "2.0",
// correct escaping.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <concepts>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include <simdjson.h>

namespace kds {

using JsonValue = simdjson::dom::element;
using JsonObject = simdjson::dom::object;
using JsonArray = simdjson::dom::array;

struct JsonError {
    QString message;

    bool operator==(const JsonError&) const = default;
};

// A parsed document; owns the memory every JsonValue taken from it points into.
class JsonDocument {
public:
    JsonDocument(JsonDocument&&) noexcept = default;
    JsonDocument& operator=(JsonDocument&&) noexcept = default;
    ~JsonDocument();

    [[nodiscard]] JsonValue root() const { return m_root; }

private:
    friend std::expected<JsonDocument, JsonError> parseJson(std::string_view text);
    JsonDocument(std::unique_ptr<simdjson::dom::parser> parser, JsonValue root);

    std::unique_ptr<simdjson::dom::parser> m_parser;
    JsonValue m_root;
};

// Invalid JSON (including trailing content, bad UTF-8 and numbers out of range) gives
// an error, never an exception.
[[nodiscard]] std::expected<JsonDocument, JsonError> parseJson(std::string_view text);
[[nodiscard]] std::expected<JsonDocument, JsonError> parseJson(QByteArrayView bytes);

[[nodiscard]] inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The value under key when value is an object holding key with a non-null value.
[[nodiscard]] std::optional<JsonValue> jsonField(const JsonValue& value, std::string_view key);
[[nodiscard]] inline bool hasJsonField(const JsonValue& value, std::string_view key) {
    return jsonField(value, key).has_value();
}

// Strict views: none unless the value is of that kind. Take the object or list into a
// variable before iterating: `for (auto m : *asObject(v))` iterates a destroyed temporary.
[[nodiscard]] std::optional<JsonObject> asObject(const JsonValue& value);
[[nodiscard]] std::optional<JsonArray> asArray(const JsonValue& value);
[[nodiscard]] std::optional<QString> asString(const JsonValue& value);

// The text form of a value:
//   integers as written (int64 and uint64), reals as formatRealText gives them,
//   strings as they are, true/false as "true"/"false", null as "null",
//   lists as "[a, b]" and objects as "{key: value}" of their members' text forms.
[[nodiscard]] QString jsonTextForm(const JsonValue& value);

// Reals in text: whole values with ".0" ("2.0", "-0.0", "100000000000000000000.0"),
// others in the shortest text that reads back to the same double; from 1e21 up and
// below 1e-6 in exponent form ("1e+21", "1.5e-7"). NaN and infinities as "NaN",
// "Infinity", "-Infinity".
[[nodiscard]] QString formatRealText(double value);

// Whole numbers in text: blanks around, an optional sign, decimal digits only, within
// 64 bits. "2.0", "1e3", "0x10" and "" give none.
[[nodiscard]] std::optional<qint64> parseIntText(QStringView text);
// Reals in text: blanks around, an optional sign, digits with an optional point and
// exponent (".5", "1.", "2e-3"). Non-finite results ("NaN", "inf", "1e999") give none.
[[nodiscard]] std::optional<double> parseRealText(QStringView text);

// Lenient readers. Absent and null give none.
// readText: the text form.
// readInt: integers, and texts holding one (parseIntText); a real, even a whole one,
//   gives none, as does a uint64 beyond the int64 range.
// readDouble: any number, and texts holding one (parseRealText).
// readBool: true/false; the numbers 1 and 0; the texts "true"/"false" (any case) and
//   "1"/"0"; anything else gives none.
[[nodiscard]] std::optional<QString> readText(const JsonValue& value);
[[nodiscard]] std::optional<qint64> readInt(const JsonValue& value);
[[nodiscard]] std::optional<double> readDouble(const JsonValue& value);
[[nodiscard]] std::optional<bool> readBool(const JsonValue& value);

// The same, for the member key of an object (none when value is not an object).
[[nodiscard]] std::optional<QString> readText(const JsonValue& object, std::string_view key);
[[nodiscard]] std::optional<qint64> readInt(const JsonValue& object, std::string_view key);
[[nodiscard]] std::optional<double> readDouble(const JsonValue& object, std::string_view key);
[[nodiscard]] std::optional<bool> readBool(const JsonValue& object, std::string_view key);

// Builds one JSON document. Calls must form valid JSON (asserted in debug builds).
//
//     JsonWriter w;
//     w.startObject();
//     w.field("id", 7);
//     w.field("note", note);          // QString
//     w.field("eta", optionalText);   // null when absent
//     w.endObject();
//     QByteArray json = w.toByteArray();
class JsonWriter {
public:
    JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter();

    void startObject();
    void endObject();
    void startArray();
    void endArray();

    void key(std::string_view name);
    void key(const char* name) { key(std::string_view(name)); }
    void key(const QString& name);

    void null();
    void value(bool v);
    void value(double v);  // NaN and infinities are written as null
    void value(std::string_view utf8);
    void value(const char* utf8) { value(std::string_view(utf8)); }
    void value(const QString& text);
    // Copies a read value, members in their order and numbers in their own kind.
    void value(const JsonValue& v);
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    void value(I v) {
        if constexpr (std::is_signed_v<I>) {
            writeInt64(static_cast<qint64>(v));
        } else {
            writeUint64(static_cast<quint64>(v));
        }
    }
    template <typename T>
    void value(const std::optional<T>& v) {
        if (v) {
            value(*v);
        } else {
            null();
        }
    }

    template <typename K, typename T>
    void field(const K& name, const T& v) {
        key(name);
        value(v);
    }

    // Inserts text that already is one JSON value; the caller vouches for it.
    void rawValue(std::string_view json);

    // Whether one complete top-level value has been written.
    [[nodiscard]] bool isComplete() const;
    [[nodiscard]] QByteArray toByteArray() const;

private:
    void writeInt64(qint64 v);
    void writeUint64(quint64 v);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kds
