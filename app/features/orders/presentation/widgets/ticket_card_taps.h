#pragma once

// What the taps on a ticket card send to the board's selection, decided as plain values:
// none when the tap does nothing.
//
//   the card        the whole card outside its rows and course headers (and a single tap
//                   on its header): a multi-selection of its open lines when it has any,
//                   else the ticket or the bistro group
//   the header      a double tap selects the ticket or group for its ticket-level actions
//   an item row     the first matching line of the row table: voided tickets (and, on
//                   the history board, void-noticed ones) select the ticket, void lines select themselves, live lines
//                   start or toggle a multi-selection
//   a course header the course's lines into the multi-selection

#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/widgets/selection_command.h"
#include "features/orders/presentation/widgets/ticket_card.h"

#include <optional>

namespace kds {

namespace TicketCardTaps {

// The card's board (settings.variant) decides when a void card ignores the tap and whether a
// void-noticed ticket is taken as a voided one; settings.fineDining and settings.tab what a
// multi-selection takes and starts on.
[[nodiscard]] std::optional<SelectionCommand> cardTap(const OrderGroupEntity& group, const TicketCardSettings& settings,
                                                      const OrderSelectionManagerState& selection);

// Whether the header tells a double tap from a single one: unless the card is void; on the
// history board only where the double tap has something to offer (the next pick-up stage of
// a lone ticket, or the DETAIL button).
[[nodiscard]] bool headerTakesDoubleTap(const OrderGroupEntity& group, const TicketCardSettings& settings);

[[nodiscard]] std::optional<SelectionCommand> headerDoubleTap(const OrderGroupEntity& group,
                                                              const TicketCardSettings& settings);

[[nodiscard]] std::optional<SelectionCommand> rowTap(const TicketCardRowTap& row,
                                                     const OrderSelectionManagerState& selection,
                                                     const std::optional<SelectedCategoryType>& tab);

// The course header of a fine-dining ticket (bistroCourse false) or of a bistro group's
// fine-dining card.
[[nodiscard]] std::optional<SelectionCommand> courseHeaderTap(const TicketCardRowTap& course,
                                                              const OrderSelectionManagerState& selection,
                                                              const std::optional<SelectedCategoryType>& tab);

}  // namespace TicketCardTaps

}  // namespace kds
