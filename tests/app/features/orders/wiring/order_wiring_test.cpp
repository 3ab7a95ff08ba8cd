// The order group of the container: one mapper, data source and repository behind all 57
// use cases, built on first lookup; and the board's reader of the board saved with the
// signed-in session.

#include "app/shared/session/session_test_support.h"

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
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "injections/injection_container.h"
#include "injections/order_injection_container.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"
#include "support/fake_preferences.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kds::test {
namespace {

// The use cases that hold the repository (all but the two without an operation).
template <class... Usecases>
struct UsecaseList {};

using HoldingUsecases =
    UsecaseList<OrderFetchCurrentOrders, OrderFetchHoldOrders, OrderFetchRecentOrders, OrderFetchAvailableTables,
                OrderMarkCookOrder, OrderMarkCookOrderItem, OrderMarkCookOrderItems, OrderMarkCookBistroGroup,
                OrderMarkReadyOrder, OrderMarkReadyOrderItem, OrderMarkReadyOrderItems, OrderMarkReadyBistroGroup,
                OrderMarkDoneOrder, OrderMarkDoneOrderItem, OrderMarkDoneOrderItems, OrderMarkDoneBistroGroup,
                OrderMarkHoldOrder, OrderMarkHoldOrderItem, OrderMarkHoldOrderItems, OrderMarkHoldBistroGroup,
                OrderMarkVoidNoticedOrder, OrderMarkVoidNoticedOrderItem, OrderMarkVoidNoticedOrderItems,
                OrderMarkVoidNoticedBistroGroup, OrderRevertMarkCookOrder, OrderRevertMarkCookOrderItem,
                OrderRevertMarkCookOrderItems, OrderRevertMarkCookBistroGroup, OrderRevertMarkReadyOrder,
                OrderRevertMarkReadyOrderItem, OrderRevertMarkReadyOrderItems, OrderRevertMarkReadyBistroGroup,
                OrderRevertMarkDoneOrder, OrderRevertMarkDoneOrderItem, OrderRevertMarkDoneOrderItems,
                OrderRevertMarkDoneBistroGroup, OrderRevertMarkHoldOrder, OrderRevertMarkHoldOrderItem,
                OrderRevertMarkHoldOrderItems, OrderRevertMarkHoldBistroGroup, OrderRevertMarkVoidNoticedOrder,
                OrderRevertMarkVoidNoticedOrderItem, OrderRevertMarkVoidNoticedOrderItems,
                OrderRevertMarkVoidNoticedBistroGroup, OrderMarkPickUpPreparing, OrderMarkPickUpReady,
                OrderMarkPickUpClosed, OrderChangeTable, OrderChangeTableStick, OrderChangeTableBistroGroup,
                OrderChangeTableStickBistroGroup, OrderEditText, OrderItemEditText, OrderUndoText, OrderItemUndoText>;

// Counts the listed use cases that share the given repository, comparing pointers rather than
// contents. Each get builds its use case if no one has asked for it yet, so a call leaves the
// whole list instantiated and raises the repository's use count. The list must not be empty,
// because a fold over + has no value for an empty pack.
template <class... Usecases>
int countHoldingTheRepository(UsecaseList<Usecases...>, const OrderRepositoryPtr& repository) {
    return ((serviceLocator().get<Usecases>()->repository() == repository ? 1 : 0) + ...);
}

// Offline session records in memory, counting reads so a test can tell whether the store
// was asked at all.
class CountingSessionStorage final : public OfflineSessionStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Counted before the lookup, so a read that finds nothing still counts as asking the
        // store.
        ++reads;
        std::optional<QString> value;
        // A missing key gives nullopt, which stays distinct from a stored text that is empty.
        if (const auto found = records.constFind(key); found != records.cend()) {
            value = *found;
        }
        co_return value;
    }
    QCoro::Task<bool> write(QString key, QString text) override {
        // A second write under the same key replaces the first, which lets a test save one session
        // twice.
        records.insert(key, text);
        co_return true;
    }

    QHash<QString, QString> records;
    int reads = 0;
};

