// APIService over real loopback HTTP to the in-process back office: what goes on the wire,
// how a call ends (answer, error status, no connection, time-out, cancel) and what the
// server-reachable flag says afterwards; and, from a feeder on a thread of its own, answers
// that never end, break off, trickle or flood.

#include "api_service_fixture.h"

#include "core/json/json.h"
#include "support/http_feeder.h"
#include "support/log_capture.h"

#include <QTcpServer>

namespace kds::test {
namespace {

using backoffice::FaultScript;

// The route answers 200 only to a token the back office handed out, so a successful answer already
// shows that the bearer token arrived whole. The remaining checks read the recorded request, which
// shows the headers and the query as the server got them.
TEST_F(ApiServiceTest, SendsTheDeviceHeadersTheBearerTokenAndJsonContentType) {
    protect(QStringLiteral("ticket/by-order"));
    // A token issued now is needed here: the stale one that SetUp stores in the preferences would
    // get a 401 from the protected route, and the call would end in an HTTP error with no response
    // to look at.
    const QString token = m_backOffice.auth().issue().accessToken;
    ApiRequestOptions options;
    options.token = token;
    JsonWriter param;
    param.startObject();
    param.field("branch", 7);
    param.field("status", "open");
    param.key("ids");
    param.startArray();
    param.value(1);
    param.value(2);
    param.endArray();
    param.key("station");
    param.null();
    param.endObject();
    options.param = ApiParam::fromWriter(param);

    const Call call = run(QStringLiteral("ticket/by-order"), APIMethodType::get, options);

    ASSERT_TRUE(call->response.has_value()) << call->otherError;
    EXPECT_EQ(call->response->statusCode, 200);
    const auto data = call->response->data();
    ASSERT_TRUE(data.has_value());
    // The optional is asserted before it is dereferenced, as an empty one would be undefined
    // behaviour. The route's own JSON is looked up under "result", where the back office's success
    // answer puts it.
    EXPECT_EQ(readText(*jsonField(*data, "result"), "path"), QStringLiteral("ticket/by-order"));

    ASSERT_EQ(m_backOffice.requests().size(), 1);
    const auto& sent = m_backOffice.requests().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.header("authorization"), "Bearer " + token.toUtf8());
    // The fixture's values carry white space on purpose: " kds-app ", "  device-1 " and "kitchen"
    // with a trailing tab. These three checks therefore also show that the service trims each
    // value before it becomes a header.
    EXPECT_EQ(sent.header("Device-App"), QByteArray("kds-app"));
    EXPECT_EQ(sent.header("Device-Id"), QByteArray("device-1"));
    EXPECT_EQ(sent.header("Device-Type"), QByteArray("kitchen"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(sent.hasHeader("Cookie"));
    // An array becomes one pair for each element under the same key, so [1,2] gives ids=1&ids=2,
    // and a null becomes the bare key with no equals sign. The pairs keep the order in which the
    // writer put them.
    EXPECT_EQ(sent.query.toString(QUrl::FullyDecoded), QStringLiteral("branch=7&status=open&ids=1&ids=2&station"));
    EXPECT_TRUE(sent.body.isEmpty());
    // While a call runs, its endpoint is listed as one that a later call may cancel. The list has
    // to be empty again once the call has ended.
    EXPECT_TRUE(m_api->cancellableEndpoints().isEmpty());
}

// A parameter object turns into query pairs for a GET and stays JSON text for the other verbs.
// Each case checks both places, so a parameter sent twice or to the wrong place fails as well as a
// missing one.
TEST_F(ApiServiceTest, ParamGoesToTheQueryOfAGetAndTheBodyOfAWrite) {
    m_backOffice.script({}, QStringLiteral("echo"), FaultScript::answer(200, "{}"));
    // The ampersand in the value tests the escaping. Left as it is in a query it would end the
    // name after "Grill " and begin a second pair, while in a JSON body it needs no escaping.
    const ApiParam object = ApiParam::object({{"name", QStringLiteral("Grill & Bar")}});
    const ApiParam list{"[1,2]"};

    struct Case {
        APIMethodType method;
        ApiParam param;
        QByteArray verb;
        QString query;
        QByteArray body;
    };
    const Case cases[] = {
        {APIMethodType::get, object, "GET", QStringLiteral("name=Grill %26 Bar"), {}},
        {APIMethodType::get, list, "GET", {}, {}},  // not a map: dropped
        {APIMethodType::post, object, "POST", {}, "{\"name\":\"Grill & Bar\"}"},
        {APIMethodType::put, list, "PUT", {}, "[1,2]"},
        {APIMethodType::delete_, object, "DELETE", {}, "{\"name\":\"Grill & Bar\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb.toStdString() + " " + c.param.json.toStdString());
        // The back office records requests across calls. Clearing them for each case lets the size
        // check and first() speak of this case's request alone.
        m_backOffice.clearRequests();
        ApiRequestOptions options;
        options.param = c.param;
        const Call call = run(QStringLiteral("echo"), c.method, options);
        ASSERT_TRUE(call->response.has_value());
        ASSERT_EQ(m_backOffice.requests().size(), 1);
        const auto& sent = m_backOffice.requests().first();
        EXPECT_EQ(sent.method, c.verb);
        // PrettyDecoded turns the encoded space back into a space but leaves %26 encoded, so the
        // comparison can tell an escaped ampersand from one that separates two pairs.
        EXPECT_EQ(sent.query.toString(QUrl::PrettyDecoded), c.query);
        EXPECT_EQ(sent.body, c.body);
        // The preferences hold an access token all along, yet these options name none, and the
        // request goes out without one. The caller has to pass the token for it to be sent.
        EXPECT_FALSE(sent.hasHeader("authorization"));
    }
}

// Two calls to the same endpoint differ in their token alone: the first carries the caller's own
// authorisation, the second has both. The token wins, and the other value is dropped and not sent
// beside it.
TEST_F(ApiServiceTest, CallerAuthorizationIsUsedOnlyWithoutAToken) {
    m_backOffice.script({}, QStringLiteral("auth/login"), FaultScript::answer(200, "{}"));
    ApiRequestOptions basic;
    basic.authorizationBase = QStringLiteral("Basic dXNlcjpwdw==");
    run(QStringLiteral("auth/login"), APIMethodType::post, basic);
    ApiRequestOptions both = basic;
    both.token = QStringLiteral("at-1");
    run(QStringLiteral("auth/login"), APIMethodType::post, both);

    ASSERT_EQ(m_backOffice.requests().size(), 2);
    // The index tells the two calls apart because run() waits for the first to end before the
    // second starts, so the recorded order is the order of the calls.
    EXPECT_EQ(m_backOffice.requests()[0].header("authorization"), QByteArray("Basic dXNlcjpwdw=="));
    EXPECT_EQ(m_backOffice.requests()[1].header("authorization"), QByteArray("Bearer at-1"));
}

TEST_F(ApiServiceTest, DeviceKeysMissingFromTheEnvironmentSendNoHeader) {
    // The service shares this environment object with the fixture, so loading it again after SetUp
    // reaches the existing service. The new entries replace the old ones; were they merged,
    // DEVICE_APP and DEVICE_TYPE would still be there and their headers would be sent.
    m_environment->load({{QStringLiteral("PRODUCTION_URL"), m_backOffice.baseUrl().toString()}});
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::answer(200, "{}"));
    run(QStringLiteral("orders"), APIMethodType::get);

    ASSERT_EQ(m_backOffice.requests().size(), 1);
    const auto& sent = m_backOffice.requests().first();
    EXPECT_FALSE(sent.hasHeader("Device-App"));
    EXPECT_FALSE(sent.hasHeader("Device-Type"));
    // The device id comes from the device id service and not from the environment, so its header
    // is sent even when the other two are left out.
    EXPECT_EQ(sent.header("Device-Id"), QByteArray("device-1"));
}

TEST_F(ApiServiceTest, EnvironmentNotLoadedFailsBeforeSending) {
    // This environment has had no load() at all, so the service can be built but has no address to
    // send to. The failure shows up when a request is made or baseUrl() is read, not in the
    // constructor.
    m_api = makeService(std::make_shared<AppEnvironment>());
    // The flag is set to false first, so a call that wrongly counted as answered would turn it to
    // true and be caught below.
    m_status.serverReachable().set(false);

    const Call call = run(QStringLiteral("orders"), APIMethodType::get);

    // Neither field is set because the failure is not an HttpClientError. The fixture's drive()
    // catches it as a plain exception and keeps its text, which has to name the missing key.
    EXPECT_FALSE(call->response || call->httpError);
    EXPECT_NE(call->otherError.find("PRODUCTION_URL"), std::string::npos) << call->otherError;
    EXPECT_TRUE(m_backOffice.requests().isEmpty());
    EXPECT_TRUE(m_api->cancellableEndpoints().isEmpty());
    EXPECT_FALSE(m_status.isServerReachable());  // not an HTTP error: the flag stays
    EXPECT_THROW((void)m_api->baseUrl(), EnvironmentError);
}

// An error status is still an answer, so 500 and 404 leave the server reachable; a dropped
// connection brings no status and makes it unreachable. The table pairs the kind of error with the
// flag for that reason.
TEST_F(ApiServiceTest, HowACallEndsAndWhatTheServerReachableFlagSays) {
    struct Case {
        const char* name;
        FaultScript script;
        HttpClientErrorKind kind;
        std::optional<int> status;
        bool reachable;
    };
    const Case cases[] = {
        {"server error status", FaultScript::answer(500, "{\"status\":\"ERROR\",\"message\":\"boom\"}"),
         HttpClientErrorKind::badResponse, 500, true},
        {"not found", FaultScript::answer(404), HttpClientErrorKind::badResponse, 404, true},
        {"dropped connection", FaultScript::dropConnection(), HttpClientErrorKind::connectionError, std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_backOffice.clearScripts();
        m_backOffice.script({}, QStringLiteral("orders"), c.script);
        // The flag starts as the opposite of what the case expects. A call that left it alone
        // would otherwise pass whenever the earlier value happened to be right.
        m_status.serverReachable().set(!c.reachable);

        const Call call = run(QStringLiteral("orders"), APIMethodType::get);

        ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
        EXPECT_EQ(call->httpError->kind(), c.kind) << call->httpError->textForm().toStdString();
        EXPECT_EQ(call->httpError->statusCode(), c.status);
        EXPECT_EQ(m_status.isServerReachable(), c.reachable);
        EXPECT_TRUE(m_api->cancellableEndpoints().isEmpty());
    }

    // The error keeps the server's body, for the data sources' messages.
    m_backOffice.clearScripts();
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::answer(422, "{\"message\":\"Table taken\"}"));
    const Call call = run(QStringLiteral("orders"), APIMethodType::post);
    ASSERT_TRUE(call->httpError.has_value());
    // The body is compared as raw text: the error hands it on unparsed, and whoever shows the
    // message picks it out of the JSON.
    EXPECT_EQ(call->httpError->response()->body, QStringLiteral("{\"message\":\"Table taken\"}"));

    // Any response at all makes the server count as reachable again.
    m_status.serverReachable().set(false);
    m_backOffice.clearScripts();
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::answer(204));
    EXPECT_TRUE(run(QStringLiteral("orders"), APIMethodType::get)->response.has_value());
    EXPECT_TRUE(m_status.isServerReachable());
}

// An installer reads from the log why the display counts as offline: the address and the
// cause, once when the server stops answering and once when it answers again, and whether
// the platform sees a network at all.
TEST_F(ApiServiceTest, AServerThatStopsAnsweringIsLoggedOncePerStreakWithItsAddressAndCause) {
    LogCapture log;
    // Listening without a port number makes the system choose a free one. Once the server is
    // closed nothing listens there, so a connection is refused at once and the test needs no fixed
    // port that might be in use.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusingUrl = QStringLiteral("http://127.0.0.1:%1/api/").arg(closed.serverPort());
    closed.close();
    auto refusing = std::make_shared<AppEnvironment>();
    refusing->load({{QStringLiteral("PRODUCTION_URL"), refusingUrl}});
    m_api = makeService(refusing);
    // Three refused calls in a row make one streak. The count of one below covers any captured
    // message with this address in it, so a second line in other words would fail the test too.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run(QStringLiteral("auth/login"), APIMethodType::post)->httpError->kind(),
                  HttpClientErrorKind::connectionError);
    }
    ASSERT_EQ(log.count(refusingUrl), 1) << log.messages().join(u'\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("The back office at %1 cannot be reached although this device is on a "
                                       "network: The connection errored: the connection was refused.")
                            .arg(refusingUrl)),
              1);
    // The next call is refused just as before, within the same streak, but the platform now
    // reports no network. That changes what the log has to say about the cause, so one more line
    // is expected.
    m_status.internet().set(false);
    run(QStringLiteral("auth/login"), APIMethodType::post);
    EXPECT_EQ(log.count(QStringLiteral("and this device reports no network")), 1);

    m_api = makeService(m_environment);
    const QString liveUrl = m_backOffice.baseUrl().toString();
    // A 503 is an answer, yet it is logged as a sign that the server as a whole is in trouble. Two
    // of them in a row give one line, as two refusals would.
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::answer(503));
    run(QStringLiteral("orders"), APIMethodType::get);
    run(QStringLiteral("orders"), APIMethodType::get);
    EXPECT_EQ(log.count(QStringLiteral("The back office at %1 answers with status 503").arg(liveUrl)), 1);
    // An error about one call is no sign of the server as a whole, and ends the streak.
    m_backOffice.clearScripts();
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::answer(404));
    run(QStringLiteral("orders"), APIMethodType::get);
    EXPECT_EQ(log.count(QStringLiteral("The back office at %1 answers again").arg(liveUrl)), 1);
    m_backOffice.clearScripts();
    // The 404 ended the first streak, so this 503 begins another and is logged again. The total is
    // two: one line for the first pair of calls and one for this call.
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::answer(503));
    run(QStringLiteral("orders"), APIMethodType::get);
    EXPECT_EQ(log.count(QStringLiteral("answers with status 503")), 2);
}

