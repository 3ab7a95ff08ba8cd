#pragma once

// The board's write requests that could not be sent yet (no network, the server not
// answering, or earlier requests still waiting), kept on the device and sent later in the
// order the cook made them, to the same endpoints with the same bodies.
//
// The whole queue is stored in box storage ("offline_request_queue_box", key "pending")
// after every change, so it survives restarts; enqueue completes only once the disk holds
// the new request, so an action the board has shown as queued is never lost to a crash or
// an exit right after it. Each request carries the OfflineSessionKey of the session that
// made it, and only requests of the active session (and unscoped ones) are sent; the
// others stay stored until their session is active again.
//
//     auto& queue = OfflineRequestQueue::shared();
//     co_await queue.init();                                   // start-up, once
//     queue.activate(OfflineSessionKey::of(userName, branchId));
//     if (queue.shouldHold()) {
//         co_await queue.enqueue(QueuedRequest(endpoint, body, label, startedAt));
//     }
//     auto subscription = queue.events().listen([](const OfflineQueueEvent& event) { ... });
//
// Sending: a flush sends the active requests one at a time, oldest first. A request the
// server rejects (its error envelope) is dropped, one that fails with an HTTP status is
// retried once more on a later run and then dropped; each drop is an OfflineRequestFailed
// event. No answer at all leaves the queue as it is. A request whose endpoint names
// another server is dropped unsent, as an unreadable record is. A run that leaves no
// active request ends with OfflineQueueFlushed.
//
// Timers: one retry timer at a time, 10 s while active requests remain, never during a
// flush and never restarted or shortened; 2 s after init and after every session change
// (unless a timer is already pending); and a flush on every change of the internet or
// server-reachable flag that leaves the device online. Everything runs on the UI thread.
//
// A disk that refuses the queue (full, or not writable) loses nothing the running display
// holds: the requests stay queued in memory and are still sent, the write is tried again
// every 10 s until the disk takes it, and savedCount() and unsavedCount() tell how many of
// the active requests the disk holds and how many it refused, for the screen.
//
// A request (queued_request.h), where the queue keeps it (queued_request_store.h) and how it
// is sent (queued_request_sender.h) stand in headers of their own: the queue is given its
// store and its sender, the application's or a test's.

#include "core/services/queued_request.h"
#include "core/services/queued_request_sender.h"
#include "core/services/queued_request_store.h"
#include "core/state/state_holder.h"
#include "core/time/scheduler.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace kds {

class InternetConnectionStatusService;

// A flush ended with no active request left.
struct OfflineQueueFlushed {
    bool operator==(const OfflineQueueFlushed&) const = default;
};
// A queued request was dropped: rejected by the server, or given up after its attempts.
struct OfflineRequestFailed {
    bool operator==(const OfflineRequestFailed&) const = default;
};
using OfflineQueueEvent = std::variant<OfflineQueueFlushed, OfflineRequestFailed>;

// The queue's broadcast events. Listeners run synchronously, in the order they were added;
// one that throws is logged and the others still run.
class OfflineQueueEvents {
public:
    using Listener = std::function<void(const OfflineQueueEvent& event)>;

    [[nodiscard]] Subscription listen(Listener listener);
    void add(const OfflineQueueEvent& event) const;

private:
    std::shared_ptr<std::map<quint64, Listener>> m_listeners = std::make_shared<std::map<quint64, Listener>>();
    quint64 m_nextId = 1;
};

// Every collaborator may be left empty for the application's own.
struct OfflineRequestQueueDependencies {
    SchedulerPtr scheduler;
    std::shared_ptr<QueuedRequestStore> store;
    std::shared_ptr<QueuedRequestSender> sender;
    // Must outlive the queue.
    InternetConnectionStatusService* connectionStatus = nullptr;
    // Whether an access token is stored; without one a flush waits for the next retry.
    std::function<bool()> hasAccessToken;
    qint64 retryIntervalMs = 10'000;
};

class OfflineRequestQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)

