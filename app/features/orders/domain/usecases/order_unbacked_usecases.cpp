/*
 * Answers without any repository: the fetch gives a fixed failure, the stream finishes before its
 * first value.
 */
#include "features/orders/domain/usecases/order_unbacked_usecases.h"

namespace kds {

QCoro::Task<Result<QList<qint64>>> OrderFetchOccupiedTableSticks::call() {
    co_return std::unexpected(Failure::unknown(QStringLiteral("Occupied table sticks are not available")));
}

QCoro::AsyncGenerator<Result<QList<OrderEntity>>> OrderListenPeriodicStream::call() {
    co_return;
}

}  // namespace kds
