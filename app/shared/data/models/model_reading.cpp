/*
 * Holds the conversion rules that the model readers share. Readers that take a key look up the
 * member and, for numbers, lenient truth values and strict texts, pass it to a variant that works
 * on the value alone, with a missing member handed on as null. Lenient readers answer none or
 * false for what they cannot use, while strict ones throw ModelReadError.
 */
#include "shared/data/models/model_reading.h"

#include "shared/data/models/model_read_error.h"

namespace kds::model_reading {

namespace {

QString keyText(std::string_view key) {
    // A string_view need not end in a zero, so its length is passed along.
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

void throwNotAMap(std::string_view what) {
    throw ModelReadError(QStringLiteral("%1 record is not a map").arg(keyText(what)));
}

std::optional<QString> textForm(const JsonValue& record, std::string_view key) {
    return readText(record, key);
}

QString textFormOr(const JsonValue& record, std::string_view key, const QString& fallback) {
    return readText(record, key).value_or(fallback);
}

std::optional<qint64> integerParse(const JsonValue& record, std::string_view key) {
    return readInt(record, key);
}

std::optional<NumberValue> numberParse(const JsonValue& record, std::string_view key) {
    return numberOf(jsonField(record, key).value_or(JsonValue()));
}

std::optional<NumberValue> numberOf(const JsonValue& member) {
    switch (member.type()) {
    case JsonType::int64:
        return NumberValue(*member.get_int64());
    // For example 9223372036854775809 becomes the real 9223372036854775808, as a double cannot
    // hold every whole number of that size.
    case JsonType::uint64:
        // Beyond the whole numbers we keep: the real nearest to it.
        return NumberValue(static_cast<double>(*member.get_uint64()));
    case JsonType::real:
        return NumberValue(*member.get_double());
    case JsonType::string: {
        const QString text = toQString(*member.get_string());
        // Whole numbers are tried first so that "12" stays an integer and writeNumber writes it as
        // one; "2.5" fails here and is read as a real.
        if (const auto whole = parseIntText(text)) {
            return NumberValue(*whole);
        }
        if (const auto real = parseRealText(text)) {
            return NumberValue(*real);
        }
        return std::nullopt;
    }
    default:
        // Null, truth values, lists and maps have text forms that are not numbers.
        return std::nullopt;
    }
}

bool lenientBool(const JsonValue& record, std::string_view key) {
    return lenientBoolOf(jsonField(record, key).value_or(JsonValue()));
}

bool lenientBoolOf(const JsonValue& member) {
    if (member.is_null()) {
        return false;
    }
    if (member.is_bool()) {
        return *member.get_bool();
    }
    // The text "TRUE" gives true, but the number 1 has the text form "1" and gives false. Blanks
    // are not trimmed, so " true" is false too, unlike in ConfigModel::parseFlag.
    return jsonTextForm(member).toLower() == u"true";
}

std::optional<QString> strictText(const JsonValue& record, std::string_view key) {
    return strictTextOf(jsonField(record, key).value_or(JsonValue()), key);
}

std::optional<QString> strictTextOf(const JsonValue& member, std::string_view key) {
    if (member.is_null()) {
        return std::nullopt;
    }
    auto text = asString(member);
    if (!text) {
        throw ModelReadError(QStringLiteral("\"%1\" is not a text").arg(keyText(key)));
    }
    return text;
}

std::optional<bool> strictBool(const JsonValue& record, std::string_view key) {
    const auto member = jsonField(record, key);
    // None leaves the choice to the caller: CategoryKdsModel::fromMap takes it as false, while the
    // stored configuration refuses it.
    if (!member) {
        return std::nullopt;
    }
    if (!member->is_bool()) {
        throw ModelReadError(QStringLiteral("\"%1\" is not a truth value").arg(keyText(key)));
    }
    return *member->get_bool();
}

void writeNumber(JsonWriter& writer, std::string_view key, const std::optional<NumberValue>& value) {
    // The key goes out before the value is looked at, so an absent number is written as null and
    // the key is not dropped.
    writer.key(key);
    if (!value) {
        writer.null();
    } else if (value->isInteger()) {
        writer.value(value->integer());
    } else {
        writer.value(value->toDouble());
    }
}

}  // namespace kds::model_reading
