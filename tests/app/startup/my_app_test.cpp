// The root view's logic without its QML: the holders it provides are built only when read,
// and every resume nudges the realtime socket.

#include "app_providers.h"
#include "injections/injection_container.h"
#include "my_app.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"

#include "app/shared/session/session_test_support.h"
#include "support/fake_preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

class MyAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // The session holder restores from the state store when it is built; a store of
        // the test's own also ends with the test, not after the application is gone.
        PersistedStateStorage::setInstance(test::openStateStorage(m_folder));
        SharedPreferencesService::setInstance(m_preferences);
        InjectionContainer::resetForTesting();
        InjectionContainer::setupContainer();
    }
    void TearDown() override {
        InjectionContainer::resetForTesting();
        SharedPreferencesService::setInstance(nullptr);
        PersistedStateStorage::setInstance(nullptr);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
};

TEST_F(MyAppTest, TheProvidedHoldersAreBuiltOnlyWhenAScreenFirstReadsThem) {
    MyApp app(nullptr, {});
    EXPECT_TRUE(app.providers()->built().isEmpty());

    QObject* editMode = app.providers()->holder(QStringLiteral("EditModeCubit"));
    ASSERT_NE(editMode, nullptr);
    EXPECT_EQ(app.providers()->built(), QStringList{"EditModeCubit"});
    EXPECT_EQ(app.providers()->holder(QStringLiteral("EditModeCubit")), editMode);
    EXPECT_EQ(editMode, serviceLocator().get<EditModeCubit>().get());
    EXPECT_EQ(app.providers()->holder(QStringLiteral("NoSuchCubit")), nullptr);
}

TEST_F(MyAppTest, ProvidesTheEighteenHoldersInTheirOrderEachFromTheContainer) {
    // Written out rather than read from the providers, so that a holder left out shows.
    const QStringList expected{
        "AuthLoginBloc",
        "SelectedBranchCubit",
        "OrderBloc",
        "OrderSearchCubit",
        "OrderSelectionManagerCubit",
        "OrderPaginationCubit",
        "ShowCompletedCubit",
        "UserInformationCubit",
        "SelectedPrinterGroupCubit",
        "SelectedCategoryKdsCubit",
        "ServiceCubit",
        "OrderSortCubit",
        "DataReloadCubit",
        "TicketTextScaleCubit",
        "KdsSettingsCubit",
        "MenuSummaryVisibilityCubit",
        "MenuSummaryLayoutCubit",
        "EditModeCubit",
    };
    EXPECT_EQ(AppProviders::names(), expected);

    MyApp app(nullptr, {});
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NE(app.providers()->holder(name), nullptr);
    }
    EXPECT_EQ(app.providers()->built(), expected);
    EXPECT_EQ(app.providers()->holder(QStringLiteral("OrderBloc")), serviceLocator().get<OrderBloc>().get());
    EXPECT_EQ(app.providers()->holder(QStringLiteral("OrderSelectionManagerCubit")),
              serviceLocator().get<OrderSelectionManagerCubit>().get());
}

TEST_F(MyAppTest, EveryResumeNudgesTheSocketAndNothingElseDoes) {
    int nudges = 0;
    MyApp app(nullptr, [&nudges] { ++nudges; });
    app.lifecycleChanged(engine::LifecycleState::Resumed);
    app.lifecycleChanged(engine::LifecycleState::Inactive);
    app.lifecycleChanged(engine::LifecycleState::Hidden);
    app.lifecycleChanged(engine::LifecycleState::Paused);
    app.lifecycleChanged(engine::LifecycleState::Resumed);
    EXPECT_EQ(nudges, 2);
}

}  // namespace
}  // namespace kds
