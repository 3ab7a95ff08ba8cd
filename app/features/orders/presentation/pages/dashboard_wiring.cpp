/*
 * Joins the board to the socket, the internet status, the offline queue and the window's life
 * cycle. Starting it asks for a first fetch and then sets up each source in turn, passing over a
 * source that was not supplied. Tickets pushed by the socket are parsed in one step and handed to
 * the board in a second; a lost connection is passed to the board, and a regained one leads to a
 * silent refetch. Every board shown schedules a save of the session, and hiding or exiting saves
 * at once. Listeners that use the wiring itself end with it, while the socket's callbacks and the
 * saves hold shared parts and may outlive it.
 */
#include "features/orders/presentation/pages/dashboard_wiring.h"

#include "core/services/device_id_service.h"
#include "core/services/error_report_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/state/detached.h"
#include "core/widgets/sync_failure_toast.h"
#include "shared/utils/offline_session_saver.h"

#include <QStringList>
#include <QVariant>

#include <exception>

namespace kds {

Q_LOGGING_CATEGORY(lcDashboard, "kds.orders.dashboard")

DashboardBoard::~DashboardBoard() = default;
DashboardSocket::~DashboardSocket() = default;
DashboardLifecycle::~DashboardLifecycle() = default;

namespace {

// Limits the ids in a parse report, not the count: for 25 tickets the report gives a count of 25
// and the first 20 ids.
constexpr int kReportedTicketIds = 20;

// Fixed names of our own for the kinds of JSON values, for the error report only.
QString jsonKindName(const std::optional<JsonValue>& value) {
    // An absent value and a JSON null give the same name, so a report does not tell a missing
    // field from a null one.
    if (!value) {
        return QStringLiteral("null");
    }
    switch (value->type()) {
    case JsonType::object:
        return QStringLiteral("map");
    case JsonType::array:
        return QStringLiteral("list");
    case JsonType::string:
        return QStringLiteral("string");
    case JsonType::int64:
    case JsonType::uint64:
        return QStringLiteral("int");
    case JsonType::real:
        return QStringLiteral("double");
    case JsonType::boolean:
        return QStringLiteral("bool");
    // Leaves the switch for the final return. With no default case, a compiler can warn when a new
    // JSON type is not handled.
    case JsonType::null:
        break;
    }
    return QStringLiteral("null");
}

// Runs the save, then lets the application exit, unless the cap let it exit first.
QCoro::Task<void> saveThenAllowExit(std::shared_ptr<OfflineSessionSaver> saver, std::function<void()> allow) {
    // Both parameters are taken by value, so they live in the coroutine's frame while it waits. If
    // the save throws, allow is not reached here and the exit is left to the cap's timer.
    co_await saver->saveNow();
    allow();
}

}  // namespace

// What the socket's callbacks work with. They outlive the page (the socket keeps them
// until it is given new ones), so they hold shared parts only.
struct DashboardWiring::SocketCallbacks {
    std::shared_ptr<DashboardBoard> board;
    std::function<QList<OrderEntity>(const JsonObject&)> parseTickets;
    ErrorReportService* reporter = nullptr;

    // Reads the tickets on whichever thread the socket reads the frame on, and gives the step
    // that hands them to the board, or that reports why they could not be read, on the UI
    // thread.
    [[nodiscard]] SocketKitchenDataStep readKitchenData(const JsonValue& payload) const {
        // A payload that is no object, has no "Ticket_" field or holds something other than an
        // object there gives an empty step: no tickets reach the board and no error is reported.
        const std::optional<JsonValue> tickets = jsonField(payload, "Ticket_");
        const std::optional<JsonObject> ticketMap = tickets ? asObject(*tickets) : std::nullopt;
        if (!asObject(payload) || !ticketMap) {
            return {};
        }
        try {
            // The parsing happens now, while the capture is initialised, so it runs on the reading
            // thread and inside the try. Only handing over the finished list waits for the UI
            // thread.
            return [board = board, read = parseTickets(*ticketMap)] { board->receiveTickets(read); };
        } catch (...) {
            // The exception pointer keeps the error alive after this block ends, for the step that
            // runs later. The context is likewise built now, since the payload is only a
            // reference.
            const std::exception_ptr error = std::current_exception();
            qCWarning(lcDashboard).noquote()
                << "some error has occured when parsing the ticket," << ReportedError::from(error).message;
            return [reporter = reporter, error, context = ticketParseContext(payload)] {
                if (reporter != nullptr) {
                    reporter->capture(error, kTicketParseReason, QString(), context);
                }
            };
        }
    }
};

DashboardWiring::DashboardWiring(DashboardWiringDependencies dependencies) : m_deps(std::move(dependencies)) {}

// Ends the subscriptions first, because several of their listeners capture this. The socket is not
// stopped: its callbacks hold no pointer to the wiring.
DashboardWiring::~DashboardWiring() {
    m_mounted = false;
    m_connectivity.reset();
    m_socketState.reset();
    m_queueEvents.reset();
    m_boardStates.reset();
    m_hidden.reset();
    m_exitRequests.reset();
    // A wiring that never started leaves the shared saver and toast alone, as it has scheduled and
    // shown nothing.
    if (m_started) {
        if (m_deps.saver) {
            m_deps.saver->cancelScheduled();
        }
        if (m_deps.toast != nullptr) {
            m_deps.toast->dismiss();
        }
    }
}

// A second call does nothing, so no listener is doubled. The socket is started before its state is
// first read, so the remembered state is the one after the start.
void DashboardWiring::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    handleSetup(false);
    setupSocket();
    setupConnectivityListener();
    setupSocketStateListener();
    setupOfflineQueueListener();
    setupSessionSaving();
}

