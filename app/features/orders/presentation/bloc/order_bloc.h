#pragma once

// The state holder of the kitchen board, one for the process.
//
// It follows the signed-in session (the offline queue's scope, the end of the session),
// fetches the board's current, held and recent tickets, keeps them fresh (a silent refetch
// 480 seconds after every fetch that shows or confirms the board, re-arming itself; a
// failed fetch retried after 3, 5, 10 and then every 30 seconds), shows the board saved
// with the session when the server cannot be reached, merges the tickets the socket pushes
// and plays the new-ticket tone, and changes the board's mode.
//
// Every write a cook makes (stage marks and reverts, pick-up stages, notes, tables and
// sticks) takes one road: while the offline queue holds (offline, or earlier requests still
// waiting) the action is predicted on the board and queued at once; otherwise it goes to the
// server, and only an unreachable server turns it into prediction and queueing. The queued
// request carries the moment the action began, and the board shows a queued action only once
// the queue has written it to disk; should the disk refuse it, the board shows it anyway (the
// queue still sends it, and keeps trying to write it) and the red snack bar says at once
// that the change could not be saved on this device. Tickets that come back, from the server or the prediction, are
// placed on the board by ReturnedOrders and the stage table (order_stage_table.h).
//
// Handlers of different events run side by side: while one waits for the server, others
// go on. A fetch therefore numbers itself (a newer fetch, a restored board or the end of
// the session makes an older one drop its result), runs at most one silent fetch at a time
// with at most one more waiting, and moves through named phases (order_fetch_phase.h) that
// decide what a pushed ticket meets: a fetch answered before a push does not lose it, nor
// does a push that arrives while no board is shown (the board shown next, after a failed
// fetch or from the saved board, takes them as a push, with the tone).
// While the offline queue holds active requests a fetch result is never shown over a loaded
// board: the queue is flushed, and its flushed event brings the next silent fetch.
//
// Every board it emits is a new OrderLoaded; before it is published the selection is
// brought in line with it. The lists of the board it replaces are retired to a releaser, so
// that their tickets are freed on a worker once the UI thread holds them no more.

#include "core/state/bloc.h"
#include "core/time/scheduler.h"
#include "features/orders/domain/usecases/saved_board_reader.h"
#include "features/orders/presentation/bloc/order_bloc_usecases.h"
#include "features/orders/presentation/bloc/order_event.h"
#include "features/orders/presentation/bloc/order_fetch_phase.h"
#include "features/orders/presentation/bloc/order_stage_table.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/helpers/board_lists.h"
#include "features/orders/presentation/helpers/list_releaser.h"
#include "features/orders/presentation/helpers/offline_order_action.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ordered_map.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kds {

class AudioService;
class InternetConnectionStatusService;
class OfflineRequestQueue;
class OrderSelectionManagerCubit;
class SelectedCategoryKdsCubit;

// The session holder (UserInformationCubit), through its base.
using UserInformationSource = StateHolder<UserInformationState>;

// Every holder, service and the time are required: the bloc refuses to start without one
// (std::invalid_argument), so that a missing one is never quietly the process's own.
struct OrderBlocDependencies {
    std::shared_ptr<OrderSelectionManagerCubit> selection;
    std::shared_ptr<UserInformationSource> userInformation;
    std::shared_ptr<SelectedCategoryKdsCubit> selectedCategoryKds;
    OrderBlocUsecases usecases;
    // Empty: there is never a saved board.
    SavedBoardReader savedBoard;

    // They must outlive the bloc.
    OfflineRequestQueue* queue = nullptr;
    InternetConnectionStatusService* connectivity = nullptr;
    AudioService* audio = nullptr;
    SchedulerPtr scheduler;
    ClockPtr clock;
    // Frees replaced boards' lists off the UI thread; a releaser on Qt's global pool when null.
    std::shared_ptr<ListReleaser<OrderEntity>> releaser;
    // Where a fetched board is sorted into its lists, which reads every ticket (a morning's
    // history holds thousands): a pool keeps that off the UI thread; null, on the bloc's own.
    QThreadPool* listsPool = nullptr;
};

