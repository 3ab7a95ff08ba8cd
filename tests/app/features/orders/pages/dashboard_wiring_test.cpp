// The dashboard's wiring with a scripted board, socket and window life cycle, over the real
// connectivity watcher (a hand-driven monitor), offline queue, sync-failure toast, session
// saver (fake time, storage in memory or held at a gate) and error reporter.

#include "features/orders/presentation/pages/dashboard_wiring.h"

#include "app/core/services/fake_connectivity_monitor.h"
#include "app/shared/session/session_test_support.h"

#include "core/services/device_id_service.h"
#include "core/services/error_report_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/widgets/sync_failure_toast.h"
#include "shared/utils/offline_session_saver.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_scheduler.h"
#include "support/gate.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace kds {
namespace {

using test::Gate;
using test::runTask;

// ---- Fakes ----------------------------------------------------------------------------

class FakeBoard final : public DashboardBoard {
public:
    // The two strings keep a load with a spinner apart from a silent one, so a test can tell which
    // kind was asked for as well as how often.
    void fetch(bool silent) override {
        calls.append(silent ? QStringLiteral("fetch silent") : QStringLiteral("fetch"));
    }
    void connectionLost() override { calls.append(QStringLiteral("connection lost")); }
    void receiveTickets(QList<OrderEntity> tickets) override {
        QStringList ids;
        // A ticket without an id is written as -1 instead of being skipped, so the recorded line
        // still shows how many tickets arrived and in what order.
        for (const OrderEntity& ticket : tickets) {
            ids.append(QString::number(ticket->id.value_or(-1)));
        }
        calls.append(QStringLiteral("tickets ") + ids.join(QLatin1Char(',')));
    }
    // Each listener gets its own number, so ending one subscription removes that listener and
    // leaves the others. The cleanup captures this, so the board has to outlive the subscriptions
    // it hands out.
    Subscription onBoardShown(std::function<void()> listener) override {
        const int id = m_nextId++;
        m_listeners[id] = std::move(listener);
        return Subscription([this, id] { m_listeners.erase(id); });
    }

    void showBoard() {
        // Walks a copy, because a listener may subscribe or unsubscribe while it runs, and
        // changing the map under the loop could invalidate the iterator.
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners) {
            listener();
        }
    }
    [[nodiscard]] int listeners() const { return static_cast<int>(m_listeners.size()); }

    QStringList calls;

private:
    std::map<int, std::function<void()>> m_listeners;
    int m_nextId = 1;
};

class FakeSocket final : public DashboardSocket {
public:
    // Nothing is opened here. The callbacks are kept so that a test can play the server by calling
    // them directly, and no code clears them again, so they stay callable after the wiring is
    // destroyed.
    void start(SocketChannelAuthorizer authorizer, SocketLiveCallback onLive, SocketKitchenDataHandler onKitchenData,
               const QString& url) override {
        ++starts;
        // The parameters hide the members of the same name, so this-> is needed. Without it each
        // line would move a parameter onto itself and the member would stay empty.
        this->authorizer = std::move(authorizer);
        this->onLive = std::move(onLive);
        this->onKitchenData = std::move(onKitchenData);
        this->url = url;
    }
    // Counts the request and leaves the state alone, so asking for a reconnect does not set off a
    // state change of its own.
    void forceReconnectNow() override { ++reconnects; }
    [[nodiscard]] SocketConnectionState state() const override { return m_state; }
    Subscription onStateChanged(std::function<void(SocketConnectionState)> listener) override {
        // There is one slot: a second listener replaces the first, and ending either subscription
        // empties it.
        m_listener = std::move(listener);
        return Subscription([this] { m_listener = {}; });
    }

    void setState(SocketConnectionState state) {
        // The state is stored before the listener runs, so a listener that reads state() sees the
        // new value. With no listener the state still changes, which lets a test make the socket
        // live before the wiring starts.
        m_state = state;
        if (m_listener) {
            m_listener(state);
        }
    }
    [[nodiscard]] bool isListened() const { return static_cast<bool>(m_listener); }

