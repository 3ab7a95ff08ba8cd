/*
 * Keeps the order board: it fetches three server lists, merges tickets pushed over the socket and
 * emits loading, loaded and failure states. The handlers registered in the constructor do the
 * work, fed by the user, the socket, two timers, the offline queue and the session. The fetch
 * phase records whether a board is shown and whether a fetch runs, and a generation number tells a
 * late answer that it was overtaken. Every state change passes through onChange, which keeps the
 * phase, the selection and the release of old lists in step. After a wait, emit.isLive() must be
 * checked before the bloc is touched again.
 */
#include "features/orders/presentation/bloc/order_bloc.h"

#include "core/services/audio_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/services/offline_session_key.h"
#include "core/state/detached.h"
#include "core/utils/background_job.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/helpers/board_lists.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/utils/data_util.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcOrderBloc, "kds.board")

// Checked before any of them is taken.
OrderBlocDependencies& checkedBlocDependencies(OrderBlocDependencies& dependencies) {
    // Called from the initializer of m_selection, ahead of the dereferences of queue, connectivity
    // and audio. Members are initialised in declaration order, so this needs m_selection to be
    // declared before them. The saved board reader, the releaser and the pool are not required, as
    // the code copes without them.
    if (!dependencies.selection || !dependencies.userInformation || !dependencies.selectedCategoryKds
        || !dependencies.queue || !dependencies.connectivity || !dependencies.audio || !dependencies.scheduler
        || !dependencies.clock) {
        throw std::invalid_argument(
            "OrderBloc needs the selection, session and category holders, the offline queue, the connectivity, "
            "the audio, a scheduler and a clock");
    }
    return dependencies;
}

}  // namespace

OrderBloc::OrderBloc(OrderBlocDependencies dependencies, QObject* parent)
    : Bloc(OrderLoading{}, parent),
      m_selection(std::move(checkedBlocDependencies(dependencies).selection)),
      m_userInformation(std::move(dependencies.userInformation)),
      m_selectedCategoryKds(std::move(dependencies.selectedCategoryKds)),
      m_usecases(std::move(dependencies.usecases)),
      m_savedBoard(std::move(dependencies.savedBoard)),
      m_queue(*dependencies.queue),
      m_connectivity(*dependencies.connectivity),
      m_audio(*dependencies.audio),
      m_scheduler(std::move(dependencies.scheduler)),
      m_clock(std::move(dependencies.clock)),
      m_releaser(dependencies.releaser ? std::move(dependencies.releaser)
                                       : std::make_shared<ListReleaser<OrderEntity>>()),
      m_listsPool(dependencies.listsPool) {
    on(&OrderBloc::onInitialFetch);
    on(&OrderBloc::onChangedCategoryType);
    on(&OrderBloc::onReceiveTicketsFromSocket);
    on(&OrderBloc::onConnectionLost);
    registerWriteHandlers();
    // Every handler of an action event is registered above this line: the selection rule
    // starts after the action's own handler.
    on(&OrderBloc::onAnyAction);
    on(&OrderBloc::onRestoreBoard);
    on(&OrderBloc::onSessionEnded);

    // When a flush has ended, a silent refetch brings the server's view of the changes that were
    // queued. The isClosed test keeps an event from being added to a closed bloc.
    m_queueSubscription = m_queue.events().listen([this](const OfflineQueueEvent& event) {
        if (std::holds_alternative<OfflineQueueFlushed>(event) && !isClosed()) {
            add(OrderInitialFetchEvent::silentRefetch());
        }
    });
    // The session in place now is followed once by hand before listening for changes. This has to
    // come after the registrations, because without a signed-in user it adds
    // OrderSessionEndedEvent.
    followSession(m_userInformation->state());
    m_sessionSubscription =
        m_userInformation->listen([this](const UserInformationState& session) { followSession(session); });
}

OrderBloc::~OrderBloc() {
    // Both timer callbacks capture this, so neither may outlive the bloc, even one destroyed
    // without being closed.
    m_scheduler->cancel(m_retry.timer);
    m_scheduler->cancel(m_periodicTimer);
}

