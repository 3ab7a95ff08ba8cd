#pragma once

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include "core/json/json.h"

#include <functional>
#include <optional>
#include <span>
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
    // The same for records too large to move about: fill(record, value) reads each into a
    // default Record at the end of the list (which is dropped when fill raises).
    template <class Record, class Fill>
    [[nodiscard]] static QList<Record> parseOrdinalMapInto(JsonObject map, Fill&& fill);

    // The records of parseOrdinalMap, each an element that is an object, appended in order.
    using Records = QVarLengthArray<JsonValue, 16>;
    static void appendOrdinalRecords(JsonObject map, Records& records);
    // The same for a map read in parts (see parseJsonObjectInParts): its members are those of
    // the parts, one part after another.
    static void appendOrdinalRecords(std::span<const JsonObject> parts, Records& records);

    // Visits the records of parseOrdinalMap, each given as an element that is an object.
    template <class Visit>
    static void forEachOrdinalRecord(JsonObject map, Visit&& visit) {
        Records records;
        appendOrdinalRecords(map, records);
        for (const JsonValue& record : records) {
            visit(record);
        }
    }

    // Visits the records of parseOrdinalMap as a single walk over the map's members reaches
    // them, when that gives them in their order: a map whose "ordinal" list names each other
    // member once, in the members' order (the server's own form, which puts the list last),
    // or a map without an "ordinal" list. Reading each record where the walk stands reads
    // the map's bytes in the order they lie, instead of first walking the whole map to find
    // its list. Which form the map has is known once the walk is done: for any other map this
    // returns false, having visited records that may not be its own (and swallowed what a
    // visit raised), and the caller discards what those visits made and reads the map with
    // forEachOrdinalRecord. What a visit raises in a map of either form is raised from here,
    // after the records before it, as forEachOrdinalRecord would.
    template <class Visit>
    [[nodiscard]] static bool visitOrdinalRecordsInPlace(JsonObject map, Visit&& visit);

    // The records to make room for before a walk, known without looking at the members: the
    // members but the "ordinal" list, which the server's maps always carry (one too few for
    // a map without one, whose list then grows once).
    [[nodiscard]] static qsizetype expectedRecords(const JsonObject& map) {
        return map.size() > 1 ? qsizetype(map.size()) - 1 : 0;
    }

    // A default record appended to records, as emplaceBack() makes it (but for the padding a
    // value initialisation would zero), without emplace's general way: a decode appends each
    // item of each ticket, into a list made room for.
    template <class Record>
    static Record& appendDefault(QList<Record>& records) {
        records.resize(records.size() + 1);
        return records.data()[records.size() - 1];
    }

private:
    static constexpr std::string_view kOrdinalKey = "ordinal";

    // The records of map appended to records by read(value), as the walk of
    // visitOrdinalRecordsInPlace meets them or else in the "ordinal" order.
    template <class Record, class Read>
    static void readOrdinalRecords(JsonObject map, QList<Record>& records, Read&& read);

    // The bookkeeping of visitOrdinalRecordsInPlace: each member in turn is a record to
    // visit or a member to pass over; after the last, whether the records visited were the
    // map's. The keys taken are the map's own, which lie in its document.
    class OrdinalWalk {
    public:
        explicit OrdinalWalk(JsonObject map);
        enum class Member : quint8 { record, pass };
        // Inline: a decode takes some twenty thousand members.
        [[nodiscard]] Member take(std::string_view key, const JsonValue& value) {
            if (key == kOrdinalKey) {
                if (!m_ordinalSeen) {
                    m_ordinalSeen = true;
                    m_ordinal = value;
                }
                return Member::pass;
            }
            m_keys.append(key);
            return value.is_object() ? Member::record : Member::pass;
        }
        [[nodiscard]] bool complete() const;

    private:
        // The first "ordinal" member decides how the map is read.
        bool m_ordinalSeen = false;
        JsonValue m_ordinal;
        QVarLengthArray<std::string_view, 16> m_keys;
    };
};

template <class Visit>
bool ResponseUtil::visitOrdinalRecordsInPlace(JsonObject map, Visit&& visit) {
    OrdinalWalk walk(map);
    const auto end = map.end();
    for (auto at = map.begin(); at != end; ++at) {
        const JsonMember member = *at;
        if (walk.take(member.key, member.value) == OrdinalWalk::Member::pass) {
            continue;
        }
        try {
            visit(member.value);
        } catch (...) {
            // Raised only if the walk would have been the map's reading.
            for (++at; at != end; ++at) {
                const JsonMember rest = *at;
                (void)walk.take(rest.key, rest.value);
            }
            if (!walk.complete()) {
                return false;
            }
            throw;
        }
    }
    return walk.complete();
}

template <class Record, class Read>
void ResponseUtil::readOrdinalRecords(JsonObject map, QList<Record>& records, Read&& read) {
    // A map holding no more than its "ordinal" list allocates nothing.
    if (const qsizetype expected = expectedRecords(map); expected > 0) {
        records.reserve(expected);
    }
    if (visitOrdinalRecordsInPlace(map, read)) {
        return;
    }
    records.clear();
    forEachOrdinalRecord(map, read);
}

template <class Record, class Fill>
QList<Record> ResponseUtil::parseOrdinalMapInto(JsonObject map, Fill&& fill) {
    QList<Record> records;
    readOrdinalRecords(map, records, [&](JsonValue value) {
        Record& record = appendDefault(records);
        try {
            fill(record, value);
        } catch (...) {
            records.removeLast();
            throw;
        }
    });
    return records;
}

template <class Reader>
auto ResponseUtil::parseOrdinalMap(JsonObject map, Reader&& reader) {
    constexpr bool takesObject = std::is_invocable_v<Reader&, JsonObject>;
    using Argument = std::conditional_t<takesObject, JsonObject, JsonValue>;
    static_assert(std::is_invocable_v<Reader&, Argument>, "the record reader takes a JsonObject or a JsonValue");
    using Record = std::remove_cvref_t<std::invoke_result_t<Reader&, Argument>>;

    QList<Record> records;
    readOrdinalRecords(map, records, [&](JsonValue record) {
        if constexpr (takesObject) {
            records.append(std::invoke(reader, *record.get_object()));
        } else {
            records.append(std::invoke(reader, record));
        }
    });
    return records;
}

}  // namespace kds
