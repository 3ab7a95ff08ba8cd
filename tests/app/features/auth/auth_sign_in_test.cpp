// Sign-in over real loopback HTTP to the in-process back office: the data source and the
// repository together, as the sign-in state machine uses them. The back office runs the
// test's own accounts; its time-outs run on a fake scheduler that never fires.

#include "auth_test_support.h"

#include "app/core/services/api_service_fixture.h"
#include "core/extensions/date_extension.h"
#include "core/json/json.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/auth_check_branches.h"
#include "features/auth/domain/usecases/auth_login.h"
#include "features/auth/presentation/bloc/auth_login_bloc.h"

#include "back_office.h"
#include "reference_data_routes.h"
#include "signin_routes.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace kds::test {
namespace {

using backoffice::FaultScript;

// Used by the accounts and by the tests. Some tests spell the values out again: the expected Basic
// header is built from "line.cook:pan-fry-9", and the wrong-password test uses "pan-fry-8" and
// searches for "pan-fry". Change them together.
constexpr const char* kSoloUser = "line.cook";
constexpr const char* kSoloPassword = "pan-fry-9";
constexpr const char* kMultiUser = "ops.lead";
constexpr const char* kMultiPassword = "two-sites-4";

// Two sample branches (12 and 14) and one whose zone name no zone database knows (99).
backoffice::SignInFixture testAccounts() {
    backoffice::SignInFixture fixture;
    fixture.branches = backoffice::sampleBranches();
    fixture.branches.append(backoffice::SampleBranch{99, 3, QStringLiteral("Harbourside Hospitality Pty Ltd"),
                                                     QStringLiteral("Moon Base Diner"), QStringLiteral("Nowhere"),
                                                     QStringLiteral("Mars/Olympus")});
    // The number of branch ids decides the road a first step takes: one id signs in at once, two
    // give a list to choose from. Branch 99 is there both ways, alone for night.shift and as a
    // choice for roamer.
    fixture.accounts = {
        {QString::fromLatin1(kSoloUser), QString::fromLatin1(kSoloPassword), {12}},
        {QString::fromLatin1(kMultiUser), QString::fromLatin1(kMultiPassword), {12, 14}},
        {QStringLiteral("night.shift"), QStringLiteral("late-7"), {99}},
        {QStringLiteral("roamer"), QStringLiteral("far-3"), {14, 99}},
    };
    return fixture;
}

// The nine reference-data endpoints a sign-in fetches.
QStringList preloadPaths() {
    // Built from the back office's own list, less the one path a sign-in does not fetch. The tests
    // that expect nine requests depend on the length of what is left.
    QStringList paths = backoffice::referenceDataPaths();
    paths.removeAll(QStringLiteral("service"));
    return paths;
}

// A port nothing listens on: taken, then given back.
quint16 closedPort() {
    QTcpServer server;
    // Port 0 lets the system pick a free port. Should even that fail, the fallback is port 1.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 1;
    }
    // Read before close, because a server that no longer listens reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Keeps the outcome of a task that the test lets run while it looks at the back office.
template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> outcome) {
    // Both parameters are taken by value so that they live in the coroutine's frame. The outcome
    // is shared with the test, so it stays valid whichever of the two ends first.
    try {
        auto value = co_await task;
        outcome->emplace(std::move(value));
    } catch (const std::exception& error) {
        // Nobody awaits the outer task, so an exception left in it would go unseen and the test
        // would only notice an outcome that never comes.
        ADD_FAILURE() << "task threw: " << error.what();
    }
}

// Runs the real API service, data source and repository against a back office in the same process.
// pointAt replaces those three objects, while the preferences, the encryptor and the device id
// stay, so what one sign-in stored is still there after the stack is pointed elsewhere.
class AuthSignInTest : public ::testing::Test {
public:  // the case tables reach in
    void SetUp() override {
        // Listening comes first, since the base URL handed to pointAt needs the port. The
        // assertion ends the set-up here if no port could be opened.
        ASSERT_TRUE(m_backOffice.listen());
        backoffice::addSignInRoutes(m_backOffice.routes(), m_backOffice.auth(), testAccounts());
        pointAt(m_backOffice.baseUrl().toString());
    }