TEST_F(ApiServiceTest, AnswerHeldPastTenSecondsIsAReceiveTimeOut) {
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::holdUntilReleased());
    const Call call = start(QStringLiteral("orders"), APIMethodType::get);
    // One second passes before the request goes out: the receive time-out counts from
    // the sending, so it falls due ten seconds after that, not after the start.
    m_scheduler->advance(1000);
    // Waiting for the held request alone is not enough. Until the client has seen the request go
    // out, the connect time-out is the next one due, 9000 ms away after the first second; a wait
    // of exactly 10000 ms shows that the receive time-out has taken its place.
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 1 && m_scheduler->msUntilNext() == 10000; }));

    // The fake clock now stands at 10999 ms and the receive time-out is due at 11000. The short
    // real wait gives a time-out that came too early the chance to show itself before the check.
    m_scheduler->advance(9999);
    spinFor(30);
    EXPECT_FALSE(call->finished);

    m_scheduler->advance(1);
    finish(call);
    ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
    EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::receiveTimeout);
    EXPECT_FALSE(call->httpError->hasResponse());
    EXPECT_FALSE(m_status.isServerReachable());
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 0; }));  // the client hung up
}

TEST_F(ApiServiceTest, ARequestThatCannotBeSentIsAConnectTimeOut) {
    // The network access manager opens at most six connections to one server; with six
    // answers held, a seventh request waits for a connection and is never sent.
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::holdUntilReleased());
    QList<Call> held;
    for (int i = 0; i < 6; ++i) {
        held.append(start(QStringLiteral("orders"), APIMethodType::get));
    }
    // The seventh call has an endpoint of its own so that the last check can ask the back office
    // whether this very request ever arrived.
    const Call queued = start(QStringLiteral("queued"), APIMethodType::get);
    // The six go out a second later, so their receive time-outs fall due after the
    // seventh's connect time-out.
    m_scheduler->advance(1000);
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 6; }));
    // The back office can hold a request before the client has noticed that it was sent. This
    // pause lets all six calls change over to their receive time-outs; one still on its connect
    // time-out would end together with the seventh call.
    spinFor(50);

    // The clock reaches 10000 ms, where the seventh call's connect time-out is due. The six were
    // sent at 1000 ms, so they have until 11000, which the next advance reaches.
    m_scheduler->advance(9000);
    finish(queued);
    ASSERT_TRUE(queued->httpError.has_value()) << queued->otherError;
    EXPECT_EQ(queued->httpError->kind(), HttpClientErrorKind::connectionTimeout);
    EXPECT_FALSE(queued->httpError->hasResponse());
    spinFor(30);
    for (const Call& call : held) {
        EXPECT_FALSE(call->finished);
    }

    m_scheduler->advance(1000);
    for (const Call& call : held) {
        finish(call);
        ASSERT_TRUE(call->httpError.has_value());
        EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::receiveTimeout);
    }
    // The six calls have ended and their connections are gone, but the request that timed out
    // while waiting must not go out after all.
    EXPECT_TRUE(m_backOffice.requestsTo(QStringLiteral("queued")).isEmpty());
}