qint64 OrderBloc::retryDelayMs(int attempt) {
    // Attempts beyond the table repeat its last delay: with n entries, attempt n and all later
    // ones use index n - 1. A negative attempt uses index 0.
    const auto index = static_cast<std::size_t>(std::clamp(attempt, 0, static_cast<int>(kRetryDelaysMs.size()) - 1));
    return kRetryDelaysMs[index];
}

bool OrderBloc::isRetryScheduled() const {
    return m_scheduler->isScheduled(m_retry.timer);
}

bool OrderBloc::hasPendingRefetch() const {
    // The wish for another fetch lives in one of two places: with the running fetch, or, when none
    // runs, with the shown board. While waiting without a board there is none.
    if (const RunningFetch* running = runningFetch()) {
        return running->refetchWanted;
    }
    const auto* showing = std::get_if<fetch_phase::Showing>(&m_fetchPhase);
    return showing && showing->refetchOwed;
}

bool OrderBloc::isPeriodicRefetchScheduled() const {
    return m_scheduler->isScheduled(m_periodicTimer);
}

DateTime OrderBloc::nowUtc() const {
    return m_clock->now().toUtc();
}

DateTime OrderBloc::nowLocal() const {
    return m_clock->now().toLocal();
}

// ---- Session and queue ----------------------------------------------------------------

void OrderBloc::followSession(const UserInformationState& session) {
    // A session without a branch still gets a queue key, made from the user name and no branch.
    if (const UserInformationDefinedState* signedIn = definedSession(session)) {
        const std::optional<QString> branchId =
            signedIn->branch ? std::optional<QString>(signedIn->branch->id) : std::nullopt;
        m_queue.activate(OfflineSessionKey::of(signedIn->user.username, branchId));
        return;
    }
    // Without a signed-in user the queue loses its key first; then the event that empties the
    // board is added.
    m_queue.activate(std::nullopt);
    if (!isClosed()) {
        add(OrderSessionEndedEvent{});
    }
}

void OrderBloc::startQueueFlush() {
    // The flush reports its end through the queue's events; nobody waits for it here.
    runDetached(m_queue.flush(), QStringLiteral("offline queue flush"));
}

// ---- Timers ---------------------------------------------------------------------------

void OrderBloc::schedulePeriodicRefetch() {
    m_scheduler->cancel(m_periodicTimer);
    m_periodicTimer = m_scheduler->schedule(kPeriodicRefetchMs, [this, live = liveness()] {
        if (!live.isLive()) {
            return;
        }
        // Set again before the fetch is added, so the period goes on even when that fetch fails or
        // ends early, for example without internet. A fetch that succeeds starts the interval
        // afresh.
        schedulePeriodicRefetch();
        add(OrderInitialFetchEvent::periodicRefetch());
    });
}

void OrderBloc::scheduleRefetchRetry() {
    cancelRetry();
    // The attempt is read before it is raised: the first failure uses delay 0 of the table, the
    // second delay 1. cancelRetry leaves the count alone, so the delays advance until a fetch
    // succeeds or stopFetching resets it.
    const qint64 delay = retryDelayMs(m_retry.attempt++);
    m_retry.timer = m_scheduler->schedule(delay, [this, live = liveness()] {
        if (!live.isLive()) {
            return;
        }
        // The timer has fired, so its handle is dropped before the refetch is added.
        m_retry.timer = {};
        add(OrderInitialFetchEvent::silentRefetch());
    });
}

void OrderBloc::cancelRetry() {
    m_scheduler->cancel(m_retry.timer);
    m_retry.timer = {};
}

// ---- The fetch's phases ---------------------------------------------------------------

