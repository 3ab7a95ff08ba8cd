#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include "core/json/json.h"
#include "core/time/app_time.h"
#include "features/orders/domain/entities/order_item_entity.h"

namespace kds {

// One item line of a ticket as the server sends it (an entry of "TicketItem_", or a course
// line inside a package item).
class OrderItemModel : public OrderItemEntity {
public:
    OrderItemModel() { kind = ValueKind::model; }
    explicit OrderItemModel(const OrderItemEntity& entity) : OrderItemEntity(entity) { kind = ValueKind::model; }
    explicit OrderItemModel(OrderItemEntity&& entity) : OrderItemEntity(std::move(entity)) { kind = ValueKind::model; }

    // isOrderVoided: whether the item's ticket carries "fk_void". The status follows the
    // stamps present: void noticed, done, hold, ready, cooking, preparing, else not done; the
    // item's own "fk_void" only sets isVoid. Raises ModelReadError when the record is not an
    // object, a choice entry is not an object, a stamp is out of range or the package fails
    // (also when its lines nest more than 32 items deep).
    [[nodiscard]] static OrderItemModel fromMap(bool isOrderVoided, const JsonValue& record,
                                                std::optional<qint64> parentId = std::nullopt,
                                                const Clock& clock = *appClock());
    // The same into a default item where it is to stay (a line of its ticket's list), which
    // spares moving a large value; the item is left half read when this raises.
    static void readInto(OrderItemEntity& item, bool isOrderVoided, const JsonValue& record,
                         std::optional<qint64> parentId, const Clock& clock);

    // The same 30 field values, as a model.
    [[nodiscard]] static OrderItemModel fromEntity(const OrderItemEntity& entity) { return OrderItemModel(entity); }
    [[nodiscard]] static OrderItemModel fromEntity(OrderItemEntity&& entity) {
        return OrderItemModel(std::move(entity));
    }

    // See ticket_reading::idList and ticket_reading::stageTime.
    [[nodiscard]] static QList<QString> parseIdList(const std::optional<JsonValue>& value);
    [[nodiscard]] static std::optional<DateTime> parseTime(const std::optional<JsonValue>& value);
};

}  // namespace kds
