// The four holders whose values outlive a run: what they start from, what they store and
// when they stay quiet.

#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"

#include "support/fake_preferences.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kds {

inline void PrintTo(const KdsSettingsState& state, std::ostream* out) {
    const auto text = [](const std::optional<bool>& value) { return value ? (*value ? "true" : "false") : "none"; };
    *out << "{showService " << text(state.showService) << ", showDetailButton " << text(state.showDetailButton) << '}';
}

inline void PrintTo(const MenuSummaryLayoutState& state, std::ostream* out) {
    *out << "{width ";
    if (state.width) {
        *out << *state.width;
    } else {
        *out << "none";
    }
    *out << ", handleVisible " << state.handleVisible << '}';
}

namespace {

using test::FakePreferences;
using test::runTask;

// Every state a holder emits, in order.
template <typename Holder>
class Recorder {
public:
    explicit Recorder(Holder& holder)
        : m_subscription(holder.listen([this](const typename Holder::State& state) { states.push_back(state); })) {}

    std::vector<typename Holder::State> states;

private:
    Subscription m_subscription;
};

std::optional<double> storedReal(const SharedPreferencesService& prefs, const QString& key) {
    return prefs.getValue<double>(key);
}

// --- ticket text scale ---------------------------------------------------------------

struct StoredScaleCase {
    const char* name;
    std::optional<PreferenceValue> stored;
    double expected;
};

TEST(TicketTextScaleCubit, RestoresTheStoredScaleClampedOrTheDefault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<StoredScaleCase> cases = {
        {"missing", std::nullopt, 1.0},
        {"in range", PreferenceValue(1.2), 1.2},
        {"lowest", PreferenceValue(0.5), 0.5},
        {"highest", PreferenceValue(1.5), 1.5},
        {"above", PreferenceValue(2.0), 1.5},
        {"below", PreferenceValue(0.3), 0.5},
        {"negative", PreferenceValue(-4.0), 0.5},
        {"not a number", PreferenceValue(nan), 1.0},
        {"infinite", PreferenceValue(infinity), 1.0},
        {"stored as text", PreferenceValue(QStringLiteral("1.2")), 1.0},
        {"stored as truth value", PreferenceValue(true), 1.0},
    };
    for (const StoredScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePreferences prefs;
        if (c.stored) {
            std::visit([&](const auto& value) { prefs.seed("ticketTextScale", value); }, *c.stored);
        }
        EXPECT_EQ(TicketTextScaleCubit::restore(prefs), c.expected);
    }
}

struct ScaleStepCase {
    const char* name;
    double from;
    void (*act)(TicketTextScaleCubit&);
    double expected;
};

TEST(TicketTextScaleCubit, StepsByTenthsFromTheNearestStepWithinTheRange) {
    const std::vector<ScaleStepCase> cases = {
        {"increase from 1.0", 1.0, [](TicketTextScaleCubit& c) { c.increase(); }, 1.1},
        {"decrease from 1.0", 1.0, [](TicketTextScaleCubit& c) { c.decrease(); }, 0.9},
        {"increase from between steps", 0.74, [](TicketTextScaleCubit& c) { c.increase(); }, 0.8},
        {"decrease from between steps", 0.76, [](TicketTextScaleCubit& c) { c.decrease(); }, 0.7},
        // 0.75 lies half-way between two steps: the half goes away from zero, to 0.8, then up.
        {"increase from a half step", 0.75, [](TicketTextScaleCubit& c) { c.increase(); }, 0.9},
        {"many steps up", 0.5, [](TicketTextScaleCubit& c) { c.nudge(100); }, 1.5},
        {"many steps down", 1.5, [](TicketTextScaleCubit& c) { c.nudge(-100); }, 0.5},
        {"reset", 1.3, [](TicketTextScaleCubit& c) { c.reset(); }, 1.0},
        {"change clamps", 1.0, [](TicketTextScaleCubit& c) { c.change(1.7); }, 1.5},
        {"change keeps any value within", 1.0, [](TicketTextScaleCubit& c) { c.change(1.234); }, 1.234},
    };
    for (const ScaleStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = std::make_shared<FakePreferences>();
        TicketTextScaleCubit cubit(c.from, prefs);
        c.act(cubit);
        EXPECT_NEAR(cubit.state(), c.expected, 1e-12);
        // What is stored is exactly the state.
        EXPECT_EQ(storedReal(*prefs, "ticketTextScale"), cubit.state());
        EXPECT_EQ(prefs->writeCount(), 1);
    }
}

TEST(TicketTextScaleCubit, AChangeThatEndsOnTheCurrentScaleEmitsAndWritesNothing) {
    auto prefs = std::make_shared<FakePreferences>();
    TicketTextScaleCubit top(1.5, prefs);
    Recorder recorder(top);
    top.increase();
    top.change(1.7);
    top.change(std::numeric_limits<double>::quiet_NaN());
    TicketTextScaleCubit bottom(0.5, prefs);
    bottom.decrease();
    bottom.change(0.1);

    EXPECT_TRUE(recorder.states.empty());
    EXPECT_EQ(top.state(), 1.5);
    EXPECT_EQ(bottom.state(), 0.5);
    EXPECT_EQ(prefs->writeCount(), 0);
}

TEST(TicketTextScaleCubit, ExposesTheScaleAndItsLimitsToQml) {
    TicketTextScaleCubit cubit(1.4, std::make_shared<FakePreferences>());
    QSignalSpy changed(&cubit, &StateHolderBase::stateChanged);
    EXPECT_EQ(cubit.property("canIncrease").toBool(), true);

    cubit.increase();

    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(cubit.property("scale").toDouble(), 1.5, 1e-12);
    EXPECT_EQ(cubit.property("canIncrease").toBool(), false);
    EXPECT_EQ(cubit.property("canDecrease").toBool(), true);
    EXPECT_TRUE(QMetaObject::invokeMethod(&cubit, "decrease"));
    EXPECT_NEAR(cubit.state(), 1.4, 1e-12);
}

// --- display overrides ---------------------------------------------------------------

TEST(KdsSettingsCubit, RestoresEachOverrideOrNone) {
    FakePreferences prefs;
    EXPECT_EQ(KdsSettingsCubit::restore(prefs), KdsSettingsState{});

    prefs.seed("KDS_SHOW_SERVICE", false);
    prefs.seed("KDS_SHOW_DETAIL_BUTTON", true);
    EXPECT_EQ(KdsSettingsCubit::restore(prefs), (KdsSettingsState{false, true}));

    // A value of another kind is no override.
    prefs.seed("KDS_SHOW_SERVICE", QStringLiteral("true"));
    EXPECT_EQ(KdsSettingsCubit::restore(prefs), (KdsSettingsState{std::nullopt, true}));
}

TEST(KdsSettingsCubit, StoresAChangedOverrideOnlyWhenItDiffers) {
    auto prefs = std::make_shared<FakePreferences>();
    KdsSettingsCubit cubit(KdsSettingsState{}, prefs);
    Recorder recorder(cubit);

    cubit.setShowService(false);  // none differs from false
    cubit.setShowService(false);
    cubit.setShowDetailButton(true);
    cubit.setShowDetailButton(true);

    EXPECT_EQ(recorder.states, (std::vector<KdsSettingsState>{{false, std::nullopt}, {false, true}}));
    EXPECT_EQ(prefs->writeCount(), 2);
    EXPECT_EQ(prefs->getValue<bool>("KDS_SHOW_SERVICE"), false);
    EXPECT_EQ(prefs->getValue<bool>("KDS_SHOW_DETAIL_BUTTON"), true);
    EXPECT_TRUE(cubit.hasOverrides());
    EXPECT_EQ(cubit.property("showService"), QVariant(false));
    EXPECT_EQ(cubit.property("showDetailButton"), QVariant(true));
}

TEST(KdsSettingsCubit, ClearingRemovesBothKeysAndFollowsTheConfigurationAgain) {
    auto prefs = std::make_shared<FakePreferences>();
    prefs->seed("KDS_SHOW_SERVICE", true);
    prefs->seed("KDS_SHOW_DETAIL_BUTTON", false);
    prefs->seed("ticketTextScale", 1.2);
    KdsSettingsCubit cubit(KdsSettingsCubit::restore(*prefs), prefs);
    Recorder recorder(cubit);

    ASSERT_TRUE(runTask(cubit.clearOverrides()));

    EXPECT_EQ(recorder.states, (std::vector<KdsSettingsState>{KdsSettingsState{}}));
    EXPECT_FALSE(cubit.hasOverrides());
    EXPECT_FALSE(prefs->containsKey("KDS_SHOW_SERVICE"));
    EXPECT_FALSE(prefs->containsKey("KDS_SHOW_DETAIL_BUTTON"));
    EXPECT_TRUE(prefs->containsKey("ticketTextScale"));
    EXPECT_FALSE(cubit.property("showService").isValid());
    EXPECT_EQ(prefs->writeCount(), 2);

    // With nothing overridden there is nothing to remove.
    ASSERT_TRUE(runTask(cubit.clearOverrides()));
    EXPECT_EQ(recorder.states.size(), 1U);
    EXPECT_EQ(prefs->writeCount(), 2);
}

TEST(KdsSettingsCubit, AFailedWriteKeepsTheEmittedState) {
    auto prefs = std::make_shared<FakePreferences>();
    prefs->setFailWrites(true);
    KdsSettingsCubit cubit(KdsSettingsState{}, prefs);

    cubit.setShowService(true);
    ASSERT_TRUE(runTask(cubit.clearOverrides()));
    cubit.setShowDetailButton(false);

    EXPECT_EQ(cubit.state(), (KdsSettingsState{std::nullopt, false}));
    EXPECT_EQ(KdsSettingsCubit::restore(*prefs), KdsSettingsState{});
}

TEST(KdsSettingsState, CopyWithReplacesOnlyTheValuesGiven) {
    const KdsSettingsState state{true, std::nullopt};
    EXPECT_EQ(state.copyWith(), state);
    EXPECT_EQ(state.copyWith(std::nullopt, false), (KdsSettingsState{true, false}));
    EXPECT_EQ(state.copyWith(false), (KdsSettingsState{false, std::nullopt}));
}

// --- menu summary panel ---------------------------------------------------------------

TEST(MenuSummaryVisibilityCubit, ShownUnlessStoredOtherwiseAndEveryToggleIsStored) {
    auto prefs = std::make_shared<FakePreferences>();
    EXPECT_TRUE(MenuSummaryVisibilityCubit::restore(*prefs));
    prefs->seed("isMenuSummaryVisible", QStringLiteral("false"));
    EXPECT_TRUE(MenuSummaryVisibilityCubit::restore(*prefs));

    MenuSummaryVisibilityCubit cubit(MenuSummaryVisibilityCubit::restore(*prefs), prefs);
    cubit.toggle();
    EXPECT_FALSE(cubit.property("visible").toBool());
    EXPECT_EQ(prefs->getValue<bool>("isMenuSummaryVisible"), false);
    EXPECT_FALSE(MenuSummaryVisibilityCubit::restore(*prefs));

    cubit.toggle();
    EXPECT_TRUE(cubit.state());
    EXPECT_TRUE(MenuSummaryVisibilityCubit::restore(*prefs));
    EXPECT_EQ(prefs->writeCount(), 2);
}

TEST(MenuSummaryLayoutCubit, RestoresTheWidthUnclampedAndTheHandleFlag) {
    FakePreferences prefs;
    EXPECT_EQ(MenuSummaryLayoutCubit::restore(prefs), (MenuSummaryLayoutState{std::nullopt, true}));

    prefs.seed("menuSummaryWidth", 5000.0);
    prefs.seed("isMenuSummaryHandleVisible", false);
    EXPECT_EQ(MenuSummaryLayoutCubit::restore(prefs), (MenuSummaryLayoutState{5000.0, false}));

    prefs.seed("menuSummaryWidth", QStringLiteral("300"));
    prefs.seed("isMenuSummaryHandleVisible", 0.0);
    EXPECT_EQ(MenuSummaryLayoutCubit::restore(prefs), (MenuSummaryLayoutState{std::nullopt, true}));
}

TEST(MenuSummaryLayoutCubit, ADragEmitsAsItGoesAndStoresWhereItEnds) {
    auto prefs = std::make_shared<FakePreferences>();
    MenuSummaryLayoutCubit cubit(MenuSummaryLayoutState{std::nullopt, false}, prefs);
    Recorder recorder(cubit);

    cubit.changeWidth(false, 250.0);
    cubit.changeWidth(false, 300.0);
    cubit.changeWidth(false, 300.0);
    EXPECT_EQ(prefs->writeCount(), 0);
    // The drag ends on the width already shown: nothing to emit, but it is stored.
    cubit.changeWidth(true, 300.0);
    cubit.changeWidth(false, std::numeric_limits<double>::quiet_NaN());

    EXPECT_EQ(recorder.states, (std::vector<MenuSummaryLayoutState>{{250.0, false}, {300.0, false}}));
    EXPECT_EQ(prefs->writeCount(), 1);
    EXPECT_EQ(prefs->getValue<double>("menuSummaryWidth"), 300.0);
    EXPECT_EQ(cubit.property("width"), QVariant(300.0));
    EXPECT_FALSE(cubit.property("handleVisible").toBool());
}

TEST(MenuSummaryLayoutCubit, ResetForgetsTheStoredWidthAndIsQuietWithoutOne) {
    auto prefs = std::make_shared<FakePreferences>();
    MenuSummaryLayoutCubit unset(MenuSummaryLayoutState{}, prefs);
    Recorder quiet(unset);
    unset.resetWidth();
    EXPECT_TRUE(quiet.states.empty());
    EXPECT_EQ(prefs->writeCount(), 0);

    prefs->seed("menuSummaryWidth", 320.0);
    MenuSummaryLayoutCubit cubit(MenuSummaryLayoutCubit::restore(*prefs), prefs);
    cubit.resetWidth();

    EXPECT_EQ(cubit.state(), (MenuSummaryLayoutState{std::nullopt, true}));
    EXPECT_FALSE(cubit.property("width").isValid());
    EXPECT_FALSE(prefs->containsKey("menuSummaryWidth"));
    EXPECT_EQ(MenuSummaryLayoutCubit::restore(*prefs).width, std::nullopt);
}

TEST(MenuSummaryLayoutCubit, ClampWidthKeepsThePanelWithinItsShareOfTheScreen) {
    struct Case {
        double requested;
        double available;
        double expected;
    };
    const std::vector<Case> cases = {
        {300, 1000, 300},
        {500, 1000, 400},
        {100, 1000, 140},
        {140, 1000, 140},
        {400, 1000, 400},
        // At 40 % of 350 the limit is exactly 140: the limit, whatever was requested.
        {50, 350, 140},
        {1000, 300, 120},
        {10, 300, 120},
        {120, 300, 120},
        {500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " of " << c.available);
        EXPECT_DOUBLE_EQ(MenuSummaryLayoutCubit::clampWidth(c.requested, c.available), c.expected);
    }
}

TEST(MenuSummaryLayoutState, CopyWithTakesTheGivenWidthOrNone) {
    const MenuSummaryLayoutState state{200.0, false};
    EXPECT_EQ(state.copyWith(250.0), (MenuSummaryLayoutState{250.0, false}));
    EXPECT_EQ(state.copyWith(), (MenuSummaryLayoutState{std::nullopt, false}));
    EXPECT_EQ(state.copyWith(250.0, true), (MenuSummaryLayoutState{std::nullopt, false}));
}

// --- on the real store ----------------------------------------------------------------

// The settings go to the SQLite file and a later run starts from them.
class ViewSettingsOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::shared_ptr<SqliteSharedPreferencesService> open() {
        auto prefs = std::make_shared<SqliteSharedPreferencesService>(m_dir.path());
        EXPECT_TRUE(runTask(prefs->init()));
        return prefs;
    }

