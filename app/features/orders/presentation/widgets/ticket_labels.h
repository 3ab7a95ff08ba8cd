#pragma once

// The texts of the small labels of a card: the pick-up block of an online take-away
// (the promised time and the latest pick-up stage), the header chip's service icon and the
// weight pill of a weighed line. Whether a header shows the pick-up block at all is
// TicketPickUpDetails (helpers), shared with the height estimate.

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"

#include <QString>

#include <optional>

namespace kds {

namespace TicketPickUpLabels {

// The latest stage reached, whatever order the stamps came in: closed, else ready, else
// preparing; none before the kitchen started.
[[nodiscard]] std::optional<PickUpStage> latestStage(const OrderEntity& ticket);

// "RECEIVED" before any stage, else the stage's label ("PREPARING", "READY TO PICKUP",
// "CLOSED").
[[nodiscard]] QString stageMarkerText(std::optional<PickUpStage> stage);

// The promised time in the branch's zone (zoneName; none for the default zone): "14:05" on
// the branch's today, else "5 Mar 14:05". The day is the branch's, not the device's.
[[nodiscard]] QString pickUpTimeText(const DateTime& pickUpAt, const DateTime& now,
                                     const std::optional<QString>& zoneName);

}  // namespace TicketPickUpLabels

namespace OrderItemWeightLabel {

// The pill after a weighed line's name: the weight with two decimals and its unit ("0.50 kg",
// or "0.50" without a unit); none for no weight or a weight of zero or below.
[[nodiscard]] std::optional<QString> pillText(const OrderItemEntity& item);

}  // namespace OrderItemWeightLabel

namespace OrderHelper {

// The service icon of a ticket type, a file of assets/icons: utensils for the dine-in kinds,
// a scooter for deliveries, a bag for take-aways, a till for general sales; none without a
// type.
[[nodiscard]] std::optional<QString> buildOrderServiceIcon(const std::optional<OrderType>& type);

}  // namespace OrderHelper

}  // namespace kds
