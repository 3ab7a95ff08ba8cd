/*
 * Drives the error report service with a fake clock and a client that records what it is handed,
 * so each test reads the outcome from the client's list of reports. Fixture builds both before the
 * service and runs a capture to its end before the test looks. Tests that need a held lookup, a
 * late client or the shared instance set up their own service. The throttle tests move time by
 * hand and count reports, while the content tests read tags by position: area, device, branch.
 */
#include "core/services/error_report_service.h"

#include "core/errors/exceptions.h"

#include "support/fake_clock.h"
#include "support/gate.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kds {

// GoogleTest finds this through the argument's namespace, so it stays outside the unnamed
// namespace below. A failed tag comparison then prints text such as area=realtime.
inline void PrintTo(const ReportTag& tag, std::ostream* out) {
    *out << tag.key.toStdString() << '=' << tag.value.toStdString();
}

namespace {

using test::FakeClock;
using test::Gate;
using test::runTask;

// Records what the service hands over; can hold the hand-over open or fail it.
class RecordingClient final : public ErrorReportClient {
public:
    QCoro::Task<void> capture(ErrorReport report) override {
        // Recorded before the call can wait or throw, so a send that fails still shows up in
        // reports and the tests can count attempts.
        reports.push_back(std::move(report));
        if (holdOpen) {
            co_await release.wait();
        }
        if (fail) {
            throw std::runtime_error("send failed");
        }
    }

    // One entry for each report, in order of arrival. A fingerprint with a single part reads as
    // the bare reason; a second part would show up after a '|' and break the comparison.
    [[nodiscard]] QStringList reasons() const {
        QStringList result;
        for (const ErrorReport& report : reports) {
            result.append(report.fingerprint.join(QLatin1Char('|')));
        }
        return result;
    }

    std::vector<ErrorReport> reports;
    bool fail = false;
    bool holdOpen = false;
    Gate<void> release;
};

// The id is taken by value so that it lives in the coroutine frame; a reference to a caller's
// temporary could dangle once the task is awaited.
QCoro::Task<QString> givenId(QString id) {
    co_return id;
}

QCoro::Task<QString> failingId() {
    throw std::runtime_error("identifier store unavailable");
    // Never reached, but it makes the function a coroutine: the exception is then kept in the task
    // and rethrown when it is awaited, not at the call.
    co_return QString();
}

// Suspends until the test opens the gate with an id. The gate is held by pointer and must outlive
// the task.
QCoro::Task<QString> heldId(Gate<QString>* gate) {
    auto id = co_await gate->wait();
    co_return id;
}

struct Fixture {
    Fixture() : service(clock, client) {}

    // Runs the capture to its end, so the caller can look at the client right after. The error is
    // the same each time; what tells reports apart for the throttle is the reason.
    void report(const QString& reason, const ErrorReportExtra& extra = {}) {
        runTask(service.captureAndWait(ReportedError::stateError(QStringLiteral("fault")), reason, {}, extra));
    }

