#pragma once

// The tickets of a saved offline board in their snapshot form: what OfflineSessionStore
// is given so that a save writes the board on screen and a resume shows it again.

#include "shared/data/datasources/offline_board.h"

namespace kds {

class OrderSnapshotBoardCodec final : public OfflineBoardCodec {
public:
    void encodeOrder(const OrderEntity& order, JsonWriter& writer) const override;
    // Throws SnapshotReadError (order_snapshot_codec.h) for a ticket that does not read.
    [[nodiscard]] OfflineTicket decodeOrder(const JsonValue& object) const override;
};

}  // namespace kds
