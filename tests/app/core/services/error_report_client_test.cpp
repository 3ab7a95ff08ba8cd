/*
 * Follows error reports from the address text to the bytes a server receives: reading the target,
 * building the three-line envelope and delivering it over real loopback HTTP. Delivery cases take
 * a client from ClientFixture, point it at a server in the same thread, run capture() and then
 * look at the recorded requests. Nothing arrives unless the event loop runs, which runTask and
 * waitUntil see to. Time-outs hang on the fake scheduler instead, so they fire only when a test
 * advances it.
 */
#include "core/services/error_report_client.h"
#include "core/services/error_report_service.h"

#include "core/json/json.h"

#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/http_feeder.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kds {
namespace {

using test::FakeClock;
using test::FakeScheduler;
using test::runTask;

// A one-route HTTP server on the loopback interface: reads whole requests and answers each
// with the configured status, or not at all.
class LoopbackServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    LoopbackServer() {
        // The handler captures this, so the object must stay where it was built; the QTcpServer
        // member already rules out copying and moving it.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
        // With no port given the system picks a free one, so several servers can run side by side;
        // port() tells which it was.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    }

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString url(const QString& userAndPath) const {
        return QStringLiteral("http://%1").arg(userAndPath.arg(port()));
    }

    int status = 200;
    // When false, the request is still recorded but its connection stays open without a reply, as
    // with a server that hangs.
    bool answer = true;
    // Where the first request is sent on to (307), if anywhere.
    QByteArray redirectFirstTo;
    std::vector<Request> requests;

private:
    void accept() {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // The socket is also the context object, so the handler is disconnected when the
            // socket goes.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket) {
        // TCP may hand over a request in pieces, so the bytes gather here per socket, and each
        // arrival checks again whether the request is whole.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // Splitting at the line feed leaves a carriage return at the end, which trimmed() removes.
        // value() gives an empty array for a missing part, so a malformed request line cannot
        // index out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
        }
        // A missing header reads as 0, so a request without a body is complete at the blank line.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The 4 is the blank-line marker itself. With headerEnd at 100 and a length of 50, the
        // request is whole from 154 bytes on.
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        // buffer refers into this hash and is gone after the removal, so the body has to be copied
        // out before it.
        m_buffers.remove(socket);
        requests.push_back(std::move(request));
        // The request was just added, so a size of 1 means it is the first. The one that follows a
        // redirect gets the ordinary answer, which keeps a redirect to this same server from
        // looping.
        if (requests.size() == 1 && !redirectFirstTo.isEmpty()) {
            socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + redirectFirstTo
                          + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the pending bytes are written, so the reply is not cut off.
            socket->disconnectFromHost();
        } else if (answer) {
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status)
                          + " Status\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Spins the event loop until done() holds; the limit only stops a hung test.
bool waitUntil(const std::function<bool()>& done, int guardMs = 5000) {
    // Measures real time, since sockets do not follow the fake clock.
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < guardMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asked once more, so a condition met during the last pass still counts.
    return done();
}

// Every message of the process while it lives, debug included.
class CapturedLog {
public:
    CapturedLog() {
        // Messages of a disabled category never reach a handler, so debug output has to be
        // switched on first.
        QLoggingCategory::setFilterRules(QStringLiteral("kds.errorreport.debug=true"));
        // The list is shared by all instances and outlives them, so lines of an earlier test are
        // dropped here.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&CapturedLog::handle);
    }
    ~CapturedLog() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    [[nodiscard]] static const QStringList& lines() { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }

