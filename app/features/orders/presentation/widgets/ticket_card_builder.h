#pragma once

// The ticket card of every board (current orders, held tickets, history: settings.variant and
// its ticketCardTraits), derived from its tickets: the header with its overdue colours or the
// history's clock time, the body of the four kinds (plain, fine-dining courses, bistro flat,
// bistro fine dining) with its merged item rows, course headers and course clocks, the
// ticket note, and what each tap acts on.

#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/widgets/ticket_card.h"

namespace kds {

// The card of `group` (at least one ticket) as it stands at `now`. showCompleted: whether
// this card shows the done lines of finished courses (ShowCompletedState::isShown of its
// card id).
[[nodiscard]] TicketCard buildTicketCard(const OrderGroupEntity& group, const TicketCardSettings& settings,
                                         const OrderSelectionManagerState& selection, bool showCompleted,
                                         const DateTime& now);

// Fills the card's values that run against time (the header clock and colours, the course
// stopwatches, the marks and colour of preparing lines, the pick-up day) for `now`.
void applyTicketCardTime(TicketCard& card, const DateTime& now);

// The items of a card that merge into one row, by the key the cards merge the lines of one
// ticket by (the held card leaves the void state out). Exposed for the tests of the merge
// rules.
[[nodiscard]] QList<MergedRow> mergeIdenticalItems(const QList<OrderItemEntity>& items, const OrderEntity& ticket,
                                                   bool includeVoidState = true);

// The history card's header time: when the ticket was done, else void-noticed, else started,
// as "HH:mm" in the branch's zone (none: the default zone); "" without any of the three.
[[nodiscard]] QString recentTicketTimeText(const OrderEntity& ticket, const std::optional<QString>& branchTimeZone);

}  // namespace kds
