#pragma once

#include <QString>

#include <optional>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// A staff user named on a ticket.
struct TicketUserEntity {
    std::optional<qint64> id{};
    std::optional<qint64> fkDevice{};
    QString username{};
    QString name{};
    std::optional<QString> type{};
    bool isActive = false;
    ValueKind kind = ValueKind::entity;

    bool operator==(const TicketUserEntity&) const = default;

    // The trimmed name; empty when the name is blank.
    [[nodiscard]] QString displayName() const { return name.trimmed(); }
};

[[nodiscard]] size_t qHash(const TicketUserEntity& user, size_t seed = 0) noexcept;

}  // namespace kds
