#pragma once

#include "core/json/json.h"
#include "features/orders/domain/entities/order_bistro_group_entity.h"

namespace kds {

// A ticket's bistro group as the server sends it. Two server-read groups that differ only
// in status are equal (see OrderBistroGroupEntity::operator==); "done" is never sent.
class OrderBistroGroupModel : public OrderBistroGroupEntity {
public:
    OrderBistroGroupModel() { kind = ValueKind::model; }
    explicit OrderBistroGroupModel(const OrderBistroGroupEntity& entity) : OrderBistroGroupEntity(entity) {
        kind = ValueKind::model;
    }

    // The status follows the stamps present: hold (without done), void noticed, done,
    // ready, cooking, else process. A missing "code" gives the text "null".
    [[nodiscard]] static OrderBistroGroupModel fromMap(const JsonValue& record);
};

}  // namespace kds