    int starts = 0;
    int reconnects = 0;
    SocketChannelAuthorizer authorizer;
    SocketLiveCallback onLive;
    SocketKitchenDataHandler onKitchenData;
    QString url;

private:
    SocketConnectionState m_state = SocketConnectionState::idle;
    std::function<void(SocketConnectionState)> m_listener;
};

class FakeLifecycle final : public DashboardLifecycle {
public:
    Subscription onHidden(std::function<void()> listener) override {
        // The handler sits in a public slot that tests call directly. It has to be filled first,
        // since calling an empty std::function throws std::bad_function_call.
        hidden = std::move(listener);
        return Subscription([this] { hidden = {}; });
    }
    Subscription onExitRequest(std::function<void(ExitDecision)> handler) override {
        exit = std::move(handler);
        return Subscription([this] { exit = {}; });
    }

    std::function<void()> hidden;
    // The handler is given a callback taking a bool, so the answer may come long after the request
    // itself has returned.
    std::function<void(ExitDecision)> exit;
};

class FixedDeviceId final : public DeviceIdService {
public:
    // The base class gets null collaborators because getDeviceId is overridden below and answers
    // without them.
    FixedDeviceId() : DeviceIdService(nullptr, nullptr) {}
    QCoro::Task<QString> getDeviceId() override {
        // Counted so that a test can prove the id was not looked up when there was no session to
        // build a channel for.
        ++asked;
        co_return QStringLiteral("dev-9");
    }
    int asked = 0;
};

class FakeAuth final : public AuthRepository {
public:
    // Signing in plays no part in these tests, so this call, login and reloadData answer with a
    // failure instead of made-up data.
    QCoro::Task<Result<SignInAnswer>> handleMultiBranchLogin(QString, QString) override {
        co_return std::unexpected(Failure::unknown(QStringLiteral("not here")));
    }
    QCoro::Task<Result<LoginDataEntity>> login(QString, QString, qint64) override {
        co_return std::unexpected(Failure::unknown(QStringLiteral("not here")));
    }
    QCoro::Task<Result<void>> logout() override { co_return Result<void>{}; }
    QCoro::Task<Result<LoginDataEntity>> reloadData(QString) override {
        co_return std::unexpected(Failure::unknown(QStringLiteral("not here")));
    }
    QCoro::Task<Result<QString>> broadcastAuthentication(QString channelName, QString socketId) override {
        // Channel and socket id go into one string, such as "private-kitchen-display.3.dev-9 s-1",
        // so one comparison checks both arguments.
        asked.append(channelName + QLatin1Char(' ') + socketId);
        co_return answer;
    }

    Result<QString> answer = QStringLiteral("sig-1");
    QStringList asked;
};

class RecordingReportClient final : public ErrorReportClient {
public:
    QCoro::Task<void> capture(ErrorReport report) override {
        reports.append(std::move(report));
        co_return;
    }
    QList<ErrorReport> reports;
};

// Session storage whose writes wait at a gate while it is closed.
class GatedSessionStorage final : public OfflineSessionStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString, QString) override {
        // The flag is read once, when the write begins, so hold must be set before the save is
        // triggered. Clearing it later does not release a write already waiting; opening the gate
        // does.
        if (hold) {
            co_await gate.wait();
        }
        // Counted after the wait, so a held write does not count as done until the gate opens.
        ++writes;
        co_return true;
    }
    bool hold = false;
    Gate<void> gate;
    int writes = 0;
};

class NoStore final : public QueuedRequestStore {
public:
    QCoro::Task<QList<QueuedRequest>> load() override { co_return {}; }
    QCoro::Task<bool> save(QList<QueuedRequest>) override { co_return true; }
};

OrderEntity wiringTicket(qint64 id) {
    OrderEntity order;
    order.edit().id = id;
    return order;
}

