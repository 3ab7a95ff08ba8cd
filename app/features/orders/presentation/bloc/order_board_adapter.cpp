/*
 * Mirrors the bloc's state for views and turns their requests into bloc events. Each stateChanged
 * leads to onStateChanged, which compares the new state with the remembered status and board
 * serial and signals only a difference. Status and revision are cached here, while the failure
 * text, mode and counts are read from the bloc at each call. A request changes nothing here
 * directly; its effect comes back through stateChanged.
 */
#include "features/orders/presentation/bloc/order_board_adapter.h"

#include "features/orders/presentation/bloc/order_bloc.h"

#include <utility>

namespace kds {

namespace {

// A state that is neither a board nor a failure counts as Loading.
OrderBoardAdapter::Status boardStatusOf(const OrderState& state) {
    if (loadedBoard(state)) {
        return OrderBoardAdapter::Status::Loaded;
    }
    return std::holds_alternative<OrderFailure>(state) ? OrderBoardAdapter::Status::Failure
                                                       : OrderBoardAdapter::Status::Loading;
}

}  // namespace

OrderBoardAdapter::OrderBoardAdapter(std::shared_ptr<OrderBloc> bloc, QObject* parent)
    : QObject(parent), m_bloc(std::move(bloc)) {
    const OrderState state = m_bloc->state();
    m_status = boardStatusOf(state);
    // Remembering the serial of a board that already exists keeps the next state change from
    // counting it as new; the revision stays 0.
    if (const OrderLoaded* board = loadedBoard(state)) {
        m_shownSerial = board->serial();
    }
    connect(m_bloc.get(), &StateHolderBase::stateChanged, this, &OrderBoardAdapter::onStateChanged);
}

OrderBoardAdapter::~OrderBoardAdapter() = default;

void OrderBoardAdapter::onStateChanged() {
    const OrderState state = m_bloc->state();
    const Status status = boardStatusOf(state);
    const OrderLoaded* board = loadedBoard(state);
    // With serial 5 shown, a change to loading and back to serial 5 leaves the revision alone;
    // serial 6 raises it by one.
    const bool newBoard = board && board->serial() != m_shownSerial;
    if (board) {
        m_shownSerial = board->serial();
    }
    if (newBoard) {
        ++m_boardRevision;
    }
    // The fields are updated before either signal, so a slot that reads them sees the new values.
    const bool statusChangedNow = status != m_status;
    m_status = status;
    if (statusChangedNow) {
        Q_EMIT statusChanged();
    }
    // Losing the board also empties the mode and zeroes the counts, so a status change must notify
    // their bindings even without a new board.
    if (newBoard || statusChangedNow) {
        Q_EMIT boardChanged();
    }
}

QString OrderBoardAdapter::failureMessage() const {
    const OrderState state = m_bloc->state();
    const auto* failure = std::get_if<OrderFailure>(&state);
    return failure ? failure->failure().message : QString();
}

QString OrderBoardAdapter::categoryType() const {
    const OrderState state = m_bloc->state();
    const OrderLoaded* board = loadedBoard(state);
    return board ? enumName(board->categoryType()) : QString();
}

int OrderBoardAdapter::currentCount() const {
    const OrderState state = m_bloc->state();
    const OrderLoaded* board = loadedBoard(state);
    return board ? static_cast<int>(board->loadedInitialOrders().size()) : 0;
}

int OrderBoardAdapter::holdCount() const {
    const OrderState state = m_bloc->state();
    const OrderLoaded* board = loadedBoard(state);
    return board ? static_cast<int>(board->loadedInitialHoldOrders().size()) : 0;
}

int OrderBoardAdapter::recentCount() const {
    const OrderState state = m_bloc->state();
    const OrderLoaded* board = loadedBoard(state);
    return board ? static_cast<int>(board->loadedInitialRecentOrders().size()) : 0;
}

void OrderBoardAdapter::refresh() {
    m_bloc->add(OrderInitialFetchEvent::loadingFetch());
}

void OrderBoardAdapter::fetch(bool silent) {
    m_bloc->add(silent ? OrderInitialFetchEvent::silentRefetch() : OrderInitialFetchEvent::loadingFetch());
}

void OrderBoardAdapter::connectionLost() {
    m_bloc->add(OrderConnectionLostEvent{});
}

void OrderBoardAdapter::changeCategoryType(const QString& categoryType) {
    const std::optional<SelectedCategoryType> mode = fromName<SelectedCategoryType>(QStringView(categoryType));
    const OrderState state = m_bloc->state();
    const OrderLoaded* board = loadedBoard(state);
    if (!mode || !board) {
        return;
    }
    // The board's own mode goes along as the previous one.
    m_bloc->add(OrderOnChangedCategoryTypeEvent(*mode, board->categoryType(), board->selectedPrinterGroup(),
                                                board->selectedCategoryKds()));
}

}  // namespace kds
