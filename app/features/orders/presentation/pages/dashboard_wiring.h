#pragma once

// Where the application-level events reach the board while the dashboard is shown: the
// board's first fetch, the realtime socket (its channel authoriser and its kitchen-data
// handler), the connectivity changes, the socket's fall from live, the queued changes the
// server refused, and the saving of the session for offline use.
//
// start() runs once, when the page first shows, in this order:
//   1. a first fetch of the board that shows its progress;
//   2. the socket is started (it does nothing when it runs already) with the channel
//      authoriser, a live callback that refetches the board silently (so every connection
//      and reconnection is followed by a fresh board), the kitchen-data handler and the
//      socket address;
//   3. the internet coming back forces a reconnection and a silent refetch; the internet
//      going away tells the board the connection is lost;
//   4. the socket falling from live to any other state tells the board the connection is
//      lost;
//   5. every queued change the server refused or that was given up raises the sync-failure
//      toast;
//   6. every board shown schedules a session save (one pending save at a time, ten seconds
//      after the first board); hiding the window saves at once; an exit request saves and
//      lets the application exit when the save is done, or after three seconds at most,
//      on a timer, never in a nested event loop.
// Destroying the wiring undoes 3 to 6 in that order, drops a pending save and dismisses
// the toast. The socket keeps running after the page: its callbacks hold what they need
// and never the wiring itself (sign-out stops the socket).
//
// The socket, the board and the application's life cycle are reached through the small
// interfaces below; DashboardWiring::forApplication() fills them with the process's own.

#include "core/json/json.h"
#include "core/services/error_report_client.h"
#include "core/services/socket_service.h"
#include "core/state/state_holder.h"
#include "core/time/scheduler.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/orders/domain/entities/order_entity.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

Q_DECLARE_LOGGING_CATEGORY(lcDashboard)

class DeviceIdService;
class ErrorReportService;
class InternetConnectionStatusService;
class OfflineRequestQueue;
class OfflineSessionSaver;
class SyncFailureToast;

// The board as the dashboard drives it.
class DashboardBoard {
public:
    virtual ~DashboardBoard();
    // A fetch of the whole board; a silent one keeps the shown board while it runs.
    virtual void fetch(bool silent) = 0;
    virtual void connectionLost() = 0;
    // The tickets of one socket message, in message order.
    virtual void receiveTickets(QList<OrderEntity> tickets) = 0;
    // listener runs for every board the board shows.
    [[nodiscard]] virtual Subscription onBoardShown(std::function<void()> listener) = 0;
};

// The realtime client as the dashboard drives it (SocketService).
class DashboardSocket {
public:
    virtual ~DashboardSocket();
    virtual void start(SocketChannelAuthorizer authorizer, SocketLiveCallback onLive,
                       SocketKitchenDataHandler onKitchenData, const QString& url) = 0;
    virtual void forceReconnectNow() = 0;
    [[nodiscard]] virtual SocketConnectionState state() const = 0;
    [[nodiscard]] virtual Subscription onStateChanged(std::function<void(SocketConnectionState)> listener) = 0;
};

// The application's window life cycle as the dashboard needs it.
class DashboardLifecycle {
public:
    // Answers an exit request: true lets the application exit.
    using ExitDecision = std::function<void(bool allow)>;

    virtual ~DashboardLifecycle();
    // listener runs every time the window is hidden.
    [[nodiscard]] virtual Subscription onHidden(std::function<void()> listener) = 0;
    // handler answers every exit request while the subscription lives.
    [[nodiscard]] virtual Subscription onExitRequest(std::function<void(ExitDecision)> handler) = 0;
};

struct DashboardWiringDependencies {
    // Shared: the socket's callbacks keep them after the page has gone.
    std::shared_ptr<DashboardBoard> board;
    std::shared_ptr<DashboardSocket> socket;
    std::shared_ptr<DashboardLifecycle> lifecycle;
    std::shared_ptr<OfflineSessionSaver> saver;
    std::shared_ptr<DeviceIdService> deviceId;
    AuthRepositoryPtr auth;
    // The signed-in session, read when the channel is authorised.
    std::function<UserInformationState()> session;
    // The tickets of a socket message's "Ticket_" map; may throw. Called on the thread the
    // socket reads the message on, which for a large one is a worker.
    std::function<QList<OrderEntity>(const JsonObject& ticketMap)> parseTickets;
    // The socket's address; may throw when the environment is not loaded.
    std::function<QString()> socketUrl;
    SchedulerPtr scheduler;

    // Process-wide services; they outlive the wiring.
    InternetConnectionStatusService* connectivity = nullptr;
    OfflineRequestQueue* queue = nullptr;
    SyncFailureToast* toast = nullptr;
    ErrorReportService* reporter = nullptr;
};

class DashboardWiring {
public:
    static constexpr qint64 kExitSaveCapMs = 3'000;
    static inline const QString kTicketParseReason = QStringLiteral("ws-ticket-parse");

    explicit DashboardWiring(DashboardWiringDependencies dependencies);
    ~DashboardWiring();

    DashboardWiring(const DashboardWiring&) = delete;
    DashboardWiring& operator=(const DashboardWiring&) = delete;

    // The application's own: the board of the container, SocketService::shared(), the
    // engine's life cycle, the container's saver, device id, auth repository, session and
    // ticket mapper, and the shared queue, connectivity, toast and error reporter.
    [[nodiscard]] static DashboardWiringDependencies forApplication();

    // The set-up above; a second call does nothing.
    void start();
    // A fetch of the board, while the page is there.
    void handleSetup(bool silent);

    // The authoriser handed to the socket: none without a signed-in session or when the
    // server gives no signature; else the channel "private-kitchen-display.<branch id or
    // 0>.<device id>" with the server's signature for it.
    [[nodiscard]] static QCoro::Task<std::optional<SocketChannelAuth>> authorizeChannel(
        std::function<UserInformationState()> session, std::shared_ptr<DeviceIdService> deviceId,
        AuthRepositoryPtr auth, QString socketId);

    // The context of a "ws-ticket-parse" report: with a "Ticket_" map, its keys in order
    // ("wrapper_keys"), the kind of its "ordinal" ("ordinal_type"), the length of that list
    // ("ticket_count") and its first 20 ids as text ("ticket_ids"), the last two null when
    // it is no list; without one, the payload's kind ("wrapper_type"). Kinds are named
    // "map", "list", "string", "int", "double", "bool" and "null".
    [[nodiscard]] static ErrorReportExtra ticketParseContext(const JsonValue& payload);

private:
    struct SocketCallbacks;

    void setupSocket();
    void setupConnectivityListener();
    void setupSocketStateListener();
    void setupOfflineQueueListener();
    void setupSessionSaving();
    void onInternetChanged();
    void onSocketStateChanged(SocketConnectionState state);

    DashboardWiringDependencies m_deps;
    bool m_started = false;
    bool m_mounted = true;
    bool m_socketWasLive = false;

    Subscription m_connectivity;
    Subscription m_socketState;
    Subscription m_queueEvents;
    Subscription m_boardStates;
    Subscription m_hidden;
    Subscription m_exitRequests;
};

}  // namespace kds