TEST_F(ApiServiceTest, ALaterCallCancelsTheNamedEndpointInFlight) {
    m_backOffice.script("GET", QStringLiteral("ticket/by-order"), FaultScript::holdUntilReleased());
    m_backOffice.script("PUT", QStringLiteral("ticket/action"), FaultScript::holdUntilReleased());
    // The script does no more than hold the PUT. The route is there to give it a successful answer
    // once release() lets it through.
    m_backOffice.routes().add("PUT", QStringLiteral("ticket/action"),
                              [](const backoffice::RecordedRequest&) { return backoffice::HttpAnswer::success("{}"); });
    // Starting from false serves both checks of the flag: the cancelled fetch must not turn it to
    // true, and the answer to the action must.
    m_status.serverReachable().set(false);

    const Call fetch = start(QStringLiteral("ticket/by-order"), APIMethodType::get);
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 1; }));
    EXPECT_EQ(m_api->cancellableEndpoints(), QStringList{QStringLiteral("ticket/by-order")});

    ApiRequestOptions options;
    options.shouldBeCancelledEndpoint = QStringLiteral("ticket/by-order");
    const Call action = start(QStringLiteral("ticket/action"), APIMethodType::put, options);
    // The action is still held by the back office at this point, so the fetch ends because the
    // second call started, not because that call was answered.
    finish(fetch);
    // A cancelled call ends without a response and without an exception: the task returns an empty
    // optional. Callers therefore have to treat an empty result as "no longer wanted" and not as a
    // failure.
    EXPECT_TRUE(fetch->cancelled()) << (fetch->httpError ? fetch->httpError->textForm().toStdString() : "");
    EXPECT_FALSE(m_status.isServerReachable());  // a cancel says nothing about the server
    // Time passing afterwards does not turn the cancel into a time-out.
    m_scheduler->advance(5000);

    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount(QStringLiteral("ticket/action")) == 1; }));
    EXPECT_EQ(m_backOffice.heldCount(QStringLiteral("ticket/by-order")), 0);
    // The returned count is the number of requests let go. One means that just the action was
    // waiting and that the cancelled fetch left nothing behind to be released.
    EXPECT_EQ(m_backOffice.release(), 1);
    finish(action);
    ASSERT_TRUE(action->response.has_value());
    EXPECT_TRUE(m_status.isServerReachable());
}