    // The holders do not await their writes. The store's writes reach the disk in the
    // order they were made, so once one more awaited write has landed, theirs have too.
    static void settle(SharedPreferencesService& prefs) {
        const auto barrier = runTask(prefs.setValue("barrier", true));
        ASSERT_TRUE(barrier && barrier->has_value());
    }

    QTemporaryDir m_dir;
};

TEST_F(ViewSettingsOnDiskTest, ChangesSurviveARestartAndClearedOverridesStayCleared) {
    {
        auto prefs = open();
        TicketTextScaleCubit scale(TicketTextScaleCubit::restore(*prefs), prefs);
        KdsSettingsCubit settings(KdsSettingsCubit::restore(*prefs), prefs);
        MenuSummaryLayoutCubit layout(MenuSummaryLayoutCubit::restore(*prefs), prefs);
        EXPECT_EQ(scale.state(), 1.0);
        EXPECT_EQ(settings.state(), KdsSettingsState{});

        scale.increase();
        scale.increase();
        scale.increase();
        settings.setShowService(false);
        settings.setShowDetailButton(true);
        layout.changeWidth(true, 333.5);

        settle(*prefs);
    }
    {
        auto prefs = open();
        EXPECT_NEAR(TicketTextScaleCubit::restore(*prefs), 1.3, 1e-12);
        EXPECT_EQ(MenuSummaryLayoutCubit::restore(*prefs), (MenuSummaryLayoutState{333.5, true}));
        KdsSettingsCubit settings(KdsSettingsCubit::restore(*prefs), prefs);
        EXPECT_EQ(settings.state(), (KdsSettingsState{false, true}));

        ASSERT_TRUE(runTask(settings.clearOverrides()));
    }
    auto prefs = open();
    EXPECT_EQ(KdsSettingsCubit::restore(*prefs), KdsSettingsState{});
    EXPECT_NEAR(TicketTextScaleCubit::restore(*prefs), 1.3, 1e-12);
}

}  // namespace
}  // namespace kds
