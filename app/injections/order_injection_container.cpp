/*
 * Wires the order board: mapper, data source and repository, the use cases on top of them, and the
 * state holders that the board's views look up. Registration comes first and building later: the
 * first lookup of OrderBloc pulls in its use cases, and through them the one repository, together
 * with the selection and session holders. The bloc also receives process-wide services and a
 * function it can call to read the board saved for the signed-in session. That function runs as a
 * coroutine and looks up the session and the store only when called.
 */
#include "injections/order_injection_container.h"

#include "features/orders/data/datasources/order_remote_data_source_impl.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/data/repositories/order_repository_impl.h"
#include "features/orders/data/snapshot/order_snapshot_board_codec.h"
#include "features/orders/domain/usecases/order_fetch_usecases.h"
#include "features/orders/domain/usecases/order_note_usecases.h"
#include "features/orders/domain/usecases/order_pick_up_usecases.h"
#include "features/orders/domain/usecases/order_stage_usecases.h"
#include "features/orders/domain/usecases/order_table_usecases.h"
#include "features/orders/domain/usecases/order_unbacked_usecases.h"
#include "features/orders/presentation/bloc/order_action_dispatch.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "features/orders/presentation/helpers/ticket_text_metrics.h"
#include "core/services/audio_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/theme/font_loader.h"
#include "core/time/app_time.h"
#include "core/utils/background_job.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QFont>
#include <QThreadPool>

#include <utility>