public:
    static constexpr qint64 kRetryIntervalMs = 10'000;
    static constexpr qint64 kFirstRetryDelayMs = 2'000;
    // How soon a write the disk refused is tried again.
    static constexpr qint64 kStoreRetryIntervalMs = 10'000;
    // A request whose sends end in "retry later" this many times is dropped.
    static constexpr int kMaxAttempts = 2;

    explicit OfflineRequestQueue(OfflineRequestQueueDependencies dependencies = {}, QObject* parent = nullptr);
    ~OfflineRequestQueue() override;

    OfflineRequestQueue(const OfflineRequestQueue&) = delete;
    OfflineRequestQueue& operator=(const OfflineRequestQueue&) = delete;

    // The process-wide queue over the box storage, APIService, the stored access token and
    // the connectivity status. Made on first use and never freed.
    [[nodiscard]] static OfflineRequestQueue& shared();

    // Loads the stored requests (replacing those in memory), starts following the
    // connectivity flags (the first time) and schedules a retry 2 s later.
    QCoro::Task<void> init();

    // Makes scope the active session (none: signed out). Another scope than the active one
    // recounts the active requests and schedules a retry 2 s later.
    void activate(std::optional<QString> scope);

    // Stamps the active scope on a request without one, puts it in its place, stores the
    // queue and schedules a retry. Requests without a run stamp (read back from the store)
    // come first, by queuedAt; this run's requests follow, by their run stamps. Either way
    // a request goes after those of the same instant. Completes once the store has written
    // the queue holding it: true when the disk took it. Even when it did not, the request
    // stays queued in memory, and the write is tried again until the disk takes it.
    QCoro::Task<bool> enqueue(QueuedRequest request);

    // Sends the active requests in queue order until none is left or one must wait. Returns
    // at once while a run is going on, with no active request, with no internet or no
    // stored access token (the last two re-arm the retry timer). An error of the sender
    // or the store ends the run, re-arms the retry timer and is raised to the caller; the
    // queue's own timer and connectivity handlers catch it.
    QCoro::Task<void> flush();

    // True while the device is offline or any active request waits: a new action must then
    // queue behind them instead of overtaking them.
    [[nodiscard]] bool shouldHold() const;
    [[nodiscard]] bool hasPending() const { return activeCount() > 0; }
    // The number of active requests.
    [[nodiscard]] int pendingCount() const { return m_pendingCount; }
    // Of them, those the disk holds: in the last list it took.
    [[nodiscard]] int savedCount() const { return m_savedCount; }
    // Of them, those the disk refused: not in the last list it took, while its last write
    // failed. Zero while a write is only under way.
    [[nodiscard]] int unsavedCount() const { return m_unsavedCount; }
    [[nodiscard]] OfflineQueueEvents& events() { return m_events; }

    // Every request, every scope, in queue order.
    [[nodiscard]] const QList<QueuedRequest>& items() const { return m_items; }
    [[nodiscard]] const std::optional<QString>& activeScope() const { return m_activeScope; }
    [[nodiscard]] bool isFlushing() const { return m_flushing; }
    [[nodiscard]] bool hasRetryTimer() const { return m_retryTimer.isValid(); }
    [[nodiscard]] bool hasStoreRetryTimer() const { return m_storeRetryTimer.isValid(); }

Q_SIGNALS:
    void pendingCountChanged(int count);
    // savedCount or unsavedCount changed.
    void savedCountsChanged();

private:
    class SaveChain;
    struct SaveTicket;
    enum class Step { next, stop };

    [[nodiscard]] bool isActive(const QueuedRequest& request) const;
    [[nodiscard]] int activeCount() const;
    [[nodiscard]] qsizetype indexOfId(const QString& id) const;
    [[nodiscard]] QString holdReason() const;
    void updatePendingCount();
    void updateSavedCounts();
    // Records a change: recounts and queues a save of the list as it is now.
    std::shared_ptr<SaveTicket> changed();
    // The disk's answer to a save of the list of these ids.
    void onSaved(const QSet<QString>& ids, bool stored);
    void scheduleRetry(std::optional<qint64> delayMs = std::nullopt);
    void cancelRetryTimer();
    void onConnectionChanged();
    // A flush whose errors end here, for the timer and the connectivity listeners.
    QCoro::Task<void> flushQuietly();
    // Applies a send's outcome to the request with that id, wherever it now stands.
    Step settle(const QueuedRequest& sent, const QueuedSendResult& result);

    SchedulerPtr m_scheduler;
    std::shared_ptr<QueuedRequestStore> m_store;
    std::shared_ptr<QueuedRequestSender> m_sender;
    InternetConnectionStatusService* m_status = nullptr;
    std::function<bool()> m_hasAccessToken;
    qint64 m_retryIntervalMs = kRetryIntervalMs;

    QList<QueuedRequest> m_items;
    std::optional<QString> m_activeScope;
    int m_pendingCount = 0;
    // The ids of the last list the disk took, and whether its last write failed.
    QSet<QString> m_storedIds;
    bool m_storeFailing = false;
    int m_savedCount = 0;
    int m_unsavedCount = 0;
    TimerHandle m_storeRetryTimer;
    bool m_flushing = false;
    TimerHandle m_retryTimer;
    bool m_listening = false;
    Subscription m_internetSubscription;
    Subscription m_serverReachableSubscription;
    OfflineQueueEvents m_events;
    // False once the queue is gone, for coroutines resuming after that. Before the save
    // chain, which is told of its writes through it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<SaveChain> m_saveChain;
};

}  // namespace kds
