#pragma once

// The board's search over the tickets of a mode.

#include <QList>
#include <QString>

#include "features/orders/domain/entities/order_entity.h"

namespace kds {

// The tickets that match the text (OrderEntity::matchesSearch), in their order, together with
// every ticket of a bistro group one of whose tickets matches. A text of blanks only keeps every
// ticket.
[[nodiscard]] QList<OrderEntity> searchOrders(const QList<OrderEntity>& tickets, const QString& text);

} // namespace kds
