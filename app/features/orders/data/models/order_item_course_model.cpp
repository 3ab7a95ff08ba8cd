/*
 * Reads one course of a package item together with its lines. Each line goes through
 * OrderItemModel::readInto, which may meet a further package and so come back here; the nesting
 * guard in that reader is what bounds the recursion. The void flag, the parent id and the clock
 * pass through unchanged.
 */
#include "features/orders/data/models/order_item_course_model.h"

#include "core/utils/response_util.h"
#include "features/orders/data/models/order_item_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;
using model_reading::setTextOrEmpty;

namespace {

constexpr JsonKeys kCourseKeys{"name", "course_number", "TicketItemPackageOption_"};

}  // namespace

OrderItemCourseModel OrderItemCourseModel::fromMap(bool isOrderVoided, const JsonValue& record,
                                                   std::optional<qint64> packageItemId, const Clock& clock) {
    model_reading::ensureObject(record, "course");
    const auto f = readJsonFields<kCourseKeys>(record);
    OrderItemCourseModel model;
    setTextOrEmpty(model.name, textOrNone(f[kCourseKeys("name")]));
    model.courseNumber = integerOrZero(f[kCourseKeys("course_number")]);
    // An absent member reads as null, so both an absent and a null map leave the course without
    // lines and raise nothing.
    if (const JsonValue& options = f[kCourseKeys("TicketItemPackageOption_")]; !options.is_null()) {
        const auto map = asObject(options);
        if (!map)
            throw ModelReadError(QStringLiteral("\"TicketItemPackageOption_\" is not a map"));
        model.items =
            ResponseUtil::parseOrdinalMapInto<OrderItemEntity>(*map, [&](OrderItemEntity& line, const JsonValue& item) {
                OrderItemModel::readInto(line, isOrderVoided, item, packageItemId, clock);
            });
    }
    return model;
}

}  // namespace kds
