/*
 * Decides from a ticket's type and pick-up times whether its header has a pick-up block, which the
 * height estimate asks too.
 */
#include "features/orders/presentation/helpers/ticket_pick_up_details.h"

namespace kds {

bool TicketPickUpDetails::showsStageMarker(const OrderEntity& ticket, bool onlineOrderTracking) {
    if (!onlineOrderTracking)
        return false;
    return ticket->pickUpPreparingAt || ticket->pickUpReadyAt || ticket->pickUpClosedAt
           || ticket->type == OrderType::takeawayOnline;
}

bool TicketPickUpDetails::hasContent(const OrderEntity& ticket, bool onlineOrderTracking) {
    // With tracking off, a promised time alone still earns the block.
    if (!ticket->pickupAt && !showsStageMarker(ticket, onlineOrderTracking))
        return false;
    return ticket->type == OrderType::takeawayOnline;
}

}  // namespace kds
