// The access-token refresh through APIService, against the back office's "auth/refresh":
// one refresh for every call failing together, what each refresh answer does to the
// session and the stored tokens, and cancels and time-outs around it.

#include "../services/api_service_fixture.h"

#include "support/task_runner.h"

namespace kds::test {
namespace {

using backoffice::FaultScript;

// Sends calls bearing a stale access token to a scripted back office and checks how many refreshes
// reach it, what each repeat carries, which tokens stay stored and whether the session was ended.
// Where calls must overlap, a test holds an answer, spins until the waiting and held counts show
// the wanted state, and only then releases it or advances the scheduler. RefreshOutcomeTest runs
// one scenario over a table of refresh answers, while the other tests each play a fixed sequence.
class AccessTokenRefreshTest : public ApiServiceTest {
protected:
    // Asks the back office afresh each time, so a count taken in mid-test covers only what was
    // recorded by then. Refreshes answered by a script count as well as those answered by the back
    // office's own route.
    [[nodiscard]] QList<backoffice::RecordedRequest> refreshes() const {
        return m_backOffice.requestsTo(QStringLiteral("auth/refresh"));
    }
};

TEST_F(AccessTokenRefreshTest, CallsFailingTogetherShareOneRefreshAndRepeatWithTheNewToken) {
    protect(QStringLiteral("orders/a"));
    protect(QStringLiteral("orders/b"));
    protect(QStringLiteral("orders/c"));
    // Here c is turned away with 498 while the others meet the protected route's 401, so both
    // statuses have to join the one refresh. The script is used up by the first request, which
    // lets the repeat through to the route.
    m_backOffice.script("GET", QStringLiteral("orders/c"), FaultScript::answer(498).once());
    // Keeps the refresh in flight until all three calls have failed. Answered early, it could let
    // a late call repeat with the stored token without waiting, and the count of three below would
    // not be reached.
    m_backOffice.script("POST", QStringLiteral("auth/refresh"), FaultScript::holdUntilReleased().once());

    const QList<Call> calls{startWithToken(QStringLiteral("orders/a")), startWithToken(QStringLiteral("orders/b")),
                            startWithToken(QStringLiteral("orders/c"))};
    // Both conditions are needed: three waiting calls show that all of them joined, and one held
    // request shows that the refresh has arrived, so that the release below has something to let
    // go.
    ASSERT_TRUE(spinUntil([&] {
        return m_api->callsAwaitingRefresh() == 3 && m_backOffice.heldCount(QStringLiteral("auth/refresh")) == 1;
    }));
    EXPECT_EQ(m_backOffice.release(), 1);

    for (const Call& call : calls) {
        finish(call);
        ASSERT_TRUE(call->response.has_value())
            << (call->httpError ? call->httpError->textForm().toStdString() : call->otherError);
        EXPECT_EQ(call->response->statusCode, 200);
    }
    ASSERT_EQ(refreshes().size(), 1);
    // The expected tokens are taken from the back office's own record of what it issued, which
    // ties the stored pair and the repeats' bearer to this very refresh.
    const auto issued = m_backOffice.auth().lastIssued();
    ASSERT_TRUE(issued.has_value());
    EXPECT_EQ(storedText("accessToken"), issued->accessToken);
    EXPECT_EQ(storedText("refreshToken"), issued->refreshToken);

    // The refresh carries the refresh token and the failed call's device headers, no body.
    const auto refresh = refreshes().first();
    EXPECT_EQ(refresh.header("authorization"), QByteArray("Bearer rt-fixture"));
    EXPECT_EQ(refresh.header("Device-App"), QByteArray("kds-app"));
    EXPECT_EQ(refresh.header("Device-Id"), QByteArray("device-1"));
    EXPECT_EQ(refresh.header("Device-Type"), QByteArray("kitchen"));
    EXPECT_TRUE(refresh.body.isEmpty());

    // Each call was repeated once, as it was but for the new bearer token.
    for (const char* path : {"orders/a", "orders/b", "orders/c"}) {
        SCOPED_TRACE(path);
        const auto sent = m_backOffice.requestsTo(QString::fromLatin1(path));
        // Asserted, not just expected, because both entries are read by index below: the first is
        // the request that was refused, the second its repeat.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header("authorization"), QByteArray("Bearer at-stale"));
        EXPECT_EQ(sent[1].header("authorization"), "Bearer " + issued->accessToken.toUtf8());
        EXPECT_EQ(sent[1].header("Device-Id"), QByteArray("device-1"));
        EXPECT_EQ(sent[1].header("Content-Type"), QByteArray("application/json"));
    }
    EXPECT_EQ(m_expiredLogOuts, 0);
    // The waiting count has to fall back to zero once the calls are repeated, or a later test of
    // the wait would start from calls already done.
    EXPECT_EQ(m_api->callsAwaitingRefresh(), 0);
}

// A call sent before a refresh and turned away after it carried the token the refresh
// replaced: it is repeated with the stored token, and the refresh is not made again.
TEST_F(AccessTokenRefreshTest, ACallTurnedAwayAfterARefreshRepeatsWithTheStoredTokenWithoutAnother) {
    protect(QStringLiteral("orders/slow"));
    protect(QStringLiteral("orders/fast"));
    // Parks the first request, which carries the stale token, until the other call's refresh is
    // over. With once(), the repeat is not held as well.
    m_backOffice.script("GET", QStringLiteral("orders/slow"), FaultScript::holdUntilReleased().once());

    const Call slow = startWithToken(QStringLiteral("orders/slow"));
    // Fixes the order: slow must have left with the old token before fast can set off a refresh.
    // Otherwise it might wait for that refresh or be sent with the new token, and the case would
    // not arise.
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount(QStringLiteral("orders/slow")) == 1; }));
    const Call fast = startWithToken(QStringLiteral("orders/fast"));
    finish(fast);
    ASSERT_TRUE(fast->response.has_value());
    // The refresh is complete by now, so the same count of one after slow has finished shows that
    // slow made none of its own.
    ASSERT_EQ(refreshes().size(), 1);

    EXPECT_EQ(m_backOffice.release(), 1);
    finish(slow);
    ASSERT_TRUE(slow->response.has_value())
        << (slow->httpError ? slow->httpError->textForm().toStdString() : slow->otherError);
    EXPECT_EQ(slow->response->statusCode, 200);
    EXPECT_EQ(refreshes().size(), 1);
    const auto sent = m_backOffice.requestsTo(QStringLiteral("orders/slow"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("authorization"), "Bearer " + m_backOffice.auth().lastIssued()->accessToken.toUtf8());
    EXPECT_EQ(m_expiredLogOuts, 0);
}

