#pragma once

// The board screen's chrome: the presenters of the top bar (app menu, station drop-down, mode
// header, refresh, show-completed, sort, search, edit button, clock), of the settings dialog,
// of the board edit bar and of the menu summary panel with its handle. DashboardPage.qml
// lays them out in its slots.
//
// QML reads appBar, station, menu, modeHeader, clock, settings, editBar and summary, and
// settingsOpen (the settings dialog is up; closeSettings() closes it).
//
// The top bar's hide-the-scroll-buttons request arrives as the signal
// appBar.reachedMaxHeight, which the dashboard's controller follows.

#include "core/state/state_holder.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_event.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "shared/presentation/bloc/data_reload_cubit.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace kds {

class AppBarMenuPresenter;
class BoardEditBarPresenter;
class CategoryKdsDropdownPresenter;
class CustomAppBarPresenter;
class DashboardCategoryHeaderPresenter;
class EditModeCubit;
class KdsSettingsCubit;
class LiveClockPresenter;
class MenuSummaryLayoutCubit;
class MenuSummaryPanelPresenter;
class MenuSummaryVisibilityCubit;
class OrderPaginationCubit;
class OrderSearchCubit;
class OrderSelectionManagerCubit;
class OrderSortCubit;
class SelectedCategoryKdsCubit;
class SelectedPrinterGroupCubit;
class SettingsDialogPresenter;
class ShowCompletedCubit;
class TicketTextScaleCubit;

struct DashboardChromeDependencies {
    StateHolder<OrderState>* board = nullptr;
    StateHolder<UserInformationState>* session = nullptr;
    OrderSearchCubit* search = nullptr;
    ShowCompletedCubit* showCompleted = nullptr;
    EditModeCubit* editMode = nullptr;
    OrderSortCubit* sort = nullptr;
    SelectedCategoryKdsCubit* selectedCategory = nullptr;
    SelectedPrinterGroupCubit* selectedPrinterGroup = nullptr;
    OrderSelectionManagerCubit* selection = nullptr;
    KdsSettingsCubit* kdsSettings = nullptr;
    TicketTextScaleCubit* textScale = nullptr;
    MenuSummaryVisibilityCubit* summaryVisibility = nullptr;
    MenuSummaryLayoutCubit* summaryLayout = nullptr;
    OrderPaginationCubit* pagination = nullptr;
    StateHolder<DataReloadState>* reloadStates = nullptr;

    // Into the board: a fetch that shows its progress, and a mode change.
    std::function<void()> refetchBoard;
    std::function<void(OrderOnChangedCategoryTypeEvent)> changeCategoryType;
    std::function<QCoro::Task<void>()> reload;
    std::function<QCoro::Task<void>()> logOut;
    std::function<void()> openLogin;
    // The app menu's "Customer Display" after its offline check: the service choice, then the
    // display. None: the entry says the display is not available.
    std::function<void()> openCustomerDisplay;
    std::function<void()> resetSelectedBranch;
    std::function<void(std::function<void()>)> showExpiredSession;
    std::function<void(const QString& title, const QString& message)> showMessageDialog;
    std::function<void(const QString& message, const QColor& color)> showSnackBar;
    std::function<bool()> isOffline;
    std::function<bool()> isFullscreen;
    std::function<void()> toggleFullscreen;

    ClockPtr clock;
    SchedulerPtr scheduler;
    // Where the mode header counts a board's lists; none: at once.
    QThreadPool* countsPool = nullptr;
};

