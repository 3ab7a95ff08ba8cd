#pragma once

// The realtime client: keeps one subscription to the back office's private channel of
// this device alive and hands every kitchen-data event to the board.
//
// It speaks the Pusher Channels protocol (JSON text frames) over an injected WebSocket:
// it connects, waits for the server's greeting, has the channel authorised by the
// caller's authoriser, subscribes, answers and sends pings, and reconnects with back-off
// whenever a phase fails or stalls. The board starts it and watches its connection
// state, the connection banner shows its banner level, the root view and the
// connectivity listener ask it to check its connection at once, sign-out stops it.
//
// Phases and their limits: 8 s to open the socket, 10 s for the greeting, 25 s for the
// channel authorisation, 10 s for the confirmation of the subscription. A subscription
// that was never confirmed switches the client to lenient mode until stop(): from then
// on a connection goes live unconfirmed 5 s after subscribing unless confirmed first.
// A subscription the server refuses ("pusher:subscription_error" for this channel) is
// never taken as live, in either mode: the client reconnects with back-off, and the new
// connection has its channel authorised afresh.
// A watchdog pings after 10 s without a frame and reconnects when the ping stays
// unanswered for 10 s more; it and the banner supervisor run every 5 s. Reconnects wait
// 2^attempt s (attempt at most 5), capped at 30 s, with +-30 % jitter and a 500 ms floor;
// the attempt count returns to 0 whenever the client goes live.
//
// Every connection attempt takes a new generation; a reconnect and stop() raise it at
// once, so the late frames, time-outs, close reports and authoriser results of a
// superseded connection do nothing. Everything runs on the UI thread, but for the reading of
// large frames, which may run on a worker (SocketServiceDependencies::framePool).
//
// Faults worth following up go to the error reporter under the reasons
// "ws-frame-decode", "ws-kitchen-data-decode", "ws-kitchen-data-handler",
// "ws-subscribe-never-confirmed", "ws-subscription-refused", "ws-live-unconfirmed",
// "ws-downtime-stale" and "ws-connect-failed" (the socket cannot be opened: its address
// without path or query, and the cause, once for each streak of failures). The channel
// signature is never logged.

#include "core/json/json.h"
#include "core/services/error_report_client.h"
#include "core/services/socket_connection.h"
#include "core/time/scheduler.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace kds {

Q_DECLARE_LOGGING_CATEGORY(lcSocket)

enum class SocketConnectionState { idle, connecting, handshaking, subscribing, live, waitingRetry, stopped };

enum class SocketBannerLevel { none, reconnecting, stale };

[[nodiscard]] QString socketConnectionStateName(SocketConnectionState state);
[[nodiscard]] QString socketBannerLevelName(SocketBannerLevel level);

// What the channel authoriser gives: the full channel name and the server's signature
// for it. The signature is a credential: it is sent in the subscribe frame and nowhere else.
struct SocketChannelAuth {
    QString channel;
    QString auth;

    bool operator==(const SocketChannelAuth&) const = default;
};

// Takes the socket id of the server's greeting; gives the channel and its signature, or
// none when the channel cannot be authorised. It may also throw; either way the attempt
// ends and the client reconnects with back-off. A plain function returning a task from a
// free coroutine, not a capturing coroutine lambda.
using SocketChannelAuthorizer = std::function<QCoro::Task<std::optional<SocketChannelAuth>>(QString socketId)>;
// Runs every time the subscription becomes live, the first time included.
using SocketLiveCallback = std::function<void()>;
// What is done on the UI thread with the kitchen data a handler read; nothing when empty.
using SocketKitchenDataStep = std::function<void()>;
// Reads the decoded "data" of every kitchen-data event and gives the step that hands what it
// read on. The value points into a document that lives only for the read. A large frame is
// read on a worker thread (SocketServiceDependencies::framePool), so the read touches only
// what it owns or what may be shared between threads; the step runs on the UI thread, after
// every frame that came before. What either throws is reported as "ws-kitchen-data-handler"
// and goes no further.
using SocketKitchenDataHandler = std::function<SocketKitchenDataStep(const JsonValue& payload)>;
// Sends one report: the error, the reason, the extra data in the order of its keys.
using SocketErrorReporter =
    std::function<void(const ReportedError& error, const QString& reason, const ErrorReportExtra& extra)>;

