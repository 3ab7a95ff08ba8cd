/*
 * Reads the kitchen display configuration from two different forms and writes one of them. The
 * server form is read leniently: switches that are not 1 are off and unreadable numbers get
 * defaults. The stored form is strict about its plain flags, because toMapHydrated writes them
 * all. Tables are not part of the server record, so a caller adds them with copyWith before
 * storing. A key renamed in the writer must be renamed in fromMapHydrated as well.
 */
#include "shared/data/models/config_model.h"

#include <QLoggingCategory>

#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"
#include "shared/data/models/table_model.h"

#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcConfig, "kds.shared.config")

using namespace model_reading;

// The server writes its switches as 1 or 0; only a number equal to 1 turns one on (the text
// "1" does not).
bool isNumberOne(const JsonValue& record, std::string_view key) {
    const auto member = jsonField(record, key);
    if (!member || !member->is_number() || member->is_bool()) {
        return false;
    }
    // Each kind is compared in its own type, so 1 and 1.0 are on while 0, 2 and 0.5 are off.
    switch (member->type()) {
    case JsonType::int64:
        return *member->get_int64() == 1;
    case JsonType::uint64:
        return *member->get_uint64() == 1;
    case JsonType::real:
        return *member->get_double() == 1.0;
    default:
        return false;
    }
}

// Takes a number or a numeric text, so 480 and "480" give the same height. Zero and negative
// values become none, which leaves callers one case for "no limit given" instead of two.
std::optional<double> maxHeight(const JsonValue& record) {
    const auto member = jsonField(record, "KDS_MAX_HEIGHT");
    std::optional<double> value;
    if (member && member->is_number()) {
        value = readDouble(*member);
    } else if (member && member->is_string()) {
        value = parseRealText(toQString(*member->get_string()));
    }
    if (value && *value <= 0.0) {
        return std::nullopt;
    }
    return value;
}

// Turns the none of strictBool into an error. A missing flag is reported here; one of the wrong
// kind has already thrown inside strictBool with its own message.
bool requireBool(const JsonValue& record, std::string_view key) {
    const auto value = strictBool(record, key);
    if (!value) {
        throw ModelReadError(QStringLiteral("stored configuration has no \"%1\"")
                                 .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
    }
    return *value;
}

}  // namespace

std::optional<bool> ConfigModel::parseFlag(const std::optional<JsonValue>& value) {
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    if (value->is_bool()) {
        return *value->get_bool();
    }
    // Going through the text form lets the number 1, the text " 1 " and "TRUE" all give true. A 2
    // matches neither pair and gives none, so "not set" stays apart from false.
    const QString text = jsonTextForm(*value).trimmed().toLower();
    if (text == u"1" || text == u"true") {
        return true;
    }
    if (text == u"0" || text == u"false") {
        return false;
    }
    return std::nullopt;
}

ConfigModel ConfigModel::fromMap(const JsonValue& record) {
    ensureObject(record, "configuration");
    // Logged as it came, before the switch is read. With noquote the text "1" and the number 1
    // look alike in the log, though only the number turns tracking on below.
    const auto tracking = jsonField(record, "ONLINE_ORDER_TRACKING_ENABLE");
    qCDebug(lcConfig).noquote().nospace()
        << "ONLINE_ORDER_TRACKING_ENABLE " << (tracking ? jsonTextForm(*tracking) : QStringLiteral("null"));

    ConfigModel model;
    const auto env = jsonField(record, "POS_ENV");
    // The kind is tested before get_string is dereferenced, and the match is exact: "finedining"
    // leaves the flag false.
    model.isEnvFineDining = env && env->is_string() && *env->get_string() == "FINEDINING";
    model.isKdsAllowEditTable = isNumberOne(record, "KDS_ALLOW_EDIT_TABLE");
    model.isUsingStickTable = isNumberOne(record, "IS_USING_STICK_TABLE");
    // The default replaces only a value that cannot be read; a 0 or a negative number from the
    // server is kept.
    model.ticketKdsOverdue = readInt(record, "TICKET_KDS_OVERDUE").value_or(kDefaultOverdueMinutes);
    model.ticketKdsCriticalOverdue =
        readInt(record, "TICKET_KDS_CRITICAL_OVERDUE").value_or(kDefaultCriticalOverdueMinutes);
    model.isKdsPickUpAutoUpdate = isNumberOne(record, "KDS_PICKUP_AUTO_UPDATE");
    model.isOnlineOrderTrackingEnabled = isNumberOne(record, "ONLINE_ORDER_TRACKING_ENABLE");
    model.kdsMaxHeight = maxHeight(record);
    model.kdsShowService = parseFlag(jsonField(record, "KDS_SHOW_SERVICE"));
    model.kdsShowDetailButton = parseFlag(jsonField(record, "KDS_SHOW_DETAIL_BUTTON"));
    return model;
}

