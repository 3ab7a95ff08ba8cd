// The back office's sign-in side over real loopback HTTP: "auth/login" with Basic
// credentials and a branch choice, the token answers, and the reference-data endpoints
// behind the bearer token. The sample payloads are also read with the app's own models,
// so the sample data stays readable by the display.

#include "back_office.h"
#include "reference_data_routes.h"
#include "signin_routes.h"

#include "core/enums/enums.h"
#include "core/json/json.h"
#include "core/utils/response_util.h"
#include "shared/data/models/area_model.h"
#include "shared/data/models/branch_model.h"
#include "shared/data/models/category_kds_model.h"
#include "shared/data/models/category_model.h"
#include "shared/data/models/config_model.h"
#include "shared/data/models/course_alias_model.h"
#include "shared/data/models/note_model.h"
#include "shared/data/models/printer_group_model.h"
#include "shared/data/models/service_model.h"
#include "shared/data/models/table_model.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kds::backoffice {
namespace {

// Drives a listening back office through real HTTP requests and checks both the answers and the
// token state it keeps. Requests go through sendAndWait, which runs an event loop until the
// reply's finished signal has filled an Answer; login and signIn are built on it. Tests that need
// a protected path sign in first and pass the access token on as a bearer header. GoogleTest
// builds a new fixture for each test, so tokens and fault scripts set in one test do not reach the
// next.
struct Answer {
    bool finished = false;
    int status = 0;  // 0: no HTTP answer
    QByteArray body;
};

// Runs the event loop in slices of about 5 ms, so that network signals can arrive while the test
// waits, and checks the condition between slices. A condition that already holds returns at once;
// one that stays false for guardMs gives false.
bool spinUntil(const std::function<bool()>& done, int guardMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < guardMs) {
        QEventLoop loop;
        // Ends the slice even when no network event arrives; without it exec() would block and the
        // time guard would not be looked at again.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more, so a result that arrived in the last slice still counts after the time has
    // run out.
    return done();
}

// Joins name and password with a colon and encodes the UTF-8 bytes in Base64: "a" and "b" give
// "Basic YTpi". The password is a separate argument so that a test can pair a real user with a
// wrong one.
QByteArray basic(const SignInAccount& account, const QString& password) {
    return "Basic " + (account.username + u':' + password).toUtf8().toBase64();
}

class SignInRoutesTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no request is sent to a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(m_backOffice.listen()); }

    // Turns one asynchronous request into a blocking call. If the guard time passes, the check
    // below fails and the returned Answer still has finished false and status 0; a dropped
    // connection also gives status 0, but with finished true.
    Answer sendAndWait(const QByteArray& method, const QString& path, const QByteArray& body = {},
                       const QByteArray& authorization = {}) {
        // Paths are given without a leading slash because they resolve relative to the base:
        // against "/api/", "auth/login" becomes "/api/auth/login", while "/auth/login" would
        // replace the whole path.
        QNetworkRequest request(m_backOffice.baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // An empty value leaves the header out altogether, which is what the cases without
        // authorisation rely on.
        if (!authorization.isEmpty()) {
            request.setRawHeader("Authorization", authorization);
        }
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        // Shared with the lambda, so a reply that finishes after the wait was given up still
        // writes to live memory and not to a dead stack frame.
        auto answer = std::make_shared<Answer>();
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answer] {
            answer->finished = true;
            // The attribute is an invalid QVariant when no HTTP response came, and toInt() turns
            // that into 0. Refusals such as 401 still carry their status and body, so the reply's
            // error code is not consulted.
            answer->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer->body = reply->readAll();
            // The reply is still emitting its signal here, so it may only be deleted once control
            // is back in the event loop.
            reply->deleteLater();
        });
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not
        // compile in a function that returns an Answer.
        EXPECT_TRUE(spinUntil([&] { return answer->finished; }));
        return *answer;
    }

    Answer login(const SignInAccount& account, const QByteArray& body = {}) {
        return sendAndWait("POST", QStringLiteral("auth/login"), body, basic(account, account.password));
    }

    // The access token of a sign-in answer that gives tokens.
    QString signIn(const SignInAccount& account, const QByteArray& body = {}) {
        const Answer answer = login(account, body);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        auto document = parseJson(QByteArrayView(answer.body));
        if (!document) {
            ADD_FAILURE() << "not JSON";
            return {};
        }
        const auto result = jsonField(document->root(), "result");
        // An answer that offers a branch choice has no access token and gives an empty string
        // without a failure here; callers notice it by checking for empty.
        return result ? readText(*result, "access_token").value_or(QString()) : QString();
    }

    QByteArray bearer(const QString& token) { return "Bearer " + token.toUtf8(); }

    // Must stay declared before m_chef and m_manager: members are initialised in declaration
    // order, and those two are references into its accounts.
    const SignInFixture m_fixture = demoSignInFixture();
    const SignInAccount& m_chef = m_fixture.accounts[0];     // one branch
    const SignInAccount& m_manager = m_fixture.accounts[1];  // two branches
    BackOffice m_backOffice{BackOfficeConfig{{QStringLiteral("fixture-refresh")}}};
    // Declared after the back office and so destroyed before it, which ends the client's requests
    // while the server object still exists.
    QNetworkAccessManager m_network;
};

