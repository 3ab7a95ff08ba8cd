// The offline request queue on real box files in a temporary folder and fake time, with a
// scripted sender, and over loopback HTTP to the in-process back office.

#include "core/services/offline_request_queue.h"

#include "core/constants/app_environment.h"
#include "core/services/api_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/state/detached.h"

#include "api_service_fixture.h"
#include "storage_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_scheduler.h"
#include "support/http_feeder.h"
#include "support/gate.h"
#include "support/local_time_zone.h"
#include "support/log_capture.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include "back_office.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

namespace kds {
namespace {

using test::Gate;
using test::runTask;
using test::spinUntil;

// The queue keeps its list in this box under the key "pending"; tests that read or plant the
// stored list directly use the same pair.
constexpr auto kQueueBox = LocalHiveService::offlineRequestQueueBox;

// A fixed UTC instant that request times are counted from in seconds, so the offsets in a test
// show the expected order without any date arithmetic.
const DateTime kBase = DateTime::utc(2024, 3, 1, 9, 0, 0);

// Builds compact JSON, so 10 gives {"ticket_item_id_":[10]}. The HTTP tests compare received
// bodies as text, so spacing here matters.
QByteArray itemBody(int id) {
    return QStringLiteral("{\"ticket_item_id_\":[%1]}").arg(id).toUtf8();
}

// The seconds serve twice: they set the queued time and become the item id in the body.
// makeRequest("third", 30) is queued at 09:00:30 UTC with the body {"ticket_item_id_":[30]}, so a
// received body tells which request it came from. No id is set, so two calls with equal arguments
// still give different requests.
QueuedRequest makeRequest(const QString& label, qint64 atSeconds, std::optional<QString> scope = std::nullopt,
                          const QString& endpoint = QStringLiteral("ticket-item/mark-as-ready")) {
    QueuedRequestOptions options;
    options.scope = std::move(scope);
    return QueuedRequest(endpoint, itemBody(static_cast<int>(atSeconds)), label, kBase.addSecs(atSeconds),
                         std::move(options));
}

// Keeps the order and any repeats, so that comparing label lists checks both what is queued and
// where it stands.
QStringList labelsOf(const QList<QueuedRequest>& requests) {
    QStringList labels;
    for (const auto& request : requests) {
        labels.append(request.label());
    }
    return labels;
}

// ---- Records ------------------------------------------------------------------------

TEST(QueuedRequestTest, StoredRecordKeepsItsFormatAndReadsBack) {
    // Local time in a zone away from UTC, so that "no zone designator" means something.
    const test::ScopedLocalTimeZone sydney("Australia/Sydney");
    // The id is set by hand because a generated one would be random and the record could not be
    // compared as exact text.
    QueuedRequestOptions options;
    options.id = QStringLiteral("r-1");
    options.method = APIMethodType::delete_;
    options.attempts = 1;
    options.scope = QStringLiteral("anna@12");
    const QueuedRequest request(QStringLiteral("ticket/note"),
                                QByteArrayLiteral("{ \"ticket_id\" : 5, \"text\": \"no salt\" }"),
                                QStringLiteral("Note #5"), DateTime::utc(2024, 3, 1, 9, 30, 0, 250000), options);

    // The whole text is compared, so key order counts as part of the format. The body's spaces
    // between tokens are gone while the one inside "no salt" stays. 09:30:00.250 UTC is written as
    // 20:30:00.250, because Sydney is eleven hours ahead in early March.
    EXPECT_EQ(request.toMap(),
              QByteArrayLiteral("{\"id\":\"r-1\",\"endpoint\":\"ticket/note\",\"method\":\"delete\","
                                "\"body\":{\"ticket_id\":5,\"text\":\"no salt\"},\"label\":\"Note #5\","
                                "\"queued_at\":\"2024-03-01T20:30:00.250\",\"attempts\":1,\"scope\":\"anna@12\"}"));
    // The summary shows the method in capitals, while the stored record has it in lower case; the
    // record reader accepts the lower-case form and refuses "PUT".
    EXPECT_EQ(request.summary(),
              QStringLiteral("\"Note #5\" \u2192 DELETE ticket/note {\"ticket_id\":5,\"text\":\"no salt\"}"));

    // Reading back must give an equal request, which includes the instant. The stored time names
    // no zone, so this holds as long as the zone that wrote it is still in force, as it is here
    // until the test ends.
    const auto document = parseJson(QByteArrayView(request.toMap()));
    ASSERT_TRUE(document);
    EXPECT_EQ(QueuedRequest::fromMap(document->root()), request);

    // A request made with default options: no attempts, the method put, and a scope written out as
    // null rather than left out. The id is a random UUID, so a second request with the same
    // content differs from the first.
    const QueuedRequest unscoped = makeRequest(QStringLiteral("a"), 0);
    EXPECT_TRUE(unscoped.toMap().endsWith("\"attempts\":0,\"scope\":null}"));
    EXPECT_TRUE(unscoped.toMap().contains("\"method\":\"put\""));
    EXPECT_EQ(QUuid::fromString(unscoped.id()).version(), QUuid::Random);
    EXPECT_NE(unscoped.id(), makeRequest(QStringLiteral("a"), 0).id());
}

TEST(QueuedRequestTest, UnreadableRecordsGiveNoneAndLooseFieldsFallBack) {
    // The required fields without their braces, so the lenient cases further down can append
    // optional fields before closing the object.
    const QByteArray good = R"("id":"r","endpoint":"e","method":"post","queued_at":"2024-03-01T09:00:00.000")";
    // Each of these is valid JSON with one thing wrong. An optional field that is present with the
    // wrong type is refused too: "attempts":"1" and 1.5 give no request, whereas leaving attempts
    // out, as below, reads as 0.
    const char* unreadable[] = {
        R"([1])",
        R"({"endpoint":"e","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":7,"endpoint":"e","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"e","method":"patch","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"e","method":"PUT","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"e","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"e","method":"put","queued_at":"yesterday"})",
        R"({"id":"r","endpoint":"e","method":"put"})",
        R"({"id":"r","endpoint":"e","method":"put","queued_at":"2024-03-01T09:00:00.000","attempts":"1"})",
        R"({"id":"r","endpoint":"e","method":"put","queued_at":"2024-03-01T09:00:00.000","attempts":1.5})",
        R"({"id":"r","endpoint":"e","method":"put","queued_at":"2024-03-01T09:00:00.000","scope":5})",
        // Endpoints that name a server of their own.
        R"({"id":"r","endpoint":"https://elsewhere/x","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"HTTP://elsewhere/x","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"//elsewhere/x","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"data:text/plain,x","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        // Endpoints that step out of the server's path once it resolves them.
        R"({"id":"r","endpoint":"../../x","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
        R"({"id":"r","endpoint":"ticket/%2e%2E/x","method":"put","queued_at":"2024-03-01T09:00:00.000"})",
    };
    // Parsing must succeed first; otherwise a typing slip in the table would pass as a refused
    // record without fromMap having judged it.
    for (const char* text : unreadable) {
        const auto document = parseJson(std::string_view(text));
        ASSERT_TRUE(document) << text;
        EXPECT_FALSE(QueuedRequest::fromMap(document->root())) << text;
    }

    // A body that is not an object becomes {}, and a numeric label becomes its text, so 42 reads
    // as "42". These fields do not decide whether the request can be sent to its endpoint, unlike
    // the ones in the table above.
    const auto loose = parseJson(QByteArrayView("{" + good + R"(,"body":[1],"label":42,"scope":null})"));
    ASSERT_TRUE(loose);
    const auto request = QueuedRequest::fromMap(loose->root());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method(), APIMethodType::post);
    EXPECT_EQ(request->body(), QByteArrayLiteral("{}"));
    EXPECT_EQ(request->label(), QStringLiteral("42"));
    EXPECT_EQ(request->attempts(), 0);
    EXPECT_EQ(request->scope(), std::nullopt);
    // The stored text has no zone, so it is read as local time. Comparing with DateTime::local
    // makes this hold in whatever zone the test machine runs.
    EXPECT_EQ(request->queuedAt(), DateTime::local(2024, 3, 1, 9));