    // Static because Qt takes a plain function as its handler, with no room for an object. Two
    // instances alive at once would therefore mix their lines.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

struct Envelope {
    JsonDocument header;
    JsonDocument item;
    JsonDocument event;
    // The raw bytes are kept beside the parsed form, because the length and the exact JSON of the
    // context are checked against them.
    QByteArray eventText;
};

// The three lines of an envelope, each parsed; fails the test when the shape is wrong.
std::optional<Envelope> readEnvelope(const QByteArray& body) {
    QList<QByteArray> lines = body.split('\n');
    // A line feed after the event is allowed: "a\nb\nc\n" splits into four parts, and the empty
    // last one is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    EXPECT_EQ(lines.size(), 3) << body.toStdString();
    // EXPECT only records a failure and carries on, so this return is what keeps the indexing
    // below in range.
    if (lines.size() != 3) {
        return std::nullopt;
    }
    auto header = parseJson(QByteArrayView(lines[0]));
    auto item = parseJson(QByteArrayView(lines[1]));
    auto event = parseJson(QByteArrayView(lines[2]));
    EXPECT_TRUE(header && item && event) << body.toStdString();
    if (!header || !item || !event) {
        return std::nullopt;
    }
    return Envelope{std::move(*header), std::move(*item), std::move(*event), lines[2]};
}

QStringList keysOf(const JsonValue& value) {
    QStringList keys;
    // Keys come in document order, so comparing the list also checks the order. A value that is
    // not an object gives an empty list.
    if (const auto object = asObject(value)) {
        for (const auto member : *object) {
            keys.append(toQString(member.key));
        }
    }
    return keys;
}

// The text is taken by value, so it lives in the coroutine's frame and not with the caller.
QCoro::Task<QString> deviceIdOf(QString id) {
    co_return id;
}

ErrorReport sampleReport(ErrorReportExtra context = {}) {
    ErrorReport report;
    // The quotes in the message make sure the event's text is escaped; unescaped, the event line
    // would not parse.
    report.error = {QStringLiteral("ServerException"), QStringLiteral("ticket \"7\" unreadable")};
    report.fingerprint = {QStringLiteral("ticket-parse-skipped")};
    report.tags = {{"area", "realtime"}, {"device_id", "dev-1"}, {"branch_id", "b-2"}};
    report.reportContext = std::move(context);
    return report;
}

TEST(ErrorReportTarget, ReadsProjectAddressesAndTakesOthersAsGiven) {
    struct Case {
        const char* address;
        std::optional<ErrorReportTarget> expected;
    };
    // A user name in the address is the key, and the last path part is then the project:
    // "/errors/5" turns into "/errors/api/5/envelope/". Without a key the address is used
    // unchanged and the key stays empty. Surrounding blanks and the case of the scheme do not
    // matter. A password without a user name gives no target at all.
    const std::vector<Case> cases = {
        {"https://abc123@reports.example.com/42",
         ErrorReportTarget{QUrl("https://reports.example.com/api/42/envelope/"), "abc123"}},
        {"  http://k3y@127.0.0.1:9000/7\n", ErrorReportTarget{QUrl("http://127.0.0.1:9000/api/7/envelope/"), "k3y"}},
        {"HTTPS://key@host.example/errors/5",
         ErrorReportTarget{QUrl("https://host.example/errors/api/5/envelope/"), "key"}},
        {"http://127.0.0.1:9000/collect?app=kds", ErrorReportTarget{QUrl("http://127.0.0.1:9000/collect?app=kds"), ""}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"reports.example.com/42", std::nullopt},
        {"ftp://key@files.example/3", std::nullopt},
        {"https://key@reports.example.com/", std::nullopt},  // a key but no project
        {"https://:secret@reports.example.com/4", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorReportTarget::fromAddress(QString::fromLatin1(c.address)), c.expected) << c.address;
    }
}

TEST(ErrorReportEnvelope, HasAHeaderAnItemHeaderAndTheEvent) {
    // One entry for each kind of value the context has to carry, null and mixed lists included.
    // Text "42" stands next to number 43, so a conversion that loses the type shows.
    const ErrorReportExtra context = {
        {"wrapper_keys", QStringList{"ordinal", "42"}},
        {"ticket_count", 2},
        {"ticket_id", QVariant()},
        {"has_been_live", true},
        {"downtime_seconds", 12.5},
        {"ticket_ids", QVariantList{"42", 43}},
        {"channel", "private-kitchen"},
    };
    ErrorReport report = sampleReport(context);
    report.stackTrace = QStringLiteral("#0 OrderMapper::parseOrders\n#1 onKitchenData");
    const QString eventId = HttpErrorReportClient::newEventId();
    const QByteArray body =
        HttpErrorReportClient::envelope(report, eventId, DateTime::utc(2024, 5, 6, 7, 8, 9, 10'000));

    const auto envelope = readEnvelope(body);
    ASSERT_TRUE(envelope);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(eventId).hasMatch()) << eventId.toStdString();
    EXPECT_EQ(readText(envelope->header.root(), "event_id"), eventId);
    EXPECT_EQ(readText(envelope->header.root(), "sent_at"), "2024-05-06T07:08:09.010Z");
    EXPECT_EQ(readText(envelope->item.root(), "type"), "event");
    // The length counts the bytes of the event line without its line feed, so it has to be taken
    // from the encoded text, not from the characters.
    EXPECT_EQ(readInt(envelope->item.root(), "length"), envelope->eventText.size());

    const JsonValue event = envelope->event.root();
    EXPECT_EQ(keysOf(event), (QStringList{"event_id", "timestamp", "level", "platform", "exception", "tags", "contexts",
                                          "fingerprint", "extra"}));
    EXPECT_EQ(readText(event, "event_id"), eventId);
    EXPECT_EQ(readText(event, "timestamp"), "2024-05-06T07:08:09.010Z");
    EXPECT_EQ(readText(event, "level"), "error");
    EXPECT_EQ(readText(event, "platform"), "native");
    const JsonValue exception = *jsonField(*jsonField(event, "exception"), "values");
    EXPECT_EQ(jsonTextForm(exception), "[{type: ServerException, value: ticket \"7\" unreadable}]");
    EXPECT_EQ(jsonTextForm(*jsonField(event, "tags")), "{area: realtime, device_id: dev-1, branch_id: b-2}");
    const JsonValue contexts = *jsonField(event, "contexts");
    EXPECT_EQ(keysOf(contexts), QStringList{"report"});
    // jsonTextForm leaves out the quotes, so "42" and 42 would look alike; the context is compared
    // as raw JSON instead. The 9 skips the name with its two quotes and the colon.
    const QByteArray reportJson = envelope->eventText.mid(envelope->eventText.indexOf("\"report\":") + 9);
    // Only the start is compared, because the rest of the event follows directly after this
    // object.
    EXPECT_TRUE(reportJson.startsWith(R"({"wrapper_keys":["ordinal","42"],"ticket_count":2,"ticket_id":null,)"
                                      R"("has_been_live":true,"downtime_seconds":12.5,"ticket_ids":["42",43],)"
                                      R"("channel":"private-kitchen"})"))
        << reportJson.toStdString();
    EXPECT_EQ(jsonTextForm(*jsonField(event, "fingerprint")), "[ticket-parse-skipped]");
    EXPECT_EQ(readText(*jsonField(event, "extra"), "stack_trace"), report.stackTrace);

    // Nothing to say, nothing written.
    const auto bare = readEnvelope(HttpErrorReportClient::envelope(sampleReport(), eventId, DateTime::utc(2024)));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(hasJsonField(bare->event.root(), "contexts"));
    EXPECT_FALSE(hasJsonField(bare->event.root(), "extra"));
}

struct ClientFixture {
    std::shared_ptr<HttpErrorReportClient> client(const QString& address, ErrorReportClientOptions options = {}) {
        return std::make_shared<HttpErrorReportClient>(address, scheduler, clock, options);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2024, 3, 1, 12));
    // Built from the clock above, so the two members must keep this order.
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>(clock.get());
    LoopbackServer server;
};

TEST(ErrorReportDelivery, AServiceReportArrivesAsOneEnvelopeAtTheProjectAddress) {
    ClientFixture f;
    const auto client = f.client(f.server.url("publickey123@127.0.0.1:%1/42"));
    ASSERT_TRUE(client->isEnabled());
    // The two callbacks supply the device and branch that come back as tags in the event further
    // down.
    ErrorReportService service(
        f.clock, client,
        {[] { return deviceIdOf(QStringLiteral("dev-77")); }, [] { return std::optional<QString>("branch-3"); }});

    runTask(service.captureAndWait(ReportedError::stateError("websocket down long enough to distrust the board"),
                                   "ws-downtime-stale", {},
                                   {{"state", "reconnecting"}, {"downtime_seconds", 95}, {"attempt", 4}}));

    ASSERT_EQ(f.server.requests.size(), 1U);
    const LoopbackServer::Request& request = f.server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/42/envelope/");
    EXPECT_EQ(request.headers.value("content-type"), "application/x-sentry-envelope");
    EXPECT_TRUE(request.headers.value("x-sentry-auth").contains("sentry_key=publickey123"));
    // A user name in a URL can turn into basic credentials, so this makes sure the key travels in
    // its own header alone.
    EXPECT_FALSE(request.headers.contains("authorization"));

    const auto envelope = readEnvelope(request.body);
    ASSERT_TRUE(envelope);
    const JsonValue event = envelope->event.root();
    // Both places must carry the same generated id, whatever its value is.
    EXPECT_EQ(readText(envelope->header.root(), "event_id"), readText(event, "event_id"));
    EXPECT_EQ(readText(envelope->item.root(), "type"), "event");
    EXPECT_EQ(readText(event, "timestamp"), "2024-03-01T12:00:00.000Z");
    EXPECT_EQ(jsonTextForm(*jsonField(event, "exception")),
              "{values: [{type: StateError, value: websocket down long enough to distrust the board}]}");
    EXPECT_EQ(jsonTextForm(*jsonField(event, "tags")), "{area: realtime, device_id: dev-77, branch_id: branch-3}");
    EXPECT_EQ(jsonTextForm(*jsonField(event, "contexts")),
              "{report: {state: reconnecting, downtime_seconds: 95, attempt: 4}}");
    EXPECT_EQ(jsonTextForm(*jsonField(event, "fingerprint")), "[ws-downtime-stale]");
    EXPECT_EQ(client->inFlight(), 0);
    EXPECT_EQ(f.scheduler->pendingCount(), 0);  // the time-out went with the answer
}

TEST(ErrorReportDelivery, AnAddressWithoutAKeyReceivesTheEnvelopeAsGiven) {
    ClientFixture f;
    const auto client = f.client(f.server.url("127.0.0.1:%1/collect/reports?app=kds"));
    runTask(client->capture(sampleReport()));

    ASSERT_EQ(f.server.requests.size(), 1U);
    EXPECT_EQ(f.server.requests[0].target, "/collect/reports?app=kds");
    EXPECT_FALSE(f.server.requests[0].headers.contains("x-sentry-auth"));
    EXPECT_TRUE(readEnvelope(f.server.requests[0].body));
}

TEST(ErrorReportDelivery, AnEmptyOrUnusableAddressTurnsReportingOff) {
    for (const char* address : {"", "  \t", "not an address", "ftp://key@files.example/3"}) {
        ClientFixture f;
        const auto client = f.client(QString::fromLatin1(address));
        EXPECT_FALSE(client->isEnabled()) << address;
        auto sent = client->capture(sampleReport());
        // Ready without a turn of the event loop: with reporting off, capture() ends before it
        // schedules a time-out or opens a connection.
        EXPECT_TRUE(sent.isReady()) << address;
        runTask(std::move(sent));
        EXPECT_EQ(f.scheduler->pendingCount(), 0) << address;
        // Gives a connection that should not exist the chance to show itself before the list is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.server.requests.empty()) << address;
    }
}

TEST(ErrorReportDelivery, ARefusedConnectionOrAServerErrorIsSwallowedAndNeverLogsTheKey) {
    const QString key = QStringLiteral("s3cr3tpublickey");
    for (const bool refused : {true, false}) {
        ClientFixture f;
        f.server.status = 500;
        quint16 port = f.server.port();
        if (refused) {
            // Listens only to obtain a port that was free. It closes at the end of this block, so
            // the client then finds nobody there and is refused.
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        // Installed before the client is made, so messages from its constructor are searched for
        // the key too.
        const CapturedLog log;
        const auto client = f.client(QStringLiteral("http://%1@127.0.0.1:%2/9").arg(key).arg(port));
        runTask(client->capture(sampleReport()));

        // The refused round never reaches a server, while the other delivers its report and is
        // answered with status 500. Both calls end without an exception.
        EXPECT_EQ(f.server.requests.size(), refused ? 0U : 1U);
        EXPECT_EQ(client->inFlight(), 0);
        EXPECT_FALSE(CapturedLog::lines().isEmpty());  // the failure was noted
        for (const QString& line : CapturedLog::lines()) {
            EXPECT_FALSE(line.contains(key)) << line.toStdString();
        }
    }
}

TEST(ErrorReportDelivery, ADeadServerCostsOneTimeOutAndExtraReportsAreDroppedMeanwhile) {
    ClientFixture f;
    f.server.answer = false;
    const auto client = f.client(f.server.url("127.0.0.1:%1/collect"), {.timeoutMs = 5'000, .maxInFlight = 2});

    // The tasks are held without being awaited, so the first two stay open together and fill both
    // places.
    auto first = client->capture(sampleReport());
    auto second = client->capture(sampleReport());
    auto third = client->capture(sampleReport());
    EXPECT_TRUE(third.isReady());  // over the cap: dropped at once
    EXPECT_EQ(client->inFlight(), 2);
    // Real sockets need real time. Waiting until both requests have arrived makes sure the reports
    // hang on a missing answer and not on a slow connection.
    ASSERT_TRUE(waitUntil([&] { return f.server.requests.size() == 2; }));

    // Stops one millisecond short of the 5'000 ms limit, and the next step lands exactly on it, so
    // a time-out that fires early or late fails here.
    f.scheduler->advance(4'999);
    EXPECT_FALSE(first.isReady());
    f.scheduler->advance(1);
    runTask(std::move(first));
    // Both reports began at the same fake time, so a single advance ends them both and the second
    // adds no wait of its own.
    runTask(std::move(second));
    EXPECT_EQ(client->inFlight(), 0);

    // Room again: the next report goes out.
    f.server.answer = true;
    runTask(client->capture(sampleReport()));
    // Two unanswered requests and this new one make 3; the dropped report was not kept for later.
    EXPECT_EQ(f.server.requests.size(), 3U);
}

TEST(ErrorReportDelivery, ARedirectIsFollowedOnlyOnTheSameServer) {
    for (const bool sameServer : {true, false}) {
        SCOPED_TRACE(sameServer ? "the same server" : "another port");
        ClientFixture f;
        // Same host but a different port, which is enough to count as another server.
        LoopbackServer other;
        f.server.redirectFirstTo = sameServer ? f.server.url("127.0.0.1:%1/moved/").toUtf8()
                                              : other.url("127.0.0.1:%1/api/42/envelope/").toUtf8();
        const auto client = f.client(f.server.url("publickey123@127.0.0.1:%1/42"));
        runTask(client->capture(sampleReport()));

        EXPECT_EQ(client->inFlight(), 0);
        if (sameServer) {
            ASSERT_EQ(f.server.requests.size(), 2U);
            EXPECT_EQ(f.server.requests[1].target, "/moved/");
            // The redirected request must repeat both the key header and the whole envelope, as a
            // 307 keeps the method and the body.
            EXPECT_TRUE(f.server.requests[1].headers.value("x-sentry-auth").contains("sentry_key=publickey123"));
            EXPECT_TRUE(readEnvelope(f.server.requests[1].body));
        } else {
            // Neither the report, with the device and the branch, nor its key.
            EXPECT_EQ(f.server.requests.size(), 1U);
            // One more turn of the event loop, so a request that was on its way to the other
            // server would be seen.
            QCoreApplication::processEvents();
            EXPECT_TRUE(other.requests.empty());
        }
    }
}

// The answer's status is all a report needs: an endless answer from the report host ends
// the report as soon as its head is in, costs no memory meanwhile, and its connection closes.
TEST(ErrorReportDelivery, AnAnswerThatNeverEndsEndsTheReportAtItsHead) {
    constexpr qint64 kMegabyte = 1024 * 1024;
    // The head promises a body in chunks that never finishes, so a client that reads to the end
    // would wait for good.
    test::HttpFeeder host(test::FeederAnswer().withHead("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n").inChunks());
    ASSERT_TRUE(host.start());
    ClientFixture f;
    const CapturedLog log;
    const auto client = f.client(host.baseUrl() + QStringLiteral("collect"));
    // Taken before the report starts, so the later comparison covers only what was added while the
    // answer was streaming in.
    const qint64 before = test::residentBytes();
    auto sent = client->capture(sampleReport());

    // The time-out never comes: the scheduler stands still.
    ASSERT_TRUE(waitUntil([&] { return sent.isReady(); })) << host.bodyBytesWritten() / kMegabyte << " MB sent";
    runTask(std::move(sent));
    EXPECT_EQ(client->inFlight(), 0);
    EXPECT_EQ(f.scheduler->pendingCount(), 0);
    // The last message shows that the report counted as a success, not as one that was broken off.
    EXPECT_TRUE(CapturedLog::lines().last().endsWith(QStringLiteral("delivered")))
        << CapturedLog::lines().join(u'\n').toStdString();
    // Ending the report is not enough: the connection has to close too, or the host would go on
    // sending.
    EXPECT_TRUE(waitUntil([&] { return host.sawClientClose(); }));
    // Resident memory is not a usable measure in every build, so the limit applies only where it
    // is.
    if (test::residentMemoryTellsWhatIsKept()) {
        EXPECT_LT(test::residentBytes() - before, 32 * kMegabyte);
    }
    // Bounds what the host managed to send before the close. The limit is generous, since data
    // already in socket buffers counts as written.
    EXPECT_LT(host.bodyBytesWritten(), 64 * kMegabyte);
}

}  // namespace
}  // namespace kds
