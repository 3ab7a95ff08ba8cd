/*
 * Turns loosely typed JSON values into times, id lists and key lists for the ticket models. Date
 * texts go to the ISO parser, while stage times may also be counts of milliseconds since the
 * epoch, and an impossible count raises. The overloads that take a record and a key pass null for
 * an absent member, so absent and null end alike. Usual forms are tried on the raw bytes first,
 * before a QString is made.
 */
#include "features/orders/data/models/ticket_reading.h"

#include <QSet>

#include <string_view>
#include <utility>

#include "core/extensions/date_extension.h"
#include "core/utils/html_util.h"
#include "shared/data/models/model_read_error.h"

namespace kds::ticket_reading {

namespace {

// Lists longer than this find their repeated ids with a hash rather than a scan.
constexpr qsizetype kIdListScanLimit = 8;

}  // namespace

QString detail::decodedEntities(const QString& text) {
    return HtmlUtil::decodeEntities(text);
}

std::optional<DateTime> detail::dateText(const JsonValue& value) {
    if (const auto text = value.get_string())
        return DateTime::parseIso(*text);
    if (value.is_null())
        return std::nullopt;
    // Numbers and other values are parsed by their text form, so a number is not taken as
    // milliseconds here, as it is in stageTime.
    return DateTime::parseIso(jsonTextForm(value));
}

std::optional<DateTime> dateText(const JsonValue& record, std::string_view key) {
    return dateText(jsonField(record, key).value_or(JsonValue()));
}

std::optional<DateTime> detail::stageTime(const JsonValue& value) {
    std::optional<qint64> milliseconds;
    // An empty milliseconds has two meanings that this flag keeps apart: an unsigned number too
    // large to hold, which must raise, and a text that is no number, which goes on to the date
    // reading.
    bool isCount = false;
    switch (value.type()) {
    case JsonType::null:
        return std::nullopt;
    case JsonType::int64:
        isCount = true;
        milliseconds = value.get_int64();
        break;
    case JsonType::uint64:
        // Whole, but beyond 64 signed bits: certainly out of range.
        isCount = true;
        break;
    case JsonType::string: {
        const std::string_view text = *value.get_string();
        // The date shape is tested before the integer reading, so a text of that shape is never
        // taken as a count.
        if (isDateTextShape(text))
            return DateTime::parseIso(text);
        milliseconds = parseIntText(text);
        isCount = milliseconds.has_value();
        break;
    }
    default:
        break;
    }
    if (!isCount)
        return dateText(value);
    // With isCount set, milliseconds is empty only in the uint64 case. The limit applies equally
    // on both sides of the epoch and is checked before the time is made.
    if (!milliseconds || *milliseconds > DateTime::kMaxMsSinceEpoch || *milliseconds < -DateTime::kMaxMsSinceEpoch)
        throw ModelReadError(QStringLiteral("time value %1 is out of range").arg(jsonTextForm(value)));
    return DateTime::fromMsSinceEpoch(*milliseconds, DateTime::Spec::Local);
}

std::optional<DateTime> stageTime(const JsonValue& record, std::string_view key) {
    return stageTime(jsonField(record, key).value_or(JsonValue()));
}

namespace {

// "H:M" with one or two digits each, the form the server writes: the hour and minute the
// general reading below finds in it, without making the text.
std::optional<std::pair<int, int>> usualTimeOfDay(std::string_view text) {
    const std::size_t colon = text.find(':');
    // The colon must be at index 1 or 2 with one or two characters after it: "9:05" passes, while
    // "12:30:00" has five after it and is left to the general reading.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() - colon - 1 == 0
        || text.size() - colon - 1 > 2)
        return std::nullopt;
    int fields[2] = {0, 0};
    int field = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == colon) {
            field = 1;
            continue;
        }
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        // For "9:05" the hour becomes 9 and the minute goes 0, then 0 * 10 + 5 = 5. A second colon
        // is no digit and has already ended the reading.
        fields[field] = fields[field] * 10 + (text[i] - '0');
    }
    return std::pair(fields[0], fields[1]);
}

}  // namespace

std::optional<DateTime> timeOfDay(const JsonValue& value) {
    if (const auto bytes = value.get_string()) {
        // The date part is fixed at year 0, month 1, day 1; the text supplies just the hour and
        // minute.
        if (const auto usual = usualTimeOfDay(*bytes))
            return DateTime::fromParts(DateTime::Spec::Local, 0, 1, 1, usual->first, usual->second);
    }
    const auto text = readText(value);
    if (!text || text->isEmpty())
        return std::nullopt;
    auto time = DateParsingExtension::parseTime(*text);
    if (!time)
        return std::nullopt;
    return *time;
}

namespace {

QList<QString> idsOfList(const JsonValue& value) {
    // The value must be an array, as the result is dereferenced unchecked; idList makes sure of
    // that before passing this function on.
    const JsonArray list = *asArray(value);
    QList<QString> ids;
    ids.reserve(qsizetype(list.size()));
    const bool scan = qsizetype(list.size()) <= kIdListScanLimit;
    QSet<QString> seen;
    for (const JsonValue element : list) {
        // Nulls go first because the text below is dereferenced without a test.
        if (element.is_null())
            continue;
        QString text = *readSharedText(element);
        // Keeps the first of each id in list order: ["3", "", "5", null, "3"] gives "3" and "5".
        // Short lists are searched in ids itself, so seen stays empty for them.
        if (text.isEmpty() || (scan ? ids.contains(text) : seen.contains(text)))
            continue;
        if (!scan)
            seen.insert(text);
        ids.append(std::move(text));
    }
    return ids;
}

}  // namespace

QList<QString> idList(const JsonValue& value) {
    if (value.is_null())
        return {};
    // The same few category lists come on item after item: made once per decode.
    if (const auto list = value.get_array()) {
        if (list->size() == 0)
            return {};
        return readSharedList(value, &idsOfList);
    }
    // A single value stands for a list of one, so "7" gives ["7"] and an empty text gives an empty
    // list.
    QString text = *readSharedText(value);
    if (!text.isEmpty())
        return {std::move(text)};
    return {};
}

QList<QString> objectKeys(const JsonValue& value) {
    QList<QString> keys;
    // Anything but an object gives an empty list; otherwise the keys keep the object's own order.
    if (const auto object = asObject(value)) {
        keys.reserve(qsizetype(object->size()));
        for (const auto [key, member] : *object)
            keys.append(toQString(key));
    }
    return keys;
}

}  // namespace kds::ticket_reading
