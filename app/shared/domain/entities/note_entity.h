#pragma once

#include <QString>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// A preset kitchen note the staff can attach to a ticket or an item.
struct NoteEntity {
    QString id{};
    QString branchId{};
    QString name{};
    QString ordinal{};
    QString active{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const NoteEntity&) const = default;
};

}  // namespace kds
