#pragma once

#include <QList>

#include "core/json/json.h"
#include "shared/domain/entities/category_kds_entity.h"

namespace kds {

class CategoryKdsModel : public CategoryKdsEntity {
public:
    CategoryKdsModel() { kind = ValueKind::model; }
    explicit CategoryKdsModel(const CategoryKdsEntity& entity) : CategoryKdsEntity(entity) { kind = ValueKind::model; }

    // The server read of one node with the children the caller parsed ("CategoryKDS_" is
    // not looked at here); the sub-category flag is false until copyWith sets it.
    [[nodiscard]] static CategoryKdsModel fromMapParent(const JsonValue& record, QList<CategoryKdsEntity> children);
    // A node of the stored form with its whole subtree: "sub_categories" must be a list of
    // maps, "is_sub_category" a truth value when present. Children are read the same way
    // when they carry "sub_categories" and with fromMap when they do not, so a tree of any
    // depth comes back as toMap wrote it. (Reading only two levels back would make the
    // stations of the third level vanish from the station list after every restart or
    // offline resume.)
    [[nodiscard]] static CategoryKdsModel fromMapHydrated(const JsonValue& record);
    // A child of the stored form: its own "sub_categories" are not read.
    [[nodiscard]] static CategoryKdsModel fromMap(const JsonValue& record);
    [[nodiscard]] static CategoryKdsModel fromEntity(const CategoryKdsEntity& entity) {
        return CategoryKdsModel(entity);
    }

    [[nodiscard]] CategoryKdsModel copyWith(bool isSubCategory) const;

    // "id", "fk_branch", "fk_category_kds", "name", "ordinal", "active", "is_sub_category",
    // "sub_categories" (the whole subtree, recursively).
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
