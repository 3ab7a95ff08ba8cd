/*
 * Keeps one websocket subscription alive and hands its kitchen data to the handler given to
 * start(). A connection moves through connecting, handshaking and subscribing to live; when it
 * fails, scheduleReconnect() drops it, waits and has openConnection() try again. m_generation ties
 * work to its connection: it goes up on an open, a reconnect, a stop and destruction, and
 * callbacks, timers and frames with an older number are dropped. Listeners run inside setState(),
 * so code that goes on after it checks the generation again. Large frames are read on a thread
 * pool while later ones queue behind them, which keeps their order.
 */
#include "core/services/socket_service.h"

#include "core/services/error_report_service.h"
#include "core/time/app_time.h"
#include "core/utils/background_job.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <exception>
#include <utility>

namespace kds {

Q_LOGGING_CATEGORY(lcSocket, "kds.socket")

namespace {

// Every frame the server sends, which is a lot: a category of its own, off unless asked for.
Q_LOGGING_CATEGORY(lcSocketFrames, "kds.socket.frames")

constexpr auto kGreetingEvent = "pusher:connection_established";
// Arriving while the service is subscribing, this takes it live as confirmed. Without it, the
// timers of awaitSubscribeOutcome() decide.
constexpr auto kSubscribedEvent = "pusher_internal:subscription_succeeded";
constexpr auto kPingEvent = "pusher:ping";
constexpr auto kPongEvent = "pusher:pong";
constexpr auto kErrorEvent = "pusher:error";
// Kept apart from the plain error event: a refusal is first matched against our channel and
// reported, while a plain error leads straight to a reconnect.
constexpr auto kSubscriptionErrorEvent = "pusher:subscription_error";

// Kitchen-data frames can run to megabytes; the log gets their start.
constexpr qsizetype kLoggedFrameChars = 2'000;

// A text of 5000 characters comes back as its first 2000 followed by "… (5000 characters)"; one of
// exactly 2000 is returned whole.
QString loggedExcerpt(const QString& text) {
    if (text.size() <= kLoggedFrameChars) {
        return text;
    }
    return text.left(kLoggedFrameChars) + QStringLiteral("… (%1 characters)").arg(text.size());
}

// The frame holds the event name and no "data" at all, for example {"event":"pusher:pong"}.
QByteArray eventFrame(const char* event) {
    JsonWriter writer;
    writer.startObject();
    writer.field("event", event);
    writer.endObject();
    return writer.toByteArray();
}

// The auth text goes out as the authoriser returned it. The channel comes from the same answer, so
// the name subscribed to is the one that was authorised.
QByteArray subscribeFrame(const SocketChannelAuth& auth) {
    JsonWriter writer;
    writer.startObject();
    writer.field("event", "pusher:subscribe");
    writer.key("data");
    writer.startObject();
    writer.field("auth", auth.auth);
    writer.field("channel", auth.channel);
    writer.endObject();
    writer.endObject();
    return writer.toByteArray();
}

// For error reports only. A missing value and a JSON null both read "null", and signed and
// unsigned integers both read "integer", so a report cannot tell these pairs apart.
QString jsonKindName(const std::optional<JsonValue>& value) {
    if (!value) {
        return QStringLiteral("null");
    }
    switch (value->type()) {
    case JsonType::array:
        return QStringLiteral("array");
    case JsonType::object:
        return QStringLiteral("object");
    case JsonType::int64:
    case JsonType::uint64:
        return QStringLiteral("integer");
    case JsonType::real:
        return QStringLiteral("real");
    case JsonType::string:
        return QStringLiteral("string");
    case JsonType::boolean:
        return QStringLiteral("bool");
    case JsonType::null:
        return QStringLiteral("null");
    }
    return QStringLiteral("unknown");
}

// Takes the bytes by non-const reference because the in-place parse may overwrite them; the caller
// must not use them as the frame's text afterwards.
std::expected<JsonDocument, JsonError> parseFrame(QByteArray& utf8) {
    // An empty frame never reaches the parser: the bytes of an empty array have no address.
    if (utf8.isEmpty()) {
        return std::unexpected(JsonError{QStringLiteral("an empty frame")});
    }
    // A frame's data holds the kitchen data as a string, so a bad string in it would
    // otherwise cost every ticket of the message.
    return parseJsonInPlace(utf8, JsonInvalidText::replace);
}

// Gives frames and payloads that could not be read one error type, whether the cause was the
// parser, a binary frame or an oversized message.
ReportedError decodeError(QString message) {
    return {QStringLiteral("JsonError"), std::move(message)};
}

// The socket id of a greeting: "data" is JSON text whose object holds "socket_id".
std::optional<QString> greetingSocketId(const JsonValue& frame) {
    // Two parses are needed: the frame's own JSON is already read, but its "data" is a string that
    // holds a further JSON text. A greeting with "data" as a plain object yields no id, and
    // handleFrame() then reconnects.
    const auto data = jsonField(frame, "data");
    if (!data || !data->is_string()) {
        return std::nullopt;
    }
    const auto inner = parseJson(std::string_view(*data->get_string()));
    if (!inner) {
        return std::nullopt;
    }
    const auto id = jsonField(inner->root(), "socket_id");
    const auto text = id ? asString(*id) : std::nullopt;
    // An empty id cannot be authorised; it is as good as none.
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// What a server says when it refuses a subscription. Its "data" is JSON text or an object
// with "status" (the HTTP status of the refusal), "type" and "error"; any of them, or the
// data itself, may be missing.
struct SubscriptionRefusal {
    // Empty when the server gave none; it is then logged as "none" and reported as a null value,
    // not as 0.
    std::optional<qint64> status;
    QString error;
};

// Works through the two shapes of "data" and gives back an empty refusal when there is nothing to
// read, so the caller can still report and reconnect without details.
SubscriptionRefusal subscriptionRefusal(const JsonValue& frame) {
    SubscriptionRefusal refusal;
    const auto data = jsonField(frame, "data");
    if (!data) {
        return refusal;
    }
    // Declared outside the branch so that the parsed document lives until the details have been
    // read from its root below.
    std::optional<JsonDocument> inner;
    std::optional<JsonValue> details = data;
    if (data->is_string()) {
        auto parsed = parseJson(std::string_view(*data->get_string()));
        if (!parsed) {
            return refusal;
        }
        inner = std::move(*parsed);
        details = inner->root();
    }
    refusal.status = readInt(*details, "status");
    refusal.error = readText(*details, "error").value_or(QString());
    return refusal;
}

// Ends when the closing connection reports that it is closed, or when the cap runs out.
class CloseWait {
public:
    // Only the first call counts: a close reported after the cap ran out, or the reverse, changes
    // nothing. The waiting coroutine is resumed right here, inside the caller's stack, so its next
    // steps run before finish() returns.
    void finish(bool timedOut) {
        if (m_done) {
            return;
        }
        // Set before the resume, since the coroutine asks isDone() and timedOut() as soon as it
        // runs.
        m_done = true;
        m_timedOut = timedOut;
        if (m_waiting) {
            // The handle is cleared before it is resumed, so that it cannot be resumed a second
            // time through this object.
            std::exchange(m_waiting, {}).resume();
        }
    }

    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] bool timedOut() const { return m_timedOut; }
    void setWaiting(std::coroutine_handle<> waiting) { m_waiting = waiting; }

private:
    bool m_done = false;
    bool m_timedOut = false;
    std::coroutine_handle<> m_waiting;
};

// Lets a coroutine co_await a CloseWait. It shares ownership, so the wait outlives whichever side
// lets go first.
class CloseAwaiter {
public:
    explicit CloseAwaiter(std::shared_ptr<CloseWait> wait) : m_wait(std::move(wait)) {}

