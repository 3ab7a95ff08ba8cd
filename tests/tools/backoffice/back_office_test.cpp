// The back office over real loopback HTTP, spoken to with a plain QNetworkAccessManager.

#include "back_office.h"
#include "ticket_store.h"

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

// Sends the back office HTTP requests and compares the status, the body and what the office
// recorded; the state tests use no network and compare two offices by their JSON. The fixture's
// send() starts a request and returns a shared Answer that the reply's finished handler fills in
// later. That handler needs a running event loop, so a test goes through sendAndWait() or
// spinUntil() before it reads a result. Scripts are set on the office before the request they are
// meant for, and take the place of the route's own answer.
struct Answer {
    // Until this is set the other fields hold their defaults, so a request still waiting looks
    // like status 0 without an error.
    bool finished = false;
    int status = 0;  // 0: no HTTP answer
    // Needed beside status: a dropped connection gives status 0, and only this field tells how it
    // ended.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// Spins the event loop until done() holds or guardMs of real time pass (a hung test).
bool spinUntil(const std::function<bool()>& done, int guardMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    // done() is asked before each turn, so a condition that already holds costs no wait. It is
    // called many times and must be harmless to repeat.
    while (!done() && elapsed.elapsed() < guardMs) {
        QEventLoop loop;
        // This timer is what ends the inner loop. Without it exec() would not return and the guard
        // time would never be looked at again.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more, so a condition that came true during the last turn still counts as success.
    return done();
}

class BackOfficeTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
    // office that does not listen.
    void SetUp() override { ASSERT_TRUE(m_backOffice.listen()); }

    // Starts a request; the answer fills in when it finishes.
    std::shared_ptr<Answer> send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                                 const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        // The path is relative, without a leading slash, and may carry a query, as in
        // "ticket/action?id=7".
        QNetworkRequest request(m_backOffice.baseUrl().resolved(QUrl(path)));
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        // Owned by the caller and the handler together, so a test may end or drop the answer while
        // the request is still open.
        auto answer = std::make_shared<Answer>();
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answer] {
            answer->finished = true;
            // Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns
            // into 0.
            answer->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer->error = reply->error();
            answer->body = reply->readAll();
            // The handler runs inside the reply's own signal, so the reply may not be deleted on
            // the spot.
            reply->deleteLater();
        });
        return answer;
    }

    Answer sendAndWait(const QByteArray& method, const QString& path, const QByteArray& body = {},
                       const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        auto answer = send(method, path, body, headers);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a time-out the caller gets the default Answer.
        EXPECT_TRUE(spinUntil([&] { return answer->finished; }));
        return *answer;
    }

    // The one refresh token known from the start; the tests below present it. Declared before
    // m_network, so the client is destroyed first and its open requests end while the office still
    // exists.
    BackOffice m_backOffice{BackOfficeConfig{{QStringLiteral("fixture-refresh")}}};
    QNetworkAccessManager m_network;
};

TEST_F(BackOfficeTest, RefreshSwapsTheIssuedRefreshTokenForANewPair) {
    const Answer first = sendAndWait("POST", "auth/refresh", {}, {{"Authorization", "Bearer fixture-refresh"}});
    ASSERT_EQ(first.status, 200);
    // A copy, because the refresh further down issues another pair and this one is still needed
    // then.
    const auto issued = m_backOffice.auth().lastIssued();
    ASSERT_TRUE(issued.has_value());
    // Compared as one text, so the order of the members and the absence of spaces are part of what
    // is checked.
    EXPECT_EQ(first.body, "{\"status\":\"SUCCESS\",\"message\":\"Token refreshed\",\"result\":{\"access_token\":\""
                              + issued->accessToken.toUtf8() + "\",\"refresh_token\":\"" + issued->refreshToken.toUtf8()
                              + "\"}}");
    EXPECT_TRUE(m_backOffice.auth().acceptsAccessToken(issued->accessToken));

    // The used token is spent; the new one works once in its turn.
    const Answer reused = sendAndWait("POST", "auth/refresh", {}, {{"Authorization", "Bearer fixture-refresh"}});
    EXPECT_EQ(reused.status, 401);
    EXPECT_EQ(reused.body, "{\"status\":\"ERROR\",\"message\":\"Invalid or expired refresh token\"}");
    // The scheme is in lower case here, so this also checks that "bearer" is accepted like
    // "Bearer".
    const Answer next =
        sendAndWait("POST", "auth/refresh", {}, {{"Authorization", "bearer " + issued->refreshToken.toUtf8()}});
    EXPECT_EQ(next.status, 200);
    // Three requests were sent but the refused one is not counted: 200, 401, 200 gives 2.
    EXPECT_EQ(m_backOffice.auth().refreshCount(), 2);
}