// Two calls to one endpoint overlap, and the first ends on its own. Its clean-up may take away its
// own entry but not that of the second call, or a later call could no longer cancel the second
// one.
TEST_F(ApiServiceTest, AnEarlierCallEndingLeavesALaterCallToTheSameEndpointCancellable) {
    m_backOffice.script("GET", QStringLiteral("ticket/by-order"), FaultScript::holdUntilReleased());
    const Call first = start(QStringLiteral("ticket/by-order"), APIMethodType::get);
    // The back office can hold the request before the client has seen it go out and armed
    // its receive time-out; a second of fake time tells the two time-outs apart.
    m_scheduler->advance(1000);
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 1 && m_scheduler->msUntilNext() == 10000; }));
    // The first call was sent at 1000 ms and is due at 11000. Starting the second at 6000 puts its
    // time-outs at 16000 or later, so the next advance, to 11000, ends the first alone.
    m_scheduler->advance(5000);
    const Call second = start(QStringLiteral("ticket/by-order"), APIMethodType::get);
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 2; }));

    m_scheduler->advance(5000);  // only the first call's time-out falls due
    finish(first);
    ASSERT_TRUE(first->httpError.has_value());
    EXPECT_FALSE(second->finished);
    EXPECT_EQ(m_api->cancellableEndpoints(), QStringList{QStringLiteral("ticket/by-order")});

    ApiRequestOptions options;
    options.shouldBeCancelledEndpoint = QStringLiteral("ticket/by-order");
    m_backOffice.script("PUT", QStringLiteral("ticket/action"), FaultScript::answer(200, "{}"));
    const Call action = run(QStringLiteral("ticket/action"), APIMethodType::put, options);
    finish(second);
    EXPECT_TRUE(second->cancelled());
    EXPECT_TRUE(action->response.has_value());
}

