#pragma once

// The reading rules shared by the reference-data models. A key holding null is absent.
//
// - text form: the value's own text (12 gives "12", 2.5 gives "2.5", true gives "true");
// - integer parse: the text form read as a decimal whole number (sign and blanks allowed);
//   the text form "2.0" of a real gives none;
// - number parse: the same, also accepting a real number, keeping integer or real;
// - lenient truth value: a JSON truth value as it is, otherwise true only when the text
//   form, lower-cased, is "true"; missing is false.

#include <QString>

#include <optional>
#include <string_view>

#include "core/json/json.h"
#include "shared/domain/entities/number_value.h"

namespace kds::model_reading {

// Raises ModelReadError naming `what` when the record is not a map.
[[noreturn]] void throwNotAMap(std::string_view what);
inline void ensureObject(const JsonValue& record, std::string_view what) {
    if (!record.is_object()) {
        throwNotAMap(what);
    }
}

[[nodiscard]] std::optional<QString> textForm(const JsonValue& record, std::string_view key);
[[nodiscard]] QString textFormOr(const JsonValue& record, std::string_view key, const QString& fallback);
[[nodiscard]] std::optional<qint64> integerParse(const JsonValue& record, std::string_view key);
[[nodiscard]] std::optional<NumberValue> numberParse(const JsonValue& record, std::string_view key);
[[nodiscard]] bool lenientBool(const JsonValue& record, std::string_view key);
// The same two for a member's value already found (null when missing).
[[nodiscard]] std::optional<NumberValue> numberOf(const JsonValue& member);
[[nodiscard]] bool lenientBoolOf(const JsonValue& member);

// Strict readers: none when missing; ModelReadError when present but of another kind.
[[nodiscard]] std::optional<QString> strictText(const JsonValue& record, std::string_view key);
[[nodiscard]] std::optional<bool> strictBool(const JsonValue& record, std::string_view key);
// strictText for a member's value already found (null when missing); key names it in the error.
[[nodiscard]] std::optional<QString> strictTextOf(const JsonValue& member, std::string_view key);

// Sets a field of a value being read to what a reader gave, as `field = std::move(value)`
// would, and a plain text to it or else to empty, as `field = value.value_or(QString())`
// would. A decode sets some hundred thousand of these: the standard library's assignment of
// an optional text is not inlined, and for an id, a number or a stamp the compiler copies the
// reader's optional through the stack, writing its value and its flag apart and reading them
// back in one wider load, which waits for both. Here the value and the flag are written into
// the field. (An optional text that is to be empty rather than none keeps its value_or.)
template <typename T>
KDS_JSON_INLINE void setField(std::optional<T>& field, std::optional<T>&& value) {
    if (!value) {
        field.reset();
    } else if (field) {
        *field = std::move(*value);
    } else {
        field.emplace(std::move(*value));
    }
}
inline void setTextOrEmpty(QString& field, std::optional<QString>&& value) {
    if (value) {
        field = std::move(*value);
    } else {
        field = QString();
    }
}

// `field = integerOrNone(value)` and `field = realOrNone(value)` of the ticket readers, from
// the member's value: the reader's answer comes back in registers and goes into the field,
// without an optional between them that the compiler may keep on the stack (see above). The
// usual ids and numbers are read inline (a null reads as none there too).
KDS_JSON_INLINE void setInteger(std::optional<qint64>& field, const JsonValue& value) {
    if (const json_detail::IntRead read = json_detail::readIntInline(value); read.found) {
        field.emplace(read.value);
    } else {
        field.reset();
    }
}
KDS_JSON_INLINE void setReal(std::optional<double>& field, const JsonValue& value) {
    if (const json_detail::RealRead read = json_detail::readDoubleInline(value); read.found) {
        field.emplace(read.value);
    } else {
        field.reset();
    }
}

// Writes a number in its own kind (whole as an integer, real as a real), none as null.
void writeNumber(JsonWriter& writer, std::string_view key, const std::optional<NumberValue>& value);

}  // namespace kds::model_reading
