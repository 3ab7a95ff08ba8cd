#pragma once

#include <QString>

#include <optional>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// The customer of an order, as the ticket names them.
struct CustomerEntity {
    std::optional<QString> id{};
    std::optional<QString> branchId{};
    QString title{};
    QString firstName{};
    std::optional<QString> lastName{};
    QString type{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const CustomerEntity&) const = default;

    // A short label for the ticket views: the first word of the trimmed first name; the
    // first name as stored when it is blank.
    [[nodiscard]] QString firstNameWord() const;
};

}  // namespace kds
