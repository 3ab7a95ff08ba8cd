/*
 * Keeps two reverse maps, from line id and from bistro group id to ticket ids, in step with the
 * board. Each sync stamps the tickets it meets with a new pass number, indexes again those whose
 * fields are no longer the shared ones, and then clears out tickets with an older stamp.
 */
#include "features/orders/presentation/helpers/board_line_index.h"

#include "features/orders/presentation/helpers/tickets_by_id.h"

namespace kds {

namespace {

// A set menu's own id is collected as well as those of its courses' items, which may hold further
// set menus.
void collectLines(const QList<OrderItemEntity>& items, QList<qint64>& lines) {
    for (const OrderItemEntity& item : items) {
        if (item.id) {
            lines.append(*item.id);
        }
        if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses) {
                collectLines(course.items, lines);
            }
        }
    }
}

// Dropping a key with its last owner keeps the line and group counts to ids still in use.
void removeOwner(QHash<qint64, QList<qint64>>& owners, qint64 key, qint64 id) {
    const auto found = owners.find(key);
    if (found == owners.end()) {
        return;
    }
    found->removeOne(id);
    if (found->isEmpty()) {
        owners.erase(found);
    }
}

// A ticket listing a line twice is stored once, so the single removeOne later clears it fully.
void addOwner(QHash<qint64, QList<qint64>>& owners, qint64 key, qint64 id) {
    QList<qint64>& ids = owners[key];
    if (!ids.contains(id)) {
        ids.append(id);
    }
}

}  // namespace

void BoardLineIndex::syncWith(const TicketsById& tickets) {
    ++m_pass;
    qsizetype seen = 0;
    for (const auto& [id, ticket] : tickets) {
        ++seen;
        const auto found = m_tickets.find(id);
        if (found != m_tickets.end() && found->ticket.sharesFieldsWith(ticket)) {
            found->pass = m_pass;
            continue;
        }
        if (found != m_tickets.end()) {
            // Uses the old entry's lines, so lines the ticket has since lost don't keep pointing
            // to it.
            remove(id, *found);
        }
        Indexed indexed{ticket, {}, std::nullopt, m_pass};
        collectLines(ticket->orderItems, indexed.lines);
        if (ticket->bistroGroup && ticket->bistroGroup->id) {
            indexed.group = *ticket->bistroGroup->id;
        }
        add(id, indexed);
        m_tickets.insert(id, std::move(indexed));
    }
    // With 5 tickets indexed and 4 seen, one has left and the sweep runs; equal counts skip it.
    if (m_tickets.size() == seen) {
        return;
    }
    // Tickets that left the board.
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
        if (it->pass != m_pass) {
            remove(it.key(), *it);
            it = m_tickets.erase(it);
        } else {
            ++it;
        }
    }
}

void BoardLineIndex::add(qint64 id, const Indexed& indexed) {
    for (const qint64 line : indexed.lines) {
        addOwner(m_lineOwners, line, id);
    }
    if (indexed.group) {
        addOwner(m_groupMembers, *indexed.group, id);
    }
}

void BoardLineIndex::remove(qint64 id, const Indexed& indexed) {
    for (const qint64 line : indexed.lines) {
        removeOwner(m_lineOwners, line, id);
    }
    if (indexed.group) {
        removeOwner(m_groupMembers, *indexed.group, id);
    }
}

}  // namespace kds
