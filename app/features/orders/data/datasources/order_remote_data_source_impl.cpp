#include "features/orders/data/datasources/order_remote_data_source_impl.h"

#include "core/errors/exceptions.h"
#include "core/errors/http_client_error.h"
#include "core/json/json.h"
#include "core/services/api_service.h"
#include "core/utils/response_util.h"
#include "shared/data/models/model_read_error.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <stdexcept>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcOrderRemote, "kds.orders.remote")

QString latin1Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The text form of a caught error, for the developer log.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString ticketText(const std::optional<OrderModel>& order) {
    if (!order) {
        return QStringLiteral("null");
    }
    return QStringLiteral("OrderModel(id: %1, items: %2)")
        .arg(order->fields().id ? QString::number(*order->fields().id) : QStringLiteral("null"))
        .arg(order->fields().orderItems.size());
}

// The raw body of a ticket fetch's answer, taken out of it so that the worker owns the only
// reference. A cancelled call and a body that is not JSON have no payload; a JSON body
// that does not parse fails on the worker.
QByteArray takeTicketBody(std::optional<ApiResponse>& response) {
    if (!response) {
        throw ModelReadError(QStringLiteral("The ticket request was cancelled and gave no answer"));
    }
    if (!response->jsonContent) {
        throw ModelReadError(QStringLiteral("The ticket answer has no JSON body"));
    }
    QByteArray body = std::move(response->body);
    response.reset();
    return body;
}

// The ticket lists decode on threads of their own, one per fetch in flight (the board starts
// three at once). The threads stay from one fetch to the next, with the memory they have
// grown into: making that afresh for every fetch costs more than the parse itself.
constexpr int kDecodeThreads = 3;

QThreadPool& ticketDecodePool() {
    struct Pool {
        Pool() {
            threads.setMaxThreadCount(kDecodeThreads);
            threads.setExpiryTimeout(-1);
            threads.setObjectName(QStringLiteral("kds-ticket-decode"));
        }
        QThreadPool threads;
    };
    static Pool pool;
    return pool.threads;
}

// The threads that read tickets: a large list's tickets are read by its decode thread and, at
// once, by helpers, so that a full board or history arrives in about the time of its parse and
// a fraction of its reading. All of them together keep off one core, the UI thread's, where
// there are three or more; on two they take both, as the UI thread is mostly waiting for the
// list while a fetch decodes, and the scheduler still gives it its turns.
int ticketReaderLimit(int cores) {
    return cores <= 2 ? cores : cores - 1;
}

TicketReadThreads& ticketReadThreads() {
    static TicketReadThreads threads(ticketReaderLimit(QThread::idealThreadCount()));
    return threads;
}

// "result" of an action's answer as a map, after the table-stick check of the error envelope.
JsonObject actionPayload(const OrderActionEntry& entry, const std::optional<ApiResponse>& response) {
    const std::optional<JsonValue> body = response ? response->data() : std::nullopt;
    if (entry.errors == OrderActionErrors::tableStick && ResponseUtil::isErrorEnvelope(body)) {
        throw APIMessageException(ResponseUtil::apiErrorMessage(body).value_or(QString()), response->statusCode);
    }
    const std::optional<JsonValue> result = body ? jsonField(*body, "result") : std::nullopt;
    const std::optional<JsonObject> map = result ? asObject(*result) : std::nullopt;
    if (!map) {
        throw ModelReadError(response
                                 ? QStringLiteral("The answer to %1 holds no result object").arg(latin1Text(entry.path))
                                 : QStringLiteral("The call to %1 was cancelled").arg(latin1Text(entry.path)));
    }
    return *map;
}

// What the caller of an action receives for a caught error.
std::exception_ptr translateActionError(const OrderActionEntry& entry, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonException&) {
        return error;
    } catch (const HttpClientError& httpError) {
        if (entry.errors != OrderActionErrors::standard) {
            if (auto message = ResponseUtil::apiErrorMessage(httpError)) {
                return std::make_exception_ptr(APIMessageException(std::move(*message), httpError.statusCode()));
            }
        }
    } catch (...) {
    }
    return UnknownException::from(error);
}

