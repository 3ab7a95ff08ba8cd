#pragma once

#include "core/json/json.h"
#include "core/time/app_time.h"
#include "features/orders/domain/entities/order_item_choice_entity.h"

namespace kds {

// One modifier choice of an item, read from an entry of "TicketItemChoice_".
class OrderItemChoiceModel : public OrderItemChoiceEntity {
public:
    OrderItemChoiceModel() { kind = ValueKind::model; }
    explicit OrderItemChoiceModel(const OrderItemChoiceEntity& entity) : OrderItemChoiceEntity(entity) {
        kind = ValueKind::model;
    }

    // A choice without a readable "created" is stamped with the clock's now, as a local time.
    // ModelReadError when the record is not an object.
    [[nodiscard]] static OrderItemChoiceModel fromMap(const JsonValue& record, const Clock& clock = *appClock());
    // The same into a default choice where it is to stay; left half read when this raises.
    static void readInto(OrderItemChoiceEntity& choice, const JsonValue& record, const Clock& clock);
};

}  // namespace kds