namespace kds {

namespace {

// Every use case is built from the one repository.
template <class Usecase>
void registerUsecase(ServiceLocator& locator) {
    // Requires a Usecase constructor that takes the repository pointer alone; a use case with
    // further dependencies needs a registration of its own.
    locator.registerLazySingleton<Usecase>(
        [](ServiceLocator& l) { return std::make_shared<Usecase>(l.get<OrderRepository>()); });
}

// The fold over the comma operator registers the types one by one, from left to right. A type
// listed twice would be registered twice, which the container treats as an error.
template <class... Usecases>
void registerUsecases(ServiceLocator& locator) {
    (registerUsecase<Usecases>(locator), ...);
}

// Gathers the four variants of one stage action. The template arguments are positional: whole
// order, single item, several items, bistro group.
template <class OnOrder, class OnItem, class OnItems, class OnGroup>
OrderStageUsecases stageUsecases(ServiceLocator& locator) {
    // The braces fill OrderStageUsecases by position, so this order has to match the order of its
    // members.
    return {locator.get<OnOrder>(), locator.get<OnItem>(), locator.get<OnItems>(), locator.get<OnGroup>()};
}

// The 54 use cases of the board, looked up in the order the board names them.
OrderBlocUsecases boardUsecases(ServiceLocator& l) {
    // Filled member by member from the container. A use case added to OrderBlocUsecases has to be
    // both registered in setup and assigned here, or the board gets it empty.
    OrderBlocUsecases usecases;
    usecases.fetchCurrentOrders = l.get<OrderFetchCurrentOrders>();
    usecases.fetchHoldOrders = l.get<OrderFetchHoldOrders>();
    usecases.fetchRecentOrders = l.get<OrderFetchRecentOrders>();
    // Stores a set in the slot given by the action's numeric value, so the order of the calls
    // below doesn't matter, but each StageAction value must be a valid index into stages. For
    // markCook, the slot of that value receives the cook use cases for order, item, items and
    // group.
    const auto stage = [&](StageAction action, OrderStageUsecases set) {
        usecases.stages[static_cast<std::size_t>(action)] = std::move(set);
    };
    stage(StageAction::markCook,
          stageUsecases<OrderMarkCookOrder, OrderMarkCookOrderItem, OrderMarkCookOrderItems, OrderMarkCookBistroGroup>(
              l));
    stage(StageAction::markReady, stageUsecases<OrderMarkReadyOrder, OrderMarkReadyOrderItem, OrderMarkReadyOrderItems,
                                                OrderMarkReadyBistroGroup>(l));
    stage(StageAction::markDone,
          stageUsecases<OrderMarkDoneOrder, OrderMarkDoneOrderItem, OrderMarkDoneOrderItems, OrderMarkDoneBistroGroup>(
              l));
    stage(StageAction::markHold,
          stageUsecases<OrderMarkHoldOrder, OrderMarkHoldOrderItem, OrderMarkHoldOrderItems, OrderMarkHoldBistroGroup>(
              l));
    stage(StageAction::markVoidNoticed,
          stageUsecases<OrderMarkVoidNoticedOrder, OrderMarkVoidNoticedOrderItem, OrderMarkVoidNoticedOrderItems,
                        OrderMarkVoidNoticedBistroGroup>(l));
    // The revert actions have slots of their own beside the forward ones, so undoing a stage calls
    // a different use case and is not a flag on the forward one.
    stage(StageAction::revertMarkCook, stageUsecases<OrderRevertMarkCookOrder, OrderRevertMarkCookOrderItem,
                                                     OrderRevertMarkCookOrderItems, OrderRevertMarkCookBistroGroup>(l));
    stage(StageAction::revertMarkReady,
          stageUsecases<OrderRevertMarkReadyOrder, OrderRevertMarkReadyOrderItem, OrderRevertMarkReadyOrderItems,
                        OrderRevertMarkReadyBistroGroup>(l));
    stage(StageAction::revertMarkDone, stageUsecases<OrderRevertMarkDoneOrder, OrderRevertMarkDoneOrderItem,
                                                     OrderRevertMarkDoneOrderItems, OrderRevertMarkDoneBistroGroup>(l));
    stage(StageAction::revertMarkHold, stageUsecases<OrderRevertMarkHoldOrder, OrderRevertMarkHoldOrderItem,
                                                     OrderRevertMarkHoldOrderItems, OrderRevertMarkHoldBistroGroup>(l));
    stage(StageAction::revertMarkVoidNoticed,
          stageUsecases<OrderRevertMarkVoidNoticedOrder, OrderRevertMarkVoidNoticedOrderItem,
                        OrderRevertMarkVoidNoticedOrderItems, OrderRevertMarkVoidNoticedBistroGroup>(l));
    // Also filled by position: preparing, ready, closed, the order in which a pick-up advances.
    usecases.pickUp = {l.get<OrderMarkPickUpPreparing>(), l.get<OrderMarkPickUpReady>(),
                       l.get<OrderMarkPickUpClosed>()};
    // Text edits and their undos come in pairs, one for the order and one for the item. The table
    // changes after them come as table and table stick, first for a single order and then for a
    // bistro group.
    usecases.editText = l.get<OrderEditText>();
    usecases.itemEditText = l.get<OrderItemEditText>();
    usecases.undoText = l.get<OrderUndoText>();
    usecases.itemUndoText = l.get<OrderItemUndoText>();
    usecases.changeTable = l.get<OrderChangeTable>();
    usecases.changeTableStick = l.get<OrderChangeTableStick>();
    usecases.changeTableBistroGroup = l.get<OrderChangeTableBistroGroup>();
    usecases.changeTableStickBistroGroup = l.get<OrderChangeTableStickBistroGroup>();
    return usecases;
}

}  // namespace

// Called by InjectionContainer::setupContainer after the global and session groups. The factories
// below look up types from both, such as SelectedCategoryKdsCubit and UserInformationCubit, so
// this group alone is not enough to build the board.
void OrderInjectionContainer::setup() {
    ServiceLocator& locator = serviceLocator();

    locator.registerLazySingleton<OrderMapper>([](ServiceLocator&) { return std::make_shared<OrderMapper>(); });
    // Registered under the interface, as is the repository below, so the use cases depend on
    // OrderRepository and never name the implementation.
    locator.registerLazySingleton<OrderRemoteDataSource>(
        [](ServiceLocator& l) { return std::make_shared<OrderRemoteDataSourceImpl>(l.get<OrderMapper>()); });
    locator.registerLazySingleton<OrderRepository>(
        [](ServiceLocator& l) { return std::make_shared<OrderRepositoryImpl>(l.get<OrderRemoteDataSource>()); });

    // Every use case that boardUsecases looks up has to be in this list. It also holds three that
    // the board's set doesn't take: OrderListenPeriodicStream, OrderFetchAvailableTables and
    // OrderFetchOccupiedTableSticks. With the board's 54 that makes 57.
    registerUsecases<OrderFetchCurrentOrders, OrderFetchHoldOrders, OrderFetchRecentOrders, OrderListenPeriodicStream,
                     OrderMarkDoneOrder, OrderMarkDoneOrderItem, OrderMarkDoneBistroGroup, OrderMarkReadyOrder,
                     OrderMarkReadyOrderItem, OrderMarkCookBistroGroup, OrderMarkCookOrder, OrderMarkCookOrderItem,
                     OrderMarkReadyBistroGroup, OrderMarkHoldOrder, OrderMarkHoldOrderItem, OrderMarkHoldBistroGroup,
                     OrderMarkVoidNoticedOrder, OrderMarkVoidNoticedOrderItem, OrderMarkVoidNoticedBistroGroup,
                     OrderMarkPickUpPreparing, OrderMarkPickUpReady, OrderMarkPickUpClosed, OrderRevertMarkHoldOrder,
                     OrderRevertMarkHoldOrderItem, OrderRevertMarkHoldBistroGroup, OrderRevertMarkReadyOrder,
                     OrderRevertMarkReadyOrderItem, OrderRevertMarkReadyBistroGroup, OrderRevertMarkCookOrder,
                     OrderRevertMarkCookOrderItem, OrderRevertMarkCookBistroGroup, OrderRevertMarkDoneOrder,
                     OrderRevertMarkDoneOrderItem, OrderRevertMarkDoneBistroGroup, OrderRevertMarkVoidNoticedOrder,
                     OrderRevertMarkVoidNoticedOrderItem, OrderRevertMarkVoidNoticedBistroGroup, OrderEditText,
                     OrderItemEditText, OrderChangeTable, OrderFetchAvailableTables, OrderChangeTableStick,
                     OrderFetchOccupiedTableSticks, OrderChangeTableBistroGroup, OrderChangeTableStickBistroGroup,
                     OrderUndoText, OrderItemUndoText, OrderMarkDoneOrderItems, OrderMarkReadyOrderItems,
                     OrderMarkCookOrderItems, OrderMarkHoldOrderItems, OrderMarkVoidNoticedOrderItems,
                     OrderRevertMarkDoneOrderItems, OrderRevertMarkReadyOrderItems, OrderRevertMarkCookOrderItems,
                     OrderRevertMarkHoldOrderItems, OrderRevertMarkVoidNoticedOrderItems>(locator);

    // The board's state holders, in this order: OrderSearchCubit, OrderSortCubit,
    // OrderSelectionManagerCubit, OrderPaginationCubit, ShowCompletedCubit, OrderBloc.
    locator.registerLazySingleton<OrderSearchCubit>(
        [](ServiceLocator&) { return std::make_shared<OrderSearchCubit>(); });
    // The only holder of this group that starts from a stored preference; it gets the same store
    // to work with that its first state was read from.
    locator.registerLazySingleton<OrderSortCubit>([](ServiceLocator&) {
        auto preferences = SharedPreferencesService::sharedInstance();
        return std::make_shared<OrderSortCubit>(OrderSortCubit::restore(*preferences), preferences);
    });
    locator.registerLazySingleton<OrderSelectionManagerCubit>([](ServiceLocator&) {
        auto selection = std::make_shared<OrderSelectionManagerCubit>();
        // A refused join of the multi-selection is told in the red snack bar.
        QObject::connect(selection.get(), &OrderSelectionManagerCubit::failedSnackbarRequested, selection.get(),
                         [](const QString& message) { OrderHelper::showFailedSnackbar(message); });
        // The selection is both sender and context of the connection above, so the connection ends
        // with the object and needs no disconnect. Connecting in the factory means the one shared
        // instance is connected exactly once.
        return selection;
    });
    locator.registerLazySingleton<OrderPaginationCubit>([](ServiceLocator&) {
        // Created with the board's views, after start-up has loaded the shipped fonts, so the
        // estimate measures the Inter the cards are drawn in.
        auto estimator = std::make_shared<TicketHeightEstimator>(
            [](const QList<OrderItemEntity>& items) { return OrderHelper::visibleItems(items, false); }, appClock(),
            TicketTextMetrics::fromFont(QFont(FontLoader::interFamily.toString())));
        // The pagination gets its grouping and its height estimate as functions. The lambda
        // captures the estimator's shared pointer by value, which keeps the estimator alive for as
        // long as the pagination holds the function; a reference would dangle once this factory
        // returns.
        auto pagination = std::make_shared<OrderPaginationCubit>(
            &OrderHelper::getGroupedOrders,
            [estimator](const QList<CourseAliasEntity>& aliases, const OrderGroupEntity& card,
                        const TicketEstimateOptions& options) {
                return estimator->estimateOrderGroup(aliases, card, options);
            });
        // The same application clock that the estimator was given, so heights that depend on the
        // time and the pagination's own timing follow one source.
        pagination->setEstimateClock(appClock());
        return pagination;
    });
    locator.registerLazySingleton<ShowCompletedCubit>(
        [](ServiceLocator&) { return std::make_shared<ShowCompletedCubit>(); });
    // Takes the shared holders from the container, so the board sees the same selection, session
    // and category as the widgets that look them up.
    locator.registerLazySingleton<OrderBloc>([](ServiceLocator& l) {
        OrderBlocDependencies dependencies;
        dependencies.selection = l.get<OrderSelectionManagerCubit>();
        dependencies.userInformation = l.get<UserInformationCubit>();
        dependencies.selectedCategoryKds = l.get<SelectedCategoryKdsCubit>();
        dependencies.usecases = boardUsecases(l);
        // Passes the function itself and doesn't call it: nothing is read from the store while the
        // bloc is being built.
        dependencies.savedBoard = &OrderInjectionContainer::savedBoardForSignedInSession;
        // The queue, connectivity and audio services are handed over as plain addresses of
        // process-wide objects. The bloc doesn't own them and must not delete them.
        dependencies.queue = &OfflineRequestQueue::shared();
        dependencies.connectivity = &InternetConnectionStatusService::instance();
        dependencies.audio = &AudioService::instance();
        dependencies.scheduler = appScheduler();
        dependencies.clock = appClock();
        // The global pool is also where savedBoardForSignedInSession converts the saved lists, so
        // both kinds of work share its threads.
        dependencies.listsPool = QThreadPool::globalInstance();
        // The dependencies are moved into the bloc and must not be read from here on.
        auto bloc = std::make_shared<OrderBloc>(std::move(dependencies));
        // The failures the board reports itself go to the red snack bar.
        QObject::connect(bloc.get(), &OrderBloc::failedSnackbarRequested, bloc.get(),
                         [](const QString& message) { OrderHelper::showFailedSnackbar(message); });
        return bloc;
    });
}

// Yields the saved board of the signed-in user at the selected branch, or none when there is no
// defined session, no branch, no saved record or a record without a board. It uses
// serviceLocator() because it runs long after the factory whose locator was passed in.
QCoro::Task<std::optional<SavedBoard>> OrderInjectionContainer::savedBoardForSignedInSession() {
    // Kept in a local, because the session pointer below is taken from it and has to stay valid
    // while the name and the branch are read.
    const UserInformationState state = serviceLocator().get<UserInformationCubit>()->state();
    const UserInformationDefinedState* session = definedSession(state);
    if (!session || !session->branch)
        co_return std::nullopt;

    // The coroutine holds its own shared pointer, so the store outlives the suspension in
    // loadSession even if the container is emptied meanwhile.
    const std::shared_ptr<OfflineSessionStore> store = serviceLocator().get<OfflineSessionStore>();
    // User name and branch id are copied out before the first co_await, so a sign-out or branch
    // change during the load can't alter which record is asked for. A session without a user name
    // is looked up under an empty one.
    const QString userName = session->user.username.value_or(QString());
    const QString branchId = session->branch->id;
    std::optional<OfflineSession> saved = co_await store->loadSession(userName, branchId);
    if (!saved || !saved->board)
        co_return std::nullopt;

    // The board's lists made from the record, and the record's tickets let go, on a worker: for
    // a morning's history that is thousands of tickets, milliseconds the UI thread cannot spare.
    auto lists = [board = std::move(*saved->board)] { return savedBoardOf(board); };
    // The board's contents have moved into the lambda, but the optional still counts as filled
    // after a move; the reset drops that leftover from the record.
    saved->board.reset();
    // The lambda owns the board, so the worker shares no data with this coroutine while it waits
    // for the result.
    co_return co_await inBackground(*QThreadPool::globalInstance(), std::move(lists));
}

}  // namespace kds
