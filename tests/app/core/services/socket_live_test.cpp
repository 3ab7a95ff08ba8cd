// The realtime client over a real QWebSocket against the in-process back office, its
// channel authorised through "broadcasting/auth" over loopback HTTP.
//
// The first test runs on the real clock and timers, so its one reconnect takes the
// first back-off (0.7 s with the jitter source at 0). The fault cases keep the socket
// real but move the client's time by hand, so that its 10-second limits cost nothing.

#include "core/services/socket_service.h"

#include "back_office.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/log_capture.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kds {
namespace {

using backoffice::BackOffice;
using backoffice::BackOfficeConfig;
using backoffice::FaultScript;
using backoffice::SocketAppCredentials;
using backoffice::SocketFaultScript;
using State = SocketConnectionState;

// Real milliseconds, also in the tests with a fake clock: the sockets and HTTP replies still need
// real time to get through.
constexpr int kGuardMs = 5'000;
// Written compactly and in this key order because a test compares it as text with the JSON the
// client hands over.
constexpr QByteArrayView kTickets = R"({"ordinal":[41],"41":{"id":41,"status":"process","table":"T4"}})";

// What the display's authoriser does, in short: GET "broadcasting/auth" with the access
// token and read "auth" from the envelope's "result".
QCoro::Task<std::optional<SocketChannelAuth>> authoriseOverHttp(QNetworkAccessManager* network, QUrl baseUrl,
                                                                QString accessToken, QString channel,
                                                                QString socketId) {
    // Resolving a relative path replaces whatever follows the last slash of the base, so a base
    // URL with a path has to end in a slash.
    QUrl url = baseUrl.resolved(QUrl(QStringLiteral("broadcasting/auth")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("socket_id"), socketId);
    query.addQueryItem(QStringLiteral("channel_name"), channel);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    QNetworkReply* reply = network->get(request);
    // Suspends until the reply has finished. The arguments are taken by value because the
    // coroutine outlives the call that started it.
    co_await reply;
    // Without an HTTP response the attribute is an invalid variant and reads as 0, so a network
    // failure ends in no authorisation, just like a status other than 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    std::optional<SocketChannelAuth> auth;
    if (status == 200) {
        // Each step runs only if the one before gave a value, so a body that is not JSON, lacks
        // "result" or lacks "auth" leaves auth empty.
        const auto document = parseJson(QByteArrayView(body));
        const auto result = document ? jsonField(document->root(), "result") : std::nullopt;
        const auto signature = result ? readText(*result, "auth") : std::nullopt;
        if (signature) {
            auth = SocketChannelAuth(channel, *signature);
        }
    }
    co_return auth;
}

struct Report {
    QString reason;
    QString message;
};

// The reasons of the client's reconnects, read from its "WS CLOSED" log lines.
QStringList& closedReasons() {
    // Static because a Qt message handler is a plain function pointer and cannot carry a fixture.
    // The list therefore outlives a test and has to be cleared by whoever needs it empty.
    static QStringList reasons;
    return reasons;
}

// Cuts the reason out of the line: "🔌 WS CLOSED — stream closed. Retrying in …" gives "stream
// closed". The last occurrence of the closing phrase is taken, and without one the whole rest is
// kept. Messages are not passed on to the previous handler.
void captureReconnects(QtMsgType, const QMessageLogContext& context, const QString& message) {
    static const QString prefix = QStringLiteral("🔌 WS CLOSED — ");
    if (context.category && QByteArrayView(context.category) == "kds.socket" && message.startsWith(prefix)) {
        const QString rest = message.mid(prefix.size());
        closedReasons().append(rest.left(rest.lastIndexOf(QStringLiteral(". Retrying in "))));
    }
}

class SocketLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the handler is installed, so that reasons left by an earlier test are not
        // counted here.
        closedReasons().clear();
        m_previousHandler = qInstallMessageHandler(captureReconnects);
        ASSERT_TRUE(m_backOffice.listen());
        m_accessToken = m_backOffice.auth().issue().accessToken;
    }

