/*
 * Puts the dashboard together over state holders that a caller can set directly, without a server
 * behind it. The constructor first makes the height estimator and the pagination, then the
 * presenters that depend on them, and finally hands all of them to one controller. Presenters and
 * chrome read the same holders, so a single change to the board, session or selection reaches each
 * of them. Actions that would leave the dashboard, such as a refetch or a log out, are written to
 * a log instead, and time comes from a clock that stands still unless its timer has been started.
 */
#include "support/dashboard_stand.h"

#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ticket_text_metrics.h"
#include "features/orders/presentation/pages/board_section_presenter.h"
#include "features/orders/presentation/pages/dashboard_chrome.h"
#include "features/orders/presentation/pages/order_bottom_presenter.h"
#include "features/orders/presentation/widgets/multi_select_actions.h"

#include <QThreadPool>
#include <QFont>

namespace kds::stand {

// While the timer runs, its elapsed time is added to the set moment: set to 12:00:00 and 1500 ms
// into the run, this gives 12:00:01.5. Otherwise the same moment is returned on every call.
DateTime StandClock::now() const {
    return m_running.isValid() ? m_now.addMs(m_running.elapsed()) : m_now;
}

qint64 StandClock::elapsedMs() const {
    return m_running.isValid() ? m_running.elapsed() : 0;
}

// Every command is recorded, but the pending listener is called only for the table and stick
// actions, and only when both a pending value and a listener are present.
void RecordingRowActions::run(const ActionRowPlan& row, const RowCommand& command, SelectedCategoryType mode,
                              PendingListener onPending) {
    runs.append(Run{row, command, mode});
    if (pending && onPending
        && (command.kind == RowCommandKind::tableAction || command.kind == RowCommandKind::stickAction)) {
        onPending(command.kind, pending);
    }
}

namespace {

// Has its answer from the start and never suspends. The caller looks the key up before the
// coroutine begins, so no reference to the key is kept.
QCoro::Task<bool> standNoteLookup(bool found) {
    co_return found;
}

}  // namespace

// Spreads the card settings over the places where the session holds them: time zone on the branch,
// flags and overdue limits on the config, aliases on the session itself. Without a time zone in
// the settings the branch gets Australia/Sydney.
UserInformationDefinedState standSession(const TicketCardSettings& settings) {
    UserInformationDefinedState session;
    session.user.username = QStringLiteral("chef");
    BranchEntity branch;
    branch.id = QStringLiteral("12");
    branch.timezone = settings.branchTimeZone.value_or(QStringLiteral("Australia/Sydney"));
    session.branch = branch;
    ConfigEntity config;
    config.isEnvFineDining = settings.fineDining;
    config.kdsShowService = settings.showServiceName;
    config.isOnlineOrderTrackingEnabled = settings.onlineOrderTracking;
    config.ticketKdsOverdue = settings.overtimeMinutes;
    config.ticketKdsCriticalOverdue = settings.warningOvertimeMinutes;
    session.config = config;
    session.courseAliases = settings.courseAliases;
    return session;
}

DashboardStand::DashboardStand(DateTime now, const TicketCardSettings& settings, SchedulerPtr scheduler)
    : clock(std::make_shared<StandClock>(now)), session(standSession(settings)) {
    // Heights are estimated with completed items not shown, whatever the showCompleted holder
    // says.
    estimator = std::make_shared<TicketHeightEstimator>(
        [](const QList<OrderItemEntity>& items) { return OrderHelper::visibleItems(items, false); }, clock,
        TicketTextMetrics::fromFont(QFont(QStringLiteral("Inter"))));
    // Must exist before the parts below, which take its plain pointer or a reference to it. The
    // lambda holds its own share of the estimator.
    pagination = std::make_unique<OrderPaginationCubit>(
        &OrderHelper::getGroupedOrders,
        [estimator = estimator](const QList<CourseAliasEntity>& aliases, const OrderGroupEntity& card,
                                const TicketEstimateOptions& options) {
            return estimator->estimateOrderGroup(aliases, card, options);
        });
    DashboardController::Parts parts;
    parts.board = &board;
    parts.pagination = pagination.get();
    BoardSectionDependencies section;
    section.board = &board;
    section.session = &session;
    section.selectedCategory = &selectedCategory;
    section.kdsSettings = &kdsSettings;
    section.textScale = &textScale;
    section.showCompleted = &showCompleted;
    section.search = &search;
    section.pagination = pagination.get();
    section.clock = clock;
    parts.section = new BoardSectionPresenter(std::move(section));
    parts.bottom = new OrderBottomPresenter(editMode, *pagination);
    TicketBoardCardsDependencies cardDependencies;
    cardDependencies.board = &board;
    cardDependencies.session = &session;
    cardDependencies.kdsSettings = &kdsSettings;
    cardDependencies.sort = &sort;
    cardDependencies.selectedCategory = &selectedCategory;
    cardDependencies.pagination = pagination.get();
    cardDependencies.selection = &selection;
    cardDependencies.showCompleted = &showCompleted;
    // The argument may be moved from here, so everything after this uses ticking. Cards and chrome
    // thereby run on one scheduler, a real Qt one when none was given.
    const SchedulerPtr ticking = scheduler ? std::move(scheduler) : std::make_shared<QtScheduler>();
    cardDependencies.scheduler = ticking;
    cardDependencies.clock = clock;
    // The plain pointer is kept for tick() and for the columns model below; it is valid only as
    // long as the controller lives.
    cards = new TicketBoardCards(std::move(cardDependencies));
    parts.cards = cards;
    parts.columns = new BoardColumnsModel(cards->columns());
    OrderActionRowDependencies actions;
    actions.board = &board;
    actions.selection = &selection;
    // Read through a lambda, so settings changed after construction are seen the next time they
    // are asked for.
    actions.settings = [this] { return actionSettings; };
    actions.settingsSources = {&session, &kdsSettings};
    actions.hasKey = [this](QString key) { return standNoteLookup(previousNotes.contains(key)); };
    actions.actions = rowActions;
    parts.actionRow = new OrderActionRowPresenter(std::move(actions));
    parts.multiSelect = new MultiSelectActionsPresenter(board, selection, [this] {
        return MultiSelectBoardView{.selectedCategory = selectedCategory.state().category};
    });
    chrome = new DashboardChrome(chromeDependencies(ticking));
    parts.chrome = chrome;
    controller = std::make_unique<DashboardController>(std::move(parts));
}

DashboardChromeDependencies DashboardStand::chromeDependencies(SchedulerPtr scheduler) {
    DashboardChromeDependencies deps;
    deps.board = &board;
    deps.session = &session;
    deps.search = &search;
    deps.showCompleted = &showCompleted;
    deps.editMode = &editMode;
    deps.sort = &sort;
    deps.selectedCategory = &selectedCategory;
    deps.selectedPrinterGroup = &selectedPrinterGroup;
    deps.selection = &selection;
    deps.kdsSettings = &kdsSettings;
    deps.textScale = &textScale;
    deps.summaryVisibility = &summaryVisibility;
    deps.summaryLayout = &summaryLayout;
    deps.pagination = pagination.get();
    deps.reloadStates = &reload;
    // As the display counts the mode header's cards.
    deps.countsPool = QThreadPool::globalInstance();
    deps.refetchBoard = [this] { chromeLog << QStringLiteral("refetch"); };
    // Does nothing unless a loaded board is shown. The new board keeps the same three ticket lists
    // and changes only the category choice and the time; the recent list is passed before the hold
    // list. The local state keeps the loaded pointer valid while its lists are read.
    deps.changeCategoryType = [this](OrderOnChangedCategoryTypeEvent event) {
        const OrderState shown = board.state();
        if (const OrderLoaded* loaded = loadedBoard(shown)) {
            board.set(OrderLoaded(event.categoryType, event.selectedPrinterGroup, event.selectedCategoryKds,
                                  loaded->loadedInitialOrders(), loaded->loadedInitialRecentOrders(),
                                  loaded->loadedInitialHoldOrders(), clock->now()));
        }
    };
    deps.reload = [this]() -> QCoro::Task<void> {
        chromeLog << QStringLiteral("reload");
        co_return;
    };
    // The log entry comes before the session changes, so whatever the change sets off is logged
    // after it.
    deps.logOut = [this]() -> QCoro::Task<void> {
        chromeLog << QStringLiteral("logOut");
        session.set(UserInformationNotDefinedState{});
        co_return;
    };
    deps.openLogin = [this] { chromeLog << QStringLiteral("login"); };
    deps.resetSelectedBranch = [this] { chromeLog << QStringLiteral("reset branch"); };
    // Answers the dialog at once, as if OK had been pressed, so the effects of onOk follow the
    // dialog's entry in the log.
    deps.showExpiredSession = [this](const std::function<void()>& onOk) {
        chromeLog << QStringLiteral("dialog Your session has expired");
        onOk();
    };
    // Only the title is logged; the message text is dropped.
    deps.showMessageDialog = [this](const QString& title, const QString&) {
        chromeLog << QStringLiteral("dialog ") + title;
    };
    deps.showSnackBar = [this](const QString& message, const QColor&) {
        chromeLog << QStringLiteral("snack ") + message;
    };
    deps.isOffline = [this] { return offline; };
    deps.isFullscreen = [] { return false; };
    deps.toggleFullscreen = [this] { chromeLog << QStringLiteral("toggle fullscreen"); };
    deps.clock = clock;
    deps.scheduler = std::move(scheduler);
    return deps;
}

// The controller (with the columns and their cards) goes before the holders it follows.
DashboardStand::~DashboardStand() {
    controller.reset();
}

// Announces the clock's present time to the cards without moving the clock, so a test that wants a
// later time must set the clock first.
void DashboardStand::tick() {
    Q_EMIT cards->environment().ticker().ticked(clock->now());
}

// Replaces the whole board: the recent and hold lists become empty and the category returns to
// current orders with no printer group or category chosen.
void DashboardStand::showBoard(QList<OrderEntity> current) {
    board.set(OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, std::move(current), {}, {},
                          clock->now()));
}

}  // namespace kds::stand
