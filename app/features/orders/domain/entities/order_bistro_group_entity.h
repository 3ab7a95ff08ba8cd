#pragma once

#include <QString>

#include <optional>

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// A bistro group: several tickets of one table shown as one card.
struct OrderBistroGroupEntity {
    std::optional<qint64> id{};
    std::optional<qint64> fkBranch{};
    QString code{};
    qint64 person = 0;
    std::optional<OrderBistroGroupStatus> status{};
    std::optional<DateTime> preparing{};
    std::optional<DateTime> created{};
    std::optional<DateTime> done{};
    std::optional<DateTime> updated{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const OrderBistroGroupEntity&) const = default;

    // Always a plain entity, also when this one was read from the server.
    [[nodiscard]] OrderBistroGroupEntity withStatus(std::optional<DateTime> newDone,
                                                    std::optional<OrderBistroGroupStatus> newStatus) const {
        OrderBistroGroupEntity copy = *this;
        copy.done = std::move(newDone);
        copy.status = newStatus;
        copy.kind = ValueKind::entity;
        return copy;
    }
};

} // namespace kds
