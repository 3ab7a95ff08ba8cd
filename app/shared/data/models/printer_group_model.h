#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/printer_group_entity.h"

namespace kds {

class PrinterGroupModel : public PrinterGroupEntity {
public:
    PrinterGroupModel() { kind = ValueKind::model; }
    explicit PrinterGroupModel(const PrinterGroupEntity& entity) : PrinterGroupEntity(entity) {
        kind = ValueKind::model;
    }

    // Every key as its text form, "" when missing; the name is kept as it came.
    [[nodiscard]] static PrinterGroupModel fromMap(const JsonValue& record);
    [[nodiscard]] static PrinterGroupModel fromEntity(const PrinterGroupEntity& entity) {
        return PrinterGroupModel(entity);
    }

    // "id", "fk_branch", "name", "ordinal", "active".
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