TEST_F(ApiServiceTest, KeepsNoCookiesAndFollowsNoRedirectOfAWrite) {
    FaultScript withCookie = FaultScript::answer(200, "{}");
    withCookie.headers = {{"Set-Cookie", "session=abc; Path=/"}};
    // The script with the cookie serves a single request. The second call gets the plain answer,
    // and its recorded request shows whether the client kept the cookie and sent it back.
    m_backOffice.script({}, QStringLiteral("orders"), withCookie.once());
    m_backOffice.script({}, QStringLiteral("orders"), FaultScript::answer(200, "{}"));
    run(QStringLiteral("orders"), APIMethodType::get);
    run(QStringLiteral("orders"), APIMethodType::get);
    ASSERT_EQ(m_backOffice.requests().size(), 2);
    EXPECT_FALSE(m_backOffice.requests()[1].hasHeader("Cookie"));

    FaultScript moved = FaultScript::answer(302, {});
    moved.headers = {{"Location", m_backOffice.baseUrl().toString().toUtf8() + "elsewhere"}};
    m_backOffice.script({}, QStringLiteral("ticket/action"), moved);
    const Call call = run(QStringLiteral("ticket/action"), APIMethodType::post);
    // A redirect that is not followed ends as an error with the redirect's own status, so the
    // caller learns that the write was not carried out.
    ASSERT_TRUE(call->httpError.has_value());
    EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::badResponse);
    EXPECT_EQ(call->httpError->statusCode(), 302);
    EXPECT_TRUE(m_backOffice.requestsTo(QStringLiteral("elsewhere")).isEmpty());
}

TEST_F(ApiServiceTest, AnAuthorisedReadFollowsARedirectOnlyOnItsOwnServer) {
    // The second back office runs on the same machine and differs by its port alone, which is
    // enough to make it another server here. It answers "landing" with 200, so a redirect wrongly
    // followed would end as a success and fail the case.
    backoffice::BackOffice elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.script({}, QStringLiteral("landing"), FaultScript::answer(200, "{}"));
    const QByteArray here = m_backOffice.baseUrl().toString().toUtf8();
    const QByteArray away = elsewhere.baseUrl().toString().toUtf8();
    ApiRequestOptions bearer;
    bearer.token = QStringLiteral("at-secret");
    ApiRequestOptions basic;
    basic.authorizationBase = QStringLiteral("Basic dXNlcjpwdw==");

    struct Case {
        const char* name;
        ApiRequestOptions options;
        QByteArray location;
        // The redirect is followed: the call ends with the landing's answer.
        bool followed;
    };
    // Whether a redirect to another server is followed depends on the request: one that carries a
    // token or the caller's authorisation is stopped, one without either goes on. The address that
    // leads back to itself has to end with the last 302 and not go round without end.
    const Case cases[] = {
        {"to its own server", bearer, here + "landing", true},
        {"to another port", bearer, away + "landing", false},
        {"to another port with the caller's authorisation", basic, away + "landing", false},
        {"to another port without any authorisation", {}, away + "landing", true},
        {"to itself, again and again", bearer, here + "moved", false},
        {"to a file", bearer, "file:///etc/passwd", false},
        {"to inline data", bearer, "data:application/json,{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_backOffice.clearRequests();
        elsewhere.clearRequests();
        m_backOffice.clearScripts();
        m_backOffice.script({}, QStringLiteral("landing"), FaultScript::answer(200, "{}"));
        FaultScript moved = FaultScript::answer(302);
        moved.headers = {{"Location", c.location}};
        m_backOffice.script({}, QStringLiteral("moved"), moved);

        const Call call = run(QStringLiteral("moved"), APIMethodType::get, c.options);

        if (c.followed) {
            ASSERT_TRUE(call->response.has_value()) << call->otherError;
            EXPECT_EQ(call->response->statusCode, 200);
        } else {
            ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
            EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::badResponse);
            EXPECT_EQ(call->httpError->statusCode(), 302);
        }
        if (!c.followed) {
            EXPECT_TRUE(elsewhere.requests().isEmpty());
        }
        // In the one case that reaches the other server the request must carry no authorisation.
        // In the other cases this list is empty and the loop checks nothing.
        for (const auto& request : elsewhere.requests()) {
            EXPECT_FALSE(request.hasHeader("authorization"));
        }
    }
}

