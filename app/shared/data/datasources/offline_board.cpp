#include "shared/data/datasources/offline_board.h"

#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"

#include <QByteArray>

#include <algorithm>
#include <string_view>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::offline_board {

bool sameTickets(const QList<OfflineTicket>& left, const QList<OfflineTicket>& right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const OfflineTicket& a, const OfflineTicket& b) { return a == b || (a && b && *a == *b); });
}

void writeTickets(JsonWriter& writer, const char* key, const QList<OfflineTicket>& tickets,
                  const OfflineBoardCodec& codec) {
    writer.key(key);
    writer.startArray();
    for (const OfflineTicket& ticket : tickets) {
        if (ticket) {
            codec.encodeOrder(*ticket, writer);
        }
    }
    writer.endArray();
}

QList<OfflineTicket> readTickets(const JsonValue& board, std::string_view key, const OfflineBoardCodec& codec) {
    QList<OfflineTicket> tickets;
    const std::optional<JsonValue> value = jsonField(board, key);
    const std::optional<JsonArray> list = value ? asArray(*value) : std::nullopt;
    if (!list) {
        return tickets;
    }
    for (const JsonValue element : *list) {
        if (element.is_object()) {
            tickets.append(codec.decodeOrder(element));
        }
    }
    return tickets;
}

}  // namespace detail::offline_board

bool OfflineBoard::operator==(const OfflineBoard& other) const {
    using namespace detail::offline_board;
    return sameTickets(current, other.current) && sameTickets(hold, other.hold) && sameTickets(recent, other.recent);
}

void writeOfflineBoard(JsonWriter& writer, const OfflineBoard& board, const OfflineBoardCodec& codec) {
    using namespace detail::offline_board;
    // Every stamp of every ticket is written in the local zone, looked up once for them all.
    const LocalZoneScope zone;
    writer.startObject();
    writeTickets(writer, "current", board.current, codec);
    writeTickets(writer, "hold", board.hold, codec);
    writeTickets(writer, "recent", board.recent, codec);
    writer.endObject();
}

QByteArray encodeOfflineBoard(const OfflineBoard& board, const OfflineBoardCodec& codec) {
    JsonWriter writer;
    writeOfflineBoard(writer, board, codec);
    return writer.toByteArray();
}

OfflineBoard decodeOfflineBoard(const JsonValue& board, const OfflineBoardCodec& codec) {
    using namespace detail::offline_board;
    // A board's thousands of tickets repeat the same few stamps, names and ids: the zone is
    // looked up once for all of them, and equal texts are made once and shared.
    const LocalZoneScope zone;
    const JsonTextSharing texts;
    OfflineBoard decoded;
    decoded.current = readTickets(board, "current", codec);
    decoded.hold = readTickets(board, "hold", codec);
    decoded.recent = readTickets(board, "recent", codec);
    return decoded;
}

}  // namespace kds
