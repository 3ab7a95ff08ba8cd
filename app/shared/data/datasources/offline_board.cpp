#include "shared/data/datasources/offline_board.h"

#include "features/orders/domain/entities/order_entity.h"

#include <algorithm>

namespace kds {

namespace {

bool sameTickets(const QList<OfflineTicket>& left, const QList<OfflineTicket>& right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const OfflineTicket& a, const OfflineTicket& b) {
                          return a == b || (a && b && *a == *b);
                      });
}

} // namespace

bool OfflineBoard::operator==(const OfflineBoard& other) const
{
    return sameTickets(current, other.current) && sameTickets(hold, other.hold) &&
           sameTickets(recent, other.recent);
}

} // namespace kds