    // With the label left out altogether the record still loads, and the label is an empty string.
    const auto bare = parseJson(QByteArrayView("{" + good + "}"));
    ASSERT_TRUE(bare);
    ASSERT_TRUE(QueuedRequest::fromMap(bare->root()));
    EXPECT_EQ(QueuedRequest::fromMap(bare->root())->label(), QString());
}

// ---- Fakes --------------------------------------------------------------------------

// Sends nothing: records every request and answers with the scripted outcomes (sent when
// the script is empty), or holds each send until the test answers it.
class FakeSender final : public QueuedRequestSender {
public:
    // The request is recorded before anything else happens, so a send that throws or is held still
    // counts in sent. Unless it is held, the coroutine finishes without suspending. A whole flush
    // can then run inside the call that started it, which is why many tests check sentLabels right
    // after setting a flag.
    QCoro::Task<QueuedSendResult> send(QueuedRequest request) override {
        sent.append(request);
        if (throwNext) {
            // Cleared before throwing, so one setting breaks one send and the retry after it goes
            // through.
            throwNext = false;
            throw std::runtime_error("sender broke");
        }
        if (holdSends) {
            // The gate is shared between this coroutine's frame and the held list, so it stays
            // alive for the waiting send after answer() has taken it off the list. Held sends do
            // not touch the script.
            auto gate = std::make_shared<Gate<QueuedSendResult>>();
            held.push_back(gate);
            auto answer = co_await gate->wait();
            co_return answer;
        }
        QueuedSendResult answer(QueuedSendOutcome::sent);
        // One scripted outcome is used up per send. A test therefore scripts just the sends it
        // cares about, and those that follow succeed.
        if (!script.empty()) {
            answer = script.front();
            script.pop_front();
        }
        co_return answer;
    }

    // Answers the oldest held send.
    void answer(QueuedSendOutcome outcome) {
        ASSERT_FALSE(held.empty());
        auto gate = held.front();
        // Taken off the list before the gate opens, because opening it resumes the queue's run,
        // and that run may send its next request and append a new gate. Tests that answer twice in
        // a row depend on the second send being held by the time the first answer returns.
        held.pop_front();
        gate->open(QueuedSendResult(outcome));
    }

    [[nodiscard]] QStringList sentLabels() const { return labelsOf(sent); }

    // Holds repeats as well: a request that is tried twice appears twice. Tests clear it between
    // phases to look at one run alone.
    QList<QueuedRequest> sent;
    std::deque<QueuedSendResult> script;
    bool holdSends = false;
    bool throwNext = false;
    std::deque<std::shared_ptr<Gate<QueuedSendResult>>> held;
};

// The real store with a window on its saves: how many are running, and a gate that holds
// them before they reach the disk.
class ObservedStore final : public QueuedRequestStore {
public:
    // Wraps the given store without replacing its behaviour, so the tests still read and write
    // real box files through it.
    explicit ObservedStore(std::shared_ptr<QueuedRequestStore> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<QList<QueuedRequest>> load() override { return m_inner->load(); }

    QCoro::Task<bool> save(QList<QueuedRequest> requests) override {
        // Counted before the gate, so a save that is being held already shows as in flight. The
        // matching decrement after the inner save touches this object again, which means the
        // wrapper has to outlive its saves; the fixture waits for zero before replacing it.
        ++inFlight;
        ++saves;
        if (holdWrites) {
            // A local copy keeps the gate alive for as long as this save waits on it.
            const auto gate = writeGate;
            co_await gate->wait();
        }
        // The inner store is copied into the coroutine frame, so it lives until its save has
        // ended.
        const auto inner = m_inner;
        // The inner result is passed on unchanged: a refused write gives false here and reaches
        // the queue as such.
        const bool stored = co_await inner->save(std::move(requests));
        --inFlight;
        co_return stored;
    }

    int inFlight = 0;
    // Counts saves begun, including ones the disk refuses, so a test can tell that a retry was
    // made although nothing was stored.
    int saves = 0;
    bool holdWrites = false;
    std::shared_ptr<Gate<>> writeGate = std::make_shared<Gate<>>();

private:
    std::shared_ptr<QueuedRequestStore> m_inner;
};

// Collects the queue's events as text.
class EventLog {
public:
    // The listener captures this object, so the log must stay where it was built while the
    // subscription lives.
    explicit EventLog(OfflineRequestQueue& queue)
        : m_subscription(queue.events().listen([this](const OfflineQueueEvent& event) {
              // There are two texts for the events: a flushed event is logged as such, and an
              // event of another kind is logged as "failed".
              m_events.append(std::holds_alternative<OfflineQueueFlushed>(event) ? QStringLiteral("flushed")
                                                                                 : QStringLiteral("failed"));
          })) {}
    // Hands over the events and empties the log, so each check sees just what was raised since the
    // one before it.
    [[nodiscard]] QStringList take() { return std::exchange(m_events, {}); }

private:
    // Declared before the subscription: it is ready before the first event can arrive, and the
    // subscription is destroyed before the list it appends to.
    QStringList m_events;
    Subscription m_subscription;
};

// ---- Fixture ------------------------------------------------------------------------

class OfflineQueueTest : public ::testing::Test {
protected:
    // The queue is built but not initialised. Tests call start() themselves, which lets some of
    // them queue requests or change flags before the stored list is loaded.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_hive = openHive();
        m_store = std::make_shared<ObservedStore>(std::make_shared<HiveQueuedRequestStore>(m_hive));
        m_queue = makeQueue();
    }

    void TearDown() override {
        // Saves are waited for first, since a save still running would come back to objects that
        // are being taken down.
        waitForSaves();
        m_queue.reset();
    }

    // Opens one more connection to the same folder. The tests use this both to stand in for a new
    // process and to check what has really reached the file.
    std::shared_ptr<SqliteLocalHiveService> openHive() {
        auto hive = std::make_shared<SqliteLocalHiveService>(m_dir.path());
        EXPECT_TRUE(runTask(hive->initService()));
        return hive;
    }

    // The hook through which the HTTP fixture puts a real sender under the same tests' tools. It
    // is reached from SetUp, not from a constructor, so the derived version is the one called.
    virtual std::shared_ptr<QueuedRequestSender> sender() { return m_sender; }

    std::unique_ptr<OfflineRequestQueue> makeQueue() {
        OfflineRequestQueueDependencies dependencies;
        dependencies.scheduler = m_scheduler;
        dependencies.store = m_store;
        dependencies.sender = sender();
        // A plain pointer into the fixture, so the queue must be gone before m_status is
        // destroyed.
        dependencies.connectionStatus = &m_status;
        // Reads the flag when the queue asks, so a test can take the token away or give it back
        // while the queue is running.
        dependencies.hasAccessToken = [this] { return m_hasToken; };
        return std::make_unique<OfflineRequestQueue>(std::move(dependencies));
    }

    // The queue as the application has it after start-up.
    void start() { ASSERT_TRUE(runTask(m_queue->init())); }

    // A new process: new storage connection, new queue, same files.
    void restart() {
        // The order matters: pending saves end on the old store, then the queue goes, and then the
        // storage is reopened. The flags, the scheduler and the sender are kept, so a test that
        // went offline stays offline across the restart, and the list of sent requests carries on.
        waitForSaves();
        m_queue.reset();
        m_hive = openHive();
        m_store = std::make_shared<ObservedStore>(std::make_shared<HiveQueuedRequestStore>(m_hive));
        m_queue = makeQueue();
        start();
    }

    bool enqueue(const QueuedRequest& request) {
        // False means either that the write was refused or that the task gave no result. The
        // request may still be queued in memory, so tests of refused writes look at items() as
        // well.
        const auto stored = runTask(m_queue->enqueue(request));
        return stored.value_or(false);
    }

    // Checks that the flush came to an end, not that it sent something: it also passes when there
    // is no token or no request to send.
    void flush() { EXPECT_TRUE(runTask(m_queue->flush())); }