// Runs the real order registrations against a fake session side. Tests sign in through the user
// cubit, save through the offline store, and then read back through the same entry point the board
// uses. The locator is shared by the whole process, so each test starts and ends with a reset.
class OrderWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // The reset must come before any registration, since registering a type twice throws.
        InjectionContainer::resetForTesting();
        OrderInjectionContainer::setup();
        // What the session group provides to the reader, on private storage.
        ServiceLocator& locator = serviceLocator();
        // The factory runs at the first lookup, not here. It captures this, so the fixture has to
        // outlive the registration.
        locator.registerLazySingleton<UserInformationCubit>([this](ServiceLocator&) {
            UserInformationCubit::Dependencies dependencies;
            dependencies.preferences = m_preferences;
            dependencies.storage = openStateStorage(m_folder);
            return std::make_shared<UserInformationCubit>(std::move(dependencies));
        });
        // The store is built over m_storage, so the fixture can see its reads, and it shares
        // m_preferences with the user cubit.
        locator.registerLazySingleton<OfflineSessionStore>([this](ServiceLocator&) {
            return std::make_shared<OfflineSessionStore>(OfflineSessionStore::kIterations, m_storage,
                                                         std::make_shared<OrderSnapshotBoardCodec>(), m_preferences);
        });
    }
    // Clears the registrations while the members their factories point to still exist; gtest
    // destroys the fixture only after TearDown.
    void TearDown() override { InjectionContainer::resetForTesting(); }

    // Puts a whole session into the user cubit, as a sign-in would. A failed ASSERT here leaves
    // only this helper, and the calling test carries on with the failure recorded.
    void signIn(const UserInformationDefinedState& session) {
        const auto cubit = serviceLocator().get<UserInformationCubit>();
        const auto configured = runTask(cubit->configureUserInformation(
            session.user, session.branch, session.printerGroups, session.notes, session.config, session.courseAliases,
            session.categoriesKds, session.categories, session.areas));
        // Two levels are checked: the outer one is what runTask hands back, the inner one is the
        // outcome of the call itself.
        ASSERT_TRUE(configured && configured->has_value());
    }

    // Writes one offline record for the session's user and branch. Passing nullopt for the board
    // records a session without one, which is not the same as passing an empty OfflineBoard.
    void save(const UserInformationDefinedState& session, std::optional<OfflineBoard> board) {
        OfflineSession saved;
        saved.userInformation = session;
        saved.accessToken = QStringLiteral("at-1");
        saved.board = std::move(board);
        saved.savedAt = DateTime::local(2024, 3, 5, 14);
        const auto written = runTask(serviceLocator().get<OfflineSessionStore>()->saveSession(saved));
        ASSERT_TRUE(written && written->has_value());
    }

    std::optional<SavedBoard> readSavedBoard() {
        // Flattens the two optional levels, so an empty result from runTask and a finished read
        // without a board both come out as nullopt.
        return runTask(OrderInjectionContainer::savedBoardForSignedInSession()).value_or(std::nullopt);
    }

    // Builds a small ticket whose fields follow from its id: ticket(5) has daily number D5 and one
    // item with id 50. Tickets with different ids therefore differ in several compared fields.
    static OrderEntity ticket(qint64 id) {
        OrderEntity order;
        order.edit().id = id;
        order.edit().dailyNumber = QStringLiteral("D") + QString::number(id);
        order.edit().status = OrderStatus::process;
        OrderItemEntity item;
        item.id = id * 10;
        item.menuName = QStringLiteral("Soup");
        item.quantity = 1;
        order.edit().orderItems = {item};
        return order;
    }
    // Wraps a copy of each ticket in a shared pointer to const, keeping the order, because an
    // OfflineBoard takes its lists in that form while a SavedBoard is compared by plain entities.
    static QList<OfflineTicket> saved(const QList<OrderEntity>& tickets) {
        QList<OfflineTicket> list;
        for (const OrderEntity& order : tickets) {
            list.append(std::make_shared<const OrderEntity>(order));
        }
        return list;
    }

    QTemporaryDir m_folder;
    std::shared_ptr<FakePreferences> m_preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<CountingSessionStorage> m_storage = std::make_shared<CountingSessionStorage>();
};

// Checks sharing by pointer identity and by exact use counts. The counts depend on what has been
// looked up so far, so the order of the lookups is part of the test.
TEST_F(OrderWiringTest, OneRepositoryOverOneDataSourceServesEveryUsecase) {
    ServiceLocator& locator = serviceLocator();

    // The first use case builds the repository, the data source and the mapper.
    const auto ready = locator.get<OrderMarkReadyOrder>();
    // These lookups should return what building the use case above already created, rather than
    // make a second set.
    const OrderRepositoryPtr repository = locator.get<OrderRepository>();
    const OrderRemoteDataSourcePtr remote = locator.get<OrderRemoteDataSource>();
    const auto mapper = locator.get<OrderMapper>();
    EXPECT_EQ(ready->repository(), repository);
    EXPECT_NE(std::dynamic_pointer_cast<OrderRepositoryImpl>(repository), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<OrderRemoteDataSourceImpl>(remote), nullptr);
    // Held by the container, the one use case and this test; the data source by the
    // container, the repository and this test.
    EXPECT_EQ(repository.use_count(), 3);
    EXPECT_EQ(remote.use_count(), 3);

    // A later use case is built on the same ones, and only the use case is new.
    const auto current = locator.get<OrderFetchCurrentOrders>();
    EXPECT_EQ(current->repository(), repository);
    // The three earlier holders plus the new use case make four. The data source stays at three,
    // because a use case holds the repository and not the data source.
    EXPECT_EQ(repository.use_count(), 4);
    EXPECT_EQ(remote.use_count(), 3);
    EXPECT_EQ(locator.get<OrderRepository>(), repository);
    EXPECT_EQ(locator.get<OrderMapper>(), mapper);

    // Must follow the use count checks, because it builds all the remaining use cases in the list.
    // The 55 are 4 fetches, 20 marks, 20 reverts, 3 pick-up steps, 4 table changes and 4 text
    // edits.
    EXPECT_EQ(countHoldingTheRepository(HoldingUsecases{}, repository), 55);
    // The two use cases left out of the list have no repository to compare, so their registration
    // is checked instead.
    EXPECT_TRUE(locator.isRegistered<OrderFetchOccupiedTableSticks>());
    EXPECT_TRUE(locator.isRegistered<OrderListenPeriodicStream>());
    EXPECT_NE(locator.get<OrderListenPeriodicStream>(), nullptr);
}