TEST_F(AccessTokenRefreshTest, ACancelWhileWaitingForTheRefreshEndsOnlyThatCall) {
    protect(QStringLiteral("orders/a"));
    protect(QStringLiteral("orders/b"));
    m_backOffice.script("POST", QStringLiteral("auth/refresh"), FaultScript::holdUntilReleased().once());
    m_backOffice.script("PUT", QStringLiteral("ticket/action"), FaultScript::answer(200, "{}"));

    const Call a = startWithToken(QStringLiteral("orders/a"));
    const Call b = startWithToken(QStringLiteral("orders/b"));
    ASSERT_TRUE(spinUntil([&] {
        return m_api->callsAwaitingRefresh() == 2 && m_backOffice.heldCount(QStringLiteral("auth/refresh")) == 1;
    }));

    ApiRequestOptions cancelA;
    // The cancel comes from another call: sending ticket/action with this option ends the pending
    // call to orders/a, though that call is waiting for the refresh and has no request of its own
    // under way.
    cancelA.shouldBeCancelledEndpoint = QStringLiteral("orders/a");
    const Call action = run(QStringLiteral("ticket/action"), APIMethodType::put, cancelA);
    finish(a);
    EXPECT_TRUE(a->cancelled());
    // The shared refresh must outlive the cancelled call. The waiting count goes from 2 to 1 and
    // the refresh stays held, so b can still be repeated once it is released.
    EXPECT_FALSE(b->finished);
    EXPECT_EQ(m_api->callsAwaitingRefresh(), 1);
    EXPECT_EQ(m_backOffice.heldCount(QStringLiteral("auth/refresh")), 1);  // still running for b

    m_backOffice.release();
    finish(b);
    ASSERT_TRUE(b->response.has_value());
    EXPECT_EQ(refreshes().size(), 1);
    EXPECT_EQ(m_backOffice.requestsTo(QStringLiteral("orders/a")).size(), 1);  // never repeated
    EXPECT_EQ(storedText("accessToken"), m_backOffice.auth().lastIssued()->accessToken);
}