ConfigModel ConfigModel::fromMapHydrated(const JsonValue& record) {
    ensureObject(record, "stored configuration");
    ConfigModel model;
    // The stored switches are truth values, even under keys that carry the server's names. A
    // server record passed here would throw, as its 1 and 0 are numbers; it belongs in fromMap.
    model.isEnvFineDining = requireBool(record, "is_env_fine_dining");
    model.isKdsAllowEditTable = requireBool(record, "is_kds_allow_edit_table");
    model.isUsingStickTable = requireBool(record, "is_using_stick_table");
    model.ticketKdsOverdue = readInt(record, "TICKET_KDS_OVERDUE").value_or(kDefaultOverdueMinutes);
    model.ticketKdsCriticalOverdue =
        readInt(record, "TICKET_KDS_CRITICAL_OVERDUE").value_or(kDefaultCriticalOverdueMinutes);
    model.isKdsPickUpAutoUpdate = requireBool(record, "KDS_PICKUP_AUTO_UPDATE");
    model.isOnlineOrderTrackingEnabled = requireBool(record, "ONLINE_ORDER_TRACKING_ENABLE");
    // An absent height stays none. A text is refused here although maxHeight accepts one, and the
    // number is taken as it stands, since the positive-only rule was applied when the server
    // record was read.
    if (const auto height = jsonField(record, "kds_max_height")) {
        if (!height->is_number()) {
            throw ModelReadError(QStringLiteral("stored \"kds_max_height\" is not a number"));
        }
        model.kdsMaxHeight = readDouble(*height);
    }
    model.kdsShowService = parseFlag(jsonField(record, "KDS_SHOW_SERVICE"));
    model.kdsShowDetailButton = parseFlag(jsonField(record, "KDS_SHOW_DETAIL_BUTTON"));
    // Unlike the flags, the table list is optional: a missing key or another kind of value leaves
    // it empty, and elements that are not maps are skipped. An error thrown by TableModel::fromMap
    // still ends the whole read.
    if (const auto stored = jsonField(record, "tables")) {
        if (const auto list = asArray(*stored)) {
            for (const JsonValue element : *list) {
                if (element.is_object()) {
                    model.tables.append(TableModel::fromMap(element));
                }
            }
        }
    }
    return model;
}

ConfigModel ConfigModel::copyWith(QList<TableEntity> tables) const {
    // The list arrives by value and is moved into the copy, so this configuration keeps its own
    // tables unchanged.
    ConfigModel copy = *this;
    copy.tables = std::move(tables);
    return copy;
}

void ConfigModel::toMapHydrated(JsonWriter& writer) const {
    writer.startObject();
    writer.field("is_env_fine_dining", isEnvFineDining);
    writer.field("is_kds_allow_edit_table", isKdsAllowEditTable);
    writer.field("is_using_stick_table", isUsingStickTable);
    writer.field("TICKET_KDS_OVERDUE", ticketKdsOverdue);
    writer.field("TICKET_KDS_CRITICAL_OVERDUE", ticketKdsCriticalOverdue);
    writer.field("KDS_PICKUP_AUTO_UPDATE", isKdsPickUpAutoUpdate);
    writer.field("ONLINE_ORDER_TRACKING_ENABLE", isOnlineOrderTrackingEnabled);
    writer.field("kds_max_height", kdsMaxHeight);
    writer.field("KDS_SHOW_SERVICE", kdsShowService);
    writer.field("KDS_SHOW_DETAIL_BUTTON", kdsShowDetailButton);
    writer.key("tables");
    writer.startArray();
    for (const TableEntity& table : tables) {
        // The list holds entities, which are wrapped as models to reach toMap.
        TableModel::fromEntity(table).toMap(writer);
    }
    writer.endArray();
    writer.endObject();
}

}  // namespace kds
