#pragma once

#include <QList>

#include <optional>

#include "shared/domain/entities/area_entity.h"
#include "shared/domain/entities/branch_entity.h"
#include "shared/domain/entities/category_entity.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/domain/entities/config_entity.h"
#include "shared/domain/entities/course_alias_entity.h"
#include "shared/domain/entities/note_entity.h"
#include "shared/domain/entities/printer_group_entity.h"
#include "shared/domain/entities/user_entity.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// What a sign-in or a data reload gives: the user with the tokens and the branch's reference
// data. The branch's tables travel inside the configuration.
struct LoginDataEntity {
    UserEntity user{};
    BranchEntity branch{};
    QList<PrinterGroupEntity> printerGroups{};
    QList<NoteEntity> notes{};
    std::optional<ConfigEntity> config{};
    QList<CourseAliasEntity> courseAliases{};
    QList<CategoryKdsEntity> categoriesKds{};  // the tree's top level
    QList<CategoryEntity> categories{};
    QList<AreaEntity> areas{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const LoginDataEntity&) const = default;
};

}  // namespace kds