class OrderBloc final : public Bloc<OrderState> {
    Q_OBJECT

public:
    static constexpr qint64 kPeriodicRefetchMs = 480'000;
    // The n-th retry since the last success waits the n-th delay; the last repeats.
    static constexpr std::array<qint64, 4> kRetryDelaysMs{3'000, 5'000, 10'000, 30'000};

    explicit OrderBloc(OrderBlocDependencies dependencies, QObject* parent = nullptr);
    ~OrderBloc() override;

    [[nodiscard]] static qint64 retryDelayMs(int attempt);

    // Bookkeeping, for the views' diagnostics and for tests.
    [[nodiscard]] bool isFetching() const { return runningFetch() != nullptr; }
    [[nodiscard]] bool hasPendingRefetch() const;
    [[nodiscard]] int retryAttempt() const { return m_retry.attempt; }
    [[nodiscard]] bool isRetryScheduled() const;
    [[nodiscard]] bool isPeriodicRefetchScheduled() const;

Q_SIGNALS:
    // A failure the board reports itself, for the red failure snack bar.
    void failedSnackbarRequested(const QString& message);

protected:
    void onChange(const OrderState& current, const OrderState& next) override;
    void onClose() override;

private:
    using Emit = Emitter<OrderState>;

    // The three fetches' tickets, bucketed and sorted; none when any of them failed or threw.
    struct ServerLists {
        BucketedOrders lists;
    };

    QCoro::Task<void> onInitialFetch(const OrderInitialFetchEvent& event, Emit emit);
    QCoro::Task<void> onChangedCategoryType(const OrderOnChangedCategoryTypeEvent& event, Emit emit);
    QCoro::Task<void> onReceiveTicketsFromSocket(const OrderReceiveTicketsSocketEvent& event, Emit emit);
    QCoro::Task<void> onConnectionLost(const OrderConnectionLostEvent& event, Emit emit);
    QCoro::Task<void> onAnyAction(const OrderActionEvent& event, Emit emit);
    // A push on the shown board, if there is one: the tone when due, then merged, bucketed,
    // windowed and sorted.
    void pushOntoShownBoard(Emit& emit, const QList<OrderEntity>& tickets, const std::function<void()>& onNewTickets);
    // The tickets kept for the board just shown, pushed onto it.
    void pushParked(Emit& emit, ParkedPushes parked);
    QCoro::Task<void> onRestoreBoard(const OrderRestoreBoardEvent& event, Emit emit);
    QCoro::Task<void> onSessionEnded(const OrderSessionEndedEvent& event, Emit emit);

    // ---- Writes ----
    using OnlineCall = std::function<QCoro::Task<Result<QList<OrderEntity>>>()>;
    using OnlineCallOne = std::function<QCoro::Task<Result<OrderEntity>>()>;
    using OnQueued = std::function<QCoro::Task<void>()>;

    // A stage tap, whatever its target: the fields its event carries.
    struct StageTap {
        OrderEntity order;
        OrderItemEntity item;
        QList<OrderItemPair> items;
        OrderGroupEntity group;
        std::optional<SelectedCategoryType> mode;
        bool fromHoldTab = false;
        bool fromRecentTab = false;
        OrderFailedCallback onFailed;
    };

