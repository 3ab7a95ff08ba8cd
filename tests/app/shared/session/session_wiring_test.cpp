// The session group and the services rows of the global group, as the container builds
// them: nothing built at registration, each holder built once, and every logout saving the
// session for offline use first.

#include "session_test_support.h"

#include "core/services/local_hive_service.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "injections/injection_container.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/domain/usecases/get_services.h"
#include "shared/presentation/bloc/data_reload_cubit.h"
#include "shared/presentation/bloc/service_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"
#include "shared/utils/offline_session_saver.h"
#include "support/fake_preferences.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// Runs the real dependency container on storage in a temporary folder and on fake preferences,
// then checks the session objects it hands out. Each test takes its objects from the service
// locator, drives their coroutines with runTask and reads the outcome from their state or from the
// offline store. The container and the service instances are global, so the fixture installs them
// before a test and clears them after it.
class SessionWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_hive = std::make_shared<SqliteLocalHiveService>(m_folder.path());
        // Both storages use the same folder, so the validity check above must come first; if it
        // fails, SetUp returns and the test body is skipped.
        test::runTask(m_hive->initService());
        LocalHiveService::setInstance(m_hive);
        PersistedStateStorage::setInstance(test::openStateStorage(m_folder));
        SharedPreferencesService::setInstance(m_preferences);
        // Clears registrations left in the process before registering again. The three instances
        // are already set here, so a holder built later finds this test's storage.
        InjectionContainer::resetForTesting();
        InjectionContainer::setupContainer();
    }
    void TearDown() override {
        // The container goes first, while the instances its holders may use are still installed.
        InjectionContainer::resetForTesting();
        SharedPreferencesService::setInstance(nullptr);
        PersistedStateStorage::setInstance(nullptr);
        LocalHiveService::setInstance(nullptr);
    }

    // Declared first and so destroyed last: m_hive gives up its share before the folder is
    // deleted.
    QTemporaryDir m_folder;
    std::shared_ptr<SqliteLocalHiveService> m_hive;
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
};

TEST_F(SessionWiringTest, HoldersAreBuiltOnceOnTheirRegisteredParts) {
    ServiceLocator& locator = serviceLocator();
    const auto services = locator.get<ServiceCubit>();
    EXPECT_EQ(services->state(), ServiceState(ServiceInitial{}));
    // Compares the two pointers, so a second object in an equal state would still fail.
    EXPECT_EQ(locator.get<ServiceCubit>(), services);
    EXPECT_TRUE(locator.isRegistered<GetServices>());

    const auto reload = locator.get<DataReloadCubit>();
    EXPECT_EQ(reload->state(), DataReloadState(DataReloadInitial{}));
    EXPECT_EQ(locator.get<OfflineSessionStore>(), locator.get<OfflineSessionStore>());
    EXPECT_EQ(locator.get<UserInformationCubit>()->state(), UserInformationState(UserInformationNotDefinedState{}));
}

TEST_F(SessionWiringTest, LogoutSavesTheSessionForOfflineSignInFirst) {
    // The sample user carries the token at-1, so finding at-9 in the saved session shows that it
    // came from the preferences.
    m_preferences->seed("accessToken", QStringLiteral("at-9"));
    m_preferences->seed("refreshToken", QStringLiteral("rt-9"));
    const auto session = serviceLocator().get<UserInformationCubit>();
    const UserInformationDefinedState signedIn = test::sampleSession();
    ASSERT_TRUE(test::runTask(session->configureUserInformation(signedIn.user, signedIn.branch, {}, signedIn.notes,
                                                                signedIn.config, {}, {}, {}, {}))
                    ->has_value());

    // Logging out also removes the access token from the preferences. A save that ran after that
    // removal could not record at-9.
    test::runTask(session->logOut());

    EXPECT_FALSE(session->isSignedIn());
    EXPECT_FALSE(m_preferences->containsKey(QStringLiteral("accessToken")));
    // The session was signed in as "Anna"; loading it as "anna" checks that the letter case of the
    // name does not matter.
    const auto saved = test::runTask(serviceLocator().get<OfflineSessionStore>()->loadSession("anna", "3"));
    // The first test covers a failed load, the second a load that found no session.
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ((*saved)->accessToken, QStringLiteral("at-9"));
    EXPECT_EQ((*saved)->userInformation.notes, signedIn.notes);
    EXPECT_EQ(test::runTask(serviceLocator().get<OfflineSessionStore>()->savedBranches("Anna"))->size(), 1);
}

TEST_F(SessionWiringTest, ASaveKeepsTheBoardOnScreenAndNeverStartsTheBoard) {
    const auto session = serviceLocator().get<UserInformationCubit>();
    const UserInformationDefinedState signedIn = test::sampleSession();
    ASSERT_TRUE(test::runTask(session->configureUserInformation(signedIn.user, signedIn.branch, {}, signedIn.notes,
                                                                signedIn.config, {}, {}, {}, {}))
                    ->has_value());
    const auto saver = serviceLocator().get<OfflineSessionSaver>();
    const auto store = serviceLocator().get<OfflineSessionStore>();
    // Only the session is passed to save, so a board in the loaded record was found by the saver
    // itself. EXPECT is used because a fatal ASSERT cannot stand in a lambda that returns a value.
    const auto savedBoard = [&]() -> std::optional<OfflineBoard> {
        EXPECT_TRUE(test::runTask(saver->save(signedIn))->has_value());
        const auto saved = test::runTask(store->loadSession("anna", "3"));
        return saved && *saved ? (*saved)->board : std::nullopt;
    };

    // No screen has asked for the board: nothing to save, and the save does not start it.
    EXPECT_EQ(savedBoard(), std::nullopt);
    // Has to run before the get below, which builds the board.
    EXPECT_FALSE(serviceLocator().isBuilt<OrderBloc>());

    // While the board loads there is nothing on screen either.
    const auto board = serviceLocator().get<OrderBloc>();
    EXPECT_EQ(savedBoard(), std::nullopt);

    const auto ticket = [](qint64 id) {
        OrderEntity order;
        order.edit().id = id;
        order.edit().dailyNumber = QStringLiteral("D%1").arg(id);
        order.edit().status = OrderStatus::process;
        return order;
    };
    // The ids 7 and 5 are out of ascending order on purpose: the checks below would fail if saving
    // or loading sorted the tickets.
    board->add(OrderRestoreBoardEvent({ticket(7), ticket(5)}, {ticket(9)}, {}));
    // Lets the board handle the event before its state is read.
    test::processPostedEvents();
    ASSERT_TRUE(std::holds_alternative<OrderLoaded>(board->state()));
    const std::optional<OfflineBoard> shown = savedBoard();
    ASSERT_TRUE(shown.has_value());
    // Stops the test on a wrong size, since at() requires a valid index.
    ASSERT_EQ(shown->current.size(), 2);
    EXPECT_EQ(shown->current.at(0)->fields().id, 7);
    EXPECT_EQ(shown->current.at(1)->fields().id, 5);
    ASSERT_EQ(shown->hold.size(), 1);
    EXPECT_EQ(shown->hold.at(0)->fields().id, 9);
    EXPECT_TRUE(shown->recent.isEmpty());
}

}  // namespace
}  // namespace kds
