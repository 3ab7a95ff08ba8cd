// The dashboard's wiring over the application's own parts: the board of the container, the
// process's realtime client and the engine's window life cycle.

#include "features/orders/presentation/pages/dashboard_wiring.h"

#include "core/services/api_service.h"
#include "core/services/device_id_service.h"
#include "core/services/engine_services.h"
#include "core/services/error_report_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/offline_request_queue.h"
#include "core/time/app_time.h"
#include "core/widgets/sync_failure_toast.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/pages/board_section_presenter.h"
#include "features/orders/presentation/pages/dashboard_chrome.h"
#include "features/orders/presentation/pages/dashboard_controller.h"
#include "features/orders/presentation/pages/order_bottom_presenter.h"
#include "features/orders/presentation/pages/ticket_board_cards.h"
#include "features/orders/presentation/widgets/multi_select_actions.h"
#include "features/orders/presentation/widgets/order_action_row_presenter.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/user_information_cubit.h"
#include "shared/utils/data_util.h"
#include "shared/utils/offline_session_saver.h"

#include <QPointer>

namespace kds {

namespace {

// Puts the wiring's board calls to the bloc as events. The calls return nothing, so what comes of
// a fetch is seen only in the bloc's later states, which onBoardShown listens to. The shared
// pointer keeps the bloc alive for as long as a socket callback or the wiring holds this board.
class OrderBlocDashboardBoard final : public DashboardBoard {
public:
    explicit OrderBlocDashboardBoard(std::shared_ptr<OrderBloc> bloc) : m_bloc(std::move(bloc)) {}

    // True becomes a silent refetch and false a loading fetch. The wiring passes false once, from
    // start, and true when the internet returns or the socket goes live.
    void fetch(bool silent) override {
        m_bloc->add(silent ? OrderInitialFetchEvent::silentRefetch() : OrderInitialFetchEvent::loadingFetch());
    }
    void connectionLost() override { m_bloc->add(OrderConnectionLostEvent{}); }
    // The list comes by value and is moved into the event. The step that calls this holds its list
    // as a const capture, so a copy is made for the parameter and the step's own list stays whole.
    void receiveTickets(QList<OrderEntity> tickets) override {
        m_bloc->add(OrderReceiveTicketsSocketEvent(std::move(tickets), [] {}));
    }
    // The listener runs on each state that holds OrderLoaded, not just the first, and other states
    // are passed over. The wiring uses it to schedule a save after every such state.
    Subscription onBoardShown(std::function<void()> listener) override {
        return m_bloc->listen([listener = std::move(listener)](const OrderState& state) {
            if (std::holds_alternative<OrderLoaded>(state)) {
                listener();
            }
        });
    }

private:
    std::shared_ptr<OrderBloc> m_bloc;
};

// Holds the service by reference and does not own it, so the service must outlive this adapter;
// forApplication passes the shared one.
class SocketServiceDashboardSocket final : public DashboardSocket {
public:
    explicit SocketServiceDashboardSocket(SocketService& socket) : m_socket(socket) {}

    void start(SocketChannelAuthorizer authorizer, SocketLiveCallback onLive, SocketKitchenDataHandler onKitchenData,
               const QString& url) override {
        m_socket.start(std::move(authorizer), std::move(onLive), std::move(onKitchenData), url);
    }
    void forceReconnectNow() override { m_socket.forceReconnectNow(); }
    [[nodiscard]] SocketConnectionState state() const override { return m_socket.state(); }
    // The socket is also the context object, so Qt runs the listener on the socket's thread and
    // drops the connection when the socket is destroyed. A listener that captures a shorter-lived
    // object needs its subscription ended before that object goes.
    Subscription onStateChanged(std::function<void(SocketConnectionState)> listener) override {
        const QMetaObject::Connection connection =
            QObject::connect(&m_socket, &SocketService::connectionStateChanged, &m_socket, std::move(listener));
        // Disconnecting by the handle removes this one listener and leaves others on the same
        // signal alone.
        return Subscription([connection] { QObject::disconnect(connection); });
    }

private:
    SocketService& m_socket;
};

// Works with a null engine too: both calls then give back an empty subscription, and the listener
// or handler is never called.
class EngineDashboardLifecycle final : public DashboardLifecycle {
public:
    explicit EngineDashboardLifecycle(engine::Engine* engine) : m_engine(engine) {}