void DashboardWiring::handleSetup(bool silent) {
    if (m_mounted && m_deps.board) {
        m_deps.board->fetch(silent);
    }
}

void DashboardWiring::setupSocket() {
    if (!m_deps.socket) {
        return;
    }
    QString url;
    // Without an address only the socket is left unstarted; start goes on to the connectivity,
    // queue and saving listeners.
    try {
        url = m_deps.socketUrl ? m_deps.socketUrl() : QString();
    } catch (const std::exception& error) {
        qCWarning(lcDashboard) << "The socket has no address:" << error.what();
        return;
    }
    auto callbacks = std::make_shared<const SocketCallbacks>(
        SocketCallbacks{.board = m_deps.board, .parseTickets = m_deps.parseTickets, .reporter = m_deps.reporter});
    SocketChannelAuthorizer authorizer = [session = m_deps.session, deviceId = m_deps.deviceId,
                                          auth = m_deps.auth](QString socketId) {
        return authorizeChannel(session, deviceId, auth, std::move(socketId));
    };
    // Captures the board and not this, as the socket may call it after the page is gone. The
    // refetch picks up what changed while the socket was not live.
    SocketLiveCallback onLive = [board = m_deps.board] {
        if (board) {
            board->fetch(true);
        }
    };
    SocketKitchenDataHandler onKitchenData = [callbacks](const JsonValue& payload) {
        return callbacks->readKitchenData(payload);
    };
    m_deps.socket->start(std::move(authorizer), std::move(onLive), std::move(onKitchenData), url);
}

void DashboardWiring::setupConnectivityListener() {
    if (m_deps.connectivity == nullptr) {
        return;
    }
    m_connectivity = m_deps.connectivity->internet().listen([this](bool) { onInternetChanged(); });
}

void DashboardWiring::onInternetChanged() {
    // Compares the service's previous and current values instead of using the listener's argument.
    // False to true reconnects and refetches silently, true to false tells the board, and two
    // equal values do nothing.
    const bool before = m_deps.connectivity->previousHasInternet();
    const bool now = m_deps.connectivity->hasInternet();
    if (!before && now) {
        if (m_deps.socket) {
            m_deps.socket->forceReconnectNow();
        }
        handleSetup(true);
    } else if (before && !now && m_deps.board) {
        m_deps.board->connectionLost();
    }
}

void DashboardWiring::setupSocketStateListener() {
    if (!m_deps.socket) {
        return;
    }
    // Taken before listening, so that a drop from an already live socket counts as a loss.
    m_socketWasLive = m_deps.socket->state() == SocketConnectionState::live;
    m_socketState = m_deps.socket->onStateChanged([this](SocketConnectionState state) { onSocketStateChanged(state); });
}

void DashboardWiring::onSocketStateChanged(SocketConnectionState state) {
    const bool live = state == SocketConnectionState::live;
    // Only leaving live counts: live to another state tells the board once, and moves between two
    // states that are not live tell it nothing. Going live needs no fetch here, as the onLive
    // callback does it.
    if (m_socketWasLive && !live && m_deps.board) {
        m_deps.board->connectionLost();
    }
    m_socketWasLive = live;
}

void DashboardWiring::setupOfflineQueueListener() {
    if (m_deps.queue == nullptr) {
        return;
    }
    // Only failed requests raise the toast; other queue events are passed over.
    m_queueEvents = m_deps.queue->events().listen([this](const OfflineQueueEvent& event) {
        if (std::holds_alternative<OfflineRequestFailed>(event) && m_mounted && m_deps.toast != nullptr) {
            m_deps.toast->report();
        }
    });
}

