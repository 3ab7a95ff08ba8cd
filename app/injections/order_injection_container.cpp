#include "injections/order_injection_container.h"

#include "features/orders/data/datasources/order_remote_data_source_impl.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/data/repositories/order_repository_impl.h"
#include "features/orders/domain/usecases/order_fetch_usecases.h"
#include "features/orders/domain/usecases/order_note_usecases.h"
#include "features/orders/domain/usecases/order_pick_up_usecases.h"
#include "features/orders/domain/usecases/order_stage_usecases.h"
#include "features/orders/domain/usecases/order_table_usecases.h"
#include "features/orders/domain/usecases/order_unbacked_usecases.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <utility>

namespace kds {

namespace {

// Every use case is built from the one repository.
template <class Usecase>
void registerUsecase(ServiceLocator& locator)
{
    locator.registerLazySingleton<Usecase>(
        [](ServiceLocator& l) { return std::make_shared<Usecase>(l.get<OrderRepository>()); });
}

template <class... Usecases>
void registerUsecases(ServiceLocator& locator)
{
    (registerUsecase<Usecases>(locator), ...);
}

QList<OrderEntity> savedTicketsOf(const QList<OfflineTicket>& saved)
{
    QList<OrderEntity> tickets;
    tickets.reserve(saved.size());
    for (const OfflineTicket& ticket : saved) {
        if (ticket)
            tickets.append(*ticket);
    }
    return tickets;
}

} // namespace

void OrderInjectionContainer::setup()
{
    ServiceLocator& locator = serviceLocator();

    locator.registerLazySingleton<OrderMapper>([](ServiceLocator&) { return std::make_shared<OrderMapper>(); });
    locator.registerLazySingleton<OrderRemoteDataSource>(
        [](ServiceLocator& l) { return std::make_shared<OrderRemoteDataSourceImpl>(l.get<OrderMapper>()); });
    locator.registerLazySingleton<OrderRepository>(
        [](ServiceLocator& l) { return std::make_shared<OrderRepositoryImpl>(l.get<OrderRemoteDataSource>()); });

    registerUsecases<OrderFetchCurrentOrders, OrderFetchHoldOrders, OrderFetchRecentOrders, OrderListenPeriodicStream,
                     OrderMarkDoneOrder, OrderMarkDoneOrderItem, OrderMarkDoneBistroGroup, OrderMarkReadyOrder,
                     OrderMarkReadyOrderItem, OrderMarkCookBistroGroup, OrderMarkCookOrder, OrderMarkCookOrderItem,
                     OrderMarkReadyBistroGroup, OrderMarkHoldOrder, OrderMarkHoldOrderItem, OrderMarkHoldBistroGroup,
                     OrderMarkVoidNoticedOrder, OrderMarkVoidNoticedOrderItem, OrderMarkVoidNoticedBistroGroup,
                     OrderMarkPickUpPreparing, OrderMarkPickUpReady, OrderMarkPickUpClosed,
                     OrderRevertMarkHoldOrder, OrderRevertMarkHoldOrderItem, OrderRevertMarkHoldBistroGroup,
                     OrderRevertMarkReadyOrder, OrderRevertMarkReadyOrderItem, OrderRevertMarkReadyBistroGroup,
                     OrderRevertMarkCookOrder, OrderRevertMarkCookOrderItem, OrderRevertMarkCookBistroGroup,
                     OrderRevertMarkDoneOrder, OrderRevertMarkDoneOrderItem, OrderRevertMarkDoneBistroGroup,
                     OrderRevertMarkVoidNoticedOrder, OrderRevertMarkVoidNoticedOrderItem,
                     OrderRevertMarkVoidNoticedBistroGroup, OrderEditText, OrderItemEditText, OrderChangeTable,
                     OrderFetchAvailableTables, OrderChangeTableStick, OrderFetchOccupiedTableSticks,
                     OrderChangeTableBistroGroup, OrderChangeTableStickBistroGroup, OrderUndoText, OrderItemUndoText,
                     OrderMarkDoneOrderItems, OrderMarkReadyOrderItems, OrderMarkCookOrderItems,
                     OrderMarkHoldOrderItems, OrderMarkVoidNoticedOrderItems, OrderRevertMarkDoneOrderItems,
                     OrderRevertMarkReadyOrderItems, OrderRevertMarkCookOrderItems, OrderRevertMarkHoldOrderItems,
                     OrderRevertMarkVoidNoticedOrderItems>(locator);

    // The board's state holders (OrderSearchCubit, OrderSortCubit, OrderSelectionManagerCubit,
    // OrderPaginationCubit, ShowCompletedCubit and OrderBloc, which takes
    // savedBoardForSignedInSession as its reader) join this group with the board.
}

QCoro::Task<std::optional<SavedBoard>> OrderInjectionContainer::savedBoardForSignedInSession()
{
    const UserInformationState state = serviceLocator().get<UserInformationCubit>()->state();
    const UserInformationDefinedState* session = definedSession(state);
    if (!session || !session->branch)
        co_return std::nullopt;

    const std::shared_ptr<OfflineSessionStore> store = serviceLocator().get<OfflineSessionStore>();
    const QString userName = session->user.username.value_or(QString());
    const QString branchId = session->branch->id;
    const std::optional<OfflineSession> saved = co_await store->loadSession(userName, branchId);
    if (!saved || !saved->board)
        co_return std::nullopt;

    SavedBoard board;
    board.current = savedTicketsOf(saved->board->current);
    board.hold = savedTicketsOf(saved->board->hold);
    board.recent = savedTicketsOf(saved->board->recent);
    co_return board;
}

} // namespace kds
