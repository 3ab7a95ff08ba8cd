#include "features/orders/presentation/helpers/order_search.h"

#include <QSet>

#include <vector>

namespace kds {

namespace {

std::optional<qint64> searchGroupIdOf(const OrderEntity& ticket) {
    return ticket.bistroGroup ? ticket.bistroGroup->id : std::nullopt;
}

} // namespace

QList<OrderEntity> searchOrders(const QList<OrderEntity>& tickets, const QString& text) {
    if (text.trimmed().isEmpty())
        return tickets;
    std::vector<bool> matched;
    matched.reserve(static_cast<std::size_t>(tickets.size()));
    QSet<qint64> matchedGroups;
    for (const OrderEntity& ticket : tickets) {
        const bool match = ticket.matchesSearch(text);
        matched.push_back(match);
        if (const auto group = searchGroupIdOf(ticket); match && group)
            matchedGroups.insert(*group);
    }
    QList<OrderEntity> found;
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        const auto group = searchGroupIdOf(tickets[i]);
        if (matched[std::size_t(i)] || (group && matchedGroups.contains(*group)))
            found.append(tickets[i]);
    }
    return found;
}

} // namespace kds