    // Builds the whole stack over a back office at baseUrl.
    void pointAt(const QString& baseUrl) {
        // The order matters: the environment goes into the API service, the service into the data
        // source and the data source into the repository. A second call builds new ones and drops
        // the fixture's hold on the old.
        auto environment = std::make_shared<AppEnvironment>();
        environment->load({
            {QStringLiteral("PRODUCTION_URL"), baseUrl},
            {QStringLiteral("PRODUCTION_WEBSOCKET_URL"), QStringLiteral("ws://127.0.0.1:1/app")},
            {QStringLiteral("DEVICE_APP"), QStringLiteral("kds-app")},
            {QStringLiteral("DEVICE_TYPE"), QStringLiteral("kitchen")},
        });
        APIService::Dependencies dependencies;
        dependencies.scheduler = m_scheduler;
        dependencies.environment = environment;
        dependencies.preferences = m_preferences;
        dependencies.deviceIdService = [this] { return m_deviceId; };
        // Handed over as a plain address. m_status is declared before m_api and so is destroyed
        // after it.
        dependencies.connectionStatus = &m_status;
        dependencies.navigatorContext = [] { return nullptr; };
        // Does nothing, so an expired session cannot change the preferences through this hook;
        // what a test finds stored was not altered from here.
        dependencies.logOutExpiredSession = [] {};
        m_api = std::make_shared<APIService>(std::move(dependencies));
        m_remote = std::make_shared<AuthRemoteDataSourceImpl>(m_api);
        // Keeps a pointer to the fixture, so the repository must not be used after the fixture is
        // gone. It lets the logout test count how often the socket was stopped.
        m_repository =
            std::make_shared<AuthRepositoryImpl>(m_remote, m_encryptor, m_preferences, [this] { return stopSocket(); });
    }

    // The back office goes on running but receives nothing, because the new stack talks to another
    // port. Stored preferences are kept.
    void pointAtClosedPort() { pointAt(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())); }

    // Uses the encryptor the repository was built with, since the repository takes passwords only
    // in that form. If encryption fails the test is marked as failed and goes on with an empty
    // string.
    QString encrypted(const QString& password) {
        auto form = finished(m_encryptor->encryptPassword(password));
        EXPECT_TRUE(form.has_value());
        return form.value_or(QString());
    }

    // The sign-in call that names no branch. Success has two shapes, login data or a list of
    // branches, so callers check which one they got before reading it.
    Result<SignInAnswer> firstStep(const QString& userName, const QString& password) {
        return finished(m_repository->handleMultiBranchLogin(userName, encrypted(password)));
    }

    // The sign-in at a chosen branch. It sends the credentials again and does not depend on a
    // first step having been made.
    Result<LoginDataEntity> branchSignIn(const QString& userName, const QString& password, qint64 branchId) {
        return finished(m_repository->login(userName, encrypted(password), branchId));
    }

    Result<SignInAnswer> soloSignIn() {
        return firstStep(QString::fromLatin1(kSoloUser), QString::fromLatin1(kSoloPassword));
    }

    // Reads the preferences directly and not through the repository, so it shows what was really
    // written. An empty optional means the key is absent, which is how the tests tell a forgotten
    // token from a stored one.
    [[nodiscard]] std::optional<QString> stored(const char* key) const {
        return m_preferences->getValue<QString>(QString::fromLatin1(key));
    }

    // Counts the requests received since the start or the last clearRequests. One complete preload
    // gives 9; a fetch sent twice would show up as 10.
    [[nodiscard]] int preloadRequestCount() const {
        int count = 0;
        for (const QString& path : preloadPaths()) {
            count += static_cast<int>(m_backOffice.requestsTo(path, "GET").size());
        }
        return count;
    }

    QCoro::Task<void> stopSocket() {
        ++m_socketStops;
        co_return;
    }

    backoffice::BackOffice m_backOffice;
    std::shared_ptr<FakeScheduler> m_scheduler = std::make_shared<FakeScheduler>();
    std::shared_ptr<FakePreferences> m_preferences = std::make_shared<FakePreferences>();
    // Initialised from m_preferences and so declared after it: members are initialised in the
    // order of their declaration.
    std::shared_ptr<DeviceIdService> m_deviceId =
        std::make_shared<FixedDeviceIdService>(m_preferences, QStringLiteral("device-1"));
    InternetConnectionStatusService m_status{[] { return std::shared_ptr<engine::ConnectivityMonitor>(); }};
    std::shared_ptr<PasswordEncryptorUtil> m_encryptor = memoryEncryptor();
    std::shared_ptr<APIService> m_api;
    std::shared_ptr<AuthRemoteDataSourceImpl> m_remote;
    std::shared_ptr<AuthRepositoryImpl> m_repository;
    int m_socketStops = 0;
};

