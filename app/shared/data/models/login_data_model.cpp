/*
 * Gathers separately read parts into one sign-in value. The constructor moves each part into the
 * inherited fields, turning lists of models into lists of entities, and convertToEntity hands out
 * a copy marked as a plain entity.
 */
#include "shared/data/models/login_data_model.h"

#include <utility>

namespace kds {

namespace {

// A QList of models does not convert to a QList of entities, so the elements go over one by one.
// Only the Entity part of each is kept, its model kind included.
template <class Entity, class Model>
QList<Entity> asEntities(QList<Model> models) {
    QList<Entity> entities;
    entities.reserve(models.size());
    for (Model& model : models) {
        entities.append(std::move(model));
    }
    return entities;
}

}  // namespace

LoginDataModel::LoginDataModel(UserModel user, BranchModel branch, QList<PrinterGroupModel> printerGroups,
                               QList<NoteModel> notes, std::optional<ConfigModel> config,
                               QList<CourseAliasModel> courseAliases, QList<CategoryKdsModel> categoriesKds,
                               QList<CategoryModel> categories, QList<AreaModel> areas) {
    // The parameters hide the fields of the same name, so this-> is needed to reach the fields.
    this->user = std::move(user);
    this->branch = std::move(branch);
    this->printerGroups = asEntities<PrinterGroupEntity>(std::move(printerGroups));
    this->notes = asEntities<NoteEntity>(std::move(notes));
    if (config) {
        this->config = ConfigEntity(std::move(*config));
    }
    this->courseAliases = asEntities<CourseAliasEntity>(std::move(courseAliases));
    this->categoriesKds = asEntities<CategoryKdsEntity>(std::move(categoriesKds));
    this->categories = asEntities<CategoryEntity>(std::move(categories));
    this->areas = asEntities<AreaEntity>(std::move(areas));
    kind = ValueKind::model;
}

LoginDataEntity LoginDataModel::convertToEntity() const {
    // Copies the base part only. The outer kind changes; the parts inside keep theirs.
    LoginDataEntity entity = *this;
    entity.kind = ValueKind::entity;
    return entity;
}

}  // namespace kds
