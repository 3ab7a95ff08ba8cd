#pragma once

// The 54 order use cases the board works with, held through their bases so that tests can
// hand in their own: the three fetches, the forty stage marks and reverts (one set of four
// targets per StageAction), the three pick-up stages, the four note edits and undos and
// the four table changes.

#include "core/usecase/usecase.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/usecases/order_usecase_params.h"
#include "features/orders/presentation/bloc/order_event.h"

#include <QList>

#include <array>
#include <memory>

namespace kds {

using OrderListFetch = UsecaseNoParams<QList<OrderEntity>>;
// A ticket or an item by id; the changed ticket.
using OrderTicketStageUsecase = Usecase<OrderEntity, qint64>;
// Item ids; the changed tickets.
using OrderItemsStageUsecase = Usecase<QList<OrderEntity>, QList<qint64>>;
// A bistro group by id; the group's changed tickets.
using OrderBistroGroupStageUsecase = Usecase<QList<OrderEntity>, qint64>;

// One stage action on each of its four targets.
struct OrderStageUsecases {
    std::shared_ptr<OrderTicketStageUsecase> order;
    std::shared_ptr<OrderTicketStageUsecase> orderItem;
    std::shared_ptr<OrderItemsStageUsecase> orderItems;
    std::shared_ptr<OrderBistroGroupStageUsecase> bistroGroup;
};

struct OrderBlocUsecases {
    std::shared_ptr<OrderListFetch> fetchCurrentOrders;
    std::shared_ptr<OrderListFetch> fetchHoldOrders;
    std::shared_ptr<OrderListFetch> fetchRecentOrders;

    // Indexed by StageAction.
    std::array<OrderStageUsecases, kStageActionCount> stages;

    // Indexed by PickUpStage: preparing, ready, closed.
    std::array<std::shared_ptr<OrderTicketStageUsecase>, 3> pickUp;

    std::shared_ptr<Usecase<OrderEntity, OrderEditTextParams>> editText;
    std::shared_ptr<Usecase<OrderEntity, OrderItemEditTextParams>> itemEditText;
    std::shared_ptr<Usecase<OrderEntity, OrderEntity>> undoText;
    std::shared_ptr<Usecase<OrderEntity, OrderItemUndoTextParams>> itemUndoText;

    std::shared_ptr<Usecase<OrderEntity, OrderChangeTableParams>> changeTable;
    std::shared_ptr<Usecase<OrderEntity, OrderChangeTableStickParams>> changeTableStick;
    std::shared_ptr<Usecase<QList<OrderEntity>, OrderChangeTableBistroGroupParams>> changeTableBistroGroup;
    std::shared_ptr<Usecase<QList<OrderEntity>, OrderChangeTableStickBistroGroupParams>> changeTableStickBistroGroup;

    [[nodiscard]] const OrderStageUsecases& stage(StageAction action) const {
        return stages[static_cast<std::size_t>(action)];
    }
};

}  // namespace kds
