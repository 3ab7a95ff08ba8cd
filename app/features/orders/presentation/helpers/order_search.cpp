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
    m_reused = tickets.constData() == m_tickets.constData() && tickets.size() == m_tickets.size();
    if (!m_reused)
        index(tickets);
    return detail::order_search::matchingWithTheirGroups(tickets,
                                                         [&](qsizetype i) { return m_texts[i].contains(needle); });
}

void OrderSearchIndex::index(const QList<OrderEntity>& tickets) {
    m_tickets = tickets;
    m_texts.clear();
    m_texts.reserve(tickets.size());
    for (const OrderEntity& ticket : tickets) {
        // The texts OrderEntity::matchesSearch looks in. QString::toLower works character by
        // character, so lower-casing the joined text lower-cases each of them.
        QStringList texts = ticket.getSearchableIdentifiers();
        texts.append(ticket->dailyNumber);
        if (ticket->bistroGroup)
            texts.append(ticket->bistroGroup->code);
        texts.append(ticket.getSearchableMenuNames());
        m_texts.append(texts.join(u'\n').toLower());
    }
}

}  // namespace kds
