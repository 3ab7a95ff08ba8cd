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

// The tickets of a list, shared with the saved board rather than copied for it (a board of
// thousands of tickets is saved again after each change): each pointer keeps the whole
// list alive, and nothing changes a list once it is shown.
QList<OfflineTicket> savedTicketsOf(const QList<OrderEntity>& tickets) {
    const auto kept = std::make_shared<const QList<OrderEntity>>(tickets);
    QList<OfflineTicket> saved;
    saved.reserve(kept->size());
    for (const OrderEntity& ticket : *kept) {
        saved.append(OfflineTicket(kept, &ticket));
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
