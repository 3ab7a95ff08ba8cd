// The signed-in session holder: its session document, the restore at creation, sign-in
// set-up and logout, against the real persisted-state storage.

#include "session_test_support.h"

#include "core/extensions/date_extension.h"
#include "shared/data/models/model_read_error.h"
#include "shared/presentation/bloc/user_information_cubit.h"
#include "support/fake_preferences.h"
#include "support/gate.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kds {
namespace {

using test::sampleSession;

// The document with one top-level key's value replaced (or removed, for an empty value).
QByteArray withKey(QByteArray document, const std::string& key, const std::string& value) {
    auto parsed = parseJson(QByteArrayView(document));
    JsonWriter writer;
    writer.startObject();
    const JsonObject object = *asObject(parsed->root());
    for (const auto member : object) {
        if (member.key == key) {
            if (!value.empty()) {
                writer.key(key);
                writer.rawValue(value);
            }
            continue;
        }
        writer.key(member.key);
        writer.value(member.value);
    }
    writer.endObject();
    return writer.toByteArray();
}

UserInformationDefinedState readBack(const QByteArray& document) {
    auto parsed = parseJson(QByteArrayView(document));
    return UserInformationDefinedState::fromJson(parsed->root());
}

TEST(SessionDocument, KeysInOrderAndReadsBackEqual) {
    const UserInformationDefinedState session = sampleSession();
    const QByteArray document = session.toJson();

    auto parsed = parseJson(QByteArrayView(document));
    QStringList keys;
    const JsonObject object = *asObject(parsed->root());
    for (const auto member : object) {
        keys.append(toQString(member.key));
    }
    EXPECT_EQ(keys, (QStringList{"user", "branch", "config", "notes", "printer_groups", "course_alias",
                                 "categories_kds", "categories", "tables", "areas"}));
    // The password and device name never reach the document.
    EXPECT_TRUE(document.startsWith(R"({"user":{"username":"Anna","accessToken":"at-1","refreshToken":"rt-1"},)"))
        << document.toStdString();

    EXPECT_EQ(readBack(document), session);
}

TEST(SessionDocument, CategoryOrdinalsByIdLaterWins) {
    UserInformationDefinedState session;
    session.categories = {CategoryEntity{.id = 5, .name = "A", .ordinal = 1}, CategoryEntity{.id = 6, .ordinal = 2},
                          CategoryEntity{.id = 5, .name = "B", .ordinal = 3}};
    const QHash<QString, qint64> ordinals = session.categoryOrdinalById();
    EXPECT_EQ(ordinals.size(), 2);
    EXPECT_EQ(ordinals.value(QStringLiteral("5")), 3);
    EXPECT_EQ(ordinals.value(QStringLiteral("6")), 2);
}

// --- Restoring at creation --------------------------------------------------------------

class UserInformationCubitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_storage = test::openStateStorage(m_folder);
    }

    std::unique_ptr<UserInformationCubit> makeCubit() {
        UserInformationCubit::Dependencies dependencies;
        dependencies.authLogout = std::make_shared<AuthLogout>(m_repository);
        dependencies.beforeLogout = m_beforeLogout;
        dependencies.preferences = m_preferences;
        dependencies.storage = m_storage;
        dependencies.stopSocket = [this] { return countStop(&m_socketStops, m_stopHeld); };
        return std::make_unique<UserInformationCubit>(std::move(dependencies));
    }

    void store(const QByteArray& document) {
        auto written = test::runTask(m_storage->write(UserInformationCubit::storageKey, document));
        ASSERT_TRUE(written && *written);
    }

    // Lets the detached writes of the holder reach the storage.
    void settle() { test::runTask(m_storage->write(QStringLiteral("barrier"), "0")); }

    static QCoro::Task<void> countStop(int* stops, test::Gate<>* held) {
        ++*stops;
        if (held) {
            co_await held->wait();
        }
    }

    // Signs in again as the sign-in page does, with the sample session.
    void signIn(UserInformationCubit& cubit) {
        const UserInformationDefinedState session = sampleSession();
        auto configured = test::runTask(cubit.configureUserInformation(
            session.user, session.branch, session.printerGroups, session.notes, session.config, session.courseAliases,
            session.categoriesKds, session.categories, session.areas));
        ASSERT_TRUE(configured && *configured);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<SqlitePersistedStateStorage> m_storage;
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
    std::shared_ptr<test::ScriptedAuthRepository> m_repository = std::make_shared<test::ScriptedAuthRepository>();
    UserInformationCubit::BeforeLogoutHook m_beforeLogout;
    int m_socketStops = 0;
    // While set, stopping the realtime client waits for it.
    test::Gate<>* m_stopHeld = nullptr;
};

