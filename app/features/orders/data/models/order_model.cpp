#include "features/orders/data/models/order_model.h"

#include <array>
#include <utility>

#include "features/orders/data/models/order_bistro_group_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "features/orders/data/models/ticket_table_model.h"
#include "features/orders/data/models/ticket_user_model.h"
#include "shared/data/models/customer_model.h"
#include "shared/data/models/model_reading.h"
#include "shared/data/models/table_model.h"

namespace kds {

using namespace ticket_reading;

namespace {

constexpr std::array<std::pair<std::u16string_view, OrderType>, 11> kServiceTypes{{
    {u"DELIVERY", OrderType::delivery},
    {u"DINE IN", OrderType::dinein},
    {u"TAKE AWAY", OrderType::takeaway},
    {u"ONLINE ORDER - DELIVERY", OrderType::deliveryOnline},
    {u"ONLINE ORDER - DINE IN", OrderType::dineinOnline},
    {u"ONLINE ORDER - TAKE AWAY", OrderType::takeawayOnline},
    {u"TABLE ORDER", OrderType::tableOrder},
    {u"KIOSK ORDER", OrderType::kioskOrder},
    {u"GENERAL", OrderType::general},
    {u"KIOSK - DINE IN", OrderType::kioskDineIn},
    {u"KIOSK - TAKE AWAY", OrderType::kioskTakeAway},
}};

OrderStatus orderStatusOf(const JsonValue& record) {
    if (hasJsonField(record, "void_noticed"))
        return OrderStatus::voidNoticed;
    // A done ticket counts as done even when it was held on the way.
    if (hasJsonField(record, "hold") && !hasJsonField(record, "done"))
        return OrderStatus::hold;
    if (hasJsonField(record, "fk_void"))
        return OrderStatus::voided;
    if (hasJsonField(record, "done"))
        return OrderStatus::done;
    if (hasJsonField(record, "ready"))
        return OrderStatus::ready;
    if (hasJsonField(record, "cooking"))
        return OrderStatus::cook;
    return OrderStatus::process;
}

} // namespace

OrderType OrderModel::orderTypeOf(const JsonValue& record) {
    const auto service = jsonField(record, "Service");
    if (!service || !service->is_object())
        return OrderType::delivery;
    const auto name = readText(*service, "name");
    if (!name)
        return OrderType::delivery;
    const QString trimmed = name->trimmed();
    for (const auto& [serviceName, type] : kServiceTypes) {
        if (QStringView(trimmed) == QStringView(serviceName.data(), qsizetype(serviceName.size())))
            return type;
    }
    return OrderType::delivery;
}

OrderModel OrderModel::fromMap(const JsonValue& record, QList<OrderItemEntity> items) {
    model_reading::ensureObject(record, "ticket");
    OrderModel model;
    model.id = readId(record, "id");
    model.fkTable = readId(record, "fk_table");
    model.fkCustomer = readId(record, "fk_customer");
    model.note = decodedText(record, "note");
    model.barcode = model_reading::strictText(record, "barcode").value_or(QString());
    model.dailyNumber = model_reading::strictText(record, "daily_number").value_or(QString());
    model.orderItems = std::move(items);
    model.type = orderTypeOf(record);
    model.status = orderStatusOf(record);
    model.created = dateText(record, "created");
    model.updated = dateText(record, "updated");
    model.done = stageTime(record, "done");
    model.eta = timeOfDay(record, "eta");
    model.preparing = dateText(record, "preparing");
    model.cooking = stageTime(record, "cooking");
    model.ready = stageTime(record, "ready");
    model.hold = stageTime(record, "hold");
    model.pickUpPreparingAt = stageTime(record, "preparing_at");
    model.pickUpReadyAt = stageTime(record, "ready_at");
    model.pickUpClosedAt = stageTime(record, "closed_at");
    model.pickupAt = stageTime(record, "pickup_at");
    model.voidNoticed = stageTime(record, "void_noticed");
    model.fkBistroGroup = readId(record, "fk_bistro_group");
    if (const auto group = jsonField(record, "BistroGroup")) {
        if (const auto object = asObject(*group); object && object->size() > 0)
            model.bistroGroup = OrderBistroGroupModel::fromMap(*group);
    }
    model.guest = textOrNone(record, "guest");
    if (const auto customer = jsonField(record, "Customer"); customer && customer->is_object())
        model.customer = CustomerModel::fromMap(*customer);
    if (const auto table = jsonField(record, "Table"); table && table->is_object())
        model.table = TableModel::fromMap(*table);
    model.statusTicket = textOrEmpty(record, "status");
    model.ticketTables = TicketTableModel::listFromMap(jsonField(record, "TicketTable_"));
    model.userAlias = TicketUserModel::fromMapOrNull(jsonField(record, "UserAlias"));
    model.user = TicketUserModel::fromMapOrNull(jsonField(record, "User"));
    model.userUpdate = TicketUserModel::fromMapOrNull(jsonField(record, "UserUpdate"));
    model.deviceLabel = textOrNone(record, "device_label");
    return model;
}

} // namespace kds
