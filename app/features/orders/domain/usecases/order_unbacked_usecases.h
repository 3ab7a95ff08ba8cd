#pragma once

// Two registered use cases with no repository operation behind them. Nothing asks for
// them today; they keep their places in the container so that a future caller has a type
// to look up. They hold no repository.

#include "core/usecase/usecase.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/repositories/order_repository.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QList>

namespace kds {

// The table-stick numbers in use. The server offers no such list, so the call fails with
// an UnknownFailure rather than claim that no stick is taken.
class OrderFetchOccupiedTableSticks final : public UsecaseNoParams<QList<qint64>> {
public:
    explicit OrderFetchOccupiedTableSticks(const OrderRepositoryPtr& /*repository*/) {}

    QCoro::Task<Result<QList<qint64>>> call() override;
};

// A stream of ticket lists. The board refreshes over the socket and its own timers, so the
// stream ends at once without a value. (A stream does not fit UsecaseNoParams' one
// asynchronous result, hence its own call.)
class OrderListenPeriodicStream final {
public:
    explicit OrderListenPeriodicStream(const OrderRepositoryPtr& /*repository*/) {}

    [[nodiscard]] QCoro::AsyncGenerator<Result<QList<OrderEntity>>> call();
};

}  // namespace kds