    void waitForSaves() {
        // Saves go on after the call that caused them, so this turns the event loop until none is
        // in flight. Without it a check of the file could read the list from before the last
        // change.
        EXPECT_TRUE(spinUntil([this] { return m_store->inFlight == 0; })) << "a save never ended";
    }

    // What the box file holds, read through a connection of its own.
    QList<QueuedRequest> storedRequests() {
        waitForSaves();
        auto hive = openHive();
        HiveQueuedRequestStore store(hive);
        // A load without a result also reads as an empty list here.
        return runTask(store.load()).value_or(QList<QueuedRequest>());
    }

    // Declared first and so destroyed last: the folder is removed after the stores that have files
    // open in it.
    QTemporaryDir m_dir;
    std::shared_ptr<SqliteLocalHiveService> m_hive;
    std::shared_ptr<ObservedStore> m_store;
    std::shared_ptr<test::FakeScheduler> m_scheduler = std::make_shared<test::FakeScheduler>();
    // The factory gives no connectivity monitor, so no platform signal moves the flags behind a
    // test's back; tests set internet and serverReachable by hand.
    InternetConnectionStatusService m_status{[] { return std::shared_ptr<engine::ConnectivityMonitor>(); }};
    std::shared_ptr<FakeSender> m_sender = std::make_shared<FakeSender>();
    bool m_hasToken = true;
    // Declared last in this fixture so that it is destroyed first, before the status service it
    // points to.
    std::unique_ptr<OfflineRequestQueue> m_queue;
};

TEST_F(OfflineQueueTest, OrdersByQueuedInstantWithTiesFirstInFirstOut) {
    start();
    // Offline, so the requests pile up and the order of the waiting list can be checked before
    // anything is sent.
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("ten-a"), 10));
    enqueue(makeRequest(QStringLiteral("five-a"), 5));
    enqueue(makeRequest(QStringLiteral("ten-b"), 10));
    // The same instant as "five-a", given as a local time of another zone's reading.
    {
        const test::ScopedLocalTimeZone tokyo("Asia/Tokyo");
        // The toLocal() call is made while the zone is Tokyo, so the time reads 18:00:05 but means
        // 09:00:05 UTC. Sorting by the clock reading would put it last; sorting by the instant
        // ties it with "five-a", behind which it goes because it was queued later.
        enqueue(QueuedRequest(QStringLiteral("ticket-item/mark-as-ready"), itemBody(5), QStringLiteral("five-b"),
                              kBase.addSecs(5).toLocal()));
    }
    // Queued last but dated a minute before the base, so it moves to the front.
    enqueue(makeRequest(QStringLiteral("first"), -60));

    const QStringList expected{"first", "five-a", "five-b", "ten-a", "ten-b"};
    EXPECT_EQ(labelsOf(m_queue->items()), expected);
    // The file holds the list in the same order, so a restart does not have to sort it again to
    // keep ties right.
    EXPECT_EQ(labelsOf(storedRequests()), expected);

    m_status.internet().set(true);
    EXPECT_EQ(m_sender->sentLabels(), expected);
}

// The wall clock set back between two actions (a time-server correction on reconnect)
// leaves them in the order they were made. Requests read back from the store stay ahead
// of this run's in their stored order, and the stored records carry no run stamp.
TEST_F(OfflineQueueTest, ThisRunsRequestsFollowTheMonotonicClockBehindStoredOnes) {
    const QString endpoint = QStringLiteral("ticket-item/mark-as-ready");
    start();
    m_status.internet().set(false);
    // Dated an hour after the base, later than everything made below. It still has to stay in
    // front, because after the restart it counts as a stored request and those are not compared
    // with this run's by time.
    enqueue(makeRequest(QStringLiteral("left over"), 3600));
    restart();

    test::FakeClock clock(kBase);
    enqueue(QueuedRequest(endpoint, itemBody(1), QStringLiteral("cooking"), clock));
    // The wall clock goes back two minutes, then both clocks move on one second. "ready" is
    // therefore dated 08:58:01, before "cooking" at 09:00:00, while on the monotonic clock it
    // comes one second after it. The list must follow the latter.
    clock.set(kBase.addSecs(-120));
    clock.advance(1000);
    enqueue(QueuedRequest(endpoint, itemBody(1), QStringLiteral("ready"), clock));
    // Made with the same clock in the same millisecond: first in, first out.
    enqueue(QueuedRequest(endpoint, itemBody(1), QStringLiteral("done"), clock));
    const QStringList made{"left over", "cooking", "ready", "done"};
    EXPECT_EQ(labelsOf(m_queue->items()), made);
    // 120 seconds back and one forward makes 119 seconds before the base. The shown time stays the
    // wall clock's, even though the order does not follow it.
    EXPECT_EQ(m_queue->items().at(2).queuedAt(), kBase.addSecs(-119).toLocal());

    const QList<QueuedRequest> stored = storedRequests();
    ASSERT_EQ(labelsOf(stored), made);
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // The run stamp measures a clock that means nothing to another process, so it must not
        // come back from the file. The record text is the same with and without it.
        EXPECT_EQ(stored[i].runStampMs(), std::nullopt);
        EXPECT_EQ(stored[i].toMap(), m_queue->items().at(i).toMap());
    }

    // After a restart the stored order holds although "ready" reads as the earlier time,
    // and this run's next request goes behind all of them.
    restart();
    // This clock starts at 08:00, earlier than every stored time, so going last shows that the
    // stored group is kept ahead as a whole.
    test::FakeClock later(kBase.addSecs(-3600));
    enqueue(QueuedRequest(endpoint, itemBody(2), QStringLiteral("next"), later));
    EXPECT_EQ(labelsOf(m_queue->items()), (QStringList{"left over", "cooking", "ready", "done", "next"}));
    m_status.internet().set(true);
    EXPECT_EQ(m_sender->sentLabels(), (QStringList{"left over", "cooking", "ready", "done", "next"}));
}

TEST_F(OfflineQueueTest, EnqueueCompletesOnlyOnceTheDiskHoldsTheRequest) {
    start();
    // From here a save waits at the gate before it reaches the disk, which stretches the moment
    // between queueing and storing so it can be examined.
    m_store->holdWrites = true;
    auto done = std::make_shared<std::optional<bool>>();
    // Run detached because waiting for the task here would never end: it cannot finish before the
    // gate opens, and the test opens it further down. The lambda captures nothing and takes what
    // it needs as parameters, since those are copied into the coroutine frame while captures would
    // go with the temporary lambda.
    runDetached(
        [](OfflineRequestQueue* queue, QueuedRequest request,
           std::shared_ptr<std::optional<bool>> result) -> QCoro::Task<void> {
            const bool stored = co_await queue->enqueue(std::move(request));
            *result = stored;
        }(m_queue.get(), makeRequest(QStringLiteral("cook"), 0), done),
        QStringLiteral("test enqueue"));

    // Turns the event loop for a short while, giving an enqueue that does not wait for its write
    // the chance to finish and be caught.
    test::spinFor(50);
    EXPECT_FALSE(done->has_value()) << "enqueue finished before its write";
    // Already waiting in memory: a second action must queue behind it.
    EXPECT_TRUE(m_queue->shouldHold());
    EXPECT_EQ(m_queue->pendingCount(), 1);

    m_store->writeGate->open();
    ASSERT_TRUE(spinUntil([&] { return done->has_value(); }));
    // The first star opens the optional, which says that enqueue has ended; the second reads its
    // answer, which says that the write succeeded.
    EXPECT_TRUE(**done);
    // Right after enqueue: another connection to the file, as after a crash, finds it.
    auto hive = openHive();
    // Reads the raw entry rather than going through the queue's store, so the check does not
    // depend on the code that wrote it.
    const auto pending = runTask(hive->getValue<BoxList>(QString::fromLatin1(kQueueBox), QStringLiteral("pending")));
    ASSERT_TRUE(pending && *pending);
    EXPECT_TRUE((*pending)->json.contains("\"label\":\"cook\"")) << (*pending)->json.toStdString();
}

