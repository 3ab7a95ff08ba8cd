#pragma once

// The board's cards as the dashboard draws them: one TicketCardEnvironment for the whole
// board, kept up with the session, the device's display settings, the sort, the station, the
// summary panel's highlight and the board's mode, its taps sent to the selection and the
// show-completed choices; and the columns' lists of cards over it.

#include "core/state/state_holder.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/widgets/ticket_card_environment.h"

#include <QObject>

#include <memory>

namespace kds {

class OrderPaginationCubit;
class OrderSortCubit;
class SelectedCategoryKdsCubit;

struct TicketBoardCardsDependencies {
    // All must outlive the cards (the container's holders do).
    StateHolder<OrderState>* board = nullptr;
    StateHolder<UserInformationState>* session = nullptr;
    KdsSettingsCubit* kdsSettings = nullptr;
    OrderSortCubit* sort = nullptr;
    SelectedCategoryKdsCubit* selectedCategory = nullptr;
    OrderPaginationCubit* pagination = nullptr;
    OrderSelectionManagerCubit* selection = nullptr;
    ShowCompletedCubit* showCompleted = nullptr;
    SchedulerPtr scheduler;
    ClockPtr clock;
};

class TicketBoardCards final : public QObject {
    Q_OBJECT

public:
    explicit TicketBoardCards(TicketBoardCardsDependencies dependencies, QObject* parent = nullptr);
    ~TicketBoardCards() override;

    [[nodiscard]] TicketCardEnvironment& environment() { return m_environment; }
    // Lists of cards over this board's environment; they must go before it.
    [[nodiscard]] BoardColumnCardsFactory columns();

private:
    void updateSettings();

    TicketBoardCardsDependencies m_deps;
    TicketCardEnvironment m_environment;
    Subscription m_boardStates;
    Subscription m_sessionStates;
};

}  // namespace kds