class DashboardChrome final : public QObject {
    Q_OBJECT
    Q_PROPERTY(kds::CustomAppBarPresenter* appBar READ appBarObject CONSTANT)
    Q_PROPERTY(kds::CategoryKdsDropdownPresenter* station READ stationObject CONSTANT)
    Q_PROPERTY(kds::AppBarMenuPresenter* menu READ menuObject CONSTANT)
    Q_PROPERTY(kds::DashboardCategoryHeaderPresenter* modeHeader READ modeHeaderObject CONSTANT)
    Q_PROPERTY(kds::LiveClockPresenter* clock READ clockObject CONSTANT)
    Q_PROPERTY(kds::SettingsDialogPresenter* settings READ settingsObject CONSTANT)
    Q_PROPERTY(kds::BoardEditBarPresenter* editBar READ editBarObject CONSTANT)
    Q_PROPERTY(kds::MenuSummaryPanelPresenter* summary READ summaryObject CONSTANT)
    Q_PROPERTY(bool settingsOpen READ settingsOpen NOTIFY settingsOpenChanged)
    Q_MOC_INCLUDE("core/widgets/app_bar_menu_presenter.h")
    Q_MOC_INCLUDE("core/widgets/board_edit_bar_presenter.h")
    Q_MOC_INCLUDE("core/widgets/category_kds_dropdown.h")
    Q_MOC_INCLUDE("core/widgets/custom_app_bar_presenter.h")
    Q_MOC_INCLUDE("core/widgets/live_clock.h")
    Q_MOC_INCLUDE("core/widgets/settings_dialog_presenter.h")
    Q_MOC_INCLUDE("features/orders/presentation/widgets/dashboard_category_header.h")
    Q_MOC_INCLUDE("features/orders/presentation/widgets/menu_summary_panel.h")

public:
    // The application's own: the container's holders and the process's services. openLogin
    // replaces every page with the login page.
    [[nodiscard]] static DashboardChromeDependencies forApplication(std::function<void()> openLogin,
                                                                    std::function<void()> openCustomerDisplay = {});

    explicit DashboardChrome(DashboardChromeDependencies dependencies, QObject* parent = nullptr);
    ~DashboardChrome() override;

    [[nodiscard]] CustomAppBarPresenter& appBar() const { return *m_appBar; }
    [[nodiscard]] CategoryKdsDropdownPresenter& station() const { return *m_station; }
    [[nodiscard]] AppBarMenuPresenter& menu() const { return *m_menu; }
    [[nodiscard]] DashboardCategoryHeaderPresenter& modeHeader() const { return *m_modeHeader; }
    [[nodiscard]] LiveClockPresenter& clock() const { return *m_clock; }
    [[nodiscard]] SettingsDialogPresenter& settings() const { return *m_settings; }
    [[nodiscard]] BoardEditBarPresenter& editBar() const { return *m_editBar; }
    [[nodiscard]] MenuSummaryPanelPresenter& summary() const { return *m_summary; }
    [[nodiscard]] bool settingsOpen() const { return m_settingsOpen; }

    Q_INVOKABLE void closeSettings();

Q_SIGNALS:
    void settingsOpenChanged();

private:
    [[nodiscard]] CustomAppBarPresenter* appBarObject() const;
    [[nodiscard]] CategoryKdsDropdownPresenter* stationObject() const;
    [[nodiscard]] AppBarMenuPresenter* menuObject() const;
    [[nodiscard]] DashboardCategoryHeaderPresenter* modeHeaderObject() const;
    [[nodiscard]] LiveClockPresenter* clockObject() const;
    [[nodiscard]] SettingsDialogPresenter* settingsObject() const;
    [[nodiscard]] BoardEditBarPresenter* editBarObject() const;
    [[nodiscard]] MenuSummaryPanelPresenter* summaryObject() const;
    void setSettingsOpen(bool open);

    CustomAppBarPresenter* m_appBar = nullptr;
    CategoryKdsDropdownPresenter* m_station = nullptr;
    AppBarMenuPresenter* m_menu = nullptr;
    DashboardCategoryHeaderPresenter* m_modeHeader = nullptr;
    LiveClockPresenter* m_clock = nullptr;
    SettingsDialogPresenter* m_settings = nullptr;
    BoardEditBarPresenter* m_editBar = nullptr;
    MenuSummaryPanelPresenter* m_summary = nullptr;
    bool m_settingsOpen = false;
};

}  // namespace kds
