/*
 * Binds each parameterless fetch to one OrderRepository operation through a member-function
 * pointer fixed at compile time; the classes inherit their base's constructors and add no logic.
 */
#pragma once

// The board's three ticket fetches and the change-table dialog's free tables.

#include "features/orders/domain/usecases/order_usecase_bases.h"

#include <QList>

namespace kds {

class OrderFetchCurrentOrders final
    : public OrderNoParamsUsecase<QList<OrderEntity>, &OrderRepository::fetchCurrentOrders> {
    using OrderNoParamsUsecase::OrderNoParamsUsecase;
};
class OrderFetchHoldOrders final : public OrderNoParamsUsecase<QList<OrderEntity>, &OrderRepository::fetchHoldOrders> {
    using OrderNoParamsUsecase::OrderNoParamsUsecase;
};
class OrderFetchRecentOrders final
    : public OrderNoParamsUsecase<QList<OrderEntity>, &OrderRepository::fetchRecentOrders> {
    using OrderNoParamsUsecase::OrderNoParamsUsecase;
};
// The one fetch here that yields TableEntity values; the other three yield OrderEntity lists.
class OrderFetchAvailableTables final
    : public OrderNoParamsUsecase<QList<TableEntity>, &OrderRepository::fetchAvailableTables> {
    using OrderNoParamsUsecase::OrderNoParamsUsecase;
};

}  // namespace kds