// The refresh answer and what it leaves behind. The call itself is scripted: 401 once,
// then 200 for its repeat.
struct RefreshCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::optional<FaultScript> refreshScript;  // none: the back office's own route
    // Whether exactly one log-out for an expired session is expected; otherwise none may happen.
    bool sessionEnds;
    // When false, the call must end with its first 401 and leave both stored tokens unchanged.
    bool callSucceeds;
};

class RefreshOutcomeTest : public AccessTokenRefreshTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshOutcomeTest, DecidesTheSessionAndTheCall) {
    const RefreshCase& c = GetParam();
    if (c.refreshScript) {
        m_backOffice.script("POST", QStringLiteral("auth/refresh"), *c.refreshScript);
    }
    // The scripts for one path are used in order: the first answer is spent by once(), and the
    // next stays for whatever follows. For real_route_success that gives GET 401, a refresh by the
    // route, then GET 200. The body "first" marks the error that a failed refresh has to hand
    // back.
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::answer(401, "{\"message\":\"first\"}").once());
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::answer(200, "{}"));

    const Call call = startWithToken(QStringLiteral("orders"));
    finish(call);

    if (c.refreshScript && c.refreshScript->drop) {
        EXPECT_FALSE(refreshes().isEmpty());  // the network layer may try a lost request again
    } else {
        EXPECT_EQ(refreshes().size(), 1);
    }
    EXPECT_EQ(m_expiredLogOuts, c.sessionEnds ? 1 : 0);
    if (c.callSucceeds) {
        ASSERT_TRUE(call->response.has_value());
        return;
    }
    // Failed with the very error it first received; the tokens are as they were.
    ASSERT_TRUE(call->httpError.has_value()) << call->otherError;
    EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::badResponse);
    EXPECT_EQ(call->httpError->statusCode(), 401);
    EXPECT_EQ(call->httpError->response()->body, QStringLiteral("{\"message\":\"first\"}"));
    EXPECT_EQ(storedText("accessToken"), QStringLiteral("at-stale"));
    EXPECT_EQ(storedText("refreshToken"), QStringLiteral("rt-fixture"));
    // One request means that the call was not repeated, since the refresh brought no token to
    // repeat it with.
    EXPECT_EQ(m_backOffice.requestsTo(QStringLiteral("orders")).size(), 1);
}

// Has no once(), so a second refresh would meet the same answer and show up in the count instead
// of reaching the real route.
FaultScript refreshAnswer(int status, const char* body = "") {
    return FaultScript::answer(status, QByteArray(body));
}