    void TearDown() override {
        // The service is stopped while the back office still runs and the capturing handler is
        // still installed. It is null when a test has already stopped and released its own client.
        if (m_service) {
            test::runTask(m_service->stop());
            m_service.reset();
        }
        qInstallMessageHandler(m_previousHandler);
    }

    // A client on the real clock and timers, or on the fake ones when given.
    void makeService(SchedulerPtr scheduler = std::make_shared<QtScheduler>(),
                     ClockPtr clock = std::make_shared<SystemClock>(),
                     SocketConnectionFactory connectionFactory = &makeQtSocketConnection) {
        SocketServiceDependencies dependencies;
        dependencies.scheduler = std::move(scheduler);
        dependencies.clock = std::move(clock);
        dependencies.connectionFactory = std::move(connectionFactory);
        // The shortest back-off the jitter allows: 0.7 s for the first retry.
        dependencies.random = [] { return 0.0; };
        // Keeps the reason and the error's message for the tests to compare; the extra data is
        // dropped.
        dependencies.reporter = [this](const ReportedError& error, const QString& reason, const ErrorReportExtra&) {
            m_reports.append({reason, error.message});
        };
        m_service = std::make_unique<SocketService>(std::move(dependencies));
        // Connected before start() is called, so that the very first state change is recorded. The
        // list is not cleared for a new client.
        QObject::connect(m_service.get(), &SocketService::connectionStateChanged,
                         [this](SocketConnectionState state) { m_states.append(state); });
    }

    // At the back office's socket, or at url.
    void start(std::optional<QString> url = std::nullopt) {
        QNetworkAccessManager* network = &m_network;
        const QUrl baseUrl = m_backOffice.baseUrl();
        const QString token = m_accessToken;
        const QString channel = m_channel;
        // The authoriser is called again for each connection with that connection's socket id, so
        // it holds its own copies of the address, token and channel.
        m_service->start(
            [network, baseUrl, token, channel](QString socketId) {
                return authoriseOverHttp(network, baseUrl, token, channel, std::move(socketId));
            },
            [this] { ++m_liveCount; },
            [this](const JsonValue& payload) -> SocketKitchenDataStep {
                // Turns the payload into text right away and returns a step that only stores that
                // text, so the step does not depend on the payload still being there when it runs.
                return [this, text = QString::fromUtf8(toJsonText(payload))] { m_kitchenData.append(text); };
            },
            url.value_or(m_backOffice.socketUrl().toString()));
    }

    bool waitForState(State state) {
        // Looks at the state between rounds of the event loop, so a state that is passed through
        // quickly can be missed. Wait for states the client rests in, and read the full sequence
        // from m_states.
        return QTest::qWaitFor([&] { return m_service->state() == state; }, kGuardMs);
    }

    [[nodiscard]] bool reported(const QString& reason) const {
        return std::ranges::any_of(m_reports, [&](const Report& report) { return report.reason == reason; });
    }

    // The key has to match the one written out in the tests' socket addresses and in the signature
    // they make up.
    BackOffice m_backOffice{
        BackOfficeConfig{{}, SocketAppCredentials{QStringLiteral("live-key"), QStringLiteral("live-secret")}}};
    QNetworkAccessManager m_network;
    QString m_accessToken;
    const QString m_channel = SocketService::kitchenDisplayChannel(QStringLiteral("5"), QStringLiteral("live-device"));
    std::unique_ptr<SocketService> m_service;
    QList<SocketConnectionState> m_states;
    QList<Report> m_reports;
    QStringList m_kitchenData;
    int m_liveCount = 0;
    QtMessageHandler m_previousHandler = nullptr;
};

