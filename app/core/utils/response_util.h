#pragma once

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include "core/json/json.h"

#include <functional>
#include <optional>
#include <type_traits>

namespace kds {

class HttpClientError;

// Reads the back office's answers: its error envelope ({"status": "ERROR", "message": ...})
// and its maps of records keyed by id, which carry their order in an optional "ordinal"
// list of those ids.
class ResponseUtil final {
public:
    ResponseUtil() = delete;

    // Whether a response body is the error envelope: an object whose "status", in its text
    // form and upper-cased, is "ERROR". No body, a body that is not an object and a body
    // without "status" are not.
    [[nodiscard]] static bool isErrorEnvelope(const std::optional<JsonValue>& body);

    // The server's own message in a body: its "message" when that is a string that is not
    // blank, trimmed; nothing otherwise.
    [[nodiscard]] static std::optional<QString> apiErrorMessage(const std::optional<JsonValue>& body);
    // The same, read from the body of the answer an HTTP client error carries (nothing when
    // it carries none or the body is not JSON).
    [[nodiscard]] static std::optional<QString> apiErrorMessage(const HttpClientError& error);
    // The same, read from a raw body text.
    [[nodiscard]] static std::optional<QString> apiErrorMessageFromText(const QString& bodyText);

    // The records of a map keyed by id, in order: the ids of its "ordinal" list when it has
    // one (each in its text form, null as "null", duplicates kept), otherwise its keys in document order leaving
    // out "ordinal". Ids whose value is missing or is not an object are skipped. Each record
    // is handed to `reader` (taking a JsonObject or a JsonValue); a reader that throws makes
    // the whole call throw.
    template <class Reader>
    [[nodiscard]] static auto parseOrdinalMap(JsonObject map, Reader&& reader);

    // The records of parseOrdinalMap, each an element that is an object, appended in order.
    using Records = QVarLengthArray<JsonValue, 16>;
    static void appendOrdinalRecords(JsonObject map, Records& records);

    // Visits the records of parseOrdinalMap, each given as an element that is an object.
    template <class Visit>
    static void forEachOrdinalRecord(JsonObject map, Visit&& visit)
    {
        Records records;
        appendOrdinalRecords(map, records);
        for (const JsonValue& record : records) {
            visit(record);
        }
    }
};

template <class Reader>
auto ResponseUtil::parseOrdinalMap(JsonObject map, Reader&& reader)
{
    constexpr bool takesObject = std::is_invocable_v<Reader&, JsonObject>;
    using Argument = std::conditional_t<takesObject, JsonObject, JsonValue>;
    static_assert(std::is_invocable_v<Reader&, Argument>,
                  "the record reader takes a JsonObject or a JsonValue");
    using Record = std::remove_cvref_t<std::invoke_result_t<Reader&, Argument>>;

    QList<Record> records;
    // A map holding no more than its "ordinal" list allocates nothing.
    if (map.size() > 1) {
        records.reserve(qsizetype(map.size()));
    }
    forEachOrdinalRecord(map, [&](JsonValue record) {
        if constexpr (takesObject) {
            records.append(std::invoke(reader, *record.get_object()));
        } else {
            records.append(std::invoke(reader, record));
        }
    });
    return records;
}

} // namespace kds
