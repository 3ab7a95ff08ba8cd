#pragma once

// The order domain's one gateway to the back office: the current, held and recent tickets,
// the free tables, every stage action and its revert, the pick-up stages, the table and
// table-stick changes, and the note edits with their one-step undo.
//
// Every operation answers with a failure instead of throwing. A NetworkFailure is the one
// failure that means the server could not be reached (the board then queues the action
// offline); an APIMessageFailure, from the table-stick changes and the pick-up stages only,
// carries the server's own words for the user.
//
// Targets of the stage actions: a ticket (its id; the changed ticket), one item (its id;
// the item's whole changed ticket), several items (their ids; the changed tickets) and a
// bistro group (its id; the group's changed tickets).

#include "core/errors/result.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_item_entity.h"
#include "shared/domain/entities/table_entity.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kds {

class OrderRepository {
public:
    virtual ~OrderRepository() = default;

    // --- Fetches ---------------------------------------------------------------------------
    // Without a stored access token these go out without a bearer token (and so without a
    // token refresh); every other operation sends the empty token instead.
    virtual QCoro::Task<Result<QList<OrderEntity>>> fetchCurrentOrders() = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> fetchHoldOrders() = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> fetchRecentOrders() = 0;
    virtual QCoro::Task<Result<QList<TableEntity>>> fetchAvailableTables() = 0;

    // --- Stage actions ---------------------------------------------------------------------
    virtual QCoro::Task<Result<OrderEntity>> markCookOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> markCookOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markCookOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markCookBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> markReadyOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> markReadyOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markReadyOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markReadyBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> markDoneOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> markDoneOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markDoneOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markDoneBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> markHoldOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> markHoldOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markHoldOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markHoldBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> markVoidNoticeOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> markVoidNoticeOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markVoidNoticeOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> markVoidNoticeBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> revertMarkCookOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> revertMarkCookOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkCookOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkCookBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> revertMarkReadyOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> revertMarkReadyOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkReadyOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkReadyBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> revertMarkDoneOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> revertMarkDoneOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkDoneOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkDoneBistroGroup(qint64 bistroGroupId) = 0;

    virtual QCoro::Task<Result<OrderEntity>> revertMarkHoldOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> revertMarkHoldOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkHoldOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkHoldBistroGroup(qint64 bistroGroupId) = 0;

    // (The several-items revert is spelled "Notice" like the marks; the other three keep
    // the board's "Noticed".)
    virtual QCoro::Task<Result<OrderEntity>> revertMarkVoidNoticedOrder(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> revertMarkVoidNoticedOrderItem(qint64 itemId) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkVoidNoticeOrderItems(QList<qint64> itemIds) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> revertMarkVoidNoticedBistroGroup(qint64 bistroGroupId) = 0;

    // --- Pick-up stages (server messages as APIMessageFailure) ---------------------------
    virtual QCoro::Task<Result<OrderEntity>> markPickUpPreparing(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> markPickUpReady(qint64 orderId) = 0;
    virtual QCoro::Task<Result<OrderEntity>> markPickUpClosed(qint64 orderId) = 0;

    // --- Tables ----------------------------------------------------------------------------
    // A ticket without an id is sent as ticket 0. The table-stick text is the number as
    // entered; turning it into the server's table name is the data source's business. The
    // two table-stick changes give server messages as APIMessageFailure.
    virtual QCoro::Task<Result<OrderEntity>> orderChangeTable(OrderEntity order, std::optional<qint64> fkTable,
                                                              std::optional<qint64> fkArea) = 0;
    virtual QCoro::Task<Result<OrderEntity>> orderChangeTableStick(OrderEntity order, std::optional<qint64> fkArea,
                                                                   std::optional<QString> tableName) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> bistroGroupChangeTable(qint64 bistroGroupId,
                                                                           std::optional<qint64> fkTable,
                                                                           std::optional<qint64> fkArea) = 0;
    virtual QCoro::Task<Result<QList<OrderEntity>>> bistroGroupChangeTableStick(qint64 bistroGroupId,
                                                                                std::optional<qint64> fkArea,
                                                                                std::optional<QString> tableName) = 0;

    // --- Notes, with one step of undo -------------------------------------------------------
    // An edit remembers the note the ticket (item) had before, once the server took it. An
    // undo sends the remembered note back and forgets it once the server took that; with
    // nothing remembered (or, for a ticket, no id) it gives the ticket it was handed,
    // unchanged, without a server call. A failed call leaves the history as it was.
    virtual QCoro::Task<Result<OrderEntity>> orderEditText(OrderEntity order, QString text) = 0;
    virtual QCoro::Task<Result<OrderEntity>> orderItemEditText(OrderItemEntity item, QString text) = 0;
    virtual QCoro::Task<Result<OrderEntity>> orderUndoText(OrderEntity order) = 0;
    virtual QCoro::Task<Result<OrderEntity>> orderItemUndoText(OrderEntity order, OrderItemEntity item) = 0;
};

using OrderRepositoryPtr = std::shared_ptr<OrderRepository>;

}  // namespace kds
