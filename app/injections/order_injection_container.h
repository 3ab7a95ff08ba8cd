#pragma once

#include "features/orders/domain/usecases/saved_board_reader.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kds {

// The order group of the container: the ticket mapper, the ticket data source, the order
// repository and the 57 order use cases, all lazy singletons sharing the one repository,
// then the board's state holders, OrderBloc last.
class OrderInjectionContainer {
public:
    OrderInjectionContainer() = delete;

    // Registers the group; builds nothing.
    static void setup();

    // The board's reader of the saved board (a SavedBoardReader): the board saved for the
    // signed-in user and branch in the offline session store, or none when nobody is signed
    // in, the session has no branch, nothing is saved for it, or the saved session holds no
    // board. Catches nothing: an error of the store reaches the caller, which takes it as
    // no saved board.
    static QCoro::Task<std::optional<SavedBoard>> savedBoardForSignedInSession();
};

}  // namespace kds
