#include "features/orders/data/models/ticket_table_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;

namespace {

constexpr JsonKeys kTableKeys{"id", "name", "fk_area", "area_name"};

} // namespace

TicketTableModel TicketTableModel::fromMap(const JsonValue& record) {
    model_reading::ensureObject(record, "ticket table");
    const auto f = readJsonFields<kTableKeys>(record);
    TicketTableModel model;
    model.id = readId(f[kTableKeys("id")]);
    model.name = textOrEmpty(f[kTableKeys("name")]);
    model.fkArea = readId(f[kTableKeys("fk_area")]);
    model.areaName = textOrNone(f[kTableKeys("area_name")]);
    return model;
}

QList<TicketTableEntity> TicketTableModel::listFromMap(const JsonValue& value) {
    QList<TicketTableEntity> tables;
    const auto map = asObject(value);
    if (!map)
        return tables;
    const auto readKey = [&](std::string_view key) {
        if (const auto member = map->find(key); member && member->is_object())
            tables.append(fromMap(*member));
    };
    const auto ordinalValue = map->find("ordinal");
    if (const auto ordinal = ordinalValue ? asArray(*ordinalValue) : std::nullopt) {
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
