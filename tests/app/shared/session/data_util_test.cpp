// The configuration readers of DataUtil and the branch time-zone conversion, which both
// read the signed-in session.

#include "session_test_support.h"

#include "core/extensions/date_extension.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"
#include "shared/utils/data_util.h"
#include "support/fake_preferences.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// Keeps everything of the sample session except its config, so two sessions made here can differ
// in nothing but the configuration under test.
UserInformationState sessionWith(const ConfigEntity& config) {
    UserInformationDefinedState session = test::sampleSession();
    session.config = config;
    return session;
}

// There are two ways to have no configuration: nobody is signed in, or the signed-in session
// carries no config. The loop holds both to the same fallback values.
TEST(DataUtil, DefaultsWithoutAConfiguration) {
    UserInformationDefinedState withoutConfig = test::sampleSession();
    withoutConfig.config.reset();
    for (const UserInformationState& session :
         {UserInformationState(UserInformationNotDefinedState{}), UserInformationState(withoutConfig)}) {
        EXPECT_FALSE(DataUtil::getConfig(session));
        EXPECT_FALSE(DataUtil::isEnvFineDining(session));
        EXPECT_FALSE(DataUtil::isKdsAllowEditTable(session));
        EXPECT_FALSE(DataUtil::isUsingStickTable(session));
        // An overdue limit of 15 and a critical limit of 30 apply when no configuration gives
        // them.
        EXPECT_EQ(DataUtil::overtime(session), 15);
        EXPECT_EQ(DataUtil::warningOvertime(session), 30);
        EXPECT_FALSE(DataUtil::isKdsPickUpAutoUpdate(session));
        // Unlike the other flags in this loop, order tracking falls back to on, so a reader that
        // treated a missing configuration as false would fail here.
        EXPECT_TRUE(DataUtil::isOnlineOrderTrackingEnabled(session));
        EXPECT_EQ(DataUtil::kdsMaxHeight(session), 1.0);
        EXPECT_FALSE(DataUtil::showServiceName(session, {}));
        EXPECT_FALSE(DataUtil::showTicketDetailButton(session, {}));
    }
    // The aliases belong to the session and not to its config. Signed out there are none, while a
    // session without a config still returns its own.
    EXPECT_EQ(DataUtil::getCourseAlias(UserInformationNotDefinedState{}), std::nullopt);
    EXPECT_EQ(DataUtil::getCourseAlias(withoutConfig), std::optional(withoutConfig.courseAliases));
}

TEST(DataUtil, ReadsTheSessionsConfiguration) {
    // The values read below differ from the fallbacks of the previous test, such as 20 against 15
    // and 1.5 against 1.0, so a reader that ignored the configuration would be caught.
    const ConfigEntity config{.isEnvFineDining = true,
                              .isKdsAllowEditTable = true,
                              .isUsingStickTable = true,
                              .ticketKdsOverdue = 20,
                              .ticketKdsCriticalOverdue = 40,
                              .isKdsPickUpAutoUpdate = true,
                              .isOnlineOrderTrackingEnabled = false,
                              .kdsMaxHeight = 1.5,
                              .kdsShowService = true,
                              .kdsShowDetailButton = false};
    const UserInformationState session = sessionWith(config);
    EXPECT_EQ(DataUtil::getConfig(session), config);
    EXPECT_TRUE(DataUtil::isEnvFineDining(session));
    EXPECT_TRUE(DataUtil::isKdsAllowEditTable(session));
    EXPECT_TRUE(DataUtil::isUsingStickTable(session));
    EXPECT_EQ(DataUtil::overtime(session), 20);
    EXPECT_EQ(DataUtil::warningOvertime(session), 40);
    EXPECT_TRUE(DataUtil::isKdsPickUpAutoUpdate(session));
    EXPECT_FALSE(DataUtil::isOnlineOrderTrackingEnabled(session));
    EXPECT_EQ(DataUtil::kdsMaxHeight(session), 1.5);
    // Here the config exists but leaves the height unset, so the fallback of 1.0 has to work for
    // the single field as well.
    EXPECT_EQ(DataUtil::kdsMaxHeight(sessionWith(ConfigEntity{})), 1.0);
}

// A display flag is looked up in three steps: the value in KdsSettingsState if there is one, then
// the session's config, then false.
TEST(DataUtil, DisplayFlagsTakeTheOverrideFirst) {
    const UserInformationState serviceShown =
        sessionWith(ConfigEntity{.kdsShowService = true, .kdsShowDetailButton = true});
    EXPECT_TRUE(DataUtil::showServiceName(serviceShown, {}));
    EXPECT_TRUE(DataUtil::showTicketDetailButton(serviceShown, {}));
    // An override of false must win over a configured true, so an override counts by being present
    // and not by being true.
    EXPECT_FALSE(DataUtil::showServiceName(serviceShown,
                                           KdsSettingsState{.showService = false, .showDetailButton = std::nullopt}));
    EXPECT_FALSE(DataUtil::showTicketDetailButton(
        serviceShown, KdsSettingsState{.showService = std::nullopt, .showDetailButton = false}));
    // The other direction: the override switches on what the configuration leaves unset.
    EXPECT_TRUE(DataUtil::showServiceName(sessionWith(ConfigEntity{}),
                                          KdsSettingsState{.showService = true, .showDetailButton = std::nullopt}));
    EXPECT_FALSE(DataUtil::showServiceName(sessionWith(ConfigEntity{}), {}));
}