int OrderBloc::startFetch() {
    using namespace fetch_phase;
    RunningFetch fetch;
    // A new number makes the answer of any fetch still running stale: if fetch 2 runs when fetch 3
    // starts, finishFetch(2) finds 3 and gives nothing.
    fetch.generation = ++m_fetchGeneration;
    // Read while the old phase is still in place, since the assignment below discards the wish
    // stored there.
    fetch.refetchWanted = hasPendingRefetch();
    // What was pushed during an earlier fetch stays behind with it; what waits for the next
    // board shown waits on.
    FetchPhase next = std::visit(PhaseVisitor{
                                     [&](Showing&) -> FetchPhase { return Refreshing{std::move(fetch)}; },
                                     [&](Refreshing&) -> FetchPhase { return Refreshing{std::move(fetch)}; },
                                     [&](Loading& phase) -> FetchPhase {
                                         return Loading{std::move(fetch), std::move(phase.forNextBoard)};
                                     },
                                     [&](Waiting& phase) -> FetchPhase {
                                         return Loading{std::move(fetch), std::move(phase.forNextBoard)};
                                     },
                                 },
                                 m_fetchPhase);
    // Assigned only after the visit, because the lambdas hold references into the old phase.
    m_fetchPhase = std::move(next);
    // The new fetch does what the retry was waiting to do; the attempt count stays.
    cancelRetry();
    return m_fetchGeneration;
}

std::optional<RunningFetch> OrderBloc::finishFetch(int generation) {
    using namespace fetch_phase;
    RunningFetch* running = runningFetch();
    // Gives nothing when the fetch was stopped or a newer one took its place, and then leaves the
    // phase untouched.
    if (!running || running->generation != generation) {
        return std::nullopt;
    }
    // Moved out before the phase is replaced, which would destroy it together with the tickets
    // pushed meanwhile.
    RunningFetch answered = std::move(*running);
    if (auto* loading = std::get_if<Loading>(&m_fetchPhase)) {
        m_fetchPhase = Waiting{std::move(loading->forNextBoard)};
    } else {
        m_fetchPhase = Showing{};
    }
    return answered;
}

void OrderBloc::stopFetching() {
    // Raising the number overtakes both a running fetch and a saved board still being read. The
    // fresh phase below also drops parked pushes and any refetch still wanted.
    ++m_fetchGeneration;
    m_fetchPhase = isLoadedNow() ? FetchPhase(fetch_phase::Showing{}) : FetchPhase(fetch_phase::Waiting{});
    cancelRetry();
    m_retry.attempt = 0;
}

// Matches the phase to the coming state without losing a running fetch. A loud fetch over a shown
// board shows it: startFetch goes from Showing to Refreshing, then emitting OrderLoading turns
// that into Loading with the same fetch and generation.
void OrderBloc::followShownBoard(bool shown) {
    using namespace fetch_phase;
    // Whoever showed a board has taken what was kept for it, so nothing is left behind.
    FetchPhase next =
        std::visit(PhaseVisitor{
                       [&](Showing& phase) -> FetchPhase { return shown ? FetchPhase(phase) : Waiting{}; },
                       [&](Waiting& phase) -> FetchPhase { return shown ? FetchPhase(Showing{}) : std::move(phase); },
                       [&](Refreshing& phase) -> FetchPhase {
                           return shown ? FetchPhase(std::move(phase)) : Loading{std::move(phase.fetch), {}};
                       },
                       [&](Loading& phase) -> FetchPhase {
                           return shown ? FetchPhase(Refreshing{std::move(phase.fetch)}) : std::move(phase);
                       },
                   },
                   m_fetchPhase);
    m_fetchPhase = std::move(next);
}

// The pointer leads into m_fetchPhase and is valid only until the phase is next replaced.
const RunningFetch* OrderBloc::runningFetch() const {
    if (const auto* refreshing = std::get_if<fetch_phase::Refreshing>(&m_fetchPhase)) {
        return &refreshing->fetch;
    }
    if (const auto* loading = std::get_if<fetch_phase::Loading>(&m_fetchPhase)) {
        return &loading->fetch;
    }
    return nullptr;
}