// The account has branch 12 only, so a single login request brings the tokens, and the nine
// fetches follow without a second step.
TEST_F(AuthSignInTest, OneBranchSignsInAtOnceWithTheReferenceDataAndStoresTheSession) {
    const auto result = soloSignIn();

    ASSERT_TRUE(result.has_value()) << result.error().displayMessage().toStdString();
    ASSERT_TRUE(result->isLoginData());
    const LoginDataEntity& data = result->loginData();
    // The back office's own record of the tokens it gave out. The answer, the preferences and the
    // request headers are all compared with this one source.
    const auto issued = m_backOffice.auth().lastIssued();
    ASSERT_TRUE(issued.has_value());
    EXPECT_EQ(data.user.username, QString::fromLatin1(kSoloUser));
    EXPECT_EQ(data.user.accessToken, issued->accessToken);
    EXPECT_EQ(data.user.refreshToken, issued->refreshToken);
    // The signed-in user must not carry the password onward.
    EXPECT_FALSE(data.user.password.has_value());
    EXPECT_EQ(data.branch.id, QStringLiteral("12"));
    EXPECT_EQ(data.branch.name, QStringLiteral("Bondi Pier & Grill"));

    EXPECT_EQ(stored("accessToken"), issued->accessToken);
    EXPECT_EQ(stored("refreshToken"), issued->refreshToken);
    EXPECT_EQ(stored("selectedBranch"), QStringLiteral("12"));

    // The Basic credential and no body on the first call; the access token on each fetch.
    const auto logins = m_backOffice.requestsTo(QStringLiteral("auth/login"), "POST");
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins.first().header("authorization"), "Basic " + QByteArray("line.cook:pan-fry-9").toBase64());
    EXPECT_TRUE(logins.first().body.isEmpty());
    for (const QString& path : preloadPaths()) {
        const auto fetches = m_backOffice.requestsTo(path, "GET");
        // Exactly one fetch for each path: neither skipped nor repeated.
        ASSERT_EQ(fetches.size(), 1) << path.toStdString();
        EXPECT_EQ(fetches.first().header("authorization"), "Bearer " + issued->accessToken.toUtf8())
            << path.toStdString();
    }

    // Every part arrived; the tables only inside the configuration.
    EXPECT_FALSE(data.printerGroups.isEmpty());
    EXPECT_FALSE(data.notes.isEmpty());
    EXPECT_FALSE(data.courseAliases.isEmpty());
    EXPECT_FALSE(data.categories.isEmpty());
    EXPECT_FALSE(data.areas.isEmpty());
    ASSERT_TRUE(data.config.has_value());
    EXPECT_FALSE(data.config->tables.isEmpty());

    // The KDS tree: only the top level is not a sub-category, at every depth below it is.
    ASSERT_FALSE(data.categoriesKds.isEmpty());
    int deepest = 0;
    // A std::function, because the lambda has to call itself by name. Depth starts at 1 for the
    // top level, so a top node must have the flag false, and its children at depth 2 and theirs at
    // depth 3 must have it true.
    const std::function<void(const CategoryKdsEntity&, int)> walk = [&](const CategoryKdsEntity& node, int depth) {
        EXPECT_EQ(node.isSubCategory, depth > 1) << node.name.toStdString();
        deepest = std::max(deepest, depth);
        for (const CategoryKdsEntity& child : node.subCategories) {
            walk(child, depth + 1);
        }
    };
    for (const CategoryKdsEntity& top : data.categoriesKds) {
        walk(top, 1);
    }
    // Shows that the walk really got down to the third level; on a flat tree the flag checks alone
    // would prove nothing about nesting.
    EXPECT_EQ(deepest, 3);
}

