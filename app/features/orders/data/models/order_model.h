#pragma once

#include <QList>

#include "core/json/json.h"
#include "features/orders/domain/entities/order_entity.h"

namespace kds {

// The members of a ticket that OrderModel reads.
inline constexpr JsonKeys kTicketKeys{
    "id",          "fk_table",     "fk_customer",  "note",      "barcode",     "daily_number", "Service",
    "created",     "updated",      "done",         "eta",       "preparing",   "cooking",      "ready",
    "hold",        "preparing_at", "ready_at",     "closed_at", "pickup_at",   "void_noticed", "fk_bistro_group",
    "BistroGroup", "guest",        "Customer",     "Table",     "status",      "TicketTable_", "UserAlias",
    "User",        "UserUpdate",   "device_label", "fk_void",   "TicketItem_",
};

// One kitchen ticket as the server sends it. Its items are read first, one by one, by the
// mapper (which skips and reports the ones that fail) and handed in.
class OrderModel : public OrderEntity {
public:
    // A ticket's members under kTicketKeys, found in one pass; the mapper takes the items
    // from them and hands them back to fromFields, so that a ticket is walked once.
    using Fields = JsonFields<kTicketKeys.size()>;

    OrderModel() { edit().kind = ValueKind::model; }
    explicit OrderModel(const OrderEntity& entity) : OrderEntity(entity) { edit().kind = ValueKind::model; }

    // Raises ModelReadError when the ticket is not an object, "barcode" or "daily_number" is
    // present and not a text, a stamp is out of range, or the customer or table fails to read.
    // The status follows the stamps present, first match wins: void noticed; hold without
    // done; "fk_void"; done; ready; cooking; else process.
    [[nodiscard]] static OrderModel fromMap(const JsonValue& record, QList<OrderItemEntity> items);
    // The same from the record's fields as fieldsOf found them (all null when it is not an object).
    [[nodiscard]] static Fields fieldsOf(const JsonValue& record);
    [[nodiscard]] static OrderModel fromFields(const JsonValue& record, const Fields& fields,
                                               QList<OrderItemEntity> items);
    // The same into a default ticket where it is to stay (an entry of a fetch's list), which
    // spares moving a large value; the ticket is left half read when this raises.
    static void readFieldsInto(OrderModel& order, const JsonValue& record, const Fields& fields,
                               QList<OrderItemEntity> items);

    // The service kind named by "Service"."name", trimmed and matched exactly; delivery
    // when there is none or it is not known.
    [[nodiscard]] static OrderType orderTypeOf(const JsonValue& record);
};

// The tickets as entities (still of the model kind). An unshared list, as a fetch hands it
// over, gives up its tickets: they move rather than being copied and then released, which
// for a full board would cost the calling thread milliseconds.
[[nodiscard]] QList<OrderEntity> toOrderEntities(QList<OrderModel> models);

}  // namespace kds