    // When the close is already done there must be no suspension: finish() has had its one effect
    // and would not resume a handle stored after it.
    [[nodiscard]] bool await_ready() const noexcept { return m_wait->isDone(); }
    void await_suspend(std::coroutine_handle<> waiting) { m_wait->setWaiting(waiting); }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<CloseWait> m_wait;
};

// Closes a connection the service has let go of. Touches nothing of the service, which
// may be gone before the socket is closed.
QCoro::Task<void> closeConnection(SocketConnectionPtr connection, std::shared_ptr<CloseWait> closing,
                                  SchedulerPtr scheduler) {
    try {
        // Already done means the connection reported its end before the teardown, so there is
        // nothing to close. Otherwise close() may report the end from inside the call, and the
        // check further down then skips the wait.
        if (!closing->isDone()) {
            connection->close();
        }
    } catch (const std::exception& error) {
        qCWarning(lcSocket).noquote() << "SOCKET: teardown did not finish cleanly —" << error.what();
        // After a failed close() no report can be counted on, so the wait is ended here and the
        // connection is let go at once.
        closing->finish(false);
    } catch (...) {
        qCWarning(lcSocket).noquote() << "SOCKET: teardown did not finish cleanly — unknown error";
        closing->finish(false);
    }
    if (!closing->isDone()) {
        // The cap keeps a socket that does not report its close from holding this coroutine and
        // the connection forever. The timer belongs to this block and ends with it, as soon as the
        // wait is over.
        ScopedTimer cap(*scheduler,
                        scheduler->schedule(SocketService::kTeardownCapMs, [closing] { closing->finish(true); }));
        co_await CloseAwaiter(closing);
    }
    if (closing->timedOut()) {
        qCWarning(lcSocket).noquote() << "SOCKET: teardown did not finish cleanly — the socket did not close within"
                                      << SocketService::kTeardownCapMs << "ms";
    }
    // Let go on a later turn: the close may have been reported from inside one of the
    // connection's own callbacks, which must not destroy it.
    scheduler->schedule(0, [connection] { Q_UNUSED(connection); });
}

}  // namespace

// A text frame read as far as it can be without the service: its JSON, its event and, for
// kitchen data, the handler's read of the payload. It holds nothing of the service, so it may
// be read on any thread.
struct SocketService::ReadFrame {
    // Counted in UTF-16 units of the received text, not in bytes.
    qsizetype length = 0;
    // Why the frame is not a JSON object; none when it is one.
    std::optional<QString> unreadable;
    // Trimmed and with doubled backslashes made single; empty when the frame has no readable
    // event, in which case handleFrame() finds no branch for it.
    QString event;
    // The frame's JSON, for every event but kitchen data, whose JSON is let go where it was
    // read. Shared so that the read can be handed back as a future's result.
    std::shared_ptr<const JsonDocument> document;

    // Kitchen data: why its "data" could not be read as JSON, with the payload's kind and
    // length for the report; or the handler's step, or what its read threw, with the
    // payload's kind and keys for the report.
    std::optional<QString> undecodable;
    // Set before the handler runs, so a handler that throws can still be reported with the kind of
    // payload it was given.
    QString payloadType;
    QVariant payloadLength;
    QVariant payloadKeys;
    // Work the handler leaves for later: it is made where the frame is read, possibly on the pool,
    // and run by handleKitchenData() if the connection is still current. It may be empty.
    SocketKitchenDataStep step;
    // Carries an exception out of the read, so that one thrown on a pool thread is reported by
    // handleKitchenData() like one thrown inline.
    std::exception_ptr failure;
};

// Fills the read in one of three ways: undecodable when there is no JSON to give the handler,
// failure when the handler threw, or step when it succeeded. Without a handler all three stay
// empty and the frame has no further effect.
void SocketService::readKitchenData(const JsonValue& frame, const SocketKitchenDataHandler& handler, ReadFrame& read) {
    const auto data = jsonField(frame, "data");
    if (!data || !data->is_string()) {
        // The length stays unset here, because there is no text to measure.
        read.undecodable = QStringLiteral("kitchen data is not JSON text");
        read.payloadType = jsonKindName(data);
        return;
    }
    const std::string_view text = *data->get_string();
    // One ticket's bad string costs that string's characters, never the other tickets.
    const auto payload = parseJson(text, JsonInvalidText::replace);
    if (!payload) {
        read.undecodable = payload.error().message;
        read.payloadType = QStringLiteral("string");
        // Measured after conversion, so it counts UTF-16 units: "é" is two bytes in the view but
        // adds 1 here.
        read.payloadLength = static_cast<qint64>(toQString(text).size());
        return;
    }
    if (!handler) {
        return;
    }
    const JsonValue decoded = payload->root();
    read.payloadType = jsonKindName(decoded);
    // The keys are collected before the handler runs, for the report should it or its step fail. A
    // payload that is an array or a plain value leaves them unset.
    if (const auto object = asObject(decoded)) {
        QStringList names;
        for (const auto member : *object) {
            names.append(toQString(member.key));
        }
        read.payloadKeys = names;
    }
    try {
        // This may be a pool thread, so the handler must not touch state that belongs to the
        // service's thread; such work goes into the step it returns.
        read.step = handler(decoded);
    } catch (...) {
        read.failure = std::current_exception();
    }
}

// Static in effect: it works only from its arguments, which is why handleText() can call it
// directly and handleWaitingFrames() can send it to the pool. Outcomes are recorded in the result
// and not reported here, since reporting needs the service.
SocketService::ReadFrame SocketService::readFrame(const QString& text, SocketKitchenDataHandler handler) {
    ReadFrame read;
    read.length = text.size();
    QByteArray utf8 = text.toUtf8();
    auto parsed = parseFrame(utf8);
    // Gives up the UTF-8 copy before a kitchen payload is parsed in turn, so that a frame of
    // megabytes is not held in one more form than needed.
    utf8 = QByteArray();
    // Valid JSON is not enough: a frame such as [1,2] parses but has no event, and is turned away
    // with its own message, while a parse failure passes on the parser's.
    if (!parsed || !asObject(parsed->root())) {
        read.unreadable = parsed ? QStringLiteral("the frame is not a JSON object") : parsed.error().message;
        return read;
    }
    const JsonValue frame = parsed->root();
    // An event sent with two backslashes between its parts is brought to one, so that the
    // comparison with kKitchenDataEvent and the other names sees a single spelling.
    read.event =
        readText(frame, "event").value_or(QString()).replace(QStringLiteral("\\\\"), QStringLiteral("\\")).trimmed();
    if (read.event == QLatin1String(kKitchenDataEvent)) {
        readKitchenData(frame, handler, read);
    } else {
        // The document is moved out only in this branch, after the last use of the frame's root.
        // handleFrame() relies on it being set for a readable frame of any event but kitchen data.
        read.document = std::make_shared<const JsonDocument>(std::move(*parsed));
    }
    return read;
}

// Ties one connection's callbacks to the service while that connection is current.
struct SocketService::Link {
    // The connection's handlers own the link, and the link owns neither connection nor service, so
    // there is no ownership cycle and a late callback still finds valid memory.
    Link(std::shared_ptr<SocketService*> self, quint64 generation) : self(std::move(self)), generation(generation) {}

