#pragma once

#include <QString>

#include <optional>

#include "shared/domain/entities/number_value.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// A floor area of the branch (dining room, patio, bar).
struct AreaEntity {
    std::optional<QString> id{};
    std::optional<QString> branchId{};
    QString name{};
    std::optional<NumberValue> width{};
    std::optional<NumberValue> length{};
    std::optional<qint64> ordinal{};
    bool active = false;
    std::optional<QString> created{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const AreaEntity&) const = default;
};

}  // namespace kds
