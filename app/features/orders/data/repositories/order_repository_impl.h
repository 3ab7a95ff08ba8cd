#pragma once

// The order repository over the ticket data source. Every operation reads the access token
// ("accessToken") from the preferences when it starts, makes exactly one data-source call
// and answers what that call throws as a failure:
//
//   APIMessageException   APIMessageFailure, from the two table-stick changes and the three
//                         pick-up stages only; ServerFailure everywhere else;
//   ServerException       ServerFailure with its message and status code;
//   UnknownException      UnknownFailure::fromException: NetworkFailure for no answer, else
//                         UnknownFailure;
//   HttpClientError       TokenFailure with the client's message, or the empty text;
//   anything else         UnknownFailure with its text (a fault of ours, never a sign that the
//                         server is unreachable, so the board does not queue it).
//
// The three ticket fetches pass the token as stored, so without one they go out without a
// bearer token and without a token refresh; everything else passes the token or the empty
// text. The note operations keep one step of history in OrderNoteHistory: an edit is
// remembered only once the server took it, and forgotten only once the server took its
// undo, which is what lets the board queue both offline after a NetworkFailure.

#include "features/orders/data/datasources/order_remote_data_source.h"
#include "features/orders/domain/repositories/order_repository.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kds {

class SharedPreferencesService;

class OrderRepositoryImpl final : public OrderRepository {
public:
    static constexpr const char* kAccessTokenKey = "accessToken";

    // preferences null: SharedPreferencesService::sharedInstance() at each call.
    explicit OrderRepositoryImpl(OrderRemoteDataSourcePtr remote,
                                 std::shared_ptr<SharedPreferencesService> preferences = nullptr);

    QCoro::Task<Result<QList<OrderEntity>>> fetchCurrentOrders() override;
    QCoro::Task<Result<QList<OrderEntity>>> fetchHoldOrders() override;
    QCoro::Task<Result<QList<OrderEntity>>> fetchRecentOrders() override;
    QCoro::Task<Result<QList<TableEntity>>> fetchAvailableTables() override;

    QCoro::Task<Result<OrderEntity>> markCookOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> markCookOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> markCookOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> markCookBistroGroup(qint64 bistroGroupId) override;
    QCoro::Task<Result<OrderEntity>> markReadyOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> markReadyOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> markReadyOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> markReadyBistroGroup(qint64 bistroGroupId) override;
    QCoro::Task<Result<OrderEntity>> markDoneOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> markDoneOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> markDoneOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> markDoneBistroGroup(qint64 bistroGroupId) override;
    QCoro::Task<Result<OrderEntity>> markHoldOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> markHoldOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> markHoldOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> markHoldBistroGroup(qint64 bistroGroupId) override;
    // These two write a developer log line with the changed ticket when they succeed.
    QCoro::Task<Result<OrderEntity>> markVoidNoticeOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> markVoidNoticeOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> markVoidNoticeOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> markVoidNoticeBistroGroup(qint64 bistroGroupId) override;

    QCoro::Task<Result<OrderEntity>> revertMarkCookOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkCookOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkCookOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkCookBistroGroup(qint64 bistroGroupId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkReadyOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkReadyOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkReadyOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkReadyBistroGroup(qint64 bistroGroupId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkDoneOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkDoneOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkDoneOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkDoneBistroGroup(qint64 bistroGroupId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkHoldOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkHoldOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkHoldOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkHoldBistroGroup(qint64 bistroGroupId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkVoidNoticedOrder(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> revertMarkVoidNoticedOrderItem(qint64 itemId) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkVoidNoticeOrderItems(QList<qint64> itemIds) override;
    QCoro::Task<Result<QList<OrderEntity>>> revertMarkVoidNoticedBistroGroup(qint64 bistroGroupId) override;

    QCoro::Task<Result<OrderEntity>> markPickUpPreparing(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> markPickUpReady(qint64 orderId) override;
    QCoro::Task<Result<OrderEntity>> markPickUpClosed(qint64 orderId) override;

    QCoro::Task<Result<OrderEntity>> orderChangeTable(OrderEntity order, std::optional<qint64> fkTable,
                                                      std::optional<qint64> fkArea) override;
    QCoro::Task<Result<OrderEntity>> orderChangeTableStick(OrderEntity order, std::optional<qint64> fkArea,
                                                           std::optional<QString> tableName) override;
    QCoro::Task<Result<QList<OrderEntity>>> bistroGroupChangeTable(qint64 bistroGroupId, std::optional<qint64> fkTable,
                                                                   std::optional<qint64> fkArea) override;
    QCoro::Task<Result<QList<OrderEntity>>> bistroGroupChangeTableStick(qint64 bistroGroupId,
                                                                        std::optional<qint64> fkArea,
                                                                        std::optional<QString> tableName) override;

    QCoro::Task<Result<OrderEntity>> orderEditText(OrderEntity order, QString text) override;
    QCoro::Task<Result<OrderEntity>> orderItemEditText(OrderItemEntity item, QString text) override;
    QCoro::Task<Result<OrderEntity>> orderUndoText(OrderEntity order) override;
    QCoro::Task<Result<OrderEntity>> orderItemUndoText(OrderEntity order, OrderItemEntity item) override;

private:
    // A data-source call with everything bound but the token.
    using TicketCall = std::function<QCoro::Task<OrderModel>(QString token)>;

    [[nodiscard]] std::shared_ptr<SharedPreferencesService> preferences() const;
    // The one road of the three pick-up stages: token read or empty, server messages as
    // APIMessageFailure.
    QCoro::Task<Result<OrderEntity>> markPickUpStage(TicketCall call);

    OrderRemoteDataSourcePtr m_remote;
    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