TEST_F(AuthSignInTest, SeveralBranchesAreListedThenTheChosenBranchSignsIn) {
    // An older token, seeded to show that receiving a list neither replaces nor removes it.
    m_preferences->seed("accessToken", QStringLiteral("at-before"));

    const auto choice = firstStep(QString::fromLatin1(kMultiUser), QString::fromLatin1(kMultiPassword));

    ASSERT_TRUE(choice.has_value()) << choice.error().displayMessage().toStdString();
    ASSERT_TRUE(choice->isBranchList());
    QStringList ids;
    for (const BranchEntity& branch : choice->branches()) {
        ids.append(branch.id);
    }
    // The order is compared too, not just the ids.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("12"), QStringLiteral("14")}));
    // A list stores nothing and fetches nothing.
    EXPECT_EQ(m_preferences->writeCount(), 0);
    EXPECT_EQ(stored("accessToken"), QStringLiteral("at-before"));
    EXPECT_EQ(preloadRequestCount(), 0);

    // The second step: the same user and password, now with one of the listed branches.
    const auto signedIn = branchSignIn(QString::fromLatin1(kMultiUser), QString::fromLatin1(kMultiPassword), 14);

    ASSERT_TRUE(signedIn.has_value()) << signedIn.error().displayMessage().toStdString();
    EXPECT_EQ(signedIn->branch.id, QStringLiteral("14"));
    EXPECT_EQ(signedIn->kind, ValueKind::entity);
    const auto logins = m_backOffice.requestsTo(QStringLiteral("auth/login"), "POST");
    ASSERT_EQ(logins.size(), 2);
    // Compared byte for byte: the branch goes out as a bare number, 14 and not "14", and nothing
    // else is in the body.
    EXPECT_EQ(logins.last().body, QByteArray(R"({"branch":14})"));
    EXPECT_EQ(logins.last().header("authorization"), logins.first().header("authorization"));
    const auto issued = m_backOffice.auth().lastIssued();
    ASSERT_TRUE(issued.has_value());
    EXPECT_EQ(stored("accessToken"), issued->accessToken);
    EXPECT_EQ(stored("refreshToken"), issued->refreshToken);
    EXPECT_EQ(stored("selectedBranch"), QStringLiteral("14"));
}

TEST_F(AuthSignInTest, TheNineFetchesRunTogether) {
    // All nine paths are held before the sign-in starts. If one could answer early, the number of
    // waiting fetches would no longer show that they were started together.
    for (const QString& path : preloadPaths()) {
        m_backOffice.script("GET", path, FaultScript::holdUntilReleased());
    }
    // Two layers: the optional says whether the task has ended, the Result inside it whether the
    // sign-in succeeded.
    auto outcome = std::make_shared<std::optional<Result<SignInAnswer>>>();
    const QString password = encrypted(QString::fromLatin1(kSoloPassword));
    // Not run through finished, which would wait for an end that cannot come while the fetches are
    // held. The returned task is dropped on purpose: a QCoro task starts at once and runs on
    // without being awaited.
    capture(m_repository->handleMultiBranchLogin(QString::fromLatin1(kSoloUser), password), outcome);

    // As many fetches wait on the server at once as the network layer lets one host have
    // connections (Qt opens six per host; the other three queue behind them), before any
    // has been answered: they were all started before the first was awaited.
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 6; })) << m_backOffice.heldCount();
    EXPECT_FALSE(outcome->has_value());

    // One release is not enough. The three queued fetches reach the server only after connections
    // become free, and are then held in their turn, so the loop releases whatever waits until the
    // sign-in has its outcome.
    while (!outcome->has_value()) {
        m_backOffice.release();
        ASSERT_TRUE(spinUntil([&] { return outcome->has_value() || m_backOffice.heldCount() > 0; }));
    }
    ASSERT_TRUE(outcome->value().has_value());
    EXPECT_TRUE(outcome->value()->isLoginData());
    EXPECT_EQ(preloadRequestCount(), 9);
}

TEST_F(AuthSignInTest, AWrongPasswordIsARefusalAndStoresNothing) {
    // One digit away from the right password.
    const auto result = firstStep(QString::fromLatin1(kSoloUser), QStringLiteral("pan-fry-8"));

    ASSERT_FALSE(result.has_value());
    // Token and not Network: the back office did answer, and only a network failure may open the
    // saved session.
    EXPECT_EQ(result.error().kind, FailureKind::Token);
    EXPECT_EQ(m_preferences->writeCount(), 0);
    EXPECT_EQ(preloadRequestCount(), 0);
    // Never the password nor the credential in what a screen or a log may show.
    EXPECT_FALSE(result.error().message.contains(QStringLiteral("pan-fry")));
}

