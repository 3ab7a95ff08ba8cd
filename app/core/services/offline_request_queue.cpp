/*
 * Keeps unsent requests in one ordered list and runs two independent loops over it, one writing it
 * to the store and one sending from it. Each change to the list goes through changed(), which
 * recounts and hands a full snapshot to SaveChain; the outcome returns through onSaved(). flush()
 * picks the first active request, sends it and lets settle() decide whether it leaves the list and
 * whether the run goes on. Both loops are coroutines that can resume after the queue is destroyed,
 * so they hold shared pointers and test m_alive before touching members.
 */
#include "core/services/offline_request_queue.h"

#include "core/services/api_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/shared_preferences_service.h"
#include "core/state/detached.h"
#include "core/time/app_time.h"

#include <QStringList>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

namespace kds {

Q_LOGGING_CATEGORY(lcOfflineQueue, "kds.offline_queue")

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::offline_request_queue {

// " — message" when there is one.
QString messagePart(const std::optional<QString>& message) {
    return message ? QStringLiteral(" \u2014 ") + *message : QString();
}

// Whether `item` is sent after `request`. Requests read back from the store go first, in
// their order by queuedAt; requests of this run follow by their monotonic stamps, because
// their wall-clock times may jump backwards between two actions.
bool goesAfter(const QueuedRequest& item, const QueuedRequest& request) {
    // With stamps 100 and 250 in the list, a new request stamped 250 goes last: the comparison is
    // strict, so its equal is not sent after it. An item without a stamp never goes after a
    // stamped request.
    if (request.runStampMs()) {
        return item.runStampMs() && *item.runStampMs() > *request.runStampMs();
    }
    // A request without a stamp goes ahead of all stamped items, whatever their wall-clock times,
    // and among unstamped ones ahead of the first with a later queuedAt.
    return item.runStampMs() || item.queuedAt() > request.queuedAt();
}

// Where a request goes: before the first one sent after it, so requests of the same
// instant keep the order in which they came.
qsizetype insertionIndex(const QList<QueuedRequest>& items, const QueuedRequest& request) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (goesAfter(items.at(i), request)) {
            return i;
        }
    }
    // Nothing is sent after it, or the list is empty: the request is appended.
    return items.size();
}

}  // namespace detail::offline_request_queue

// ---- Events -------------------------------------------------------------------------

Subscription OfflineQueueEvents::listen(Listener listener) {
    // Ids only rise and the map is sorted by id, which is what makes listeners run in the order
    // they were added.
    const quint64 id = m_nextId++;
    m_listeners->emplace(id, std::move(listener));
    // The subscription holds the registry weakly, so cancelling it after the events object is gone
    // does nothing.
    std::weak_ptr<std::map<quint64, Listener>> registry = m_listeners;
    return Subscription([registry, id] {
        if (const auto listeners = registry.lock()) {
            listeners->erase(id);
        }
    });
}

void OfflineQueueEvents::add(const OfflineQueueEvent& event) const {
    // Held here: a listener may end the queue, or cancel another listener.
    const auto registry = m_listeners;
    // Iterating over a copy keeps the loop valid while listeners add or cancel others. One added
    // during this event is first called for the next.
    const auto listeners = *registry;
    for (const auto& [id, listener] : listeners) {
        // The live registry is asked again before each call, so a listener cancelled earlier in
        // this round is not called any more.
        if (!registry->contains(id)) {
            continue;
        }
        try {
            listener(event);
        } catch (const std::exception& error) {
            qCWarning(lcOfflineQueue) << "An offline queue listener failed:" << error.what();
        } catch (...) {
            qCWarning(lcOfflineQueue) << "An offline queue listener failed";
        }
    }
}

// ---- Save chain ---------------------------------------------------------------------

// One change's claim on the disk: done once a list at least as new as that change was
// written (stored) or refused.
struct OfflineRequestQueue::SaveTicket {
    bool done = false;
    bool stored = false;
    std::coroutine_handle<> waiter;
};

