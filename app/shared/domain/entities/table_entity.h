#pragma once

#include <QString>

#include <optional>

#include "shared/domain/entities/number_value.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// A table of the floor plan, or a table stick (a table whose name contains "TABLE STICK").
//
// `areaName` and `active` may be none: the server read always fills them ("" and false when
// missing), but tables rebuilt from a board snapshot or made by the board's offline table
// actions may not know them.
struct TableEntity {
    std::optional<QString> id{};
    std::optional<QString> branchId{};
    std::optional<QString> areaId{};
    QString name{};
    std::optional<QString> areaName{};
    std::optional<qint64> capacity{};
    std::optional<QString> shape{};
    std::optional<NumberValue> width{};
    std::optional<NumberValue> length{};
    std::optional<NumberValue> positionX{};
    std::optional<NumberValue> positionY{};
    std::optional<NumberValue> rotation{};
    std::optional<qint64> ordinal{};
    std::optional<bool> active{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const TableEntity&) const = default;
};

}  // namespace kds
