#include "features/orders/data/snapshot/order_snapshot_board_codec.h"

#include "features/orders/data/snapshot/order_snapshot_codec.h"

#include <memory>

namespace kds {

void OrderSnapshotBoardCodec::encodeOrder(const OrderEntity& order, JsonWriter& writer) const {
    OrderSnapshotCodec::encodeOrder(order, writer);
}

OfflineTicket OrderSnapshotBoardCodec::decodeOrder(const JsonValue& object) const {
    return std::make_shared<const OrderEntity>(OrderSnapshotCodec::decodeOrder(object));
}

}  // namespace kds