// The server could not be reached: the one failure that sends a sign-in offline.
TEST_F(AuthSignInTest, AServerThatDoesNotAnswerGivesANetworkFailure) {
    // Each row breaks the connection at another point: before the login request arrives, at the
    // login, and after a login that was answered. All three must read as the same kind of failure.
    const struct {
        const char* name;
        std::function<void(AuthSignInTest&)> arrange;
    } servers[] = {
        {"nothing listening", [](AuthSignInTest& t) { t.pointAtClosedPort(); }},
        {"connection dropped",
         [](AuthSignInTest& t) {
             t.m_backOffice.script("POST", QStringLiteral("auth/login"), FaultScript::dropConnection());
         }},
        {"dropped during the preload",
         [](AuthSignInTest& t) {
             // The login itself succeeds here and the tokens have been issued. The check after the
             // loop finds none stored, so tokens may be written only once the preload has
             // succeeded.
             t.m_backOffice.script("GET", QStringLiteral("note"), FaultScript::dropConnection());
         }},
    };
    for (const auto& server : servers) {
        SCOPED_TRACE(server.name);
        // The previous row leaves its traces: the first points the stack at a closed port, the
        // second leaves a script that would drop the login before the third row gets as far as its
        // fetch.
        m_backOffice.clearScripts();
        pointAt(m_backOffice.baseUrl().toString());
        server.arrange(*this);

        const auto first = soloSignIn();
        ASSERT_FALSE(first.has_value());
        EXPECT_EQ(first.error().kind, FailureKind::Network) << first.error().displayMessage().toStdString();

        // The fault is still in force for this second sign-in, since the scripts were set without
        // once().
        const auto atBranch = branchSignIn(QString::fromLatin1(kMultiUser), QString::fromLatin1(kMultiPassword), 12);
        ASSERT_FALSE(atBranch.has_value());
        EXPECT_EQ(atBranch.error().kind, FailureKind::Network) << atBranch.error().displayMessage().toStdString();
    }
    EXPECT_FALSE(stored("accessToken").has_value());
}

TEST_F(AuthSignInTest, TheLoginAnswerIsReadAsTheServerSendsIt) {
    // The login answers below are scripted, but the fetches after them go to the real routes. The
    // tokens are issued by the back office itself so that those fetches carry ones it knows.
    const QString accessToken = m_backOffice.auth().issue().accessToken;
    const QString refreshToken = m_backOffice.auth().lastIssued()->refreshToken;
    // Two members without braces, to be spliced into the result object of the first row.
    const QByteArray tokens =
        "\"access_token\":\"" + accessToken.toUtf8() + "\",\"refresh_token\":\"" + refreshToken.toUtf8() + "\"";
    enum class Expect { loginData, emptyBranchList, failure };
    // In a raw string the \n travels as a JSON escape and is read as a line break. Trimming "
    // Account locked \n" leaves "Account locked", while three blanks leave nothing and the fixed
    // text about the missing payload takes over. These failures keep status 200, the status the
    // server really sent.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        Expect expect;
        // Compared in the failure rows only; the others leave it at its default.
        Failure failure;
    } rows[] = {
        {"branch_ null is a token answer",
         200,
         R"({"status":"SUCCESS","result":{"branch_":null,)" + tokens + "}}",
         Expect::loginData,
         {}},
        {"branch_ {} is an empty list",
         200,
         R"({"status":"SUCCESS","result":{"branch_":{}}})",
         Expect::emptyBranchList,
         {}},
        {"no refresh token", 200, R"({"status":"SUCCESS","result":{"access_token":"at-only"}})", Expect::failure,
         Failure::server(QStringLiteral("Missing access or refresh token in response"), 200)},
        {"no result, padded message", 200, R"({"status":"ERROR","message":"  Account locked \n"})", Expect::failure,
         Failure::server(QStringLiteral("Account locked"), 200)},
        {"no result, blank message", 200, R"({"status":"ERROR","message":"   "})", Expect::failure,
         Failure::server(QStringLiteral("Login response is missing the result payload"), 200)},
        {"result not a map", 200, R"({"status":"SUCCESS","result":[]})", Expect::failure,
         Failure::server(QStringLiteral("Login response is missing the result payload"), 200)},
        {"no body", 200, QByteArray(), Expect::failure,
         Failure::server(QStringLiteral("Failed to login, invalid response status code: 200"), 200)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the previous row's answer, so that only this row's is in force.
        m_backOffice.clearScripts();
        m_backOffice.script("POST", QStringLiteral("auth/login"), FaultScript::answer(row.status, row.body));

        const auto result = soloSignIn();

        switch (row.expect) {
        case Expect::loginData:
            ASSERT_TRUE(result.has_value()) << result.error().displayMessage().toStdString();
            ASSERT_TRUE(result->isLoginData());
            EXPECT_EQ(result->loginData().user.accessToken, accessToken);
            EXPECT_EQ(result->loginData().user.refreshToken, refreshToken);
            break;
        case Expect::emptyBranchList:
            ASSERT_TRUE(result.has_value()) << result.error().displayMessage().toStdString();
            ASSERT_TRUE(result->isBranchList());
            // An empty list is a successful answer without branches, not a failure.
            EXPECT_TRUE(result->branches().isEmpty());
            break;
        case Expect::failure:
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), row.failure) << result.error().displayMessage().toStdString();
            break;
        }
    }
}

