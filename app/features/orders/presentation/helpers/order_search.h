#pragma once

// The board's search over the tickets of a mode.

#include <QHash>
#include <QList>
#include <QString>

#include "features/orders/domain/entities/order_entity.h"

namespace kds {

// The tickets that match the text (OrderEntity::matchesSearch), in their order, together with
// every ticket of a bistro group one of whose tickets matches. A text of blanks only keeps every
// ticket.
[[nodiscard]] QList<OrderEntity> searchOrders(const QList<OrderEntity>& tickets, const QString& text);

// The same search for a field being typed into: each keystroke searches the same board again, so
// every ticket's searchable texts are lower-cased once, into one text per ticket
// (OrderEntity::appendSearchText), and kept for as long as the ticket is on the board. A changed
// board lowers only its changed tickets (a ticket is known by its shared fields, which no one can
// change while the index keeps it). The results are those of searchOrders.
class OrderSearchIndex {
public:
    [[nodiscard]] QList<OrderEntity> search(const QList<OrderEntity>& tickets, const QString& text);

    // Lowers the texts of the tickets not lowered yet, and forgets those of tickets no longer in
    // the list: called as the search field opens, its first keystroke then only searches.
    void prepare(const QList<OrderEntity>& tickets);
    // Forgets every text (the search field is closed).
    void clear();

    // How many times it has lowered a ticket's texts since it was made.
    [[nodiscard]] qsizetype loweredCount() const { return m_loweredCount; }

private:
    struct Entry {
        // Kept so that the address stays this ticket's and its fields unchanged.
        OrderEntity ticket;
        QString text;
    };

    // The last list, so that the same list again costs nothing to bring in step.
    QList<OrderEntity> m_tickets;
    // Per ticket of that list, its searchable texts lower-cased, each after a line feed.
    QList<QString> m_texts;
    // The same texts by the ticket's fields address.
    QHash<const void*, Entry> m_entries;
    qsizetype m_loweredCount = 0;
};

}  // namespace kds
