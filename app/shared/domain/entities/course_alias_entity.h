#pragma once

#include <QString>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// The name a branch gives a course number ("Entrée" for course 1).
struct CourseAliasEntity {
    qint64 id = 0;
    qint64 courseNumber = 0;
    QString alias{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const CourseAliasEntity&) const = default;
};

}  // namespace kds
