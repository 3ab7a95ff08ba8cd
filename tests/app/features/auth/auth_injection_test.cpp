// The session group's sign-in registrations: asking for the state machine builds the road
// behind it, once.

#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/auth_check_branches.h"
#include "features/auth/domain/usecases/auth_login.h"
#include "features/auth/domain/usecases/auth_logout.h"
#include "features/auth/domain/usecases/reload_data.h"
#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "injections/auth_injection_container.h"
#include "injections/injection_container.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/offline_session_store.h"

#include <gtest/gtest.h>

namespace kds::test {
namespace {

// Registrations live in one locator for the whole process, so each test begins and ends with it
// reset. What another test registered cannot answer here, and nothing from here is left behind.
class AuthInjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before setup, which then fills the locator with the sign-in
        // registrations under test.
        InjectionContainer::resetForTesting();
        AuthInjectionContainer::setup();
    }
    void TearDown() override { InjectionContainer::resetForTesting(); }
};

TEST_F(AuthInjectionTest, TheStateMachineIsBuiltOnceFromTheSignInRoad) {
    ServiceLocator& locator = serviceLocator();

    const auto bloc = locator.get<AuthLoginBloc>();

    ASSERT_NE(bloc, nullptr);
    // A second request gives the same object, so everyone who asks shares one sign-in state.
    EXPECT_EQ(locator.get<AuthLoginBloc>(), bloc);
    EXPECT_TRUE(std::holds_alternative<AuthLoginInitial>(bloc->state()));
    // The locator hands out the abstract type. The cast is null if anything other than the real
    // implementation was registered.
    EXPECT_NE(std::dynamic_pointer_cast<AuthRemoteDataSourceImpl>(locator.get<AuthRemoteDataSource>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AuthRepositoryImpl>(locator.get<AuthRepository>()), nullptr);
    // One store has to serve all who ask for it, so two requests must give equal pointers.
    EXPECT_EQ(locator.get<OfflineSessionStore>(), locator.get<OfflineSessionStore>());
    // These two are checked for being registered and are not asked for.
    EXPECT_TRUE(locator.isRegistered<AuthLogout>());
    EXPECT_TRUE(locator.isRegistered<ReloadData>());
}

}  // namespace
}  // namespace kds::test