// Only 401, 403 and 498 from the refresh end the session; a 500, a redirect, a dropped connection
// or an unusable 200 fail just the call. A 200 is usable when its result is a record with a
// non-empty text access token. A refresh token of the wrong type spoils the whole answer: with
// "at-x" beside [], "at-x" is not stored either.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RefreshOutcomeTest,
    ::testing::Values(
        RefreshCase{"real_route_success", std::nullopt, false, true},
        RefreshCase{"forbidden_ends_session", refreshAnswer(403), true, false},
        RefreshCase{"unauthorized_ends_session", refreshAnswer(401), true, false},
        RefreshCase{"invalid_token_ends_session", refreshAnswer(498), true, false},
        RefreshCase{"server_error_keeps_session", refreshAnswer(500), false, false},
        RefreshCase{"redirect_keeps_session", refreshAnswer(302), false, false},
        RefreshCase{"no_result_changes_nothing", refreshAnswer(200, "{\"status\":\"SUCCESS\"}"), false, false},
        RefreshCase{"body_not_a_record", refreshAnswer(200, "[1]"), false, false},
        RefreshCase{"result_not_a_record", refreshAnswer(200, "{\"result\":\"at-x\"}"), false, false},
        RefreshCase{"access_token_not_text", refreshAnswer(200, "{\"result\":{\"access_token\":5}}"), false, false},
        RefreshCase{"access_token_empty", refreshAnswer(200, "{\"result\":{\"access_token\":\"\"}}"), false, false},
        RefreshCase{"refresh_token_not_text",
                    refreshAnswer(200, "{\"result\":{\"access_token\":\"at-x\",\"refresh_token\":[]}}"), false, false},
        RefreshCase{"dropped_connection", FaultScript::dropConnection(), false, false}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST_F(AccessTokenRefreshTest, ARefreshBringingOnlyAnAccessTokenKeepsTheRefreshToken) {
    // A null refresh token counts as absent, unlike the [] in the table above, which makes the
    // answer unusable. So "at-new" replaces "at-stale" while "rt-fixture" stays for the next
    // refresh.
    m_backOffice.script("POST", QStringLiteral("auth/refresh"),
                        FaultScript::answer(200, "{\"result\":{\"access_token\":\"at-new\",\"refresh_token\":null}}"));
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::answer(401).once());
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::answer(200, "{}"));

    const Call call = startWithToken(QStringLiteral("orders"));
    finish(call);

    ASSERT_TRUE(call->response.has_value());
    EXPECT_EQ(storedText("accessToken"), QStringLiteral("at-new"));
    EXPECT_EQ(storedText("refreshToken"), QStringLiteral("rt-fixture"));
    EXPECT_EQ(m_backOffice.requestsTo(QStringLiteral("orders")).last().header("authorization"),
              QByteArray("Bearer at-new"));
}

TEST_F(AccessTokenRefreshTest, WithoutARefreshTokenTheSessionEndsAtOnce) {
    protect(QStringLiteral("orders"));
    // Only the refresh token is removed, so the call still goes out with its access token and is
    // refused. With nothing to refresh with, the session ends without a request to the refresh
    // route.
    ASSERT_TRUE(runTask(m_preferences->remove(QStringLiteral("refreshToken"))).has_value());

    const Call call = startWithToken(QStringLiteral("orders"));
    finish(call);

    ASSERT_TRUE(call->httpError.has_value());
    EXPECT_EQ(call->httpError->statusCode(), 401);
    EXPECT_EQ(m_expiredLogOuts, 1);
    EXPECT_TRUE(refreshes().isEmpty());
}

TEST_F(AccessTokenRefreshTest, TokensThatCannotBeStoredFailOnlyTheCall) {
    protect(QStringLiteral("orders"));
    // The back office still answers the refresh, but the new tokens cannot be saved. That is a
    // local failure and no refusal, so the old access token stays and nobody is logged out.
    m_preferences->setFailWrites(true);

    const Call call = startWithToken(QStringLiteral("orders"));
    finish(call);

    ASSERT_TRUE(call->httpError.has_value());
    EXPECT_EQ(call->httpError->statusCode(), 401);
    EXPECT_EQ(refreshes().size(), 1);
    EXPECT_EQ(m_expiredLogOuts, 0);
    EXPECT_EQ(storedText("accessToken"), QStringLiteral("at-stale"));
}

TEST_F(AccessTokenRefreshTest, OnlyTokenCallsRefreshAndOnlyOn401Or498) {
    // Each call meets only one of the two conditions: this one has the right status but no token,
    // the next a token but the wrong status. A 403 ends the session when the refresh gets it, not
    // when an ordinary call does.
    m_backOffice.script("GET", QStringLiteral("plain"), FaultScript::answer(401));
    m_backOffice.script("GET", QStringLiteral("forbidden"), FaultScript::answer(403));

    const Call withoutToken = run(QStringLiteral("plain"), APIMethodType::get);
    const Call forbidden = startWithToken(QStringLiteral("forbidden"));
    finish(forbidden);

    EXPECT_EQ(withoutToken->errorStatus(), 401);
    EXPECT_EQ(forbidden->errorStatus(), 403);
    EXPECT_TRUE(refreshes().isEmpty());
    EXPECT_EQ(m_expiredLogOuts, 0);
}