// An endpoint comes from the code, and from the offline queue's file on the device: one
// that steps out of the address's path once the server resolves it never goes out, with
// the token or without.
TEST_F(ApiServiceTest, AnEndpointWithADotSegmentIsRefusedBeforeItIsSent) {
    auto environment = std::make_shared<AppEnvironment>(*m_environment);
    // The address gets a path, "api/", so that there is something to step out of: "../private"
    // would resolve to "/private" beside it. The new values go into a copy, which leaves the
    // fixture's environment as it was.
    environment->load({
        {QStringLiteral("PRODUCTION_URL"), m_backOffice.baseUrl().toString() + QStringLiteral("api/")},
        {QStringLiteral("PRODUCTION_WEBSOCKET_URL"), QStringLiteral("ws://127.0.0.1:1/app")},
    });
    m_api = makeService(environment);
    m_backOffice.script({}, QStringLiteral("api/orders"), FaultScript::answer(200, "{}"));
    // The target outside "api/" really exists and answers 200. An endpoint that got through would
    // then be recorded and end as a success, not as a 404 that might pass for a refusal.
    m_backOffice.script({}, QStringLiteral("private"), FaultScript::answer(200, "{}"));
    // An ordinary endpoint has to work first, or the refusals below could come from a bad address
    // in the environment. Its request is then cleared so that the final check for no requests
    // holds for the refused ones alone.
    ASSERT_TRUE(run(QStringLiteral("orders"), APIMethodType::get)->response.has_value());
    m_backOffice.clearRequests();

    // The list mixes plain dots, encoded dots in either letter case, both in one segment, and
    // backslashes. "orders/%2e/x" would stay inside the path and is refused all the same: the rule
    // is about dot segments as such, not about where they lead.
    for (const char* endpoint :
         {"../private", "/../private", "%2e%2e/private", "%2E%2e/private", ".%2E/private", "orders/../../private",
          "orders/%2e%2e/%2E%2E/private", "./../private", "orders/%2e/x", "orders\\..\\..\\private"}) {
        SCOPED_TRACE(endpoint);
        for (const APIMethodType method : {APIMethodType::get, APIMethodType::put}) {
            ApiRequestOptions options;
            options.token = QStringLiteral("at-secret");
            const Call call = run(QString::fromLatin1(endpoint), method, options);
            ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
            EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::unknown);
            EXPECT_EQ(call->httpError->message(),
                      QStringLiteral("The request address is not on the configured server."));
        }
    }
    EXPECT_TRUE(m_backOffice.requests().isEmpty());
}

TEST_F(ApiServiceTest, AnAnswerBodyOverTheLimitFailsTheCallAsAnUnreadableOne) {
    constexpr qint64 kLimit = 64 * 1024;
    m_api = makeService(m_environment, kLimit);
    struct Case {
        const char* name;
        qint64 bodyBytes;
        bool read;
    };
    const Case cases[] = {{"at the limit", kLimit, true}, {"one byte over", kLimit + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_backOffice.clearScripts();
        // The body is a JSON string, and its two quotes count towards the size. For 65536 bytes it
        // has 65534 letters, so the case lands exactly on the limit and the next one a single byte
        // above it.
        m_backOffice.script({}, QStringLiteral("ticket/history"),
                            FaultScript::answer(200, "\"" + QByteArray(c.bodyBytes - 2, 'x') + "\""));
        m_status.serverReachable().set(false);

        const Call call = run(QStringLiteral("ticket/history"), APIMethodType::get);

        if (c.read) {
            ASSERT_TRUE(call->response.has_value()) << call->otherError;
            EXPECT_EQ(call->response->body.size(), c.bodyBytes);
        } else {
            ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
            EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::unknown);
            // The error keeps the status but an empty body, so a caller can tell an answer too
            // large to read from a server that gave none.
            EXPECT_EQ(call->httpError->response(), (HttpErrorResponse{200, QString()}));
        }
        // The server did answer.
        EXPECT_TRUE(m_status.isServerReachable());
    }
}

// An APIService pointed at a feeder, which writes its answer from a thread of its own.
class FedApiServiceTest : public ApiServiceTest {
protected:
    // The feeder's address is read once, here, so the tests start the feeder before they call
    // this. The environment holds that address and nothing else, and the service shares its
    // ownership, so it outlives this method.
    std::unique_ptr<APIService> serviceOn(const HttpFeeder& feeder, qint64 maxBodyBytes = kMaxResponseBodyBytes) {
        auto environment = std::make_shared<AppEnvironment>();
        environment->load({{QStringLiteral("PRODUCTION_URL"), feeder.baseUrl()}});
        return makeService(environment, maxBodyBytes);
    }