std::expected<JsonDocument, JsonError> parsed(const char* json) {
    return parseJson(std::string_view(json));
}

// ---- Fixture --------------------------------------------------------------------------

class DashboardWiringTest : public ::testing::Test {
protected:
    // The watcher is already listening before any wiring exists, so what a test reports through
    // the monitor reaches the wiring as a connectivity change.
    DashboardWiringTest() {
        runTask(connectivity.startListenConnectionStatus());
        preferences->seed("accessToken", QStringLiteral("at"));
    }

    // Each call builds a new saver and puts it in the fixture's saver member, while the fakes are
    // shared. A test that looks at saver therefore sees the one from the latest call.
    DashboardWiringDependencies dependencies() {
        OfflineSessionSaver::Dependencies saving;
        saving.store =
            std::make_shared<OfflineSessionStore>(OfflineSessionStore::kIterations, storage, nullptr, preferences);
        // Reads the member when asked, so a test can change session after the wiring has been
        // built.
        saving.state = [this] { return session; };
        // There is always a board to save, though an empty one, so a save is not skipped for want
        // of a board.
        saving.board = [] { return std::optional<OfflineBoard>(OfflineBoard{}); };
        saving.scheduler = scheduler;
        saving.clock = clock;
        saving.preferences = preferences;
        saver = std::make_shared<OfflineSessionSaver>(std::move(saving));

        DashboardWiringDependencies deps;
        deps.board = board;
        deps.socket = socket;
        deps.lifecycle = lifecycle;
        deps.saver = saver;
        deps.deviceId = deviceId;
        deps.auth = auth;
        deps.session = [this] { return session; };
        // Goes through the member on each message instead of copying the function, so a test can
        // swap the parser while the wiring is running.
        deps.parseTickets = [this](const JsonObject& map) { return parseTickets(map); };
        deps.socketUrl = [] { return QStringLiteral("ws://127.0.0.1:6001/app/key"); };
        deps.scheduler = scheduler;
        // The connectivity service, queue, toast and reporter are passed as plain pointers to
        // fixture members. The wiring must be gone before the fixture is, which holds because the
        // tests keep it in a local variable.
        deps.connectivity = &connectivity;
        deps.queue = &queue;
        deps.toast = &toast;
        deps.reporter = &reporter;
        return deps;
    }

    std::unique_ptr<DashboardWiring> started() {
        // Held by pointer so that a test can destroy the wiring with reset() and then check what
        // is left behind.
        auto wiring = std::make_unique<DashboardWiring>(dependencies());
        wiring->start();
        // Drops the "fetch" made by start(), so each test compares only the calls it caused
        // itself.
        board->calls.clear();
        return wiring;
    }

    // As the socket hands it on: the read, which may run on a worker and must leave the board
    // and the reporter alone, then its step on the UI thread, after the payload has gone.
    void sendKitchenData(const char* json) {
        const QStringList calls = board->calls;
        const auto reported = reports->reports.size();
        // Declared outside the block so that it outlives the document. A step that kept a
        // reference into the JSON would be left dangling, so it has to carry its own parsed data.
        SocketKitchenDataStep step;
        {
            auto document = parsed(json);
            // In a helper this ends the helper and not the test, so after a bad payload the
            // calling test goes on and its own checks run too.
            ASSERT_TRUE(document.has_value());
            step = socket->onKitchenData(document->root());
        }
        // Runs whatever the read may have posted to this thread before the check, so a board call
        // or report that was merely queued is caught as well.
        test::processPostedEvents();
        EXPECT_TRUE(board->calls == calls && reports->reports.size() == reported)
            << "the read reached the board or the reporter";
        // An empty step means the payload held nothing to act on.
        if (step) {
            step();
        }
        test::processPostedEvents();
    }

    // Two storage writes are taken as one saved session. The division rounds down, so a save with
    // just one of its writes done still counts as zero.
    [[nodiscard]] int sessionWrites() const { return storage->writes / 2; }