TEST_F(AuthSignInTest, OneFailedFetchFailsThePreloadExceptTheTables) {
    // The same answer means different things by path: no notes is a valid, empty list, but a
    // sign-in cannot go on without its current branch.
    const QByteArray nullResult = R"({"status":"SUCCESS","result":null})";
    enum class Expect { success, failure };
    // One endpoint is broken in each row and the other eight answer normally. The tables may fail
    // in any way listed here and the sign-in still succeeds. Elsewhere the kind depends on how the
    // fetch failed: a 500 for the KDS categories is Token, an unreadable area answer is Server,
    // and a configuration of the wrong shape is Unknown.
    const struct {
        const char* name;
        const char* path;
        FaultScript script;
        Expect expect;
        // Read in the failure rows only.
        FailureKind kind;
        QString message;  // checked when not empty
    } rows[] = {
        {"tables refused",
         "table",
         FaultScript::answer(500, R"({"status":"ERROR","message":"down"})"),
         Expect::success,
         {},
         {}},
        {"tables of the wrong shape",
         "table",
         FaultScript::answer(200, R"({"result":[1,2]})"),
         Expect::success,
         {},
         {}},
        {"no notes", "note", FaultScript::answer(200, nullResult), Expect::success, {}, {}},
        {"no current branch",
         "branch/current",
         FaultScript::answer(200, nullResult),
         Expect::failure,
         FailureKind::Unknown,
         {}},
        {"printer groups without a body", "printer-group", FaultScript::answer(200, QByteArray()), Expect::failure,
         FailureKind::Server, QStringLiteral("Failed to fetch printer groups, invalid response status code: 200")},
        {"a course alias that does not read", "course-alias",
         FaultScript::answer(200, R"({"result":{"1":{"id":"one","course_number":1,"alias":"Entree"}}})"),
         Expect::failure, FailureKind::Server, QStringLiteral("Failed to fetch course alias data")},
        {"areas that are not JSON", "area", FaultScript::answer(200, "<html>busy</html>"), Expect::failure,
         FailureKind::Server, QStringLiteral("Failed to fetch area data")},
        {"configuration of the wrong shape",
         "config/kitchen-config",
         FaultScript::answer(200, R"({"result":"on"})"),
         Expect::failure,
         FailureKind::Unknown,
         {}},
        {"KDS categories refused",
         "category-kds",
         FaultScript::answer(500, R"({"status":"ERROR","message":"down"})"),
         Expect::failure,
         FailureKind::Token,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_backOffice.clearScripts();
        // Without this the requests of all rows would add up, and the second row would count 18
        // instead of 9.
        m_backOffice.clearRequests();
        m_backOffice.script("GET", QString::fromLatin1(row.path), row.script);

        const auto result = soloSignIn();

        // Whatever the outcome, the preload waited for all nine.
        EXPECT_EQ(preloadRequestCount(), 9);
        if (row.expect == Expect::success) {
            ASSERT_TRUE(result.has_value()) << result.error().displayMessage().toStdString();
            const LoginDataEntity& data = result->loginData();
            // Wrapped in a QByteArray to compare the text; comparing two char pointers with ==
            // would compare addresses.
            if (QByteArray(row.path) == "table") {
                // The configuration itself must survive; only its list of tables is empty.
                ASSERT_TRUE(data.config.has_value());
                EXPECT_TRUE(data.config->tables.isEmpty());
            } else {
                EXPECT_TRUE(data.notes.isEmpty());
                // The areas show that the other fetches were still used.
                EXPECT_FALSE(data.areas.isEmpty());
            }
            // The checks below are for failures only.
            continue;
        }
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, row.kind) << result.error().displayMessage().toStdString();
        if (!row.message.isEmpty()) {
            EXPECT_EQ(result.error().message, row.message);
        }
    }
}

TEST_F(AuthSignInTest, AnUnknownBranchZoneFallsBackInsteadOfFailingTheSignIn) {
    // One branch, signed in at once, and a chosen branch: both check the zone, neither fails.
    const auto solo = firstStep(QStringLiteral("night.shift"), QStringLiteral("late-7"));
    ASSERT_TRUE(solo.has_value()) << solo.error().displayMessage().toStdString();
    ASSERT_TRUE(solo->isLoginData());
    // The branch keeps the zone name as the server sent it. The fallback applies only when a zone
    // is looked up: at the end of this test branchTimeZone turns "Mars/Olympus" into
    // Australia/Sydney.
    EXPECT_EQ(solo->loginData().branch.timezone, QStringLiteral("Mars/Olympus"));
    EXPECT_EQ(stored("selectedBranch"), QStringLiteral("99"));

    // Goes straight to the second step with one of roamer's two branches.
    const auto chosen = branchSignIn(QStringLiteral("roamer"), QStringLiteral("far-3"), 99);
    ASSERT_TRUE(chosen.has_value()) << chosen.error().displayMessage().toStdString();
    EXPECT_EQ(stored("accessToken"), m_backOffice.auth().lastIssued()->accessToken);
    EXPECT_EQ(DateExtension::branchTimeZone(chosen->branch.timezone).id(), QByteArray("Australia/Sydney"));
}

