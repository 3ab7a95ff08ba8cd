#pragma once

// The board saved with the signed-in session, as the board's state holder reads it when it
// has nothing fetched to show (offline sign-in, start-up without a server).

#include "features/orders/domain/entities/order_entity.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace kds {

// The three lists in their order on the board when it was saved.
struct SavedBoard {
    QList<OrderEntity> current;
    QList<OrderEntity> hold;
    QList<OrderEntity> recent;

    bool operator==(const SavedBoard&) const = default;
};

// Gives the saved board, or none when there is none. May throw; the caller takes an error
// as "no saved board".
using SavedBoardReader = std::function<QCoro::Task<std::optional<SavedBoard>>()>;

}  // namespace kds