    // Members are built from top to bottom and destroyed in reverse, so order matters here: the
    // scheduler takes the clock, the queue takes the address of connectivity, and the reporter
    // takes the clock and the report client.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(DateTime::utc(2024, 3, 5, 1));
    std::shared_ptr<test::FakeScheduler> scheduler = std::make_shared<test::FakeScheduler>(clock.get());
    std::shared_ptr<test::FakePreferences> preferences = std::make_shared<test::FakePreferences>();
    std::shared_ptr<FakeBoard> board = std::make_shared<FakeBoard>();
    std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>();
    std::shared_ptr<FakeLifecycle> lifecycle = std::make_shared<FakeLifecycle>();
    std::shared_ptr<FixedDeviceId> deviceId = std::make_shared<FixedDeviceId>();
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<GatedSessionStorage> storage = std::make_shared<GatedSessionStorage>();
    std::shared_ptr<OfflineSessionSaver> saver;
    std::shared_ptr<test::FakeConnectivityMonitor> monitor = std::make_shared<test::FakeConnectivityMonitor>();
    InternetConnectionStatusService connectivity{[this] { return monitor; }};
    // The queue has no sender and sees no access token, because the tests put its events on the
    // stream by hand instead of sending requests.
    OfflineRequestQueue queue{OfflineRequestQueueDependencies{.scheduler = scheduler,
                                                              .store = std::make_shared<NoStore>(),
                                                              .sender = {},
                                                              .connectionStatus = &connectivity,
                                                              .hasAccessToken = [] { return false; }}};
    SyncFailureToast toast;
    std::shared_ptr<RecordingReportClient> reports = std::make_shared<RecordingReportClient>();
    ErrorReportService reporter{clock, reports};
    UserInformationState session = test::sampleSession(QStringLiteral("3"));
    // The default parser ignores its input and returns tickets 7 and 9, so any message that
    // reaches it shows up on the board as "tickets 7,9".
    std::function<QList<OrderEntity>(const JsonObject&)> parseTickets = [](const JsonObject&) {
        return QList<OrderEntity>{wiringTicket(7), wiringTicket(9)};
    };
};

// ---- Set-up ---------------------------------------------------------------------------

TEST_F(DashboardWiringTest, SetUpFetchesTheBoardAndStartsTheSocketOnce) {
    // The second start() must add nothing: a repeat would show as another "fetch" and a second
    // socket start.
    DashboardWiring wiring(dependencies());
    wiring.start();
    wiring.start();
    EXPECT_EQ(board->calls, QStringList{QStringLiteral("fetch")});
    EXPECT_EQ(socket->starts, 1);
    EXPECT_EQ(socket->url, QStringLiteral("ws://127.0.0.1:6001/app/key"));

    // Every time the subscription goes live the board is refetched without a spinner.
    socket->onLive();
    socket->onLive();
    EXPECT_EQ(board->calls,
              (QStringList{QStringLiteral("fetch"), QStringLiteral("fetch silent"), QStringLiteral("fetch silent")}));
}

TEST_F(DashboardWiringTest, AMissingSocketAddressStillShowsTheBoard) {
    DashboardWiringDependencies deps = dependencies();
    // The address is replaced before the wiring takes the dependencies. The exception must be
    // absorbed inside start(), or the board would stay without its first fetch.
    deps.socketUrl = []() -> QString { throw std::runtime_error("the environment is not loaded"); };
    DashboardWiring wiring(std::move(deps));
    wiring.start();
    EXPECT_EQ(board->calls, QStringList{QStringLiteral("fetch")});
    EXPECT_EQ(socket->starts, 0);
    // The state listener is registered even though the socket was not started.
    EXPECT_TRUE(socket->isListened());
}

// ---- Listeners ------------------------------------------------------------------------

