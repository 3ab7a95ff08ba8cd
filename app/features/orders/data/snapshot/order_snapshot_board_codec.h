#pragma once

// The tickets of a saved offline board in their snapshot form: what OfflineSessionStore
// is given so that a save writes the board on screen and a resume shows it again; and the
// board's three lists to and from the saved board.

#include "features/orders/domain/usecases/saved_board_reader.h"
#include "shared/data/datasources/offline_board.h"

namespace kds {

class OrderSnapshotBoardCodec final : public OfflineBoardCodec {
public:
    void encodeOrder(const OrderEntity& order, JsonWriter& writer) const override;
    // Throws SnapshotReadError (order_snapshot_codec.h) for a ticket that does not read.
    [[nodiscard]] OfflineTicket decodeOrder(const JsonValue& object) const override;
};

// The saved board's lists as the board shows them; a missing ticket is skipped.
[[nodiscard]] SavedBoard savedBoardOf(const OfflineBoard& saved);
// The board's lists as a session saves them.
[[nodiscard]] OfflineBoard offlineBoardOf(const QList<OrderEntity>& current, const QList<OrderEntity>& hold,
                                          const QList<OrderEntity>& recent);

}  // namespace kds