TEST_F(BackOfficeTest, RefreshRefusesMissingOrForeignAuthorisation) {
    for (const QByteArray& authorization :
         {QByteArray(), QByteArray("Bearer "), QByteArray("Basic Zm9vOmJhcg=="), QByteArray("Bearer someone-else")}) {
        SCOPED_TRACE(authorization.toStdString());
        QList<std::pair<QByteArray, QByteArray>> headers;
        // The null array stands for a request without the header. "Bearer " is not null, so it is
        // sent as a scheme with no token behind it.
        if (!authorization.isNull()) {
            headers.append({"Authorization", authorization});
        }
        EXPECT_EQ(sendAndWait("POST", "auth/refresh", {}, headers).status, 401);
    }
    // A refusal neither counts as a refresh nor spends the token that was configured.
    EXPECT_EQ(m_backOffice.auth().refreshCount(), 0);
    EXPECT_TRUE(m_backOffice.auth().acceptsRefreshToken(QStringLiteral("fixture-refresh")));
}

// What the demo keeps across runs: a second office restored from the first one's state
// accepts its tokens and holds the same tickets, changed ones included, and goes on with
// the same ids.
TEST(BackOfficeState, ARestoredOfficeAcceptsTheTokensAndHoldsTheTicketsOfTheFirst) {
    BackOffice first;
    const AuthStore::TokenPair pair = first.auth().issue();
    TicketStore& tickets = first.tickets();
    const QList<qint64> ids = tickets.ticketIds();
    // The steps below index ids[0] to ids[2], so a fresh office has to bring at least three
    // tickets of its own.
    ASSERT_GE(ids.size(), 3);
    // Three tickets go to three different stages, so a restore that lost or mixed up stages would
    // show in the lists compared below.
    ASSERT_TRUE(tickets.markTickets({ids[0]}, TicketStage::cook, false));
    ASSERT_TRUE(tickets.markTickets({ids[1]}, TicketStage::hold, false));
    ASSERT_TRUE(tickets.markTickets({ids[2]}, TicketStage::done, false));
    // The quotes need escaping in JSON and the dash is not ASCII, so the note checks both on the
    // way out and back in.
    ASSERT_TRUE(tickets.editTicketNote(ids[0], QStringLiteral("no \"onion\" — allergy")));
    ASSERT_TRUE(tickets.changeTicketStick(ids[0], std::nullopt, QStringLiteral("TABLE STICK 7")));
    ASSERT_TRUE(tickets.markPickUp({ids[0]}, PickUpStage::ready));

    BackOffice second;
    ASSERT_TRUE(second.restoreState(first.stateJson()));
    EXPECT_TRUE(second.auth().acceptsAccessToken(pair.accessToken));
    EXPECT_TRUE(second.auth().acceptsRefreshToken(pair.refreshToken));
    EXPECT_EQ(second.tickets().currentJson(), tickets.currentJson());
    EXPECT_EQ(second.tickets().holdJson(), tickets.holdJson());
    EXPECT_EQ(second.tickets().historyJson(), tickets.historyJson());
    EXPECT_EQ(second.tickets().availableTablesJson(), tickets.availableTablesJson());
    // Compared before the additions below, which change both offices.
    EXPECT_EQ(second.stateJson(), first.stateJson());
    StoredTicket arriving;
    arriving.service = QStringLiteral("TAKE AWAY");
    // Equal ids from both stores show that the restored office continues the numbering instead of
    // starting again.
    EXPECT_EQ(second.tickets().add(arriving), tickets.add(arriving));
    EXPECT_EQ(second.tickets().ticketMapJson(second.tickets().ticketIds()), tickets.ticketMapJson(tickets.ticketIds()));
}

