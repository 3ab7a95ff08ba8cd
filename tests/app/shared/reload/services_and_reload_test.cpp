// The services list over the local back office's "service" route, and the data reload
// that replaces the session, the branch selection and the services.

#include "app/core/services/api_service_fixture.h"
#include "app/shared/session/session_test_support.h"
#include "support/gate.h"

#include "core/state/detached.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/reload_data.h"
#include "shared/data/datasources/service_remote_data_source.h"
#include "shared/data/models/login_data_model.h"
#include "shared/data/repositories/service_repository_impl.h"
#include "shared/domain/usecases/get_services.h"
#include "shared/presentation/bloc/data_reload_cubit.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/service_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kds {
namespace {

using backoffice::FaultScript;
using backoffice::HttpAnswer;

const QByteArray kServices = R"({"ordinal":[3,1],"1":{"id":1,"name":"Dine In","ordinal":2,"active":1},)"
                             R"("3":{"id":"3","name":"Take Away","ordinal":1,"active":true},"9":[1]})";

QString serviceState(const ServiceState& state) {
    return std::visit(
        [](const auto& s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ServiceInitial>) {
                return QStringLiteral("initial");
            } else if constexpr (std::is_same_v<S, ServiceLoading>) {
                return QStringLiteral("loading");
            } else if constexpr (std::is_same_v<S, ServiceLoaded>) {
                QStringList names;
                for (const ServiceEntity& service : s.services) {
                    names.append(service.name);
                }
                return QStringLiteral("loaded[%1]").arg(names.join(u','));
            } else {
                return QStringLiteral("error: ") + s.message;
            }
        },
        state);
}

QString reloadState(const DataReloadState& state) {
    return std::visit(
        [](const auto& s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, DataReloadInitial>) {
                return QStringLiteral("initial");
            } else if constexpr (std::is_same_v<S, DataReloadInProgress>) {
                return QStringLiteral("in progress");
            } else if constexpr (std::is_same_v<S, DataReloadSuccess>) {
                return QStringLiteral("success");
            } else {
                return QStringLiteral("failure: ") + s.message;
            }
        },
        state);
}

class ServicesTest : public test::ApiServiceTest {
protected:
    void SetUp() override {
        ApiServiceTest::SetUp();
        m_sharedApi = std::shared_ptr<APIService>(makeService(m_environment));
        APIService::setInstance(m_sharedApi);
        answerServices(HttpAnswer::success(kServices));
        m_backOffice.routes().add("GET", "ping",
                                  [](const backoffice::RecordedRequest&) { return HttpAnswer::success("null"); });
        m_services = std::make_shared<ServiceCubit>(std::make_shared<GetServices>(
            std::make_shared<ServiceRepositoryImpl>(std::make_shared<ServiceRemoteDataSourceImpl>(), m_preferences)));
        m_serviceStates = m_services->listen([this](const ServiceState& s) { m_serviceLog.append(serviceState(s)); });
    }
    void TearDown() override { APIService::setInstance(nullptr); }

    void answerServices(HttpAnswer answer) {
        m_backOffice.routes().add("GET", "service", [answer](const backoffice::RecordedRequest&) { return answer; });
    }
    [[nodiscard]] qsizetype serviceRequests() const { return m_backOffice.requestsTo("service").size(); }

    void fetch(bool force = false) { test::runTask(m_services->fetchServices(force)); }

    std::shared_ptr<APIService> m_sharedApi;
    std::shared_ptr<ServiceCubit> m_services;
    Subscription m_serviceStates;
    QStringList m_serviceLog;
};

TEST_F(ServicesTest, FetchedOnceInOrdinalOrderAndAgainWhenForced) {
    fetch();
    EXPECT_EQ(m_serviceLog, (QStringList{"loading", "loaded[Take Away,Dine In]"}));
    ASSERT_EQ(m_services->services().size(), 2);
    EXPECT_EQ(m_services->services()[0].id, 3);
    EXPECT_EQ(m_services->services()[1].active, 1);
    // The stored access token goes out as bearer.
    EXPECT_EQ(m_backOffice.requestsTo("service")[0].header("authorization"), QByteArray("Bearer at-stale"));

    fetch();
    EXPECT_EQ(serviceRequests(), 1);

    answerServices(HttpAnswer::success(R"({"2":{"id":2,"name":"Delivery"}})"));
    fetch(true);
    EXPECT_EQ(serviceRequests(), 2);
    EXPECT_EQ(m_serviceLog.mid(2), (QStringList{"loading", "loaded[Delivery]"}));
}

