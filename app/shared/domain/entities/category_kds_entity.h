#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// A node of the tree of kitchen display categories; each node holds its direct children.
// Top-level nodes are not sub-categories, every node below them is.
struct CategoryKdsEntity {
    QString id{};
    std::optional<QString> branchId{};
    std::optional<QString> parentId{};
    QString name{};
    QString ordinal{};
    QString active{};
    bool isSubCategory = false;
    QList<CategoryKdsEntity> subCategories{};
    ValueKind kind = ValueKind::entity;

    // Written out: a defaulted comparison cannot see through the list of its own type.
    [[nodiscard]] bool operator==(const CategoryKdsEntity& other) const;
};

inline bool CategoryKdsEntity::operator==(const CategoryKdsEntity& other) const {
    return id == other.id && branchId == other.branchId && parentId == other.parentId && name == other.name
           && ordinal == other.ordinal && active == other.active && isSubCategory == other.isSubCategory
           && subCategories == other.subCategories && kind == other.kind;
}

}  // namespace kds
