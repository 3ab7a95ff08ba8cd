/*
 * Reads the courses of a package item in order and gives each the package item's id, which ends up
 * as the parent id of the lines inside.
 */
#include "features/orders/data/models/order_item_package_model.h"

#include "core/utils/response_util.h"
#include "features/orders/data/models/order_item_course_model.h"
#include "shared/data/models/model_reading.h"

namespace kds {

OrderItemPackageModel OrderItemPackageModel::fromMap(bool isOrderVoided, const JsonValue& record,
                                                     std::optional<qint64> packageItemId, const Clock& clock) {
    model_reading::ensureObject(record, "package");
    OrderItemPackageModel model;
    // ensureObject has already raised for anything else, so get_object has a value to dereference
    // here.
    const JsonObject map = *record.get_object();
    model.courses = ResponseUtil::parseOrdinalMap(map, [&](const JsonValue& course) -> OrderItemCourseEntity {
        return OrderItemCourseModel::fromMap(isOrderVoided, course, packageItemId, clock);
    });
    return model;
}

}  // namespace kds