    template <StageAction A>
    QCoro::Task<void> onStageOrder(const OrderStageOrderEvent<A>& event, Emit emit) {
        StageTap tap;
        tap.order = event.order;
        tap.mode = event.categoryType;
        tap.fromHoldTab = event.isFromHoldTab;
        tap.fromRecentTab = event.isFromRecentTab;
        tap.onFailed = event.onFailed;
        return runOrderStage(stageRow(StageTarget::order, A), std::move(tap), std::move(emit));
    }
    template <StageAction A>
    QCoro::Task<void> onStageOrderItem(const OrderStageOrderItemEvent<A>& event, Emit emit) {
        StageTap tap;
        tap.order = event.order;
        tap.item = event.item;
        tap.mode = event.categoryType;
        tap.fromHoldTab = event.isFromHoldTab;
        tap.fromRecentTab = event.isFromRecentTab;
        tap.onFailed = event.onFailed;
        return runOrderItemStage(stageRow(StageTarget::orderItem, A), std::move(tap), std::move(emit));
    }
    template <StageAction A>
    QCoro::Task<void> onStageOrderItems(const OrderStageOrderItemsEvent<A>& event, Emit emit) {
        StageTap tap;
        tap.items = event.items;
        tap.mode = event.categoryType;
        tap.onFailed = event.onFailed;
        return runOrderItemsStage(stageRow(StageTarget::orderItems, A), std::move(tap), std::move(emit));
    }
    template <StageAction A>
    QCoro::Task<void> onStageBistroGroup(const OrderStageBistroGroupEvent<A>& event, Emit emit) {
        StageTap tap;
        tap.group = event.orderGroup;
        tap.mode = event.categoryType;
        tap.onFailed = event.onFailed;
        return runBistroGroupStage(stageRow(StageTarget::bistroGroup, A), std::move(tap), std::move(emit));
    }
    template <std::size_t... I>
    void registerStageHandlers(std::index_sequence<I...>) {
        (on(&OrderBloc::onStageOrder<static_cast<StageAction>(I)>), ...);
        (on(&OrderBloc::onStageOrderItem<static_cast<StageAction>(I)>), ...);
        (on(&OrderBloc::onStageOrderItems<static_cast<StageAction>(I)>), ...);
        (on(&OrderBloc::onStageBistroGroup<static_cast<StageAction>(I)>), ...);
    }
    void registerWriteHandlers();

    // One write of one subject, in the parts where its handlers differ; runWrite runs the
    // steps they share (see there). The tickets that came back reach onSuccess as a list,
    // of one ticket for the one-ticket forms.
    using WriteFailed = std::function<void(const Failure& failure, const OrderLoaded& board, Emit& emit)>;
    using WriteApplied = std::function<void(const QList<OrderEntity>& returned, const OrderLoaded& board, Emit& emit)>;
    template <typename T>
    struct Write {
        // Dropped at the tap as on a board not loaded (a ticket with a line still loading).
        bool ignored = false;
        // To the server now, or predicted and queued.
        std::function<QCoro::Task<Result<T>>()> send{};
        // None: the failure is silent.
        WriteFailed onFailure{};
        WriteApplied onSuccess{};
    };
    template <typename T>
    QCoro::Task<void> runWrite(Write<T> write, Emit emit);
    // The words a failure is told in.
    enum class FailureWords {
        fixed,
        // The server's own when it gave some (failureMessage), else the fixed text.
        serversWhenGiven,
    };
    // Failures told to the tap's callback, when it gave one, or on the board's red snack bar.
    [[nodiscard]] static WriteFailed tellingCallback(OrderFailedCallback onFailed, QString text,
                                                     FailureWords words = FailureWords::fixed);
    [[nodiscard]] WriteFailed tellingSnackbar(QString text, FailureWords words = FailureWords::fixed);
    // The stage row's update of the board, emitted.
    [[nodiscard]] WriteApplied applyingStage(StageRow row, StageOrigin origin);
    // Every copy of the returned tickets replaced (emitEveryCopyReplaced), then then().
    [[nodiscard]] WriteApplied replacingEveryCopy(OrderSucceededCallback then = {});

    // One handler per target, reading the action's row.
    QCoro::Task<void> runOrderStage(StageRow row, StageTap tap, Emit emit);
    QCoro::Task<void> runOrderItemStage(StageRow row, StageTap tap, Emit emit);
    QCoro::Task<void> runOrderItemsStage(StageRow row, StageTap tap, Emit emit);
    QCoro::Task<void> runBistroGroupStage(StageRow row, StageTap tap, Emit emit);