TEST(BackOfficeState, ADocumentThatIsNoSavedStateChangesNothing) {
    BackOffice office;
    const QByteArray before = office.stateJson();
    QByteArray otherVersion = before;
    // replace() does nothing when the pattern is not found. The text would then still be a valid
    // state, restoreState() would accept it and the test would fail, so a changed layout cannot
    // slip by unnoticed.
    otherVersion.replace("{\"version\":1", "{\"version\":2");
    QByteArray noTickets = before;
    noTickets.replace("\"tickets\":[", "\"tickets\":{\"x\":[");
    for (const QByteArray& bad : {QByteArray(), QByteArray("\x89PNG\r\n"), QByteArray("{}"), otherVersion, noTickets}) {
        SCOPED_TRACE(bad.left(40).toStdString());
        // The same office goes through all the bad documents, so a refusal that left something
        // behind would also show in the next round.
        EXPECT_FALSE(office.restoreState(bad));
        EXPECT_EQ(office.stateJson(), before);
    }
}

TEST_F(BackOfficeTest, UnknownPathsAndMethodsAnswerInTheErrorEnvelope) {
    // A known path with the wrong method gives 405; a path no route knows gives 404.
    EXPECT_EQ(sendAndWait("GET", "auth/refresh").status, 405);
    const Answer missing = sendAndWait("GET", "no/such/route");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "{\"status\":\"ERROR\",\"message\":\"Not found\"}");
}

TEST_F(BackOfficeTest, RecordsEveryRequestWithItsHeadersAndBody) {
    sendAndWait("PUT", "ticket/action?id=7", "{\"a\":1}",
                {{"Device-Id", "dev-1"}, {"Content-Type", "application/json"}});

    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(m_backOffice.requests().size(), 1);
    const RecordedRequest& request = m_backOffice.requests().first();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.path, "ticket/action");
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("id")), "7");
    // Sent as "Device-Id" and asked for as "device-id": header names are looked up without regard
    // to case.
    EXPECT_EQ(request.header("device-id"), QByteArray("dev-1"));
    EXPECT_EQ(request.header("CONTENT-TYPE"), QByteArray("application/json"));
    EXPECT_FALSE(request.hasHeader("authorization"));
    EXPECT_EQ(request.body, "{\"a\":1}");
    // The path has a recorded request, but it was a PUT, so the method filter leaves nothing.
    EXPECT_EQ(m_backOffice.requestsTo(QStringLiteral("ticket/action"), "GET").size(), 0);
}

TEST_F(BackOfficeTest, ScriptsApplyInOrderUntilUsedUpThenTheRouteAnswers) {
    m_backOffice.script("POST", QStringLiteral("auth/refresh"), FaultScript::answer(500, "{\"x\":1}").once());
    // An empty method matches any. The second POST uses this script up before the first GET is
    // sent, which is why that GET gets 204 and not 498.
    m_backOffice.script({}, QStringLiteral("auth/refresh"), FaultScript::answer(498).once());
    m_backOffice.script("GET", QStringLiteral("auth/refresh"), FaultScript::answer(204));  // other method only

    const Answer first = sendAndWait("POST", "auth/refresh");
    EXPECT_EQ(first.status, 500);
    EXPECT_EQ(first.body, "{\"x\":1}");
    EXPECT_EQ(sendAndWait("POST", "auth/refresh").status, 498);
    EXPECT_EQ(sendAndWait("POST", "auth/refresh").status, 401);  // the real route
    EXPECT_EQ(sendAndWait("GET", "auth/refresh").status, 204);
    EXPECT_EQ(sendAndWait("GET", "auth/refresh").status, 204);  // without a count it stays

    m_backOffice.clearScripts();
    EXPECT_EQ(sendAndWait("GET", "auth/refresh").status, 405);
}