// Writes the queue's snapshots one after another, in the order of the changes. A snapshot
// still waiting when a newer one comes is superseded by it: every snapshot is the whole
// list, so the newer one holds everything the older one did. It outlives the queue until
// its last write is done, so that a waiting enqueue always resumes.
class OfflineRequestQueue::SaveChain : public std::enable_shared_from_this<SaveChain> {
public:
    // Waits for a ticket; gives whether the disk took it.
    class Awaiter {
    public:
        explicit Awaiter(SaveTicket* ticket) : m_ticket(ticket) {}
        // The write may have finished before the wait begins, since a save can complete without
        // suspending; the caller then goes straight on.
        [[nodiscard]] bool await_ready() const noexcept { return m_ticket->done; }
        // A ticket has room for one waiter; a second wait on the same ticket would replace the
        // first handle, which would then never be resumed.
        void await_suspend(std::coroutine_handle<> waiting) noexcept { m_ticket->waiter = waiting; }
        [[nodiscard]] bool await_resume() const noexcept { return m_ticket->stored; }

    private:
        // Not owned: the waiting coroutine must keep its own shared pointer to the ticket, as
        // enqueue() does.
        SaveTicket* m_ticket;
    };

    // Told of every write before its waiters resume: the ids of the list and whether the
    // disk took it.
    using Written = std::function<void(const QSet<QString>& ids, bool stored)>;

    SaveChain(std::shared_ptr<QueuedRequestStore> store, Written written)
        : m_store(std::move(store)), m_written(std::move(written)) {}

    std::shared_ptr<SaveTicket> submit(QList<QueuedRequest> snapshot) {
        auto ticket = std::make_shared<SaveTicket>();
        // Replaces a snapshot that has not been started, while the tickets pile up. If changes B
        // and C arrive while A is being written, only C's list is written next, and that write
        // settles the tickets of both B and C.
        m_next = std::move(snapshot);
        m_nextTickets.push_back(ticket);
        if (!m_running) {
            // Set before the start because a QCoro task runs at once up to its first suspension;
            // it may even finish, and clear the flag, before this call returns.
            m_running = true;
            // The coroutine receives a shared pointer to the chain, which keeps the chain alive
            // until the loop ends even if the queue has released it.
            runDetached(run(shared_from_this()), QStringLiteral("Offline queue save"));
        }
        return ticket;
    }

private:
    static QCoro::Task<void> run(std::shared_ptr<SaveChain> self) {
        while (self->m_next) {
            // Snapshot and tickets are taken out before the wait, so a change submitted during the
            // write fills fresh ones and is picked up by the next turn of the loop.
            const QList<QueuedRequest> snapshot = *std::exchange(self->m_next, std::nullopt);
            const auto tickets = std::exchange(self->m_nextTickets, {});
            const auto store = self->m_store;
            bool stored = false;
            try {
                const bool written = co_await store->save(snapshot);
                // Stays false when save() throws, so an exception and a refusal are handled alike
                // below.
                stored = written;
            } catch (const std::exception& error) {
                qCWarning(lcOfflineQueue) << "Saving the offline queue failed:" << error.what();
            } catch (...) {
                qCWarning(lcOfflineQueue) << "Saving the offline queue failed";
            }
            if (!stored) {
                qCWarning(lcOfflineQueue) << "The offline queue was not stored; it is written again soon";
            }
            QSet<QString> ids;
            for (const auto& request : snapshot) {
                ids.insert(request.id());
            }
            self->m_written(ids, stored);
            for (const auto& ticket : tickets) {
                // The result is complete before the waiter resumes, because resuming runs that
                // coroutine right here. It may enqueue again, which only sets m_next for the next
                // turn since m_running is still true.
                ticket->done = true;
                ticket->stored = stored;
                // Taking the handle out leaves the ticket without one, so it cannot be resumed
                // twice. It is empty when nobody waits, as with changes made by a flush.
                if (const auto waiter = std::exchange(ticket->waiter, {})) {
                    waiter.resume();
                }
            }
        }
        // There is no suspension between the last look at m_next and this line, so no snapshot can
        // slip in unnoticed on the one thread.
        self->m_running = false;
    }

    std::shared_ptr<QueuedRequestStore> m_store;
    Written m_written;
    // The newest list not yet being written; empty when no write is waiting.
    std::optional<QList<QueuedRequest>> m_next;
    // Tickets of the changes made since the current write took its snapshot.
    std::vector<std::shared_ptr<SaveTicket>> m_nextTickets;
    bool m_running = false;
};

// ---- Queue --------------------------------------------------------------------------

