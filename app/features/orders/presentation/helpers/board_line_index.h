#pragma once

// Which tickets of a board hold a line id, and which belong to a bistro group, kept from one
// board to the next.
//
// An offline action on lines or on a group would otherwise read every line of every ticket
// of a board that may hold thousands. The index is brought in step with each board the
// action looks at (syncWith): a ticket whose fields are the very ones indexed before (shared,
// never edited since) is not read again, so a board that changed by one ticket costs one
// look-up per ticket and the lines of that one ticket. What it answers are candidates: the
// map that asks checks each against the ticket it holds now (TicketsById::holdingAnyLine).
//
//     BoardLineIndex index;
//     index.syncWith(tickets);                    // tickets: the board's TicketsById
//     tickets.attachIndex(index);                 // index: a shared_ptr the holder keeps
//     tickets.holdingAnyLine({81, 82}, holds);    // no walk over every line
//
// Not thread-safe; one per board holder, on its thread.

#include "features/orders/domain/entities/order_entity.h"

#include <QHash>
#include <QList>

#include <optional>

namespace kds {

class TicketsById;

class BoardLineIndex {
public:
    // The tickets of the map's lists (the ones put in by hand are the map's own business)
    // indexed; a ticket left off the board leaves the index.
    void syncWith(const TicketsById& tickets);

    // The ids of the tickets indexed with that line (at any depth of the set menus), or with
    // that bistro group; in no particular order.
    [[nodiscard]] QList<qint64> ticketsWithLine(qint64 lineId) const { return m_lineOwners.value(lineId); }
    [[nodiscard]] QList<qint64> ticketsOfGroup(qint64 groupId) const { return m_groupMembers.value(groupId); }

    // Changes with every syncWith: a map holding an index of an older board no longer uses it.
    [[nodiscard]] quint64 generation() const { return m_pass; }

    [[nodiscard]] qsizetype ticketCount() const { return m_tickets.size(); }
    [[nodiscard]] qsizetype lineCount() const { return m_lineOwners.size(); }
    [[nodiscard]] qsizetype groupCount() const { return m_groupMembers.size(); }

private:
    struct Indexed {
        // Held for its identity: the same shared fields need no second reading.
        OrderEntity ticket;
        QList<qint64> lines;
        std::optional<qint64> group;
        quint64 pass = 0;
    };

    void add(qint64 id, const Indexed& indexed);
    void remove(qint64 id, const Indexed& indexed);

    QHash<qint64, Indexed> m_tickets;
    QHash<qint64, QList<qint64>> m_lineOwners;
    QHash<qint64, QList<qint64>> m_groupMembers;
    quint64 m_pass = 0;
};

}  // namespace kds