    // Runs a call to its end, noting the most resident memory the process had meanwhile over
    // what it had at the start.
    Call runMeasured(qint64& peakGrowth, APIMethodType method = APIMethodType::get) {
        const qint64 before = residentBytes();
        peakGrowth = 0;
        ApiRequestOptions options;
        // A write is given a parameter so that it has a body to send, which makes Qt start it
        // differently from a read.
        if (method != APIMethodType::get) {
            options.param = ApiParam::object({{"ticket_id", QStringLiteral("7")}});
        }
        Call call = start(QStringLiteral("ticket/history"), method, options);
        // The memory is read each time the wait checks its condition, roughly every 2 ms, so a
        // spike between two readings can be missed. The figure is for the whole process, the
        // feeder's thread included.
        const bool ended = spinUntil([&] {
            peakGrowth = std::max(peakGrowth, residentBytes() - before);
            return call->finished;
        });
        // This has to be EXPECT and not ASSERT, which returns without a value and so does not
        // compile in a method that returns one. Callers check for themselves that the call
        // finished before they read its outcome.
        EXPECT_TRUE(ended) << "call did not end";
        return call;
    }
};

// The length is what the head claims, not what is sent: a case can announce 100 bytes and send 46.
// The blank line that closes a head is left out so that a caller can append further header lines.
QByteArray announcedHead(qint64 length) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(length)
           + "\r\n";
}

TEST_F(FedApiServiceTest, ABodyPastTheLimitBrokenOffOrFloodingEndsTheCallInBoundedMemory) {
    constexpr qint64 kLimit = 8 * 1024 * 1024;
    // The data unpacks to 64 MiB, eight times the limit, from a small announced length. It is
    // built before any measuring starts, so its own memory does not count as growth.
    const QByteArray bomb = gzipOfZeros(64 * 1024 * 1024);
    // The three ends differ in what the caller gets: a whole body, an error with status 200 and no
    // text, or a connection error without any response. The gzip bomb belongs to the last,
    // although its announced length is within the limit.
    enum class End { read, tooLarge, brokeOff };
    struct Case {
        const char* name;
        FeederAnswer answer;
        End end;
        APIMethodType method = APIMethodType::get;
    };
    const std::vector<Case> cases = {
        {"endless chunked", FeederAnswer().inChunks(), End::tooLarge},
        // Qt starts a request with a body on a later turn than a read.
        {"endless chunked, to a write", FeederAnswer().inChunks(), End::tooLarge, APIMethodType::put},
        {"endless, announced over the limit", FeederAnswer().withHead(announcedHead(kLimit * 4)), End::tooLarge},
        {"chunked, at the limit", FeederAnswer().withFiller(kLimit).inChunks(), End::read},
        {"chunked, one byte over", FeederAnswer().withFiller(kLimit + 1).inChunks(), End::tooLarge},
        {"announced, at the limit", FeederAnswer().withHead(announcedHead(kLimit)).withFiller(kLimit), End::read},
        {"announced, one byte over", FeederAnswer().withHead(announcedHead(kLimit + 1)).withFiller(kLimit + 1),
         End::tooLarge},
        {"cut after the head",
         FeederAnswer().withHead(announcedHead(100)).withBytes(QByteArray(46, 'x')).closedAfterBody(), End::brokeOff},
        // A coding Qt leaves as it is still counts against the length announced.
        {"cut after the head, identity-coded",
         FeederAnswer()
             .withHead(announcedHead(100) + "Content-Encoding: identity\r\n")
             .withBytes(QByteArray(46, 'x'))
             .closedAfterBody(),
         End::brokeOff},
        {"a gzip bomb",
         FeederAnswer().withHead(announcedHead(bomb.size()) + "Content-Encoding: gzip\r\n").withBytes(bomb),
         End::brokeOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a feeder and a service of its own, so neither an open connection nor bytes
        // left over from the case before can take part in this one.
        HttpFeeder feeder(c.answer);
        ASSERT_TRUE(feeder.start());
        m_api = serviceOn(feeder, kLimit);

        qint64 peakGrowth = 0;
        const Call call = runMeasured(peakGrowth, c.method);
        ASSERT_TRUE(call->finished);

        switch (c.end) {
        case End::read:
            ASSERT_TRUE(call->response.has_value()) << call->otherError;
            EXPECT_EQ(call->response->statusCode, 200);
            EXPECT_EQ(call->response->body.size(), kLimit);
            break;
        case End::tooLarge:
            ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
            EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::unknown);
            EXPECT_EQ(call->httpError->response(), (HttpErrorResponse{200, QString()}));
            // The server answered, so it stays reachable.
            EXPECT_TRUE(m_status.isServerReachable());
            break;
        case End::brokeOff:
            ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
            EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::connectionError);
            // The head with its status 200 had arrived, yet the error carries no response: an
            // answer that broke off counts as a lost connection and not as a reply.
            EXPECT_FALSE(call->httpError->hasResponse());
            break;
        }
        // The limit's body, room for the list to double once, and Qt's bounded buffer.
        if (residentMemoryTellsWhatIsKept()) {
            // With a limit of 8 MiB this allows 40 MiB. The bomb would take 64 MiB if it were
            // unpacked in full, so keeping all of it would fail here.
            EXPECT_LT(peakGrowth, 3 * kLimit + 16 * 1024 * 1024);
        }
        // This holds for the three cases whose answer has neither bytes nor filler, which makes
        // the feeder write on without end.
        if (!c.answer.bytes && !c.answer.fillerBytes) {
            // A call ended on a body that goes on lets go of its connection: nothing more is
            // received. (A body that has an end may all be in before the call fails, and its
            // connection then waits for the next call, as any other does.)
            EXPECT_TRUE(spinUntil([&] { return feeder.sawClientClose(); }, 1000));
        }
    }
}