// A full disk: the request stays queued and counts as unsaved, and the write is tried again
// on its own, nothing else changing, until the disk takes it.
TEST_F(OfflineQueueTest, ARefusedWriteStillQueuesCountsAsUnsavedAndIsTriedAgainUntilTheDiskTakesIt) {
    start();
    m_status.internet().set(false);
    EXPECT_TRUE(enqueue(makeRequest(QStringLiteral("cook"), 0)));
    EXPECT_EQ(m_queue->savedCount(), 1);
    // Attached after the first request is stored, so it counts just the change from one saved and
    // none unsaved to one of each.
    QSignalSpy counts(m_queue.get(), &OfflineRequestQueue::savedCountsChanged);
    // The refusal is set on the database file, so the real store meets a real write error on its
    // next save.
    test::refuseWrites(m_hive->filePath(), "box_entries");
    // The caller is told the truth about the disk, while the request stays in the list and can
    // still be sent in this run.
    EXPECT_FALSE(enqueue(makeRequest(QStringLiteral("ready"), 1)));
    EXPECT_EQ(labelsOf(m_queue->items()), (QStringList{"cook", "ready"}));
    EXPECT_TRUE(m_queue->shouldHold());
    EXPECT_EQ(m_queue->pendingCount(), 2);
    EXPECT_EQ(m_queue->savedCount(), 1);
    EXPECT_EQ(m_queue->unsavedCount(), 1);
    EXPECT_EQ(counts.count(), 1);

    // Still refused at the next try.
    ASSERT_TRUE(m_queue->hasStoreRetryTimer());
    // Remembered so that one interval can be shown to cause exactly one more save.
    const int saves = m_store->saves;
    m_scheduler->advance(OfflineRequestQueue::kStoreRetryIntervalMs);
    waitForSaves();
    EXPECT_EQ(m_store->saves, saves + 1);
    EXPECT_EQ(m_queue->unsavedCount(), 1);
    // A failed try arms the timer again, so the retries go on without a new request to set them
    // off.
    EXPECT_TRUE(m_queue->hasStoreRetryTimer());

    // The next tick writes the list as it stands, so both requests reach the file together.
    // Nothing is unsaved after that and the timer is not armed again.
    test::allowWrites(m_hive->filePath());
    m_scheduler->advance(OfflineRequestQueue::kStoreRetryIntervalMs);
    waitForSaves();
    EXPECT_EQ(labelsOf(storedRequests()), (QStringList{"cook", "ready"}));
    EXPECT_EQ(m_queue->savedCount(), 2);
    EXPECT_EQ(m_queue->unsavedCount(), 0);
    EXPECT_FALSE(m_queue->hasStoreRetryTimer());

    EXPECT_TRUE(enqueue(makeRequest(QStringLiteral("done"), 2)));
    EXPECT_EQ(labelsOf(storedRequests()), (QStringList{"cook", "ready", "done"}));
    EXPECT_EQ(m_queue->savedCount(), 3);
}

TEST_F(OfflineQueueTest, RestartReloadsThePendingListAndDropsUnreadableRecords) {
    start();
    m_status.internet().set(false);
    // With a session active, a request made without a scope is stamped with that session's; with
    // none active, as for "anyone's" below, it stays without one. A scope given explicitly is
    // kept, as for "ben's".
    m_queue->activate(QStringLiteral("anna@12"));
    enqueue(makeRequest(QStringLiteral("anna's"), 1));
    m_queue->activate(std::nullopt);
    enqueue(makeRequest(QStringLiteral("anyone's"), 2));
    enqueue(makeRequest(QStringLiteral("ben's"), 3, QStringLiteral("ben@12")));
    const QList<QueuedRequest> before = m_queue->items();
    restart();
    // Compares whole requests, so ids, scopes and attempts have to survive the restart along with
    // the labels.
    EXPECT_EQ(m_queue->items(), before);
    // No session is active after a restart, so just "anyone's" counts. Activating anna's session
    // brings hers in as well, which makes two; ben's stays out of both counts.
    EXPECT_EQ(m_queue->pendingCount(), 1);
    m_queue->activate(QStringLiteral("anna@12"));
    EXPECT_EQ(m_queue->pendingCount(), 2);

    // A list with records no queue can send loads without them.
    JsonWriter writer;
    // Builds the stored list by hand: two good records with three unreadable ones between them.
    // One bad record must not cost the good ones around it, and those must keep their order.
    writer.startArray();
    before.at(0).writeMap(writer);
    writer.rawValue(R"({"id":"x","endpoint":"e","method":"patch","queued_at":"2024-03-01T09:00:00.000"})");
    writer.rawValue(R"({"id":"y","endpoint":"e","method":"put","queued_at":"not a time"})");
    writer.rawValue(R"("just text")");
    before.at(2).writeMap(writer);
    writer.endArray();
    const BoxList list(writer.toByteArray());
    ASSERT_TRUE(runTask(m_hive->putValueByKey(QString::fromLatin1(kQueueBox), QStringLiteral("pending"), list)));
    // Just the queue is new here; it loads through the store that is already open and finds the
    // list written above.
    m_queue = makeQueue();
    start();
    EXPECT_EQ(labelsOf(m_queue->items()), (QStringList{"anna's", "ben's"}));
}

