#pragma once

// The board screen over holders of its own instead of the application's container, with the
// real ticket cards and no wiring: nothing is fetched and no socket is opened; the caller sets
// the board's state (showBoard) and the clock's instant. For the page's view test, the
// screenshots and the benchmarks, which draw DashboardPage.qml with `controller` as its
// presenter.

#include "core/state/cubit.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/pages/dashboard_chrome.h"
#include "features/orders/presentation/pages/dashboard_controller.h"
#include "features/orders/presentation/pages/ticket_board_cards.h"
#include "features/orders/presentation/widgets/order_action_row_presenter.h"
#include "features/orders/presentation/widgets/ticket_card.h"
#include "shared/presentation/bloc/data_reload_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"
#include "shared/presentation/bloc/user_information_state.h"
#include "support/fake_preferences.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>

#include <memory>

namespace kds::stand {

template <class State>
class Holder final : public Cubit<State> {
public:
    explicit Holder(State initial) : Cubit<State>(std::move(initial)) {}
    void set(State next) { this->emit(std::move(next)); }
};

// A clock that stands still until told, or runs on from its instant once run() is called.
class StandClock final : public Clock {
public:
    explicit StandClock(DateTime now) : m_now(now) {}
    [[nodiscard]] DateTime now() const override;
    [[nodiscard]] qint64 elapsedMs() const override;
    void set(DateTime now) { m_now = now; }
    void run() { m_running.start(); }

private:
    DateTime m_now;
    QElapsedTimer m_running;
};

// Keeps what the action row's taps ask for instead of running it.
class RecordingRowActions final : public OrderRowActions {
public:
    struct Run {
        ActionRowPlan row;
        RowCommand command;
        SelectedCategoryType mode;
    };

    void run(const ActionRowPlan& row, const RowCommand& command, SelectedCategoryType mode,
             PendingListener onPending) override;

    QList<Run> runs;
    // Given to the row as awaited for a table or stick action.
    std::shared_ptr<PendingActionResult> pending;
};

// A signed-in session whose kitchen configuration gives the cards these settings (fine
// dining, services shown, online order tracking, the overdue thresholds, the course aliases
// and the branch's zone).
[[nodiscard]] UserInformationDefinedState standSession(const TicketCardSettings& settings);

struct DashboardStand {
    // The cards tick on this scheduler (Qt's timers by default).
    DashboardStand(DateTime now, const TicketCardSettings& settings, SchedulerPtr scheduler = {});
    ~DashboardStand();

    // Shows these tickets as the current-orders board, as a fetch or a push would.
    void showBoard(QList<OrderEntity> current);
    // The cards' one-second tick at the clock's instant, as the ticker runs it.
    void tick();
    // The chrome over the stand's holders, with what leaves it written to chromeLog.
    [[nodiscard]] DashboardChromeDependencies chromeDependencies(SchedulerPtr scheduler);

    std::shared_ptr<StandClock> clock;
    Holder<OrderState> board{OrderLoading{}};
    Holder<UserInformationState> session;
    // In memory: nothing the stand does reaches the device's own settings.
    std::shared_ptr<test::FakePreferences> preferences = std::make_shared<test::FakePreferences>();
    SelectedCategoryKdsCubit selectedCategory;
    KdsSettingsCubit kdsSettings{KdsSettingsState{}, preferences};
    TicketTextScaleCubit textScale{1.0, preferences};
    ShowCompletedCubit showCompleted;
    OrderSearchCubit search;
    OrderSortCubit sort{OrderSortMode::defaultOrder, preferences};
    OrderSelectionManagerCubit selection;
    EditModeCubit editMode;
    MenuSummaryVisibilityCubit summaryVisibility{true, preferences};
    MenuSummaryLayoutCubit summaryLayout{MenuSummaryLayoutState{}, preferences};
    SelectedPrinterGroupCubit selectedPrinterGroup;
    Holder<DataReloadState> reload{DataReloadInitial{}};
    // What leaves the chrome, in order: "refetch", "reload", "logOut", "login", "reset branch",
    // "dialog <title>", "snack <text>", "toggle fullscreen". A mode change is applied to the
    // board as the board would; "logOut" signs the session out.
    QStringList chromeLog;
    bool offline = false;
    std::shared_ptr<TicketHeightEstimator> estimator;
    std::unique_ptr<OrderPaginationCubit> pagination;
    // What the action row reads of the configuration, and the note-history keys it finds.
    ActionRowSettings actionSettings;
    QSet<QString> previousNotes;
    std::shared_ptr<RecordingRowActions> rowActions = std::make_shared<RecordingRowActions>();
    // Owned by the controller.
    TicketBoardCards* cards = nullptr;
    DashboardChrome* chrome = nullptr;
    std::unique_ptr<DashboardController> controller;
};

}  // namespace kds::stand
