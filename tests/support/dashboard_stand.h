#pragma once

// The board screen over holders of its own instead of the application's container, with no
// wiring: nothing is fetched and no socket is opened; the caller sets the board's state
// (showBoard) and the clock's instant. For the screenshots and the benchmarks of the page,
// which draw DashboardPage.qml with `controller` as its presenter.

#include "core/state/cubit.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/pages/dashboard_controller.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"
#include "shared/presentation/bloc/user_information_state.h"
#include "support/fake_preferences.h"

#include <memory>

namespace kds::stand {

template <class State>
class Holder final : public Cubit<State> {
public:
    explicit Holder(State initial) : Cubit<State>(std::move(initial)) {}
    void set(State next) { this->emit(std::move(next)); }
};

// A clock that stands still until told.
class StandClock final : public Clock {
public:
    explicit StandClock(DateTime now) : m_now(now) {}
    [[nodiscard]] DateTime now() const override { return m_now; }
    [[nodiscard]] qint64 elapsedMs() const override { return 0; }
    void set(DateTime now) { m_now = now; }

private:
    DateTime m_now;
};

// A signed-in session at the sample branch (Sydney time).
[[nodiscard]] UserInformationDefinedState standSession();

struct DashboardStand {
    // columns: the lists of cards (card keys alone when none is given).
    explicit DashboardStand(DateTime now, BoardColumnCardsFactory columns = {});
    ~DashboardStand();

    // Shows these tickets as the current-orders board, as a fetch or a push would.
    void showBoard(QList<OrderEntity> current);

    std::shared_ptr<StandClock> clock;
    Holder<OrderState> board{OrderLoading{}};
    Holder<UserInformationState> session{standSession()};
    // In memory: nothing the stand does reaches the device's own settings.
    std::shared_ptr<test::FakePreferences> preferences = std::make_shared<test::FakePreferences>();
    SelectedCategoryKdsCubit selectedCategory;
    KdsSettingsCubit kdsSettings{KdsSettingsState{}, preferences};
    TicketTextScaleCubit textScale{1.0, preferences};
    ShowCompletedCubit showCompleted;
    OrderSearchCubit search;
    EditModeCubit editMode;
    std::shared_ptr<TicketHeightEstimator> estimator;
    std::unique_ptr<OrderPaginationCubit> pagination;
    std::unique_ptr<DashboardController> controller;
};

}  // namespace kds::stand
