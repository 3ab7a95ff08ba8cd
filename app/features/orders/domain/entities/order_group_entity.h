#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "features/orders/domain/entities/order_entity.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// The tickets of one board card: a bistro group's tickets, or one lone ticket.
struct OrderGroupEntity {
    std::optional<qint64> bistroGroupId{};
    std::optional<QString> code{};
    QList<OrderEntity> orders{};
    ValueKind kind = ValueKind::entity;

    // The code is a label only and takes no part.
    [[nodiscard]] bool operator==(const OrderGroupEntity& other) const {
        return bistroGroupId == other.bistroGroupId && orders == other.orders && kind == other.kind;
    }

    [[nodiscard]] OrderGroupEntity copyWith(QList<OrderEntity> newOrders) const {
        OrderGroupEntity copy = *this;
        copy.orders = std::move(newOrders);
        return copy;
    }
};

[[nodiscard]] size_t qHash(const OrderGroupEntity& group, size_t seed = 0) noexcept;

}  // namespace kds