TEST_F(SignInRoutesTest, SingleBranchUserGetsTokensAtOnce) {
    // Guards the premise: with a second branch in the sample data, the answer would be a choice
    // and not tokens.
    ASSERT_EQ(m_chef.branchIds.size(), 1);
    const Answer answer = login(m_chef);
    ASSERT_EQ(answer.status, 200);
    auto document = parseJson(QByteArrayView(answer.body));
    ASSERT_TRUE(document);
    EXPECT_EQ(readText(document->root(), "status"), QStringLiteral("SUCCESS"));
    const auto result = jsonField(document->root(), "result");
    ASSERT_TRUE(result);
    EXPECT_FALSE(hasJsonField(*result, "branch_"));
    const auto access = readText(*result, "access_token");
    const auto refresh = readText(*result, "refresh_token");
    // Fatal, because both optionals are dereferenced just below.
    ASSERT_TRUE(access && refresh);
    EXPECT_TRUE(m_backOffice.auth().acceptsAccessToken(*access));
    EXPECT_TRUE(m_backOffice.auth().acceptsRefreshToken(*refresh));
}

TEST_F(SignInRoutesTest, MultiBranchUserGetsTheBranchListThenTokensForTheChosenBranch) {
    const Answer first = login(m_manager);
    ASSERT_EQ(first.status, 200);
    auto document = parseJson(QByteArrayView(first.body));
    ASSERT_TRUE(document);
    const auto result = jsonField(document->root(), "result");
    ASSERT_TRUE(result);
    EXPECT_FALSE(hasJsonField(*result, "access_token"));
    const auto branchMap = jsonField(*result, "branch_");
    ASSERT_TRUE(branchMap && asObject(*branchMap));
    // The choice is an object of entries and not an array, so it is flattened into a list first;
    // the index checks below depend on the order this gives.
    const QList<BranchModel> branches =
        ResponseUtil::parseOrdinalMap(*asObject(*branchMap), [](JsonValue v) { return BranchModel::fromMap(v); });
    ASSERT_EQ(branches.size(), 2);
    EXPECT_EQ(branches[0].id, QStringLiteral("12"));
    EXPECT_EQ(branches[1].id, QStringLiteral("14"));
    EXPECT_EQ(branches[0].timezone, QStringLiteral("Australia/Sydney"));
    // A body that names no branch asks for the choice too.
    for (const QByteArray& body : {QByteArray("{}"), QByteArray("null"), QByteArray(R"({"branch":null})")}) {
        const Answer again = login(m_manager, body);
        EXPECT_EQ(again.status, 200) << body.toStdString();
        EXPECT_TRUE(again.body.contains("\"branch_\"")) << body.toStdString();
    }
    // None of the four sign-ins above may have issued tokens. The check has to come before signIn,
    // which does issue them.
    EXPECT_TRUE(m_backOffice.auth().lastIssued() == std::nullopt);

    // The second call names the branch as a JSON integer; the tokens then serve it.
    const QString token = signIn(m_manager, R"({"branch":14})");
    ASSERT_FALSE(token.isEmpty());
    // The request names no branch, so the 14 in the answer can only come from what the back office
    // ties to the token.
    const Answer current = sendAndWait("GET", QStringLiteral("branch/current"), {}, bearer(token));
    ASSERT_EQ(current.status, 200);
    auto currentDocument = parseJson(QByteArrayView(current.body));
    ASSERT_TRUE(currentDocument);
    EXPECT_EQ(BranchModel::fromMap(*jsonField(currentDocument->root(), "result")).id, QStringLiteral("14"));
}