RunningFetch* OrderBloc::runningFetch() {
    // as_const selects the const overload; without it this function would call itself. The cast is
    // sound because the bloc is not const here.
    return const_cast<RunningFetch*>(std::as_const(*this).runningFetch());
}

ParkedPushes OrderBloc::takeParkedForNextBoard() {
    if (auto* waiting = std::get_if<fetch_phase::Waiting>(&m_fetchPhase)) {
        // Leaves an empty set behind, so parked tickets are handed out once.
        return std::exchange(waiting->forNextBoard, {});
    }
    if (auto* loading = std::get_if<fetch_phase::Loading>(&m_fetchPhase)) {
        return std::exchange(loading->forNextBoard, {});
    }
    return {};
}

// ---- Fetch ----------------------------------------------------------------------------

QCoro::Task<void> OrderBloc::onInitialFetch(const OrderInitialFetchEvent& event, Emit emit) {
    // A copy, because a loud fetch replaces the board with OrderLoading and a failed one puts this
    // state back.
    const OrderState started = state();
    const bool wasLoaded = loadedBoard(started) != nullptr;
    bool silent = event.silent;

    if (wasLoaded) {
        // Queued changes go first; their flush brings the silent fetch that shows them.
        if (m_queue.hasPending()) {
            startQueueFlush();
            co_return;
        }
        // With a board on screen and no internet, a loud request ends here and leaves the board as
        // it is, rather than trade it for a loading state.
        if (!silent && m_connectivity.isOffline()) {
            if (!m_connectivity.hasInternet()) {
                co_return;
            }
            // Internet without the server: refetch behind the shown board.
            silent = true;
        }
    }
    // Nothing is shown and there is no internet, so the saved board is tried before the server. If
    // there is none, the fetch below is still attempted.
    if (!silent && !wasLoaded && !m_connectivity.hasInternet()) {
        SavedBoardRead restored = co_await restoreSavedBoard(emit);
        if (!emit.isLive() || restored.overtaken) {
            co_return;
        }
        if (restored.parked) {
            schedulePeriodicRefetch();
            pushParked(emit, std::move(*restored.parked));
            co_return;
        }
    }
    if (silent) {
        if (!m_connectivity.hasInternet()) {
            // An empty screen needs the retry timer; a shown board can stay as it is.
            if (!isLoadedNow()) {
                scheduleRefetchRetry();
            }
            co_return;
        }
        // A silent request never runs beside another fetch: it leaves a note, and the running
        // fetch asks for one more when it is done. A loud request passes this by and overtakes the
        // running fetch.
        if (RunningFetch* running = runningFetch()) {
            running->refetchWanted = true;
            co_return;
        }
    }

    // Must precede OrderLoading, so that the change hook finds the running fetch and carries it
    // into the Loading phase.
    const int generation = startFetch();
    if (!silent) {
        emit(OrderLoading{});
    }
    std::optional<ServerLists> fetched = co_await loadOrders();
    if (!emit.isLive()) {
        co_return;
    }
    // The fetched lists were retired: the board keeps copies of their tickets, and what it
    // does not keep is freed on a worker.
    postReleaseSweep();
    // None when a newer fetch, a restored board or the end of the session took over: the
    // phase is theirs now.
    std::optional<RunningFetch> answered = finishFetch(generation);
    if (!answered) {
        co_return;
    }
    // Changes were queued while the fetch ran, so its lists may lack them and would undo them on
    // screen. The answer is dropped, and the flush brings a new fetch.
    if (isLoadedNow() && m_queue.hasPending()) {
        startQueueFlush();
        co_return;
    }

    // The retry is set whatever is shown. What follows picks the best board left: the one on
    // screen, the one shown before loading, the saved one, and OrderFailure last.
    if (!fetched) {
        scheduleRefetchRetry();
        if (isLoadedNow()) {
            co_return;
        }
        // Whatever board is shown now has not seen what was pushed while none was shown.
        if (wasLoaded) {
            // Taken before the emit, since showing a board moves the phase on to Showing and would
            // drop what was parked.
            ParkedPushes parked = takeParkedForNextBoard();
            emit(started);
            pushParked(emit, std::move(parked));
            co_return;
        }
        SavedBoardRead restored = co_await restoreSavedBoard(emit);
        if (!emit.isLive() || restored.overtaken) {
            co_return;
        }
        if (!restored.parked) {
            emit(OrderFailure{});
            co_return;
        }
        pushParked(emit, std::move(*restored.parked));
        co_return;
    }

    m_retry.attempt = 0;
    cancelRetry();
    // The server answered after the pushes kept for the next board: its lists hold them.
    (void)takeParkedForNextBoard();
    BucketedOrders lists = std::move(fetched->lists);
    // Tickets pushed while the fetch ran may be missing from its lists. The three lists are
    // joined, merged with the pushes and bucketed again, then sorted, as the worker's order no
    // longer holds after that.
    if (!answered->pushed.isEmpty()) {
        QList<OrderEntity> joined;
        joined.reserve(lists.current.size() + lists.hold.size() + lists.recent.size());
        joined << lists.current << lists.hold << lists.recent;
        lists = BoardLists::bucketOrders(BoardLists::mergeIncomingOrders(joined, std::move(answered->pushed).values()));
        BoardLists::sortByPreparing(lists);
    }

    const OrderState now = state();
    const OrderLoaded* shown = loadedBoard(now);
    // A periodic fetch that found nothing new emits no state. The wish for another fetch is kept
    // with the phase, and startFetch hands it to the next one.
    if (event.periodic && shown && BoardLists::ordersUnchanged(*shown, lists)) {
        if (auto* showing = std::get_if<fetch_phase::Showing>(&m_fetchPhase)) {
            showing->refetchOwed = answered->refetchWanted;
        }
        schedulePeriodicRefetch();
        co_return;
    }
    // A silent refetch keeps the chosen category, printer group and kitchen category; a loud one,
    // or the first board, starts with fresh choices.
    if (silent && shown) {
        emit(OrderLoaded(shown->categoryType(), shown->selectedPrinterGroup(), shown->selectedCategoryKds(),
                         std::move(lists.current), std::move(lists.recent), std::move(lists.hold), nowLocal()));
    } else {
        emit(OrderLoaded::fresh(std::move(lists.current), std::move(lists.recent), std::move(lists.hold), nowLocal()));
    }
    schedulePeriodicRefetch();
    // Somebody asked for a refetch while this one ran, and its answer may predate the reason for
    // asking.
    if (answered->refetchWanted) {
        add(OrderInitialFetchEvent::silentRefetch());
    }
}

