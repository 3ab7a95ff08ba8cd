#include "core/utils/response_util.h"

#include "core/errors/http_client_error.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kds {
namespace {

// Below this many keys a linear search of the object beats building an index.
constexpr std::size_t kIndexThreshold = 16;

}  // namespace

bool ResponseUtil::isErrorEnvelope(const std::optional<JsonValue>& body) {
    if (!body) {
        return false;
    }
    const auto status = readText(*body, "status");
    return status && status->toUpper() == u"ERROR";
}

std::optional<QString> ResponseUtil::apiErrorMessage(const std::optional<JsonValue>& body) {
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

std::optional<QString> ResponseUtil::apiErrorMessage(const HttpClientError& error) {
    if (!error.response()) {
        return std::nullopt;
    }
    return apiErrorMessageFromText(error.response()->body);
}

std::optional<QString> ResponseUtil::apiErrorMessageFromText(const QString& bodyText) {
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

namespace {

// Up to this many keys, a walk tells that none repeats by comparing each with those before it;
// beyond, through SeenKeys.
constexpr qsizetype kKeysComparedInPairs = 16;

// The keys met so far, to tell one that comes again: an open-addressing table of the keys,
// which lie in a document (so none starts at null, which marks an empty slot).
class SeenKeys {
public:
    explicit SeenKeys(std::size_t count) {
        std::size_t slots = 16;
        while (slots < 2 * count) {
            slots *= 2;
        }
        m_slots.assign(slots, std::string_view());
    }

    [[nodiscard]] bool firstTime(std::string_view key) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(key)&mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot].data() == nullptr) {
                m_slots[slot] = key;
                return true;
            }
            if (m_slots[slot] == key) {
                return false;
            }
        }
    }

private:
    std::vector<std::string_view> m_slots;
};

// Whether an "ordinal" element names key by its text form; only the usual ids, texts and
// integers, are compared (anything else answers no). The key is a member's: ids and keys of up
// to eight bytes are compared in one load each (a document's strings are padded, see JsonPayload).
bool namesKey(const JsonValue& id, std::string_view key) {
    if (id.is_string()) {
        std::uint32_t size = 0;
        const char* const bytes = JsonPayload::stringOf(id, size);
        if (size != key.size()) {
            return false;
        }
        if (size <= 8) {
            std::uint64_t idHead = 0;
            std::uint64_t keyHead = 0;
            std::memcpy(&idHead, bytes, sizeof idHead);
            std::memcpy(&keyHead, key.data(), sizeof keyHead);
            const std::uint64_t mask = size == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * size)) - 1;
            return ((idHead ^ keyHead) & mask) == 0;
        }
        return std::memcmp(bytes, key.data(), size) == 0;
    }
    if (const auto number = id.get_int64(); number && id.is_int64()) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
        return std::string_view(digits, std::size_t(end - digits)) == key;
    }
    return false;
}

// When the list (the member under listKey) names every member but those under listKey once, in
// the members' order (the server's own form), each id names its own member, and the records are
// the members that are objects, in their order: appended, and true. Otherwise false, with nothing
// appended. Spares a large map the index of its keys.
bool appendListedInOrder(const std::vector<JsonMember>& members, std::string_view listKey, const JsonArray& list,
                         ResponseUtil::Records& records) {
    // A key that repeats fails the list: its id would name the first member of the key.
    SeenKeys seen(members.size());
    const qsizetype before = records.size();
    auto id = list.begin();
    for (std::size_t place = 0; place < members.size(); ++place) {
        const auto& [key, value] = members[place];
        if (key == listKey) {
            continue;
        }
        if (id == list.end() || !namesKey(*id, key) || !seen.firstTime(key)) {
            records.resize(before);
            return false;
        }
        if (value.is_object()) {
            records.append(value);
        }
        ++id;
    }
    if (id != list.end()) {
        records.resize(before);
        return false;
    }
    return true;
}

}  // namespace

void ResponseUtil::appendOrdinalRecords(JsonObject map, Records& records) {
    appendOrdinalRecords(std::span<const JsonObject>(&map, 1), records);
}

void ResponseUtil::appendOrdinalRecords(std::span<const JsonObject> parts, Records& records) {
    // Ticket maps run to a thousand entries; looking every id up linearly would be quadratic.
    // Their members are gathered first, by a walk that does nothing else: each step of a walk
    // over a large map goes to memory the one before did not bring in, and in a loop this short
    // the processor takes the next steps while the keys of the last ones are still on their way.
    // The index, and the "ordinal" list, are then found among them. A map in parts is always
    // gathered: only a whole one can be searched.
    if (parts.empty()) {
        return;
    }
    const JsonObject map = parts.front();
    std::size_t members = 0;
    for (const JsonObject& part : parts) {
        members += part.size();
    }
    std::vector<JsonMember> gathered;
    std::unordered_map<std::string_view, JsonValue> index;
    std::optional<JsonValue> ordinalValue;
    if (members > kIndexThreshold || parts.size() > 1) {
        gathered.reserve(members);
        for (const JsonObject& part : parts) {
            for (const JsonMember member : part) {
                gathered.push_back(member);
            }
        }
        for (const auto& [key, value] : gathered) {
            if (key == kOrdinalKey) {
                ordinalValue = value;
                break;
            }
        }
        if (const auto list = ordinalValue ? asArray(*ordinalValue) : std::nullopt) {
            records.reserve(records.size() + qsizetype(std::min(list->size(), members)));
            if (appendListedInOrder(gathered, kOrdinalKey, *list, records)) {
                return;
            }
        }
        index.reserve(members);
        for (const auto& [key, value] : gathered) {
            index.try_emplace(key, value);  // the first of duplicates, as at_key
        }
    } else {
        ordinalValue = map.find(kOrdinalKey);
    }
    const auto ordinal = ordinalValue ? asArray(*ordinalValue) : std::nullopt;

    if (!ordinal) {
        const auto appendRecord = [&records](std::string_view key, const JsonValue& value) {
            if (key != kOrdinalKey && value.is_object()) {
                records.append(value);
            }
        };
        if (!gathered.empty()) {
            for (const auto& [key, value] : gathered) {
                appendRecord(key, value);
            }
        } else {
            for (const auto [key, value] : map) {
                appendRecord(key, value);
            }
        }
        return;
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

ResponseUtil::OrdinalWalk::OrdinalWalk(JsonObject map) {
    m_keys.reserve(qsizetype(map.size()));
}

bool ResponseUtil::OrdinalWalk::complete() const {
    // Without an "ordinal" list the records are the members in document order.
    const auto ordinal = m_ordinal.get_array();
    if (!ordinal) {
        return true;
    }
    // With one, the walk's order is the list's when the list names each other member in turn
    // and no key repeats (an id names the first member of its key).
    if (ordinal->size() != std::size_t(m_keys.size())) {
        return false;
    }
    auto key = m_keys.cbegin();
    for (const JsonValue id : *ordinal) {
        if (!namesKey(id, *key)) {
            return false;
        }
        ++key;
    }
    if (m_keys.size() > kKeysComparedInPairs) {
        SeenKeys seen(std::size_t(m_keys.size()));
        return std::all_of(m_keys.cbegin(), m_keys.cend(), [&](std::string_view key) { return seen.firstTime(key); });
    }
    // The ids of one map mostly have one length and differ in their last digit, which is
    // compared before the whole key.
    const auto sameKey = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && (a.empty() || (a.back() == b.back() && a == b));
    };
    for (qsizetype i = 1; i < m_keys.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (sameKey(m_keys[i], m_keys[j])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace kds
