#pragma once

// The snapshot form of a ticket: the application's own JSON for a ticket saved with an
// offline session, so a device that starts without network can still show its last board.
//
// It is not the server's ticket JSON: lists instead of id-keyed maps, numbers, flags and
// ids in their own JSON kinds, enums by value name ("dinein", "voidNoticed") and every
// time as ISO-8601 text (milliseconds always, microseconds when not zero, "Z" for a UTC
// time, no zone for a local one except in the second pass of an hour a daylight-saving
// change repeats, which carries its offset and still reads back as a local time).
// Writing and reading back gives every field of the ticket again, instants included, as
// plain entities (never server models).
//
// Writing never fails: none is written as null. Reading is lenient about numbers (cut to
// their whole part where an integer is wanted), times, enums, objects and lists, which
// fall back to none, 0, false, empty text or an empty list; it is strict about texts: a
// text key holding another kind of value (and a table's "active" that is neither a truth
// value nor null) throws SnapshotReadError, which makes the whole ticket unreadable.
//
//     JsonWriter writer;
//     OrderSnapshotCodec::encodeOrder(order, writer);
//     auto document = parseJson(QByteArrayView(writer.toByteArray()));
//     OrderEntity again = OrderSnapshotCodec::decodeOrder(document->root());

#include "core/json/json.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_item_entity.h"

#include <QString>

#include <stdexcept>

namespace kds {

// A snapshot object that cannot be read: a text key holds a value of another kind.
class SnapshotReadError : public std::runtime_error {
public:
    explicit SnapshotReadError(const QString& message);

    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

class OrderSnapshotCodec {
public:
    OrderSnapshotCodec() = delete;

    // Writes the ticket object, keys in their fixed order.
    static void encodeOrder(const OrderEntity& order, JsonWriter& writer);
    // Reads a ticket object; throws SnapshotReadError when a text key holds another kind
    // of value. A value that is not an object reads as an empty ticket.
    [[nodiscard]] static OrderEntity decodeOrder(const JsonValue& object);

    // The item object, used for ticket items and for the items of package courses.
    static void encodeItem(const OrderItemEntity& item, JsonWriter& writer);
    [[nodiscard]] static OrderItemEntity decodeItem(const JsonValue& object);
};

}  // namespace kds