struct SocketServiceDependencies {
    SchedulerPtr scheduler;
    ClockPtr clock;
    SocketConnectionFactory connectionFactory;
    // Uniform in [0, 1), for the back-off jitter. Values outside are clamped.
    std::function<double()> random;
    // Empty: faults are logged only.
    SocketErrorReporter reporter;
    // Where text frames of SocketService::kLargeFrameChars or more are read (their JSON, the
    // kitchen data's JSON and the handler's read of it), so that a flood of tickets does not
    // hold the UI thread for as long as it takes to read; the frames after such a frame wait
    // for it, so every frame is still handled in the order it came. None: every frame is read
    // on the UI thread.
    QThreadPool* framePool = nullptr;
};

class SocketService : public QObject {
    Q_OBJECT

public:
    // The event name of the server's kitchen-data event.
    static constexpr auto kKitchenDataEvent = "App\\Events\\UpdateKitchenData";

    static constexpr qint64 kConnectTimeoutMs = 8'000;
    static constexpr qint64 kHandshakeTimeoutMs = 10'000;
    static constexpr qint64 kChannelAuthTimeoutMs = 25'000;
    static constexpr qint64 kSubscribeConfirmTimeoutMs = 10'000;
    static constexpr qint64 kLenientLiveDelayMs = 5'000;
    static constexpr qint64 kTickMs = 5'000;
    static constexpr qint64 kSilenceBeforePingMs = 10'000;
    static constexpr qint64 kPongTimeoutMs = 10'000;
    static constexpr qint64 kTeardownCapMs = 3'000;
    static constexpr qint64 kBannerReconnectingAfterMs = 8'000;
    static constexpr qint64 kBannerStaleAfterMs = 60'000;
    // A frame this long holds a few dozen tickets: reading it costs the UI thread about a
    // millisecond, and a push of hundreds of tickets a frame of its own.
    static constexpr qsizetype kLargeFrameChars = 256 * 1024;

    explicit SocketService(SocketServiceDependencies dependencies, QObject* parent = nullptr);
    ~SocketService() override;

    SocketService(const SocketService&) = delete;
    SocketService& operator=(const SocketService&) = delete;

    // The process-wide client over QWebSocket, the application clock and timers, reporting
    // through ErrorReportService::shared(). Made on first use and never freed.
    [[nodiscard]] static SocketService& shared();

    // Stores the callbacks and the address, replacing earlier ones. While a connection
    // runs or waits to retry nothing else happens (it uses the new callbacks from now
    // on); otherwise the attempt count and strict subscription are reset, the banner
    // supervisor starts and a connection opens. An empty address opens nothing.
    void start(SocketChannelAuthorizer authorizer, SocketLiveCallback onLive, SocketKitchenDataHandler onKitchenData,
               const QString& url);
    // Ends the connection and every timer; completes when the socket is closed (at most
    // 3 s). The address and callbacks stay for a later start().
    QCoro::Task<void> stop();
    // Checks or restores the connection now: a live connection is pinged (unless a ping
    // is already outstanding), one waiting to retry reopens at once with the back-off
    // reset. Nothing while opening, after stop() or without an address.
    void forceReconnectNow();

    [[nodiscard]] SocketConnectionState state() const { return m_state; }
    [[nodiscard]] SocketBannerLevel bannerLevel() const { return m_bannerLevel; }
    // The reconnects scheduled since the client was last live.
    [[nodiscard]] int attempt() const { return m_attempt; }
    // False once a subscription went unconfirmed, until stop() or a fresh start().
    [[nodiscard]] bool isStrictSubscribe() const { return m_strictSubscribe; }
    [[nodiscard]] std::optional<QString> channel() const { return m_channel; }

    void setErrorReporter(SocketErrorReporter reporter);

    // The delay before reconnect number attempt (0 based), for r uniform in [0, 1).
    [[nodiscard]] static qint64 backoffDelayMs(int attempt, double r);
    // The device's private channel: "private-kitchen-display.<branch>.<device>", the
    // branch as "0" when there is none.
    [[nodiscard]] static QString kitchenDisplayChannel(const QString& branchId, const QString& deviceId);

Q_SIGNALS:
    void connectionStateChanged(kds::SocketConnectionState state);
    void bannerLevelChanged(kds::SocketBannerLevel level);

private:
    struct Link;
    // A text frame read as far as it can be away from the service (defined with it).
    struct ReadFrame;
    struct WaitingFrame {
        quint64 generation = 0;
        QString text;
    };

