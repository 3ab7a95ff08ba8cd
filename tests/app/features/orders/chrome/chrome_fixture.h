#pragma once

// What the top bar's and the panel's tests share: the chrome over holders of its own, with
// fakes that write down, in one list, every side effect that leaves the chrome.

#include "core/state/cubit.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/pages/dashboard_chrome.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"

#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_scheduler.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace kds::test {

template <class State>
class ChromeHolder final : public Cubit<State> {
public:
    explicit ChromeHolder(State initial) : Cubit<State>(std::move(initial)) {}
    void set(State next) { this->emit(std::move(next)); }
};

struct ChromeFixture {
    // The clock starts at this UTC instant; the tests run with TZ=UTC, so it is also local.
    explicit ChromeFixture(DateTime now = DateTime::utc(2024, 5, 1, 12, 34, 10));

    // Builds the chrome (not before: a test may set holders first).
    DashboardChrome& chrome();

    QStringList log;
    FakeClock clock;
    std::shared_ptr<FakeClock> sharedClock;
    std::shared_ptr<FakeScheduler> scheduler;
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    ChromeHolder<OrderState> board{OrderLoading{}};
    ChromeHolder<UserInformationState> session{UserInformationNotDefinedState{}};
    ChromeHolder<DataReloadState> reload{DataReloadInitial{}};
    OrderSearchCubit search;
    ShowCompletedCubit showCompleted;
    EditModeCubit editMode;
    OrderSortCubit sort{OrderSortMode::defaultOrder, preferences};
    SelectedCategoryKdsCubit selectedCategory;
    SelectedPrinterGroupCubit selectedPrinterGroup;
    OrderSelectionManagerCubit selection;
    KdsSettingsCubit kdsSettings{KdsSettingsState{}, preferences};
    TicketTextScaleCubit textScale{1.0, preferences};
    MenuSummaryVisibilityCubit summaryVisibility{true, preferences};
    MenuSummaryLayoutCubit summaryLayout{MenuSummaryLayoutState{}, preferences};
    OrderPaginationCubit pagination{
        OrderHelper::getGroupedOrders,
        [](const QList<CourseAliasEntity>&, const OrderGroupEntity&, const TicketEstimateOptions&) { return 100.0; }};
    // Where the mode header counts; none: at once.
    QThreadPool* countsPool = nullptr;
    bool offline = false;
    bool fullscreen = false;
    // What the expired-session dialog's "Ok" runs, once it is open.
    std::function<void()> expiredOk;
    std::unique_ptr<DashboardChrome> built;
};

}  // namespace kds::test
