/*
 * Builds a ticket from its JSON object and a list of items read beforehand. fromMap finds the
 * fields, fromFields makes the model and readFieldsInto fills it, so a caller can enter at
 * whichever step it already has the input for. The status comes from which stamps are present and
 * the type from the service name, while nested customers, tables, groups and users go to their own
 * readers. Finished tickets can then be moved into a list of plain entities.
 */
#include "features/orders/data/models/order_model.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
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
using model_reading::setField;
using model_reading::setInteger;
using model_reading::setTextOrEmpty;

namespace {

// Both readings of the service name search this table, so a name added here is known to both. The
// match is exact, in upper case and with single spaces.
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

// The order of the tests is the rule: the first match wins, so moving one changes the status of
// tickets with several stamps.
OrderStatus orderStatusOf(const OrderModel::Fields& f) {
    if (f.has(kTicketKeys("void_noticed")))
        return OrderStatus::voidNoticed;
    // A done ticket counts as done even when it was held on the way.
    if (f.has(kTicketKeys("hold")) && !f.has(kTicketKeys("done")))
        return OrderStatus::hold;
    // This stands between hold and done on purpose: a ticket with hold and fk_void but no done is
    // still on hold, while one with fk_void and done is voided.
    if (f.has(kTicketKeys("fk_void")))
        return OrderStatus::voided;
    if (f.has(kTicketKeys("done")))
        return OrderStatus::done;
    if (f.has(kTicketKeys("ready")))
        return OrderStatus::ready;
    if (f.has(kTicketKeys("cooking")))
        return OrderStatus::cook;
    // A preparing stamp is not looked at, so a ticket with that stamp alone is in process.
    return OrderStatus::process;
}

// Blanks as QString::trimmed takes them off, within ASCII.
constexpr bool isAsciiBlank(char c) {
    // The range covers codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The type of a name in ASCII, as the QString reading below finds it, without making the
// text; none when the name holds other bytes, which that reading is left to.
std::optional<OrderType> orderTypeOfAsciiName(std::string_view name) {
    for (const char c : name) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed and would
        // pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
    }
    // Only the ends are trimmed: " DINE IN\n" becomes "DINE IN" and matches, but two spaces
    // between the words would not.
    while (!name.empty() && isAsciiBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isAsciiBlank(name.back()))
        name.remove_suffix(1);
    for (const auto& [serviceName, type] : kServiceTypes) {
        // Each char can be widened and compared directly because the loop above has ruled out
        // bytes beyond ASCII. Lengths must agree too, so "KIOSK" does not match "KIOSK ORDER".
        if (std::ranges::equal(name, serviceName, [](char a, char16_t b) { return char16_t(a) == b; }))
            return type;
    }
    // An unknown ASCII name is a final answer, not none, so the caller does not read the same name
    // a second time.
    return OrderType::delivery;
}

OrderType orderTypeOfService(const JsonValue& service) {
    if (!service.is_object())
        return OrderType::delivery;
    if (const auto member = jsonField(service, "name")) {
        if (const auto text = member->get_string()) {
            if (const auto type = orderTypeOfAsciiName(*text))
                return *type;
        }
    }
    // Reached when the name is absent, is not a JSON string or holds bytes beyond ASCII. Such a
    // name can still match, since QString::trimmed also takes off blanks like the no-break space.
    const auto name = readText(service, "name");
    if (!name)
        return OrderType::delivery;
    const QString trimmed = name->trimmed();
    for (const auto& [serviceName, type] : kServiceTypes) {
        if (QStringView(trimmed) == QStringView(serviceName.data(), qsizetype(serviceName.size())))
            return type;
    }
    return OrderType::delivery;
}

}  // namespace

OrderType OrderModel::orderTypeOf(const JsonValue& record) {
    // An absent "Service" is passed on as null, which is not an object and so gives delivery.
    return orderTypeOfService(jsonField(record, "Service").value_or(JsonValue()));
}

OrderModel::Fields OrderModel::fieldsOf(const JsonValue& record) {
    return readJsonFields<kTicketKeys>(record);
}

OrderModel OrderModel::fromMap(const JsonValue& record, QList<OrderItemEntity> items) {
    // Looking up the fields before the shape check does no harm: a record that is not an object
    // gives null fields, and readFieldsInto then raises.
    return fromFields(record, fieldsOf(record), std::move(items));
}