QCoro::Task<std::optional<OrderBloc::ServerLists>> OrderBloc::loadOrders() {
    // Started together, awaited one by one. Nothing of the bloc is touched after the first
    // wait: the caller checks that it is still live.
    const std::shared_ptr<ListReleaser<OrderEntity>> releaser = m_releaser;
    QThreadPool* const listsPool = m_listsPool;
    try {
        QCoro::Task<Result<QList<OrderEntity>>> current = m_usecases.fetchCurrentOrders->call();
        QCoro::Task<Result<QList<OrderEntity>>> hold = m_usecases.fetchHoldOrders->call();
        QCoro::Task<Result<QList<OrderEntity>>> recent = m_usecases.fetchRecentOrders->call();
        // All three are awaited even if the first fails, so each list that did arrive can be
        // retired below.
        Result<QList<OrderEntity>> currentResult = co_await std::move(current);
        Result<QList<OrderEntity>> holdResult = co_await std::move(hold);
        Result<QList<OrderEntity>> recentResult = co_await std::move(recent);
        // Whatever becomes of them (shown, unchanged, overtaken, one of the three failed),
        // the decoded tickets are not freed on this thread.
        for (const Result<QList<OrderEntity>>* result : {&currentResult, &holdResult, &recentResult}) {
            if (*result) {
                releaser->retire(**result);
            }
        }
        // One failed list discards the other two: a board is shown complete or not at all.
        if (!currentResult || !holdResult || !recentResult) {
            co_return std::nullopt;
        }
        // The lambda owns the three lists, so it can run on a worker without touching the bloc.
        auto bucket = [current = std::move(*currentResult), hold = std::move(*holdResult),
                       recent = std::move(*recentResult)] {
            BucketedOrders lists = BoardLists::bucketServerOrders(current, hold, recent);
            BoardLists::sortByPreparing(lists);
            return lists;
        };
        // Without a pool the bucketing and sorting run right here, with the same result.
        if (listsPool == nullptr) {
            co_return ServerLists{bucket()};
        }
        BucketedOrders lists = co_await inBackground(*listsPool, std::move(bucket));
        co_return ServerLists{std::move(lists)};
    } catch (const std::exception& error) {
        qCWarning(lcOrderBloc) << "loading the board failed:" << error.what();
    } catch (...) {
        qCWarning(lcOrderBloc) << "loading the board failed";
    }
    co_return std::nullopt;
}

