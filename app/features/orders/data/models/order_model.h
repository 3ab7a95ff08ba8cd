#pragma once

#include <QList>

#include "core/json/json.h"
#include "features/orders/domain/entities/order_entity.h"

namespace kds {

// One kitchen ticket as the server sends it. Its items are read first, one by one, by the
// mapper (which skips and reports the ones that fail) and handed in.
class OrderModel : public OrderEntity {
public:
    OrderModel() { kind = ValueKind::model; }
    explicit OrderModel(const OrderEntity& entity) : OrderEntity(entity) { kind = ValueKind::model; }

    // Raises ModelReadError when the ticket is not an object, "barcode" or "daily_number" is
    // present and not a text, a stamp is out of range, or the customer or table fails to read.
    // The status follows the stamps present, first match wins: void noticed; hold without
    // done; "fk_void"; done; ready; cooking; else process.
    [[nodiscard]] static OrderModel fromMap(const JsonValue& record, QList<OrderItemEntity> items);

    // The service kind named by "Service"."name", trimmed and matched exactly; delivery
    // when there is none or it is not known.
    [[nodiscard]] static OrderType orderTypeOf(const JsonValue& record);
};

// The tickets as entities (still of the model kind). An unshared list, as a fetch hands it
// over, gives up its tickets: they move rather than being copied and then released, which
// for a full board would cost the calling thread milliseconds.
[[nodiscard]] QList<OrderEntity> toOrderEntities(QList<OrderModel> models);

} // namespace kds
