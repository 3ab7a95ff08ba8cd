#pragma once

// What the order use cases share: each holds the one order repository and hands its call
// to one repository operation, passing the result on unchanged (no check of the
// arguments, no mapping of failures, no logging, no retry).
//
// Most of them differ only in the operation they call, so they are declared as
//     class OrderMarkCookOrder final
//         : public OrderForwardingUsecase<OrderEntity, qint64, &OrderRepository::markCookOrder> { ... };
// which keeps one class per use case (the container and the board look them up by type).

#include "core/usecase/usecase.h"
#include "features/orders/domain/repositories/order_repository.h"

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace kds {

// The one field every order use case has.
class OrderRepositoryHolder {
public:
    explicit OrderRepositoryHolder(OrderRepositoryPtr repository) : m_repository(std::move(repository)) {}

    [[nodiscard]] const OrderRepositoryPtr& repository() const { return m_repository; }

protected:
    OrderRepositoryPtr m_repository;
};

// A use case whose one parameter is the repository operation's one argument.
template <class Type, class Params, auto Operation>
requires std::is_invocable_r_v < QCoro::Task<Result<Type>>,
decltype(Operation), OrderRepository&, Params > class OrderForwardingUsecase : public Usecase<Type, Params>,
    public OrderRepositoryHolder {
public:
    explicit OrderForwardingUsecase(OrderRepositoryPtr repository) : OrderRepositoryHolder(std::move(repository)) {}

    QCoro::Task<Result<Type>> call(Params params) override {
        return std::invoke(Operation, *m_repository, std::move(params));
    }
};

// A use case without a parameter over an operation without arguments.
template <class Type, auto Operation>
requires std::is_invocable_r_v < QCoro::Task<Result<Type>>,
decltype(Operation), OrderRepository& > class OrderNoParamsUsecase : public UsecaseNoParams<Type>,
    public OrderRepositoryHolder {
public:
    explicit OrderNoParamsUsecase(OrderRepositoryPtr repository) : OrderRepositoryHolder(std::move(repository)) {}

    QCoro::Task<Result<Type>> call() override { return std::invoke(Operation, *m_repository); }
};

}  // namespace kds