// One client is followed through its whole life: live, data, a server close, one reconnect and a
// final stop. The counts build on each other, so the steps cannot be reordered.
TEST_F(SocketLiveTest, GoesLiveDeliversKitchenDataComesBackAfterAServerCloseAndStopsForGood) {
    makeService();
    start();
    ASSERT_TRUE(waitForState(State::live));
    EXPECT_EQ(m_liveCount, 1);
    // The exact sequence, so a skipped or repeated state fails even though waitForState would not
    // have noticed it.
    EXPECT_EQ(m_states, (QList<State>{State::connecting, State::handshaking, State::subscribing, State::live}));
    EXPECT_EQ(m_backOffice.socket().subscriberCount(m_channel), 1);
    EXPECT_EQ(m_service->channel(), m_channel);

    // The subscription went out as the protocol has it, signed for this very socket.
    const QStringList socketIds = m_backOffice.socket().socketIds();
    ASSERT_EQ(socketIds.size(), 1);
    // Computed on the server's side from its credentials, the socket id and the channel, so the
    // frame below matches only if the client used the signature issued for this connection.
    const QString signature = backoffice::channelSignature(m_backOffice.socket().app(), socketIds.first(), m_channel);
    EXPECT_TRUE(m_backOffice.socket().receivedFrames().contains(
        QStringLiteral(R"({"event":"pusher:subscribe","data":{"auth":"%1","channel":"%2"}})")
            .arg(signature, m_channel)));

    ASSERT_EQ(m_backOffice.pushKitchenData(m_channel, kTickets.toByteArray()), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_kitchenData.isEmpty(); }, kGuardMs));
    // The back office puts the pushed JSON under the key "Ticket_", and the client hands over the
    // whole object, wrapper included.
    EXPECT_EQ(m_kitchenData.first(), QStringLiteral(R"({"Ticket_":)") + QString::fromUtf8(kTickets) + u'}');

    // The server goes away; the client waits the first back-off and is live again.
    QElapsedTimer downtime;
    // Started before the server closes, so that the measured time contains the entire back-off.
    downtime.start();
    ASSERT_EQ(m_backOffice.socket().closeConnections(), 1);
    ASSERT_TRUE(waitForState(State::waitingRetry));
    EXPECT_EQ(m_service->attempt(), 1);
    ASSERT_TRUE(waitForState(State::live));
    // The back-off is 700 ms; the 100 ms of slack keep a timer that fires slightly early from
    // failing the test.
    EXPECT_GE(downtime.elapsed(), 600);
    EXPECT_EQ(m_liveCount, 2);
    // Going live resets the attempt counter, so a later drop starts again from the shortest
    // back-off.
    EXPECT_EQ(m_service->attempt(), 0);
    // Accepted connections add up over the test, while subscribers count only the present ones:
    // two sockets were accepted, and one is subscribed.
    EXPECT_EQ(m_backOffice.socket().acceptedCount(), 2);
    EXPECT_EQ(m_backOffice.socket().subscriberCount(m_channel), 1);

    ASSERT_TRUE(test::runTask(m_service->stop()));
    EXPECT_EQ(m_service->state(), State::stopped);
    // The server learns of the close only as the event loop runs, so its count falls some time
    // after stop() has completed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_backOffice.socket().connectionCount() == 0; }, kGuardMs));
    // Longer than the longest first back-off (1.3 s): nothing comes back.
    QTest::qWait(1'500);
    EXPECT_EQ(m_service->state(), State::stopped);
    EXPECT_EQ(m_backOffice.socket().acceptedCount(), 2);
    // A close by the server and the reconnect that follows are ordinary events and must not reach
    // the error reporter.
    EXPECT_TRUE(m_reports.isEmpty());
}