// An error answer is not refused for its size. It keeps its status and the beginning of its text,
// so the caller still learns of the 500 even when the server sends far more than is worth keeping.
TEST_F(FedApiServiceTest, AnErrorAnswerKeepsOnlyTheStartOfItsBody) {
    constexpr qint64 kBody = 64 * 1024 * 1024;
    HttpFeeder feeder(FeederAnswer()
                          .withHead("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: "
                                    + QByteArray::number(kBody) + "\r\n")
                          .withFiller(kBody));
    ASSERT_TRUE(feeder.start());
    m_api = serviceOn(feeder);

    qint64 peakGrowth = 0;
    const Call call = runMeasured(peakGrowth);

    ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
    EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::badResponse);
    EXPECT_EQ(call->httpError->statusCode(), 500);
    // Of the 64 MiB sent, the first 16384 bytes are kept. The bound of 32 MiB on the growth below
    // shows that the rest was dropped as it came in and not gathered first and cut afterwards.
    EXPECT_EQ(call->httpError->response()->body.size(), 16 * 1024);
    if (residentMemoryTellsWhatIsKept()) {
        EXPECT_LT(peakGrowth, kBody / 2);
    }
}

TEST_F(FedApiServiceTest, ATrickleOfBytesEndsAtTheCallsDeadlineAsAReceiveTimeOut) {
    HttpFeeder feeder(FeederAnswer().withHead(announcedHead(1000)).withFiller(1000).trickled());
    ASSERT_TRUE(feeder.start());
    m_api = serviceOn(feeder);
    const qint64 receive = APIService::kTimeoutMs;
    const qint64 deadline = receive * kDeadlineInReceiveTimeouts;

    const Call call = start(QStringLiteral("ticket/history"), APIMethodType::get);
    // A byte every 0.3 receive time-outs: each one re-arms it (a time-out due a whole one
    // from now, which the deadline never is at these steps), so only the deadline can end the
    // call.
    const qint64 step = receive * 3 / 10;
    // At deadline minus receive the deadline itself would be due in exactly one receive time-out,
    // and the wait below would take it for a re-armed one. With 10000 ms and steps of 3000, a
    // deadline of 40000 would fail this check, as 30000 is a multiple of 3000.
    ASSERT_NE((deadline - receive) % step, 0);
    for (int byte = 0; !call->finished && m_scheduler->nowMs() < deadline; ++byte) {
        feeder.release();
        // The clock may move on only after the byte has been read and the receive time-out armed
        // anew. Otherwise four steps of 3000 ms would pass the first 10000 ms and end the call by
        // the wrong time-out.
        ASSERT_TRUE(spinUntil([&] { return call->finished || m_scheduler->hasDueIn(receive); }))
            << "byte " << byte << " was not read";
        // The last step is cut short so that the clock stops exactly on the deadline and does not
        // jump past it, which the check of the clock further down relies on.
        m_scheduler->advance(std::min(step, deadline - m_scheduler->nowMs()));
    }
    finish(call);

    ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
    EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::receiveTimeout);
    // The deadline's own failure, not a receive time-out that fell due at the same moment.
    EXPECT_EQ(call->httpError->message(),
              QStringLiteral("The request took longer than %1 ms in all and it was aborted.").arg(deadline));
    // Had the call ended sooner, the loop would have stopped with the clock at an earlier time, so
    // this also shows that the trickle kept the call alive right up to the deadline.
    EXPECT_EQ(m_scheduler->nowMs(), deadline);
    EXPECT_TRUE(spinUntil([&] { return feeder.sawClientClose(); }, 1000));
}

TEST_F(FedApiServiceTest, TheProductionLimitRefusesABodyAnnouncedOverIt) {
    // The empty bytes count as a body that is set, so the feeder sends the head and stops instead
    // of writing without end. The refusal can then come from the announced length alone. The fake
    // clock stands still, so a service that waited for the body would not time out and run() would
    // report a call that did not end.
    HttpFeeder announced(FeederAnswer().withHead(announcedHead(kMaxResponseBodyBytes + 1)).withBytes(QByteArray()));
    ASSERT_TRUE(announced.start());
    m_api = serviceOn(announced);

    const Call call = run(QStringLiteral("ticket/history"), APIMethodType::get);

    ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
    EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::unknown);
    EXPECT_EQ(call->httpError->response(), (HttpErrorResponse{200, QString()}));
}

}  // namespace
}  // namespace kds::test