TEST_F(UserInformationCubitTest, NothingStoredStartsSignedOutWithoutFlag) {
    const auto cubit = makeCubit();
    EXPECT_EQ(cubit->state(), UserInformationState(UserInformationNotDefinedState{}));
}

TEST_F(UserInformationCubitTest, StoredSessionIsRestored) {
    store(sampleSession().toJson());
    const auto cubit = makeCubit();
    EXPECT_EQ(cubit->state(), UserInformationState(sampleSession()));
}

struct RestoreCase {
    const char* name;
    std::function<QByteArray(const QByteArray&)> edit;
    bool restores;
};

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionRestore : public UserInformationCubitTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SessionRestore, RestoresOnlyWholeSessions) {
    store(GetParam().edit(sampleSession().toJson()));
    const auto cubit = makeCubit();
    EXPECT_EQ(cubit->isSignedIn(), GetParam().restores);
    if (!GetParam().restores) {
        EXPECT_EQ(cubit->state(), UserInformationState(UserInformationNotDefinedState{}));
    }
}

QByteArray zone(const QByteArray& document, const QString& name) {
    QByteArray edited = document;
    return edited.replace("\"timezone\":\"Australia/Melbourne\"", "\"timezone\":\"" + name.toUtf8() + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Documents, SessionRestore,
    ::testing::Values(
        RestoreCase{"Whole", [](const QByteArray& d) { return d; }, true},
        RestoreCase{"ZoneInOtherCase", [](const QByteArray& d) { return zone(d, "australia/melbourne"); }, true},
        RestoreCase{"UnknownZoneWithoutBranch",
                    [](const QByteArray& d) { return withKey(zone(d, "Mars/Olympus"), "branch", "null"); }, true},
        RestoreCase{"NoUser", [](const QByteArray& d) { return withKey(d, "user", ""); }, false},
        RestoreCase{"UserNotAMap", [](const QByteArray& d) { return withKey(d, "user", "\"anna\""); }, false},
        RestoreCase{"NoteIsANumber", [](const QByteArray& d) { return withKey(d, "notes", "[{\"id\":1},7]"); }, false},
        RestoreCase{"CategoriesNotAList", [](const QByteArray& d) { return withKey(d, "categories", "{}"); }, false},
        RestoreCase{"ConfigMissingAFlag",
                    [](const QByteArray& d) { return withKey(d, "config", "{\"is_env_fine_dining\":true}"); }, false},
        RestoreCase{"NoPrinterGroups", [](const QByteArray& d) { return withKey(d, "printer_groups", ""); }, true},
        RestoreCase{"EmptyMap", [](const QByteArray&) { return QByteArray("{}"); }, false},
        RestoreCase{"NotAMap", [](const QByteArray&) { return QByteArray("[1,2]"); }, false}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

TEST_F(UserInformationCubitTest, MissingPrinterGroupsRestoreAsEmptyList) {
    store(withKey(sampleSession().toJson(), "printer_groups", ""));
    const auto cubit = makeCubit();
    const UserInformationState state = cubit->state();
    ASSERT_TRUE(definedSession(state));
    EXPECT_TRUE(definedSession(state)->printerGroups.isEmpty());
    EXPECT_EQ(definedSession(state)->notes, sampleSession().notes);
}

TEST(UserInformationFromJson, BadDocumentsRaiseTheirError) {
    EXPECT_THROW(readBack(withKey(sampleSession().toJson(), "user", "")), ModelReadError);
}

// A branch zone the database does not know signs in (its times show in the default zone),
// so it must come back after a restart the same way: signed in, the stored session kept.
TEST_F(UserInformationCubitTest, ABranchZoneTheDatabaseDoesNotKnowRestoresSignedIn) {
    for (const QString& name : {QStringLiteral(""), QStringLiteral("Mars/Olympus")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray document = zone(sampleSession().toJson(), name);
        store(document);
        const auto cubit = makeCubit();
        const UserInformationState state = cubit->state();
        const UserInformationDefinedState* restored = definedSession(state);
        ASSERT_TRUE(restored);
        ASSERT_TRUE(restored->branch);
        EXPECT_EQ(restored->branch->timezone, name);
        EXPECT_EQ(
            DateExtension::convertUtcToBranchtz(DateTime::utc(2024, 7, 1), restored->branch->timezone).zone().id(),
            QByteArray(DateExtension::kDefaultBranchTimeZone));
        settle();
        EXPECT_EQ(m_storage->read(UserInformationCubit::storageKey), document);
    }
}

// --- getUserData --------------------------------------------------------------------------

TEST_F(UserInformationCubitTest, GetUserDataFollowsTheSignedInFlag) {
    store(sampleSession().toJson());
    const auto cubit = makeCubit();
    int announced = 0;
    const Subscription subscription = cubit->listen([&](const UserInformationState&) { ++announced; });

    m_preferences->seed("isLoggedIn", true);
    cubit->getUserData();
    EXPECT_EQ(announced, 1);  // the restored session, told again
    EXPECT_TRUE(cubit->isSignedIn());

    m_preferences->seed("isLoggedIn", false);
    cubit->getUserData();
    EXPECT_EQ(cubit->state(), UserInformationState(UserInformationNotDefinedState{}));
}

TEST_F(UserInformationCubitTest, GetUserDataWithoutFlagSignsOut) {
    store(sampleSession().toJson());
    const auto cubit = makeCubit();
    cubit->getUserData();
    EXPECT_FALSE(cubit->isSignedIn());
    // A flag stored as another kind is no flag.
    store(sampleSession().toJson());
    const auto again = makeCubit();
    m_preferences->seed("isLoggedIn", QStringLiteral("true"));
    again->getUserData();
    EXPECT_FALSE(again->isSignedIn());
}

// --- configureUserInformation ---------------------------------------------------------------

TEST_F(UserInformationCubitTest, ConfigureStoresFlagEmitsSessionAndPersistsIt) {
    const auto cubit = makeCubit();
    UserInformationDefinedState expected = sampleSession();
    UserEntity typed = expected.user;
    typed.deviceName = QStringLiteral("KDS-1");
    typed.password = QStringLiteral("secret");

    auto configured = test::runTask(cubit->configureUserInformation(
        typed, expected.branch, expected.printerGroups, expected.notes, expected.config, expected.courseAliases,
        expected.categoriesKds, expected.categories, expected.areas));
    ASSERT_TRUE(configured && *configured);

    EXPECT_EQ(m_preferences->getValue<bool>("isLoggedIn"), true);
    expected.tables = {};
    EXPECT_EQ(cubit->state(), UserInformationState(expected));

    settle();
    m_storage = test::openStateStorage(m_folder);  // a new run reads the file again
    const auto restarted = makeCubit();
    EXPECT_EQ(restarted->state(), UserInformationState(expected));
}

TEST_F(UserInformationCubitTest, ConfigureWithRefusedFlagWriteEmitsNothing) {
    const auto cubit = makeCubit();
    m_preferences->setFailWrites(true);
    const UserInformationDefinedState session = sampleSession();
    auto configured =
        test::runTask(cubit->configureUserInformation(session.user, session.branch, {}, {}, {}, {}, {}, {}, {}));
    ASSERT_TRUE(configured);
    EXPECT_FALSE(configured->has_value());
    EXPECT_FALSE(cubit->isSignedIn());
}

// --- logOut ----------------------------------------------------------------------------------

TEST_F(UserInformationCubitTest, ExpiredLogoutSavesFirstThenSignsOutWithFlag) {
    std::optional<UserInformationDefinedState> saved;
    int socketStopsWhenSaved = -1;
    m_beforeLogout = [&](UserInformationDefinedState session) -> QCoro::Task<void> {
        saved = std::move(session);
        socketStopsWhenSaved = m_socketStops;
        return []() -> QCoro::Task<void> { co_return; }();
    };
    store(sampleSession().toJson());
    const auto cubit = makeCubit();

    test::runTask(cubit->logOut(true));

    EXPECT_EQ(saved, sampleSession());
    EXPECT_EQ(socketStopsWhenSaved, 0);
    EXPECT_EQ(m_repository->logoutCalls, 1);
    EXPECT_EQ(m_socketStops, 1);
    EXPECT_EQ(cubit->state(), UserInformationState(UserInformationNotDefinedState{true}));
    EXPECT_TRUE(cubit->isRefreshTokenExpired());

    settle();
    m_storage = test::openStateStorage(m_folder);
    EXPECT_FALSE(makeCubit()->isSignedIn());
}

TEST_F(UserInformationCubitTest, OrdinaryLogoutCarriesFalseFlag) {
    store(sampleSession().toJson());
    const auto cubit = makeCubit();
    test::runTask(cubit->logOut());
    EXPECT_EQ(cubit->state(), UserInformationState(UserInformationNotDefinedState{false}));
}

TEST_F(UserInformationCubitTest, FailingHookDoesNotStopLogout) {
    m_beforeLogout = [](UserInformationDefinedState) -> QCoro::Task<void> { throw std::runtime_error("disk full"); };
    store(sampleSession().toJson());
    const auto cubit = makeCubit();
    test::runTask(cubit->logOut());
    EXPECT_FALSE(cubit->isSignedIn());
}

TEST_F(UserInformationCubitTest, FailedLogoutKeepsTheSession) {
    int hookRuns = 0;
    m_beforeLogout = [&](UserInformationDefinedState) -> QCoro::Task<void> {
        ++hookRuns;
        return []() -> QCoro::Task<void> { co_return; }();
    };
    m_repository->logoutResult = std::unexpected(Failure::unknown(QStringLiteral("socket would not stop")));
    store(sampleSession().toJson());
    const auto cubit = makeCubit();

    test::runTask(cubit->logOut());

    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(cubit->state(), UserInformationState(sampleSession()));
    EXPECT_EQ(m_socketStops, 0);
    settle();
    EXPECT_TRUE(makeCubit()->isSignedIn());
}

// An expiry is heard once for each call the server refused, and the board's three fetches
// are refused together: three logouts at once. Each save before a logout waits its turn, so
// a logout of its own for each would end, long after the first, whatever session stands
// then: the one signed in after the expired-session dialog.
TEST_F(UserInformationCubitTest, AnExpiryHeardThriceEndsTheSessionOnceAndTheNextSessionStays) {
    std::vector<std::unique_ptr<test::Gate<>>> saves;
    m_beforeLogout = [&](UserInformationDefinedState) -> QCoro::Task<void> {
        saves.push_back(std::make_unique<test::Gate<>>());
        return [](test::Gate<>* save) -> QCoro::Task<void> { co_await save->wait(); }(saves.back().get());
    };
    store(sampleSession().toJson());
    const auto cubit = makeCubit();

    auto first = cubit->logOut(true);
    auto second = cubit->logOut(true);
    auto third = cubit->logOut(true);
    ASSERT_EQ(saves.size(), 1U);
    saves.front()->open();
    test::runTask(std::move(first));
    EXPECT_EQ(cubit->state(), UserInformationState(UserInformationNotDefinedState{true}));

    signIn(*cubit);
    for (const auto& save : saves) {
        save->open();
    }
    test::runTask(std::move(second));
    test::runTask(std::move(third));

    EXPECT_EQ(saves.size(), 1U);
    EXPECT_EQ(m_repository->logoutCalls, 1);
    EXPECT_EQ(m_socketStops, 1);
    EXPECT_TRUE(cubit->isSignedIn());
    settle();
    m_storage = test::openStateStorage(m_folder);
    EXPECT_TRUE(makeCubit()->isSignedIn());
}

// A logout asked for while signed out (a call refused late) that a sign-in overtakes leaves
// the new session: its stored document, its state.
TEST_F(UserInformationCubitTest, ALogoutThatASignInOvertakesLeavesTheNewSessionAlone) {
    test::Gate<> stopping;
    m_stopHeld = &stopping;
    const auto cubit = makeCubit();

    auto late = cubit->logOut(true);
    EXPECT_EQ(m_socketStops, 1);
    m_stopHeld = nullptr;
    signIn(*cubit);
    stopping.open();
    test::runTask(std::move(late));

    EXPECT_TRUE(cubit->isSignedIn());
    EXPECT_FALSE(cubit->isRefreshTokenExpired());
    settle();
    m_storage = test::openStateStorage(m_folder);
    EXPECT_TRUE(makeCubit()->isSignedIn());
}

// A logout asked of a session signed in while a late one was under way is not that late
// one's: once the late one has stopped, it ends the new session as asked.
TEST_F(UserInformationCubitTest, ALogoutAskedOfASessionSignedInDuringALateOneStillEndsIt) {
    test::Gate<> stopping;
    m_stopHeld = &stopping;
    const auto cubit = makeCubit();

    auto late = cubit->logOut(true);
    m_stopHeld = nullptr;
    signIn(*cubit);
    auto asked = cubit->logOut();
    EXPECT_EQ(m_repository->logoutCalls, 1);
    stopping.open();
    test::runTask(std::move(late));
    test::runTask(std::move(asked));

    EXPECT_EQ(m_repository->logoutCalls, 2);
    EXPECT_EQ(cubit->state(), UserInformationState(UserInformationNotDefinedState{false}));
    settle();
    m_storage = test::openStateStorage(m_folder);
    EXPECT_FALSE(makeCubit()->isSignedIn());
}

TEST_F(UserInformationCubitTest, LogoutWhileSignedOutSkipsTheHook) {
    int hookRuns = 0;
    m_beforeLogout = [&](UserInformationDefinedState) -> QCoro::Task<void> {
        ++hookRuns;
        return []() -> QCoro::Task<void> { co_return; }();
    };
    const auto cubit = makeCubit();
    test::runTask(cubit->logOut());
    EXPECT_EQ(hookRuns, 0);
    EXPECT_EQ(m_repository->logoutCalls, 1);
}

}  // namespace
}  // namespace kds