TEST_F(SocketLiveTest, SocketFaultsLeaveTheClientReconnectingUntilTheServerBehaves) {
    // Which of the client's time limits has to run out before it gives up. With none, what the
    // server does ends the connection without any help from the clock.
    enum class Drive { none, handshakeTimeout, confirmTimeout, pongTimeout };
    struct Case {
        const char* name;
        SocketFaultScript fault;
        // The state the fault leaves the client in before its time is moved on.
        State waitFor;
        Drive drive;
        // Compared as a prefix, so "server error " matches whatever detail follows it. A null
        // report below means that no particular one is looked for.
        const char* reason;
        const char* report;
    };
    const Case cases[] = {
        {"no greeting", SocketFaultScript::silent(), State::handshaking, Drive::handshakeTimeout, "handshake timed out",
         nullptr},
        {"greeting without socket id", SocketFaultScript::withoutSocketId(), State::waitingRetry, Drive::none,
         "handshake had no socket id", nullptr},
        {"refused as unauthorised", SocketFaultScript::refuse(4009, QStringLiteral("Connection is unauthorized")),
         State::waitingRetry, Drive::none, "server error ", nullptr},
        {"never confirmed", SocketFaultScript::unconfirmed(), State::subscribing, Drive::confirmTimeout,
         "no subscription_succeeded", "ws-subscribe-never-confirmed"},
        {"pings swallowed", SocketFaultScript::deafToPings(), State::live, Drive::pongTimeout, "no pong received",
         nullptr},
        {"closed after a moment", SocketFaultScript::closingAfter(50), State::waitingRetry, Drive::none,
         "stream closed", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scheduler gets the clock as a bare pointer, so the clock is declared first and
        // destroyed last.
        auto clock = std::make_shared<test::FakeClock>();
        auto scheduler = std::make_shared<test::FakeScheduler>(clock.get());
        m_reports.clear();
        closedReasons().clear();
        m_backOffice.socket().clearScripts();
        // The fault applies to one connection only. The reconnect at the end of the case then
        // meets a server that behaves normally.
        m_backOffice.socket().script(c.fault.once());
        makeService(scheduler, clock);
        start();

        // The client has to reach this state before the time is moved; an earlier jump would not
        // test the limit the case is about.
        ASSERT_TRUE(waitForState(c.waitFor));
        switch (c.drive) {
        case Drive::none:
            break;
        case Drive::handshakeTimeout:
            scheduler->advance(SocketService::kHandshakeTimeoutMs);
            break;
        case Drive::confirmTimeout:
            // The client is subscribing as soon as it says so itself, but the frame still has to
            // travel. Waiting for the server to count the subscriber makes sure that only the
            // confirmation is missing.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return m_backOffice.socket().subscriberCount(m_channel) == 1; }, kGuardMs));
            scheduler->advance(SocketService::kSubscribeConfirmTimeoutMs);
            break;
        case Drive::pongTimeout:
            // Two watchdog ticks to the ping, two more to give up on its pong; the ping
            // really goes out in between.
            for (int tick = 0; tick < 4 && m_service->state() == State::live; ++tick) {
                // The fake time moves by one tick, then 20 ms of real time let the socket send
                // what the tick produced. The loop ends early once the client has left the live
                // state.
                scheduler->advance(SocketService::kTickMs);
                QTest::qWait(20);
            }
            EXPECT_TRUE(m_backOffice.socket().receivedFrames().contains(QStringLiteral(R"({"event":"pusher:ping"})")));
            break;
        }
        ASSERT_TRUE(waitForState(State::waitingRetry));
        // The list was emptied at the start of the case, so one entry means that the fault closed
        // the connection exactly once.
        ASSERT_EQ(closedReasons().size(), 1);
        EXPECT_TRUE(closedReasons().first().startsWith(QString::fromLatin1(c.reason)))
            << closedReasons().first().toStdString();
        if (c.report) {
            EXPECT_TRUE(reported(QString::fromLatin1(c.report)));
        }

        // The script was used up: the next attempt goes live.
        scheduler->advance(1'300);
        // Advancing by 1.3 s covers even the longest first back-off, so the retry is due whatever
        // the jitter. Connecting and subscribing then take place in real time.
        ASSERT_TRUE(waitForState(State::live));
        EXPECT_EQ(m_service->attempt(), 0);

        ASSERT_TRUE(test::runTask(m_service->stop()));
        // Released inside the loop, so that the next case starts with a new client on its own
        // clock and scheduler.
        m_service.reset();
    }
}

TEST_F(SocketLiveTest, ARefusedSignatureIsAuthorisedAfreshOnEachReconnectUntilTheServerSignsItRight) {
    // The channel authorisation hands out a signature the socket refuses, twice (a secret
    // that was rotated on one side only), then the right one again.
    const QByteArray wrong = R"({"status":"SUCCESS","result":{"auth":"live-key:)" + QByteArray(64, '0') + R"("}})";
    // The wrong answer is a well-formed success with status 200, so the authoriser accepts it and
    // the refusal comes from the socket. After two such answers the third request gets the back
    // office's normal reply.
    m_backOffice.script("GET", QStringLiteral("broadcasting/auth"), FaultScript::answer(200, wrong).take(2));
    auto clock = std::make_shared<test::FakeClock>();
    auto scheduler = std::make_shared<test::FakeScheduler>(clock.get());
    makeService(scheduler, clock);
    start();

    for (int refusal = 1; refusal <= 2; ++refusal) {
        SCOPED_TRACE(refusal);
        ASSERT_TRUE(waitForState(State::waitingRetry));
        // value() gives an empty string when the entry is missing, so a missing reason fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(closedReasons().value(refusal - 1), QStringLiteral("subscription refused (status 401)"));
        EXPECT_EQ(m_service->attempt(), refusal);
        EXPECT_EQ(m_liveCount, 0);
        // Moves the time by exactly the delay the client chose: index 0 after the first refusal,
        // index 1 after the second, with the same 0.0 the client's jitter source returns.
        scheduler->advance(SocketService::backoffDelayMs(refusal - 1, 0.0));
    }
    ASSERT_TRUE(waitForState(State::live));
    EXPECT_EQ(m_liveCount, 1);
    // Live was announced once, after the third connection; the two refused ones never claimed to
    // be live.
    EXPECT_EQ(m_states.count(State::live), 1);
    EXPECT_EQ(m_backOffice.socket().subscriberCount(m_channel), 1);
    EXPECT_EQ(std::ranges::count_if(m_reports, [](const Report& r) { return r.reason == "ws-subscription-refused"; }),
              2);
    EXPECT_FALSE(reported(QStringLiteral("ws-live-unconfirmed")));

    // Each connection asked for its own socket's signature.
    QStringList askedFor;
    for (const backoffice::RecordedRequest& request : m_backOffice.requestsTo(QStringLiteral("broadcasting/auth"))) {
        askedFor.append(request.query.queryItemValue(QStringLiteral("socket_id")));
    }
    // Two refused connections and the good one make three requests. Three distinct ids in the set
    // show that no signature was asked for on behalf of an earlier socket.
    EXPECT_EQ(askedFor.size(), 3);
    EXPECT_EQ(QSet<QString>(askedFor.cbegin(), askedFor.cend()).size(), 3);
    EXPECT_EQ(m_backOffice.socket().acceptedCount(), 3);
}

TEST_F(SocketLiveTest, BinaryAndNonJsonFramesAreReportedWithoutDisturbingTheConnection) {
    m_backOffice.socket().script(SocketFaultScript::garbageFrames().once());
    makeService();
    start();
    ASSERT_TRUE(waitForState(State::live));
    // At least two reports are awaited, since the binary and the non-JSON frame are reported
    // separately, both with the same reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_reports.size() >= 2; }, kGuardMs));
    for (const Report& report : m_reports) {
        EXPECT_EQ(report.reason, QStringLiteral("ws-frame-decode"));
    }
    EXPECT_EQ(m_service->state(), State::live);
    // Still the first connection: a reconnect would have raised the count to 2.
    EXPECT_EQ(m_backOffice.socket().acceptedCount(), 1);

    // Even an empty array counts as kitchen data, which is enough to show that the channel still
    // delivers after the bad frames.
    ASSERT_EQ(m_backOffice.pushKitchenData(m_channel, "[]"), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_kitchenData.isEmpty(); }, kGuardMs));
}