TEST_F(AuthSignInTest, ReloadFetchesWithTheStoredTokensAndStoresOnlyTheBranch) {
    ASSERT_TRUE(soloSignIn().has_value());
    const auto accessToken = stored("accessToken");
    const auto refreshToken = stored("refreshToken");
    // A wrong value put in on purpose. The sign-in had already stored "12", so finding "12" again
    // at the end proves something only if the reload wrote it.
    m_preferences->seed("selectedBranch", QStringLiteral("0"));
    // Forgets the sign-in's own requests, so the nine fetches counted below and the absence of a
    // login belong to the reload.
    m_backOffice.clearRequests();

    const auto reloaded = finished(m_repository->reloadData(QString::fromLatin1(kSoloUser)));

    ASSERT_TRUE(reloaded.has_value()) << reloaded.error().displayMessage().toStdString();
    EXPECT_EQ(reloaded->user.accessToken, accessToken);
    EXPECT_EQ(preloadRequestCount(), 9);
    EXPECT_TRUE(m_backOffice.requestsTo(QStringLiteral("auth/login")).isEmpty());
    EXPECT_EQ(stored("selectedBranch"), QStringLiteral("12"));
    EXPECT_EQ(stored("accessToken"), accessToken);
    EXPECT_EQ(stored("refreshToken"), refreshToken);

    // A server that does not answer during a reload is a refusal, not the offline road.
    m_backOffice.script("GET", QStringLiteral("area"), FaultScript::dropConnection());
    const auto dropped = finished(m_repository->reloadData(QString::fromLatin1(kSoloUser)));
    ASSERT_FALSE(dropped.has_value());
    EXPECT_EQ(dropped.error().kind, FailureKind::Token);
}

TEST_F(AuthSignInTest, ReloadWithoutStoredTokensAsksNothing) {
    // Only one of the two tokens. The missing refresh token is enough to fail the reload before a
    // request is sent.
    m_preferences->seed("accessToken", QStringLiteral("at-1"));

    const auto result = finished(m_repository->reloadData(QString::fromLatin1(kSoloUser)));

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), Failure::unknown(QStringLiteral("Missing session tokens")));
    EXPECT_TRUE(m_backOffice.requests().isEmpty());
}

TEST_F(AuthSignInTest, LogoutForgetsTheSessionAndStopsTheSocketWithoutAServerCall) {
    ASSERT_TRUE(soloSignIn().has_value());
    // Cleared after the sign-in, so that a request found at the end could only come from the
    // logout.
    m_backOffice.clearRequests();

    const auto result = finished(m_repository->logout());

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(stored("accessToken").has_value());
    EXPECT_FALSE(stored("refreshToken").has_value());
    EXPECT_FALSE(stored("selectedBranch").has_value());
    // Exactly once, counted by stopSocket through the callback given to the repository.
    EXPECT_EQ(m_socketStops, 1);
    EXPECT_TRUE(m_backOffice.requests().isEmpty());
}

TEST_F(AuthSignInTest, TheChannelSignatureComesWithTheStoredAccessToken) {
    ASSERT_TRUE(soloSignIn().has_value());
    const QString channel = QStringLiteral("private-kitchen-display.12.device-1");

    const auto signature = finished(m_repository->broadcastAuthentication(channel, QStringLiteral("123.456")));

    ASSERT_TRUE(signature.has_value()) << signature.error().displayMessage().toStdString();
    // Only the prefix is compared; the part after the colon is left unchecked.
    EXPECT_TRUE(signature->startsWith(QStringLiteral("local-app-key:"))) << signature->toStdString();
    const auto asked = m_backOffice.requestsTo(QStringLiteral("broadcasting/auth"), "GET");
    ASSERT_EQ(asked.size(), 1);
    // The socket id and the channel name travel in the query of a GET, and must come back out of
    // it unchanged.
    EXPECT_EQ(asked.first().query.queryItemValue(QStringLiteral("socket_id")), QStringLiteral("123.456"));
    EXPECT_EQ(asked.first().query.queryItemValue(QStringLiteral("channel_name")), channel);
    EXPECT_EQ(asked.first().header("authorization"), "Bearer " + stored("accessToken")->toUtf8());

    // A result without a signature is a success with an empty string. In the next script the
    // signature stands beside the place where result should be, and the missing result makes that
    // a failure. Each script serves one request.
    m_backOffice.script("GET", QStringLiteral("broadcasting/auth"),
                        FaultScript::answer(200, R"({"result":{}})").once());
    const auto none = finished(m_repository->broadcastAuthentication(channel, QStringLiteral("123.456")));
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, QString());

    m_backOffice.script("GET", QStringLiteral("broadcasting/auth"),
                        FaultScript::answer(200, R"({"auth":"x:y"})").once());
    const auto withoutResult = finished(m_repository->broadcastAuthentication(channel, QStringLiteral("123.456")));
    ASSERT_FALSE(withoutResult.has_value());
    EXPECT_EQ(withoutResult.error().kind, FailureKind::Unknown);
}