TEST_F(BackOfficeTest, DroppedConnectionGivesNoAnswer) {
    m_backOffice.script("POST", QStringLiteral("orders"), FaultScript::dropConnection());
    const Answer dropped = sendAndWait("POST", "orders");
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.error, QNetworkReply::RemoteHostClosedError);
}

TEST_F(BackOfficeTest, WhileUnreachableEveryRequestIsDroppedUnheardAndAfterwardsTheRoutesAnswer) {
    m_backOffice.setUnreachable(true);
    for (const QString& path : {QStringLiteral("auth/refresh"), QStringLiteral("ticket/by-order")}) {
        const Answer dropped = sendAndWait("POST", path);
        EXPECT_EQ(dropped.status, 0) << path.toStdString();
        EXPECT_EQ(dropped.error, QNetworkReply::RemoteHostClosedError) << path.toStdString();
    }
    // Requests dropped this way leave no record, so the size checked at the end counts only the
    // one sent afterwards.
    EXPECT_TRUE(m_backOffice.requests().isEmpty());

    m_backOffice.setUnreachable(false);
    EXPECT_EQ(sendAndWait("GET", "auth/refresh").status, 405);
    EXPECT_EQ(m_backOffice.requests().size(), 1);
}

TEST_F(BackOfficeTest, HeldRequestsWaitUntilReleasedAndThenTheRouteAnswers) {
    m_backOffice.script("POST", QStringLiteral("auth/refresh"), FaultScript::holdUntilReleased().once());
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::holdUntilReleased());
    // send() and not sendAndWait(), which would sit out its whole guard time on a held request.
    auto held = send("POST", "auth/refresh", {}, {{"Authorization", "Bearer fixture-refresh"}});
    auto other = send("GET", "orders");
    // send() only starts the requests, so the test waits until the office holds both before it
    // looks at single counts.
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 2; }));
    EXPECT_EQ(m_backOffice.heldCount(QStringLiteral("orders")), 1);
    EXPECT_FALSE(held->finished);

    // Releasing one path leaves the other waiting; the route answers at release time.
    EXPECT_EQ(m_backOffice.release(QStringLiteral("auth/refresh")), 1);
    ASSERT_TRUE(spinUntil([&] { return held->finished; }));
    EXPECT_EQ(held->status, 200);
    EXPECT_FALSE(other->finished);
    EXPECT_EQ(m_backOffice.heldCount(), 1);
}

TEST_F(BackOfficeTest, HeldRequestWhoseClientLeftIsNotCounted) {
    m_backOffice.script("GET", QStringLiteral("orders"), FaultScript::holdUntilReleased());
    // Sent by hand because send() keeps the reply to itself, and this test has to abort it.
    QNetworkReply* reply = m_network.get(QNetworkRequest(m_backOffice.baseUrl().resolved(QUrl("orders"))));
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 1; }));
    reply->abort();
    reply->deleteLater();
    // The office learns of the closed connection through the event loop, so the count falls some
    // time after abort().
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 0; }));
    EXPECT_EQ(m_backOffice.release(), 0);
}

TEST_F(BackOfficeTest, DelayedAnswerComesLater) {
    FaultScript script = FaultScript::answer(200, "{}");
    script.delayMs = 30;  // real time on the server side: kept short
    m_backOffice.script("GET", QStringLiteral("orders"), script);
    QElapsedTimer elapsed;
    // Started before the request, so the measured time covers the whole delay. Only the lower
    // bound is checked, since a busy machine may take longer.
    elapsed.start();
    const Answer answer = sendAndWait("GET", "orders");
    EXPECT_EQ(answer.status, 200);
    EXPECT_GE(elapsed.elapsed(), 30);
}

}  // namespace
}  // namespace kds::backoffice
