#include "features/orders/data/mappers/order_mapper.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

#include "core/services/error_report_service.h"
#include "core/time/date_time.h"
#include "core/utils/response_util.h"
#include "features/orders/data/models/order_item_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_read_error.h"

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcOrderMapper, "kds.orders.mapper")

// The text form of a record's "id", null when it has none.
QVariant idOf(const JsonValue& record) {
    if (const auto id = readText(record, "id"))
        return *id;
    return QVariant();
}

// The same for a log line or a message: "null" when there is none.
QString recordIdText(const JsonValue& record) {
    return readText(record, "id").value_or(QStringLiteral("null"));
}

QStringList keysOf(const JsonValue& record) {
    return QStringList(ticket_reading::objectKeys(record));
}

std::optional<JsonObject> resultTicketsOf(JsonObject result) {
    const auto tickets = result.find("Ticket_");
    if (!tickets || tickets->is_null())
        return std::nullopt;
    const auto map = asObject(*tickets);
    if (!map)
        throw ModelReadError(QStringLiteral("\"Ticket_\" is not a map"));
    return map;
}

JsonObject objectOrThrow(const JsonValue& value, const char* what) {
    const auto object = asObject(value);
    if (!object)
        throw ModelReadError(QStringLiteral("%1 is not a map").arg(QLatin1String(what)));
    return *object;
}

} // namespace

OrderMapper::OrderMapper()
    : OrderMapper(
          [](const TicketSkipReport& report) {
              ErrorReportService::shared().capture(report.error, report.reason, report.stackTrace, report.extra);
          },
          appClock()) {}

OrderMapper::OrderMapper(TicketSkipReporter reporter, ClockPtr clock)
    : m_reporter(std::move(reporter)), m_clock(clock ? std::move(clock) : appClock()) {}

QList<OrderModel> OrderMapper::parseOrders(JsonObject ticketMap) const {
    // Every stamp of the list is read in the zone as it is now, looked up once; the names
    // and ids that recur on every ticket are made once and shared.
    const LocalZoneScope zone;
    const JsonTextSharing texts;
    QList<OrderModel> orders;
    orders.reserve(qsizetype(ticketMap.size()));
    ResponseUtil::forEachOrdinalRecord(ticketMap, [&](JsonValue ticket) {
        try {
            if (auto order = parseOrderData(ticket))
                orders.append(std::move(*order));
        } catch (...) {
            const auto error = ReportedError::from(std::current_exception());
            qCWarning(lcOrderMapper).noquote() << "ticket" << recordIdText(ticket) << "skipped:" << error.message;
            report({error,
                    kTicketParseSkipped,
                    QString(),
                    {{QStringLiteral("ticket_id"), idOf(ticket)},
                     {QStringLiteral("ticket_keys"), keysOf(ticket)}}});
        }
    });
    return orders;
}

QList<OrderModel> OrderMapper::parseOrders(const JsonValue& ticketMap) const {
    return parseOrders(objectOrThrow(ticketMap, "ticket map"));
}

std::optional<OrderModel> OrderMapper::parseOrder(JsonObject result) const {
    auto orders = parseTicketsOf(result);
    if (orders.isEmpty())
        return std::nullopt;
    return std::move(orders.first());
}

std::optional<OrderModel> OrderMapper::parseOrder(const JsonValue& result) const {
    return parseOrder(objectOrThrow(result, "result"));
}

QList<OrderModel> OrderMapper::parseBistroOrders(JsonObject result) const {
    return parseTicketsOf(result);
}

QList<OrderModel> OrderMapper::parseBistroOrders(const JsonValue& result) const {
    return parseBistroOrders(objectOrThrow(result, "result"));
}

QList<OrderModel> OrderMapper::parseTicketsOf(JsonObject result) const {
    const LocalZoneScope zone;
    const JsonTextSharing texts;
    QList<OrderModel> orders;
    const auto tickets = resultTicketsOf(result);
    if (!tickets)
        return orders;
    // No catching here: a ticket the action's answer cannot describe fails the action.
    ResponseUtil::forEachOrdinalRecord(*tickets, [&](JsonValue record) {
        if (auto order = parseOrderData(record))
            orders.append(std::move(*order));
    });
    return orders;
}

std::optional<OrderModel> OrderMapper::parseOrderData(const JsonValue& ticket) const {
    const OrderModel::Fields fields = OrderModel::fieldsOf(ticket);
    RawItems rawItems;
    extractOrderItems(fields[kTicketKeys("TicketItem_")], rawItems);
    if (rawItems.isEmpty())
        return std::nullopt;
    OrderModel order = createOrder(ticket, fields, fields.has(kTicketKeys("fk_void")), rawItems);
    if (order.orderItems.isEmpty()) {
        const QString message = QStringLiteral("every item on ticket %1 failed to parse").arg(recordIdText(ticket));
        qCWarning(lcOrderMapper).noquote() << message;
        report({ReportedError::stateError(message),
                kTicketAllItemsUnreadable,
                QString(),
                {{QStringLiteral("ticket_id"), idOf(ticket)},
                 {QStringLiteral("raw_item_count"), qint64(rawItems.size())}}});
    }
    return order;
}

void OrderMapper::extractOrderItems(const JsonValue& itemMap, RawItems& items) {
    if (itemMap.is_null())
        return;
    const auto map = asObject(itemMap);
    if (!map)
        throw ModelReadError(QStringLiteral("\"TicketItem_\" is not a map"));
    ResponseUtil::forEachOrdinalRecord(*map, [&](JsonValue item) { items.append(item); });
}

OrderModel OrderMapper::createOrder(const JsonValue& ticket, const OrderModel::Fields& fields, bool isOrderVoided,
                                    const RawItems& rawItems) const {
    QList<OrderItemEntity> items;
    items.reserve(rawItems.size());
    for (const JsonValue& rawItem : rawItems) {
        try {
            items.append(OrderItemModel::fromMap(isOrderVoided, rawItem, std::nullopt, *m_clock));
        } catch (...) {
            const auto error = ReportedError::from(std::current_exception());
            qCWarning(lcOrderMapper).noquote()
                << "item" << recordIdText(rawItem) << "of ticket" << recordIdText(ticket) << "skipped:" << error.message;
            report({error,
                    kTicketItemParseSkipped,
                    QString(),
                    {{QStringLiteral("ticket_id"), idOf(ticket)},
                     {QStringLiteral("item_id"), idOf(rawItem)},
                     {QStringLiteral("item_keys"), keysOf(rawItem)}}});
        }
    }
    return OrderModel::fromFields(ticket, fields, std::move(items));
}

void OrderMapper::report(TicketSkipReport skipped) const {
    if (!m_reporter)
        return;
    try {
        m_reporter(skipped);
    } catch (...) {
        // Reporting is best effort; a failing reporter must not cost the board its tickets.
    }
}

} // namespace kds
