#pragma once

// The sample branch's kitchen in the middle of a dinner service: the tickets the back office
// starts with, and the new orders that keep arriving in the demo. Times are relative to the
// store's clock when they are added.

#include <optional>

#include <QtGlobal>

namespace kds::backoffice {

class TicketStore;

// Dine-in tickets at tables (one at two joined tables, two joined in a bistro group, one at
// a table stick), a take-away with a voided item, a delivery with a customer and a promised
// time, a set menu with its courses, notes with HTML references, a held ticket, and a few
// settled ones for the history.
void addSampleTickets(TicketStore& store);

// A new order as the demo's till sends one, varied by its serial number; none while the
// board already holds kMaxOpenTickets open tickets, so a demo left running stays readable.
std::optional<qint64> addArrivingTicket(TicketStore& store, int serial);

inline constexpr int kMaxOpenTickets = 40;

// The same new order, however many tickets are open: for measuring a busy board.
qint64 addOrderFromTill(TicketStore& store, int serial);

// A busy evening for measuring the display: `current` open tickets, all cooking, and
// `history` settled, each ordered, started and done within the last two hours, which the
// history fetch lists in full.
void addBusyBoard(TicketStore& store, int current, int history);

}  // namespace kds::backoffice
