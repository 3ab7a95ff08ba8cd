#pragma once

// How item lines travel between the cards, the selection and the actions: each line with
// the ticket that holds it.

#include "features/orders/domain/entities/order_entity.h"

#include <QList>

#include <optional>

namespace kds {

// One item line and its ticket.
struct OrderItemPair {
    OrderItemEntity item;
    OrderEntity order;

    bool operator==(const OrderItemPair&) const = default;
};

// One drawn line of a card: the item lines it stands for, in first-seen order, and the
// item shown for them (the first member with the quantities summed). A bistro card's flat
// body also names the first member's ticket.
struct MergedRow {
    QList<OrderItemPair> constituents;
    OrderItemEntity representative;
    std::optional<OrderEntity> representativeOrder;

    bool operator==(const MergedRow&) const = default;
};

}  // namespace kds