TEST_F(OrderWiringTest, NobodySignedInOrNoBranchGivesNoBoardWithoutAskingTheStore) {
    // The first read happens before anyone has signed in.
    EXPECT_EQ(readSavedBoard(), std::nullopt);

    UserInformationDefinedState withoutBranch = sampleSession();
    withoutBranch.branch.reset();
    signIn(withoutBranch);
    // Confirms the sign-in took effect, so the next empty result comes from the absent branch and
    // not from an absent user.
    ASSERT_TRUE(serviceLocator().get<UserInformationCubit>()->isSignedIn());
    EXPECT_EQ(readSavedBoard(), std::nullopt);

    // Covers both reads above: each must give up before it reaches the storage.
    EXPECT_EQ(m_storage->reads, 0);
}

TEST_F(OrderWiringTest, TheBoardSavedForTheSignedInUserAndBranchComesBackAsSaved) {
    const UserInformationDefinedState session = sampleSession(QStringLiteral("3"), QStringLiteral("Anna"));
    signIn(session);
    // Nothing saved yet.
    EXPECT_EQ(readSavedBoard(), std::nullopt);

    // The ids are deliberately out of order, 5 before 3, so a reader that sorted the tickets would
    // fail the comparison.
    const QList<OrderEntity> current = {ticket(5), ticket(3)};
    const QList<OrderEntity> hold = {ticket(8)};
    const QList<OrderEntity> recent = {ticket(1), ticket(2)};
    save(session, OfflineBoard{saved(current), saved(hold), saved(recent)});
    // Another branch of the same user is not this session's board.
    save(sampleSession(QStringLiteral("7"), QStringLiteral("Anna")), OfflineBoard{saved({ticket(99)}), {}, {}});

    // The other branch was saved last, so a store that ignored the branch or kept only the newest
    // record would hand back ticket 99 here.
    const std::optional<SavedBoard> board = readSavedBoard();

    ASSERT_TRUE(board.has_value());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*board, (SavedBoard{current, hold, recent}));
}

// Saves the same session twice, first with no board and then with an empty one, to show that the
// difference survives the trip through storage.
TEST_F(OrderWiringTest, ASessionWithoutABoardIsNoBoardButAnEmptyBoardIsOne) {
    const UserInformationDefinedState session = sampleSession();
    signIn(session);

    save(session, std::nullopt);
    EXPECT_EQ(readSavedBoard(), std::nullopt);

    save(session, OfflineBoard{});
    // The right side becomes an optional holding an empty board, which does not equal nullopt.
    EXPECT_EQ(readSavedBoard(), SavedBoard{});
}

TEST_F(OrderWiringTest, AUserWithoutANameHasNoSavedBoard) {
    UserInformationDefinedState session = sampleSession();
    // Saved while the session still has its username, so a board exists in the storage. Only the
    // signed-in copy loses the name afterwards.
    save(session, OfflineBoard{saved({ticket(5)}), {}, {}});
    session.user.username = QString();
    signIn(session);

    EXPECT_EQ(readSavedBoard(), std::nullopt);
}

TEST_F(OrderWiringTest, TheBoardIsBuiltOnceOverTheContainersHolders) {
    ServiceLocator& locator = serviceLocator();
    // The order setup does not register this cubit itself; if it did, this second registration
    // would throw.
    locator.registerLazySingleton<SelectedCategoryKdsCubit>(
        [](ServiceLocator&) { return std::make_shared<SelectedCategoryKdsCubit>(); });
    EXPECT_TRUE(locator.isRegistered<OrderSelectionManagerCubit>());

    const auto bloc = locator.get<OrderBloc>();
    EXPECT_EQ(locator.get<OrderBloc>(), bloc);
    // No event has been added yet, so this is the state the bloc starts in.
    EXPECT_TRUE(std::holds_alternative<OrderLoading>(bloc->state()));

    // The selection it clears on every action is the container's.
    const auto selection = locator.get<OrderSelectionManagerCubit>();
    // Something must be selected first, or the empty selection checked below would prove nothing.
    selection->select(OrderSelectionType::order, std::nullopt, ticket(1));
    // The outcome is checked only after processPostedEvents has let the queued work run.
    bloc->add(OrderMarkDoneOrderEvent(ticket(1), SelectedCategoryType::currentOrders, {}));
    processPostedEvents();
    EXPECT_TRUE(selection->state().isEmpty());
    // Closed while the container and the holders the bloc works with are still in place, ahead of
    // the reset in TearDown.
    bloc->close();
}

}  // namespace
}  // namespace kds::test