TEST_F(AccessTokenRefreshTest, ARepeatFailingAgainIsRejectedWithTheSecondErrorAndNotRefreshedAgain) {
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::answer(401, "{\"message\":\"first\"}").once());
    // Answers every further request with 401, so a service that kept refreshing would go past the
    // counts below. The expected course is GET "first", one refresh, GET "second", then rejection:
    // two requests and one refresh.
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::answer(401, "{\"message\":\"second\"}"));

    const Call call = startWithToken(QStringLiteral("orders"));
    finish(call);

    ASSERT_TRUE(call->httpError.has_value());
    EXPECT_EQ(call->httpError->statusCode(), 401);
    EXPECT_EQ(call->httpError->response()->body, QStringLiteral("{\"message\":\"second\"}"));
    EXPECT_EQ(refreshes().size(), 1);
    EXPECT_EQ(m_backOffice.requestsTo(QStringLiteral("orders")).size(), 2);
    EXPECT_EQ(m_expiredLogOuts, 0);
}

TEST_F(AccessTokenRefreshTest, AHungRefreshTimesOutAsTransientAndTheNextFailureRefreshesAgain) {
    protect(QStringLiteral("orders"));
    // Only the first refresh hangs; the second one, started further down, reaches the back
    // office's own route.
    m_backOffice.script("POST", QStringLiteral("auth/refresh"), FaultScript::holdUntilReleased().once());

    const Call first = startWithToken(QStringLiteral("orders"));
    // The clock may move only once the refresh is held and the call is waiting for it, so that the
    // time running out is the refresh's and not that of the call's first request.
    ASSERT_TRUE(spinUntil([&] { return m_api->callsAwaitingRefresh() == 1 && m_backOffice.heldCount() == 1; }));
    m_scheduler->advance(10000);
    finish(first);
    ASSERT_TRUE(first->httpError.has_value());
    EXPECT_EQ(first->httpError->statusCode(), 401);  // the call's own error, not the refresh's
    EXPECT_EQ(m_expiredLogOuts, 0);
    EXPECT_EQ(storedText("refreshToken"), QStringLiteral("rt-fixture"));

    // The slot is free again: a later 401 starts a refresh of its own, which now succeeds.
    const Call second = startWithToken(QStringLiteral("orders"));
    finish(second);
    ASSERT_TRUE(second->response.has_value());
    // The hung refresh was recorded too, so two means one for each call.
    EXPECT_EQ(refreshes().size(), 2);
}

TEST_F(AccessTokenRefreshTest, TheRepeatHasTheSameTimeOuts) {
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::answer(401).once());
    // Holds every request after the first and is never released, so only a time-out can end the
    // call.
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::holdUntilReleased());

    const Call call = startWithToken(QStringLiteral("orders"));
    // The first request was answered at once by the script above, so the one held here is the
    // repeat.
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount(QStringLiteral("orders")) == 1; }));
    // Lets events still pending on the client's side run before the clock jumps, as the test
    // expects the receive time-out and not one of an earlier stage.
    spinFor(30);
    m_scheduler->advance(10000);
    finish(call);
    ASSERT_TRUE(call->httpError.has_value());
    EXPECT_EQ(call->httpError->kind(), HttpClientErrorKind::receiveTimeout);
    // A repeat that times out also marks the server as unreachable.
    EXPECT_FALSE(m_status.isServerReachable());
}

TEST_F(AccessTokenRefreshTest, AnExpiredSessionWithoutTheRootViewLogsNobodyOut) {
    // The same 403 from the refresh gives one log-out in the table above; without the navigator
    // there is none, and the call still ends with its own 401.
    m_navigatorPresent = false;
    protect(QStringLiteral("orders"));
    m_backOffice.script("POST", QStringLiteral("auth/refresh"), FaultScript::answer(403));

    const Call call = startWithToken(QStringLiteral("orders"));
    finish(call);

    EXPECT_EQ(call->errorStatus(), 401);
    EXPECT_EQ(m_expiredLogOuts, 0);
}

}  // namespace
}  // namespace kds::test