TEST_F(SignInRoutesTest, RefusalsComeInTheErrorEnvelope) {
    struct Case {
        const char* name;
        QByteArray authorization;
        QByteArray body;
        int status;
    };
    // Each row breaks one thing and keeps the rest valid, so an earlier check cannot hide the one
    // meant. The chef's correct password with branch 14, which belongs to the manager, passes the
    // credentials and ends in 403, not 401. "Bondi" gives 422 for its text, not for being a JSON
    // string: "14" as a string is accepted in the refresh test.
    const QList<Case> cases{
        {"wrong password", basic(m_chef, m_chef.password + u'x'), {}, 401},
        {"unknown user", "Basic " + QByteArray("nobody@example.com:secret").toBase64(), {}, 401},
        {"no authorisation", {}, {}, 401},
        {"bearer instead of basic", "Bearer abc", {}, 401},
        {"branch of another user", basic(m_chef, m_chef.password), R"({"branch":14})", 403},
        {"unknown branch", basic(m_manager, m_manager.password), R"({"branch":99})", 403},
        {"branch not a number", basic(m_manager, m_manager.password), R"({"branch":"Bondi"})", 422},
        {"body not JSON", basic(m_manager, m_manager.password), "branch=12", 400},
    };
    for (const Case& c : cases) {
        const Answer answer = sendAndWait("POST", QStringLiteral("auth/login"), c.body, c.authorization);
        EXPECT_EQ(answer.status, c.status) << c.name;
        auto document = parseJson(QByteArrayView(answer.body));
        // Fatal, so one unreadable body ends the test and the remaining cases do not run.
        ASSERT_TRUE(document) << c.name;
        EXPECT_EQ(readText(document->root(), "status"), QStringLiteral("ERROR")) << c.name;
        // A missing message becomes an empty string and fails in the same way as an empty one.
        EXPECT_FALSE(readText(document->root(), "message").value_or(QString()).isEmpty()) << c.name;
        EXPECT_FALSE(hasJsonField(document->root(), "result")) << c.name;
    }
    // All the cases ran against the same back office, so this one check shows that no refusal
    // issued tokens along the way.
    EXPECT_TRUE(m_backOffice.auth().lastIssued() == std::nullopt);
}

TEST_F(SignInRoutesTest, ReferenceEndpointsNeedAnAcceptedBearerToken) {
    const QString token = signIn(m_chef);
    ASSERT_FALSE(token.isEmpty());
    // The paths come from the routes' own list, so an endpoint added there is covered without a
    // change here.
    for (const QString& path : referenceDataPaths()) {
        // No header, an unknown token, and correct credentials under the wrong scheme: a valid
        // password alone must not open these endpoints.
        for (const QByteArray& authorization :
             {QByteArray(), QByteArray("Bearer not-a-token"), basic(m_chef, m_chef.password)}) {
            const Answer refused = sendAndWait("GET", path, {}, authorization);
            EXPECT_EQ(refused.status, 401) << path.toStdString() << " with " << authorization.toStdString();
            EXPECT_TRUE(refused.body.contains("\"ERROR\"")) << path.toStdString();
        }
        // The same path with a good token shows that the refusals above were due to the header and
        // not to the path.
        const Answer served = sendAndWait("GET", path, {}, bearer(token));
        EXPECT_EQ(served.status, 200) << path.toStdString();
    }
}

