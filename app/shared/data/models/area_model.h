#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/area_entity.h"

namespace kds {

class AreaModel : public AreaEntity {
public:
    AreaModel() { kind = ValueKind::model; }
    explicit AreaModel(const AreaEntity& entity) : AreaEntity(entity) { kind = ValueKind::model; }

    // Never fails on a missing key; a missing "name" gives "null".
    [[nodiscard]] static AreaModel fromMap(const JsonValue& record);
    [[nodiscard]] static AreaModel fromEntity(const AreaEntity& entity) { return AreaModel(entity); }

    // "id", "fk_branch", "name", "width", "length", "ordinal", "active", "created".
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
