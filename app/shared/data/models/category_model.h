#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/category_entity.h"

namespace kds {

class CategoryModel : public CategoryEntity {
public:
    CategoryModel() { kind = ValueKind::model; }
    explicit CategoryModel(const CategoryEntity& entity) : CategoryEntity(entity) { kind = ValueKind::model; }

    // "id" and "ordinal" by integer parse, 0 when none; "name" "" when missing.
    [[nodiscard]] static CategoryModel fromMap(const JsonValue& record);
    [[nodiscard]] static CategoryModel fromEntity(const CategoryEntity& entity) { return CategoryModel(entity); }

    // "id", "name", "ordinal".
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