TEST_F(DashboardWiringTest, ConnectivityAndSocketChangesReachTheBoard) {
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList calls;
        int reconnects;
    };
    // "none" stands for no network and "wifi" for a working one, in the list form that the monitor
    // reports.
    const auto internet = [this](bool on) {
        return
            [this, on] { monitor->report(on ? std::vector<std::string>{"wifi"} : std::vector<std::string>{"none"}); };
    };
    const auto socketTo = [this](SocketConnectionState state) { return [this, state] { socket->setState(state); }; };
    using S = SocketConnectionState;
    // The steps run in order on one wiring, each from the state the last one left. Repeats add
    // nothing, since just the change counts, and the socket is a lost connection only when it
    // leaves live. Becoming live adds no fetch here, because that comes through onLive, which
    // setState does not call.
    const Step steps[] = {
        {"internet lost", internet(false), {QStringLiteral("connection lost")}, 0},
        {"still no internet", internet(false), {}, 0},
        {"internet back", internet(true), {QStringLiteral("fetch silent")}, 1},
        {"still online", internet(true), {}, 0},
        {"socket connecting", socketTo(S::connecting), {}, 0},
        {"non-live to non-live", socketTo(S::subscribing), {}, 0},
        {"socket live", socketTo(S::live), {}, 0},
        {"live to waiting", socketTo(S::waitingRetry), {QStringLiteral("connection lost")}, 0},
        {"waiting to connecting", socketTo(S::connecting), {}, 0},
        {"live again", socketTo(S::live), {}, 0},
        {"live to stopped", socketTo(S::stopped), {QStringLiteral("connection lost")}, 0},
    };
    auto wiring = started();
    for (const Step& step : steps) {
        board->calls.clear();
        // The counter runs on through all the steps, so each one is judged by the difference:
        // "internet back" adds 1 and the others 0.
        const int reconnectsBefore = socket->reconnects;
        step.act();
        EXPECT_EQ(board->calls, step.calls) << step.name;
        EXPECT_EQ(socket->reconnects - reconnectsBefore, step.reconnects) << step.name;
    }
}

TEST_F(DashboardWiringTest, ASocketLiveAtSetUpThatFallsIsALostConnection) {
    // Nobody is listening yet, so the wiring has to read state() when it starts. Otherwise the
    // fall to waitingRetry would look like a move between two states that were not live, and
    // nothing would be reported.
    socket->setState(SocketConnectionState::live);
    auto wiring = started();
    socket->setState(SocketConnectionState::waitingRetry);
    EXPECT_EQ(board->calls, QStringList{QStringLiteral("connection lost")});
}

TEST_F(DashboardWiringTest, RefusedQueuedChangesRaiseTheToastWhileThePageIsThere) {
    toast.attachHost();
    auto wiring = started();
    // A finished flush is not a failure and leaves the count at zero; the two failures after it
    // bring it to 2.
    queue.events().add(OfflineQueueFlushed{});
    EXPECT_EQ(toast.count(), 0);
    queue.events().add(OfflineRequestFailed{});
    queue.events().add(OfflineRequestFailed{});
    EXPECT_TRUE(toast.isShown());
    EXPECT_EQ(toast.count(), 2);

    // Destroying the wiring both clears the toast and ends the queue subscription, so the failure
    // added afterwards is not counted.
    wiring.reset();
    EXPECT_FALSE(toast.isShown());
    EXPECT_EQ(toast.count(), 0);
    queue.events().add(OfflineRequestFailed{});
    EXPECT_EQ(toast.count(), 0);
}

TEST_F(DashboardWiringTest, GoingAwayUndoesEveryListener) {
    auto wiring = started();
    // Leaves a save waiting, so that the teardown has something to cancel.
    board->showBoard();
    EXPECT_TRUE(saver->isSavePending());
    wiring.reset();

    EXPECT_EQ(board->listeners(), 0);
    EXPECT_FALSE(socket->isListened());
    EXPECT_FALSE(lifecycle->hidden);
    EXPECT_FALSE(lifecycle->exit);
    EXPECT_FALSE(saver->isSavePending());
    monitor->report({"none"});
    EXPECT_TRUE(board->calls.isEmpty());

    // The socket keeps its callbacks, which still reach the board.
    socket->onLive();
    // The callback has to hold the board itself, because the wiring that created it no longer
    // exists at this point.
    EXPECT_EQ(board->calls, QStringList{QStringLiteral("fetch silent")});
}

