#include "shared/presentation/bloc/user_information_state.h"

#include "shared/data/models/area_model.h"
#include "shared/data/models/branch_model.h"
#include "shared/data/models/category_kds_model.h"
#include "shared/data/models/category_model.h"
#include "shared/data/models/config_model.h"
#include "shared/data/models/course_alias_model.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/note_model.h"
#include "shared/data/models/printer_group_model.h"
#include "shared/data/models/table_model.h"
#include "shared/data/models/user_model.h"

#include "core/extensions/date_extension.h"

#include <string_view>

namespace kds {

namespace {

template <class Model, class Entity>
void writeList(JsonWriter& writer, const char* key, const QList<Entity>& entities) {
    writer.key(key);
    writer.startArray();
    for (const Entity& entity : entities) {
        Model::fromEntity(entity).toMap(writer);
    }
    writer.endArray();
}

// A missing or null key gives an empty list; anything but a list of maps fails the read.
template <class Entity, class Reader>
QList<Entity> readList(const JsonValue& document, std::string_view key, Reader read) {
    QList<Entity> entities;
    const std::optional<JsonValue> value = jsonField(document, key);
    if (!value) {
        return entities;
    }
    const std::optional<JsonArray> list = asArray(*value);
    if (!list) {
        throw ModelReadError(QStringLiteral("\"%1\" is not a list").arg(toQString(key)));
    }
    for (const JsonValue element : *list) {
        if (!element.is_object()) {
            throw ModelReadError(QStringLiteral("\"%1\" holds an element that is not a map").arg(toQString(key)));
        }
        entities.append(read(element));
    }
    return entities;
}

// A present, non-null value must be a map.
std::optional<JsonValue> optionalMap(const JsonValue& document, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(document, key);
    if (value && !value->is_object()) {
        throw ModelReadError(QStringLiteral("\"%1\" is not a map").arg(toQString(key)));
    }
    return value;
}

}  // namespace

void UserInformationDefinedState::toJson(JsonWriter& writer) const {
    writer.startObject();
    writer.key("user");
    UserModel::fromEntity(user).toMap(writer);
    writer.key("branch");
    if (branch) {
        BranchModel::fromEntity(*branch).toMap(writer);
    } else {
        writer.null();
    }
    writer.key("config");
    if (config) {
        ConfigModel::fromEntity(*config).toMapHydrated(writer);
    } else {
        writer.null();
    }
    writeList<NoteModel>(writer, "notes", notes);
    writeList<PrinterGroupModel>(writer, "printer_groups", printerGroups);
    writeList<CourseAliasModel>(writer, "course_alias", courseAliases);
    writeList<CategoryKdsModel>(writer, "categories_kds", categoriesKds);
    writeList<CategoryModel>(writer, "categories", categories);
    writeList<TableModel>(writer, "tables", tables);
    writeList<AreaModel>(writer, "areas", areas);
    writer.endObject();
}

QByteArray UserInformationDefinedState::toJson() const {
    JsonWriter writer;
    toJson(writer);
    return writer.toByteArray();
}

UserInformationDefinedState UserInformationDefinedState::fromJson(const JsonValue& document) {
    if (!document.is_object()) {
        throw ModelReadError(QStringLiteral("the session document is not a map"));
    }
    UserInformationDefinedState state;

    const std::optional<JsonValue> user = optionalMap(document, "user");
    if (!user) {
        throw ModelReadError(QStringLiteral("the session document has no \"user\""));
    }
    state.user = UserModel::fromMap(*user);

    if (const std::optional<JsonValue> branch = optionalMap(document, "branch")) {
        state.branch = BranchModel::fromMap(*branch);
    }
    if (const std::optional<JsonValue> config = optionalMap(document, "config")) {
        state.config = ConfigModel::fromMapHydrated(*config);
    }
    if (state.branch) {
        DateExtension::checkBranchTimeZone(state.branch->timezone);
    }

    state.printerGroups = readList<PrinterGroupEntity>(document, "printer_groups", &PrinterGroupModel::fromMap);
    state.notes = readList<NoteEntity>(document, "notes", &NoteModel::fromMap);
    state.courseAliases = readList<CourseAliasEntity>(document, "course_alias", &CourseAliasModel::fromMap);
    state.categoriesKds = readList<CategoryKdsEntity>(document, "categories_kds", &CategoryKdsModel::fromMapHydrated);
    state.categories = readList<CategoryEntity>(document, "categories", &CategoryModel::fromMap);
    state.tables = readList<TableEntity>(document, "tables", &TableModel::fromMap);
    state.areas = readList<AreaEntity>(document, "areas", &AreaModel::fromMap);
    return state;
}

QHash<QString, qint64> UserInformationDefinedState::categoryOrdinalById() const {
    QHash<QString, qint64> ordinals;
    for (const CategoryEntity& category : categories) {
        ordinals.insert(QString::number(category.id), category.ordinal);
    }
    return ordinals;
}

}  // namespace kds
