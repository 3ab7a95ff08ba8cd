#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/course_alias_entity.h"

namespace kds {

class CourseAliasModel : public CourseAliasEntity {
public:
    CourseAliasModel() { kind = ValueKind::model; }
    explicit CourseAliasModel(const CourseAliasEntity& entity) : CourseAliasEntity(entity) { kind = ValueKind::model; }

    // Strict: "id" and "course_number" must read as whole numbers, "alias" must be a text.
    [[nodiscard]] static CourseAliasModel fromMap(const JsonValue& record);
    [[nodiscard]] static CourseAliasModel fromEntity(const CourseAliasEntity& entity) {
        return CourseAliasModel(entity);
    }

    // "id", "course_number" (integers), "alias".
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