    Subscription onHidden(std::function<void()> listener) override {
        if (m_engine == nullptr) {
            return {};
        }
        // The engine reports its life cycle states to one listener, so the filter for Hidden sits
        // here. The token is what the removal needs later.
        const int token =
            m_engine->addLifecycleListener([listener = std::move(listener)](engine::LifecycleState state) {
                if (state == engine::LifecycleState::Hidden) {
                    listener();
                }
            });
        // Captures the engine pointer and not this, so the subscription may be ended after the
        // adapter is gone, but not after the engine is.
        return Subscription([engine = m_engine, token] { engine->removeLifecycleListener(token); });
    }
    Subscription onExitRequest(std::function<void(ExitDecision)> handler) override {
        if (m_engine == nullptr) {
            return {};
        }
        // There is no token for this handler: ending the subscription sets an empty one. Keep to
        // one exit subscription at a time, since ending any of them clears whatever handler is
        // set.
        m_engine->setExitRequestHandler(std::move(handler));
        return Subscription([engine = m_engine] { engine->setExitRequestHandler({}); });
    }

private:
    engine::Engine* m_engine;
};

}  // namespace

// Mixes two kinds of ownership: parts from the container are held by shared pointers, while the
// process-wide services further down are plain pointers that the wiring must not delete.
DashboardWiringDependencies DashboardWiring::forApplication() {
    ServiceLocator& locator = serviceLocator();
    DashboardWiringDependencies deps;
    deps.board = std::make_shared<OrderBlocDashboardBoard>(locator.get<OrderBloc>());
    deps.socket = std::make_shared<SocketServiceDashboardSocket>(SocketService::shared());
    deps.lifecycle = std::make_shared<EngineDashboardLifecycle>(EngineServices::engine());
    deps.saver = locator.get<OfflineSessionSaver>();
    deps.deviceId = locator.get<DeviceIdService>();
    deps.auth = locator.get<AuthRepository>();
    // A function and not a stored state, so each channel authorization reads the session as it is
    // at that moment, including a sign-in or branch change since the wiring was made.
    deps.session = [session = locator.get<UserInformationCubit>()] { return session->state(); };
    deps.parseTickets = [mapper = locator.get<OrderMapper>()](const JsonObject& ticketMap) {
        // A copy of its own, as a fetch's decode has: a large message is read on a worker
        // while the UI thread may read an action's answer with the container's mapper.
        const OrderMapper own = *mapper;
        const QList<OrderModel> models = own.parseOrders(ticketMap);
        // Builds one entity from each model, in the same order; no models give an empty list.
        return QList<OrderEntity>(models.cbegin(), models.cend());
    };
    // Asked for when the socket is set up, not here. A std::exception thrown by it is caught there
    // and leaves the socket unstarted.
    deps.socketUrl = [] { return APIService::instance().websocketUrl(); };
    deps.scheduler = appScheduler();
    deps.connectivity = &InternetConnectionStatusService::instance();
    deps.queue = &OfflineRequestQueue::shared();
    deps.toast = &SyncFailureToast::shared();
    deps.reporter = &ErrorReportService::shared();
    return deps;
}

// Builds the parts in dependency order. The wiring is made but not started here. The presenters
// are made with new and given no parent in these calls, so their ownership goes with the returned
// Parts; the board and pagination pointers are only borrowed from the container.
DashboardController::Parts DashboardController::forApplication(std::function<void()> openLogin,
                                                               std::function<void()> openCustomerDisplay) {
    ServiceLocator& locator = serviceLocator();
    // The container keeps every holder for the life of the process, so plain pointers do.
    const auto board = locator.get<OrderBloc>();
    // The section, the bottom bar and the cards all get this same cubit, which is what keeps them
    // on one page state.
    const auto pagination = locator.get<OrderPaginationCubit>();
    Parts parts;
    parts.wiring = std::make_unique<DashboardWiring>(DashboardWiring::forApplication());
    parts.board = board.get();
    parts.pagination = pagination.get();
    BoardSectionDependencies section;
    section.board = board.get();
    section.session = locator.get<UserInformationCubit>().get();
    section.selectedCategory = locator.get<SelectedCategoryKdsCubit>().get();
    section.kdsSettings = locator.get<KdsSettingsCubit>().get();
    section.textScale = locator.get<TicketTextScaleCubit>().get();
    section.showCompleted = locator.get<ShowCompletedCubit>().get();
    section.search = locator.get<OrderSearchCubit>().get();
    section.pagination = pagination.get();
    section.clock = appClock();
    parts.section = new BoardSectionPresenter(section);
    // The shared pointer from the container is a temporary, but the reference taken from it stays
    // good because the container keeps its own.
    parts.bottom = new OrderBottomPresenter(*locator.get<EditModeCubit>(), *pagination);
    TicketBoardCardsDependencies cards;
    cards.board = board.get();
    // Session, settings, category and completed state are taken from the section's dependencies,
    // so cards and section watch the same holders.
    cards.session = section.session;
    cards.kdsSettings = section.kdsSettings;
    cards.sort = locator.get<OrderSortCubit>().get();
    cards.selectedCategory = section.selectedCategory;
    cards.pagination = pagination.get();
    cards.selection = locator.get<OrderSelectionManagerCubit>().get();
    cards.showCompleted = section.showCompleted;
    cards.scheduler = appScheduler();
    cards.clock = appClock();
    OrderActionRowDependencies actions;
    actions.board = board.get();
    actions.selection = cards.selection;
    // The flags are gathered anew at every call, so a changed setting shows at the next call
    // without rebuilding the row.
    actions.settings = [] {
        return ActionRowSettings{
            .allowEditTable = DataUtil::isKdsAllowEditTable(),
            .usingStickTable = DataUtil::isUsingStickTable(),
            .showTicketDetailButton = DataUtil::showTicketDetailButton(),
            .onlineOrderTracking = DataUtil::isOnlineOrderTrackingEnabled(),
            .pickUpAutoUpdate = DataUtil::isKdsPickUpAutoUpdate(),
        };
    };
    actions.settingsSources = {section.session, section.kdsSettings};
    actions.hasKey = [](QString key) { return LocalHiveService::instance().hasKey(std::move(key)); };
    actions.noteHistory = &OrderNoteHistoryChanges::instance();
    actions.actions = std::make_shared<BoardRowActions>(*board, appScheduler());
    parts.actionRow = new OrderActionRowPresenter(std::move(actions));
    const auto session = locator.get<UserInformationCubit>();
    const auto selectedCategory = locator.get<SelectedCategoryKdsCubit>();
    // The state is copied to a local first because signedIn points into it. Without a signed-in
    // session the categories are an empty list, while the selected category and the fine dining
    // flag are still filled in.
    parts.multiSelect = new MultiSelectActionsPresenter(*board, *cards.selection, [session, selectedCategory] {
        const UserInformationState state = session->state();
        const UserInformationDefinedState* signedIn = definedSession(state);
        return MultiSelectBoardView{
            .categories = signedIn != nullptr ? signedIn->categoriesKds : QList<CategoryKdsEntity>{},
            .selectedCategory = selectedCategory->state().category,
            .fineDining = DataUtil::isEnvFineDining(state),
        };
    });
    // Moved only now, because the action row and the multi-select presenter above still read
    // cards.selection. The typed local pointer is kept for the columns call below.
    auto* boardCards = new TicketBoardCards(std::move(cards));
    parts.cards = boardCards;
    // The model is built from the cards' columns, so the cards must exist first.
    parts.columns = new BoardColumnsModel(boardCards->columns());
    // An empty openLogin means no chrome is made, and openCustomerDisplay is then left unused.
    if (openLogin) {
        parts.chrome =
            new DashboardChrome(DashboardChrome::forApplication(std::move(openLogin), std::move(openCustomerDisplay)));
    }
    return parts;
}

}  // namespace kds