void logActionFailure(const OrderActionEntry& entry, const std::exception_ptr& error) {
    switch (entry.log) {
    case OrderActionLog::none:
        return;
    case OrderActionLog::errorText:
        qCDebug(lcOrderRemote).noquote() << errorText(error);
        return;
    case OrderActionLog::voidNoticeItem:
        qCDebug(lcOrderRemote).noquote() << QStringLiteral("ini err dari mark void item ") + errorText(error);
        return;
    }
}

QCoro::Task<std::optional<ApiResponse>> sendAction(const OrderActionEntry& entry, OrderActionArguments arguments,
                                                   QString token) {
    OrderActionRequest request = orderActionRequest(entry.action, arguments);
    ApiRequestOptions options;
    options.param = ApiParam{std::move(request.body)};
    options.token = std::move(token);
    options.shouldBeCancelledEndpoint = latin1Text(kOrderActionCancelledEndpoint);
    auto response = co_await APIService::instance().request(request.path, request.method, std::move(options));
    co_return response;
}

}  // namespace

OrderRemoteDataSourceImpl::OrderRemoteDataSourceImpl(std::shared_ptr<const OrderMapper> mapper)
    : m_mapper(mapper ? std::move(mapper) : std::make_shared<const OrderMapper>()) {}

// ---- fetches

QList<OrderModel> OrderRemoteDataSourceImpl::decodeTicketList(QByteArray body, const OrderMapper& mapper) {
    // A large list's bytes are parsed in two parts at once where a read thread is free, each
    // part's tickets then read as the whole list's would be.
    if (TicketReadThreads* const helpers = mapper.helpers()) {
        const auto parts = parseJsonObjectInParts(
            body, "result", [helpers](std::function<void()> part) { return helpers->tryStart(std::move(part)); });
        if (parts) {
            body = QByteArray();
            return mapper.parseOrders(parts->objects);
        }
    }
    // A string that is not valid text (a lone surrogate escape, bytes that are not UTF-8)
    // reads as U+FFFD rather than costing the whole board.
    const auto document = parseJsonInPlace(body, JsonInvalidText::replace);
    // The document holds everything the tickets are read from: a full history's bytes need
    // not stay while its tickets are built.
    body = QByteArray();
    if (!document) {
        throw ModelReadError(QStringLiteral("The ticket answer is not JSON: ") + document.error().message);
    }
    const auto result = jsonField(document->root(), "result");
    if (!result) {
        throw ModelReadError(QStringLiteral("The ticket answer holds no result"));
    }
    const auto map = asObject(*result);
    if (!map) {
        throw ModelReadError(QStringLiteral("The ticket answer's result is not a map of tickets"));
    }
    return mapper.parseOrders(*map);
}

BackgroundResult<QList<OrderModel>> OrderRemoteDataSourceImpl::decodeTicketListOnWorker(QByteArray body,
                                                                                        OrderMapper mapper) {
    mapper.setHelpers(&ticketReadThreads());
    // It owns the bytes and its own mapper, lets both go on its thread, and hands back only the
    // list. The bytes go as soon as they are parsed, before the UI thread hears of the list.
    auto decode = [body = std::move(body), mapper = std::move(mapper)]() mutable {
        ticketReadThreads().enter();
        const auto leave = qScopeGuard([] { ticketReadThreads().leave(); });
        return decodeTicketList(std::move(body), mapper);
    };
    return startInBackground(ticketDecodePool(), std::move(decode));
}

void OrderRemoteDataSourceImpl::waitForDecodes() {
    ticketDecodePool().waitForDone();
}

QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::fetchTickets(QString path, std::optional<QString> token) {
    std::exception_ptr failure;
    try {
        ApiRequestOptions options;
        options.token = std::move(token);
        auto response = co_await APIService::instance().request(path, APIMethodType::get, std::move(options));
        QByteArray body = takeTicketBody(response);
        // A copy of its own for the worker, so that nothing it touches is shared.
        OrderMapper mapper = *m_mapper;
        BackgroundResult<QList<OrderModel>> decoding = decodeTicketListOnWorker(std::move(body), std::move(mapper));
        const QFuture<void> decoded = decoding.done();
        co_await QFuture<void>(decoded);
        // Taken out, not copied: the list reaches the board unshared, so that handing it on
        // moves the tickets rather than copying and releasing them here.
        QList<OrderModel> orders = decoding.take();
        co_return orders;
    } catch (...) {
        failure = std::current_exception();
    }
    std::rethrow_exception(UnknownException::from(failure));
}

QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::fetchCurrentOrders(std::optional<QString> token) {
    return fetchTickets(QStringLiteral("ticket/by-order"), std::move(token));
}

QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::fetchHoldOrders(std::optional<QString> token) {
    return fetchTickets(QStringLiteral("ticket/hold"), std::move(token));
}

QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::fetchRecentOrders(std::optional<QString> token) {
    return fetchTickets(QStringLiteral("ticket/history"), std::move(token));
}

QCoro::Task<QList<TableModel>> OrderRemoteDataSourceImpl::fetchAvailableTables(QString token) {
    std::exception_ptr failure;
    try {
        ApiRequestOptions options;
        options.token = std::move(token);
        auto response = co_await APIService::instance().request(QStringLiteral("table/get-list-available"),
                                                                APIMethodType::get, std::move(options));
        // A cancelled call has no payload and gives no tables; an answer must be a JSON object,
        // of which only a "result" that is absent or null means no free tables.
        std::optional<JsonValue> result;
        if (response) {
            const std::optional<JsonValue> body = response->data();
            if (!body) {
                throw ModelReadError(QStringLiteral("The table answer is not JSON"));
            }
            if (!body->is_object()) {
                throw ModelReadError(QStringLiteral("The table answer is not an object"));
            }
            result = jsonField(*body, "result");
        }
        QList<TableModel> tables;
        if (result) {
            const auto map = asObject(*result);
            if (!map) {
                throw ModelReadError(QStringLiteral("The table answer's result is not a map of tables"));
            }
            tables = ResponseUtil::parseOrdinalMap(*map, &TableModel::fromMap);
        }
        co_return tables;
    } catch (...) {
        failure = std::current_exception();
    }
    std::rethrow_exception(UnknownException::from(failure));
}

// ---- actions

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::oneTicket(OrderActionOperation action,
                                                             OrderActionArguments arguments, QString token) {
    const OrderActionEntry& entry = orderActionEntry(action);
    Q_ASSERT(entry.reading == OrderActionReading::oneTicket);
    std::exception_ptr failure;
    try {
        auto response = co_await sendAction(entry, std::move(arguments), std::move(token));
        std::optional<OrderModel> order = m_mapper->parseOrder(actionPayload(entry, response));
        if (entry.log == OrderActionLog::voidNoticeItem) {
            qCDebug(lcOrderRemote).noquote() << QStringLiteral("ini return ") + ticketText(order);
        }
        if (!order) {
            throw ServerException(latin1Text(entry.noTicketMessage));
        }
        OrderModel changed = std::move(*order);
        co_return changed;
    } catch (...) {
        failure = std::current_exception();
    }
    logActionFailure(entry, failure);
    std::rethrow_exception(translateActionError(entry, failure));
}

QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::ticketList(OrderActionOperation action,
                                                                     OrderActionArguments arguments, QString token) {
    const OrderActionEntry& entry = orderActionEntry(action);
    Q_ASSERT(entry.reading == OrderActionReading::ticketList);
    std::exception_ptr failure;
    try {
        auto response = co_await sendAction(entry, std::move(arguments), std::move(token));
        QList<OrderModel> orders = m_mapper->parseBistroOrders(actionPayload(entry, response));
        if (orders.isEmpty()) {
            throw ServerException(latin1Text(entry.noTicketMessage));
        }
        co_return orders;
    } catch (...) {
        failure = std::current_exception();
    }
    logActionFailure(entry, failure);
    std::rethrow_exception(translateActionError(entry, failure));
}

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::markPickUpStage(OrderActionOperation action, qint64 ticketId,
                                                                   QString token) {
    Q_ASSERT(orderActionEntry(action).errors == OrderActionErrors::pickUp);
    return oneTicket(action, OrderActionArguments::ofId(ticketId), std::move(token));
}

