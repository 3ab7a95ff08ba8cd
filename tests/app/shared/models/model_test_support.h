/*
 * Carries JSON between texts and models for the model tests and makes their failures readable.
 * read() parses a fixture and hands its root to a reader callback, while written() runs a writer
 * callback and returns the text it produced. The PrintTo overloads turn an entity back into a
 * model to print its stored form, and add its kind because values with the same fields but
 * different kinds are unequal.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>

#include <ostream>

#include "core/json/json.h"
#include "shared/data/models/area_model.h"
#include "shared/data/models/branch_model.h"
#include "shared/data/models/category_kds_model.h"
#include "shared/data/models/category_model.h"
#include "shared/data/models/config_model.h"
#include "shared/data/models/course_alias_model.h"
#include "shared/data/models/note_model.h"
#include "shared/data/models/printer_group_model.h"
#include "shared/data/models/table_model.h"
#include "shared/data/models/user_model.h"

namespace kds {

// Failures print a value as its stored form and its kind, not as bytes.
template <class Model, class Entity>
void printStored(const Entity& entity, std::ostream* out) {
    JsonWriter writer;
    // The model is made only to reach its writer. The kind printed next is taken from the entity,
    // since this model is of kind model whatever was passed in.
    Model::fromEntity(entity).toMap(writer);
    *out << writer.toByteArray().toStdString() << (entity.kind == ValueKind::model ? " (model)" : " (entity)");
}
// googletest finds these overloads through the namespace of their argument, so they must stay in
// kds beside the entities.
inline void PrintTo(const BranchEntity& v, std::ostream* out) {
    printStored<BranchModel>(v, out);
}
inline void PrintTo(const AreaEntity& v, std::ostream* out) {
    printStored<AreaModel>(v, out);
}
inline void PrintTo(const TableEntity& v, std::ostream* out) {
    printStored<TableModel>(v, out);
}
inline void PrintTo(const NoteEntity& v, std::ostream* out) {
    printStored<NoteModel>(v, out);
}
inline void PrintTo(const PrinterGroupEntity& v, std::ostream* out) {
    printStored<PrinterGroupModel>(v, out);
}
inline void PrintTo(const CourseAliasEntity& v, std::ostream* out) {
    printStored<CourseAliasModel>(v, out);
}
inline void PrintTo(const CategoryEntity& v, std::ostream* out) {
    printStored<CategoryModel>(v, out);
}
inline void PrintTo(const CategoryKdsEntity& v, std::ostream* out) {
    printStored<CategoryKdsModel>(v, out);
}
inline void PrintTo(const UserEntity& v, std::ostream* out) {
    printStored<UserModel>(v, out);
}
inline void PrintTo(const ConfigEntity& v, std::ostream* out) {
    // Config has its own body because its writer is toMapHydrated, not the toMap that printStored
    // calls.
    JsonWriter writer;
    ConfigModel::fromEntity(v).toMapHydrated(writer);
    *out << writer.toByteArray().toStdString() << (v.kind == ValueKind::model ? " (model)" : " (entity)");
}

}  // namespace kds

namespace kds::testing_models {

// Parses a fixture text; a broken fixture fails the test that uses it.
inline JsonDocument parse(const std::string& text) {
    auto document = parseJson(std::string_view(text));
    if (!document) {
        ADD_FAILURE() << "fixture is not JSON: " << text;
        // ADD_FAILURE records the failure but does not stop the test, so a usable document must
        // still be returned. A null root lets the reader run, and it may throw on it.
        return std::move(*parseJson(std::string_view("null")));
    }
    return std::move(*document);
}

// Reads text with reader(root); the document lives as long as the call.
template <class Reader>
auto read(const std::string& text, Reader&& reader) {
    // Kept in a named local so that the root stays valid while the reader runs. The reader must
    // not return anything that points into it.
    JsonDocument document = parse(text);
    return reader(document.root());
}

// The stored form a model's writer gives.
template <class Model, class Write>
std::string written(const Model& model, Write&& write) {
    JsonWriter writer;
    write(model, writer);
    return writer.toByteArray().toStdString();
}

}  // namespace kds::testing_models