QCoro::Task<OrderBloc::SavedBoardRead> OrderBloc::restoreSavedBoard(Emit emit) {
    // Compared after the read: a different number means that a fetch was started or stopped
    // meanwhile, and the saved board must not cover what came of it.
    const int generation = m_fetchGeneration;
    SavedBoardRead outcome;
    // Not the same as overtaken: with no reader the caller goes on to its next choice instead of
    // stopping.
    if (!m_savedBoard) {
        co_return outcome;
    }
    std::optional<SavedBoard> saved;
    try {
        QCoro::Task<std::optional<SavedBoard>> reading = m_savedBoard();
        saved = co_await std::move(reading);
    } catch (const std::exception& error) {
        qCWarning(lcOrderBloc) << "reading the saved board failed:" << error.what();
    } catch (...) {
        qCWarning(lcOrderBloc) << "reading the saved board failed";
    }
    if (!emit.isLive()) {
        co_return outcome;
    }
    if (m_fetchGeneration != generation || isLoadedNow()) {
        outcome.overtaken = true;
        co_return outcome;
    }
    if (!saved) {
        co_return outcome;
    }
    // Set even when no push was waiting: a value here tells the caller that the saved board was
    // shown. It is taken before the emit, which would drop it.
    outcome.parked = takeParkedForNextBoard();
    emit(savedBoardState(std::move(saved->current), std::move(saved->hold), std::move(saved->recent)));
    co_return outcome;
}

// Takes hold before recent, while fresh wants recent before hold. All three have the same type, so
// a mix-up would still compile.
OrderLoaded OrderBloc::savedBoardState(QList<OrderEntity> current, QList<OrderEntity> hold,
                                       QList<OrderEntity> recent) const {
    // Shown as it was saved: neither bucketed again nor sorted.
    return OrderLoaded::fresh(std::move(current), std::move(recent), std::move(hold), nowLocal());
}

// ---- Other board events ---------------------------------------------------------------

QCoro::Task<void> OrderBloc::onChangedCategoryType(const OrderOnChangedCategoryTypeEvent& event, Emit emit) {
    const OrderState current = state();
    const OrderLoaded* shown = loadedBoard(current);
    if (!shown || event.categoryType == event.previousCategoryType) {
        co_return;
    }
    QList<OrderEntity> recent = shown->loadedInitialRecentOrders();
    // Only the switch to the recent tab trims that list to its time window; other switches carry
    // it over as it is.
    if (event.categoryType == SelectedCategoryType::recentOrders) {
        recent = OrderHelper::withinRecentOrdersWindow(recent, nowUtc());
    }
    emit(OrderLoaded(event.categoryType, event.selectedPrinterGroup, event.selectedCategoryKds,
                     shown->loadedInitialOrders(), std::move(recent), shown->loadedInitialHoldOrders(), nowLocal()));
}