// ---- Session saving -------------------------------------------------------------------

TEST_F(DashboardWiringTest, BoardsShownInARowSaveOnceTenSecondsAfterTheFirst) {
    auto wiring = started();
    // The boards are shown at 0, 1000, 2000, 3000 and 4000 ms, and the loop ends at 5000. Another
    // 4999 gives 9999 ms with no save yet, and one more reaches 10000. A timer restarted by each
    // board would not be due until 14000.
    for (int i = 0; i < 5; ++i) {
        board->showBoard();
        scheduler->advance(1000);
    }
    scheduler->advance(4999);
    EXPECT_EQ(sessionWrites(), 0);
    scheduler->advance(1);
    // The timer only starts the save; its writes finish as the posted events are handled.
    test::processPostedEvents();
    EXPECT_EQ(sessionWrites(), 1);
}

TEST_F(DashboardWiringTest, HidingTheWindowSavesAtOnce) {
    auto wiring = started();
    // No time is advanced in this test, so the save cannot be the delayed one.
    lifecycle->hidden();
    test::processPostedEvents();
    EXPECT_EQ(sessionWrites(), 1);
}

TEST_F(DashboardWiringTest, AnExitRequestWaitsForTheSaveAtMostThreeSeconds) {
    auto wiring = started();
    struct Case {
        const char* name;
        bool hangs;
        qint64 answeredAfterMs;
    };
    // Both cases use the same wiring. The quick save answers at 0 ms, as soon as posted events
    // have run. The hanging one has no answer at 2999 ms and gets one at 3000.
    for (const Case c : {Case{"quick save", false, 0}, Case{"hanging save", true, 3000}}) {
        storage->hold = c.hangs;
        QList<bool> answers;
        // Answers are collected in a list so that a second answer would show as an extra entry.
        // The list lives for one turn of the loop and is captured by reference, so late answers
        // have to be flushed out before the turn ends.
        lifecycle->exit([&answers](bool allow) { answers.append(allow); });
        test::processPostedEvents();
        if (c.answeredAfterMs > 0) {
            scheduler->advance(c.answeredAfterMs - 1);
            EXPECT_TRUE(answers.isEmpty()) << c.name;
            scheduler->advance(1);
        }
        // The answer is true even when the save is still hanging: the save can delay the exit but
        // not forbid it.
        EXPECT_EQ(answers, QList<bool>{true}) << c.name;
        // The save finishing later, or the cap passing later, answers nothing more.
        storage->gate.open();
        scheduler->advance(5000);
        EXPECT_EQ(answers, QList<bool>{true}) << c.name;
        // Closes the gate again, so that a later held write would wait instead of passing straight
        // through.
        storage->gate.reset();
    }
}

// ---- Channel authorisation ------------------------------------------------------------