TEST_F(SignInRoutesTest, RefreshedTokensKeepTheirBranch) {
    (void)signIn(m_manager, R"({"branch":"14"})");
    // Held as a copy, so the first pair can still be compared and sent again after the refresh has
    // replaced it.
    const auto issued = m_backOffice.auth().lastIssued();
    ASSERT_TRUE(issued);
    // The refresh token itself travels as the bearer value, and no branch is sent; the branch has
    // to be carried over from the first pair.
    const Answer refreshed = sendAndWait("POST", QStringLiteral("auth/refresh"), {}, bearer(issued->refreshToken));
    ASSERT_EQ(refreshed.status, 200);
    const auto renewed = m_backOffice.auth().lastIssued();
    ASSERT_TRUE(renewed && renewed != issued);

    const Answer current = sendAndWait("GET", QStringLiteral("branch/current"), {}, bearer(renewed->accessToken));
    ASSERT_EQ(current.status, 200);
    auto document = parseJson(QByteArrayView(current.body));
    ASSERT_TRUE(document);
    EXPECT_EQ(readText(*jsonField(document->root(), "result"), "id"), QStringLiteral("14"));
    // The old refresh token is spent.
    EXPECT_EQ(sendAndWait("POST", QStringLiteral("auth/refresh"), {}, bearer(issued->refreshToken)).status, 401);
}

TEST_F(SignInRoutesTest, FaultScriptsApplyToTheseRoutes) {
    // The script covers one request: the first login gets 503, and the sign-in that follows must
    // get its 200 and a token.
    m_backOffice.script("POST", QStringLiteral("auth/login"), FaultScript::answer(503).once());
    EXPECT_EQ(login(m_chef).status, 503);
    const QString token = signIn(m_chef);

    // The token is valid, so the 500 comes from the script; the second request then shows that the
    // route answers normally again.
    m_backOffice.script("GET", QStringLiteral("table"), FaultScript::answer(500, R"({"status":"ERROR"})").once());
    EXPECT_EQ(sendAndWait("GET", QStringLiteral("table"), {}, bearer(token)).status, 500);
    EXPECT_EQ(sendAndWait("GET", QStringLiteral("table"), {}, bearer(token)).status, 200);

    // Every time: the network layer quietly retries a GET whose connection was dropped.
    m_backOffice.script("GET", QStringLiteral("service"), FaultScript::dropConnection());
    EXPECT_EQ(sendAndWait("GET", QStringLiteral("service"), {}, bearer(token)).status, 0);
}