    QCoro::Task<void> onMarkPickUpStage(const OrderMarkPickUpStageEvent& event, Emit emit);
    QCoro::Task<void> onEditTextOrder(const OrderEditTextEvent& event, Emit emit);
    QCoro::Task<void> onEditTextOrderItems(const OrderItemsEditTextEvent& event, Emit emit);
    QCoro::Task<void> onUndoTextOrder(const OrderUndoTextEvent& event, Emit emit);
    QCoro::Task<void> onUndoTextOrderItem(const OrderItemUndoTextEvent& event, Emit emit);
    QCoro::Task<void> onUndoTextOrderItems(const OrderItemsUndoTextEvent& event, Emit emit);
    // One write of a several-items note handler (the index-th pair), seeing the tickets the
    // earlier writes of the same tap changed.
    using NoteStep = std::function<QCoro::Task<Result<OrderEntity>>(qsizetype index, TicketsById changed)>;
    // The steps in order, then what they changed replaced on every list: whether a step
    // failed, or none when the board closed on the way.
    QCoro::Task<std::optional<bool>> runNoteSteps(qsizetype count, NoteStep step, Emit emit);
    QCoro::Task<void> onChangeTableOrder(const OrderChangeTableEvent& event, Emit emit);
    QCoro::Task<void> onChangeTableStickOrder(const OrderChangeTableStickEvent& event, Emit emit);
    QCoro::Task<void> onChangeTableBistroGroup(const OrderChangeTableBistroGroupEvent& event, Emit emit);
    QCoro::Task<void> onChangeTableStickBistroGroup(const OrderChangeTableStickBistroGroupEvent& event, Emit emit);

    // To the server now, or predicted and queued: see the class comment. The result is the
    // server's tickets or the predicted ones; "The ticket is no longer on the board." when
    // there is nothing to predict on. A queued action is predicted again once the queue has
    // stored it, on the board as it then stands, which is the board the caller applies the
    // result to: taps queued meanwhile keep their changes.
    QCoro::Task<Result<QList<OrderEntity>>> sendOrQueue(OfflineOrderAction action, OnlineCall online,
                                                        OnQueued onQueued = {}, TicketsById overrides = {});
    QCoro::Task<Result<OrderEntity>> sendOrQueueOne(OfflineOrderAction action, OnlineCallOne online,
                                                    OnQueued onQueued = {}, TicketsById overrides = {});
    QCoro::Task<Result<QList<OrderEntity>>> queueAction(OfflineOrderAction action, OnQueued onQueued,
                                                        TicketsById overrides, QueuedMoment queuedAt);
    // A note edit; queued, it remembers the note it replaces under historyKey, for an undo
    // made offline.
    QCoro::Task<Result<OrderEntity>> editNoteOrQueue(OfflineNoteAction action, QString historyKey,
                                                     std::optional<QString> previous, OnlineCallOne online,
                                                     TicketsById overrides = {});
    QCoro::Task<Result<OrderEntity>> undoNoteOrQueue(OrderEntity ticket, OnlineCallOne online,
                                                     std::optional<OrderItemEntity> item, TicketsById overrides);
    // The shown board's tickets by id, with its line and bistro group index; made once per
    // board (the lists it was made from kept to tell).
    [[nodiscard]] TicketsById ordersById() const;
    // The shown board with every copy of the tickets replaced on whichever lists they stand
    // (none added, none taken off), emitted also when none is there.
    void emitEveryCopyReplaced(Emit& emit, const QList<OrderEntity>& tickets);
    void emitEveryCopyReplaced(Emit& emit, const OrderLoaded& board, const QList<OrderEntity>& tickets);
    static void reportFailure(const OrderFailedCallback& onFailed, const QString& message);
    [[nodiscard]] std::optional<TableEntity> savedTable(std::optional<qint64> tableId,
                                                        std::optional<qint64> areaId) const;
    [[nodiscard]] std::optional<QString> areaName(std::optional<qint64> areaId) const;

    void followSession(const UserInformationState& session);
    void startQueueFlush();