OfflineRequestQueue::OfflineRequestQueue(OfflineRequestQueueDependencies dependencies, QObject* parent)
    : QObject(parent),
      m_scheduler(dependencies.scheduler ? std::move(dependencies.scheduler) : appScheduler()),
      m_store(dependencies.store ? std::move(dependencies.store)
                                 : std::make_shared<HiveQueuedRequestStore>(LocalHiveService::sharedInstance())),
      m_sender(dependencies.sender
                   ? std::move(dependencies.sender)
                   : std::make_shared<HttpQueuedRequestSender>(
                       []() -> APIService& { return APIService::instance(); },
                       []() -> SharedPreferencesService& { return SharedPreferencesService::instance(); })),
      m_status(dependencies.connectionStatus ? dependencies.connectionStatus
                                             : &InternetConnectionStatusService::instance()),
      m_hasAccessToken(dependencies.hasAccessToken ? std::move(dependencies.hasAccessToken) : std::function<bool()>([] {
          // Only the presence of the key is tested, not whether the server still accepts the
          // token.
          return SharedPreferencesService::instance().containsKey(
              QString::fromLatin1(HttpQueuedRequestSender::kAccessTokenKey));
      })),
      m_retryIntervalMs(dependencies.retryIntervalMs),
      m_saveChain(std::make_shared<SaveChain>(m_store, [this, alive = m_alive](const QSet<QString>& ids, bool stored) {
          // The save chain can finish a write after the queue is destroyed; the flag is captured
          // separately because `this` may not be used to find that out.
          if (*alive) {
              onSaved(ids, stored);
          }
      })) {}

OfflineRequestQueue::~OfflineRequestQueue() {
    *m_alive = false;
    // Both timer callbacks capture `this`, so neither may be left to fire after destruction.
    cancelRetryTimer();
    m_scheduler->cancel(std::exchange(m_storeRetryTimer, {}));
}

OfflineRequestQueue& OfflineRequestQueue::shared() {
    static OfflineRequestQueue* const instance = new OfflineRequestQueue();
    return *instance;
}

QCoro::Task<void> OfflineRequestQueue::init() {
    const auto alive = m_alive;
    const auto store = m_store;
    auto loaded = co_await store->load();
    // The queue may have been destroyed while the store was read; from here on members are used.
    if (!*alive) {
        co_return;
    }
    const qsizetype loadedCount = loaded.size();
    // Requests enqueued while the store was being read are kept, in their place.
    for (const auto& request : std::as_const(m_items)) {
        const bool known = std::any_of(loaded.cbegin(), loaded.cend(),
                                       [&](const QueuedRequest& stored) { return stored.id() == request.id(); });
        // A request can be both in memory and in the loaded list, for example when init() runs
        // again; matching by id keeps it from being sent twice.
        if (!known) {
            loaded.insert(detail::offline_request_queue::insertionIndex(loaded, request), request);
        }
    }
    // With 3 loaded and 1 added from memory, 4 differs from 3 and the joined list is written
    // below. If nothing was added, the disk already holds this list and no write is needed.
    const bool merged = loaded.size() != loadedCount;
    // What was read back is on the disk.
    m_storedIds.clear();
    for (qsizetype i = 0; i < loadedCount; ++i) {
        m_storedIds.insert(loaded.at(i).id());
    }
    m_items = std::move(loaded);
    updatePendingCount();
    if (loadedCount > 0) {
        qCInfo(lcOfflineQueue).noquote()
            << QStringLiteral("\U0001F4C2 LOADED %1 left over from the last session").arg(loadedCount);
    }
    // A further init() reloads the list but keeps the subscriptions made by the first.
    if (!m_listening) {
        m_listening = true;
        m_internetSubscription = m_status->internet().listen([this](bool) { onConnectionChanged(); });
        m_serverReachableSubscription = m_status->serverReachable().listen([this](bool) { onConnectionChanged(); });
    }
    if (merged) {
        changed();
    }
    scheduleRetry(kFirstRetryDelayMs);
}

void OfflineRequestQueue::activate(std::optional<QString> scope) {
    // Two empty scopes are equal as well, so signing out twice does nothing the second time.
    if (scope == m_activeScope) {
        return;
    }
    m_activeScope = std::move(scope);
    // No request is moved or removed by a session change; only which of them count as active
    // differs.
    updatePendingCount();
    if (!m_activeScope) {
        qCInfo(lcOfflineQueue).noquote()
            << QStringLiteral("\U0001F464 SIGNED OUT \u2014 %1 kept for their sessions").arg(m_items.size());
    } else {
        qCInfo(lcOfflineQueue).noquote()
            << QStringLiteral("\U0001F464 SESSION %1 \u2014 %2 waiting for it").arg(*m_activeScope).arg(activeCount());
    }
    scheduleRetry(kFirstRetryDelayMs);
}