QCoro::Task<void> OrderBloc::onReceiveTicketsFromSocket(const OrderReceiveTicketsSocketEvent& event, Emit emit) {
    if (event.tickets.isEmpty()) {
        co_return;
    }
    // What a push meets is the phase's (order_fetch_phase.h): kept for the fetched board,
    // whichever of the two finishes last, and for the board shown next while none is.
    using namespace fetch_phase;
    // The visit only sets this flag, because pushing emits a state, and the change hook then
    // replaces the very phase being visited.
    bool ontoShownBoard = false;
    std::visit(PhaseVisitor{
                   [&](Showing&) { ontoShownBoard = true; },
                   [&](Refreshing& phase) {
                       phase.fetch.park(event.tickets);
                       ontoShownBoard = true;
                   },
                   [&](Loading& phase) {
                       // Parked twice, as either board may come next: the first copy is merged
                       // into the fetched lists, the second is pushed onto a saved or earlier
                       // board if the fetch fails. A successful fetch discards the second.
                       phase.fetch.park(event.tickets);
                       phase.forNextBoard.park(event.tickets, event.onNewTickets);
                   },
                   [&](Waiting& phase) { phase.forNextBoard.park(event.tickets, event.onNewTickets); },
               },
               m_fetchPhase);
    if (ontoShownBoard) {
        pushOntoShownBoard(emit, event.tickets, event.onNewTickets);
    }
    co_return;
}

void OrderBloc::pushParked(Emit& emit, ParkedPushes parked) {
    // With nothing parked, no second state is emitted for the board just shown.
    if (parked.tickets.isEmpty()) {
        return;
    }
    pushOntoShownBoard(emit, std::move(parked.tickets).values(), parked.onNewTickets);
}

void OrderBloc::pushOntoShownBoard(Emit& emit, const QList<OrderEntity>& tickets,
                                   const std::function<void()>& onNewTickets) {
    // The copy keeps shown and its lists valid through the emit at the end.
    const OrderState current = state();
    const OrderLoaded* shown = loadedBoard(current);
    if (!shown) {
        return;
    }
    const BucketedOrders board{shown->loadedInitialOrders(), shown->loadedInitialHoldOrders(),
                               shown->loadedInitialRecentOrders()};

    const UserInformationState session = m_userInformation->state();
    const UserInformationDefinedState* signedIn = definedSession(session);
    const QList<CategoryKdsEntity> categories = signedIn ? signedIn->categoriesKds : QList<CategoryKdsEntity>{};
    // What the last push learned about the lists holds only while the board still shows those same
    // lists; after a fetch or a restore the shape counts as unknown.
    const BoardLists::BoardShape shape = m_pushedBoard && BoardLists::sameLists(m_pushedBoard->lists, board)
                                             ? m_pushedBoard->shape
                                             : BoardLists::BoardShape::unknown;
    // Decided against the board as it was before the push, since afterwards the new tickets would
    // already be on it.
    if (BoardLists::isNotificationDue(board, tickets, categories, m_selectedCategoryKds->category(),
                                      DataUtil::isEnvFineDining(session), shape != BoardLists::BoardShape::unknown)) {
        if (onNewTickets) {
            // An exception from the callback is logged and goes no further, so the tickets still
            // reach the board.
            try {
                onNewTickets();
            } catch (const std::exception& error) {
                qCWarning(lcOrderBloc) << "new-ticket callback failed:" << error.what();
            } catch (...) {
                qCWarning(lcOrderBloc) << "new-ticket callback failed";
            }
        }
        // The board does not wait for the sound.
        runDetached(m_audio.playOneTickAudio(), QStringLiteral("notification tone"));
    }

    BoardLists::PushedLists pushed = BoardLists::pushTickets(board, shape, tickets, nowUtc());
    // The lists kept here were retired with the board that dropped them, so letting them go
    // frees nothing on this thread.
    m_pushedBoard = pushed;
    emit(shown->copyWith(nowLocal(), std::move(pushed.lists.current), std::move(pushed.lists.hold),
                         std::move(pushed.lists.recent)));
}

