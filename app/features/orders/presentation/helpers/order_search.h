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

// The same search for a field being typed into: each keystroke searches the same board again, so
// every ticket's searchable texts are lower-cased once, into one text per ticket, and kept for as
// long as the tickets come as the same list (the board's own list, until the board changes). A
// different list is indexed afresh. The results are those of searchOrders.
class OrderSearchIndex {
public:
    [[nodiscard]] QList<OrderEntity> search(const QList<OrderEntity>& tickets, const QString& text);

    // Whether the last search could use the texts of the one before.
    [[nodiscard]] bool reusedIndex() const { return m_reused; }

private:
    void index(const QList<OrderEntity>& tickets);

    // Kept so that the indexed list's data stays alive and unchanged: an equal data pointer then
    // means the very same tickets.
    QList<OrderEntity> m_tickets;
    // Per ticket, its searchable texts lower-cased and joined by line feeds.
    QList<QString> m_texts;
    bool m_reused = false;
};

}  // namespace kds
