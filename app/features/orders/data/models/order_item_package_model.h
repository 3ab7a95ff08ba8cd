#pragma once

#include <optional>

#include "core/json/json.h"
#include "core/time/app_time.h"
#include "features/orders/domain/entities/order_item_package_entity.h"

namespace kds {

// The courses of a set-menu item, read from its "Package_" map.
class OrderItemPackageModel : public OrderItemPackageEntity {
public:
    OrderItemPackageModel() { kind = ValueKind::model; }
    explicit OrderItemPackageModel(const OrderItemPackageEntity& entity) : OrderItemPackageEntity(entity) {
        kind = ValueKind::model;
    }

    // Courses in the map's "ordinal" order (key order without one); values that are not
    // objects are skipped. ModelReadError when the record is not an object or a course fails.
    [[nodiscard]] static OrderItemPackageModel fromMap(bool isOrderVoided, const JsonValue& record,
                                                       std::optional<qint64> packageItemId,
                                                       const Clock& clock = *appClock());
};

}  // namespace kds
