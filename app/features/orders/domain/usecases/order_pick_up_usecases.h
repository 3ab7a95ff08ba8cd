#pragma once

// The three pick-up stages of a ticket (its id; the changed ticket). The server's own
// refusal comes back as an APIMessageFailure, whose message the board shows.

#include "features/orders/domain/usecases/order_usecase_bases.h"

namespace kds {

class OrderMarkPickUpPreparing final
    : public OrderForwardingUsecase<OrderEntity, qint64, &OrderRepository::markPickUpPreparing> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkPickUpReady final
    : public OrderForwardingUsecase<OrderEntity, qint64, &OrderRepository::markPickUpReady> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkPickUpClosed final
    : public OrderForwardingUsecase<OrderEntity, qint64, &OrderRepository::markPickUpClosed> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

}  // namespace kds
