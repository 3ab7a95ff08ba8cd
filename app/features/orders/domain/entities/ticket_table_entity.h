/*
 * Defines a plain value for a table attached to a ticket, compared and hashed over the same fields
 * so that it can serve as a hash key.
 */
#pragma once

#include <QString>

#include <optional>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// A further table attached to a ticket.
struct TicketTableEntity {
    std::optional<qint64> id{};
    QString name{};
    std::optional<qint64> fkArea{};
    std::optional<QString> areaName{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const TicketTableEntity&) const = default;
};

[[nodiscard]] size_t qHash(const TicketTableEntity& table, size_t seed = 0) noexcept;

}  // namespace kds