// The readers over the container's holders, and the time-zone conversion that asks it too.
class SessionInContainer : public ::testing::Test {
protected:
    // The locator is emptied before the registrations. Both holders are lazy, so a test can still
    // call signIn and have the stored session in place before the user information holder is
    // built.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_storage = test::openStateStorage(m_folder);
        serviceLocator().resetForTesting();
        serviceLocator().registerLazySingleton<UserInformationCubit>([this](ServiceLocator&) {
            UserInformationCubit::Dependencies dependencies;
            dependencies.authLogout = std::make_shared<AuthLogout>(std::make_shared<test::ScriptedAuthRepository>());
            dependencies.preferences = m_preferences;
            dependencies.storage = m_storage;
            // There is no socket here, so the outer lambda hands back a coroutine that finishes at
            // once.
            dependencies.stopSocket = []() -> QCoro::Task<void> { return []() -> QCoro::Task<void> { co_return; }(); };
            return std::make_shared<UserInformationCubit>(std::move(dependencies));
        });
        serviceLocator().registerLazySingleton<KdsSettingsCubit>(
            [this](ServiceLocator&) { return std::make_shared<KdsSettingsCubit>(KdsSettingsState{}, m_preferences); });
    }
    // The registered factories capture this fixture, so they must be gone from the locator before
    // the fixture is destroyed.
    void TearDown() override { serviceLocator().resetForTesting(); }

    // Signs in through storage: the session is written under the key the cubit itself uses. Call
    // it before the first read through the container, because the cubit is built then. The ASSERT
    // ends this helper only, not the calling test.
    void signIn(const QString& timezone) {
        UserInformationDefinedState session = test::sampleSession();
        session.branch = test::branchRecord(QStringLiteral("3"), timezone);
        auto written = test::runTask(m_storage->write(UserInformationCubit::storageKey, session.toJson()));
        ASSERT_TRUE(written && *written);
    }

    // Declared before the storage opened in it, so it is destroyed after that storage.
    QTemporaryDir m_folder;
    std::shared_ptr<SqlitePersistedStateStorage> m_storage;
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
};

// The overloads without arguments fetch both holders from the container, so this first read also
// builds them.
TEST_F(SessionInContainer, ReadersFollowTheHolders) {
    signIn(QStringLiteral("Australia/Perth"));
    EXPECT_TRUE(DataUtil::isEnvFineDining());  // the sample's "POS_ENV"
    // 20 is the stored session's value; without a configuration the answer would be 15.
    EXPECT_EQ(DataUtil::overtime(), 20);
    EXPECT_TRUE(DataUtil::showServiceName());
    serviceLocator().get<KdsSettingsCubit>()->setShowService(false);
    EXPECT_FALSE(DataUtil::showServiceName());
    // Clearing the override uncovers the session's own value again, which the override had hidden
    // but not changed.
    test::runTask(serviceLocator().get<KdsSettingsCubit>()->clearOverrides());
    EXPECT_TRUE(DataUtil::showServiceName());
}

TEST_F(SessionInContainer, BranchTimesAreShownInTheBranchZone) {
    const DateTime noonUtc = DateTime::utc(2024, 1, 15, 12);
    // The lower-case name is deliberate: the zone is found regardless of case and reports its
    // usual spelling. Perth is eight hours ahead of UTC, so 12:00 becomes 20:00.
    signIn(QStringLiteral("australia/perth"));
    const ZonedDateTime perth = DateExtension::convertUtcToBranchtz(noonUtc);
    EXPECT_EQ(perth.zone().id(), QByteArray("Australia/Perth"));
    EXPECT_EQ(perth.hour(), 20);
    // The conversion changes the wall clock and the zone, not the moment in time.
    EXPECT_TRUE(perth.toUtc().isAtSameMomentAs(noonUtc));
}

TEST_F(SessionInContainer, SignedOutTimesAreShownInSydney) {
    // Nothing was stored, so there is no branch to ask for a zone. Sydney is at UTC+11 on this
    // date, which takes 12:00 to 23:00.
    const ZonedDateTime shown = DateExtension::convertUtcToBranchtz(DateTime::utc(2024, 1, 15, 12));
    EXPECT_EQ(shown.zone().id(), QByteArray("Australia/Sydney"));
    EXPECT_EQ(shown.hour(), 23);  // daylight saving in January
}

// The zone is passed in here, so no container is needed. In July Sydney is at UTC+10, which gives
// 22, while Tokyo at UTC+9 gives 21 and shows that a known name is used.
TEST(BranchTimeZone, UnknownZoneNamesFallBackToSydney) {
    const DateTime noonUtc = DateTime::utc(2024, 7, 15, 12);
    EXPECT_EQ(DateExtension::convertUtcToBranchtz(noonUtc, QStringLiteral("Mars/Olympus")).zone().id(),
              QByteArray("Australia/Sydney"));
    EXPECT_EQ(DateExtension::convertUtcToBranchtz(noonUtc, QString()).hour(), 22);
    EXPECT_EQ(DateExtension::convertUtcToBranchtz(noonUtc, std::nullopt).hour(), 22);
    EXPECT_EQ(DateExtension::convertUtcToBranchtz(noonUtc, QStringLiteral("Asia/Tokyo")).hour(), 21);
}

}  // namespace
}  // namespace kds
