#pragma once

// The two rules of a card's pick-up block (the promised pick-up time and the latest pick-up
// stage of an online take-away ticket): whether a header shows the block, and whether the
// height estimate keeps room for it.

#include "features/orders/domain/entities/order_entity.h"

namespace kds {

struct TicketPickUpDetails {
    TicketPickUpDetails() = delete;

    // Tracking is on and the ticket has a pick-up stage time or is an online take-away.
    [[nodiscard]] static bool showsStageMarker(const OrderEntity& ticket, bool onlineOrderTracking);
    // Only online take-away tickets show the block, and only with a pick-up time or a stage marker.
    [[nodiscard]] static bool hasContent(const OrderEntity& ticket, bool onlineOrderTracking);
};

}  // namespace kds