void DashboardWiring::setupSessionSaving() {
    const std::shared_ptr<OfflineSessionSaver> saver = m_deps.saver;
    if (!saver) {
        return;
    }
    if (m_deps.board) {
        // Holds the saver and not this. A save still scheduled when the page goes is cancelled in
        // the destructor.
        m_boardStates = m_deps.board->onBoardShown([saver] { saver->scheduleSave(); });
    }
    if (!m_deps.lifecycle) {
        return;
    }
    m_hidden = m_deps.lifecycle->onHidden(
        [saver] { runDetached(saver->saveNow(), QStringLiteral("Saving the session when hidden")); });
    // The answer must come even when the page goes while the save runs, so the handler
    // holds only shared parts.
    m_exitRequests =
        m_deps.lifecycle->onExitRequest([saver, scheduler = m_deps.scheduler](DashboardLifecycle::ExitDecision decide) {
            // Shared, because allowOnce is copied into both the timer and the save's coroutine;
            // whichever comes first sets the flag, and the other then returns without deciding
            // again.
            auto answered = std::make_shared<bool>(false);
            auto cap = std::make_shared<TimerHandle>();
            auto allowOnce = [answered, cap, scheduler, decide = std::move(decide)] {
                if (*answered) {
                    return;
                }
                *answered = true;
                if (scheduler) {
                    scheduler->cancel(*cap);
                }
                decide(true);
            };
            // Armed before the save begins, so a save that finishes at once finds a timer to
            // cancel. Without a scheduler there is no cap, and the exit waits for the save.
            if (scheduler) {
                *cap = scheduler->schedule(kExitSaveCapMs, allowOnce);
            }
            runDetached(saveThenAllowExit(saver, allowOnce), QStringLiteral("Saving the session before exit"));
        });
}

QCoro::Task<std::optional<SocketChannelAuth>> DashboardWiring::authorizeChannel(
    std::function<UserInformationState()> session, std::shared_ptr<DeviceIdService> deviceId, AuthRepositoryPtr auth,
    QString socketId) {
    // Kept as a local of the coroutine because signedIn points into it and must stay valid while
    // the calls below are awaited.
    const UserInformationState current = session ? session() : UserInformationState{};
    const UserInformationDefinedState* signedIn = definedSession(current);
    if (signedIn == nullptr || !deviceId || !auth) {
        co_return std::nullopt;
    }
    // A session without a branch goes on with an empty id instead of giving up.
    const QString branchId = signedIn->branch ? signedIn->branch->id : QString();
    const QString device = co_await deviceId->getDeviceId();
    const QString channel = SocketService::kitchenDisplayChannel(branchId, device);
    const Result<QString> signature = co_await auth->broadcastAuthentication(channel, socketId);
    // An empty signature can never be confirmed: asking again later is the better course.
    if (!signature || signature->isEmpty()) {
        co_return std::nullopt;
    }
    co_return SocketChannelAuth{channel, *signature};
}

// Describes the shape of a message that failed to parse: key names, kinds, a count and some ids,
// not the tickets' contents.
ErrorReportExtra DashboardWiring::ticketParseContext(const JsonValue& payload) {
    try {
        const std::optional<JsonValue> tickets = jsonField(payload, "Ticket_");
        const std::optional<JsonObject> ticketMap = tickets ? asObject(*tickets) : std::nullopt;
        if (!ticketMap) {
            return {{QStringLiteral("wrapper_type"), jsonKindName(payload)}};
        }
        QStringList keys;
        for (const auto member : *ticketMap) {
            keys.append(toQString(member.key));
        }
        const std::optional<JsonValue> ordinal = jsonField(*tickets, "ordinal");
        const std::optional<JsonArray> ordinalList = ordinal ? asArray(*ordinal) : std::nullopt;
        // Both stay invalid variants when "ordinal" is not a list; ordinal_type then tells what
        // was there instead.
        QVariant count;
        QVariant ids;
        if (ordinalList) {
            QStringList firstIds;
            for (const JsonValue entry : *ordinalList) {
                // Checked before appending, so the list stops at exactly the limit.
                if (firstIds.size() == kReportedTicketIds) {
                    break;
                }
                firstIds.append(jsonTextForm(entry));
            }
            count = static_cast<qint64>(ordinalList->size());
            ids = firstIds;
        }
        return {{QStringLiteral("wrapper_keys"), keys},
                {QStringLiteral("ordinal_type"), jsonKindName(ordinal)},
                {QStringLiteral("ticket_count"), count},
                {QStringLiteral("ticket_ids"), ids}};
    } catch (...) {
        // This runs while a parse error is being handled, so a second failure gives an empty
        // context and the first error is still reported.
        return {};
    }
}

}  // namespace kds
