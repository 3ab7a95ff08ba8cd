#include "core/utils/response_util.h"

#include "core/errors/http_client_error.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>

namespace kds {
namespace {

constexpr std::string_view kOrdinalKey = "ordinal";

// Below this many keys a linear search of the object beats building an index.
constexpr std::size_t kIndexThreshold = 16;

} // namespace

bool ResponseUtil::isErrorEnvelope(const std::optional<JsonValue>& body)
{
    if (!body) {
        return false;
    }
    const auto status = readText(*body, "status");
    return status && status->toUpper() == u"ERROR";
}

std::optional<QString> ResponseUtil::apiErrorMessage(const std::optional<JsonValue>& body)
{
    if (!body) {
        return std::nullopt;
    }
    const auto field = jsonField(*body, "message");
    const auto message = field ? asString(*field) : std::nullopt;
    if (!message) {
        return std::nullopt;
    }
    QString trimmed = message->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

std::optional<QString> ResponseUtil::apiErrorMessage(const HttpClientError& error)
{
    if (!error.response()) {
        return std::nullopt;
    }
    return apiErrorMessageFromText(error.response()->body);
}

std::optional<QString> ResponseUtil::apiErrorMessageFromText(const QString& bodyText)
{
    // Only an object can carry a message; spare the parse for HTML error pages and the like.
    if (!bodyText.contains(u'{')) {
        return std::nullopt;
    }
    const auto document = parseJson(QByteArrayView(bodyText.toUtf8()));
    if (!document) {
        return std::nullopt;
    }
    return apiErrorMessage(document->root());
}

void ResponseUtil::appendOrdinalRecords(JsonObject map, Records& records)
{
    const auto ordinalValue = map.find(kOrdinalKey);
    const auto ordinal = ordinalValue ? asArray(*ordinalValue) : std::nullopt;

    if (!ordinal) {
        for (const auto [key, value] : map) {
            if (key != kOrdinalKey && value.is_object()) {
                records.append(value);
            }
        }
        return;
    }

    // Ticket maps run to a thousand entries; looking every id up linearly would be quadratic.
    std::unordered_map<std::string_view, JsonValue> index;
    const std::size_t members = map.size();
    if (members > kIndexThreshold) {
        index.reserve(members);
        for (const auto [key, value] : map) {
            index.try_emplace(key, value); // the first of duplicates, as at_key
        }
    }
    // Ids may repeat, but a reservation beyond the members would be a guess.
    records.reserve(records.size() + qsizetype(std::min(ordinal->size(), members)));
    QByteArray otherKey;
    for (const JsonValue id : *ordinal) {
        // Every element by its text form, null as "null", as every other reader of these maps;
        // the usual ids (texts and integers) are spelled without building a text.
        char digits[24];
        std::string_view keyView;
        if (const auto text = id.get_string()) {
            keyView = *text;
        } else if (id.is_int64()) {
            const auto end = std::to_chars(digits, digits + sizeof digits, *id.get_int64()).ptr;
            keyView = std::string_view(digits, std::size_t(end - digits));
        } else {
            otherKey = jsonTextForm(id).toUtf8();
            keyView = std::string_view(otherKey.constData(), std::size_t(otherKey.size()));
        }
        JsonValue value;
        if (index.empty()) {
            const auto found = map.find(keyView);
            if (!found) {
                continue;
            }
            value = *found;
        } else {
            const auto it = index.find(keyView);
            if (it == index.end()) {
                continue;
            }
            value = it->second;
        }
        if (value.is_object()) {
            records.append(value);
        }
    }
}

} // namespace kds
