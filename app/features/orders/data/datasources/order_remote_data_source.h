#pragma once

// The order feature's one link to the back office's ticket endpoints: the three ticket
// fetches, the table fetch and the ticket actions. The order repository is its only caller
// and turns what it throws into failures.
//
// What is thrown (core/errors/exceptions.h):
//   fetches  NetworkException when the server did not answer (no connection, a time-out),
//            UnknownException (status code 500) for everything else, a cancelled
//            current-orders fetch and a non-2xx answer included;
//   actions  ServerException "No returned order" / "No returned orders" when the answer holds
//            no ticket; APIMessageException with the server's own message from the table-stick
//            and pick-up actions; NetworkException; UnknownException (500) for the rest.
//
// Every action cancels a current-orders fetch in flight ("ticket/by-order"); nothing cancels
// the other fetches or the actions. Paths and bodies of the actions are those of
// order_action_table.h, which the offline queue uses as well.
//
// Ids are sent as JSON integers; the token is the last argument of every operation.

#include "features/orders/data/models/order_model.h"
#include "shared/data/models/table_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kds {

class OrderRemoteDataSource {
public:
    virtual ~OrderRemoteDataSource() = default;

    // GET "ticket/by-order", "ticket/hold" and "ticket/history": the tickets in the answer's
    // ordinal order, decoded off the UI thread. The token as stored: none sends no bearer token.
    virtual QCoro::Task<QList<OrderModel>> fetchCurrentOrders(std::optional<QString> token) = 0;
    virtual QCoro::Task<QList<OrderModel>> fetchHoldOrders(std::optional<QString> token) = 0;
    virtual QCoro::Task<QList<OrderModel>> fetchRecentOrders(std::optional<QString> token) = 0;
    // GET "table/get-list-available": the free tables; an answer without "result" gives none.
    virtual QCoro::Task<QList<TableModel>> fetchAvailableTables(QString token) = 0;

    // Stage marks and their reverts. On a ticket and on one item: the changed ticket (for an
    // item, its whole ticket). On several items and on a bistro group: the changed tickets.
    virtual QCoro::Task<OrderModel> markCookOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> markCookOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markCookOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markCookBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> markReadyOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> markReadyOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markReadyOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markReadyBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> markDoneOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> markDoneOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markDoneOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markDoneBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> markHoldOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> markHoldOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markHoldOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markHoldBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> markVoidNoticeOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> markVoidNoticeOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markVoidNoticeOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> markVoidNoticeBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> revertMarkCookOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> revertMarkCookOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkCookOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkCookBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> revertMarkReadyOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> revertMarkReadyOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkReadyOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkReadyBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> revertMarkDoneOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> revertMarkDoneOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkDoneOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkDoneBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> revertMarkHoldOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> revertMarkHoldOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkHoldOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkHoldBistroGroup(qint64 bistroGroupId, QString token) = 0;

    virtual QCoro::Task<OrderModel> revertMarkVoidNoticeOrder(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> revertMarkVoidNoticeOrderItem(qint64 itemId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkVoidNoticeOrderItems(QList<qint64> itemIds, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> revertMarkVoidNoticeBistroGroup(qint64 bistroGroupId, QString token) = 0;

    // Notes: none sends "text": null (an undo back to no note).
    virtual QCoro::Task<OrderModel> orderEditText(qint64 ticketId, std::optional<QString> note, QString token) = 0;
    virtual QCoro::Task<OrderModel> orderItemEditText(qint64 itemId, std::optional<QString> note, QString token) = 0;

    // Tables: none sends null for that key.
    virtual QCoro::Task<OrderModel> orderChangeTable(qint64 ticketId, std::optional<qint64> tableId,
                                                     std::optional<qint64> areaId, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> bistroGroupChangeTable(qint64 bistroGroupId, std::optional<qint64> tableId,
                                                                  std::optional<qint64> areaId, QString token) = 0;
    // Table sticks: the stick text goes out as "TABLE STICK <text>", or null when it is none
    // or blank. Server messages come back as APIMessageException.
    virtual QCoro::Task<OrderModel> orderChangeTableStick(qint64 ticketId, std::optional<qint64> areaId,
                                                          std::optional<QString> stickText, QString token) = 0;
    virtual QCoro::Task<QList<OrderModel>> bistroGroupChangeTableStick(qint64 bistroGroupId,
                                                                       std::optional<qint64> areaId,
                                                                       std::optional<QString> stickText,
                                                                       QString token) = 0;

    // Pick-up stages of a ticket. Server messages come back as APIMessageException.
    virtual QCoro::Task<OrderModel> markPickUpPreparing(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> markPickUpReady(qint64 ticketId, QString token) = 0;
    virtual QCoro::Task<OrderModel> markPickUpClosed(qint64 ticketId, QString token) = 0;
};

using OrderRemoteDataSourcePtr = std::shared_ptr<OrderRemoteDataSource>;

}  // namespace kds
