#pragma once

// The board of a saved offline session, and the codec that turns its tickets into their
// stored (snapshot) form and back.

#include "core/json/json.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace kds {

// The board's ticket (features/orders). Saved boards hold tickets as shared immutable
// values so that this layer needs nothing of the ticket but the codec below.
struct OrderEntity;
using OfflineTicket = std::shared_ptr<const OrderEntity>;

// The board on screen when a session was saved: its current, held and recent tickets, in
// the order of the board's lists.
struct OfflineBoard {
    QList<OfflineTicket> current;
    QList<OfflineTicket> hold;
    QList<OfflineTicket> recent;

    // By the tickets' values: two loads of one saved board are equal.
    bool operator==(const OfflineBoard& other) const;
};

// One ticket in its snapshot form and back. The store writes the board object
// {"current": [...], "hold": [...], "recent": [...]} and leaves each ticket to the codec.
class OfflineBoardCodec {
public:
    virtual ~OfflineBoardCodec() = default;

    // Writes one ticket as one JSON object.
    virtual void encodeOrder(const OrderEntity& order, JsonWriter& writer) const = 0;
    // Reads one ticket from its snapshot object; throws when it cannot, which makes the
    // whole saved session unreadable.
    [[nodiscard]] virtual OfflineTicket decodeOrder(const JsonValue& object) const = 0;
};

// The board object {"current": [...], "hold": [...], "recent": [...]}, each ticket written
// by the codec; what the codec throws reaches the caller.
[[nodiscard]] QByteArray encodeOfflineBoard(const OfflineBoard& board, const OfflineBoardCodec& codec);
// The same object written as the next value of writer.
void writeOfflineBoard(JsonWriter& writer, const OfflineBoard& board, const OfflineBoardCodec& codec);
// The board object read back. A list that is absent or not a list reads as empty and an
// element that is not an object is skipped; what the codec throws reaches the caller.
[[nodiscard]] OfflineBoard decodeOfflineBoard(const JsonValue& board, const OfflineBoardCodec& codec);

}  // namespace kds
