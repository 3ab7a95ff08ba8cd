#include "features/orders/data/snapshot/order_snapshot_board_codec.h"

#include "features/orders/data/snapshot/order_snapshot_codec.h"

#include <memory>

namespace kds {
namespace {

QList<OrderEntity> ticketsOf(const QList<OfflineTicket>& saved) {
    QList<OrderEntity> tickets;
    tickets.reserve(saved.size());
    for (const OfflineTicket& ticket : saved) {
        if (ticket) {
            tickets.append(*ticket);
        }
    }
    return tickets;
}

QList<OfflineTicket> savedTicketsOf(const QList<OrderEntity>& tickets) {
    QList<OfflineTicket> saved;
    saved.reserve(tickets.size());
    for (const OrderEntity& ticket : tickets) {
        saved.append(std::make_shared<const OrderEntity>(ticket));
    }
    return saved;
}

}  // namespace

void OrderSnapshotBoardCodec::encodeOrder(const OrderEntity& order, JsonWriter& writer) const {
    OrderSnapshotCodec::encodeOrder(order, writer);
}

OfflineTicket OrderSnapshotBoardCodec::decodeOrder(const JsonValue& object) const {
    return std::make_shared<const OrderEntity>(OrderSnapshotCodec::decodeOrder(object));
}

SavedBoard savedBoardOf(const OfflineBoard& saved) {
    return {ticketsOf(saved.current), ticketsOf(saved.hold), ticketsOf(saved.recent)};
}

OfflineBoard offlineBoardOf(const QList<OrderEntity>& current, const QList<OrderEntity>& hold,
                            const QList<OrderEntity>& recent) {
    return {savedTicketsOf(current), savedTicketsOf(hold), savedTicketsOf(recent)};
}

}  // namespace kds
