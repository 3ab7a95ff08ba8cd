/*
 * Plays the server to a SocketService and checks what the service shows outside: its states,
 * banner levels, sent frames, log lines and error reports. The fixture builds the service on a
 * fake clock, scheduler and network, and start() gives it callbacks that write into the fixture's
 * lists. A test then moves the latest connection on in order, by accepting it, greeting and
 * confirming the subscription, or breaks it at one of these steps. Time-outs and retries run when
 * a test advances the scheduler; the large-frame tests also wait in real time for a pool thread.
 * The log handler is shared by the whole process, so SetUp and TearDown must stay paired, and
 * tables of cases call restart() for each row.
 */
#include "core/services/socket_service.h"

#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/fake_socket_connection.h"
#include "support/gate.h"
#include "support/printers.h"

#include <QLoggingCategory>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kds {
namespace {

using test::FakeClock;
using test::FakeScheduler;
using test::FakeSocketConnection;
using test::FakeSocketNetwork;
using test::Gate;
using AuthGate = Gate<std::optional<SocketChannelAuth>>;
using Phase = FakeSocketConnection::Phase;
using State = SocketConnectionState;

// The address carries a key in its path and a query after it, so that the log test can look for
// both "kds-key" and "protocol=" and find neither.
const QString kUrl = QStringLiteral("ws://127.0.0.1:6001/app/kds-key?protocol=7");
const QString kChannel = QStringLiteral("private-kitchen-display.7.device-1");
// Stands for the server's channel signature, which must never reach the log.
const QString kSignature = QStringLiteral("kds-key:3f1c9a-signature-never-logged");
const QString kPong = QStringLiteral(R"({"event":"pusher:pong","data":"{}"})");

// --- log capture -----------------------------------------------------------------

QStringList& capturedLog() {
    // One list for the whole process, because a Qt message handler is a plain function and cannot
    // reach the fixture. SetUp empties it, so a test sees its own lines and not those of the test
    // before.
    static QStringList lines;
    return lines;
}

void captureMessage(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // Matches by prefix, so sub-categories such as "kds.socket.x" are kept too. A message of
    // another category is dropped and not passed to the previous handler, so it does not show
    // while a test runs.
    if (context.category && QByteArrayView(context.category).startsWith("kds.socket")) {
        capturedLog().append(message);
    }
}

// The reason of every reconnect, in order, read from the "WS CLOSED" log lines.
QStringList closedReasons() {
    QStringList reasons;
    // The text must match the service's log line to the letter. From the line "🔌 WS CLOSED —
    // connect failed. Retrying in …" the prefix is cut first, then everything from the last ".
    // Retrying in " on, which leaves "connect failed". If that ending were missing, left(-1) would
    // keep the whole rest of the line.
    const QString prefix = QStringLiteral("🔌 WS CLOSED — ");
    for (const QString& line : capturedLog()) {
        if (line.startsWith(prefix)) {
            const QString rest = line.mid(prefix.size());
            reasons.append(rest.left(rest.lastIndexOf(QStringLiteral(". Retrying in "))));
        }
    }
    return reasons;
}

// --- authorisers (plain functions returning tasks of free coroutines) ---------------

QCoro::Task<std::optional<SocketChannelAuth>> answerNow(std::optional<SocketChannelAuth> auth) {
    // The task is finished before the caller gets it, as a QCoro task runs at once up to its first
    // suspension. With this authoriser the subscribe frame is therefore sent within greet()
    // itself.
    co_return auth;
}

// The gate is passed by pointer and lives in the fixture, so it must outlast the wait. A lambda
// coroutine with captures would be wrong here: its captures go with the lambda object, while the
// coroutine may still be suspended.
QCoro::Task<std::optional<SocketChannelAuth>> answerWhenOpened(AuthGate* gate) {
    auto auth = co_await gate->wait();
    co_return auth;
}

// Takes the task by value, so that the coroutine frame owns it while it waits. Callers drop the
// returned task and look at the flag: it is already true when the awaited work ended at once, and
// turns true later otherwise. The flag must outlive the wait.
QCoro::Task<void> flagWhenDone(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// One call of the service's reporter. The reason stands first here, while the reporter receives
// the error first, so the aggregate in makeService() has to swap the two.
struct Report {
    QString reason;
    ReportedError error;
    ErrorReportExtra extra;
};

// Writes the payload as a JSON string within the frame, so its quotes and backslashes are escaped
// once more. The service has to parse twice: the frame first, then the text under "data".
QString kitchenFrame(const QString& event, const QString& dataText) {
    JsonWriter writer;
    writer.startObject();
    writer.field("event", event);
    writer.field("data", dataText);
    writer.endObject();
    return QString::fromUtf8(writer.toByteArray());
}

const QString kTicketsPayload =
    QStringLiteral(R"({"Ticket_":{"ordinal":[41],"41":{"id":41,"status":"process","table":"T4"}}})");

// A pool whose one thread is held busy until let go, so that a frame sent to it waits there.
class HeldPool {
public:
    // One thread and one job that blocks on the semaphore: whatever is started after it has to
    // queue. The job is started in the constructor's body, when the semaphore declared after the
    // pool already exists.
    HeldPool() {
        m_pool.setMaxThreadCount(1);
        m_pool.start([this] { m_release.acquire(); });
    }
    // Both steps are needed, in this order. Without letGo() the wait would not end, as the job is
    // still blocked. Without the wait the semaphore, which is destroyed before the pool, could go
    // while the job is still using it.
    ~HeldPool() {
        letGo();
        m_pool.waitForDone();
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void letGo() {
        // Releases once, however often it is called: a test may let go early and the destructor
        // calls again. The flag is a plain bool, so this is to be called from the test's own
        // thread.
        if (!std::exchange(m_letGo, true)) {
            m_release.release();
        }
    }
    QThreadPool* pool() { return &m_pool; }

private:
    QThreadPool m_pool;
    QSemaphore m_release;
    bool m_letGo = false;
};

// The members are public because the tables of cases hold lambdas that reach them through a
// SocketServiceTest reference. A TEST_F body belongs to a derived class, which may not use
// protected members through a reference to its base.
class SocketServiceTest : public ::testing::Test {
public:
    // With now, the answer in authResult is given at once; with gated, the authorisation stays
    // pending until a test opens authGate or makes it fail.
    enum class AuthMode { now, gated };

    void SetUp() override {
        // The order counts: the list is emptied, then the handler and the debug rule are put in
        // place, and the service is built last, so that lines logged while it is built are caught
        // as well.
        capturedLog().clear();
        m_previousHandler = qInstallMessageHandler(captureMessage);
        QLoggingCategory::setFilterRules(QStringLiteral("kds.socket*.debug=true"));
        makeService();
    }

    void TearDown() override {
        // The service goes first, while the handler and the fakes are still in place, so what it
        // logs on its way out lands in the captured list. The previous handler comes back last.
        service.reset();
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previousHandler);
    }

    void makeService() {
        SocketServiceDependencies dependencies;
        dependencies.scheduler = scheduler;
        dependencies.clock = clock;
        dependencies.connectionFactory = network.factory();
        // The value is read at each call, not when the service is built, so a test can set random
        // after SetUp and even after start() and the next delay follows it.
        dependencies.random = [this] { return random; };
        dependencies.reporter = [this](const ReportedError& error, const QString& reason,
                                       const ErrorReportExtra& extra) {
            reports.append({reason, error, extra});
        };
        // The pool is handed over when the service is built. A test that sets framePool later has
        // to build a new service for it to count, as readLargeFramesOnAHeldPool() does.
        dependencies.framePool = framePool;
        service = std::make_unique<SocketService>(std::move(dependencies));
        // The lists start with the first change after construction. The lambdas use the fixture
        // without a context object, which holds because the connection ends with the service and
        // the service ends before the fixture's lists.
        QObject::connect(service.get(), &SocketService::connectionStateChanged,
                         [this](SocketConnectionState state) { states.append(state); });
        QObject::connect(service.get(), &SocketService::bannerLevelChanged,
                         [this](SocketBannerLevel level) { banners.append(level); });
    }

    SocketChannelAuthorizer authorizer() {
        return [this](QString socketId) {
            // The id is noted before the answer is chosen, so socketIds counts the requests made,
            // including one still held at the gate. The mode is read per request, which lets a
            // test change it between start() and the greeting.
            socketIds.append(socketId);
            if (authMode == AuthMode::gated) {
                return answerWhenOpened(&authGate);
            }
            return answerNow(authResult);
        };
    }

    void start() {
        service->start(
            authorizer(), [this] { ++liveCalls; },
            [this](const JsonValue& payload) -> SocketKitchenDataStep {
                // The throw happens in the read itself and not in the step it returns, so for a
                // large frame it is raised on the pool thread.
                if (kitchenThrows) {
                    throw std::runtime_error("the board could not take the tickets");
                }
                // The read may run on the pool: it only reads, and its step, on the UI
                // thread, notes what was read and where.
                return [this, text = jsonTextForm(payload), thread = QThread::currentThread()] {
                    payloads.append(text);
                    readOn.append(thread);
                };
            },
            kUrl);
    }

    // Opens the latest connection, greets and, with the default authoriser, subscribes.
    FakeSocketConnection& openAndGreet() {
        // Everything here runs before the call returns. In gated mode the service is left waiting
        // for its authorisation; otherwise the subscribe frame is out and the confirmation is
        // awaited. The reference stays on this connection even after a reconnect makes another one
        // the latest.
        FakeSocketConnection& socket = network.last();
        socket.acceptOpen();
        socket.greet();
        return socket;
    }

    FakeSocketConnection& goLive() {
        FakeSocketConnection& socket = openAndGreet();
        socket.confirmSubscription(kChannel);
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and so
        // does not compile in one that returns a reference. After a failure here the test goes on,
        // with a connection that is not live.
        EXPECT_EQ(service->state(), State::live);
        return socket;
    }

    // Large frames read on a pool whose thread is busy until heldPool->letGo().
    void readLargeFramesOnAHeldPool() {
        // The old service goes before the pool is replaced, so that no service is left with a
        // pointer to a pool that no longer exists. Call this before start(), as the new service
        // has not been started.
        service.reset();
        heldPool = std::make_unique<HeldPool>();
        framePool = heldPool->pool();
        makeService();
    }

    FakeSocketConnection& liveWithALargeFrameOnTheHeldPool();

    // A fresh fixture inside one test, for tables of cases.
    void restart() {
        // TearDown has to run before SetUp runs again. Otherwise SetUp would save captureMessage
        // itself as the previous handler, and the last TearDown would leave it installed. It also
        // ends the old service before its clock, scheduler and network are replaced.
        TearDown();
        clock = std::make_shared<FakeClock>();
        // The scheduler takes a bare pointer to the clock, so the clock is replaced first and both
        // are replaced together. A scheduler kept from before would point at the old clock.
        scheduler = std::make_shared<FakeScheduler>(clock.get());
        network = FakeSocketNetwork();
        random = 0.5;
        authMode = AuthMode::now;
        authResult = SocketChannelAuth{kChannel, kSignature};
        authGate = AuthGate();
        kitchenThrows = false;
        socketIds.clear();
        payloads.clear();
        readOn.clear();
        reports.clear();
        states.clear();
        banners.clear();
        liveCalls = 0;
        SetUp();
    }

    void advance(qint64 ms) { scheduler->advance(ms); }

    // Time passes while the server keeps talking, so the watchdog stays out of the way.
    void advanceChatting(qint64 ms) {
        while (ms > 0) {
            // Goes in steps of at most a second with a pong after each: 9,999 ms become nine steps
            // of 1,000 and one of 999. The last pong falls on the final millisecond, so silence is
            // counted from there. A connection that is not open gets no pong, but its time passes
            // all the same.
            const qint64 step = std::min<qint64>(ms, 1000);
            advance(step);
            ms -= step;
            if (network.count() > 0 && network.last().phase() == Phase::open) {
                network.last().receiveText(kPong);
            }
        }
    }

    // Keeps the order of arrival, so index 0 is the first report of that reason. Other reasons are
    // left out, and a test that must rule them out looks at reports itself.
    [[nodiscard]] QList<Report> reportsOf(const QString& reason) const {
        QList<Report> found;
        for (const Report& report : reports) {
            if (report.reason == reason) {
                found.append(report);
            }
        }
        return found;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // Built from the clock above, so the two must stay declared in this order: members are
    // initialised as declared.
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>(clock.get());
    FakeSocketNetwork network;
    double random = 0.5;  // no jitter: delays are exactly 1, 2, 4, 8, 16, 30 s
    AuthMode authMode = AuthMode::now;
    std::optional<SocketChannelAuth> authResult = SocketChannelAuth{kChannel, kSignature};
    AuthGate authGate;
    bool kitchenThrows = false;

    // Where large frames are read; none unless a test gives one. Declared before the service,
    // which reads on it, so that it goes after.
    std::unique_ptr<HeldPool> heldPool;
    QThreadPool* framePool = nullptr;
    QStringList socketIds;
    QStringList payloads;
    QList<QThread*> readOn;
    QList<Report> reports;
    QList<SocketConnectionState> states;
    QList<SocketBannerLevel> banners;
    int liveCalls = 0;
    std::unique_ptr<SocketService> service;

private:
    QtMessageHandler m_previousHandler = nullptr;
};

// --- the main road ----------------------------------------------------------------

TEST_F(SocketServiceTest, ConnectsGreetsAuthorisesSubscribesAndGoesLive) {
    start();
    ASSERT_EQ(network.count(), 1);
    FakeSocketConnection& socket = network.last();
    EXPECT_EQ(socket.url(), QUrl(kUrl));
    EXPECT_EQ(service->state(), State::connecting);

    socket.acceptOpen();
    EXPECT_EQ(service->state(), State::handshaking);
    socket.greet(QStringLiteral("991.7713"));
    EXPECT_EQ(socketIds, QStringList{QStringLiteral("991.7713")});
    EXPECT_EQ(service->state(), State::subscribing);
    ASSERT_EQ(socket.sent().size(), 1);
    // Compared as exact text, so the order of the keys counts: the signature comes before the
    // channel. The frame is the only one sent so far, which also shows that connecting and
    // greeting send nothing.
    EXPECT_EQ(socket.sent().first(), QStringLiteral(R"({"event":"pusher:subscribe","data":{"auth":")") + kSignature
                                         + QStringLiteral(R"(","channel":")") + kChannel + QStringLiteral(R"("}})"));
    EXPECT_EQ(liveCalls, 0);

    socket.confirmSubscription(kChannel);
    EXPECT_EQ(service->state(), State::live);
    EXPECT_EQ(service->channel(), kChannel);
    EXPECT_EQ(liveCalls, 1);
    // The whole list is compared, so a state entered twice or a detour between two steps would
    // fail here, even though each single check above had passed.
    EXPECT_EQ(states, (QList<State>{State::connecting, State::handshaking, State::subscribing, State::live}));
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::none);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(capturedLog().contains(QStringLiteral("✅ WS CONNECTED — subscribed to ") + kChannel));

    // A quiet, healthy minute with the server answering: nothing changes.
    advanceChatting(60'000);
    EXPECT_EQ(service->state(), State::live);
    EXPECT_EQ(network.count(), 1);
}

// The second start() comes while the first connection is still opening. It keeps that connection,
// but the live callback is replaced at once: going live counts in newLiveCalls and leaves
// liveCalls at 0.
TEST_F(SocketServiceTest, StartWhileRunningOpensNothingNewButUsesTheNewCallbacks) {
    start();
    int newLiveCalls = 0;
    const SocketLiveCallback onLive = [&newLiveCalls] { ++newLiveCalls; };
    service->start(authorizer(), onLive, {}, kUrl);
    EXPECT_EQ(network.count(), 1);
    goLive();
    EXPECT_EQ(liveCalls, 0);
    EXPECT_EQ(newLiveCalls, 1);
}

TEST_F(SocketServiceTest, KitchenDisplayChannelNamesBranchAndDevice) {
    EXPECT_EQ(SocketService::kitchenDisplayChannel(QStringLiteral("7"), QStringLiteral("dev-9")),
              QStringLiteral("private-kitchen-display.7.dev-9"));
    // An empty branch reads as "0", so the name keeps its three parts and does not end up with two
    // dots in a row.
    EXPECT_EQ(SocketService::kitchenDisplayChannel(QString(), QStringLiteral("dev-9")),
              QStringLiteral("private-kitchen-display.0.dev-9"));
}

// --- phase time-outs --------------------------------------------------------------

TEST_F(SocketServiceTest, EveryPhaseHasItsTimeOut) {
    struct Row {
        const char* name;
        std::function<void(SocketServiceTest&)> reach;
        State phase;
        qint64 limitMs;
        QString reason;
    };
    // Each row brings the service into one phase without letting time pass, so its limit starts at
    // 0 for the check below. The third row may choose gated mode after start(), because the mode
    // is read when the greeting arrives.
    const QList<Row> rows = {
        {"connect", [](SocketServiceTest&) {}, State::connecting, 8'000, QStringLiteral("connect timed out")},
        {"greeting", [](SocketServiceTest& t) { t.network.last().acceptOpen(); }, State::handshaking, 10'000,
         QStringLiteral("handshake timed out")},
        {"channel authorisation",
         [](SocketServiceTest& t) {
             t.authMode = AuthMode::gated;
             t.openAndGreet();
         },
         State::subscribing, 25'000, QStringLiteral("channel auth timed out")},
        {"confirmation", [](SocketServiceTest& t) { t.openAndGreet(); }, State::subscribing, 10'000,
         QStringLiteral("no subscription_succeeded")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        start();
        row.reach(*this);
        ASSERT_EQ(service->state(), row.phase);

        // Stops one millisecond short, then adds it: for the connect row 7,999 ms leave the phase
        // as it was and the next one ends it. The pongs on the way do not extend a phase's limit;
        // they keep the silence check from ending the longer waits first.
        advanceChatting(row.limitMs - 1);
        EXPECT_EQ(service->state(), row.phase);
        advance(1);
        EXPECT_EQ(service->state(), State::waitingRetry);
        EXPECT_EQ(closedReasons(), QStringList{row.reason});
        EXPECT_EQ(network.at(0).phase(), Phase::closed);
    }
}

// Follows lenient mode from its cause to its end over four connections: one never confirmed, one
// live without a confirmation, one confirmed in time, and one after stop() and a new start().
TEST_F(SocketServiceTest, AMissingConfirmationSwitchesToLenientModeUntilStopped) {
    start();
    openAndGreet();
    advanceChatting(10'000);
    ASSERT_EQ(service->state(), State::waitingRetry);
    EXPECT_FALSE(service->isStrictSubscribe());
    const auto never = reportsOf(QStringLiteral("ws-subscribe-never-confirmed"));
    ASSERT_EQ(never.size(), 1);
    EXPECT_EQ(never[0].error.message, QStringLiteral("websocket subscribe was never confirmed; lenient mode engaged"));
    EXPECT_EQ(never[0].extra,
              (ErrorReportExtra{{QStringLiteral("channel"), kChannel}, {QStringLiteral("attempt"), 0}}));

    // Lenient: live, unconfirmed, 5 s after subscribing.
    advance(1'000);
    ASSERT_EQ(network.count(), 2);
    openAndGreet();
    // No pongs are needed here: 5 s after subscribing is still short of the 10 s of silence after
    // which a ping is due.
    advance(4'999);
    EXPECT_EQ(service->state(), State::subscribing);
    advance(1);
    EXPECT_EQ(service->state(), State::live);
    EXPECT_EQ(liveCalls, 1);
    // Going live resets the attempt even without a confirmation, so the drop further down is
    // retried after 1,000 ms again. The banner keeps the doubt visible instead.
    EXPECT_EQ(service->attempt(), 0);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::stale);
    const auto unconfirmed = reportsOf(QStringLiteral("ws-live-unconfirmed"));
    ASSERT_EQ(unconfirmed.size(), 1);
    EXPECT_EQ(unconfirmed[0].extra,
              (ErrorReportExtra{{QStringLiteral("channel"), kChannel}, {QStringLiteral("has_been_live"), false}}));
    // A confirmation after an unconfirmed live changes nothing until the next connection.
    network.last().confirmSubscription(kChannel);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::stale);

    // The next connection is still lenient, but a prompt confirmation makes it a clean live.
    network.last().drop();
    advance(1'000);
    ASSERT_EQ(network.count(), 3);
    goLive();
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::none);
    EXPECT_TRUE(capturedLog().contains(QStringLiteral("✅ WS RECONNECTED — subscribed to ") + kChannel));

    // stop() ends lenient mode: a new start waits for the confirmation again.
    bool stopped = false;
    flagWhenDone(service->stop(), &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(service->isStrictSubscribe());
    start();
    openAndGreet();
    // Goes well past the 5 s at which lenient mode would have gone live. Still subscribing at
    // 9,999 ms, and given up one millisecond later, shows that the strict limit is back.
    advanceChatting(9'999);
    EXPECT_EQ(service->state(), State::subscribing);
    advance(1);
    EXPECT_EQ(service->state(), State::waitingRetry);
}

// --- refused subscriptions --------------------------------------------------------

// A "pusher:subscription_error" frame; data is inserted as it stands (JSON), none leaves it out.
QString refusalFrame(const std::optional<QString>& channel, const std::optional<QString>& data) {
    QString frame = QStringLiteral(R"({"event":"pusher:subscription_error")");
    // The channel is put between quotes without escaping, so it must hold no quote or backslash.
    // With neither argument the frame is the bare event.
    if (channel) {
        frame += QStringLiteral(R"(,"channel":")") + *channel + u'"';
    }
    if (data) {
        frame += QStringLiteral(R"(,"data":)") + *data;
    }
    return frame + u'}';
}

// A JSON string whose content is JSON again, hence the outer quotes and the escaped inner ones.
// The service has to parse the data a second time to find the status 401.
const QString kRefusedSignature = QStringLiteral(
    R"("{\"type\":\"AuthError\",\"error\":\"Invalid signature for this socket and channel\",\"status\":401}")");

// The lenient round matters most: there a connection may go live 5 s after subscribing, and a
// refusal has to cancel that. The strict round checks the same outcome from a fresh start.
TEST_F(SocketServiceTest, ARefusedSubscriptionIsReportedNeverGoesLiveAndIsAuthorisedAfreshOnReconnect) {
    for (const bool lenient : {false, true}) {
        SCOPED_TRACE(lenient ? "lenient" : "strict");
        restart();
        start();
        if (lenient) {
            // A server that once never confirmed: the next connection may go live unconfirmed.
            openAndGreet();
            // The first connection gives up after 10 s, which turns on lenient mode, and 1,000 ms
            // later the second one opens. What the first left in the lists is cleared, so the
            // checks below hold for both rounds; the attempt is not reset and is 1 from here.
            advanceChatting(10'000);
            ASSERT_FALSE(service->isStrictSubscribe());
            advance(1'000);
            reports.clear();
            capturedLog().clear();
            socketIds.clear();
        }
        const int connections = network.count();
        FakeSocketConnection& refused = openAndGreet();
        ASSERT_EQ(socketIds.size(), 1);
        refused.receiveText(refusalFrame(kChannel, kRefusedSignature));

        EXPECT_EQ(service->state(), State::waitingRetry);
        EXPECT_EQ(closedReasons(), QStringList{QStringLiteral("subscription refused (status 401)")});
        const auto refusals = reportsOf(QStringLiteral("ws-subscription-refused"));
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_EQ(refusals[0].error.message, QStringLiteral("websocket subscription was refused"));
        EXPECT_EQ(refusals[0].extra, (ErrorReportExtra{{QStringLiteral("channel"), kChannel},
                                                       {QStringLiteral("status"), qint64{401}},
                                                       {QStringLiteral("attempt"), lenient ? 1 : 0}}));
        // A refusal is an answer, unlike a missing confirmation, so it leaves the mode as it was:
        // strict stays strict and lenient stays lenient.
        EXPECT_EQ(service->isStrictSubscribe(), !lenient);
        // Past the lenient delay: still not live on the refused channel.
        advance(SocketService::kLenientLiveDelayMs);
        // The wait also covers the retry, due after 1,000 ms in the strict round and after 2,000
        // ms in the lenient one, where it is the second failure in a row. The new connection is
        // then still opening, well within its 8 s.
        EXPECT_EQ(liveCalls, 0);
        EXPECT_NE(service->state(), State::live);
        EXPECT_TRUE(reportsOf(QStringLiteral("ws-live-unconfirmed")).isEmpty());

        // The reconnect greets with a new socket id, which is authorised anew.
        ASSERT_EQ(network.count(), connections + 1);
        FakeSocketConnection& next = network.last();
        next.acceptOpen();
        next.greet(QStringLiteral("4321.8765"));
        EXPECT_EQ(socketIds, (QStringList{QStringLiteral("1234.5678"), QStringLiteral("4321.8765")}));
        next.confirmSubscription(kChannel);
        EXPECT_EQ(service->state(), State::live);
        EXPECT_EQ(liveCalls, 1);
        EXPECT_EQ(service->attempt(), 0);
    }
}

TEST_F(SocketServiceTest, OddFramesAroundTheSubscriptionLeaveADefinedState) {
    struct Row {
        const char* name;
        bool live;  // delivered on a live connection, else while subscribing
        QString frame;
        // The reconnect reason it leads to; empty: the connection carries on.
        QString reason;
        // None stands for a refusal without a readable status: the report then holds an empty
        // value, and the reason reads "status none".
        std::optional<qint64> reportedStatus;
    };
    const QList<Row> rows = {
        {"an unknown event while subscribing",
         false,
         QStringLiteral(R"({"event":"pusher:cache_miss","channel":"%1","data":"{}"})").arg(kChannel),
         {},
         {}},
        {"an unknown event while live", true, QStringLiteral(R"({"event":"client-hello","data":{}})"), {}, {}},
        {"a refusal of another channel",
         false,
         refusalFrame(QStringLiteral("private-kitchen-display.8.device-1"), kRefusedSignature),
         {},
         {}},
        {"a refusal of another channel while live",
         true,
         refusalFrame(QStringLiteral("presence-elsewhere"), kRefusedSignature),
         {},
         {}},
        {"a refusal without data", false, refusalFrame(kChannel, std::nullopt),
         QStringLiteral("subscription refused (status none)"), std::nullopt},
        {"a refusal whose data is no JSON", false, refusalFrame(kChannel, QStringLiteral(R"("not json")")),
         QStringLiteral("subscription refused (status none)"), std::nullopt},
        {"a refusal as an object, naming no channel", false,
         refusalFrame(std::nullopt, QStringLiteral(R"({"type":"AuthError","status":403})")),
         QStringLiteral("subscription refused (status 403)"), qint64{403}},
        {"a late refusal of the live channel", true, refusalFrame(kChannel, kRefusedSignature),
         QStringLiteral("subscription refused (status 401)"), qint64{401}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        start();
        // Rows marked live go through the confirmation first, the others stop just after the
        // subscribe frame. The same frame can mean different things in the two places, so both are
        // tried for a foreign channel and for an unknown event.
        FakeSocketConnection& socket = row.live ? goLive() : openAndGreet();
        socket.receiveText(row.frame);
        if (row.reason.isEmpty()) {
            EXPECT_EQ(service->state(), row.live ? State::live : State::subscribing);
            EXPECT_TRUE(closedReasons().isEmpty());
            EXPECT_TRUE(reports.isEmpty());
            if (!row.live) {
                // The confirmation still decides.
                socket.confirmSubscription(kChannel);
                EXPECT_EQ(service->state(), State::live);
            }
            continue;
        }
        EXPECT_EQ(service->state(), State::waitingRetry);
        EXPECT_EQ(closedReasons(), QStringList{row.reason});
        const auto refusals = reportsOf(QStringLiteral("ws-subscription-refused"));
        ASSERT_EQ(refusals.size(), 1);
        // Index 1 is the status, between the channel and the attempt. The comparison is between
        // variants, so a missing status has to be an empty one and not 0.
        EXPECT_EQ(refusals[0].extra.value(1).value, row.reportedStatus ? QVariant(*row.reportedStatus) : QVariant());
        EXPECT_EQ(network.count(), 1);
        advance(1'000);
        EXPECT_EQ(network.count(), 2);
    }
}

// Opening and greeting succeed on every round, yet the attempt keeps growing: only going live
// resets it. Otherwise a server that refuses each time would be asked again after the shortest
// delay for ever.
TEST_F(SocketServiceTest, ARefusalOnEveryConnectionFollowsTheBackOffAndNeverGoesLive) {
    random = 0.0;  // the shortest delay of each attempt
    start();
    const QList<qint64> expected = {700, 1'400, 2'800, 5'600, 11'200, 21'000, 21'000};
    for (int attempt = 0; attempt < expected.size(); ++attempt) {
        SCOPED_TRACE(attempt);
        FakeSocketConnection& socket = openAndGreet();
        socket.receiveText(refusalFrame(kChannel, kRefusedSignature));
        ASSERT_EQ(service->state(), State::waitingRetry);
        EXPECT_EQ(service->attempt(), attempt + 1);
        // The server says it again every second on the connection given up: nothing more.
        const int count = network.count();
        qint64 waited = 0;
        // Fills the delay with whole seconds and leaves the rest for the step below. For 1,400 ms
        // it goes round once and 399 ms remain before the last millisecond; for 700 ms it does not
        // run and 699 remain. The reference still points at the connection given up, as a new one
        // opens with that last millisecond.
        for (; waited + 1'000 < expected[attempt]; waited += 1'000) {
            advance(1'000);
            socket.receiveText(refusalFrame(kChannel, kRefusedSignature));
        }
        advance(expected[attempt] - 1 - waited);
        EXPECT_EQ(network.count(), count);
        EXPECT_EQ(service->attempt(), attempt + 1);
        advance(1);
        EXPECT_EQ(network.count(), count + 1);
    }
    EXPECT_EQ(closedReasons().count(QStringLiteral("subscription refused (status 401)")), expected.size());
    EXPECT_EQ(liveCalls, 0);
    EXPECT_FALSE(states.contains(State::live));
}

// --- watchdog ---------------------------------------------------------------------

TEST_F(SocketServiceTest, PingsAfterTenSecondsOfSilenceAndDropsWhenThePingStaysUnanswered) {
    start();
    FakeSocketConnection& socket = goLive();
    // The subscribe frame has been sent already, so the pings are counted from here and not from
    // zero.
    const int sentBefore = static_cast<int>(socket.sent().size());

    advance(9'999);
    EXPECT_EQ(socket.sent().size(), sentBefore);
    advance(1);
    ASSERT_EQ(socket.sent().size(), sentBefore + 1);
    EXPECT_EQ(socket.sent().last(), QStringLiteral(R"({"event":"pusher:ping"})"));

    // The ping went out at 10 s and gets its own 10 s for an answer, so a silent connection is
    // dropped at 20 s, not a millisecond sooner.
    advance(9'999);
    EXPECT_EQ(service->state(), State::live);
    advance(1);
    EXPECT_EQ(service->state(), State::waitingRetry);
    EXPECT_EQ(closedReasons(), QStringList{QStringLiteral("no pong received")});
}

// Each round takes 15 s. In the first, the ping goes out at 10 s and the pong comes at 12 s, so
// silence is 10 s long again at 22 s and the next ping is out by 25 s. An exact count per round
// shows that no ping is sent twice or left out.
TEST_F(SocketServiceTest, AnsweredPingsKeepTheConnectionLive) {
    start();
    FakeSocketConnection& socket = goLive();
    // Ping at 10 s, pong 2 s later, the next ping 10 s after that pong at the next tick.
    advance(10'000);
    for (int round = 1; round <= 6; ++round) {
        ASSERT_EQ(socket.sentEvents().count(QStringLiteral("pusher:ping")), round);
        advance(2'000);
        socket.receiveText(kPong);
        advance(13'000);
    }
    EXPECT_EQ(service->state(), State::live);
    EXPECT_EQ(network.count(), 1);
}

// Gated mode keeps the authorisation pending, so no subscribe frame has been sent and the pong is
// the sole frame in the list.
TEST_F(SocketServiceTest, AServerPingIsAnsweredEvenWhileSubscribing) {
    authMode = AuthMode::gated;
    start();
    FakeSocketConnection& socket = openAndGreet();
    ASSERT_EQ(service->state(), State::subscribing);
    socket.receiveText(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
    EXPECT_EQ(socket.sentEvents(), QStringList{QStringLiteral("pusher:pong")});
    EXPECT_EQ(service->state(), State::subscribing);
}

// --- back-off ---------------------------------------------------------------------

TEST(SocketServiceBackoff, DelaysDoubleToThirtySecondsWithinThirtyPercent) {
    struct Row {
        int attempt;
        qint64 low;   // r = 0
        qint64 mid;   // r = 0.5
        qint64 high;  // r = 1
    };
    // The base is 1,000 ms doubled per attempt and held at 30,000, then scaled by 0.7 to 1.3 as r
    // goes from 0 to 1. Attempt 5 would double to 32,000 and is held first, which gives 21,000 to
    // 39,000: the cap is on the base, not on the result. Attempt 40 shows that a long outage stays
    // there.
    const QList<Row> rows = {
        {0, 700, 1'000, 1'300},      {1, 1'400, 2'000, 2'600},     {2, 2'800, 4'000, 5'200},
        {3, 5'600, 8'000, 10'400},   {4, 11'200, 16'000, 20'800},  {5, 21'000, 30'000, 39'000},
        {6, 21'000, 30'000, 39'000}, {40, 21'000, 30'000, 39'000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attempt);
        EXPECT_EQ(SocketService::backoffDelayMs(row.attempt, 0.0), row.low);
        EXPECT_EQ(SocketService::backoffDelayMs(row.attempt, 0.5), row.mid);
        EXPECT_EQ(SocketService::backoffDelayMs(row.attempt, 1.0), row.high);
        // The largest double below 1, which is as far as a source that excludes 1 can go. Rounding
        // to whole milliseconds still gives the upper end.
        const qint64 justBelowOne = SocketService::backoffDelayMs(row.attempt, std::nextafter(1.0, 0.0));
        EXPECT_EQ(justBelowOne, row.high);
    }
    // The floor holds against a source that leaves its range; a broken one cannot poison it.
    EXPECT_EQ(SocketService::backoffDelayMs(0, -1.0), 500);
    EXPECT_EQ(SocketService::backoffDelayMs(0, std::numeric_limits<double>::quiet_NaN()), 1'000);
    // By the scale above, r = -1 would give 1,000 × 0.1 = 100 ms, which the floor lifts to 500. A
    // huge r stops at 1.9 times the base, 30,000 + 27,000. This function thus lets r go wider than
    // 0 to 1; the service narrows its source before it gets here, as
    // AJitterSourceOutOfRangeIsClamped shows.
    EXPECT_EQ(SocketService::backoffDelayMs(5, 1e300), 30'000 + 27'000);
}

TEST_F(SocketServiceTest, ReconnectsFollowTheBackOffAndLiveResetsTheAttempt) {
    random = 0.0;  // the shortest delay of each attempt
    start();
    const QList<qint64> expected = {700, 1'400, 2'800, 5'600, 11'200, 21'000, 21'000};
    for (int attempt = 0; attempt < expected.size(); ++attempt) {
        SCOPED_TRACE(attempt);
        const int count = network.count();
        network.last().refuseOpen();
        ASSERT_EQ(service->state(), State::waitingRetry);
        EXPECT_EQ(service->attempt(), attempt + 1);
        // One millisecond short and then the last one: together they pin the delay exactly, so
        // neither an early nor a late retry passes.
        advance(expected[attempt] - 1);
        EXPECT_EQ(network.count(), count);
        advance(1);
        EXPECT_EQ(network.count(), count + 1);
        EXPECT_EQ(service->state(), State::connecting);
    }
    EXPECT_EQ(closedReasons().count(QStringLiteral("connect failed")), expected.size());

    goLive();
    EXPECT_EQ(service->attempt(), 0);
    network.last().drop();
    // After seven failures in a row the next delay would be 21,000 ms. That 700 ms are enough here
    // shows that the reset by the live connection counts for the delay as well as for attempt().
    advance(699);
    EXPECT_EQ(service->state(), State::waitingRetry);
    advance(1);
    EXPECT_EQ(service->state(), State::connecting);
}

// Values beyond the range act as its nearest end: 7.0 gives the 1,300 ms of r = 1 and -3.0 the 700
// ms of r = 0. Not-a-number gives the middle, 1,000 ms.
TEST_F(SocketServiceTest, AJitterSourceOutOfRangeIsClamped) {
    const std::pair<double, qint64> rows[] = {
        {7.0, 1'300}, {-3.0, 700}, {std::numeric_limits<double>::quiet_NaN(), 1'000}};
    for (const auto& [broken, expected] : rows) {
        SCOPED_TRACE(broken);
        restart();
        // Set after restart(), which puts random back to 0.5.
        random = broken;
        start();
        network.last().refuseOpen();
        advance(expected - 1);
        EXPECT_EQ(network.count(), 1);
        advance(1);
        EXPECT_EQ(network.count(), 2);
    }
}

// --- failures of the phases -------------------------------------------------------

// A socket address that cannot be opened is told with its host and the cause, never its
// key or query, in the log and in a report, with the first failure after the socket last
// opened; the later ones only reconnect.
TEST_F(SocketServiceTest, AFailingConnectIsLoggedAndReportedOncePerStreak) {
    // The address is told by scheme, host and port. The path, where the key is, and the query are
    // cut off.
    const QString line = QStringLiteral("SOCKET: cannot connect to ws://127.0.0.1:6001 — Host not found");
    start();
    network.last().refuseOpen(QStringLiteral("Host not found"));
    // Times from the start: the second connection opens at 1 s and is refused at 2 s, and the
    // third opens at 4 s and gives up at 12 s. The steps are longer than the delays, so a new
    // connection is open for business before it is refused. At 13 s the fourth is still to come.
    advance(2'000);
    network.last().refuseOpen(QStringLiteral("Host not found"));
    advance(3'000);
    advance(SocketService::kConnectTimeoutMs);  // the third never opens
    EXPECT_EQ(closedReasons(), QStringList({"connect failed", "connect failed", "connect timed out"}));
    EXPECT_EQ(capturedLog().count(line), 1) << capturedLog().join(u'\n').toStdString();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].reason, "ws-connect-failed");
    const ErrorReportExtra extra{{QStringLiteral("address"), QStringLiteral("ws://127.0.0.1:6001")},
                                 {QStringLiteral("cause"), QStringLiteral("Host not found")},
                                 {QStringLiteral("attempt"), 0}};
    EXPECT_EQ(reports[0].extra, extra);
    for (const QString& logged : capturedLog()) {
        EXPECT_FALSE(logged.contains(QStringLiteral("kds-key")) || logged.contains(QStringLiteral("protocol=")))
            << logged.toStdString();
    }

    // Once the socket has opened, the next failure starts a streak of its own.
    advance(10'000);
    // The fourth connection opened at 16 s and it is now 23 s, one second before it too would time
    // out. Opening it is what ends the first streak.
    goLive();
    network.last().drop();
    advance(2'000);
    advance(SocketService::kConnectTimeoutMs);
    EXPECT_EQ(capturedLog().count(QStringLiteral("SOCKET: cannot connect to ws://127.0.0.1:6001 — connect timed out")),
              1);
    // One report per streak: the drop of the live connection adds none, and the time-out after it
    // adds the second.
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(SocketServiceTest, EveryFailedPhaseReconnectsWithItsReason) {
    struct Row {
        const char* name;
        std::function<void(SocketServiceTest&)> fail;
        QString reason;
    };
    // Every row ends at the first failure of a fresh service, so the checks below are the same for
    // all: one reason, attempt 1 and a second connection after 1,000 ms. Rows that had gone live
    // fit in too, as their attempt was 0 when they failed.
    const QList<Row> rows = {
        {"refused", [](SocketServiceTest& t) { t.network.last().refuseOpen(); }, QStringLiteral("connect failed")},
        {"greeting without socket id",
         [](SocketServiceTest& t) {
             t.network.last().acceptOpen();
             t.network.last().sendEvent(QStringLiteral("pusher:connection_established"),
                                        QStringLiteral(R"({"activity_timeout":120})"));
         },
         QStringLiteral("handshake had no socket id")},
        {"greeting whose data is not JSON text",
         [](SocketServiceTest& t) {
             t.network.last().acceptOpen();
             t.network.last().receiveText(
                 QStringLiteral(R"({"event":"pusher:connection_established","data":{"socket_id":"1.2"}})"));
         },
         QStringLiteral("handshake had no socket id")},
        {"authoriser gives none",
         [](SocketServiceTest& t) {
             t.authResult.reset();
             t.openAndGreet();
         },
         QStringLiteral("channel authorization failed")},
        {"authoriser throws",
         [](SocketServiceTest& t) {
             t.authMode = AuthMode::gated;
             t.openAndGreet();
             t.authGate.fail(std::runtime_error("broadcasting/auth answered 500"));
         },
         QStringLiteral("channel authorization failed")},
        {"subscribe refused by the socket",
         [](SocketServiceTest& t) {
             t.network.last().acceptOpen();
             // Has to come before the greeting: the subscribe frame is sent while the greeting is
             // handled, so a refusal set afterwards would come too late.
             t.network.last().setAcceptsFrames(false);
             t.network.last().greet();
         },
         QStringLiteral("subscribe could not be sent")},
        {"server closes while live",
         [](SocketServiceTest& t) {
             t.goLive();
             t.network.last().drop();
         },
         QStringLiteral("stream closed")},
        {"transport fails while live",
         [](SocketServiceTest& t) {
             t.goLive();
             t.network.last().failTransport();
         },
         QStringLiteral("stream closed")},
        {"ping cannot be sent",
         [](SocketServiceTest& t) {
             t.goLive();
             t.network.last().setAcceptsFrames(false);
             t.advance(10'000);
         },
         QStringLiteral("ping could not be sent")},
        {"server error",
         [](SocketServiceTest& t) {
             t.goLive();
             t.network.last().receiveText(
                 QStringLiteral(R"({"event":"pusher:error","data":{"message":"Invalid signature","code":4009}})"));
         },
         QStringLiteral("server error {message: Invalid signature, code: 4009}")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        start();
        row.fail(*this);
        EXPECT_EQ(service->state(), State::waitingRetry);
        EXPECT_EQ(closedReasons(), QStringList{row.reason});
        EXPECT_EQ(service->attempt(), 1);
        EXPECT_EQ(network.last().phase(), Phase::closed);
        // Every failure is followed by a fresh attempt after the back-off.
        advance(1'000);
        EXPECT_EQ(network.count(), 2);
        EXPECT_EQ(service->state(), State::connecting);
        // The failed socket was let go of cleanly, without waiting out the close cap.
        advance(SocketService::kTeardownCapMs);
        // By now the close of the failed socket has either ended or run into its cap, which would
        // have left the line looked for here.
        for (const QString& line : capturedLog()) {
            EXPECT_FALSE(line.contains(QStringLiteral("did not finish cleanly"))) << line.toStdString();
        }
    }
}

// --- generations ------------------------------------------------------------------

TEST_F(SocketServiceTest, ASupersededConnectionCanChangeNothing) {
    authMode = AuthMode::gated;
    start();
    FakeSocketConnection& first = openAndGreet();
    ASSERT_EQ(authGate.waiting(), 1);
    first.drop();
    advance(1'000);
    ASSERT_EQ(network.count(), 2);
    FakeSocketConnection& second = network.last();
    ASSERT_EQ(service->state(), State::connecting);

    // The first connection's authorisation comes back late: nothing is subscribed anywhere.
    authGate.open(SocketChannelAuth{kChannel, kSignature});
    // The gate is open from now on, so the second connection's authorisation below is answered
    // without a further open(). The late answer belongs to the first connection and must not be
    // used for either: a signature is made for one socket id.
    EXPECT_TRUE(first.sent().isEmpty());
    EXPECT_TRUE(second.sent().isEmpty());
    EXPECT_EQ(service->state(), State::connecting);

    second.acceptOpen();
    second.greet();
    second.confirmSubscription(kChannel);
    ASSERT_EQ(service->state(), State::live);
    // The drop of the first connection is already in the list; counting from here leaves it out of
    // the last check.
    const int reconnects = static_cast<int>(closedReasons().size());

    // Late frames and close reports of the first connection: no state change, no data,
    // and no effect on the second connection's silence check.
    first.receiveText(kitchenFrame(QString::fromLatin1(SocketService::kKitchenDataEvent), kTicketsPayload));
    first.receiveText(QStringLiteral(R"({"event":"pusher:error","data":"stale"})"));
    first.failTransport();
    first.drop();
    EXPECT_TRUE(payloads.isEmpty());
    EXPECT_EQ(service->state(), State::live);
    // The old connection talks every second while the second is silent. If its frames counted as
    // signs of life, no ping would be due after these 10 s, and the connection would not be given
    // up 10 s after it.
    for (int i = 0; i < 10; ++i) {
        advance(1'000);
        first.receiveText(kPong);
    }
    EXPECT_EQ(second.sentEvents().last(), QStringLiteral("pusher:ping"));
    advance(10'000);
    EXPECT_EQ(service->state(), State::waitingRetry);
    EXPECT_EQ(closedReasons().mid(reconnects), QStringList{QStringLiteral("no pong received")});
}

// --- force reconnect and stop ------------------------------------------------------

TEST_F(SocketServiceTest, ForceReconnectNowOpensAWaitingConnectionAtOnceWithTheBackOffReset) {
    start();
    // The delays are 1,000, 2,000 and 4,000 ms, each waited out exactly, so a new connection is
    // there to refuse on the next round. The refusal after the loop is the fourth, which leaves a
    // retry pending with a delay of 8,000 ms.
    for (int i = 0; i < 3; ++i) {
        network.last().refuseOpen();
        advance(SocketService::backoffDelayMs(i, random));
    }
    network.last().refuseOpen();
    ASSERT_EQ(service->state(), State::waitingRetry);
    ASSERT_EQ(service->attempt(), 4);
    const int count = network.count();

    service->forceReconnectNow();
    EXPECT_EQ(network.count(), count + 1);
    EXPECT_EQ(service->state(), State::connecting);
    EXPECT_EQ(service->attempt(), 0);
    // The cancelled retry does not open another one later.
    advance(8'000 - 1);
    EXPECT_EQ(network.count(), count + 1);

    // Opening already: nothing more.
    service->forceReconnectNow();
    EXPECT_EQ(network.count(), count + 1);
    // The back-off starts over.
    network.last().refuseOpen();
    // 1,000 ms is the delay of a first failure. Without the reset the fifth failure in a row would
    // have had to wait 16,000 ms.
    advance(1'000);
    EXPECT_EQ(network.count(), count + 2);
}

TEST_F(SocketServiceTest, ForceReconnectNowPingsALiveConnection) {
    start();
    FakeSocketConnection& socket = goLive();
    advance(3'000);
    // Just 3 s of silence, so the watchdog would not ping yet. On a live connection the request
    // asks whether the server is still there and does not throw the connection away.
    service->forceReconnectNow();
    EXPECT_EQ(socket.sentEvents().count(QStringLiteral("pusher:ping")), 1);
    EXPECT_EQ(network.count(), 1);

    // Asked again while the ping is out: the first ping's deadline stands.
    advance(5'000);
    // At 8 s the first ping, sent at 3 s, is still unanswered and due by 13 s. If this second
    // request started the wait anew, the limit would move to 18 s and the connection would still
    // be live at the 15 s reached below.
    service->forceReconnectNow();
    EXPECT_EQ(socket.sentEvents().count(QStringLiteral("pusher:ping")), 1);
    advance(7'000);  // 12 s after the ping, at the watchdog's next tick
    EXPECT_EQ(service->state(), State::waitingRetry);
    EXPECT_EQ(closedReasons(), QStringList{QStringLiteral("no pong received")});
}

TEST_F(SocketServiceTest, StopEndsEverythingAndStartConnectsAfresh) {
    start();
    // A failure before going live gives the service some history, so that stop() has more to clear
    // than a first connection would leave. It also makes the connection stopped here the second
    // one.
    network.last().refuseOpen();
    advance(1'000);
    goLive();
    FakeSocketConnection& live = network.last();

    bool stopped = false;
    flagWhenDone(service->stop(), &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(service->state(), State::stopped);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::none);
    EXPECT_EQ(live.phase(), Phase::closed);
    EXPECT_EQ(service->attempt(), 0);

    // No reconnect, no ping, no banner, however long it stays stopped; late frames are void.
    live.receiveText(QStringLiteral(R"({"event":"pusher:error","data":"late"})"));
    service->forceReconnectNow();
    // Five minutes are longer than the longest delay, the silence limit and the minute after which
    // the banner turns stale, so a timer left running would show in the checks below.
    advance(300'000);
    EXPECT_EQ(network.count(), 2);
    EXPECT_EQ(service->state(), State::stopped);
    EXPECT_EQ(banners.count(SocketBannerLevel::stale), 0);

    start();
    EXPECT_EQ(network.count(), 3);
    EXPECT_EQ(service->state(), State::connecting);
    EXPECT_TRUE(service->isStrictSubscribe());
    goLive();
    EXPECT_TRUE(capturedLog().contains(QStringLiteral("✅ WS CONNECTED — subscribed to ") + kChannel));
}

TEST_F(SocketServiceTest, StopWaitsForTheSocketToCloseButNoLongerThanThreeSeconds) {
    start();
    FakeSocketConnection& socket = goLive();
    // The fake now holds the close open until finishClose(), in place of ending it at once as in
    // the tests above. The state is stopped straight away, while the task of stop() goes on
    // waiting for the socket.
    socket.setClosesAtOnce(false);
    bool stopped = false;
    flagWhenDone(service->stop(), &stopped);
    EXPECT_EQ(service->state(), State::stopped);
    EXPECT_FALSE(stopped);
    advance(2'999);
    EXPECT_FALSE(stopped);
    advance(1);
    EXPECT_TRUE(stopped);

    start();
    FakeSocketConnection& next = goLive();
    next.setClosesAtOnce(false);
    stopped = false;
    flagWhenDone(service->stop(), &stopped);
    // No time is advanced between stop() and this: the end of the close alone completes the task,
    // so the three seconds are a limit and not a fixed wait.
    next.finishClose();
    EXPECT_TRUE(stopped);
}

// --- kitchen data -----------------------------------------------------------------

TEST_F(SocketServiceTest, KitchenDataIsDecodedAndHandedOn) {
    start();
    FakeSocketConnection& socket = goLive();
    // The first literal has single backslashes once C++ has read it, the second has them doubled
    // and the third has white space around it. kitchenFrame() adds the JSON escaping on top, so
    // these are the names as the service sees them after parsing the frame.
    const QString spellings[] = {
        QStringLiteral("App\\Events\\UpdateKitchenData"),
        QStringLiteral("App\\\\Events\\\\UpdateKitchenData"),  // backslashes doubled on the way
        QStringLiteral("  App\\Events\\UpdateKitchenData \n"),
    };
    for (const QString& event : spellings) {
        socket.receiveText(kitchenFrame(event, kTicketsPayload));
    }
    ASSERT_EQ(payloads.size(), 3);
    for (const QString& payload : payloads) {
        EXPECT_EQ(payload, QStringLiteral("{Ticket_: {ordinal: [41], 41: {id: 41, status: process, table: T4}}}"));
    }
    // Other events, and other spellings, are not kitchen data.
    socket.receiveText(kitchenFrame(QStringLiteral("App\\Events\\UpdateOtherData"), kTicketsPayload));
    // The name is compared with its case: trimming and single backslashes are as far as the
    // tolerance goes.
    socket.receiveText(kitchenFrame(QStringLiteral("app\\events\\updatekitchendata"), kTicketsPayload));
    EXPECT_EQ(payloads.size(), 3);
    EXPECT_TRUE(reports.isEmpty());
}

// A string that is not valid text reads as U+FFFD, whether the kitchen data's own JSON holds
// the lone surrogate escape or the frame around it does; the bad ticket and the good one
// beside it both reach the board.
TEST_F(SocketServiceTest, InvalidTextInKitchenDataIsRepairedNotDropped) {
    start();
    FakeSocketConnection& socket = goLive();
    const QString event = QString::fromLatin1(SocketService::kKitchenDataEvent);
    socket.receiveText(kitchenFrame(
        event, QStringLiteral(R"({"Ticket_":{"41":{"id":41,"note":"a \ud800 b"},"43":{"id":43,"note":"fine"}}})")));
    socket.receiveText(QStringLiteral(R"({"event":"App\\Events\\UpdateKitchenData",)"
                                      R"("data":"{\"Ticket_\":{\"42\":{\"id\":42,\"note\":\"c \udc00 d\"},)"
                                      R"(\"44\":{\"id\":44,\"note\":\"caf\u00e9\"}}}"})"));
    EXPECT_EQ(
        payloads,
        (QStringList{QStringLiteral("{Ticket_: {41: {id: 41, note: a \uFFFD b}, 43: {id: 43, note: fine}}}"),
                     QStringLiteral("{Ticket_: {42: {id: 42, note: c \uFFFD d}, 44: {id: 44, note: caf\u00e9}}}")}));
    EXPECT_TRUE(reports.isEmpty());
}

// The one report of the board's handler that threw, with the payload's keys.
void expectTheHandlersFailure(const QList<Report>& handler, const QString& event) {
    // ASSERT in a helper leaves the helper and not the test that called it, so the caller's later
    // checks still run after a failure here.
    ASSERT_EQ(handler.size(), 1);
    EXPECT_EQ(handler[0].error.message, QStringLiteral("the board could not take the tickets"));
    EXPECT_EQ(handler[0].extra, (ErrorReportExtra{{QStringLiteral("event"), event},
                                                  {QStringLiteral("payload_type"), QStringLiteral("object")},
                                                  {QStringLiteral("payload_keys"), QStringList{"Ticket_"}}}));
}

TEST_F(SocketServiceTest, UnreadableKitchenDataIsReportedAndNotHandedOn) {
    start();
    FakeSocketConnection& socket = goLive();
    const QString event = QString::fromLatin1(SocketService::kKitchenDataEvent);

    // "data" as an object rather than JSON text.
    JsonWriter objectData;
    objectData.startObject();
    objectData.field("event", event);
    objectData.key("data");
    // Puts the payload in as an object, without quotes. It is valid JSON throughout, yet it is
    // refused, because kitchen data has to come as text.
    objectData.rawValue(kTicketsPayload.toStdString());
    objectData.endObject();
    socket.receiveText(QString::fromUtf8(objectData.toByteArray()));
    // "data" as text that is no JSON.
    socket.receiveText(kitchenFrame(event, QStringLiteral("{\"Ticket_\":")));

    EXPECT_TRUE(payloads.isEmpty());
    const auto decode = reportsOf(QStringLiteral("ws-kitchen-data-decode"));
    ASSERT_EQ(decode.size(), 2);
    EXPECT_EQ(decode[0].extra, (ErrorReportExtra{{QStringLiteral("event"), event},
                                                 {QStringLiteral("payload_type"), QStringLiteral("object")},
                                                 {QStringLiteral("payload_length"), QVariant()}}));
    // 11 is the number of characters in {"Ticket_": as cut short above. The object in the first
    // report has no text length, so its field is there with an empty value.
    EXPECT_EQ(decode[1].extra, (ErrorReportExtra{{QStringLiteral("event"), event},
                                                 {QStringLiteral("payload_type"), QStringLiteral("string")},
                                                 {QStringLiteral("payload_length"), qint64{11}}}));

    // The board's handler throws: reported with the payload's keys, the socket carries on.
    kitchenThrows = true;
    socket.receiveText(kitchenFrame(event, kTicketsPayload));
    expectTheHandlersFailure(reportsOf(QStringLiteral("ws-kitchen-data-handler")), event);
    EXPECT_EQ(service->state(), State::live);

    // Without a handler the data is simply dropped.
    service->start(authorizer(), {}, {}, kUrl);
    socket.receiveText(kitchenFrame(event, kTicketsPayload));
    // Two decode reports and one from the handler, as before. The old handler would still throw,
    // so a fourth report would show that it had been called despite the new start().
    EXPECT_EQ(reports.size(), 3);
}

// A message of hundreds of tickets, as one frame.
QString largeTicketsPayload(qint64 id) {
    // %1 stands three times for the id and %2 for the note. The note alone has kLargeFrameChars
    // characters, so the frame around it is longer than that whatever the id.
    return QStringLiteral(R"({"Ticket_":{"ordinal":[%1],"%1":{"id":%1,"note":"%2"}}})")
        .arg(id)
        .arg(QString(SocketService::kLargeFrameChars, u'x'));
}

QString oneTicketPayload(qint64 id) {
    return QStringLiteral(R"({"Ticket_":{"ordinal":[%1],"%1":{"id":%1}}})").arg(id);
}

// The text that jsonTextForm() gives for the two payloads above: no quotes, and a space after each
// colon and comma. %2 is either the whole note field with its comma or nothing.
QString readPayload(qint64 id, bool large) {
    const QString note =
        large ? QStringLiteral(", note: ") + QString(SocketService::kLargeFrameChars, u'x') : QString();
    return QStringLiteral("{Ticket_: {ordinal: [%1], %1: {id: %1%2}}}").arg(id).arg(note);
}

// In real milliseconds, as the pool's thread knows nothing of the fake clock. It limits how long a
// failing test hangs; a passing one goes on as soon as its condition holds.
constexpr int kPoolGuardMs = 5'000;

// Live, with the large tickets 41 read on the held pool and the small 42 waiting behind them.
FakeSocketConnection& SocketServiceTest::liveWithALargeFrameOnTheHeldPool() {
    // Before start(), because it replaces the service. Nothing is read when this returns: the
    // pool's thread is busy, ticket 41 waits for it, and ticket 42, small enough for the UI
    // thread, waits for 41.
    readLargeFramesOnAHeldPool();
    start();
    FakeSocketConnection& socket = goLive();
    const QString event = QString::fromLatin1(SocketService::kKitchenDataEvent);
    socket.receiveText(kitchenFrame(event, largeTicketsPayload(41)));
    socket.receiveText(kitchenFrame(event, oneTicketPayload(42)));
    return socket;
}

// A frame of hundreds of tickets is read on the pool, so that the UI thread goes on meanwhile;
// whatever comes after it waits for it, and every frame is handled in the order it came, the
// pong to the server's ping included.
TEST_F(SocketServiceTest, ALargeFrameIsReadOnThePoolAndTheFramesAfterItWaitForIt) {
    FakeSocketConnection& socket = liveWithALargeFrameOnTheHeldPool();
    const QString event = QString::fromLatin1(SocketService::kKitchenDataEvent);
    socket.receiveText(QStringLiteral(R"({"event":"pusher:ping","data":"{}"})"));
    EXPECT_TRUE(payloads.isEmpty());
    EXPECT_FALSE(socket.sentEvents().contains(QStringLiteral("pusher:pong")));

    heldPool->letGo();
    // qWaitFor runs the event loop, which the result needs to get back from the pool to this
    // thread. The pong is the last in line, so once it is sent both payloads must have been
    // handled.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return socket.sentEvents().contains(QStringLiteral("pusher:pong")); }, kPoolGuardMs));
    EXPECT_EQ(payloads, (QStringList{readPayload(41, true), readPayload(42, false)}));
    ASSERT_EQ(readOn.size(), 2);
    // The large frame was read on another thread and the small one on this one: waiting behind a
    // large frame does not send a small one to the pool as well.
    EXPECT_NE(readOn[0], QThread::currentThread());
    EXPECT_EQ(readOn[1], QThread::currentThread());

    // With nothing left waiting, a small frame is handled at once again.
    socket.receiveText(kitchenFrame(event, oneTicketPayload(43)));
    EXPECT_EQ(payloads.size(), 3);
    EXPECT_TRUE(reports.isEmpty());
}

// A large frame whose connection is superseded while it is read hands nothing on, nor do the
// frames that waited behind it, and it holds up none of the next connection's; a read on the
// pool that throws is reported as one on the UI thread is.
TEST_F(SocketServiceTest, ALargeFrameOfASupersededConnectionHandsNothingOnAndAFailedReadIsReported) {
    FakeSocketConnection& first = liveWithALargeFrameOnTheHeldPool();
    const QString event = QString::fromLatin1(SocketService::kKitchenDataEvent);
    first.drop();
    advance(1'000);
    ASSERT_EQ(network.count(), 2);
    FakeSocketConnection& second = goLive();
    second.receiveText(kitchenFrame(event, oneTicketPayload(43)));
    // Handled within receiveText(), while the first connection's frame is still stuck on the pool:
    // each connection has a queue of its own.
    EXPECT_EQ(payloads, QStringList{readPayload(43, false)});

    heldPool->letGo();
    second.receiveText(kitchenFrame(event, largeTicketsPayload(44)));
    // The pool has one thread, so 44 is read after the old connection's 41. By the time 44 is
    // here, 41 has been read too, and a count of 2 shows that neither it nor 42 was handed on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return payloads.size() == 2; }, kPoolGuardMs));
    EXPECT_EQ(payloads.last(), readPayload(44, true));

    // The flag is read on the pool's thread without a lock. It may be changed here because the
    // read of 44 is over and that of 45 has not begun.
    kitchenThrows = true;
    second.receiveText(kitchenFrame(event, largeTicketsPayload(45)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, kPoolGuardMs));
    expectTheHandlersFailure(reportsOf(QStringLiteral("ws-kitchen-data-handler")), event);
    EXPECT_EQ(payloads.size(), 2);
    EXPECT_EQ(service->state(), State::live);
}

TEST_F(SocketServiceTest, BinaryAndNonJsonFramesAreReportedAndIgnored) {
    start();
    FakeSocketConnection& socket = goLive();
    // Nine seconds of silence before the unreadable frames and one after them: if they did not
    // count as signs of life, the ping would be due at exactly 10 s.
    advance(9'000);
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    socket.receiveBinary(QByteArray("\x00\x01\xff", 3));
    socket.receiveText(QStringLiteral("hello"));
    // Valid JSON, but an array and not an object, so it is no frame. Although it holds the name of
    // a ping, no pong is owed for it.
    socket.receiveText(QStringLiteral(R"(["pusher:ping"])"));
    socket.receiveText(QString());
    EXPECT_EQ(service->state(), State::live);

    const auto decode = reportsOf(QStringLiteral("ws-frame-decode"));
    ASSERT_EQ(decode.size(), 4);
    EXPECT_EQ(decode[0].extra, (ErrorReportExtra{{QStringLiteral("data_type"), QStringLiteral("binary")},
                                                 {QStringLiteral("data_length"), QVariant()}}));
    EXPECT_EQ(decode[1].extra, (ErrorReportExtra{{QStringLiteral("data_type"), QStringLiteral("text")},
                                                 {QStringLiteral("data_length"), qint64{5}}}));
    // Unreadable frames still show that the server is there: no ping is due yet.
    advance(1'000);
    EXPECT_FALSE(socket.sentEvents().contains(QStringLiteral("pusher:ping")));
}

// --- banner -----------------------------------------------------------------------

TEST_F(SocketServiceTest, BannerShowsReconnectingAfterEightSecondsAndStaleAfterAMinute) {
    start();  // no connection is ever accepted: each attempt times out after 8 s
    advance(7'999);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::none);
    advance(1);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::reconnecting);
    // 51,999 ms, which brings the total to 59,999, one short of the minute.
    advance(60'000 - 8'000 - 1);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::reconnecting);
    advance(1);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::stale);
    // Two more minutes of failing attempts change nothing: the level is announced when it changes,
    // so the list holds each one once, and the downtime is reported once.
    advance(120'000);
    EXPECT_EQ(banners, (QList<SocketBannerLevel>{SocketBannerLevel::reconnecting, SocketBannerLevel::stale}));
    const auto stale = reportsOf(QStringLiteral("ws-downtime-stale"));
    ASSERT_EQ(stale.size(), 1);
    EXPECT_EQ(stale[0].extra[0].key, QStringLiteral("state"));
    EXPECT_EQ(stale[0].extra[1], (ReportField{QStringLiteral("downtime_seconds"), qint64{60}}));
    EXPECT_EQ(stale[0].extra[2].key, QStringLiteral("attempt"));

    // The outage may have ended in the middle of a back-off, when the latest connection is already
    // closed. Opening and greeting need one that is still connecting, so time passes until the
    // next attempt begins.
    while (service->state() != State::connecting) {
        advance(1'000);
    }
    goLive();
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::none);

    // After a long live period, a drop shows nothing for the first 8 seconds.
    advanceChatting(600'000);
    network.last().drop();
    advance(7'999);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::none);
    // The supervisor looks every 5 s.
    advance(5'001);
    // 13 s after the drop in all. With a look every 5 s, the first one after the 8 s mark comes by
    // then at the latest, wherever the drop fell between two looks.
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::reconnecting);
}

// A connection that went live unconfirmed was already reported as untrustworthy: its
// downtime turns the banner stale but is not reported a second time.
TEST_F(SocketServiceTest, DowntimeAfterAnUnconfirmedLiveIsNotReportedAsStale) {
    start();
    openAndGreet();
    advanceChatting(10'000);  // never confirmed: lenient from now on
    advance(1'000);
    openAndGreet();
    advance(5'000);
    ASSERT_EQ(service->state(), State::live);
    ASSERT_EQ(service->bannerLevel(), SocketBannerLevel::stale) << "live unconfirmed";

    network.last().drop();  // and no later connection is accepted
    // Twice the minute after which a confirmed connection's downtime would have been reported, so
    // the missing report is not just late.
    advance(120'000);
    EXPECT_EQ(service->bannerLevel(), SocketBannerLevel::stale);
    EXPECT_TRUE(reportsOf(QStringLiteral("ws-downtime-stale")).isEmpty());
}

// --- secrets ----------------------------------------------------------------------

TEST_F(SocketServiceTest, TheChannelSignatureNeverReachesTheLog) {
    start();
    goLive();
    network.last().receiveText(kitchenFrame(QString::fromLatin1(SocketService::kKitchenDataEvent), kTicketsPayload));
    // Leads into the failure path: the ping cannot be sent, the connection is given up, and the
    // next one is authorised and subscribed again. The signature has then been handled twice, with
    // an error between.
    network.last().setAcceptsFrames(false);
    advance(10'000);  // the ping cannot be sent
    advance(1'000);
    openAndGreet();
    ASSERT_FALSE(capturedLog().isEmpty());
    // Makes sure that the service's lines are really caught. With an empty or filtered log the
    // loop below would pass without proving anything.
    EXPECT_TRUE(capturedLog().contains(QStringLiteral("SOCKET: socket id 1234.5678")));
    for (const QString& line : capturedLog()) {
        EXPECT_FALSE(line.contains(kSignature)) << line.toStdString();
    }
}

}  // namespace
}  // namespace kds
