#pragma once

// Tickets whose texts run long, for the views that must draw them whole: the board's view
// tests and the screenshots. Each stands at the given instant, opened four minutes before
// it, and can be shown as the current, the held or the history board.

#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/presentation/bloc/order_state.h"

#include <QList>
#include <QString>

namespace kds::samples {

// The modifier the long-text tickets carry: "Gluten free bun, no onion, no pickles,
// allergy: sesame seeds".
[[nodiscard]] QString longModifier();

// An open take-away ticket with these lines.
[[nodiscard]] OrderEntity openTicket(qint64 id, QList<OrderItemEntity> lines, const DateTime& now);
// A line of one, not started.
[[nodiscard]] OrderItemEntity kitchenLine(qint64 id, const QString& name);
// Seats the ticket (dine-in) at this many tables, which its card names one after the other.
void seatAt(OrderEntity& ticket, int count);

// Ticket 9101 with the long modifier, 9102 with a guest name that wraps on a history card,
// 9103 at 40 tables.
[[nodiscard]] QList<OrderEntity> longTextTickets(const DateTime& now);
// Input that pushes the layout: 9201 with a modifier of 500 characters and a note of 40
// lines on the ticket and its line, 9202 with a guest name of 200 characters and names in
// right-to-left and combining scripts, 9203 at 160 tables.
[[nodiscard]] QList<OrderEntity> outsizedTickets(const DateTime& now);

// The tickets as the board of this mode shows them: held (ticket and lines on hold), done
// a minute ago on the history, or open on the current board.
[[nodiscard]] OrderLoaded boardOf(SelectedCategoryType mode, const QList<OrderEntity>& tickets, const DateTime& now);

}  // namespace kds::samples