TEST_F(ServicesTest, AnswersEndInLoadedOrError) {
    const struct {
        const char* name;
        std::optional<HttpAnswer> answer;
        std::optional<FaultScript> script;
        QString state;
    } cases[] = {
        {"null result", HttpAnswer::success("null"), std::nullopt, "loaded[]"},
        {"result a list", HttpAnswer::success("[1,2]"), std::nullopt, "error: The services \"result\" is not a map"},
        {"body a list", HttpAnswer::json(200, "[1]"), std::nullopt, "error: The services answer is not a map"},
        {"no body", HttpAnswer::json(204, ""), std::nullopt,
         "error: Failed to fetch services, invalid response status code: 204"},
        {"server error", std::nullopt, FaultScript::answer(500, R"({"status":"ERROR","message":"down"})"), ""},
        {"no answer", std::nullopt, FaultScript::dropConnection(), ""},
    };
    for (const auto& c : cases) {
        m_backOffice.clearScripts();
        if (c.answer) {
            answerServices(*c.answer);
        }
        if (c.script) {
            m_backOffice.script("GET", "service", *c.script);
        }
        fetch(true);
        const QString state = serviceState(m_services->state());
        if (c.state.isEmpty()) {
            EXPECT_TRUE(state.startsWith(QStringLiteral("error: "))) << c.name << ": " << state.toStdString();
        } else {
            EXPECT_EQ(state, c.state) << c.name;
        }
    }
}

// A call that cancels the "service" call in flight, as a later call naming it does.
QCoro::Task<void> pingCancellingServices(std::shared_ptr<APIService> api, bool* done) {
    ApiRequestOptions options;
    options.shouldBeCancelledEndpoint = QStringLiteral("service");
    auto response = co_await api->request(QStringLiteral("ping"), APIMethodType::get, std::move(options));
    *done = response.has_value();
}

TEST_F(ServicesTest, CancelledFetchReportsTheMissingStatus) {
    m_backOffice.script("GET", "service", FaultScript::holdUntilReleased());
    runDetached(m_services->fetchServices(), QStringLiteral("fetch"));
    ASSERT_TRUE(test::spinUntil([&] { return m_backOffice.heldCount("service") == 1; }));

    bool pinged = false;
    runDetached(pingCancellingServices(m_sharedApi, &pinged), QStringLiteral("ping"));
    ASSERT_TRUE(test::spinUntil([&] { return !m_services->isLoading(); }));
    EXPECT_EQ(serviceState(m_services->state()),
              QStringLiteral("error: Failed to fetch services, invalid response status code: null"));
    EXPECT_TRUE(test::spinUntil([&] { return pinged; }));
}

// A repository that throws what it should have mapped: the holder still ends in an error.
class ThrowingServiceRepository final : public ServiceRepository {
public:
    QCoro::Task<Result<QList<ServiceEntity>>> getServices() override { throw std::runtime_error("unexpected payload"); }
};

TEST(ServiceCubit, ThrowingFetchEndsInError) {
    ServiceCubit cubit(std::make_shared<GetServices>(std::make_shared<ThrowingServiceRepository>()));
    test::runTask(cubit.fetchServices());
    EXPECT_EQ(cubit.state(), ServiceState(ServiceError{QStringLiteral("unexpected payload")}));
}

// --- Data reload ----------------------------------------------------------------------------

class DataReloadTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        UserInformationCubit::Dependencies dependencies;
        dependencies.authLogout = std::make_shared<AuthLogout>(m_auth);
        dependencies.preferences = m_preferences;
        dependencies.storage = test::openStateStorage(m_folder);
        dependencies.stopSocket = [this] { return stopSocket(m_stopHeld); };
        m_session = std::make_shared<UserInformationCubit>(std::move(dependencies));
        m_reload = std::make_shared<DataReloadCubit>(std::make_shared<ReloadData>(m_auth), m_session, m_branch,
                                                     m_services, [this] { return m_offline; });
        m_reloadStates = m_reload->listen([this](const DataReloadState& s) { m_reloadLog.append(reloadState(s)); });
    }

    void signIn() {
        const UserInformationDefinedState session = test::sampleSession();
        auto configured = test::runTask(m_session->configureUserInformation(
            session.user, session.branch, session.printerGroups, session.notes, session.config, session.courseAliases,
            session.categoriesKds, session.categories, session.areas));
        ASSERT_TRUE(configured && *configured);
    }

    // What the server gives on reload: branch 3 renamed, one note.
    static LoginDataEntity reloaded() {
        LoginDataEntity data;
        const UserInformationDefinedState session = test::sampleSession();
        data.user = session.user;
        data.branch = test::branchRecord(QStringLiteral("3"), QStringLiteral("Australia/Melbourne"),
                                         QStringLiteral("Harbour Renamed"));
        data.notes = {session.notes[0]};
        data.config = session.config;
        return data;
    }

    static QCoro::Task<void> stopSocket(test::Gate<>* held) {
        if (held) {
            co_await held->wait();
        }
    }

    void startReload() { runDetached(m_reload->reload(), QStringLiteral("reload")); }
    bool settled() {
        return test::spinUntil([&] { return !m_reload->isReloading(); });
    }

    QTemporaryDir m_folder;
    std::shared_ptr<test::ScriptedAuthRepository> m_auth = std::make_shared<test::ScriptedAuthRepository>();
    std::shared_ptr<UserInformationCubit> m_session;
    std::shared_ptr<SelectedBranchCubit> m_branch = std::make_shared<SelectedBranchCubit>();
    std::shared_ptr<DataReloadCubit> m_reload;
    Subscription m_reloadStates;
    QStringList m_reloadLog;
    bool m_offline = false;
    // While set, the logout's stop of the realtime client waits for it.
    test::Gate<>* m_stopHeld = nullptr;
};

TEST_F(DataReloadTest, OfflineDoesNothingSignedOutFails) {
    m_offline = true;
    startReload();
    EXPECT_TRUE(m_reloadLog.isEmpty());
    m_offline = false;
    startReload();
    EXPECT_EQ(m_reloadLog, (QStringList{"failure: You are not logged in"}));
    EXPECT_TRUE(m_auth->reloadUserNames.isEmpty());
}

TEST_F(DataReloadTest, SuccessReplacesSessionBranchAndServices) {
    signIn();
    fetch();
    ASSERT_EQ(serviceRequests(), 1);

    startReload();
    EXPECT_EQ(m_reloadLog, (QStringList{"in progress"}));
    startReload();  // one reload at a time
    EXPECT_EQ(m_auth->reloadUserNames, (QStringList{"Anna"}));

    m_auth->reloadGate.open(reloaded());
    ASSERT_TRUE(settled());

    EXPECT_EQ(m_reloadLog, (QStringList{"in progress", "success"}));
    EXPECT_EQ(serviceRequests(), 2);
    EXPECT_EQ(m_serviceLog.mid(2), (QStringList{"loading", "loaded[Take Away,Dine In]"}));
    EXPECT_EQ(m_branch->branchName(), QStringLiteral("Harbour Renamed"));
    const UserInformationState session = m_session->state();
    ASSERT_TRUE(definedSession(session));
    EXPECT_EQ(definedSession(session)->branch, reloaded().branch);
    EXPECT_EQ(definedSession(session)->notes.size(), 1);
    EXPECT_TRUE(definedSession(session)->categories.isEmpty());
}

TEST_F(DataReloadTest, FailedServicesStillCountAsReloaded) {
    signIn();
    m_backOffice.script("GET", "service", FaultScript::answer(500, R"({"status":"ERROR","message":"down"})"));
    startReload();
    m_auth->reloadGate.open(reloaded());
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_reloadLog.last(), QStringLiteral("success"));
    EXPECT_TRUE(std::holds_alternative<ServiceError>(m_services->state()));
}

TEST_F(DataReloadTest, FailureKeepsSessionBranchAndServices) {
    signIn();
    startReload();
    m_auth->reloadGate.open(std::unexpected(Failure::unknown(QStringLiteral("Missing session tokens"))));
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_reloadLog, (QStringList{"in progress", "failure: Missing session tokens"}));
    EXPECT_EQ(m_session->state(), UserInformationState(test::sampleSession()));
    EXPECT_FALSE(m_branch->hasBranch());
    EXPECT_EQ(serviceRequests(), 0);
}

