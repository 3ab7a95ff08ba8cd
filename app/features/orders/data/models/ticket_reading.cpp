#include "features/orders/data/models/ticket_reading.h"

#include <QSet>

#include "core/extensions/date_extension.h"
#include "core/utils/html_util.h"
#include "shared/data/models/model_read_error.h"

namespace kds::ticket_reading {

std::optional<qint64> readId(const JsonValue& record, std::string_view key) {
    return readInt(record, key);
}

qint64 integerOrZero(const JsonValue& record, std::string_view key) {
    return readInt(record, key).value_or(0);
}

std::optional<double> realOrNone(const JsonValue& record, std::string_view key) {
    return readDouble(record, key);
}

double realOrZero(const JsonValue& record, std::string_view key) {
    return readDouble(record, key).value_or(0.0);
}

std::optional<QString> textOrNone(const JsonValue& record, std::string_view key) {
    return readText(record, key);
}

QString textOrEmpty(const JsonValue& record, std::string_view key) {
    return readText(record, key).value_or(QString());
}

std::optional<QString> decodedText(const JsonValue& record, std::string_view key) {
    return HtmlUtil::decodeEntities(readText(record, key));
}

std::optional<DateTime> dateText(const JsonValue& value) {
    if (value.is_null())
        return std::nullopt;
    const QString text = jsonTextForm(value);
    return DateTime::parseIso(text);
}

std::optional<DateTime> dateText(const JsonValue& record, std::string_view key) {
    const auto member = jsonField(record, key);
    if (!member)
        return std::nullopt;
    return dateText(*member);
}

std::optional<DateTime> stageTime(const std::optional<JsonValue>& value) {
    if (!value || value->is_null())
        return std::nullopt;
    std::optional<qint64> milliseconds;
    bool isCount = false;
    switch (value->type()) {
    case simdjson::dom::element_type::INT64:
        isCount = true;
        milliseconds = value->get_int64().value_unsafe();
        break;
    case simdjson::dom::element_type::UINT64:
        // Whole, but beyond 64 signed bits: certainly out of range.
        isCount = true;
        break;
    case simdjson::dom::element_type::STRING:
        milliseconds = parseIntText(toQString(value->get_string().value_unsafe()));
        isCount = milliseconds.has_value();
        break;
    default:
        break;
    }
    if (!isCount)
        return dateText(*value);
    if (!milliseconds || *milliseconds > DateTime::kMaxMsSinceEpoch || *milliseconds < -DateTime::kMaxMsSinceEpoch)
        throw ModelReadError(QStringLiteral("time value %1 is out of range").arg(jsonTextForm(*value)));
    return DateTime::fromMsSinceEpoch(*milliseconds, DateTime::Spec::Local);
}

std::optional<DateTime> stageTime(const JsonValue& record, std::string_view key) {
    return stageTime(jsonField(record, key));
}

std::optional<DateTime> timeOfDay(const JsonValue& record, std::string_view key) {
    const auto text = readText(record, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    auto time = DateParsingExtension::parseTime(*text);
    if (!time)
        return std::nullopt;
    return *time;
}

QList<QString> idList(const std::optional<JsonValue>& value) {
    if (!value || value->is_null())
        return {};
    QList<QString> ids;
    if (const auto list = asArray(*value)) {
        QSet<QString> seen;
        for (const JsonValue element : *list) {
            if (element.is_null())
                continue;
            QString text = jsonTextForm(element);
            if (text.isEmpty() || seen.contains(text))
                continue;
            seen.insert(text);
            ids.append(std::move(text));
        }
        return ids;
    }
    QString text = jsonTextForm(*value);
    if (!text.isEmpty())
        ids.append(std::move(text));
    return ids;
}

QList<QString> objectKeys(const JsonValue& value) {
    QList<QString> keys;
    if (const auto object = asObject(value)) {
        keys.reserve(qsizetype(object->size()));
        for (const auto [key, member] : *object)
            keys.append(toQString(key));
    }
    return keys;
}

} // namespace kds::ticket_reading