OrderModel OrderModel::fromFields(const JsonValue& record, const Fields& f, QList<OrderItemEntity> items) {
    OrderModel model;
    readFieldsInto(model, record, f, std::move(items));
    return model;
}

void OrderModel::readFieldsInto(OrderModel& model, const JsonValue& record, const Fields& f,
                                QList<OrderItemEntity> items) {
    // The record serves only for this check; every value below comes from f, so the two must
    // belong to the same ticket.
    model_reading::ensureObject(record, "ticket");
    // The kind is not set here, unlike in the item and choice readers, because the target is an
    // OrderModel and its constructor has done so.
    OrderFields& m = model.edit();
    setInteger(m.id, f[kTicketKeys("id")]);
    setInteger(m.fkTable, f[kTicketKeys("fk_table")]);
    setInteger(m.fkCustomer, f[kTicketKeys("fk_customer")]);
    setField(m.note, decodedText(f[kTicketKeys("note")]));
    setTextOrEmpty(m.barcode, model_reading::strictTextOf(f[kTicketKeys("barcode")], "barcode"));
    setTextOrEmpty(m.dailyNumber, model_reading::strictTextOf(f[kTicketKeys("daily_number")], "daily_number"));
    m.orderItems = std::move(items);
    m.type = orderTypeOfService(f[kTicketKeys("Service")]);
    m.status = orderStatusOf(f);
    setDateText(m.created, f[kTicketKeys("created")]);
    setDateText(m.updated, f[kTicketKeys("updated")]);
    setStageTime(m.done, f[kTicketKeys("done")]);
    setField(m.eta, timeOfDay(f[kTicketKeys("eta")]));
    setDateText(m.preparing, f[kTicketKeys("preparing")]);
    setStageTime(m.cooking, f[kTicketKeys("cooking")]);
    setStageTime(m.ready, f[kTicketKeys("ready")]);
    setStageTime(m.hold, f[kTicketKeys("hold")]);
    setStageTime(m.pickUpPreparingAt, f[kTicketKeys("preparing_at")]);
    setStageTime(m.pickUpReadyAt, f[kTicketKeys("ready_at")]);
    setStageTime(m.pickUpClosedAt, f[kTicketKeys("closed_at")]);
    setStageTime(m.pickupAt, f[kTicketKeys("pickup_at")]);
    setStageTime(m.voidNoticed, f[kTicketKeys("void_noticed")]);
    setInteger(m.fkBistroGroup, f[kTicketKeys("fk_bistro_group")]);
    // An empty group object counts as no group, while an empty "Customer" or "Table" object is
    // still handed to its reader. The size is asked only after is_object has held.
    if (const JsonValue& group = f[kTicketKeys("BistroGroup")]; group.is_object() && group.get_object()->size() > 0)
        m.bistroGroup = OrderBistroGroupModel::fromMap(group);
    setField(m.guest, textOrNone(f[kTicketKeys("guest")]));
    if (const JsonValue& customer = f[kTicketKeys("Customer")]; customer.is_object())
        m.customer = CustomerModel::fromMap(customer);
    if (const JsonValue& table = f[kTicketKeys("Table")]; table.is_object())
        m.table = TableModel::fromMap(table);
    setTextOrEmpty(m.statusTicket, textOrNone(f[kTicketKeys("status")]));
    m.ticketTables = TicketTableModel::listFromMap(f[kTicketKeys("TicketTable_")]);
    TicketUserModel::readInto(m.userAlias, f[kTicketKeys("UserAlias")]);
    TicketUserModel::readInto(m.user, f[kTicketKeys("User")]);
    TicketUserModel::readInto(m.userUpdate, f[kTicketKeys("UserUpdate")]);
    setField(m.deviceLabel, textOrNone(f[kTicketKeys("device_label")]));
}

QList<OrderEntity> toOrderEntities(QList<OrderModel> models) {
    QList<OrderEntity> entities;
    entities.reserve(models.size());
    // Looping over the list by non-const reference detaches it if it is shared, so the moves then
    // take from a copy and a caller that kept its list loses nothing. OrderModel adds no data
    // members, so nothing is cut off in the move to OrderEntity.
    for (OrderModel& model : models)
        entities.append(std::move(model));
    return entities;
}

}  // namespace kds