TEST_F(DataReloadTest, ThrowingReloadEndsInFailureNotInProgress) {
    signIn();
    startReload();
    m_auth->reloadGate.fail(std::runtime_error("reference data unreadable"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_reloadLog, (QStringList{"in progress", "failure: reference data unreadable"}));

    // And the next reload runs again.
    m_auth->reloadGate.reset();
    startReload();
    m_auth->reloadGate.open(reloaded());
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_reloadLog.last(), QStringLiteral("success"));
}

// A reload whose answer lands while the cook is logging out sets up the session being ended,
// not a new one: the logout goes on to the signed-out state.
TEST_F(DataReloadTest, AReloadThatLandsDuringALogoutLeavesTheDeviceSignedOut) {
    signIn();
    startReload();
    test::Gate<> stopping;
    m_stopHeld = &stopping;
    auto loggingOut = m_session->logOut();
    m_auth->reloadGate.open(reloaded());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(test::spinUntil([&] {
        const UserInformationState session = m_session->state();
        return definedSession(session) && definedSession(session)->branch == reloaded().branch;
    }));

    stopping.open();
    test::runTask(std::move(loggingOut));

    EXPECT_EQ(m_session->state(), UserInformationState(UserInformationNotDefinedState{false}));
}

// --- Reload against the back office's own sign-in and reference routes -----------------------

class BackOfficeReloadTest : public test::ApiServiceTest {
protected:
    void SetUp() override {
        ApiServiceTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_sharedApi = std::shared_ptr<APIService>(makeService(m_environment));
        APIService::setInstance(m_sharedApi);
    }
    void TearDown() override { APIService::setInstance(nullptr); }

    QTemporaryDir m_folder;
    std::shared_ptr<APIService> m_sharedApi;
};

TEST_F(BackOfficeReloadTest, ReloadFetchesTheBranchAndItsServices) {
    auto repository = std::make_shared<AuthRepositoryImpl>(
        std::make_shared<AuthRemoteDataSourceImpl>(m_sharedApi), nullptr, m_preferences,
        []() -> QCoro::Task<void> { return []() -> QCoro::Task<void> { co_return; }(); });
    UserInformationCubit::Dependencies dependencies;
    dependencies.authLogout = std::make_shared<AuthLogout>(repository);
    dependencies.preferences = m_preferences;
    dependencies.storage = test::openStateStorage(m_folder);
    dependencies.stopSocket = []() -> QCoro::Task<void> { return []() -> QCoro::Task<void> { co_return; }(); };
    auto session = std::make_shared<UserInformationCubit>(std::move(dependencies));
    const UserInformationDefinedState signedIn = test::sampleSession();
    ASSERT_TRUE(
        test::runTask(session->configureUserInformation(signedIn.user, signedIn.branch, {}, {}, {}, {}, {}, {}, {}))
            ->has_value());
    auto services = std::make_shared<ServiceCubit>(std::make_shared<GetServices>(
        std::make_shared<ServiceRepositoryImpl>(std::make_shared<ServiceRemoteDataSourceImpl>(), m_preferences)));
    auto branch = std::make_shared<SelectedBranchCubit>();
    DataReloadCubit reload(std::make_shared<ReloadData>(repository), session, branch, services, [] { return false; });

    test::runTask(reload.reload());
    ASSERT_TRUE(test::spinUntil([&] { return !services->isLoading(); }));

    EXPECT_EQ(reload.state(), DataReloadState(DataReloadSuccess{}));
    EXPECT_TRUE(branch->hasBranch());
    EXPECT_FALSE(services->services().isEmpty());
    ASSERT_TRUE(test::spinUntil([&] {
        const UserInformationState state = session->state();
        return definedSession(state) && definedSession(state)->branch == branch->branch();
    }));
    EXPECT_EQ(m_backOffice.requestsTo("service").size(), 1);
}

TEST_F(BackOfficeReloadTest, UnreadableServicesAnswerEndsInErrorNotLoading) {
    m_backOffice.script("GET", "service", FaultScript::answer(200, R"({"status":"SUCCESS","result":7})"));
    ServiceCubit services(std::make_shared<GetServices>(
        std::make_shared<ServiceRepositoryImpl>(std::make_shared<ServiceRemoteDataSourceImpl>(), m_preferences)));
    test::runTask(services.fetchServices());
    EXPECT_EQ(serviceState(services.state()), QStringLiteral("error: The services \"result\" is not a map"));
}

}  // namespace
}  // namespace kds
