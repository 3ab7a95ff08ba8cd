#pragma once

#include <optional>

#include "core/json/json.h"
#include "core/time/app_time.h"
#include "features/orders/domain/entities/order_item_course_entity.h"

namespace kds {

// One course of a package item, read from an entry of the item's "Package_" map.
class OrderItemCourseModel : public OrderItemCourseEntity {
public:
    OrderItemCourseModel() { kind = ValueKind::model; }
    explicit OrderItemCourseModel(const OrderItemCourseEntity& entity) : OrderItemCourseEntity(entity) {
        kind = ValueKind::model;
    }

    // The course's lines come from "TicketItemPackageOption_" in its ordinal order, each with
    // packageItemId as its parent. A present "TicketItemPackageOption_" that is not an object,
    // or a line that cannot be read, raises ModelReadError: the whole package item fails.
    [[nodiscard]] static OrderItemCourseModel fromMap(bool isOrderVoided, const JsonValue& record,
                                                      std::optional<qint64> packageItemId,
                                                      const Clock& clock = *appClock());
};

}  // namespace kds
