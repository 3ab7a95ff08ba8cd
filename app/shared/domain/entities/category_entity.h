#pragma once

#include <QString>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// A menu category; the board's ordering by category follows its ordinal.
struct CategoryEntity {
    qint64 id = 0;
    QString name{};
    qint64 ordinal = 0;
    ValueKind kind = ValueKind::entity;

    bool operator==(const CategoryEntity&) const = default;
};

}  // namespace kds