QCoro::Task<bool> OfflineRequestQueue::enqueue(QueuedRequest request) {
    // Taken before the insertion, or the new request would be counted among those it waits behind.
    const QString reason = holdReason();
    // A request that already names a scope keeps it. One made while signed out stays without a
    // scope and is therefore active in every session.
    if (!request.scope() && m_activeScope) {
        request = request.withScope(m_activeScope);
    }
    const qsizetype index = detail::offline_request_queue::insertionIndex(m_items, request);
    m_items.insert(index, request);
    const std::shared_ptr<SaveTicket> ticket = changed();

    QStringList pending;
    for (const auto& item : std::as_const(m_items)) {
        pending.append(item.summary());
    }
    qCInfo(lcOfflineQueue).noquote() << QStringLiteral("PENDING : [") + pending.join(QStringLiteral(", ")) + u']';
    // Counts the items of all scopes after the new one: in a list now 5 long, index 3 leaves 5 - 3
    // - 1 = 1 behind it.
    const qsizetype behind = m_items.size() - index - 1;
    qCInfo(lcOfflineQueue).noquote()
        << QStringLiteral("\U0001F4E5 QUEUED") + (behind > 0 ? QStringLiteral(" ahead of %1").arg(behind) : QString())
               + QStringLiteral(" (%1) %2 \u2014 %3 waiting").arg(reason, request.summary()).arg(activeCount());

    // Enqueuing never sends directly. It arms the timer with the normal interval, unless one is
    // pending or a flush is running; a running flush finds the request by itself.
    scheduleRetry();

    // The action counts as queued once the disk has it. Nothing of the queue is touched
    // after this wait: it may be gone by then.
    SaveChain::Awaiter written(ticket.get());
    const bool stored = co_await written;
    co_return stored;
}

