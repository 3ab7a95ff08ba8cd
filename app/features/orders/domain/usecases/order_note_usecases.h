#pragma once

// Editing the note of a ticket or an item, and undoing the last edit. The repository keeps
// the one step of history; an undo with nothing remembered gives back the ticket it was
// handed (for an item, the item's ticket) unchanged.

#include "features/orders/domain/usecases/order_usecase_bases.h"
#include "features/orders/domain/usecases/order_usecase_params.h"

#include <utility>

namespace kds {

class OrderEditText final : public Usecase<OrderEntity, OrderEditTextParams>, public OrderRepositoryHolder {
public:
    using OrderRepositoryHolder::OrderRepositoryHolder;

    QCoro::Task<Result<OrderEntity>> call(OrderEditTextParams params) override {
        return m_repository->orderEditText(std::move(params.order), std::move(params.text));
    }
};

class OrderItemEditText final : public Usecase<OrderEntity, OrderItemEditTextParams>, public OrderRepositoryHolder {
public:
    using OrderRepositoryHolder::OrderRepositoryHolder;

    QCoro::Task<Result<OrderEntity>> call(OrderItemEditTextParams params) override {
        return m_repository->orderItemEditText(std::move(params.item), std::move(params.text));
    }
};

// Takes the ticket itself.
class OrderUndoText final : public OrderForwardingUsecase<OrderEntity, OrderEntity, &OrderRepository::orderUndoText> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

class OrderItemUndoText final : public Usecase<OrderEntity, OrderItemUndoTextParams>, public OrderRepositoryHolder {
public:
    using OrderRepositoryHolder::OrderRepositoryHolder;

    QCoro::Task<Result<OrderEntity>> call(OrderItemUndoTextParams params) override {
        return m_repository->orderItemUndoText(std::move(params.order), std::move(params.item));
    }
};

}  // namespace kds
