#pragma once

// The ticket data source over the process-wide APIService.
//
// The three ticket fetches hand the raw answer bytes to a worker thread, which parses them,
// maps the tickets and hands back only the finished list; the UI thread just sends the
// request and receives the list. Each decode works on its own copy of the mapper and owns
// the bytes it was handed; the decode threads stay between fetches and keep their parser.
// The table fetch and every action read their answers on the calling thread.
//
// The actions are driven by the action table (order_action_table.h): one private operation
// per way of reading the answer does the sending, reading and error translation for all.

#include "core/utils/background_job.h"
#include "features/orders/data/datasources/order_action_table.h"
#include "features/orders/data/datasources/order_remote_data_source.h"
#include "features/orders/data/mappers/order_mapper.h"

#include <QByteArray>
#include <QFuture>

#include <memory>

namespace kds {

class OrderRemoteDataSourceImpl final : public OrderRemoteDataSource {
public:
    // The container's mapper; null takes a default one.
    explicit OrderRemoteDataSourceImpl(std::shared_ptr<const OrderMapper> mapper);

    QCoro::Task<QList<OrderModel>> fetchCurrentOrders(std::optional<QString> token) override;
    QCoro::Task<QList<OrderModel>> fetchHoldOrders(std::optional<QString> token) override;
    QCoro::Task<QList<OrderModel>> fetchRecentOrders(std::optional<QString> token) override;
    QCoro::Task<QList<TableModel>> fetchAvailableTables(QString token) override;

    QCoro::Task<OrderModel> markCookOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> markCookOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> markCookOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> markCookBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> markReadyOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> markReadyOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> markReadyOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> markReadyBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> markDoneOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> markDoneOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> markDoneOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> markDoneBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> markHoldOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> markHoldOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> markHoldOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> markHoldBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> markVoidNoticeOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> markVoidNoticeOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> markVoidNoticeOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> markVoidNoticeBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> revertMarkCookOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> revertMarkCookOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkCookOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkCookBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> revertMarkReadyOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> revertMarkReadyOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkReadyOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkReadyBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> revertMarkDoneOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> revertMarkDoneOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkDoneOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkDoneBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> revertMarkHoldOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> revertMarkHoldOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkHoldOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkHoldBistroGroup(qint64 bistroGroupId, QString token) override;
    QCoro::Task<OrderModel> revertMarkVoidNoticeOrder(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> revertMarkVoidNoticeOrderItem(qint64 itemId, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkVoidNoticeOrderItems(QList<qint64> itemIds, QString token) override;
    QCoro::Task<QList<OrderModel>> revertMarkVoidNoticeBistroGroup(qint64 bistroGroupId, QString token) override;

    QCoro::Task<OrderModel> orderEditText(qint64 ticketId, std::optional<QString> note, QString token) override;
    QCoro::Task<OrderModel> orderItemEditText(qint64 itemId, std::optional<QString> note, QString token) override;
    QCoro::Task<OrderModel> orderChangeTable(qint64 ticketId, std::optional<qint64> tableId,
                                             std::optional<qint64> areaId, QString token) override;
    QCoro::Task<QList<OrderModel>> bistroGroupChangeTable(qint64 bistroGroupId, std::optional<qint64> tableId,
                                                          std::optional<qint64> areaId, QString token) override;
    QCoro::Task<OrderModel> orderChangeTableStick(qint64 ticketId, std::optional<qint64> areaId,
                                                  std::optional<QString> stickText, QString token) override;
    QCoro::Task<QList<OrderModel>> bistroGroupChangeTableStick(qint64 bistroGroupId, std::optional<qint64> areaId,
                                                               std::optional<QString> stickText,
                                                               QString token) override;
    QCoro::Task<OrderModel> markPickUpPreparing(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> markPickUpReady(qint64 ticketId, QString token) override;
    QCoro::Task<OrderModel> markPickUpClosed(qint64 ticketId, QString token) override;

    // The tickets of a fetch answer's raw body: its "result" must be a ticket map. Throws
    // (JSON errors and a missing or misshapen "result" as ModelReadError). Runs on any thread.
    // Given the only reference to the body, it parses the bytes where they lie and lets them
    // go before the tickets are made. With the mapper's helpers, a large body is parsed in two
    // parts at once when one of them is free (parseJsonObjectInParts).
    [[nodiscard]] static QList<OrderModel> decodeTicketList(QByteArray body, const OrderMapper& mapper);
    // decodeTicketList on a ticket decode thread, as the fetches run it, a large list's tickets
    // read with the help of the ticket read threads; the list once done (take it), or what the
    // decode threw.
    [[nodiscard]] static BackgroundResult<QList<OrderModel>> decodeTicketListOnWorker(QByteArray body,
                                                                                      OrderMapper mapper);
    // Returns once no ticket list decodes any more. The end of the process must wait for
    // this: a decode reads lookup tables and Qt's own state that the exit tears down.
    static void waitForDecodes();

private:
    QCoro::Task<QList<OrderModel>> fetchTickets(QString path, std::optional<QString> token);
    // An action read as one ticket or as a ticket list; entry.reading must agree.
    QCoro::Task<OrderModel> oneTicket(OrderActionOperation action, OrderActionArguments arguments, QString token);
    QCoro::Task<QList<OrderModel>> ticketList(OrderActionOperation action, OrderActionArguments arguments,
                                              QString token);
    QCoro::Task<OrderModel> markPickUpStage(OrderActionOperation action, qint64 ticketId, QString token);

    std::shared_ptr<const OrderMapper> m_mapper;
};

}  // namespace kds