// Stage actions: a ticket and one item read one ticket, several items and a group a list.
#define KDS_ORDER_STAGE_ACTIONS(Stage)                                                                                \
    QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::Stage##Order(qint64 ticketId, QString token) {                 \
        return oneTicket(OrderActionOperation::Stage##Order, OrderActionArguments::ofId(ticketId), std::move(token)); \
    }                                                                                                                 \
    QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::Stage##OrderItem(qint64 itemId, QString token) {               \
        return oneTicket(OrderActionOperation::Stage##OrderItem, OrderActionArguments::ofId(itemId),                  \
                         std::move(token));                                                                           \
    }                                                                                                                 \
    QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::Stage##OrderItems(QList<qint64> itemIds,                \
                                                                                QString token) {                      \
        return ticketList(OrderActionOperation::Stage##OrderItems, OrderActionArguments::ofIds(std::move(itemIds)),   \
                          std::move(token));                                                                          \
    }                                                                                                                 \
    QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::Stage##BistroGroup(qint64 bistroGroupId,                \
                                                                                 QString token) {                     \
        return ticketList(OrderActionOperation::Stage##BistroGroup, OrderActionArguments::ofId(bistroGroupId),        \
                          std::move(token));                                                                          \
    }

KDS_ORDER_STAGE_ACTIONS(markCook)
KDS_ORDER_STAGE_ACTIONS(markReady)
KDS_ORDER_STAGE_ACTIONS(markDone)
KDS_ORDER_STAGE_ACTIONS(markHold)
KDS_ORDER_STAGE_ACTIONS(markVoidNotice)
KDS_ORDER_STAGE_ACTIONS(revertMarkCook)
KDS_ORDER_STAGE_ACTIONS(revertMarkReady)
KDS_ORDER_STAGE_ACTIONS(revertMarkDone)
KDS_ORDER_STAGE_ACTIONS(revertMarkHold)
KDS_ORDER_STAGE_ACTIONS(revertMarkVoidNotice)

#undef KDS_ORDER_STAGE_ACTIONS

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::orderEditText(qint64 ticketId, std::optional<QString> note,
                                                                 QString token) {
    return oneTicket(OrderActionOperation::orderEditText, OrderActionArguments::ofText(ticketId, std::move(note)),
                     std::move(token));
}

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::orderItemEditText(qint64 itemId, std::optional<QString> note,
                                                                     QString token) {
    return oneTicket(OrderActionOperation::orderItemEditText, OrderActionArguments::ofText(itemId, std::move(note)),
                     std::move(token));
}

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::orderChangeTable(qint64 ticketId, std::optional<qint64> tableId,
                                                                    std::optional<qint64> areaId, QString token) {
    return oneTicket(OrderActionOperation::orderChangeTable, OrderActionArguments::ofTable(ticketId, tableId, areaId),
                     std::move(token));
}

QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::bistroGroupChangeTable(qint64 bistroGroupId,
                                                                                 std::optional<qint64> tableId,
                                                                                 std::optional<qint64> areaId,
                                                                                 QString token) {
    return ticketList(OrderActionOperation::bistroGroupChangeTable,
                      OrderActionArguments::ofTable(bistroGroupId, tableId, areaId), std::move(token));
}

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::orderChangeTableStick(qint64 ticketId, std::optional<qint64> areaId,
                                                                         std::optional<QString> stickText,
                                                                         QString token) {
    return oneTicket(OrderActionOperation::orderChangeTableStick,
                     OrderActionArguments::ofTableStick(ticketId, areaId, std::move(stickText)), std::move(token));
}

QCoro::Task<QList<OrderModel>> OrderRemoteDataSourceImpl::bistroGroupChangeTableStick(qint64 bistroGroupId,
                                                                                      std::optional<qint64> areaId,
                                                                                      std::optional<QString> stickText,
                                                                                      QString token) {
    return ticketList(OrderActionOperation::bistroGroupChangeTableStick,
                      OrderActionArguments::ofTableStick(bistroGroupId, areaId, std::move(stickText)),
                      std::move(token));
}

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::markPickUpPreparing(qint64 ticketId, QString token) {
    return markPickUpStage(OrderActionOperation::markPickUpPreparing, ticketId, std::move(token));
}

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::markPickUpReady(qint64 ticketId, QString token) {
    return markPickUpStage(OrderActionOperation::markPickUpReady, ticketId, std::move(token));
}

QCoro::Task<OrderModel> OrderRemoteDataSourceImpl::markPickUpClosed(qint64 ticketId, QString token) {
    return markPickUpStage(OrderActionOperation::markPickUpClosed, ticketId, std::move(token));
}

}  // namespace kds