TEST_F(SignInRoutesTest, SampleDataReadsWithTheDisplaysModels) {
    const QString token = signIn(m_chef);
    // Fetches one endpoint with the chef's token and returns the parsed document. On unreadable
    // JSON it records a failure and returns an empty result object, so there is still a document
    // to hand back.
    const auto result = [&](const char* path) {
        const Answer answer = sendAndWait("GET", QString::fromLatin1(path), {}, bearer(token));
        EXPECT_EQ(answer.status, 200) << path;
        auto document = parseJson(QByteArrayView(answer.body));
        if (!document) {
            ADD_FAILURE() << path << " is not JSON";
            return std::move(*parseJson(std::string_view(R"({"result":{}})")));
        }
        // The document sits inside the value parseJson returned, so without the move this return
        // would ask for a copy.
        return std::move(*document);
    };
    // Only for endpoints whose result is an object of entries. branch/current and
    // config/kitchen-config hold a single record there and are read with fromMap directly.
    const auto keyed = [](const JsonDocument& document) { return *asObject(*jsonField(document.root(), "result")); };

    const JsonDocument branch = result("branch/current");
    const BranchModel branchModel = BranchModel::fromMap(*jsonField(branch.root(), "result"));
    EXPECT_EQ(branchModel.name, QStringLiteral("Bondi Pier & Grill"));
    EXPECT_EQ(branchModel.timezone, QStringLiteral("Australia/Sydney"));

    const JsonDocument config = result("config/kitchen-config");
    const ConfigModel configModel = ConfigModel::fromMap(*jsonField(config.root(), "result"));
    EXPECT_TRUE(configModel.isEnvFineDining);
    EXPECT_TRUE(configModel.isKdsAllowEditTable);
    EXPECT_EQ(configModel.ticketKdsOverdue, 12);
    // No ticket height factor: the board packs its columns to the board's own height.
    EXPECT_EQ(configModel.kdsMaxHeight, std::nullopt);
    EXPECT_EQ(configModel.kdsShowService, true);

    const JsonDocument notes = result("note");
    const auto noteList =
        ResponseUtil::parseOrdinalMap(keyed(notes), [](JsonValue v) { return NoteModel::fromMap(v); });
    // A lower bound lets more notes be added, but the check must stay fatal because index 3 is
    // read next.
    ASSERT_GE(noteList.size(), 5);
    EXPECT_EQ(noteList[3].name, QStringLiteral("Nut allergy & no sesame"));

    const JsonDocument aliases = result("course-alias");
    const auto aliasList =
        ResponseUtil::parseOrdinalMap(keyed(aliases), [](JsonValue v) { return CourseAliasModel::fromMap(v); });
    ASSERT_EQ(aliasList.size(), 3);
    EXPECT_EQ(aliasList[0].courseNumber, 1);

    const JsonDocument tables = result("table");
    const auto tableList =
        ResponseUtil::parseOrdinalMap(keyed(tables), [](JsonValue v) { return TableModel::fromMap(v); });
    ASSERT_FALSE(tableList.isEmpty());
    EXPECT_EQ(tableList[0].areaName, QStringLiteral("Main Dining"));
    EXPECT_EQ(tableList[0].active, true);
    EXPECT_EQ(tableList[0].capacity, 4);

    const JsonDocument areas = result("area");
    const auto areaList =
        ResponseUtil::parseOrdinalMap(keyed(areas), [](JsonValue v) { return AreaModel::fromMap(v); });
    ASSERT_EQ(areaList.size(), 3);
    for (const AreaModel& area : areaList) {
        EXPECT_TRUE(area.active) << area.name.toStdString();
        EXPECT_TRUE(area.ordinal.has_value()) << area.name.toStdString();
    }

    const JsonDocument printers = result("printer-group");
    EXPECT_EQ(ResponseUtil::parseOrdinalMap(keyed(printers), [](JsonValue v) { return PrinterGroupModel::fromMap(v); })
                  .size(),
              4);
    const JsonDocument categories = result("category");
    const auto categoryList =
        ResponseUtil::parseOrdinalMap(keyed(categories), [](JsonValue v) { return CategoryModel::fromMap(v); });
    ASSERT_FALSE(categoryList.isEmpty());
    EXPECT_EQ(categoryList[0].ordinal, 1);
    const JsonDocument services = result("service");
    const auto serviceList =
        ResponseUtil::parseOrdinalMap(keyed(services), [](JsonValue v) { return ServiceModel::fromMap(v); });
    ASSERT_EQ(serviceList.size(), 4);
    EXPECT_EQ(serviceList[0].name, QStringLiteral("Dine In"));
    EXPECT_EQ(serviceList[0].active, 1);
    // The server's ids of the kinds of service, which the customer display's choices follow.
    QList<qint64> serviceIds;
    for (const ServiceModel& service : serviceList) {
        serviceIds.append(service.id);
    }
    EXPECT_EQ(serviceIds, (QList<qint64>{2, 3, 1, 6}));
    // Four service ids lead to three choices, so the number of choices does not simply follow the
    // number of services.
    EXPECT_EQ(CustomerServiceFilterFactory::availableForServiceIds(serviceIds),
              (QList<CustomerServiceFilter>{CustomerServiceFilter::dineIn, CustomerServiceFilter::takeAway,
                                            CustomerServiceFilter::delivery}));

    // The KDS tree: children under "CategoryKDS_", down to a third level.
    const JsonDocument kds = result("category-kds");
    // Keeps the raw JSON values instead of building models, so that the nested child field can
    // still be read from each entry.
    const auto topLevel = ResponseUtil::parseOrdinalMap(keyed(kds), [](JsonValue v) { return v; });
    ASSERT_FALSE(topLevel.isEmpty());
    const auto grillAndFryer = asObject(*jsonField(topLevel[0], "CategoryKDS_"));
    ASSERT_TRUE(grillAndFryer);
    const auto second = ResponseUtil::parseOrdinalMap(*grillAndFryer, [](JsonValue v) { return v; });
    ASSERT_EQ(second.size(), 2);
    // Top level, its children, and children again inside the first child: this field is what
    // proves the third level.
    EXPECT_TRUE(hasJsonField(second[0], "CategoryKDS_"));
    // The link must also hold in the ids, not just in the nesting: the child's parentId equals the
    // id of the entry it was found under.
    EXPECT_EQ(CategoryKdsModel::fromMapParent(second[0], {}).parentId,
              CategoryKdsModel::fromMapParent(topLevel[0], {}).id);
}

}  // namespace
}  // namespace kds::backoffice