    // Null once teardownClient() has retired the connection or the service has been destroyed; the
    // handlers check it before each call into the service.
    [[nodiscard]] SocketService* service() const { return current ? *self : nullptr; }

    // Points to a pointer that the destructor sets to null, so holders can tell that the service
    // is gone without touching it.
    std::shared_ptr<SocketService*> self;
    quint64 generation;
    // Goes from true to false once, in teardownClient(); a new connection gets a new link.
    bool current = true;
    // The connection reported its end already; closing it has nothing to wait for.
    bool disconnected = false;
    // Null until teardownClient() starts closing; from then on the disconnected handler ends the
    // wait through it.
    std::shared_ptr<CloseWait> closing;
};

// These names go into the log and into error reports.
QString socketConnectionStateName(SocketConnectionState state) {
    switch (state) {
    case SocketConnectionState::idle:
        return QStringLiteral("idle");
    case SocketConnectionState::connecting:
        return QStringLiteral("connecting");
    case SocketConnectionState::handshaking:
        return QStringLiteral("handshaking");
    case SocketConnectionState::subscribing:
        return QStringLiteral("subscribing");
    case SocketConnectionState::live:
        return QStringLiteral("live");
    case SocketConnectionState::waitingRetry:
        return QStringLiteral("waitingRetry");
    case SocketConnectionState::stopped:
        return QStringLiteral("stopped");
    }
    return QStringLiteral("unknown");
}

QString socketBannerLevelName(SocketBannerLevel level) {
    switch (level) {
    case SocketBannerLevel::none:
        return QStringLiteral("none");
    case SocketBannerLevel::reconnecting:
        return QStringLiteral("reconnecting");
    case SocketBannerLevel::stale:
        return QStringLiteral("stale");
    }
    return QStringLiteral("unknown");
}

// Scheduler, clock and connection factory are required. The random source, the reporter and the
// frame pool may be absent: the backoff then uses the middle value 0.5, reports are skipped, and
// frames of any size are read inline.
SocketService::SocketService(SocketServiceDependencies dependencies, QObject* parent)
    : QObject(parent),
      m_scheduler(std::move(dependencies.scheduler)),
      m_clock(std::move(dependencies.clock)),
      m_connectionFactory(std::move(dependencies.connectionFactory)),
      m_random(std::move(dependencies.random)),
      m_reporter(std::move(dependencies.reporter)),
      m_self(std::make_shared<SocketService*>(this)),
      m_framePool(dependencies.framePool) {
    Q_ASSERT(m_scheduler && m_clock && m_connectionFactory);
}

// The shared pointer is set to null first, so that links and suspended coroutines that run from
// now on see the service as gone and return.
SocketService::~SocketService() {
    *m_self = nullptr;
    // Makes frames and timers that still carry the old number count as superseded.
    ++m_generation;
    cancelTimers();
    m_supervisor.cancel();
    // The socket is closed on its own; nothing of this object is touched meanwhile.
    teardownClient();
}

SocketService& SocketService::shared() {
    // Built on the first call and held through a plain pointer, so its destructor does not run
    // with the other static objects at exit.
    static SocketService* const instance = [] {
        SocketServiceDependencies dependencies;
        dependencies.scheduler = appScheduler();
        dependencies.clock = appClock();
        dependencies.connectionFactory = &makeQtSocketConnection;
        dependencies.random = [] { return QRandomGenerator::global()->generateDouble(); };
        dependencies.reporter = [](const ReportedError& error, const QString& reason, const ErrorReportExtra& extra) {
            ErrorReportService::shared().capture(error, reason, QString(), extra);
        };
        // One thread, kept with the memory it has grown into: a flood of tickets seldom comes
        // alone.
        static QThreadPool framePool;
        framePool.setMaxThreadCount(1);
        framePool.setExpiryTimeout(-1);
        framePool.setObjectName(QStringLiteral("kds-socket-read"));
        dependencies.framePool = &framePool;
        return new SocketService(std::move(dependencies));
    }();
    return *instance;
}

void SocketService::setErrorReporter(SocketErrorReporter reporter) {
    m_reporter = std::move(reporter);
}

// Doubles from 1 s up to 30 s, then moves by up to 30 % either way for r between 0 and 1. Attempt
// 3 has a base of 8000 ms: r = 0 gives 5600, r = 0.5 gives 8000 and r = 1 gives 10400. The jitter
// is added after the cap, so the longest such wait is 39000 ms.
qint64 SocketService::backoffDelayMs(int attempt, double r) {
    // A broken source must not overflow the arithmetic; the floor still holds below 0.
    r = std::isfinite(r) ? std::clamp(r, -1.0, 2.0) : 0.5;
    // Bounds the shift: a negative attempt counts as 0, and from attempt 5 on the 32000 ms it
    // yields is cut to 30000.
    const int exponent = std::clamp(attempt, 0, 5);
    const qint64 base = std::min<qint64>((qint64{1} << exponent) * 1000, 30'000);
    // std::round takes halves away from zero.
    const auto jitter = static_cast<qint64>(std::round(static_cast<double>(base) * 0.3 * (2.0 * r - 1.0)));
    // The floor matters only for r below 0: at attempt 0 with r = -1 the jitter is -900, which
    // would leave 100 ms and becomes 500.
    return std::max<qint64>(base + jitter, 500);
}

// Branch " 7 " and device "abc" give "private-kitchen-display.7.abc"; a blank branch gives
// "private-kitchen-display.0.abc". The device id is used as passed, without trimming.
QString SocketService::kitchenDisplayChannel(const QString& branchId, const QString& deviceId) {
    const QString branch = branchId.trimmed().isEmpty() ? QStringLiteral("0") : branchId.trimmed();
    return QStringLiteral("private-kitchen-display.") + branch + QLatin1Char('.') + deviceId;
}

qint64 SocketService::nowMs() const {
    return m_clock->elapsedMs();
}

// A reporter that throws must not escape: callers report in the middle of a transition, for
// instance just before scheduleReconnect(), and an exception would leave that step undone.
void SocketService::report(const ReportedError& error, const QString& reason, const ErrorReportExtra& extra) const {
    if (!m_reporter) {
        return;
    }
    try {
        m_reporter(error, reason, extra);
    } catch (...) {
        qCWarning(lcSocket) << "error report" << reason << "could not be handed over";
    }
}

// While a connection is up or being made, this only swaps the callbacks and the address: the
// running connection stays, and a new address is used at the next open. From idle or stopped it
// begins afresh.
void SocketService::start(SocketChannelAuthorizer authorizer, SocketLiveCallback onLive,
                          SocketKitchenDataHandler onKitchenData, const QString& url) {
    m_authorizer = std::move(authorizer);
    m_onLive = std::move(onLive);
    m_onKitchenData = std::move(onKitchenData);
    // A blank address becomes none, and with none openConnection() returns at once and the banner
    // stays off.
    m_url = url.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(url.trimmed());

    if (m_state != SocketConnectionState::idle && m_state != SocketConnectionState::stopped) {
        return;
    }
    m_attempt = 0;
    m_strictSubscribe = true;
    m_liveUnconfirmed = false;
    m_connectFailureNoted = false;
    // Downtime counts from here until the service first goes live, so a board that cannot connect
    // at all reaches the banner thresholds too.
    m_downSince = nowMs();
    // Must come before openConnection(), which refuses to run in the stopped state.
    setState(SocketConnectionState::idle);
    // Downtime grows without any change of state, so the banner has to be worked out again on a
    // repeating tick.
    m_supervisor = ScopedTimer(*m_scheduler, m_scheduler->scheduleRepeating(kTickMs, [this] { updateBannerLevel(); }));
    openConnection();
}

// Does its work on the service before the one suspension point at the end; what is awaited there
// is only the closing of the socket, and no member is used after it.
QCoro::Task<void> SocketService::stop() {
    // A pool read still under way is not interrupted; its result comes back with the old number
    // and is dropped by handleFrame().
    ++m_generation;
    m_waitingFrames.clear();
    cancelTimers();
    m_supervisor.cancel();
    m_attempt = 0;
    m_hasBeenLive = false;
    m_strictSubscribe = true;
    m_liveUnconfirmed = false;
    m_channel.reset();
    m_lastFrameAt.reset();
    m_pingSentAt.reset();
    m_downSince.reset();
    // Taken out before anyone hears of the stop, so that a start() from a listener gets
    // a clean slate.
    auto closing = teardownClient();
    if (m_bannerLevel != SocketBannerLevel::none) {
        // Cleared before the state changes, so listeners hear of the banner first and the update
        // inside setState() finds nothing left to do.
        m_bannerLevel = SocketBannerLevel::none;
        Q_EMIT bannerLevelChanged(m_bannerLevel);
    }
    setState(SocketConnectionState::stopped);
    co_await std::move(closing);
}

// Acts according to how far the connection is: an attempt under way is left to its own timers, a
// live one is probed with a ping, and a pending retry is brought forward with the backoff back at
// its start.
void SocketService::forceReconnectNow() {
    if (m_state == SocketConnectionState::stopped || !m_url) {
        return;
    }
    switch (m_state) {
    case SocketConnectionState::connecting:
    case SocketConnectionState::handshaking:
    case SocketConnectionState::subscribing:
    case SocketConnectionState::stopped:
        return;
    case SocketConnectionState::live:
        // An outstanding ping keeps its deadline: asking again and again must not
        // postpone the drop of a dead connection.
        if (!m_pingSentAt) {
            // The live connection is tested, not dropped: a text or binary frame clears the ping,
            // and only silence for kPongTimeoutMs leads to a reconnect.
            sendPing();
        }
        return;
    case SocketConnectionState::idle:
    case SocketConnectionState::waitingRetry:
        m_retryTimer.cancel();
        m_attempt = 0;
        openConnection();
        return;
    }
}

// The one place that changes m_state. The signal is sent from inside, and a listener may call
// stop() or start() there, so callers that have more to do afterwards compare the generation
// again.
void SocketService::setState(SocketConnectionState next) {
    if (next == m_state) {
        return;
    }
    if (m_state == SocketConnectionState::live) {
        // Set only on leaving live and by start(), not on each retry, so the downtime runs on
        // through a whole row of failed attempts.
        m_downSince = nowMs();
    }
    m_state = next;
    qCInfo(lcSocket).noquote() << "SOCKET STATE:" << socketConnectionStateName(next);
    Q_EMIT connectionStateChanged(next);
    updateBannerLevel();
}

// Called on each state change and on the supervisor's tick. The level follows from state and
// downtime alone; the report goes out on the step into stale and not on each tick that stays
// there.
void SocketService::updateBannerLevel() {
    SocketBannerLevel level = SocketBannerLevel::none;
    bool staleByDowntime = false;
    // An unconfirmed subscription may bring no data although the socket works, so the board is
    // marked stale even while live.
    if (m_state == SocketConnectionState::live && m_liveUnconfirmed) {
        level = SocketBannerLevel::stale;
    } else if (m_state == SocketConnectionState::live || m_state == SocketConnectionState::stopped
               || m_state == SocketConnectionState::idle || !m_url || !m_downSince) {
        level = SocketBannerLevel::none;
    } else {
        // Within the first kBannerReconnectingAfterMs the level stays at none, so a short drop
        // does not show.
        const qint64 downtime = nowMs() - *m_downSince;
        if (downtime >= kBannerStaleAfterMs) {
            level = SocketBannerLevel::stale;
            staleByDowntime = true;
        } else if (downtime >= kBannerReconnectingAfterMs) {
            level = SocketBannerLevel::reconnecting;
        }
    }
    // A connection that went live unconfirmed was reported then; its downtime is no news.
    if (staleByDowntime && m_bannerLevel != SocketBannerLevel::stale && !m_liveUnconfirmed) {
        report(ReportedError::stateError(QStringLiteral("websocket down long enough to distrust the board")),
               QStringLiteral("ws-downtime-stale"),
               {{QStringLiteral("state"), socketConnectionStateName(m_state)},
                {QStringLiteral("downtime_seconds"), (nowMs() - *m_downSince) / 1000},
                {QStringLiteral("attempt"), m_attempt}});
    }
    if (level != m_bannerLevel) {
        m_bannerLevel = level;
        Q_EMIT bannerLevelChanged(level);
    }
}

// Ends the timers of one connection attempt. The supervisor is left out on purpose of its job: the
// banner has to go on changing while a retry is pending.
void SocketService::cancelTimers() {
    m_retryTimer.cancel();
    m_phaseTimer.cancel();
    m_watchdog.cancel();
}

// One timer serves the connect, handshake and authorisation phases, and starting the next phase
// replaces the deadline of the one before. The generation is taken now, so a timer from an older
// attempt cannot end a newer one.
void SocketService::startPhaseTimer(qint64 delayMs, QString reason) {
    const quint64 generation = m_generation;
    m_phaseTimer = ScopedTimer(*m_scheduler, m_scheduler->schedule(delayMs, [this, generation, reason] {
        scheduleReconnect(generation, reason);
    }));
}

// Callers do not await this task; without an old connection to close it runs to its end inside the
// call.
QCoro::Task<void> SocketService::openConnection() {
    if (m_state == SocketConnectionState::stopped || !m_url) {
        co_return;
    }
    // Raised before the wait below, so that of two overlapping calls only the later one goes on to
    // connect.
    const quint64 generation = ++m_generation;
    cancelTimers();
    if (m_connection) {
        // A copy in the coroutine's own frame, because the service may be destroyed during the
        // wait and m_self could then not be read.
        const auto self = m_self;
        co_await teardownClient();
        if (*self == nullptr || m_generation != generation) {
            co_return;
        }
    }
    // Nobody awaits this task: nothing may leave it.
    try {
        beginConnection(generation);
    } catch (const std::exception& error) {
        qCWarning(lcSocket).noquote() << "SOCKET: channel failed to open —" << error.what();
    } catch (...) {
        qCWarning(lcSocket).noquote() << "SOCKET: channel failed to open — unknown error";
    }
}

void SocketService::beginConnection(quint64 generation) {
    if (m_hasBeenLive) {
        qCInfo(lcSocket).noquote() << "🔄 WS RECONNECTING — attempt" << m_attempt;
    }
    setState(SocketConnectionState::connecting);
    // A listener of the connecting state stopped the service or opened another connection; going
    // on would create a second socket beside that one.
    if (m_generation != generation) {
        return;
    }
    m_channel.reset();
    m_pingSentAt.reset();
    // Counts the silence from the start of this attempt; a time left from the previous connection
    // would make the watchdog ping too early.
    m_lastFrameAt = nowMs();

    const auto link = std::make_shared<Link>(m_self, generation);
    try {
        m_connection = m_connectionFactory();
    } catch (const std::exception& error) {
        qCWarning(lcSocket).noquote() << "SOCKET: channel failed to open —" << error.what();
    }
    // Covers a factory that threw and one that returned nothing. Both take the normal retry path.
    if (!m_connection) {
        scheduleReconnect(generation, QStringLiteral("connect failed"));
        return;
    }
    m_link = link;
    // The handlers are in place before open(), which may report a result from inside the call.
    m_connection->setHandlers(handlersFor(link));
    // Both timers are set before open(): a failure reported from inside it cancels them in
    // scheduleReconnect(), whereas timers started afterwards would remain beside the pending
    // retry.
    startPhaseTimer(kConnectTimeoutMs, QStringLiteral("connect timed out"));
    m_watchdog = ScopedTimer(*m_scheduler, m_scheduler->scheduleRepeating(kTickMs, [this] { checkLiveness(); }));
    // Held here: a failure reported from inside open() may already have let go of it.
    const SocketConnectionPtr connection = m_connection;
    connection->open(QUrl(*m_url));
}

// The handlers capture the link and not the service, so a callback that comes after a teardown or
// after destruction ends in the link instead of reaching a stale object.
SocketConnection::Handlers SocketService::handlersFor(const std::shared_ptr<Link>& link) {
    SocketConnection::Handlers handlers;
    handlers.connected = [link] {
        if (SocketService* service = link->service()) {
            service->onConnected(link->generation);
        }
    };
    handlers.textMessage = [link](const QString& message) {
        if (SocketService* service = link->service()) {
            service->handleText(link->generation, message);
        }
    };
    handlers.binaryMessage = [link](const QByteArray& message) {
        if (SocketService* service = link->service()) {
            service->handleBinary(link->generation, message);
        }
    };
    handlers.oversizedMessage = [link] {
        if (SocketService* service = link->service()) {
            service->handleOversized(link->generation);
        }
    };
    handlers.error = [link](const QString& error) {
        if (SocketService* service = link->service()) {
            service->onTransportError(link->generation, error);
        }
    };
    handlers.disconnected = [link] {
        // Noted before the service hears of it: onDisconnected() leads to teardownClient(), which
        // sees the flag and neither closes the socket again nor waits for a report that has
        // already come.
        link->disconnected = true;
        if (link->closing) {
            // A teardown is waiting for this report. Its coroutine resumes inside this call, and
            // as the link is no longer current by then, the service is not told.
            link->closing->finish(false);
        }
        if (SocketService* service = link->service()) {
            service->onDisconnected(link->generation);
        }
    };
    return handlers;
}

void SocketService::onConnected(quint64 generation) {
    if (generation != m_generation || m_state != SocketConnectionState::connecting) {
        return;
    }
    // Once the transport has connected, a later failure to connect counts as a new one and is
    // reported again.
    m_connectFailureNoted = false;
    setState(SocketConnectionState::handshaking);
    if (generation != m_generation) {
        return;
    }
    // Replaces the connect deadline with the one for the greeting, which handleFrame() waits for.
    startPhaseTimer(kHandshakeTimeoutMs, QStringLiteral("handshake timed out"));
}

void SocketService::onTransportError(quint64 generation, const QString& error) {
    if (generation != m_generation) {
        return;
    }
    if (m_state == SocketConnectionState::connecting) {
        qCWarning(lcSocket).noquote() << "SOCKET: channel failed to open —" << error;
        // Stored before scheduleReconnect(), which passes through noteConnectFailure() and takes
        // the cause from here in place of its general reason.
        m_connectFailureCause = error;
        scheduleReconnect(generation, QStringLiteral("connect failed"));
    } else {
        qCWarning(lcSocket).noquote() << "SOCKET: transport error —" << error;
        scheduleReconnect(generation, QStringLiteral("stream closed"));
    }
}

// When an error came first, the generation has already moved on and this returns, so one broken
// connection costs one step of the backoff and not two.
void SocketService::onDisconnected(quint64 generation) {
    if (generation != m_generation) {
        return;
    }
    scheduleReconnect(generation, m_state == SocketConnectionState::connecting ? QStringLiteral("connect failed")
                                                                               : QStringLiteral("stream closed"));
}

// A binary frame cannot be used but proves that the peer is alive, so it counts against the
// silence and the connection is kept.
void SocketService::handleBinary(quint64 generation, const QByteArray& bytes) {
    if (generation != m_generation) {
        return;
    }
    m_lastFrameAt = nowMs();
    m_pingSentAt.reset();
    qCDebug(lcSocketFrames).noquote() << "1101: <binary frame of" << bytes.size() << "bytes>";
    qCWarning(lcSocket).noquote() << "SOCKET: unreadable message — a binary frame";
    report(decodeError(QStringLiteral("a binary frame where JSON text was expected")),
           QStringLiteral("ws-frame-decode"),
           {{QStringLiteral("data_type"), QStringLiteral("binary")}, {QStringLiteral("data_length"), QVariant()}});
}

void SocketService::handleOversized(quint64 generation) {
    if (generation != m_generation) {
        return;
    }
    const QString why = QStringLiteral("a message over the size limit, not read");
    qCWarning(lcSocket).noquote() << "SOCKET: unreadable message —" << why;
    // Type and length are null values here, because the message was turned away before either was
    // known.
    report(decodeError(why), QStringLiteral("ws-frame-decode"),
           {{QStringLiteral("data_type"), QVariant()}, {QStringLiteral("data_length"), QVariant()}});
}

void SocketService::handleText(quint64 generation, const QString& text) {
    if (generation != m_generation) {
        return;
    }
    // Noted on arrival and not once the frame is handled, so a long read on the pool does not look
    // like silence to the watchdog.
    m_lastFrameAt = nowMs();
    m_pingSentAt.reset();
    qCDebug(lcSocketFrames).noquote() << "1101:" << loggedExcerpt(text);

    // A small frame also has to queue while another is being read or waits; handled at once it
    // would overtake the earlier one, and an older state of a ticket could then be applied after a
    // newer one.
    if (m_framePool != nullptr && (readingOnPool() || !m_waitingFrames.empty() || text.size() >= kLargeFrameChars)) {
        m_waitingFrames.push_back({generation, text});
        handleWaitingFrames();
        return;
    }
    ReadFrame frame = readFrame(text, m_onKitchenData);
    handleFrame(generation, frame);
}

bool SocketService::readingOnPool() const {
    // A superseded connection's read holds up none of the frames of the one after it.
    return m_readingOnPoolFor == m_generation;
}

// Works through the queue in order until it is empty or a large frame has gone to the pool, whose
// completion calls this again. At most one read is under way for the current generation.
void SocketService::handleWaitingFrames() {
    while (!readingOnPool() && !m_waitingFrames.empty()) {
        WaitingFrame next = std::move(m_waitingFrames.front());
        m_waitingFrames.pop_front();
        // Frames of a superseded connection are thrown away unread; scheduleReconnect() does not
        // clear the queue itself.
        if (next.generation != m_generation) {
            continue;
        }
        if (next.text.size() < kLargeFrameChars) {
            ReadFrame frame = readFrame(next.text, m_onKitchenData);
            handleFrame(next.generation, frame);
            continue;
        }
        m_readingOnPoolFor = next.generation;
        // The handler as it is now reads the frame: one given to start() meanwhile takes the
        // frames after it.
        auto read = [text = std::move(next.text), handler = m_onKitchenData] { return readFrame(text, handler); };
        startInBackground(*m_framePool, std::move(read), this, [this, generation = next.generation](ReadFrame frame) {
            // Only the mark this read has set is removed. A newer connection may have a read of
            // its own under way, and clearing that one would let its later frames overtake it.
            if (m_readingOnPoolFor == generation) {
                m_readingOnPoolFor.reset();
            }
            handleFrame(generation, frame);
            // Called even if the frame itself was out of date, since frames of the current
            // connection may be waiting in the queue.
            handleWaitingFrames();
        });
    }
}

void SocketService::handleFrame(quint64 generation, ReadFrame& frame) {
    // A frame read on the pool may come back after its connection was superseded.
    if (generation != m_generation) {
        return;
    }
    if (frame.unreadable) {
        qCWarning(lcSocket).noquote() << "SOCKET: unreadable message —" << *frame.unreadable;
        report(decodeError(*frame.unreadable), QStringLiteral("ws-frame-decode"),
               {{QStringLiteral("data_type"), QStringLiteral("text")},
                {QStringLiteral("data_length"), static_cast<qint64>(frame.length)}});
        return;
    }
    const QString& event = frame.event;
    if (event != QLatin1String(kPingEvent) && event != QLatin1String(kPongEvent)) {
        qCInfo(lcSocket).noquote() << "Socket Event:" << event;
    }
    // Has to come before the document is used: a kitchen data frame carries none.
    if (event == QLatin1String(kKitchenDataEvent)) {
        handleKitchenData(event, frame);
        return;
    }
    const JsonValue root = frame.document->root();
    if (event == QLatin1String(kGreetingEvent)) {
        // A greeting counts once per connection; a second one would start another authorisation
        // beside the first.
        if (m_state != SocketConnectionState::handshaking) {
            return;
        }
        const auto socketId = greetingSocketId(root);
        if (!socketId) {
            scheduleReconnect(generation, QStringLiteral("handshake had no socket id"));
            return;
        }
        qCInfo(lcSocket).noquote() << "SOCKET: socket id" << *socketId;
        setState(SocketConnectionState::subscribing);
        if (generation != m_generation) {
            return;
        }
        // Set before the authoriser is called. If it answers too late, the generation has changed
        // and subscribe() drops the answer.
        startPhaseTimer(kChannelAuthTimeoutMs, QStringLiteral("channel auth timed out"));
        authorizeAndSubscribe(generation, *socketId);
    } else if (event == QLatin1String(kSubscribedEvent)) {
        // Has an effect only while subscribing; goLive() ignores the event in other states.
        goLive(true);
    } else if (event == QLatin1String(kPingEvent)) {
        // A pong that cannot be sent is not acted on: the watchdog finds a dead socket.
        send(eventFrame(kPongEvent));
    } else if (event == QLatin1String(kPongEvent)) {
        // Every frame answers an outstanding ping; nothing more to do.
    } else if (event == QLatin1String(kErrorEvent)) {
        const auto data = jsonField(root, "data");
        scheduleReconnect(generation,
                          QStringLiteral("server error ") + (data ? jsonTextForm(*data) : QStringLiteral("null")));
    } else if (event == QLatin1String(kSubscriptionErrorEvent)) {
        handleSubscriptionRefused(generation, root);
    }
}

void SocketService::handleSubscriptionRefused(quint64 generation, const JsonValue& frame) {
    // Only a subscription that was asked for can be refused, and only ours concerns us; a
    // refusal that names no channel is of the one channel this client subscribes to.
    if (m_state != SocketConnectionState::subscribing && m_state != SocketConnectionState::live) {
        return;
    }
    const std::optional<QString> channel = readText(frame, "channel");
    // Without a channel no subscription has been sent on this connection yet, so there is nothing
    // the refusal could be about.
    if (!m_channel || (channel && *channel != *m_channel)) {
        return;
    }
    const SubscriptionRefusal refusal = subscriptionRefusal(frame);
    const QString status = refusal.status ? QString::number(*refusal.status) : QStringLiteral("none");
    qCWarning(lcSocket).noquote() << "SOCKET: subscription refused — status" << status
                                  << (refusal.error.isEmpty() ? QString() : QStringLiteral("— ") + refusal.error);
    // Refused is not unconfirmed: the client never goes live on it, and the reconnect has
    // the channel authorised afresh for its new socket.
    report(ReportedError::stateError(QStringLiteral("websocket subscription was refused")),
           QStringLiteral("ws-subscription-refused"),
           {{QStringLiteral("channel"), *m_channel},
            {QStringLiteral("status"), refusal.status ? QVariant(*refusal.status) : QVariant()},
            {QStringLiteral("attempt"), m_attempt}});
    scheduleReconnect(generation, QStringLiteral("subscription refused (status ") + status + u')');
}

// Runs the second half of the work, after readKitchenData() has done the first. A payload or
// handler that fails is logged and reported, but the connection stays up and the next frame is
// handled as usual.
void SocketService::handleKitchenData(const QString& event, ReadFrame& frame) {
    if (frame.undecodable) {
        qCWarning(lcSocket).noquote() << "SOCKET: unreadable kitchen data —" << *frame.undecodable;
        report(decodeError(*frame.undecodable), QStringLiteral("ws-kitchen-data-decode"),
               {{QStringLiteral("event"), event},
                {QStringLiteral("payload_type"), frame.payloadType},
                {QStringLiteral("payload_length"), frame.payloadLength}});
        return;
    }
    // A failed read and a failed step share one report. The step runs only if the read did not
    // throw.
    std::exception_ptr failure = frame.failure;
    if (!failure && frame.step) {
        try {
            frame.step();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        return;
    }
    const ReportedError error = ReportedError::from(failure);
    qCWarning(lcSocket).noquote() << "SOCKET: kitchen data handler failed —" << error.message;
    report(error, QStringLiteral("ws-kitchen-data-handler"),
           {{QStringLiteral("event"), event},
            {QStringLiteral("payload_type"), frame.payloadType},
            {QStringLiteral("payload_keys"), frame.payloadKeys}});
}

// The socket id is taken by value, since the caller's string is gone once this coroutine has been
// suspended.
QCoro::Task<void> SocketService::authorizeAndSubscribe(quint64 generation, QString socketId) {
    std::optional<SocketChannelAuth> auth;
    if (m_authorizer) {
        const auto self = m_self;
        // A copy: start() may replace the authoriser while this one runs.
        const SocketChannelAuthorizer authorizer = m_authorizer;
        try {
            auto result = co_await authorizer(socketId);
            auth = std::move(result);
        } catch (const std::exception& error) {
            qCWarning(lcSocket).noquote() << "SOCKET: channel authorization threw —" << error.what();
        } catch (...) {
            qCWarning(lcSocket).noquote() << "SOCKET: channel authorization threw — unknown error";
        }
        // Checked before any member is used again: the service may have been destroyed while the
        // authoriser ran. A stop or reconnect in that time is left to subscribe() to find.
        if (*self == nullptr) {
            co_return;
        }
    }
    // Nobody awaits this task: nothing may leave it.
    try {
        subscribe(generation, auth);
    } catch (const std::exception& error) {
        qCWarning(lcSocket).noquote() << "SOCKET: subscribing failed —" << error.what();
    } catch (...) {
        qCWarning(lcSocket).noquote() << "SOCKET: subscribing failed — unknown error";
    }
}

void SocketService::subscribe(quint64 generation, const std::optional<SocketChannelAuth>& auth) {
    // A newer attempt, a reconnect or a stop happened meanwhile; or a confirmation came
    // before the subscription was even sent.
    if (generation != m_generation || m_state != SocketConnectionState::subscribing) {
        return;
    }
    // No authoriser, one that threw and one that returned nothing all end here and take the
    // backoff.
    if (!auth) {
        scheduleReconnect(generation, QStringLiteral("channel authorization failed"));
        return;
    }
    // Set before the send, so that an answer arriving from inside it is already matched against
    // this channel.
    m_channel = auth->channel;
    if (send(subscribeFrame(*auth))) {
        awaitSubscribeOutcome(generation);
    } else {
        scheduleReconnect(generation, QStringLiteral("subscribe could not be sent"));
    }
}

// Strict at first: without a confirmation the connection is dropped and lenient mode begins. The
// next attempt then waits kLenientLiveDelayMs and goes live unconfirmed, unless a confirmation or
// a refusal comes first. Strict mode returns with stop() or a fresh start().
void SocketService::awaitSubscribeOutcome(quint64 generation) {
    m_phaseTimer.cancel();
    if (m_strictSubscribe) {
        m_phaseTimer = ScopedTimer(*m_scheduler, m_scheduler->schedule(kSubscribeConfirmTimeoutMs, [this, generation] {
            if (generation != m_generation || m_state != SocketConnectionState::subscribing) {
                return;
            }
            // Must change before the reconnect; otherwise a server that does not confirm would
            // have the client time out and reconnect without end.
            m_strictSubscribe = false;
            report(ReportedError::stateError(
                       QStringLiteral("websocket subscribe was never confirmed; lenient mode engaged")),
                   QStringLiteral("ws-subscribe-never-confirmed"),
                   {{QStringLiteral("channel"), m_channel ? QVariant(*m_channel) : QVariant()},
                    {QStringLiteral("attempt"), m_attempt}});
            scheduleReconnect(generation, QStringLiteral("no subscription_succeeded"));
        }));
    } else {
        m_phaseTimer = ScopedTimer(*m_scheduler, m_scheduler->schedule(kLenientLiveDelayMs, [this, generation] {
            if (generation == m_generation) {
                goLive(false);
            }
        }));
    }
}

// Reached from the confirmation event or from the lenient timer. Whichever comes first moves the
// state on, and the other then returns at the check.
void SocketService::goLive(bool confirmed) {
    if (m_state != SocketConnectionState::subscribing) {
        return;
    }
    const quint64 generation = m_generation;
    m_phaseTimer.cancel();
    // Only going live resets the backoff here, so a server that accepts sockets but fails at the
    // subscription still faces growing delays.
    m_attempt = 0;
    // Set before setState(), whose banner update reads it, and kept after a drop until the next
    // time the service goes live.
    m_liveUnconfirmed = !confirmed;
    const QString channel = m_channel.value_or(QString());
    if (!confirmed) {
        report(ReportedError::stateError(QStringLiteral("websocket went live on an unconfirmed subscription")),
               QStringLiteral("ws-live-unconfirmed"),
               {{QStringLiteral("channel"), m_channel ? QVariant(*m_channel) : QVariant()},
                {QStringLiteral("has_been_live"), m_hasBeenLive}});
        qCWarning(lcSocket).noquote() << "⚠️ WS LIVE (subscribe unconfirmed) —" << channel;
    } else if (m_hasBeenLive) {
        qCInfo(lcSocket).noquote() << "✅ WS RECONNECTED — subscribed to" << channel;
    } else {
        qCInfo(lcSocket).noquote() << "✅ WS CONNECTED — subscribed to" << channel;
    }
    m_hasBeenLive = true;
    setState(SocketConnectionState::live);
    if (generation != m_generation || !m_onLive) {
        return;
    }
    // A copy, because the callback may call start() and so replace m_onLive while it is running.
    const SocketLiveCallback onLive = m_onLive;
    try {
        onLive();
    } catch (const std::exception& error) {
        qCWarning(lcSocket).noquote() << "SOCKET: live callback failed —" << error.what();
    } catch (...) {
        qCWarning(lcSocket).noquote() << "SOCKET: live callback failed — unknown error";
    }
}

// Works in two steps: after kSilenceBeforePingMs without a frame it sends a ping, and if that is
// still unanswered kPongTimeoutMs later it reconnects. Both are noticed on a tick, so each can
// come up to one kTickMs late. Connecting is left out, as it has its own deadline.
void SocketService::checkLiveness() {
    if (m_state != SocketConnectionState::handshaking && m_state != SocketConnectionState::subscribing
        && m_state != SocketConnectionState::live) {
        return;
    }
    const qint64 now = nowMs();
    if (!m_pingSentAt) {
        if (now - m_lastFrameAt.value_or(now) >= kSilenceBeforePingMs) {
            sendPing();
        }
    } else if (now - *m_pingSentAt >= kPongTimeoutMs) {
        scheduleReconnect(m_generation, QStringLiteral("no pong received"));
    }
}

void SocketService::sendPing() {
    // Set before the send, so that an answer delivered from inside it clears the mark; set
    // afterwards, an answered ping would look outstanding and cost the connection.
    m_pingSentAt = nowMs();
    if (!send(eventFrame(kPingEvent))) {
        scheduleReconnect(m_generation, QStringLiteral("ping could not be sent"));
    }
}

// Turns each kind of failure into false and leaves the consequence to the caller: a subscribe or a
// ping that fails leads to a reconnect, a pong does not.
bool SocketService::send(const QByteArray& frame) {
    if (!m_connection) {
        return false;
    }
    // Held here: a handler run from inside the send may let go of the connection.
    const SocketConnectionPtr connection = m_connection;
    try {
        if (connection->sendText(QString::fromUtf8(frame))) {
            return true;
        }
        qCWarning(lcSocket).noquote() << "SOCKET: send failed — the socket is not open";
    } catch (const std::exception& error) {
        qCWarning(lcSocket).noquote() << "SOCKET: send failed —" << error.what();
    } catch (...) {
        qCWarning(lcSocket).noquote() << "SOCKET: send failed — unknown error";
    }
    return false;
}

// The way out of a failed connection, whatever the cause. The first caller wins: it raises the
// generation and moves to waitingRetry, so further reports about the same connection return here.
void SocketService::scheduleReconnect(quint64 generation, const QString& reason) {
    if (generation != m_generation || m_state == SocketConnectionState::stopped
        || m_state == SocketConnectionState::waitingRetry) {
        return;
    }
    // Has to happen while the state still says connecting and before the attempt number goes up.
    if (m_state == SocketConnectionState::connecting) {
        noteConnectFailure(reason);
    }
    const quint64 mine = ++m_generation;
    cancelTimers();
    // Not awaited: the members are emptied inside the call, while the old socket may go on closing
    // during the retry delay.
    teardownClient();

    const double r = m_random ? m_random() : 0.5;
    // Limiting r to 0..1 keeps the wait within 30 % of its base: the first retry comes after 700
    // to 1300 ms, the second after 1400 to 2600 ms.
    const qint64 delayMs = backoffDelayMs(m_attempt, std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.5);
    ++m_attempt;
    qCInfo(lcSocket).noquote() << "🔌 WS CLOSED —"
                               << (reason + QStringLiteral(". Retrying in ") + QString::number(delayMs)
                                   + QStringLiteral("ms"));
    setState(SocketConnectionState::waitingRetry);
    // A listener may have stopped or reopened meanwhile.
    if (mine != m_generation || m_state != SocketConnectionState::waitingRetry) {
        return;
    }
    // Carries no generation. cancelTimers() removes it on a stop or a new open, and the state
    // check covers the rest.
    m_retryTimer = ScopedTimer(*m_scheduler, m_scheduler->schedule(delayMs, [this] {
        if (m_state == SocketConnectionState::waitingRetry) {
            openConnection();
        }
    }));
}

void SocketService::noteConnectFailure(const QString& reason) {
    // Taken out even when the failure is not reported, so that an old cause cannot be attached to
    // a later failure.
    const QString cause = std::exchange(m_connectFailureCause, QString());
    // Reports the first failure of a row only: ten failed attempts give one report, until
    // onConnected() or a fresh start() clears the flag.
    if (std::exchange(m_connectFailureNoted, true)) {
        return;
    }
    // The key is in the path and a token may be in the query: neither is logged.
    const QString address =
        m_url ? QUrl(*m_url)
                    .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                    .toString()
              : QString();
    const QString why = cause.isEmpty() ? reason : cause;
    qCWarning(lcSocket).noquote() << "SOCKET: cannot connect to" << address << "—" << why;
    report(
        ReportedError::stateError(QStringLiteral("websocket could not connect: ") + why),
        QStringLiteral("ws-connect-failed"),
        {{QStringLiteral("address"), address}, {QStringLiteral("cause"), why}, {QStringLiteral("attempt"), m_attempt}});
}

// Takes connection and link out of the members before anything can suspend, so the service is free
// for a new connection at once. Callers may drop the task, as it runs on without them.
QCoro::Task<void> SocketService::teardownClient() {
    SocketConnectionPtr connection = std::exchange(m_connection, nullptr);
    const std::shared_ptr<Link> link = std::exchange(m_link, nullptr);
    if (!connection) {
        co_return;
    }
    auto closing = std::make_shared<CloseWait>();
    if (link) {
        // From here on the old connection's callbacks no longer reach the service, even those that
        // close() sets off itself.
        link->current = false;
        link->closing = closing;
        // The end was reported before the wait existed, so it is marked as finished by hand;
        // otherwise the closing would run into the cap.
        if (link->disconnected) {
            closing->finish(false);
        }
    }
    // The scheduler is passed as a shared pointer of its own, because the service, and m_scheduler
    // with it, may be gone before the close is done.
    co_await closeConnection(std::move(connection), std::move(closing), m_scheduler);
}

}  // namespace kds