TEST_F(OfflineQueueTest, OnlyTheActiveSessionsRequestsAreSent) {
    start();
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("anna's"), 1, QStringLiteral("anna@12")));
    enqueue(makeRequest(QStringLiteral("anyone's"), 2));
    enqueue(makeRequest(QStringLiteral("ben's"), 3, QStringLiteral("ben@12")));
    // The two requests with scopes wait in the list but do not count while their sessions are
    // inactive.
    EXPECT_EQ(m_queue->pendingCount(), 1);

    QList<int> counts;
    QObject::connect(m_queue.get(), &OfflineRequestQueue::pendingCountChanged,
                     [&](int count) { counts.append(count); });
    m_queue->activate(QStringLiteral("anna@12"));
    // One signal for the session change, carrying the new number: anna's and the unscoped request.
    EXPECT_EQ(counts, QList<int>{2});
    // Stamped with the active session.
    enqueue(makeRequest(QStringLiteral("anna's later"), 4));
    EXPECT_EQ(m_queue->items().last().scope(), QStringLiteral("anna@12"));

    m_status.internet().set(true);
    // A request of another session is passed over and does not block the ones behind it.
    EXPECT_EQ(m_sender->sentLabels(), (QStringList{"anna's", "anyone's", "anna's later"}));
    EXPECT_EQ(labelsOf(m_queue->items()), QStringList{"ben's"});
    // False although ben's request is still in the list: pending means what the active session
    // could send.
    EXPECT_FALSE(m_queue->hasPending());

    m_queue->activate(std::nullopt);
    // A minute covers several retry intervals, so a timer that ignored the scope would have sent
    // ben's request by now.
    m_scheduler->advance(60'000);
    EXPECT_EQ(m_sender->sent.size(), 3);
    m_queue->activate(QStringLiteral("ben@12"));
    EXPECT_EQ(m_queue->pendingCount(), 1);
    // A session change that brings in waiting requests starts the short first wait of two seconds,
    // not the usual ten.
    m_scheduler->advance(2'000);
    EXPECT_EQ(m_sender->sentLabels().last(), QStringLiteral("ben's"));
    EXPECT_EQ(storedRequests(), QList<QueuedRequest>());
}

TEST_F(OfflineQueueTest, HoldsWhileOfflineOrWhileActiveRequestsWait) {
    start();
    struct Case {
        const char* name;
        bool internet;
        bool reachable;
        bool waiting;       // an active request waits
        bool otherSession;  // a request of another session waits
        bool hold;
    };
    // The last two rows differ just in whose request waits. A request of the active session holds
    // new ones even when online, so that they cannot overtake it; one of another session does not.
    const Case cases[] = {
        {"online, nothing waiting", true, true, false, false, false},
        {"no internet", false, true, false, false, true},
        {"server not answering", true, false, false, false, true},
        {"active request waiting", true, true, true, false, true},
        {"only another session's request", true, true, false, true, false},
    };
    for (const auto& c : cases) {
        // A fresh queue per row, and offline while it is filled. It is not initialised, so it does
        // not load what an earlier row stored; "mine" from the fourth row would otherwise be there
        // in the fifth.
        m_queue.reset();
        m_status.internet().set(false);
        m_status.serverReachable().set(true);
        m_queue = makeQueue();
        m_queue->activate(QStringLiteral("anna@12"));
        if (c.waiting) {
            enqueue(makeRequest(QStringLiteral("mine"), 1));
        }
        if (c.otherSession) {
            enqueue(makeRequest(QStringLiteral("ben's"), 1, QStringLiteral("ben@12")));
        }
        // The queue follows the flags only after init, so nothing is sent meanwhile.
        m_status.internet().set(c.internet);
        m_status.serverReachable().set(c.reachable);
        EXPECT_EQ(m_queue->shouldHold(), c.hold) << c.name;
        // The next row destroys this queue, so its writes must have ended by then.
        waitForSaves();
    }
}

TEST_F(OfflineQueueTest, FlushWaitsWithoutInternetOrTokenButNotForTheServerFlag) {
    start();
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("cook"), 0));
    // The timer fires while offline: it sends nothing and arms itself again, so the next try is a
    // full ten seconds away.
    m_scheduler->advance(10'000);
    EXPECT_TRUE(m_sender->sent.isEmpty());
    EXPECT_TRUE(m_queue->hasRetryTimer());
    EXPECT_EQ(m_scheduler->msUntilNext(), 10'000);

    m_hasToken = false;
    m_status.internet().set(true);  // a flush, which finds no token
    EXPECT_TRUE(m_sender->sent.isEmpty());
    // An explicit flush is bound by the missing token just as the automatic one is, and leaves the
    // timer in place for a later try.
    flush();
    EXPECT_TRUE(m_sender->sent.isEmpty());
    EXPECT_TRUE(m_queue->hasRetryTimer());

    m_hasToken = true;
    // The server flag is down, yet the flush sends. That flag makes new requests wait, but it does
    // not stop an attempt to deliver them.
    m_status.serverReachable().set(false);
    flush();
    EXPECT_EQ(m_sender->sentLabels(), QStringList{"cook"});
}

TEST_F(OfflineQueueTest, OneRetryTimerNeverRestartedNorRunDuringAFlush) {
    start();
    m_status.serverReachable().set(false);  // offline: nothing sends until the timer says so
    enqueue(makeRequest(QStringLiteral("a"), 0));
    EXPECT_EQ(m_scheduler->msUntilNext(), 10'000);
    // Four seconds into the ten, a second request arrives. The first timer keeps running with six
    // seconds left; restarting it would let a steady stream of requests put off the retry without
    // end.
    m_scheduler->advance(4'000);
    enqueue(makeRequest(QStringLiteral("b"), 1));
    EXPECT_EQ(m_scheduler->pendingCount(), 1);
    EXPECT_EQ(m_scheduler->msUntilNext(), 6'000);

    m_sender->holdSends = true;
    // The timer has fired and is used up, and the first send is held, so the queue is in the
    // middle of a run for the checks below.
    m_scheduler->advance(6'000);
    ASSERT_EQ(m_sender->sentLabels(), QStringList{"a"});
    EXPECT_TRUE(m_queue->isFlushing());
    EXPECT_FALSE(m_queue->hasRetryTimer());
    // Neither a new request nor a session change arms a timer while a run is going on, and a
    // second flush joins in with nothing. Thirty seconds later there is still one send, so no
    // request goes out twice at the same time.
    enqueue(makeRequest(QStringLiteral("c"), 2));
    m_queue->activate(QStringLiteral("anna@12"));
    EXPECT_FALSE(m_queue->hasRetryTimer());
    runTask(m_queue->flush());  // returns at once
    m_scheduler->advance(30'000);
    EXPECT_EQ(m_sender->sent.size(), 1);

    EventLog events(*m_queue);
    m_sender->answer(QueuedSendOutcome::sent);
    // The run moved on to "b" once "a" was answered. Unreachable ends the run there, so "c" is not
    // tried, "b" stays in place, and a new ten-second wait begins.
    m_sender->answer(QueuedSendOutcome::unreachable);
    EXPECT_EQ(m_sender->sentLabels(), (QStringList{"a", "b"}));
    EXPECT_FALSE(m_queue->isFlushing());
    EXPECT_EQ(m_scheduler->msUntilNext(), 10'000);

    // The next run starts again with "b" and goes on to "c", which was queued during the earlier
    // run. The list empties, so one flushed event follows and no timer is left.
    m_scheduler->advance(10'000);
    m_sender->answer(QueuedSendOutcome::sent);
    m_sender->answer(QueuedSendOutcome::sent);
    EXPECT_EQ(m_sender->sentLabels(), (QStringList{"a", "b", "b", "c"}));
    EXPECT_EQ(events.take(), QStringList{"flushed"});
    EXPECT_FALSE(m_queue->hasRetryTimer());
    EXPECT_EQ(m_scheduler->pendingCount(), 0);
}

TEST_F(OfflineQueueTest, FirstRetryTwoSecondsAfterInitAndAfterASessionChange) {
    // These requests are queued on a queue that is not initialised and is then dropped, which
    // leaves them in the file as if from an earlier run.
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("left over"), 0));
    enqueue(makeRequest(QStringLiteral("ben's"), 1, QStringLiteral("ben@12")));
    waitForSaves();
    m_queue.reset();
    // A new scheduler, so no timer of the first queue can mix with the one being measured.
    m_scheduler = std::make_shared<test::FakeScheduler>();
    m_queue = makeQueue();
    // Set before start(), so the queue sees no change of the flag after it is initialised and the
    // send has to come from the timer.
    m_status.internet().set(true);

    start();
    EXPECT_EQ(m_scheduler->msUntilNext(), 2'000);
    // One millisecond short of the two seconds nothing is sent; the last millisecond sends it.
    // This fixes the delay exactly.
    m_scheduler->advance(1'999);
    EXPECT_TRUE(m_sender->sent.isEmpty());
    m_scheduler->advance(1);
    EXPECT_EQ(m_sender->sentLabels(), QStringList{"left over"});

    // The timer was not left running for ben's request, which was inactive; making the session
    // active starts a two-second wait of its own.
    m_queue->activate(QStringLiteral("ben@12"));
    m_scheduler->advance(1'999);
    EXPECT_EQ(m_sender->sent.size(), 1);
    m_scheduler->advance(1);
    EXPECT_EQ(m_sender->sentLabels(), (QStringList{"left over", "ben's"}));
}

TEST_F(OfflineQueueTest, FlushesOnConnectivityChangesThatLeaveTheDeviceOnline) {
    struct Case {
        const char* name;
        bool internetBefore;
        bool reachableBefore;
        bool internetAfter;
        bool reachableAfter;
        bool flushes;
    };
    // One flag changes in each row. A flush needs that change to leave both flags up; a flag that
    // rises while the other is down starts nothing.
    const Case cases[] = {
        {"internet back", false, true, true, true, true},
        {"server answers again", true, false, true, true, true},
        {"internet back, server still silent", false, false, true, false, false},
        {"server answers, still no internet", false, false, false, true, false},
        {"internet lost", true, true, false, true, false},
        {"server lost", true, true, true, false, false},
    };
    for (const auto& c : cases) {
        m_queue.reset();
        m_status.internet().set(c.internetBefore);
        m_status.serverReachable().set(c.reachableBefore);
        m_sender->sent.clear();
        // Empties the stored list, since rows that do not flush leave their request behind and the
        // next queue would load it.
        ASSERT_TRUE(runTask(m_store->save({})));
        m_queue = makeQueue();
        start();
        enqueue(makeRequest(QString::fromLatin1(c.name), 0));
        m_sender->sent.clear();  // "internet lost" starts online: the 10 s timer has not run
        // With one changing flag per row, setting both values in turn causes a single change, so
        // the order of the two lines has no effect on the result.
        m_status.internet().set(c.internetAfter);
        m_status.serverReachable().set(c.reachableAfter);
        EXPECT_EQ(!m_sender->sent.isEmpty(), c.flushes) << c.name;
        waitForSaves();
    }
}

TEST_F(OfflineQueueTest, OutcomesDropKeepOrRetryAndTheEventsSay) {
    start();
    m_status.internet().set(false);
    for (const char* label : {"retried", "rejected", "after", "unreachable"}) {
        // The length of the list so far gives 0, 1, 2 and 3 seconds, so the requests are queued in
        // the order they are named.
        enqueue(makeRequest(QString::fromLatin1(label), m_queue->items().size()));
    }
    EventLog events(*m_queue);

    // The first retryLater keeps the request, counts an attempt and ends the run. The other three
    // are not tried, so order is kept, and there is no event because nothing was lost or finished.
    m_sender->script = {QueuedSendResult(QueuedSendOutcome::retryLater, QStringLiteral("busy"))};
    m_status.internet().set(true);
    EXPECT_EQ(m_sender->sentLabels(), QStringList{"retried"});
    ASSERT_EQ(m_queue->items().size(), 4);
    EXPECT_EQ(m_queue->items().first().attempts(), 1);
    EXPECT_EQ(storedRequests(), m_queue->items());
    EXPECT_TRUE(events.take().isEmpty());

    m_sender->sent.clear();
    // The second retryLater for the same request uses up its attempts, so it is dropped with a
    // failed event and the run goes on. The rejected one is dropped at once with another. "after"
    // is sent, and the last is unreachable: it is kept, uncounted, and ends the run without a
    // flushed event.
    m_sender->script = {QueuedSendResult(QueuedSendOutcome::retryLater), QueuedSendResult(QueuedSendOutcome::rejected),
                        QueuedSendResult(QueuedSendOutcome::sent), QueuedSendResult(QueuedSendOutcome::unreachable)};
    m_scheduler->advance(10'000);
    EXPECT_EQ(m_sender->sentLabels(), (QStringList{"retried", "rejected", "after", "unreachable"}));
    EXPECT_EQ(events.take(), (QStringList{"failed", "failed"}));
    ASSERT_EQ(labelsOf(m_queue->items()), QStringList{"unreachable"});
    EXPECT_EQ(m_queue->items().first().attempts(), 0);
    EXPECT_EQ(storedRequests(), m_queue->items());

    // The script is used up, so the remaining request is sent. The list is now empty, and that
    // brings the flushed event.
    m_scheduler->advance(10'000);
    EXPECT_EQ(events.take(), QStringList{"flushed"});
    EXPECT_FALSE(m_queue->hasPending());
    flush();
    EXPECT_TRUE(events.take().isEmpty()) << "a flush with nothing to send says nothing";
}

TEST_F(OfflineQueueTest, OutcomeAppliesToTheRequestInFlightWhereverItNowStands) {
    start();
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("in flight"), 10));
    m_sender->holdSends = true;
    m_status.internet().set(true);
    // The request is out with the sender and its place in the list is index 0.
    ASSERT_EQ(m_sender->held.size(), 1u);

    // Queued earlier than the one in flight, so it now stands before it.
    m_status.serverReachable().set(false);
    enqueue(makeRequest(QStringLiteral("earlier"), 5));
    ASSERT_EQ(labelsOf(m_queue->items()), (QStringList{"earlier", "in flight"}));
    // The attempt is counted on the second entry. Going by the index remembered from the start of
    // the send would have charged "earlier", which has not been tried.
    m_sender->answer(QueuedSendOutcome::retryLater);
    EXPECT_EQ(labelsOf(m_queue->items()), (QStringList{"earlier", "in flight"}));
    EXPECT_EQ(m_queue->items().at(0).attempts(), 0);
    EXPECT_EQ(m_queue->items().at(1).attempts(), 1);

    // Raising the flag starts a new run, which begins at the front with "earlier" and holds there.
    m_status.serverReachable().set(true);
    ASSERT_EQ(m_sender->sentLabels().last(), QStringLiteral("earlier"));
    enqueue(makeRequest(QStringLiteral("earliest"), 1));
    // When the answer comes, "earlier" stands at index 1 behind "earliest". It is found by which
    // request it is, not by its place.
    m_sender->answer(QueuedSendOutcome::sent);
    // The request that was sent goes, not the one now at its old place; the run goes on
    // with the first waiting one.
    EXPECT_EQ(labelsOf(m_queue->items()), (QStringList{"earliest", "in flight"}));
    EXPECT_EQ(m_sender->sentLabels().last(), QStringLiteral("earliest"));
    m_sender->answer(QueuedSendOutcome::sent);
    m_sender->answer(QueuedSendOutcome::sent);
    EXPECT_TRUE(m_queue->items().isEmpty());
}

TEST_F(OfflineQueueTest, ErrorsOfARunEndAtTheTimerAndReachAFlushCaller) {
    start();
    m_status.serverReachable().set(false);  // nothing sends until the timer says so
    enqueue(makeRequest(QStringLiteral("cook"), 0));

    // The throw comes out of the send in the middle of a run started by the timer. The run must
    // still clear its flushing state and arm a new timer, or the queue would stand still from then
    // on; the request stays as it was.
    m_sender->throwNext = true;
    m_scheduler->advance(10'000);  // FakeScheduler lets a callback's exception fail the test
    EXPECT_FALSE(m_queue->isFlushing());
    EXPECT_TRUE(m_queue->hasRetryTimer());
    EXPECT_EQ(labelsOf(m_queue->items()), QStringList{"cook"});

    m_sender->throwNext = true;
    m_status.serverReachable().set(true);  // the connectivity handler catches too
    EXPECT_FALSE(m_queue->isFlushing());

    m_sender->throwNext = true;
    // Shared, so the detached coroutine has a place to write that does not depend on this
    // function's frame.
    auto raised = std::make_shared<QString>();
    runDetached(
        [](OfflineRequestQueue* queue, std::shared_ptr<QString> error) -> QCoro::Task<void> {
            try {
                co_await queue->flush();
            } catch (const std::exception& e) {
                *error = QString::fromUtf8(e.what());
            }
        }(m_queue.get(), raised),
        QStringLiteral("test flush"));
    // Read without waiting: the fake sender throws at once, so the flush has ended by the time
    // runDetached returns. A caller that awaits flush() gets the exception itself.
    EXPECT_EQ(*raised, QStringLiteral("sender broke"));
    EXPECT_FALSE(m_queue->isFlushing());

    // The earlier throws were used up one by one, so the timer's next run succeeds.
    m_scheduler->advance(10'000);
    EXPECT_TRUE(m_queue->items().isEmpty());
}

// ---- Over HTTP ----------------------------------------------------------------------

// The default sender through a real APIService to the back office on loopback.
class OfflineQueueOverHttpTest : public OfflineQueueTest {
protected:
    // The server has to listen before its address can go into the environment, and the API service
    // reads that environment. The base SetUp comes last because it builds the queue, which asks
    // for the sender.
    void SetUp() override {
        ASSERT_TRUE(m_backOffice.listen());
        m_preferences->seed("accessToken", QStringLiteral("at-queued"));
        m_environment->load({
            {QStringLiteral("PRODUCTION_URL"), m_backOffice.baseUrl().toString()},
            {QStringLiteral("PRODUCTION_WEBSOCKET_URL"), QStringLiteral("ws://127.0.0.1:1/app")},
            {QStringLiteral("DEVICE_APP"), QStringLiteral("kds-app")},
            {QStringLiteral("DEVICE_TYPE"), QStringLiteral("kitchen")},
        });
        m_api = makeApi();
        // Default answers; a test can add the same path again to have it answered differently.
        for (const char* path : {"ticket-item/mark-as-ready", "ticket/mark-as-cook", "ticket/mark-as-done"}) {
            m_backOffice.routes().add("PUT", QString::fromLatin1(path), [](const backoffice::RecordedRequest&) {
                return backoffice::HttpAnswer::success("{}");
            });
        }
        OfflineQueueTest::SetUp();
    }

    void TearDown() override {
        // Requests over sockets may still be on their way, and the base class destroys the queue,
        // so a run in progress is allowed to end first.
        EXPECT_TRUE(spinUntil([this] { return !m_queue->isFlushing(); }));
        OfflineQueueTest::TearDown();
    }

    std::unique_ptr<APIService> makeApi(qint64 maxBodyBytes = kMaxResponseBodyBytes) {
        APIService::Dependencies dependencies;
        // A scheduler apart from the queue's: moving the queue's time to its next retry does not
        // also move the API service's timers.
        dependencies.scheduler = m_apiScheduler;
        dependencies.environment = m_environment;
        dependencies.preferences = m_preferences;
        dependencies.deviceIdService = [this] { return m_deviceId; };
        // The same status object the queue watches. A request that gets no answer lowers the
        // server flag here, and the queue then holds new requests.
        dependencies.connectionStatus = &m_status;
        dependencies.navigatorContext = [] { return nullptr; };
        dependencies.logOutExpiredSession = [] {};
        dependencies.maxBodyBytes = maxBodyBytes;
        return std::make_unique<APIService>(std::move(dependencies));
    }

    // Both lookups are made when called, not when the sender is built. A test may therefore
    // replace m_api after SetUp, as the one with a body limit does, and the queue uses the new
    // one.
    std::shared_ptr<QueuedRequestSender> sender() override {
        return std::make_shared<HttpQueuedRequestSender>(
            [this]() -> APIService& { return *m_api; },
            [this]() -> SharedPreferencesService& { return *m_preferences; });
    }

    // The paths and bodies the back office received, in arrival order.
    QStringList received() const {
        // Each entry is method, path and body with a space between, such as PUT
        // ticket/mark-as-cook {"ticket_item_id_":[10]}.
        QStringList calls;
        for (const auto& request : m_backOffice.requests()) {
            calls.append(QString::fromLatin1(request.method) + u' ' + request.path + u' '
                         + QString::fromUtf8(request.body));
        }
        return calls;
    }

    backoffice::BackOffice m_backOffice;
    std::shared_ptr<test::FakeScheduler> m_apiScheduler = std::make_shared<test::FakeScheduler>();
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
    std::shared_ptr<AppEnvironment> m_environment = std::make_shared<AppEnvironment>();
    std::shared_ptr<DeviceIdService> m_deviceId =
        std::make_shared<test::FixedDeviceIdService>(m_preferences, QStringLiteral("device-1"));
    std::unique_ptr<APIService> m_api;
};

TEST_F(OfflineQueueOverHttpTest, FlushSendsInQueuedOrderWithTheTokenOfSendingTime) {
    start();
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("third"), 30));
    enqueue(makeRequest(QStringLiteral("first"), 10, std::nullopt, QStringLiteral("ticket/mark-as-cook")));
    enqueue(makeRequest(QStringLiteral("second"), 20, std::nullopt, QStringLiteral("ticket/mark-as-done")));
    EventLog events(*m_queue);
    // The token changes after the requests were queued. The header checked below shows that it is
    // looked up when sending, so a request that waited does not go out with the old one.
    ASSERT_TRUE(runTask(m_preferences->setValue("accessToken", QStringLiteral("at-refreshed"))));

    m_status.internet().set(true);
    // Real sockets need the event loop, so the result is waited for. Both conditions matter: the
    // list can be empty just before the run has finished and raised its event.
    ASSERT_TRUE(spinUntil([this] { return !m_queue->hasPending() && !m_queue->isFlushing(); }));
    EXPECT_EQ(received(), (QStringList{
                              "PUT ticket/mark-as-cook {\"ticket_item_id_\":[10]}",
                              "PUT ticket/mark-as-done {\"ticket_item_id_\":[20]}",
                              "PUT ticket-item/mark-as-ready {\"ticket_item_id_\":[30]}",
                          }));
    for (const auto& request : m_backOffice.requests()) {
        EXPECT_EQ(request.header("authorization"), QByteArray("Bearer at-refreshed"));
    }
    EXPECT_EQ(events.take(), QStringList{"flushed"});
    EXPECT_EQ(storedRequests(), QList<QueuedRequest>());
}

TEST_F(OfflineQueueOverHttpTest, ServerFailuresDropOrKeepRequests) {
    // A refusal in the error envelope; an error status; then success.
    m_backOffice.routes().add("PUT", QStringLiteral("ticket/mark-as-cook"), [](const backoffice::RecordedRequest&) {
        // Status 200 with an error in the envelope counts as a refusal: the request is dropped at
        // once, without a second try.
        return backoffice::HttpAnswer::error(200, QStringLiteral("Ticket already closed"));
    });
    m_backOffice.routes().add("PUT", QStringLiteral("ticket/mark-as-done"), [](const backoffice::RecordedRequest&) {
        // An error status counts as a failure that may pass: kept once with an attempt counted,
        // dropped at the second.
        return backoffice::HttpAnswer::error(500, QStringLiteral("Try again"));
    });
    start();
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("cook"), 1, std::nullopt, QStringLiteral("ticket/mark-as-cook")));
    enqueue(makeRequest(QStringLiteral("done"), 2, std::nullopt, QStringLiteral("ticket/mark-as-done")));
    enqueue(makeRequest(QStringLiteral("ready"), 3));
    EventLog events(*m_queue);

    m_status.internet().set(true);
    // Two requests arrive: "cook" is dropped and the run goes on, then "done" fails and ends it,
    // so "ready" is not sent yet.
    ASSERT_TRUE(spinUntil([this] { return m_backOffice.requests().size() == 2 && !m_queue->isFlushing(); }));
    EXPECT_EQ(events.take(), QStringList{"failed"});
    ASSERT_EQ(labelsOf(m_queue->items()), (QStringList{"done", "ready"}));
    EXPECT_EQ(m_queue->items().first().attempts(), 1);
    EXPECT_EQ(storedRequests(), m_queue->items());

    // The second run sends two more, which makes four: "done" fails for the second time and is
    // dropped, then "ready" succeeds. The flushed event comes although a request was given up in
    // the same run.
    m_scheduler->advance(10'000);
    ASSERT_TRUE(spinUntil([this] { return !m_queue->hasPending() && !m_queue->isFlushing(); }));
    EXPECT_EQ(m_backOffice.requests().size(), 4);
    EXPECT_EQ(events.take(), (QStringList{"failed", "flushed"}));

    // No answer at all: kept as it is, and the server flag drops with it. (The network
    // layer itself repeats a request once when the connection closes under it.)
    m_backOffice.clearRequests();
    // Two dropped connections cover the first try and the network layer's own repeat; with one,
    // the repeat could get through and the request would count as sent.
    m_backOffice.script("PUT", QStringLiteral("ticket-item/mark-as-ready"),
                        backoffice::FaultScript::dropConnection().take(2));
    enqueue(makeRequest(QStringLiteral("later"), 4));
    flush();
    // Measured instead of fixed, since the number depends on whether that repeat happened. The
    // check after recovery adds one to it.
    const auto dropped = m_backOffice.requests().size();
    EXPECT_GE(dropped, 1);
    ASSERT_EQ(labelsOf(m_queue->items()), QStringList{"later"});
    EXPECT_EQ(m_queue->items().first().attempts(), 0);
    EXPECT_FALSE(m_status.isServerReachable());
    EXPECT_TRUE(m_queue->shouldHold());

    // Another request gets through: the flag rises and the queue flushes at once.
    m_status.serverReachable().set(true);
    // No time is moved on either scheduler; the rising flag alone brings the send.
    ASSERT_TRUE(spinUntil([this] { return !m_queue->hasPending() && !m_queue->isFlushing(); }));
    EXPECT_EQ(m_backOffice.requests().size(), dropped + 1);
    EXPECT_EQ(events.take(), QStringList{"flushed"});
}

// A server written from a thread of its own that floods, resets mid-body or announces a
// billion bytes and sends none: the flush fails as the HTTP client fails such an answer, and
// no queued change is lost or taken for sent. (An answer with a status counts as an attempt,
// as every server error does; a second one gives the change up by the queue's own rule.)
struct FedAnswer {
    // Becomes part of the test's name, so it must consist of letters, digits or underscores.
    const char* name;
    test::FeederAnswer answer;
    // The server answered (a status came), so the request counts an attempt; else the server
    // is unreachable and the attempt is not counted.
    bool answered;
};

class OfflineQueueFedTest : public OfflineQueueOverHttpTest, public ::testing::WithParamInterface<FedAnswer> {};

// Ends after a complete header line, so a case can append its own Content-Length.
const QByteArray kFedHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

// The first case has no length and goes on in chunks. The second promises 1000 bytes, writes 100
// and resets, which counts as unreachable in spite of the status line. The third announces a body
// that does not come.
INSTANTIATE_TEST_SUITE_P(
    Answers, OfflineQueueFedTest,
    ::testing::Values(
        FedAnswer{"aBodyWithoutEnd", test::FeederAnswer().withHead(kFedHead).inChunks(), true},
        FedAnswer{"aResetMidBody",
                  test::FeederAnswer()
                      .withHead(kFedHead + "Content-Length: 1000\r\n")
                      .withBytes(QByteArray(100, ' '))
                      .resetAfterBodyWritten(),
                  false},
        FedAnswer{"aBillionBytesAnnouncedAndNoneSent",
                  test::FeederAnswer().withHead(kFedHead + "Content-Length: 1000000000\r\n").withBytes(QByteArray()),
                  true}),
    [](const ::testing::TestParamInfo<FedAnswer>& info) { return std::string(info.param.name); });

TEST_P(OfflineQueueFedTest, AServerThatFloodsBreaksOffOrStallsLosesNoQueuedChange) {
    // The API service is built with this limit of 4 MiB for a response body, small enough that an
    // endless one reaches it quickly.
    constexpr qint64 kLimit = 4 * 1024 * 1024;
    test::HttpFeeder feeder(GetParam().answer);
    ASSERT_TRUE(feeder.start());
    m_environment->load({
        {QStringLiteral("PRODUCTION_URL"), feeder.baseUrl()},
        {QStringLiteral("PRODUCTION_WEBSOCKET_URL"), QStringLiteral("ws://127.0.0.1:1/app")},
    });
    // Replaced after the environment names the feeder's address; the queue's sender picks up the
    // new service at its next send.
    m_api = makeApi(kLimit);
    start();
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("first"), 1));
    enqueue(makeRequest(QStringLiteral("second"), 2, std::nullopt, QStringLiteral("ticket/mark-as-done")));
    const qint64 before = test::residentBytes();

    // Back online: the queue flushes by itself.
    m_status.internet().set(true);
    // A connection is required as well, because a queue that has not begun to flush would satisfy
    // the second condition alone.
    ASSERT_TRUE(spinUntil([&] { return feeder.connections() >= 1 && !m_queue->isFlushing(); }));

    EXPECT_EQ(labelsOf(m_queue->items()), (QStringList{"first", "second"}));
    // The file agrees with memory, attempts included, so a restart at this point would carry on
    // with the same state.
    EXPECT_EQ(storedRequests(), m_queue->items());
    // The first request holds up the one after it, which is not sent.
    EXPECT_EQ(m_queue->items().first().attempts(), GetParam().answered ? 1 : 0);
    EXPECT_EQ(m_queue->items().last().attempts(), 0);
    EXPECT_EQ(m_status.isServerReachable(), GetParam().answered);
    // Skipped where resident memory does not tell what the process keeps. Elsewhere growth must
    // stay under three limits plus 16 MiB, which is 28 MiB, so an endless answer cannot have been
    // collected whole.
    if (test::residentMemoryTellsWhatIsKept()) {
        EXPECT_LT(test::residentBytes() - before, 3 * kLimit + 16 * 1024 * 1024);
    }
}

TEST_F(OfflineQueueOverHttpTest, RequestsGoOnlyUnderTheConfiguredAddressAndTheOthersStillDo) {
    backoffice::BackOffice elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    const QString away = elsewhere.baseUrl().resolved(QUrl(QStringLiteral("ticket-item/mark-as-ready"))).toString();
    // Cuts the scheme off the full address and leaves //host:port/path, a form that would still
    // name another server when resolved.
    const QString awayWithoutScheme = away.mid(away.indexOf(QLatin1String("//")));
    // Each of these, joined under the address and resolved by the server, names a path
    // outside it, here the one route that would take it.
    const QStringList outside = {
        away,
        awayWithoutScheme,
        QStringLiteral("../../ticket-item/mark-as-ready"),
        QStringLiteral("/../ticket-item/mark-as-ready"),
        QStringLiteral("%2e%2e/%2e%2e/ticket-item/mark-as-ready"),
        QStringLiteral("ticket/%2E%2e/ticket-item/mark-as-ready"),
        QStringLiteral("ticket/.%2E/ticket-item/mark-as-ready"),
        QStringLiteral("./ticket-item/mark-as-ready"),
        QStringLiteral("ticket/%2e/../ticket-item/mark-as-ready"),
        QStringLiteral("ticket\\..\\ticket-item/mark-as-ready"),
    };
    start();
    m_status.internet().set(false);
    enqueue(makeRequest(QStringLiteral("first"), 1));
    // Dated after the planted records, which are placed between the two honest ones, so dropping
    // those must leave both neighbours and their order intact.
    enqueue(makeRequest(QStringLiteral("last"), 4));
    const QList<QueuedRequest> honest = m_queue->items();

    // Records planted in the data folder between two runs.
    JsonWriter writer;
    writer.startArray();
    honest.at(0).writeMap(writer);
    for (const QString& endpoint : outside) {
        // Writing a record does not check the endpoint, so it can go into the file; the check is
        // made when the record is read, and again before sending.
        makeRequest(QStringLiteral("planted"), 2, std::nullopt, endpoint).writeMap(writer);
    }
    honest.at(1).writeMap(writer);
    writer.endArray();
    // A save of the queue still under way could otherwise overwrite the planted list.
    waitForSaves();
    ASSERT_TRUE(runTask(m_hive->putValueByKey(QString::fromLatin1(kQueueBox), QStringLiteral("pending"),
                                              BoxList(writer.toByteArray()))));
    {
        // Captures the log around the restart alone, so the count below comes from loading the
        // stored list.
        const test::LogCapture log;
        restart();
        EXPECT_EQ(m_queue->items(), honest);
        // Each one dropped is told.
        EXPECT_EQ(log.count(QStringLiteral("outside the server's address and is not read")), outside.size());
    }

    // One made in this run is not sent either, and holds up nothing.
    m_status.internet().set(false);
    for (const QString& endpoint : outside) {
        // The queue accepts these into its list, so they are waiting when the flush reaches them;
        // the refusal comes at that point.
        enqueue(makeRequest(QStringLiteral("made here"), 5, std::nullopt, endpoint));
    }
    EventLog events(*m_queue);
    m_status.internet().set(true);
    // The list has to empty completely, so the requests that are not sent must also leave it and
    // not stop the run.
    ASSERT_TRUE(spinUntil([this] { return !m_queue->hasPending() && !m_queue->isFlushing(); }));
    EXPECT_EQ(received(), (QStringList{
                              "PUT ticket-item/mark-as-ready {\"ticket_item_id_\":[1]}",
                              "PUT ticket-item/mark-as-ready {\"ticket_item_id_\":[4]}",
                          }));
    // The second server has no part in the configuration; a request arriving there would mean that
    // an endpoint had replaced the address.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    // Leaving out the endpoints outside the address raises no failed event; the run ends with the
    // one flushed event.
    EXPECT_EQ(events.take(), QStringList{"flushed"});
    EXPECT_EQ(storedRequests(), QList<QueuedRequest>());
}

}  // namespace
}  // namespace kds