TEST_F(DashboardWiringTest, TheChannelNamesTheBranchAndTheDevice) {
    struct Case {
        const char* name;
        UserInformationState session;
        Result<QString> answer;
        std::optional<SocketChannelAuth> expected;
        QStringList asked;
    };
    // A missing branch and a branch with an empty id are separate cases, and both must give 0 in
    // the channel name.
    UserInformationDefinedState noBranch = test::sampleSession();
    noBranch.branch.reset();
    UserInformationDefinedState blankBranch = test::sampleSession();
    blankBranch.branch->id.clear();
    const Case cases[] = {
        {"branch 3",
         test::sampleSession(QStringLiteral("3")),
         QStringLiteral("sig-1"),
         SocketChannelAuth{QStringLiteral("private-kitchen-display.3.dev-9"), QStringLiteral("sig-1")},
         {QStringLiteral("private-kitchen-display.3.dev-9 s-1")}},
        {"no branch",
         noBranch,
         QStringLiteral("sig-2"),
         SocketChannelAuth{QStringLiteral("private-kitchen-display.0.dev-9"), QStringLiteral("sig-2")},
         {QStringLiteral("private-kitchen-display.0.dev-9 s-1")}},
        {"branch without id",
         blankBranch,
         QStringLiteral("sig-3"),
         SocketChannelAuth{QStringLiteral("private-kitchen-display.0.dev-9"), QStringLiteral("sig-3")},
         {QStringLiteral("private-kitchen-display.0.dev-9 s-1")}},
        {"server refuses",
         test::sampleSession(QStringLiteral("3")),
         std::unexpected(Failure::server(QStringLiteral("no"))),
         std::nullopt,
         {QStringLiteral("private-kitchen-display.3.dev-9 s-1")}},
        {"empty signature",
         test::sampleSession(QStringLiteral("3")),
         QString(),
         std::nullopt,
         {QStringLiteral("private-kitchen-display.3.dev-9 s-1")}},
    };
    // One wiring serves all the cases, so the session has to be read at each authorisation and not
    // remembered from the start.
    auto wiring = started();
    for (const Case& c : cases) {
        session = c.session;
        auth->answer = c.answer;
        auth->asked.clear();
        const auto result = runTask(socket->authorizer(QStringLiteral("s-1")));
        // There are two layers: the task must have produced a result before the optional inside it
        // can be compared. An inner nullopt means no authorisation, as after a refusal or an empty
        // signature, although the server was asked in both.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
        EXPECT_EQ(auth->asked, c.asked) << c.name;
    }
}

TEST_F(DashboardWiringTest, WithoutASessionNoChannelIsAsked) {
    session = UserInformationNotDefinedState{};
    auto wiring = started();
    const auto result = runTask(socket->authorizer(QStringLiteral("s-1")));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::nullopt);
    // The session is checked before anything else, so neither the device id nor the server is
    // asked.
    EXPECT_EQ(deviceId->asked, 0);
    EXPECT_TRUE(auth->asked.isEmpty());
}

// ---- Kitchen data ---------------------------------------------------------------------

TEST_F(DashboardWiringTest, PushedTicketsReachTheBoard) {
    auto wiring = started();
    sendKitchenData(R"({"Ticket_": {"ordinal": ["7", "9"], "7": {"id": 7}, "9": {"id": 9}}})");
    EXPECT_EQ(board->calls, QStringList{QStringLiteral("tickets 7,9")});
    EXPECT_TRUE(reports->reports.isEmpty());
}

TEST_F(DashboardWiringTest, PayloadsWithoutATicketMapChangeNothingAndReportNothing) {
    auto wiring = started();
    // The payloads cover a missing key, a list, a null, and roots that are not objects. The
    // default parser would put "tickets 7,9" on the board, so an empty call list also shows that
    // it was not reached.
    for (const char* payload :
         {R"({"Other": 1})", R"({"Ticket_": [1, 2]})", R"({"Ticket_": null})", R"([1])", R"("text")"}) {
        sendKitchenData(payload);
        EXPECT_TRUE(board->calls.isEmpty()) << payload;
    }
    EXPECT_TRUE(reports->reports.isEmpty());
}

