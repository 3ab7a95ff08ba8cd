#include "features/orders/presentation/helpers/order_search.h"

#include <QSet>

#include <vector>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::order_search {

std::optional<qint64> groupIdOf(const OrderEntity& ticket) {
    return ticket->bistroGroup ? ticket->bistroGroup->id : std::nullopt;
}

// The matching tickets, in order, with every ticket of a bistro group one of whose tickets matches.
template <class Matches>
QList<OrderEntity> matchingWithTheirGroups(const QList<OrderEntity>& tickets, Matches&& matches) {
    std::vector<bool> matched;
    matched.reserve(static_cast<std::size_t>(tickets.size()));
    QSet<qint64> matchedGroups;
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        const bool match = matches(i);
        matched.push_back(match);
        if (const auto group = groupIdOf(tickets[i]); match && group)
            matchedGroups.insert(*group);
    }
    QList<OrderEntity> found;
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        const auto group = groupIdOf(tickets[i]);
        if (matched[std::size_t(i)] || (group && matchedGroups.contains(*group)))
            found.append(tickets[i]);
    }
    return found;
}

}  // namespace detail::order_search

QList<OrderEntity> searchOrders(const QList<OrderEntity>& tickets, const QString& text) {
    if (text.trimmed().isEmpty())
        return tickets;
    return detail::order_search::matchingWithTheirGroups(tickets,
                                                         [&](qsizetype i) { return tickets[i].matchesSearch(text); });
}

QList<OrderEntity> OrderSearchIndex::search(const QList<OrderEntity>& tickets, const QString& text) {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty())
        return tickets;
    // A line feed in the text could reach across two joined texts: such a text is searched
    // ticket by ticket.
    if (needle.contains(u'\n'))
        return searchOrders(tickets, text);
    prepare(tickets);
    return detail::order_search::matchingWithTheirGroups(tickets,
                                                         [&](qsizetype i) { return m_texts[i].contains(needle); });
}

void OrderSearchIndex::prepare(const QList<OrderEntity>& tickets) {
    // The list's data kept alive and unchanged with it: an equal data pointer is the very same tickets.
    if (tickets.constData() == m_tickets.constData() && tickets.size() == m_tickets.size())
        return;
    QHash<const void*, Entry> entries;
    entries.reserve(tickets.size());
    QList<QString> texts;
    texts.reserve(tickets.size());
    for (const OrderEntity& ticket : tickets) {
        const void* key = ticket.fieldsAddress();
        auto entry = entries.find(key);
        if (entry == entries.end()) {
            if (auto kept = m_entries.find(key); kept != m_entries.end()) {
                entry = entries.insert(key, std::move(*kept));
            } else {
                QString lowered;
                ticket.appendSearchText(lowered);
                entry = entries.insert(key, Entry{ticket, std::move(lowered)});
                ++m_loweredCount;
            }
        }
        texts.append(entry->text);
    }
    m_entries = std::move(entries);
    m_texts = std::move(texts);
    m_tickets = tickets;
}

void OrderSearchIndex::clear() {
    m_tickets = {};
    m_texts = {};
    m_entries = {};
}

}  // namespace kds
