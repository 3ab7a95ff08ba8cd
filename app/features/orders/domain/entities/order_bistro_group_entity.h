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

    // Groups read from the server compare without their status; plain groups (the board's
    // predictions, the snapshot's) compare it as well.
    [[nodiscard]] bool operator==(const OrderBistroGroupEntity& other) const {
        return kind == other.kind && id == other.id && fkBranch == other.fkBranch && code == other.code
               && person == other.person && (kind == ValueKind::model || status == other.status) && done == other.done
               && preparing == other.preparing && created == other.created && updated == other.updated;
    }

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

// Leaves the status out, as the equality of server-read groups does.
[[nodiscard]] size_t qHash(const OrderBistroGroupEntity& group, size_t seed = 0) noexcept;

}  // namespace kds
