/*
 * Carries four table changes to the shared order repository: each call unpacks its parameter
 * object into one operation and returns that operation's task unchanged. The ticket variants give
 * back one ticket, the bistro-group variants a list of tickets. They are written out rather than
 * built on OrderForwardingUsecase because that template passes exactly one argument, while these
 * operations take three.
 */
#pragma once

// Moving a ticket or a bistro group to another table or to a table stick. The table-stick
// changes give the server's own refusal as an APIMessageFailure.

#include "features/orders/domain/usecases/order_usecase_bases.h"
#include "features/orders/domain/usecases/order_usecase_params.h"

#include <QList>

#include <utility>

namespace kds {

class OrderChangeTable final : public Usecase<OrderEntity, OrderChangeTableParams>, public OrderRepositoryHolder {
public:
    using OrderRepositoryHolder::OrderRepositoryHolder;

    QCoro::Task<Result<OrderEntity>> call(OrderChangeTableParams params) override {
        // The ticket is moved, not copied, so params.order must not be read after this. Table
        // comes before area, and both are optional<qint64>, so swapping them would still compile.
        return m_repository->orderChangeTable(std::move(params.order), params.fkTable, params.fkArea);
    }
};

class OrderChangeTableStick final : public Usecase<OrderEntity, OrderChangeTableStickParams>,
                                    public OrderRepositoryHolder {
public:
    using OrderRepositoryHolder::OrderRepositoryHolder;

    QCoro::Task<Result<OrderEntity>> call(OrderChangeTableStickParams params) override {
        // Here the area comes before the stick number, which stays an optional text.
        return m_repository->orderChangeTableStick(std::move(params.order), params.fkArea, std::move(params.tableName));
    }
};

class OrderChangeTableBistroGroup final : public Usecase<QList<OrderEntity>, OrderChangeTableBistroGroupParams>,
                                          public OrderRepositoryHolder {
public:
    using OrderRepositoryHolder::OrderRepositoryHolder;

    QCoro::Task<Result<QList<OrderEntity>>> call(OrderChangeTableBistroGroupParams params) override {
        return m_repository->bistroGroupChangeTable(params.bistroGroupId, params.fkTable, params.fkArea);
    }
};

class OrderChangeTableStickBistroGroup final
    : public Usecase<QList<OrderEntity>, OrderChangeTableStickBistroGroupParams>,
      public OrderRepositoryHolder {
public:
    using OrderRepositoryHolder::OrderRepositoryHolder;

    QCoro::Task<Result<QList<OrderEntity>>> call(OrderChangeTableStickBistroGroupParams params) override {
        // The group goes by its id alone; no tickets are handed over.
        return m_repository->bistroGroupChangeTableStick(params.bistroGroupId, params.fkArea,
                                                         std::move(params.tableName));
    }
};

}  // namespace kds