    // ---- The fetch's phases (order_fetch_phase.h) ----
    // Into Refreshing or Loading, keeping what the phase left holds for the next board and a
    // refetch it owes; the new fetch's generation.
    int startFetch();
    // Out of the running phase of that generation into Showing or Waiting, with what the
    // fetch holds; none when a newer fetch or a stop has ended its phase.
    std::optional<RunningFetch> finishFetch(int generation);
    // Out of any running phase, dropping everything kept; a running fetch drops its answer.
    void stopFetching();
    // Moves between the two phases of a pair as the board appears or goes.
    void followShownBoard(bool shown);
    [[nodiscard]] const RunningFetch* runningFetch() const;
    [[nodiscard]] RunningFetch* runningFetch();
    // The tickets kept for the board shown next, taken out of the phase.
    [[nodiscard]] ParkedPushes takeParkedForNextBoard();

    void schedulePeriodicRefetch();
    void scheduleRefetchRetry();
    void cancelRetry();
    [[nodiscard]] bool isLoadedNow() const { return std::holds_alternative<OrderLoaded>(state()); }
    [[nodiscard]] DateTime nowUtc() const;
    [[nodiscard]] DateTime nowLocal() const;

    // What reading the saved board came to.
    struct SavedBoardRead {
        // Shown: the tickets kept for it, for the caller to push onto it.
        std::optional<ParkedPushes> parked;
        // A newer fetch, a restored board or the end of the session took over while it was
        // read (a long history takes a while), or another read showed it first: what the
        // caller would do next is theirs now.
        bool overtaken = false;
    };
    // Shows the saved board when it is still wanted once it has been read: the handler is
    // running, no newer fetch began and no board is shown.
    QCoro::Task<SavedBoardRead> restoreSavedBoard(Emit emit);
    QCoro::Task<std::optional<ServerLists>> loadOrders();
    [[nodiscard]] OrderLoaded savedBoardState(QList<OrderEntity> current, QList<OrderEntity> hold,
                                              QList<OrderEntity> recent) const;
    // Retires the lists the replaced board drops and sweeps the releaser on the next turn,
    // when the handler that emitted and the listeners have let their copies go.
    void retireReplacedLists(const OrderState& current, const OrderState& next);
    void postReleaseSweep();

    std::shared_ptr<OrderSelectionManagerCubit> m_selection;
    std::shared_ptr<UserInformationSource> m_userInformation;
    std::shared_ptr<SelectedCategoryKdsCubit> m_selectedCategoryKds;
    OrderBlocUsecases m_usecases;
    SavedBoardReader m_savedBoard;
    OfflineRequestQueue& m_queue;
    InternetConnectionStatusService& m_connectivity;
    AudioService& m_audio;
    SchedulerPtr m_scheduler;
    ClockPtr m_clock;
    std::shared_ptr<ListReleaser<OrderEntity>> m_releaser;
    QThreadPool* m_listsPool;
    bool m_sweepPosted = false;
    // Kept from one board to the next, so that an action reads again only the tickets that
    // changed; and the last board's tickets by id with the lists they were made from.
    struct BoardTickets {
        BucketedOrders lists;
        TicketsById tickets;
    };
    std::shared_ptr<BoardLineIndex> m_lineIndex = std::make_shared<BoardLineIndex>();
    // The lists of the last push and what is known of them: the next push onto these very
    // lists may replace its tickets in place.
    std::optional<BoardLists::PushedLists> m_pushedBoard;
    mutable std::optional<BoardTickets> m_boardTickets;

    FetchPhase m_fetchPhase;
    // The newest fetch's generation, or the stop's that ended it: a saved board read meanwhile
    // is not shown.
    int m_fetchGeneration = 0;
    // Spans the phases: the retries scheduled since the last fetch that succeeded, and the
    // next one's timer.
    struct RetryLadder {
        TimerHandle timer;
        int attempt = 0;
    };
    RetryLadder m_retry;
    TimerHandle m_periodicTimer;
    Subscription m_queueSubscription;
    Subscription m_sessionSubscription;
};

}  // namespace kds
