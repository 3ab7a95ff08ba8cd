#pragma once

#include <QList>

#include <optional>

#include "shared/data/models/area_model.h"
#include "shared/data/models/branch_model.h"
#include "shared/data/models/category_kds_model.h"
#include "shared/data/models/category_model.h"
#include "shared/data/models/config_model.h"
#include "shared/data/models/course_alias_model.h"
#include "shared/data/models/note_model.h"
#include "shared/data/models/printer_group_model.h"
#include "shared/data/models/user_model.h"
#include "shared/domain/entities/login_data_entity.h"

namespace kds {

// A sign-in answer's data built from models (each part keeps its model kind).
class LoginDataModel : public LoginDataEntity {
public:
    LoginDataModel() { kind = ValueKind::model; }
    LoginDataModel(UserModel user, BranchModel branch, QList<PrinterGroupModel> printerGroups, QList<NoteModel> notes,
                   std::optional<ConfigModel> config, QList<CourseAliasModel> courseAliases,
                   QList<CategoryKdsModel> categoriesKds, QList<CategoryModel> categories, QList<AreaModel> areas);

    // A plain LoginDataEntity holding the same nine parts.
    [[nodiscard]] LoginDataEntity convertToEntity() const;
};

}  // namespace kds