QCoro::Task<void> OrderBloc::onConnectionLost(const OrderConnectionLostEvent&, Emit) {
    // Counts a full period from the loss, and starts the timer if no board has done so yet.
    schedulePeriodicRefetch();
    co_return;
}

QCoro::Task<void> OrderBloc::onAnyAction(const OrderActionEvent& event, Emit) {
    // Pushed tickets never disturb a selection; the change hook keeps it in step instead.
    if (!dynamic_cast<const OrderReceiveTicketsSocketEvent*>(&event)) {
        m_selection->deselect();
    }
    co_return;
}

QCoro::Task<void> OrderBloc::onRestoreBoard(const OrderRestoreBoardEvent& event, Emit emit) {
    // Comes before the emit, so that a fetch still running cannot later replace the restored
    // board.
    stopFetching();
    emit(savedBoardState(event.current, event.hold, event.recent));
    co_return;
}

QCoro::Task<void> OrderBloc::onSessionEnded(const OrderSessionEndedEvent&, Emit emit) {
    // Ends fetch and retry while the board is still shown; emitting OrderLoading then takes the
    // phase from Showing to Waiting. With the periodic timer stopped as well, no timer asks for
    // tickets after the sign-out.
    stopFetching();
    m_scheduler->cancel(m_periodicTimer);
    m_periodicTimer = {};
    emit(OrderLoading{});
    // After the emit, which has retired the shown lists, so dropping this share of them does not
    // free their tickets here.
    m_pushedBoard.reset();
    // The next user, or the same one signed in again, starts with nothing selected.
    m_selection->deselect();
    co_return;
}

// ---- Hooks ----------------------------------------------------------------------------

void OrderBloc::onChange(const OrderState& current, const OrderState& next) {
    // Compares nothing with the old state: the phase follows from whether the coming state is a
    // board, whichever handler emitted it.
    followShownBoard(loadedBoard(next) != nullptr);
    retireReplacedLists(current, next);
    // A state without a board leaves the selection alone; the end of a session clears it
    // explicitly.
    if (const OrderLoaded* board = loadedBoard(next)) {
        m_selection->syncWithOrders(
            {&board->loadedInitialOrders(), &board->loadedInitialRecentOrders(), &board->loadedInitialHoldOrders()});
    }
}

void OrderBloc::retireReplacedLists(const OrderState& current, const OrderState& next) {
    const OrderLoaded* replaced = loadedBoard(current);
    if (!replaced) {
        return;
    }
    const OrderLoaded* coming = loadedBoard(next);
    for (const QList<OrderEntity>* list : {&replaced->loadedInitialOrders(), &replaced->loadedInitialRecentOrders(),
                                           &replaced->loadedInitialHoldOrders()}) {
        // A list the next board keeps is retired when a later board drops it.
        const bool kept = coming
                          && (list->isSharedWith(coming->loadedInitialOrders())
                              || list->isSharedWith(coming->loadedInitialRecentOrders())
                              || list->isSharedWith(coming->loadedInitialHoldOrders()));
        // Sharing is tested on the list's storage, not its content. A category change carries the
        // current and hold lists over, so these are kept, while a newly built recent list lets the
        // old one retire.
        if (!kept) {
            m_releaser->retire(*list);
        }
    }
    postReleaseSweep();
}

void OrderBloc::postReleaseSweep() {
    // Several retirements in one turn of the event loop share a single sweep.
    if (m_sweepPosted) {
        return;
    }
    m_sweepPosted = true;
    // Queued, so the sweep runs after the current handler has returned. With this as its context,
    // Qt drops the call if the bloc is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the sweep, so that a list retired from then on posts a new one.
            m_sweepPosted = false;
            m_releaser->sweep();
        },
        Qt::QueuedConnection);
}

void OrderBloc::onClose() {
    cancelRetry();
    m_scheduler->cancel(m_periodicTimer);
    m_periodicTimer = {};
    // Without the subscriptions, neither a flush nor a session change can reach the closed bloc.
    m_queueSubscription.reset();
    m_sessionSubscription.reset();
}

}  // namespace kds