QCoro::Task<void> OfflineRequestQueue::flush() {
    // A second call during a run returns at once, which keeps sends strictly one at a time.
    if (m_flushing || activeCount() == 0) {
        co_return;
    }
    // Only the internet flag is tested, not whether the server is reachable: the send itself finds
    // that out, so a server wrongly thought to be down is still tried.
    if (!m_status->hasInternet() || !m_hasAccessToken()) {
        scheduleRetry();
        co_return;
    }
    // Set before the first suspension, so that neither another flush nor scheduleRetry() does
    // anything until this run is over.
    m_flushing = true;
    cancelRetryTimer();
    qCInfo(lcOfflineQueue).noquote() << QStringLiteral("\U0001F504 SENDING QUEUE \u2014 %1 waiting").arg(activeCount());

    const auto alive = m_alive;
    // A local share keeps the sender alive while its coroutine is suspended, even if the queue
    // goes away.
    const auto sender = m_sender;
    bool drained = false;
    // Holds the error so that the flag is cleared and the timer armed on every path before it is
    // raised again.
    std::exception_ptr failure;
    try {
        for (;;) {
            // Looked up afresh each time: enqueue and activate may have changed the queue
            // during the last send.
            std::optional<QueuedRequest> next;
            for (const auto& item : std::as_const(m_items)) {
                if (isActive(item)) {
                    // A copy, because the list may be changed during the send and a reference into
                    // it could become invalid.
                    next = item;
                    break;
                }
            }
            if (!next) {
                drained = true;
                break;
            }
            if (!isServerPath(next->endpoint())) {
                // Never sendable, and never to be sent elsewhere: dropped as an unreadable one is.
                qCWarning(lcOfflineQueue)
                    << "Dropped a queued request that names a place outside the server's address:" << next->id()
                    << next->endpoint();
                // The id is certain to be found: nothing has suspended since the item was looked
                // up.
                m_items.removeAt(indexOfId(next->id()));
                changed();
                continue;
            }
            qCInfo(lcOfflineQueue).noquote()
                << QStringLiteral("\U0001F4E4 SENDING")
                       + (next->attempts() != 0
                              ? QStringLiteral(" (attempt %1/%2)").arg(next->attempts() + 1).arg(kMaxAttempts)
                              : QString())
                       + u' ' + next->summary();
            const QueuedSendResult result = co_await sender->send(*next);
            if (!*alive) {
                co_return;
            }
            const Step step = settle(*next, result);
            // Tested again because settle() raises signals and events synchronously, and a handler
            // may have destroyed the queue.
            if (!*alive) {
                co_return;
            }
            if (step == Step::stop) {
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    // Must come before scheduleRetry(), which returns early while a flush is marked as running.
    m_flushing = false;
    // Does nothing after a drained run, since no active request is left; after a stop or an error
    // it brings the next attempt.
    scheduleRetry();
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (drained) {
        // Comes last, so a listener may start another flush or destroy the queue without
        // disturbing this one. It is also raised when the last request was dropped rather than
        // sent.
        m_events.add(OfflineQueueFlushed{});
    }
}

bool OfflineRequestQueue::shouldHold() const {
    return m_status->isOffline() || hasPending();
}

bool OfflineRequestQueue::isActive(const QueuedRequest& request) const {
    // When signed out the active scope is empty and differs from any named scope, so only unscoped
    // requests are active.
    return !request.scope() || request.scope() == m_activeScope;
}

int OfflineRequestQueue::activeCount() const {
    return static_cast<int>(
        std::count_if(m_items.cbegin(), m_items.cend(), [this](const QueuedRequest& item) { return isActive(item); }));
}

qsizetype OfflineRequestQueue::indexOfId(const QString& id) const {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id() == id) {
            return i;
        }
    }
    return -1;
}

// Gives text for the log only; the first matching cause wins, and the last one is for a request
// that was tried and failed while nothing else stood in the way.
QString OfflineRequestQueue::holdReason() const {
    if (!m_status->hasInternet()) {
        return QStringLiteral("no network");
    }
    if (!m_status->isServerReachable()) {
        return QStringLiteral("server not answering");
    }
    if (const int waiting = activeCount(); waiting > 0) {
        return QStringLiteral("behind %1 still waiting").arg(waiting);
    }
    return QStringLiteral("request didn't reach the server");
}

void OfflineRequestQueue::updatePendingCount() {
    const int count = activeCount();
    if (count != m_pendingCount) {
        // Stored before the signal, so a slot that reads pendingCount() gets the new number.
        m_pendingCount = count;
        Q_EMIT pendingCountChanged(count);
    }
    // Runs even if the count is unchanged, since the list may hold other requests than before.
    updateSavedCounts();
}

void OfflineRequestQueue::updateSavedCounts() {
    int saved = 0;
    int unsaved = 0;
    for (const auto& item : std::as_const(m_items)) {
        if (!isActive(item)) {
            continue;
        }
        if (m_storedIds.contains(item.id())) {
            // With three active requests of which two are in m_storedIds, the result is 2 saved
            // and 1 unsaved while the store is failing, but 2 and 0 while the third is merely
            // being written.
            ++saved;
        } else if (m_storeFailing) {
            ++unsaved;
        }
    }
    if (saved != m_savedCount || unsaved != m_unsavedCount) {
        m_savedCount = saved;
        m_unsavedCount = unsaved;
        Q_EMIT savedCountsChanged();
    }
}

std::shared_ptr<OfflineRequestQueue::SaveTicket> OfflineRequestQueue::changed() {
    // Recounted before the submit, because a save that completes at once calls onSaved() inside
    // it.
    updatePendingCount();
    return m_saveChain->submit(m_items);
}

void OfflineRequestQueue::onSaved(const QSet<QString>& ids, bool stored) {
    if (stored) {
        // The whole set is replaced, which also forgets requests that have left the list. After a
        // refusal it is left alone, as the disk still holds the earlier list.
        m_storedIds = ids;
        m_storeFailing = false;
        m_scheduler->cancel(std::exchange(m_storeRetryTimer, {}));
    } else {
        m_storeFailing = true;
        // Further refusals while a retry is pending do not push it back.
        if (!m_storeRetryTimer.isValid()) {
            // Tried again until the disk takes it, whether or not anything changes meanwhile.
            m_storeRetryTimer = m_scheduler->schedule(kStoreRetryIntervalMs, [this] {
                // Cleared first, so that another refusal of the write started below can arm a new
                // timer.
                m_storeRetryTimer = {};
                if (m_storeFailing) {
                    changed();
                }
            });
        }
    }
    updateSavedCounts();
}

void OfflineRequestQueue::scheduleRetry(std::optional<qint64> delayMs) {
    // A pending timer wins over any new delay: a call asking for 2000 ms while a 10000 ms timer
    // runs changes nothing.
    if (m_flushing || m_retryTimer.isValid() || activeCount() == 0) {
        return;
    }
    m_retryTimer = m_scheduler->schedule(delayMs.value_or(m_retryIntervalMs), [this] {
        // The handle is spent; left valid, it would make scheduleRetry() believe a retry is still
        // coming, and none would be armed again.
        m_retryTimer = {};
        try {
            runDetached(flushQuietly(), QStringLiteral("Offline queue retry"));
        } catch (...) {
            qCWarning(lcOfflineQueue) << "The offline queue retry could not start";
        }
    });
}

void OfflineRequestQueue::cancelRetryTimer() {
    if (m_retryTimer.isValid()) {
        m_scheduler->cancel(std::exchange(m_retryTimer, {}));
    }
}

void OfflineRequestQueue::onConnectionChanged() {
    try {
        // A change that leaves the device offline starts nothing; the retry timer stays as it was.
        if (!m_status->isOffline()) {
            runDetached(flushQuietly(), QStringLiteral("Offline queue flush"));
        }
    } catch (...) {
        qCWarning(lcOfflineQueue) << "The offline queue flush could not start";
    }
}

QCoro::Task<void> OfflineRequestQueue::flushQuietly() {
    try {
        co_await flush();
    } catch (const std::exception& error) {
        qCWarning(lcOfflineQueue) << "Sending the offline queue failed:" << error.what();
    } catch (...) {
        qCWarning(lcOfflineQueue) << "Sending the offline queue failed";
    }
}

OfflineRequestQueue::Step OfflineRequestQueue::settle(const QueuedRequest& sent, const QueuedSendResult& result) {
    // By id: requests enqueued during the send may stand before it now.
    const qsizetype index = indexOfId(sent.id());
    const auto drop = [&] {
        if (index >= 0) {
            m_items.removeAt(index);
            changed();
        }
    };
    using detail::offline_request_queue::messagePart;
    const QString label = QLatin1Char('"') + sent.label() + QLatin1Char('"');
    // Whole seconds for the log: 10000 gives 10, and 1500 would give 1.
    const qint64 retrySeconds = m_retryIntervalMs / 1000;

    switch (result.outcome) {
    case QueuedSendOutcome::sent:
        drop();
        qCInfo(lcOfflineQueue).noquote()
            << QStringLiteral("\u2705 SENT %1 \u2014 %2 waiting").arg(label).arg(activeCount());
        return Step::next;
    case QueuedSendOutcome::rejected:
        drop();
        qCWarning(lcOfflineQueue).noquote()
            << QStringLiteral("\u274C REJECTED ") + label + messagePart(result.message) + QStringLiteral(". Dropped");
        m_events.add(OfflineRequestFailed{});
        // The run goes on, so one request the server refuses does not block those behind it.
        return Step::next;
    case QueuedSendOutcome::retryLater: {
        // The count in the list is preferred to the one in the sent copy. A first failure makes 0
        // + 1 = 1, below 2, so the request is kept; a second makes 1 + 1 = 2 and it is dropped.
        const int attempts = (index >= 0 ? m_items.at(index).attempts() : sent.attempts()) + 1;
        if (attempts < kMaxAttempts) {
            if (index >= 0) {
                m_items[index] = m_items.at(index).withAttempts(attempts);
                // Saves the raised count along with the list.
                changed();
            }
            qCWarning(lcOfflineQueue).noquote() << QStringLiteral("\u23F3 SERVER COULDN'T TAKE ") + label
                                                       + messagePart(result.message)
                                                       + QStringLiteral(" (attempt %1/%2). Retrying in %3s")
                                                             .arg(attempts)
                                                             .arg(kMaxAttempts)
                                                             .arg(retrySeconds);
            // Stopping here keeps the order: later requests must not overtake one that will be
            // tried again.
            return Step::stop;
        }
        drop();
        qCWarning(lcOfflineQueue).noquote()
            << QStringLiteral("\U0001F5D1\uFE0F GAVE UP on %1 after %2 attempts").arg(label).arg(kMaxAttempts)
                   + messagePart(result.message) + QStringLiteral(". Dropped");
        m_events.add(OfflineRequestFailed{});
        return Step::next;
    }
    // The attempt count is not raised, so a request is never given up merely because no answer
    // came, however long that lasts.
    case QueuedSendOutcome::unreachable:
        qCInfo(lcOfflineQueue).noquote()
            << QStringLiteral("\U0001F50C UNREACHABLE %1 \u2014 kept with %2 waiting. Retrying in %3s")
                   .arg(label)
                   .arg(activeCount())
                   .arg(retrySeconds);
        return Step::stop;
    }
    // Reached only for an outcome not handled above; the request is kept and the run ends.
    return Step::stop;
}

}  // namespace kds