TEST_F(DashboardWiringTest, ATicketMapThatCannotBeReadIsReportedWithItsShape) {
    // The exception is thrown during the read, which may not touch the reporter, so the failure
    // has to be carried into the step and reported there.
    parseTickets = [](const JsonObject&) -> QList<OrderEntity> { throw std::runtime_error("bad ticket"); };
    auto wiring = started();
    sendKitchenData(R"({"Ticket_": {"ordinal": ["7", "9"], "7": {"id": 7}, "9": {"id": 9}}})");
    EXPECT_TRUE(board->calls.isEmpty());
    // Stops the test here if there is no report, because first() on an empty list is not allowed.
    ASSERT_EQ(reports->reports.size(), 1);
    const ErrorReport& report = reports->reports.first();
    EXPECT_EQ(report.fingerprint, QStringList{QStringLiteral("ws-ticket-parse")});
    EXPECT_EQ(report.error.message, QStringLiteral("bad ticket"));
    // The context gives the shape of the map and not the tickets' contents. All three keys are
    // listed in payload order, while the count of 2 and the ids come from the "ordinal" list.
    EXPECT_EQ(report.reportContext,
              (ErrorReportExtra{{QStringLiteral("wrapper_keys"), QStringList{"ordinal", "7", "9"}},
                                {QStringLiteral("ordinal_type"), QStringLiteral("list")},
                                {QStringLiteral("ticket_count"), qint64{2}},
                                {QStringLiteral("ticket_ids"), QStringList{"7", "9"}}}));

    // Later messages are handled as usual; the reason is reported once in five minutes.
    parseTickets = [](const JsonObject&) { return QList<OrderEntity>{wiringTicket(5)}; };
    sendKitchenData(R"({"Ticket_": {"5": {"id": 5}}})");
    // The parser was swapped on the running wiring, so ticket 5 shows that one failed message does
    // not stop the next from being handled.
    EXPECT_EQ(board->calls, QStringList{QStringLiteral("tickets 5")});
}

TEST(DashboardTicketParseContextTest, DescribesTheTicketMapItCouldNotRead) {
    QString manyIds;
    // Builds "1,2,...,25" with no leading comma, which would make the JSON invalid.
    for (int i = 1; i <= 25; ++i) {
        manyIds += (i > 1 ? QStringLiteral(",") : QString()) + QString::number(i);
    }
    // The map has an "ordinal" list but no ticket entries, so the count and ids below can come
    // from nowhere but that list.
    const QByteArray many = (QStringLiteral(R"({"Ticket_": {"ordinal": [)") + manyIds + QStringLiteral("]}}")).toUtf8();
    auto manyDocument = parseJson(many);
    ASSERT_TRUE(manyDocument.has_value());
    const ErrorReportExtra manyContext = DashboardWiring::ticketParseContext(manyDocument->root());
    // The checks below go by position, so the size is confirmed first: index 2 is the ticket count
    // and index 3 the ids.
    ASSERT_EQ(manyContext.size(), 4);
    // The count stays at the full 25 while the id list is cut to its first 20, ending at "20",
    // which keeps a report small without hiding how many tickets there were. The ids are JSON
    // numbers here and still come out as text.
    EXPECT_EQ(manyContext[2].value, QVariant(qint64{25}));
    EXPECT_EQ(manyContext[3].value.toStringList().size(), 20);
    EXPECT_EQ(manyContext[3].value.toStringList().last(), QStringLiteral("20"));

    auto noOrdinal = parseJson(std::string_view(R"({"Ticket_": {"4": {}}})"));
    ASSERT_TRUE(noOrdinal.has_value());
    // Without "ordinal" the count and ids are empty values, not 0 and an empty list, so a missing
    // list can be told from one with no tickets. All four entries are still present.
    EXPECT_EQ(DashboardWiring::ticketParseContext(noOrdinal->root()),
              (ErrorReportExtra{{QStringLiteral("wrapper_keys"), QStringList{"4"}},
                                {QStringLiteral("ordinal_type"), QStringLiteral("null")},
                                {QStringLiteral("ticket_count"), QVariant()},
                                {QStringLiteral("ticket_ids"), QVariant()}}));

    auto notAMap = parseJson(std::string_view(R"({"Ticket_": "x"})"));
    ASSERT_TRUE(notAMap.has_value());
    // When "Ticket_" is not a map there are no keys or ids to describe, so the context shrinks to
    // a single entry.
    EXPECT_EQ(DashboardWiring::ticketParseContext(notAMap->root()),
              (ErrorReportExtra{{QStringLiteral("wrapper_type"), QStringLiteral("map")}}));
}

}  // namespace
}  // namespace kds