TEST_F(SocketLiveTest, AMessageOverTheLimitIsReportedAndTheClientConnectsAgain) {
    constexpr qint64 kLimit = 64 * 1024;
    auto clock = std::make_shared<test::FakeClock>();
    auto scheduler = std::make_shared<test::FakeScheduler>(clock.get());
    makeService(scheduler, clock, [] { return makeQtSocketConnectionWithLimit(kLimit); });
    start();
    ASSERT_TRUE(waitForState(State::live));

    // The filler alone is 65536 bytes, the whole limit, so the JSON around it pushes the message
    // over.
    const QByteArray oversized = R"({"ordinal":[],"note":")" + QByteArray(kLimit, 'x') + R"("})";
    ASSERT_EQ(m_backOffice.pushKitchenData(m_channel, oversized), 1);
    ASSERT_TRUE(waitForState(State::waitingRetry));
    EXPECT_TRUE(m_kitchenData.isEmpty());
    EXPECT_TRUE(reported(QStringLiteral("ws-frame-decode")));
    // The oversized message appears only in the report; the reconnect itself gives the same reason
    // as any other end of the stream.
    EXPECT_EQ(closedReasons(), QStringList{QStringLiteral("stream closed")});

    scheduler->advance(1'300);
    ASSERT_TRUE(waitForState(State::live));
    ASSERT_EQ(m_backOffice.pushKitchenData(m_channel, kTickets.toByteArray()), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_kitchenData.isEmpty(); }, kGuardMs));
    // Only the small message arrives: the refused one is not delivered later on the new
    // connection.
    EXPECT_EQ(m_kitchenData.size(), 1);
}