    void setState(SocketConnectionState next);
    void updateBannerLevel();
    void cancelTimers();
    void startPhaseTimer(qint64 delayMs, QString reason);
    QCoro::Task<void> openConnection();
    void beginConnection(quint64 generation);
    SocketConnection::Handlers handlersFor(const std::shared_ptr<Link>& link);
    void onConnected(quint64 generation);
    void onTransportError(quint64 generation, const QString& error);
    void onDisconnected(quint64 generation);
    void handleText(quint64 generation, const QString& text);
    // Reads and handles the waiting frames in order, until one must be read on the pool;
    // the end of its read handles it and goes on with the rest.
    void handleWaitingFrames();
    [[nodiscard]] bool readingOnPool() const;
    void handleFrame(quint64 generation, ReadFrame& frame);
    // Thread-safe: they touch nothing of the service.
    [[nodiscard]] static ReadFrame readFrame(const QString& text, SocketKitchenDataHandler handler);
    static void readKitchenData(const JsonValue& frame, const SocketKitchenDataHandler& handler, ReadFrame& read);
    void handleBinary(quint64 generation, const QByteArray& bytes);
    void handleOversized(quint64 generation);
    void handleKitchenData(const QString& event, ReadFrame& frame);
    void handleSubscriptionRefused(quint64 generation, const JsonValue& frame);
    QCoro::Task<void> authorizeAndSubscribe(quint64 generation, QString socketId);
    void subscribe(quint64 generation, const std::optional<SocketChannelAuth>& auth);
    void awaitSubscribeOutcome(quint64 generation);
    void goLive(bool confirmed);
    void checkLiveness();
    void sendPing();
    bool send(const QByteArray& frame);
    void scheduleReconnect(quint64 generation, const QString& reason);
    void noteConnectFailure(const QString& reason);
    // Detaches the current connection and closes it; the task ends when it is closed.
    QCoro::Task<void> teardownClient();
    void report(const ReportedError& error, const QString& reason, const ErrorReportExtra& extra) const;
    [[nodiscard]] qint64 nowMs() const;

    SchedulerPtr m_scheduler;
    ClockPtr m_clock;
    SocketConnectionFactory m_connectionFactory;
    std::function<double()> m_random;
    SocketErrorReporter m_reporter;
    // Cleared by the destructor, so that a coroutine resuming after it knows.
    std::shared_ptr<SocketService*> m_self;

    SocketConnectionState m_state = SocketConnectionState::idle;
    SocketBannerLevel m_bannerLevel = SocketBannerLevel::none;

    SocketConnectionPtr m_connection;
    std::shared_ptr<Link> m_link;
    std::optional<QString> m_channel;
    std::optional<QString> m_url;
    SocketChannelAuthorizer m_authorizer;
    SocketLiveCallback m_onLive;
    SocketKitchenDataHandler m_onKitchenData;
    QThreadPool* m_framePool = nullptr;
    // Frames that came while a large one was being read, in order.
    std::deque<WaitingFrame> m_waitingFrames;
    // The connection whose frame is being read on the pool.
    std::optional<quint64> m_readingOnPoolFor;

    quint64 m_generation = 0;
    int m_attempt = 0;
    bool m_hasBeenLive = false;
    bool m_strictSubscribe = true;
    bool m_liveUnconfirmed = false;
    // Opening the socket failed since it last opened: the address and cause are logged and
    // reported with the first failure only. The transport's text of the latest one.
    bool m_connectFailureNoted = false;
    QString m_connectFailureCause;

    // Monotonic milliseconds (Clock::elapsedMs), so that setting the wall clock neither
    // drops a healthy connection nor hides a dead one.
    std::optional<qint64> m_lastFrameAt;
    std::optional<qint64> m_pingSentAt;
    std::optional<qint64> m_downSince;

    // Declared after m_scheduler: they cancel their callbacks through it when they go.
    ScopedTimer m_retryTimer;
    ScopedTimer m_phaseTimer;
    ScopedTimer m_watchdog;
    ScopedTimer m_supervisor;
};

}  // namespace kds
