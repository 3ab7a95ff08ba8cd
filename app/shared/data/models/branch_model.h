#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/branch_entity.h"

namespace kds {

class BranchModel : public BranchEntity {
public:
    BranchModel() { kind = ValueKind::model; }
    explicit BranchModel(const BranchEntity& entity) : BranchEntity(entity) { kind = ValueKind::model; }

    // "company_name" must be a text; "country" and "timezone" are "" when missing and must
    // otherwise be texts; "name" has its HTML character references decoded.
    [[nodiscard]] static BranchModel fromMap(const JsonValue& record);
    [[nodiscard]] static BranchModel fromEntity(const BranchEntity& entity) { return BranchModel(entity); }

    // "company_name", "fk_company", "id", "name", "country", "timezone".
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
