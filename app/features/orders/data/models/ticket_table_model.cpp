#include "features/orders/data/models/ticket_table_model.h"

#include "core/utils/response_util.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;
using model_reading::setField;
using model_reading::setInteger;
using model_reading::setTextOrEmpty;

namespace {

constexpr JsonKeys kTableKeys{"id", "name", "fk_area", "area_name"};

}  // namespace

TicketTableModel TicketTableModel::fromMap(const JsonValue& record) {
    model_reading::ensureObject(record, "ticket table");
    const auto f = readJsonFields<kTableKeys>(record);
    TicketTableModel model;
    setInteger(model.id, f[kTableKeys("id")]);
    setTextOrEmpty(model.name, textOrNone(f[kTableKeys("name")]));
    setInteger(model.fkArea, f[kTableKeys("fk_area")]);
    setField(model.areaName, textOrNone(f[kTableKeys("area_name")]));
    return model;
}

QList<TicketTableEntity> TicketTableModel::listFromMap(const JsonValue& value) {
    const auto map = asObject(value);
    if (!map)
        return {};
    // The ordinal map's own reading: its "ordinal" order when it has one, else its keys in
    // document order; entries that are not maps are left out.
    return ResponseUtil::parseOrdinalMap(*map,
                                         [](const JsonValue& record) -> TicketTableEntity { return fromMap(record); });
}

}  // namespace kds
