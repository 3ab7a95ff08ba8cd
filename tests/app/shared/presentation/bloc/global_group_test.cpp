// The view-setting and selection holders in the global group of the container: built at
// first lookup, from the preferences as they are then, once.

#include "injections/injection_container.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"

#include "support/fake_preferences.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

class GlobalGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        InjectionContainer::resetForTesting();
        SharedPreferencesService::setInstance(m_prefs);
        InjectionContainer::setupContainer();
    }
    void TearDown() override {
        InjectionContainer::resetForTesting();
        SharedPreferencesService::setInstance(nullptr);
    }

    std::shared_ptr<test::FakePreferences> m_prefs = std::make_shared<test::FakePreferences>();
};

TEST_F(GlobalGroupTest, SettingsStoredBeforeTheFirstLookupAreTheFirstState) {
    // Stored after the container was set up: nothing may have been built yet.
    m_prefs->seed("ticketTextScale", 1.2);
    m_prefs->seed("isMenuSummaryVisible", false);
    m_prefs->seed("menuSummaryWidth", 260.0);
    m_prefs->seed("KDS_SHOW_SERVICE", true);

    ServiceLocator& locator = serviceLocator();
    const auto scale = locator.get<TicketTextScaleCubit>();
    EXPECT_EQ(scale->state(), 1.2);
    EXPECT_FALSE(locator.get<MenuSummaryVisibilityCubit>()->state());
    EXPECT_EQ(locator.get<MenuSummaryLayoutCubit>()->state(), (MenuSummaryLayoutState{260.0, true}));
    EXPECT_EQ(locator.get<KdsSettingsCubit>()->state(), (KdsSettingsState{true, std::nullopt}));

    // Built once: a later change of the store does not rebuild it, and its writes reach the
    // store it was built from.
    m_prefs->seed("ticketTextScale", 0.7);
    EXPECT_EQ(locator.get<TicketTextScaleCubit>(), scale);
    scale->increase();
    EXPECT_NEAR(m_prefs->getValue<double>("ticketTextScale").value_or(0), 1.3, 1e-12);
}

TEST_F(GlobalGroupTest, NothingStoredGivesTheDefaults) {
    ServiceLocator& locator = serviceLocator();
    EXPECT_EQ(locator.get<TicketTextScaleCubit>()->state(), 1.0);
    EXPECT_TRUE(locator.get<MenuSummaryVisibilityCubit>()->state());
    EXPECT_EQ(locator.get<MenuSummaryLayoutCubit>()->state(), (MenuSummaryLayoutState{std::nullopt, true}));
    EXPECT_EQ(locator.get<KdsSettingsCubit>()->state(), KdsSettingsState{});
}

TEST_F(GlobalGroupTest, TheSelectionsAndEditModeStartAfreshAndAreSingletons) {
    ServiceLocator& locator = serviceLocator();
    const auto editMode = locator.get<EditModeCubit>();
    EXPECT_FALSE(editMode->state());
    editMode->toggle();
    EXPECT_EQ(locator.get<EditModeCubit>(), editMode);
    EXPECT_TRUE(locator.get<EditModeCubit>()->state());

    EXPECT_EQ(locator.get<SelectedBranchCubit>()->state(), SelectedBranchState(SelectedBranchUnselected{}));
    EXPECT_EQ(locator.get<SelectedCategoryKdsCubit>()->state(), SelectedCategoryKdsSelected{});
    EXPECT_EQ(locator.get<SelectedPrinterGroupCubit>()->state(), SelectedPrinterGroupSelected{});
    EXPECT_EQ(locator.get<SelectedBranchCubit>(), locator.get<SelectedBranchCubit>());
}

}  // namespace
}  // namespace kds
