#pragma once

#include <QList>
#include <optional>

#include "core/json/json.h"
#include "features/orders/domain/entities/ticket_table_entity.h"

namespace kds {

// A further table attached to a ticket, read from the server's "TicketTable_" map.
class TicketTableModel : public TicketTableEntity {
public:
    TicketTableModel() { kind = ValueKind::model; }
    explicit TicketTableModel(const TicketTableEntity& entity) : TicketTableEntity(entity) { kind = ValueKind::model; }

    // One attached-table object (ModelReadError when it is not an object).
    [[nodiscard]] static TicketTableModel fromMap(const JsonValue& record);

    // The tables of a "TicketTable_" value, in the order of its "ordinal" list when that is a
    // list, else in key order; values that are not objects and missing keys are skipped.
    // Anything but an object gives an empty list.
    [[nodiscard]] static QList<TicketTableEntity> listFromMap(const JsonValue& value);
};

}  // namespace kds
