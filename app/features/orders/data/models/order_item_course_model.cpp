#include "features/orders/data/models/order_item_course_model.h"

#include "core/utils/response_util.h"
#include "features/orders/data/models/order_item_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;

OrderItemCourseModel OrderItemCourseModel::fromMap(bool isOrderVoided, const JsonValue& record,
                                                   std::optional<qint64> packageItemId, const Clock& clock) {
    model_reading::ensureObject(record, "course");
    OrderItemCourseModel model;
    model.name = textOrEmpty(record, "name");
    model.courseNumber = integerOrZero(record, "course_number");
    if (const auto options = jsonField(record, "TicketItemPackageOption_")) {
        const auto map = asObject(*options);
        if (!map)
            throw ModelReadError(QStringLiteral("\"TicketItemPackageOption_\" is not a map"));
        model.items = ResponseUtil::parseOrdinalMap(*map, [&](const JsonValue& item) -> OrderItemEntity {
            return OrderItemModel::fromMap(isOrderVoided, item, packageItemId, clock);
        });
    }
    return model;
}

} // namespace kds