// An address the socket cannot be opened at is logged and reported with the transport's own
// cause, as a failed TLS or HTTP handshake is: whoever installs the display reads whether
// nothing listens at the port or the host's name is wrong.
TEST_F(SocketLiveTest, AnAddressThatCannotBeOpenedIsLoggedWithItsCause) {
    // Listening briefly and closing again yields a local port number that was free a moment ago,
    // so connecting to it is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString refusing = QStringLiteral("ws://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    const struct {
        const char* name;
        QString address;
        const char* cause;
    } cases[] = {
        {"nothing listens at the port", refusing, "Connection refused"},
        // A name that never resolves (RFC 6761).
        {"an unknown host", QStringLiteral("ws://kds-back-office.invalid:6001"), "Host not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the count below starts at zero. The reasons checked
        // further down come from the fixture's own handler, so this capture has to pass messages
        // on to it.
        test::LogCapture log;
        m_reports.clear();
        closedReasons().clear();
        // No retry comes while the time stands still.
        auto clock = std::make_shared<test::FakeClock>();
        auto scheduler = std::make_shared<test::FakeScheduler>(clock.get());
        makeService(scheduler, clock);
        // The path and query are added only here, while the expected log line names the bare
        // address: the application key stays out of the log.
        start(c.address + QStringLiteral("/app/live-key?protocol=7"));
        // A name lookup can take the resolver's own time.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_service->state() == State::waitingRetry; }, 30'000));

        const QString cause = QString::fromLatin1(c.cause);
        EXPECT_EQ(closedReasons(), QStringList{QStringLiteral("connect failed")});
        EXPECT_EQ(log.count(QStringLiteral("SOCKET: cannot connect to %1 — %2").arg(c.address, cause)), 1)
            << log.messages().join(u'\n').toStdString();
        // The transport reports both an error and the end of the connection, yet only one report
        // may come out of it. The assertion also guards the element access that follows.
        ASSERT_EQ(m_reports.size(), 1);
        EXPECT_EQ(m_reports[0].reason, QStringLiteral("ws-connect-failed"));
        EXPECT_EQ(m_reports[0].message, QStringLiteral("websocket could not connect: ") + cause);

        ASSERT_TRUE(test::runTask(m_service->stop()));
        m_service.reset();
    }
}

}  // namespace
}  // namespace kds