// The state machine over the real repository: a server that cannot be reached opens the
// session saved on this device; one that refuses never does.
class AuthSignInRoadTest : public AuthSignInTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it starts the back office and builds the repository that
        // signIn uses.
        AuthSignInTest::SetUp();
        ASSERT_TRUE(
            finished(m_store->rememberCredentials(QString::fromLatin1(kSoloUser), QString::fromLatin1(kSoloPassword)))
                .has_value());
        // Saved for the same user that signIn enters, so each test begins on a device that already
        // has a session to open.
        const OfflineSession session = savedSession(QString::fromLatin1(kSoloUser), QStringLiteral("12"),
                                                    QStringLiteral("Bondi Pier"), DateTime::local(2024, 5, 1, 21, 30));
        ASSERT_TRUE(finished(m_store->saveSession(session)).has_value());
    }

    // Runs one sign-in through a new bloc and returns the state it settles in. The bloc takes
    // m_repository as it is at this moment, so a test has to point the stack elsewhere before
    // calling.
    AuthLoginState signIn(const QString& password) {
        AuthLoginBloc bloc(std::make_shared<AuthLogin>(m_repository), std::make_shared<AuthCheckBranches>(m_repository),
                           m_store, m_encryptor);
        // The password goes in as typed, unlike in the direct repository calls; the bloc was given
        // the encryptor.
        bloc.add(AuthInitiateLoginWithMultiBranchEvent(QString::fromLatin1(kSoloUser), password));
        // Initial is excluded as well as Loading, because the event may not have been handled yet
        // when the state is first looked at.
        EXPECT_TRUE(spinUntil([&] {
            const AuthLoginState state = bloc.state();
            return !std::holds_alternative<AuthLoginInitial>(state) && !std::holds_alternative<AuthLoginLoading>(state);
        }));
        return bloc.state();
    }

    std::shared_ptr<MemorySessionStorage> m_storage = std::make_shared<MemorySessionStorage>();
    // Declared after m_storage, which it is initialised from. It shares m_preferences with the
    // repository, so stored() also sees what the offline road writes.
    std::shared_ptr<OfflineSessionStore> m_store =
        std::make_shared<OfflineSessionStore>(OfflineSessionStore::kIterations, m_storage, nullptr, m_preferences);
};

TEST_F(AuthSignInRoadTest, AServerThatCannotBeReachedResumesTheSavedSession) {
    // Before signIn, which hands the current repository to the bloc.
    pointAtClosedPort();

    const AuthLoginState state = signIn(QString::fromLatin1(kSoloPassword));

    const auto* offline = std::get_if<AuthOfflineLoginSuccess>(&state);
    // get_if gives null for every other state; the printed index then tells which one it was.
    ASSERT_NE(offline, nullptr) << state.index();
    EXPECT_EQ(offline->session.userInformation.branch->id, QStringLiteral("12"));
    // This token comes from the saved session, not from the back office, so resuming has put the
    // saved session's tokens into the preferences.
    EXPECT_EQ(stored("accessToken"), QStringLiteral("at-saved-12"));
    EXPECT_EQ(stored("selectedBranch"), QStringLiteral("12"));
}

TEST_F(AuthSignInRoadTest, AWrongPasswordOnlineNeverTakesTheOfflineRoad) {
    // The back office is reachable here and answers with a refusal. The saved session lies ready
    // on the device all the same, and the missing access token below shows that it was not opened.
    const AuthLoginState state = signIn(QStringLiteral("not-the-password"));

    EXPECT_EQ(state, AuthLoginState(AuthLoginError(QStringLiteral("Failed to login to the application"))));
    EXPECT_FALSE(stored("accessToken").has_value());
}

}  // namespace
}  // namespace kds::test
