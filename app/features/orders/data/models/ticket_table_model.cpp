#include "features/orders/data/models/ticket_table_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;

TicketTableModel TicketTableModel::fromMap(const JsonValue& record) {
    model_reading::ensureObject(record, "ticket table");
    TicketTableModel model;
    model.id = readId(record, "id");
    model.name = textOrEmpty(record, "name");
    model.fkArea = readId(record, "fk_area");
    model.areaName = textOrNone(record, "area_name");
    return model;
}

QList<TicketTableEntity> TicketTableModel::listFromMap(const std::optional<JsonValue>& value) {
    QList<TicketTableEntity> tables;
    if (!value)
        return tables;
    const auto map = asObject(*value);
    if (!map)
        return tables;
    const auto readKey = [&](std::string_view key) {
        JsonValue member;
        if (map->at_key(key).get(member) == simdjson::SUCCESS && member.is_object())
            tables.append(fromMap(member));
    };
    JsonValue ordinalValue;
    const bool hasOrdinal = map->at_key("ordinal").get(ordinalValue) == simdjson::SUCCESS;
    if (const auto ordinal = hasOrdinal ? asArray(ordinalValue) : std::nullopt) {
        for (const JsonValue element : *ordinal) {
            const QByteArray key = jsonTextForm(element).toUtf8();
            readKey(std::string_view(key.constData(), std::size_t(key.size())));
        }
        return tables;
    }
    for (const auto [key, member] : *map) {
        if (key != "ordinal" && member.is_object())
            tables.append(fromMap(member));
    }
    return tables;
}

} // namespace kds
