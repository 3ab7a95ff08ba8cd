#pragma once

#include <QString>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// A group of kitchen printers; items are routed to stations by it.
struct PrinterGroupEntity {
    QString id{};
    QString branchId{};
    QString name{};
    QString ordinal{};
    QString active{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const PrinterGroupEntity&) const = default;
};

}  // namespace kds