    // Members are initialised in this order, so clock and client must stay above the service that
    // is built from them.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    ErrorReportService service;
};

TEST(ErrorReportThrottle, SendsEachReasonAtMostOnceEveryFiveMinutes) {
    struct Step {
        qint64 atMs;  // since the first report
        const char* reason;
        bool sent;
    };
    // The limit is inclusive: 299'999 ms after a send is too early, 300'000 is enough. Each reason
    // counts from its own last send, so the one sent at 1'000 is still blocked at 300'500 and free
    // at 301'000. Blocked reports do not prolong the wait, or the one at 299'999 would hold back
    // the one at 300'000.
    const std::vector<Step> steps = {
        {0, "ws-ticket-parse", true},
        {0, "ws-ticket-parse", false},          // back to back
        {1'000, "ticket-parse-skipped", true},  // another reason is not held back
        {299'000, "ws-ticket-parse", false},
        {299'999, "ws-ticket-parse", false},
        {300'000, "ws-ticket-parse", true},
        {300'500, "ticket-parse-skipped", false},
        {301'000, "ticket-parse-skipped", true},
        {599'999, "ws-ticket-parse", false},
        {900'000, "ws-ticket-parse", true},
    };
    Fixture f;
    qint64 nowMs = 0;
    for (const Step& step : steps) {
        // Steps hold absolute times while the clock moves by differences: going from 1'000 to
        // 299'000 advances it by 298'000. The steps must therefore stay in ascending order.
        f.clock->advance(step.atMs - nowMs);
        nowMs = step.atMs;
        const auto before = f.client->reports.size();
        f.report(QString::fromLatin1(step.reason));
        EXPECT_EQ(f.client->reports.size() - before, step.sent ? 1U : 0U)
            << step.reason << " at " << step.atMs << " ms";
    }
}

TEST(ErrorReportThrottle, AFailedOrUndeliverableReportStillBlocksItsReason) {
    Fixture f;
    f.client->fail = true;
    f.report("ws-downtime-stale");  // the failure does not reach the caller
    f.clock->advance(10'000);
    f.report("ws-downtime-stale");
    EXPECT_EQ(f.client->reasons(), QStringList{"ws-downtime-stale"});

    // Without a client nothing is sent, but the attempt counts all the same.
    ErrorReportService unstarted(f.clock);
    // The second service shares the clock, which already stands at 10 s; that does not matter, as
    // the wait counts from this attempt.
    runTask(unstarted.captureAndWait(ReportedError::stateError("x"), "ws-frame-decode"));
    unstarted.setClient(f.client);
    f.clock->advance(299'000);
    // Still blocked 299 s after the attempt that had no client. One second later the reason is
    // free, and the client records that report before failing it.
    runTask(unstarted.captureAndWait(ReportedError::stateError("x"), "ws-frame-decode"));
    f.clock->advance(1'000);
    runTask(unstarted.captureAndWait(ReportedError::stateError("x"), "ws-frame-decode"));
    EXPECT_EQ(f.client->reasons(), (QStringList{"ws-downtime-stale", "ws-frame-decode"}));
}

TEST(ErrorReportThrottle, FollowsElapsedTimeNotTheWallClock) {
    Fixture f;
    f.report("ws-frame-decode");
    // Someone sets the clock back an hour: the reason is free again after five minutes all the same.
    f.clock->set(f.clock->now().addSecs(-3600));
    // By the wall clock the second report now comes 55 minutes before the first: an hour back,
    // five minutes on. A throttle comparing wall times would hold it back.
    f.clock->advance(300'000);
    f.report("ws-frame-decode");
    EXPECT_EQ(f.client->reports.size(), 2U);
}

TEST(ErrorReportThrottle, BackToBackReportsWhileTheFirstStillWaitsSendOnce) {
    Gate<QString> idLookup;
    auto clock = std::make_shared<FakeClock>();
    auto client = std::make_shared<RecordingClient>();
    // The lookup refers to the local gate, which is declared first so that it outlives the
    // service.
    ErrorReportService service(clock, client, {[&idLookup] { return heldId(&idLookup); }, {}});

    // Neither call waits for its report. The first stops in the device id lookup, before the
    // client is reached.
    service.capture(ReportedError::stateError("a"), "ws-live-unconfirmed");
    service.capture(ReportedError::stateError("b"), "ws-live-unconfirmed");
    // A single waiter means the second report was dropped before its own lookup, so a reason has
    // to be marked as used before the first suspension, not after the send.
    EXPECT_EQ(idLookup.waiting(), 1);
    idLookup.open(QStringLiteral("dev"));
    EXPECT_EQ(client->reasons(), QStringList{"ws-live-unconfirmed"});
}

TEST(ErrorReportContent, CarriesFingerprintTagsErrorAndContext) {
    Fixture f;
    // The blanks and the line break around the id must be gone in the tag expected below.
    f.service.setOrigin({[] { return givenId(QStringLiteral("  device-42\n")); },
                         [] { return std::optional<QString>(QStringLiteral("branch-7")); }});
    // A null value, a list and a number, which must all reach the client unchanged, the null entry
    // included.
    const ErrorReportExtra extra = {
        {"ticket_id", QVariant()},
        {"ticket_keys", QStringList{"id", "TicketItem_"}},
        {"ticket_count", 3},
    };
    runTask(f.service.captureAndWait(ReportedError::from(std::make_exception_ptr(ServerException("bad ticket"))),
                                     "ticket-parse-skipped", "#0 parse\n#1 fetch", extra));
    f.report("ws-ticket-parse", {});

    ASSERT_EQ(f.client->reports.size(), 2U);
    const ErrorReport& first = f.client->reports[0];
    // The app's own exception is named without its namespace, unlike std::runtime_error in the
    // background thread test.
    EXPECT_EQ(first.error, (ReportedError{"ServerException", "bad ticket"}));
    EXPECT_EQ(first.stackTrace, "#0 parse\n#1 fetch");
    EXPECT_EQ(first.fingerprint, QStringList{"ticket-parse-skipped"});
    EXPECT_EQ(first.tags,
              (QList<ReportTag>{{"area", "realtime"}, {"device_id", "device-42"}, {"branch_id", "branch-7"}}));
    EXPECT_EQ(first.reportContext, extra);
    // Nothing of the first report's context may carry over into the next one.
    EXPECT_TRUE(f.client->reports[1].reportContext.isEmpty());
}

TEST(ErrorReportContent, NamesAnOriginItCannotFindUnknown) {
    struct Case {
        const char* name;
        ErrorReportOrigin origin;
    };
    // The two failing lookups fail differently: the device one when its task is awaited, the
    // branch one directly in the call. Both must end as "unknown" without losing the report.
    const std::vector<Case> cases = {
        {"no lookups given", {}},
        {"signed out", {[] { return givenId("dev-1"); }, [] { return std::optional<QString>(); }}},
        {"lookups fail",
         {[] { return failingId(); },
          []() -> std::optional<QString> { throw std::runtime_error("no session holder"); }}},
        {"empty texts", {[] { return givenId("  "); }, [] { return std::optional<QString>(QString()); }}},
    };
    for (const Case& c : cases) {
        // A new service for each case, so the repeated reason is not throttled and no device id is
        // remembered from the case before.
        Fixture f;
        f.service.setOrigin(c.origin);
        f.report("ws-subscribe-never-confirmed");
        ASSERT_EQ(f.client->reports.size(), 1U) << c.name;
        const QList<ReportTag>& tags = f.client->reports[0].tags;
        ASSERT_EQ(tags.size(), 3) << c.name;
        EXPECT_EQ(tags[0], (ReportTag{"area", "realtime"})) << c.name;
        EXPECT_EQ(tags[2], (ReportTag{"branch_id", "unknown"})) << c.name;
        // Compared as text, since comparing the bare pointers would not be reliable. The
        // signed-out case is the one that does find a device id.
        if (std::string_view(c.name) != "signed out") {
            EXPECT_EQ(tags[1], (ReportTag{"device_id", "unknown"})) << c.name;
        }
    }
}

TEST(ErrorReportContent, KeepsTheDeviceIdOnceFoundAndAsksForTheBranchEveryTime) {
    int idCalls = 0;
    std::optional<QString> branch = QStringLiteral("b1");
    Fixture f;
    f.service.setOrigin({[&idCalls] {
                             ++idCalls;
                             return idCalls == 1 ? failingId() : givenId("dev-9");
                         },
                         [&branch] { return branch; }});
    // Three different reasons, so the throttle lets all of them through without moving the clock.
    f.report("r1");
    f.report("r2");
    // From here the branch lookup finds nothing: a remembered branch would still show b1 in the
    // third report.
    branch.reset();
    f.report("r3");

    ASSERT_EQ(f.client->reports.size(), 3U);
    EXPECT_EQ(idCalls, 2);  // failed once, found once, then kept
    EXPECT_EQ(f.client->reports[0].tags[1].value, "unknown");
    EXPECT_EQ(f.client->reports[1].tags[1].value, "dev-9");
    EXPECT_EQ(f.client->reports[2].tags[1].value, "dev-9");
    EXPECT_EQ(f.client->reports[1].tags[2].value, "b1");
    EXPECT_EQ(f.client->reports[2].tags[2].value, "unknown");
}

TEST(ErrorReportService, AReportFromABackgroundThreadIsSentOnTheServiceThread) {
    Fixture f;
    std::unique_ptr<QThread> worker(QThread::create([&f] {
        f.service.capture(std::make_exception_ptr(std::runtime_error("bad payload")), "ticket-item-parse-skipped");
    }));
    worker->start();
    // Joining the worker makes sure the report has been handed over before the check, so an empty
    // list means it is queued, not late.
    worker->wait();
    EXPECT_TRUE(f.client->reports.empty());  // handed over, not run on the worker
    test::processPostedEvents();
    ASSERT_EQ(f.client->reports.size(), 1U);
    EXPECT_EQ(f.client->reports[0].error, (ReportedError{"std::runtime_error", "bad payload"}));
}

TEST(ErrorReportService, CatchAllPointsReportThroughTheSharedService) {
    auto client = std::make_shared<RecordingClient>();
    ErrorReportService::shared().setClient(client);
    captureException("uncaught-slot-error", "index out of range", {{"slot", "onKitchenData"}});
    // The shared service outlives this test, so the client is taken out again and later reports do
    // not land in it.
    ErrorReportService::shared().setClient({});

    ASSERT_EQ(client->reports.size(), 1U);
    EXPECT_EQ(client->reports[0].error, (ReportedError{"UncaughtException", "index out of range"}));
    EXPECT_EQ(client->reports[0].fingerprint, QStringList{"uncaught-slot-error"});
    EXPECT_EQ(client->reports[0].reportContext, (ErrorReportExtra{{"slot", "onKitchenData"}}));
}

}  // namespace
}  // namespace kds
