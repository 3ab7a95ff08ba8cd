#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/table_entity.h"

namespace kds {

class TableModel : public TableEntity {
public:
    TableModel() { kind = ValueKind::model; }
    explicit TableModel(const TableEntity& entity) : TableEntity(entity) { kind = ValueKind::model; }

    // Never fails on a missing key; a missing "name" gives "null", a missing "area_name" "",
    // "active" is the lenient truth value (never none).
    [[nodiscard]] static TableModel fromMap(const JsonValue& record);
    [[nodiscard]] static TableModel fromEntity(const TableEntity& entity) { return TableModel(entity); }

    // "id", "fk_branch", "fk_area", "name", "area_name", "capacity", "shape", "width",
    // "length", "position_x", "position_y", "rotation", "ordinal", "active".
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
