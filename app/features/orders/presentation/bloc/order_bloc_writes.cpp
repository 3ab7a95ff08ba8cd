// OrderBloc's writes: send-or-queue, the stage handlers (one per target, over the stage
// table), and the pick-up, note and table handlers.

#include "features/orders/presentation/bloc/order_bloc.h"

#include "core/services/offline_request_queue.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "features/orders/presentation/helpers/board_lists.h"
#include "features/orders/presentation/helpers/returned_orders.h"

#include <QLoggingCategory>

#include <algorithm>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcOrderWrites, "kds.board.writes")

const QString kNotSavedOnDevice =
    QStringLiteral("The change could not be saved on this device: the disk is full or not writable.");

using namespace ReturnedOrders;

// The braces fill BucketedOrders by position, so the order current, hold, recent must match its
// fields. Swapping two would compile and put tickets into the wrong list.
BucketedOrders listsOf(const OrderLoaded& board) {
    return {board.loadedInitialOrders(), board.loadedInitialHoldOrders(), board.loadedInitialRecentOrders()};
}

// Taking tickets by value leaves the caller's map untouched. On a shared id the override wins:
// with ticket 7 on the board and a newer ticket 7 in overrides, the prediction starts from the
// newer one, while tickets that are only on the board stay in.
TicketsById withOverrides(TicketsById tickets, const TicketsById& overrides) {
    for (const auto& [id, ticket] : overrides) {
        tickets.insertOrAssign(id, ticket);
    }
    return tickets;
}

Result<QList<OrderEntity>> failed(Failure failure) {
    return std::unexpected(std::move(failure));
}

// The one-ticket online call as a list of one.
QCoro::Task<Result<QList<OrderEntity>>> asList(std::function<QCoro::Task<Result<OrderEntity>>()> online) {
    // online is a by-value parameter, so the callable and what it captured stay in this
    // coroutine's frame until the call has finished. A reference parameter could dangle across the
    // wait.
    Result<OrderEntity> result = co_await online();
    if (!result) {
        co_return failed(std::move(result.error()));
    }
    co_return QList<OrderEntity>{std::move(*result)};
}

// What came back, as the write's onSuccess takes it.
QList<OrderEntity> writeReturnedList(OrderEntity ticket) {
    // The two overloads let runWrite be a single template: a Write<OrderEntity> result is wrapped
    // into a list of one, and a list result passes through, so onSuccess has one signature for
    // both.
    return {std::move(ticket)};
}
QList<OrderEntity> writeReturnedList(QList<OrderEntity> tickets) {
    return tickets;
}

// The words complete the failure sentence in onMarkPickUpStage: stage ready on order 12 gives
// "Failed to mark ready to pick up for order #12. Please try again." The switch has no default, so
// a compiler can warn when a new stage is not handled; a value outside the enum gives an empty
// string.
QString pickUpWord(PickUpStage stage) {
    switch (stage) {
    case PickUpStage::preparing:
        return QStringLiteral("preparing");
    case PickUpStage::ready:
        return QStringLiteral("ready to pick up");
    case PickUpStage::closed:
        return QStringLiteral("closed");
    }
    return {};
}

// False for a ticket without items. runOrderStage uses it to drop a tap on a whole ticket while
// one of its items is still loading.
bool hasLoadingItem(const OrderEntity& ticket) {
    return std::any_of(ticket->orderItems.cbegin(), ticket->orderItems.cend(),
                       [](const OrderItemEntity& item) { return item.status == OrderItemStatus::loading; });
}

}  // namespace

void OrderBloc::registerWriteHandlers() {
    // The index sequence carries 0 up to kStageActionCount - 1 as compile-time numbers, so the
    // stage handlers follow the action count, while each handler below has to be listed by hand.
    registerStageHandlers(std::make_index_sequence<kStageActionCount>{});
    on(&OrderBloc::onMarkPickUpStage);
    on(&OrderBloc::onEditTextOrder);
    on(&OrderBloc::onEditTextOrderItems);
    on(&OrderBloc::onUndoTextOrder);
    on(&OrderBloc::onUndoTextOrderItem);
    on(&OrderBloc::onUndoTextOrderItems);
    on(&OrderBloc::onChangeTableOrder);
    on(&OrderBloc::onChangeTableStickOrder);
    on(&OrderBloc::onChangeTableBistroGroup);
    on(&OrderBloc::onChangeTableStickBistroGroup);
}

// ---- Send or queue --------------------------------------------------------------------

TicketsById OrderBloc::ordersById() const {
    // The state is kept in a local so that it outlives the pointer taken from it. Without a loaded
    // board the result is an empty map, on which a prediction has no ticket to work with unless
    // overrides supply one.
    const OrderState current = state();
    const OrderLoaded* board = loadedBoard(current);
    if (!board) {
        return {};
    }
    BucketedOrders lists = listsOf(*board);
    // The map is rebuilt only when the board's lists are no longer the ones it was built from, so
    // repeated predictions on an unchanged board share one map. The line index has to be synced
    // with the new tickets before it is attached to them.
    if (!m_boardTickets || !BoardLists::sameLists(m_boardTickets->lists, lists)) {
        TicketsById tickets = ReturnedOrders::ordersById(lists);
        m_lineIndex->syncWith(tickets);
        tickets.attachIndex(m_lineIndex);
        // The lists are stored beside the tickets as the key for the next comparison. They may be
        // moved only here, after the map has been built from them.
        m_boardTickets = BoardTickets{std::move(lists), std::move(tickets)};
    }
    return m_boardTickets->tickets;
}

QCoro::Task<Result<QList<OrderEntity>>> OrderBloc::sendOrQueue(OfflineOrderAction action, OnlineCall online,
                                                               OnQueued onQueued, TicketsById overrides) {
    // The moment the action began, also when the server then takes long to fail; with the
    // run's stamp, so that a step of the wall clock cannot reorder the cook's actions.
    const QueuedMoment queuedAt = QueuedMoment::now(*m_clock);
    // While the queue says to hold, the server is not called at all and the action goes straight
    // into the queue. Otherwise the online call comes first and the queue is the fallback.
    if (!m_queue.shouldHold()) {
        const Liveness live = liveness();
        Result<QList<OrderEntity>> result = co_await online();
        // Only a network failure leads to the queue. A success is final, and so is a refusal by
        // the server, which the caller has to report instead of having it queued and sent again.
        if (result || !result.error().isNetworkFailure()) {
            co_return result;
        }
        // The bloc may have gone during the wait, and queueAction uses its members. In that case
        // the network failure is returned and nothing is queued.
        if (!live.isLive()) {
            co_return result;
        }
    }
    // The action is moved only here, past every early return. queuedAt still holds the moment from
    // before the online call, so an action that waited for a timeout keeps its place among the
    // cook's actions.
    Result<QList<OrderEntity>> queued =
        co_await queueAction(std::move(action), std::move(onQueued), std::move(overrides), queuedAt);
    co_return queued;
}

QCoro::Task<Result<OrderEntity>> OrderBloc::sendOrQueueOne(OfflineOrderAction action, OnlineCallOne online,
                                                           OnQueued onQueued, TicketsById overrides) {
    // Wrapping the one-ticket call lets both forms share the send-or-queue decision. The callable
    // is moved into the wrapper because the parameter is not used again.
    OnlineCall asListCall = [online = std::move(online)] { return asList(online); };
    Result<QList<OrderEntity>> result =
        co_await sendOrQueue(std::move(action), std::move(asListCall), std::move(onQueued), std::move(overrides));
    if (!result) {
        co_return std::unexpected(std::move(result.error()));
    }
    if (result->isEmpty()) {
        // A server answer always holds its ticket; the data source refuses an empty one.
        co_return std::unexpected(Failure::unknown(kNoLongerOnBoard));
    }
    // Meant for actions that change one ticket: further tickets in the list would be dropped here,
    // so an action that can touch several has to use sendOrQueue.
    co_return result->first();
}

QCoro::Task<Result<QList<OrderEntity>>> OrderBloc::queueAction(OfflineOrderAction action, OnQueued onQueued,
                                                               TicketsById overrides, QueuedMoment queuedAt) {
    // One timestamp serves both predictions below, so the second differs from the first only
    // through what changed on the board and not through a later time.
    const DateTime now = nowUtc();
    // Predicting comes before storing, so an action that finds nothing to change on the board is
    // refused without leaving a request in the queue. The overrides let a later step of a
    // multi-item change build on tickets that the board does not show yet.
    std::optional<QList<OrderEntity>> predicted = action.predict(withOverrides(ordersById(), overrides), now);
    if (!predicted || predicted->isEmpty()) {
        co_return failed(Failure::unknown(kNoLongerOnBoard));
    }
    // Awaited: the board shows the action as done only once the disk holds it. The queue
    // keeps it in memory (and writes it with the next change) should the disk refuse.
    QueuedRequest request = action.toQueuedRequest(*predicted, queuedAt);
    // Taken before the wait, because the board is used again afterwards only if the bloc is still
    // there.
    const Liveness live = liveness();
    const bool stored = co_await m_queue.enqueue(std::move(request));
    if (!stored) {
        qCWarning(lcOrderWrites) << "the queued action is held in memory only for now";
        if (live.isLive()) {
            // Still sent while the display runs, and written as soon as the disk takes it;
            // but a restart before then would lose it, so the cook must know now.
            Q_EMIT failedSnackbarRequested(kNotSavedOnDevice);
        }
    }
    // Runs even when the disk refused, since the queue then still holds the request in memory. It
    // runs before the result is returned, so the note history is up to date by the time the board
    // shows the change.
    if (onQueued) {
        co_await onQueued();
    }
    if (live.isLive()) {
        // Predicted again on the board as it stands now, the one the caller applies it to at
        // once: other taps queued meanwhile have changed it, and a prediction made before
        // them would take their changes away again.
        std::optional<QList<OrderEntity>> latest = action.predict(withOverrides(ordersById(), overrides), now);
        // If the ticket has left the board during the wait, the first prediction stands. Failing
        // at this point would be wrong, because the request is already in the queue. A successful
        // return therefore holds at least one ticket, which undoNoteOrQueue relies on when it
        // takes the first.
        if (latest && !latest->isEmpty()) {
            predicted = std::move(latest);
        }
    }
    co_return std::move(*predicted);
}

// An event may come without a callback, hence the check. tellingCallback calls this from a lambda
// that does not capture this, so it has to stay a static member.
void OrderBloc::reportFailure(const OrderFailedCallback& onFailed, const QString& message) {
    if (onFailed) {
        onFailed(message);
    }
}

// ---- One write ------------------------------------------------------------------------

// The steps every write of one subject takes. The tap is taken only on a loaded board. The
// write goes to the server or into the queue; once that is done it goes on only while the
// handler is live and a board is loaded, read again: a fetch, a push or another write may
// have replaced the board during the wait, and the result goes onto the board as it now
// stands. A result that finds no board is dropped, failures included.
template <typename T>
QCoro::Task<void> OrderBloc::runWrite(Write<T> write, Emit emit) {
    // An ignored tap, or one without a loaded board, ends before send is called: no request, no
    // queue entry and no message.
    if (write.ignored || !isLoadedNow()) {
        co_return;
    }
    // write is a by-value parameter, so send and the data it captured live in this coroutine's
    // frame for the whole wait. The handlers rely on this, because they have returned by then.
    Result<T> result = co_await write.send();
    if (!emit.isLive()) {
        co_return;
    }
    // Held in a local so that the board pointer stays valid through the callbacks below.
    const OrderState now = state();
    const OrderLoaded* board = loadedBoard(now);
    if (!board) {
        co_return;
    }
    // A write without onFailure fails silently, as the single note edits and undos do. A write
    // that went into the queue arrives here as a success, with the predicted tickets.
    if (!result) {
        if (write.onFailure) {
            write.onFailure(result.error(), *board, emit);
        }
        co_return;
    }
    // Unlike onFailure, onSuccess is called without a check, so every Write has to set it.
    write.onSuccess(writeReturnedList(std::move(*result)), *board, emit);
}

// With serversWhenGiven the failure goes through failureMessage, which gets text along with it;
// with any other choice text is told as it stands. Everything is captured by value because the
// lambda runs long after the handler has returned.
OrderBloc::WriteFailed OrderBloc::tellingCallback(OrderFailedCallback onFailed, QString text, FailureWords words) {
    return [onFailed = std::move(onFailed), text = std::move(text), words](const Failure& failure, const OrderLoaded&,
                                                                           Emit&) {
        reportFailure(onFailed, words == FailureWords::serversWhenGiven ? failureMessage(failure, text) : text);
    };
}

// The lambda holds a bare this. That works because runWrite calls onFailure only after checking
// that the handler is still live; calling it from elsewhere would need the same check.
OrderBloc::WriteFailed OrderBloc::tellingSnackbar(QString text, FailureWords words) {
    return [this, text = std::move(text), words](const Failure& failure, const OrderLoaded&, Emit&) {
        Q_EMIT failedSnackbarRequested(words == FailureWords::serversWhenGiven ? failureMessage(failure, text) : text);
    };
}

// Only the row and the origin of the tap are fixed when the write is built. The board comes in as
// an argument at the end, so the returned tickets are sorted into the lists as they stand then and
// not as they stood at the tap.
OrderBloc::WriteApplied OrderBloc::applyingStage(StageRow row, StageOrigin origin) {
    return [this, row, origin](const QList<OrderEntity>& returned, const OrderLoaded& board, Emit& emit) {
        // The stage update takes UTC, while the emitted state is stamped with local time. The two
        // clocks must not be swapped.
        const BucketedOrders lists = applyStageUpdate(row, origin, listsOf(board), returned, nowUtc());
        emit(board.copyWith(nowLocal(), lists.current, lists.hold, lists.recent));
    };
}

// The board is emitted before then runs, so a callback that closes a dialog, for example, does so
// over the changed board. Writes with nothing to call leave then empty.
OrderBloc::WriteApplied OrderBloc::replacingEveryCopy(OrderSucceededCallback then) {
    return [this, then = std::move(then)](const QList<OrderEntity>& returned, const OrderLoaded& board, Emit& emit) {
        emitEveryCopyReplaced(emit, board, returned);
        if (then) {
            then();
        }
    };
}

// ---- Stage handlers -------------------------------------------------------------------

QCoro::Task<void> OrderBloc::runOrderStage(StageRow row, StageTap tap, Emit emit) {
    // This is not a coroutine: it builds the write and returns runWrite's task, so its locals are
    // gone while the write is still running. The lambdas therefore capture by value, and info,
    // being a reference, is read only before the return.
    const StageActionInfo& info = stageActionInfo(row.action);
    const qint64 id = tap.order->id.value_or(0);
    const std::shared_ptr<OrderTicketStageUsecase> usecase = m_usecases.stage(row.action).order;
    OfflineOrderAction action = OfflineStageAction::ticket(info.stage, id, info.revert);
    // The use case is captured as a shared_ptr, which keeps it alive until the call has finished.
    OnlineCallOne online = [usecase, id] { return usecase->call(id); };
    // This is the only write that sets ignored: a ticket with a loading item takes no further
    // stage tap. The origin carries both tab flags along with the mode, so the stage update knows
    // which tab the ticket was tapped on.
    Write<OrderEntity> write{
        .ignored = hasLoadingItem(tap.order),
        .send = [this, action, online] { return sendOrQueueOne(action, online); },
        .onFailure = tellingCallback(tap.onFailed, stageFailureText(row.target, row.action, tap.order->dailyNumber)),
        .onSuccess = applyingStage(row, {tap.mode, tap.fromHoldTab, tap.fromRecentTab}),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::runOrderItemStage(StageRow row, StageTap tap, Emit emit) {
    const StageActionInfo& info = stageActionInfo(row.action);
    const qint64 id = tap.item.id.value_or(0);
    const std::shared_ptr<OrderTicketStageUsecase> usecase = m_usecases.stage(row.action).orderItem;
    // Offline there is no form for a single item, so it goes in as a list of one: item 42 becomes
    // {42}. The online call still uses the single-item use case and returns the one ticket the
    // item belongs to.
    OfflineOrderAction action = OfflineStageAction::items(info.stage, QList<qint64>{id}, info.revert);
    OnlineCallOne online = [usecase, id] { return usecase->call(id); };
    Write<OrderEntity> write{
        .send = [this, action, online] { return sendOrQueueOne(action, online); },
        .onFailure = tellingCallback(tap.onFailed, stageFailureText(row.target, row.action)),
        .onSuccess = applyingStage(row, {tap.mode, tap.fromHoldTab, tap.fromRecentTab}),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::runOrderItemsStage(StageRow row, StageTap tap, Emit emit) {
    const StageActionInfo& info = stageActionInfo(row.action);
    // The ids are taken from the items once, so the online call and the queued action name the
    // same ones.
    const QList<qint64> ids = ReturnedOrders::itemIds(tap.items);
    const std::shared_ptr<OrderItemsStageUsecase> usecase = m_usecases.stage(row.action).orderItems;
    OfflineOrderAction action = OfflineStageAction::items(info.stage, ids, info.revert);
    OnlineCall online = [usecase, ids] { return usecase->call(ids); };
    // The items may belong to several tickets, so the result stays a list and sendOrQueue is used
    // directly. The origin gets only the mode; its tab flags keep their defaults.
    Write<QList<OrderEntity>> write{
        .send = [this, action, online] { return sendOrQueue(action, online); },
        // This form reports on its own; the event's callback is never called.
        .onFailure = tellingSnackbar(stageFailureText(row.target, row.action)),
        .onSuccess = applyingStage(row, {tap.mode}),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::runBistroGroupStage(StageRow row, StageTap tap, Emit emit) {
    const StageActionInfo& info = stageActionInfo(row.action);
    const qint64 id = tap.group.bistroGroupId.value_or(0);
    const std::shared_ptr<OrderBistroGroupStageUsecase> usecase = m_usecases.stage(row.action).bistroGroup;
    OfflineOrderAction action = OfflineStageAction::group(info.stage, id, info.revert);
    OnlineCall online = [usecase, id] { return usecase->call(id); };
    // Built ahead of the write so that the failure lambda below can wrap it: the usual report
    // comes first, then the extra emit.
    WriteFailed told =
        tellingCallback(tap.onFailed, stageFailureText(row.target, row.action, tap.group.code.value_or(QString())));
    Write<QList<OrderEntity>> write{
        .send = [this, action, online] { return sendOrQueue(action, online); },
        .onFailure =
            [this, told](const Failure& failure, const OrderLoaded& board, Emit& emit) {
                // The callback runs before the emit, so the caller hears of the failure before the
                // board is published again.
                told(failure, board, emit);
                // Emitted also after a failure, with the lists unchanged.
                const BucketedOrders lists = listsOf(board);
                emit(board.copyWith(nowLocal(), lists.current, lists.hold, lists.recent));
            },
        .onSuccess = applyingStage(row, {tap.mode}),
    };
    return runWrite(std::move(write), std::move(emit));
}

// ---- Pick-up --------------------------------------------------------------------------

QCoro::Task<void> OrderBloc::onMarkPickUpStage(const OrderMarkPickUpStageEvent& event, Emit emit) {
    const qint64 id = event.order->id.value_or(0);
    // The array is ordered like the enum, so preparing is 0, ready is 1 and closed is 2. A new or
    // moved stage has to change the array's size and order too, because the index is not checked.
    const std::shared_ptr<OrderTicketStageUsecase> usecase = m_usecases.pickUp[static_cast<std::size_t>(event.stage)];
    OfflineOrderAction action = OfflinePickUpAction{event.stage, id};
    OnlineCallOne online = [usecase, id] { return usecase->call(id); };
    Write<OrderEntity> write{
        .send = [this, action, online] { return sendOrQueueOne(action, online); },
        // The server's own words when it gave some; the event's callback is not called.
        .onFailure =
            tellingSnackbar(QStringLiteral("Failed to mark ") + pickUpWord(event.stage) + QStringLiteral(" for order #")
                                + event.order->dailyNumber + QStringLiteral(". Please try again."),
                            FailureWords::serversWhenGiven),
        .onSuccess = replacingEveryCopy(),
    };
    return runWrite(std::move(write), std::move(emit));
}

// ---- Notes ----------------------------------------------------------------------------

void OrderBloc::emitEveryCopyReplaced(Emit& emit, const QList<OrderEntity>& tickets) {
    // For callers without a board at hand, such as runNoteSteps after its waits. The state is read
    // again here, and if no board is loaded any more the tickets are dropped.
    const OrderState now = state();
    if (const OrderLoaded* board = loadedBoard(now)) {
        emitEveryCopyReplaced(emit, *board, tickets);
    }
}

void OrderBloc::emitEveryCopyReplaced(Emit& emit, const OrderLoaded& board, const QList<OrderEntity>& tickets) {
    // The lists are this method's own copy, so they can be changed in place and then moved into
    // the new state while the board passed in stays as it was.
    BucketedOrders lists = listsOf(board);
    replaceEveryCopyInPlace(lists, tickets);
    emit(board.copyWith(nowLocal(), std::move(lists.current), std::move(lists.hold), std::move(lists.recent)));
}

QCoro::Task<Result<OrderEntity>> OrderBloc::editNoteOrQueue(OfflineNoteAction action, QString historyKey,
                                                            std::optional<QString> previous, OnlineCallOne online,
                                                            TicketsById overrides) {
    // The earlier note is remembered only when the edit is queued; an edit the server accepted
    // leaves no entry, as undo is then asked of the server. A missing note is remembered as well,
    // so that a later undo can tell "there was no note" from "nothing is remembered".
    OnQueued onQueued = [key = std::move(historyKey), previous = std::move(previous)] {
        return OrderNoteHistory::remember(key, previous);
    };
    return sendOrQueueOne(std::move(action), std::move(online), std::move(onQueued), std::move(overrides));
}

QCoro::Task<void> OrderBloc::onEditTextOrder(const OrderEditTextEvent& event, Emit emit) {
    const std::shared_ptr<Usecase<OrderEntity, OrderEditTextParams>> usecase = m_usecases.editText;
    const OrderEntity order = event.order;
    const QString text = event.text;
    const QString key = OrderNoteHistory::orderKey(order->id);
    // Read from the ticket as it was at the tap, before the edit changes it. This is the text a
    // queued undo brings back.
    const std::optional<QString> previous = order->note;
    // The first field tells whether the id names an item (true) or a ticket (false). The item
    // handlers pass true here.
    const OfflineNoteAction action{false, order->id.value_or(0), text};
    OnlineCallOne online = [usecase, order, text] { return usecase->call(OrderEditTextParams(order, text)); };
    Write<OrderEntity> write{
        .send = [this, action, key, previous, online] { return editNoteOrQueue(action, key, previous, online); },
        // A ticket's note edit fails silently.
        .onSuccess = replacingEveryCopy(),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::onEditTextOrderItems(const OrderItemsEditTextEvent& event, Emit emit) {
    // The multi-item handlers do not go through runWrite, so they make its check for a loaded
    // board themselves.
    if (event.items.isEmpty() || !isLoadedNow()) {
        co_return;
    }
    const std::shared_ptr<Usecase<OrderEntity, OrderItemEditTextParams>> usecase = m_usecases.itemEditText;
    // The step owns a copy of the item and text pairs, as it is called again after each wait.
    // changed holds the tickets from earlier steps and is passed on as overrides, so that a queued
    // edit is predicted on top of them.
    NoteStep step = [this, usecase, pairs = event.items](qsizetype index, TicketsById changed) {
        const OrderItemEntity item = pairs[index].item;
        const QString text = pairs[index].text;
        const OfflineNoteAction action{true, item.id.value_or(0), text};
        OnlineCallOne online = [usecase, item, text] { return usecase->call(OrderItemEditTextParams(item, text)); };
        return editNoteOrQueue(action, OrderNoteHistory::itemKey(item.id), item.note, std::move(online),
                               std::move(changed));
    };
    // No value means the handler is no longer live, and then nothing is reported. Otherwise one
    // message covers however many items failed.
    const std::optional<bool> anyFailed = co_await runNoteSteps(event.items.size(), std::move(step), emit);
    if (anyFailed.value_or(false)) {
        reportFailure(event.onFailed, QStringLiteral("Failed to edit text for some items."));
    }
}

// The steps run one after another, never side by side, and a failed one does not stop the rest.
// The board is emitted once at the end, so the cook sees the whole change at once.
QCoro::Task<std::optional<bool>> OrderBloc::runNoteSteps(qsizetype count, NoteStep step, Emit emit) {
    TicketsById changed;
    bool anyFailed = false;
    for (qsizetype index = 0; index < count; ++index) {
        // Each step sees what the earlier ones changed.
        Result<OrderEntity> result = co_await step(index, changed);
        // Leaving here drops only the display of the result: what earlier steps have sent or
        // queued remains in effect.
        if (!emit.isLive()) {
            co_return std::nullopt;
        }
        if (!result) {
            anyFailed = true;
        } else if (result->fields().id) {
            // The latest version of a ticket replaces the earlier one. With two items on ticket 7,
            // step 0 stores the ticket with the first note, step 1 predicts from that copy, and
            // the ticket stored last carries both notes.
            changed.insertOrAssign(*result->fields().id, *result);
        }
    }
    // Steps that succeeded are shown even when others failed. If nothing came back, no new state
    // is emitted.
    if (!changed.isEmpty()) {
        emitEveryCopyReplaced(emit, changed.values());
    }
    co_return anyFailed;
}

QCoro::Task<Result<OrderEntity>> OrderBloc::undoNoteOrQueue(OrderEntity ticket, OnlineCallOne online,
                                                            std::optional<OrderItemEntity> item,
                                                            TicketsById overrides) {
    // Stamped before the online call, as in sendOrQueue, so that a slow failure does not move the
    // undo behind later taps. This path is separate because the text to queue is known only after
    // the history has been read.
    const QueuedMoment queuedAt = QueuedMoment::now(*m_clock);
    if (!m_queue.shouldHold()) {
        const Liveness live = liveness();
        Result<OrderEntity> result = co_await online();
        // Returns on success, on a refusal by the server, and on a network failure when the bloc
        // has gone. Only a network failure with the bloc still there goes on to the history.
        if (result || !result.error().isNetworkFailure() || !live.isLive()) {
            co_return result;
        }
    }
    // The key has to be the one the edit was remembered under: the item's when an item is given,
    // otherwise the ticket's.
    const std::optional<qint64> subjectId = item ? item->id : ticket->id;
    const QString key = item ? OrderNoteHistory::itemKey(subjectId) : OrderNoteHistory::orderKey(subjectId);
    // A new guard for the next wait, since the one above covers only the online call and does not
    // exist when that branch was skipped.
    const Liveness live = liveness();
    const OrderNoteRecall previous = co_await OrderNoteHistory::recall(key);
    if (!live.isLive()) {
        co_return std::unexpected(Failure::unknown(kNoLongerOnBoard));
    }
    // found is tested rather than the note itself, because an earlier state without a note is a
    // valid thing to go back to.
    if (previous.found && subjectId) {
        // An undo is queued as an ordinary note edit carrying the earlier text. If "no onions" was
        // changed to "extra sauce", the history holds "no onions", and that is what is queued. The
        // entry is forgotten once the undo is queued, so a second undo finds nothing and leaves
        // the ticket as it is.
        OfflineOrderAction action = OfflineNoteAction{item.has_value(), *subjectId, previous.note};
        OnQueued onQueued = [key] { return OrderNoteHistory::forget(key); };
        Result<QList<OrderEntity>> queued =
            co_await queueAction(std::move(action), std::move(onQueued), std::move(overrides), queuedAt);
        if (!queued) {
            co_return std::unexpected(std::move(queued.error()));
        }
        co_return queued->first();
    }
    // Nothing to undo: the ticket as the board holds it.
    if (ticket->id) {
        // Tickets changed by earlier steps come first, because runNoteSteps has not put them on
        // the board yet. Returning the board's copy here would take those changes away again when
        // the steps are emitted.
        if (const OrderEntity* overridden = overrides.find(*ticket->id)) {
            co_return *overridden;
        }
        // The map is kept in a local so that the pointer from find stays valid until the ticket
        // has been copied out.
        const TicketsById board = ordersById();
        if (const OrderEntity* shown = board.find(*ticket->id)) {
            co_return *shown;
        }
    }
    // The last resort is the ticket the event carried. It counts as a success, so having nothing
    // to undo is not reported as a failure.
    co_return ticket;
}

QCoro::Task<void> OrderBloc::onUndoTextOrder(const OrderUndoTextEvent& event, Emit emit) {
    const std::shared_ptr<Usecase<OrderEntity, OrderEntity>> usecase = m_usecases.undoText;
    const OrderEntity order = event.order;
    OnlineCallOne online = [usecase, order] { return usecase->call(order); };
    // A single undo has no earlier steps, so its overrides are empty. Passing no item makes
    // undoNoteOrQueue use the ticket's history key.
    Write<OrderEntity> write{
        .send = [this, order, online] { return undoNoteOrQueue(order, online, std::nullopt, TicketsById()); },
        // Fails silently.
        .onSuccess = replacingEveryCopy(),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::onUndoTextOrderItem(const OrderItemUndoTextEvent& event, Emit emit) {
    const std::shared_ptr<Usecase<OrderEntity, OrderItemUndoTextParams>> usecase = m_usecases.itemUndoText;
    const OrderEntity order = event.order;
    const OrderItemEntity item = event.item;
    OnlineCallOne online = [usecase, order, item] { return usecase->call(OrderItemUndoTextParams(order, item)); };
    // Passing the item switches both the history key and the queued action to that item, while the
    // order is still needed for the online call and as the ticket to fall back on.
    Write<OrderEntity> write{
        .send = [this, order, online, item] { return undoNoteOrQueue(order, online, item, TicketsById()); },
        // Fails silently.
        .onSuccess = replacingEveryCopy(),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::onUndoTextOrderItems(const OrderItemsUndoTextEvent& event, Emit emit) {
    if (event.items.isEmpty() || !isLoadedNow()) {
        co_return;
    }
    const std::shared_ptr<Usecase<OrderEntity, OrderItemUndoTextParams>> usecase = m_usecases.itemUndoText;
    // The order in each pair dates from the tap. When two items share a ticket, the second step's
    // copy is already out of date, which is why changed is handed on as overrides.
    NoteStep step = [this, usecase, pairs = event.items](qsizetype index, TicketsById changed) {
        const OrderEntity order = pairs[index].order;
        const OrderItemEntity item = pairs[index].item;
        OnlineCallOne online = [usecase, order, item] { return usecase->call(OrderItemUndoTextParams(order, item)); };
        return undoNoteOrQueue(order, std::move(online), item, std::move(changed));
    };
    const std::optional<bool> anyFailed = co_await runNoteSteps(event.items.size(), std::move(step), emit);
    if (anyFailed.value_or(false)) {
        // Reported by the board itself; the event's callback is not called.
        Q_EMIT failedSnackbarRequested(QStringLiteral("Failed to undo text for some items."));
    }
}

// ---- Tables ---------------------------------------------------------------------------

std::optional<QString> OrderBloc::areaName(std::optional<qint64> areaId) const {
    if (!areaId) {
        return std::nullopt;
    }
    // A local copy, so that the pointer to the signed-in session stays valid during the search.
    const UserInformationState session = m_userInformation->state();
    const UserInformationDefinedState* signedIn = definedSession(session);
    if (!signedIn) {
        return std::nullopt;
    }
    // The session keeps ids as text and the event carries numbers, so they are compared in decimal
    // form: area 3 matches "3" but would not match "03".
    const QString wanted = QString::number(*areaId);
    for (const AreaEntity& area : signedIn->areas) {
        if (area.id == wanted) {
            return area.name;
        }
    }
    return std::nullopt;
}

std::optional<TableEntity> OrderBloc::savedTable(std::optional<qint64> tableId, std::optional<qint64> areaId) const {
    if (!tableId) {
        return std::nullopt;
    }
    const QString wanted = QString::number(*tableId);
    const UserInformationState session = m_userInformation->state();
    // The configured table is used when someone is signed in and the configuration is there.
    // Otherwise, or when the id is not in it, the search falls through to the placeholder.
    if (const UserInformationDefinedState* signedIn = definedSession(session); signedIn && signedIn->config) {
        for (const TableEntity& table : signedIn->config->tables) {
            if (table.id == wanted) {
                return table;
            }
        }
    }
    // Lets an offline move show a destination even when the table is not known here: table 12 in
    // area 3 becomes id "12", area "3" and name "Table 12", with the area's name if the session
    // has it.
    TableEntity placeholder;
    placeholder.id = wanted;
    placeholder.areaId = areaId ? std::optional<QString>(QString::number(*areaId)) : std::nullopt;
    placeholder.name = QStringLiteral("Table ") + wanted;
    placeholder.areaName = areaName(areaId);
    return placeholder;
}

QCoro::Task<void> OrderBloc::onChangeTableOrder(const OrderChangeTableEvent& event, Emit emit) {
    const auto usecase = m_usecases.changeTable;
    const OrderEntity order = event.order;
    const std::optional<qint64> table = event.fkTable;
    const std::optional<qint64> area = event.fkArea;
    // The destination is looked up now and stored in the action, so a later change of session or
    // configuration does not alter what is predicted. The online call sends only the ids.
    OfflineTableAction change;
    change.id = order->id.value_or(0);
    change.tableId = table;
    change.areaId = area;
    change.table = savedTable(table, area);
    OfflineOrderAction action = change;
    OnlineCallOne online = [usecase, order, table, area] {
        return usecase->call(OrderChangeTableParams(order, table, area));
    };
    // event.onSuccess is called after a queued move as well as after one the server confirmed,
    // because both reach runWrite as a success.
    Write<OrderEntity> write{
        .send = [this, action, online] { return sendOrQueueOne(action, online); },
        .onFailure = tellingCallback(event.onFailed, QStringLiteral("Failed to change table for order #")
                                                         + order->dailyNumber + QStringLiteral(". Please try again.")),
        .onSuccess = replacingEveryCopy(event.onSuccess),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::onChangeTableStickOrder(const OrderChangeTableStickEvent& event, Emit emit) {
    const auto usecase = m_usecases.changeTableStick;
    const OrderEntity order = event.order;
    const std::optional<qint64> area = event.fkArea;
    const std::optional<QString> name = event.tableName;
    // A stick move has no table id, so tableId stays unset and isStick tells the two kinds apart.
    // The destination is made from the area and the typed name instead of being looked up among
    // the configured tables.
    OfflineTableAction change;
    change.id = order->id.value_or(0);
    change.isStick = true;
    change.areaId = area;
    change.tableName = name;
    change.table = OfflineTableAction::stickDestination(areaName(area), area, name);
    OfflineOrderAction action = change;
    OnlineCallOne online = [usecase, order, area, name] {
        return usecase->call(OrderChangeTableStickParams(order, area, name));
    };
    Write<OrderEntity> write{
        .send = [this, action, online] { return sendOrQueueOne(action, online); },
        .onFailure = tellingCallback(event.onFailed,
                                     QStringLiteral("Failed to change table stick for order #") + order->dailyNumber
                                         + QStringLiteral(". Please try again."),
                                     FailureWords::serversWhenGiven),
        .onSuccess = replacingEveryCopy(event.onSuccess),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::onChangeTableBistroGroup(const OrderChangeTableBistroGroupEvent& event, Emit emit) {
    const auto usecase = m_usecases.changeTableBistroGroup;
    const qint64 groupId = event.orderGroup.bistroGroupId.value_or(0);
    const std::optional<qint64> table = event.fkTable;
    const std::optional<qint64> area = event.fkArea;
    // id holds the group's id here, and isBistroGroup marks it as such. Without the flag the
    // action would look like one on a single ticket with that number.
    OfflineTableAction change;
    change.id = groupId;
    change.isBistroGroup = true;
    change.tableId = table;
    change.areaId = area;
    change.table = savedTable(table, area);
    OfflineOrderAction action = change;
    OnlineCall online = [usecase, groupId, table, area] {
        return usecase->call(OrderChangeTableBistroGroupParams(groupId, table, area));
    };
    // A group move can change several tickets, so the whole list is kept and each returned ticket
    // replaces its copies on the board.
    Write<QList<OrderEntity>> write{
        .send = [this, action, online] { return sendOrQueue(action, online); },
        .onFailure = tellingCallback(event.onFailed, QStringLiteral("Failed to change table for ")
                                                         + event.orderGroup.code.value_or(QString())
                                                         + QStringLiteral(". Please try again.")),
        .onSuccess = replacingEveryCopy(event.onSuccess),
    };
    return runWrite(std::move(write), std::move(emit));
}

QCoro::Task<void> OrderBloc::onChangeTableStickBistroGroup(const OrderChangeTableStickBistroGroupEvent& event,
                                                           Emit emit) {
    const auto usecase = m_usecases.changeTableStickBistroGroup;
    const qint64 groupId = event.orderGroup.bistroGroupId.value_or(0);
    const std::optional<qint64> area = event.fkArea;
    const std::optional<QString> name = event.tableName;
    // Both flags are set: id names a group, and the destination is an area with a name rather than
    // a table. As in the single-ticket form, tableId stays unset.
    OfflineTableAction change;
    change.id = groupId;
    change.isBistroGroup = true;
    change.isStick = true;
    change.areaId = area;
    change.tableName = name;
    change.table = OfflineTableAction::stickDestination(areaName(area), area, name);
    OfflineOrderAction action = change;
    OnlineCall online = [usecase, groupId, area, name] {
        return usecase->call(OrderChangeTableStickBistroGroupParams(groupId, area, name));
    };
    // The failure text built here goes to failureMessage together with the failure, unlike in the
    // plain group move, where the fixed text is told as it is.
    Write<QList<OrderEntity>> write{
        .send = [this, action, online] { return sendOrQueue(action, online); },
        .onFailure =
            tellingCallback(event.onFailed,
                            QStringLiteral("Failed to change table stick for ")
                                + event.orderGroup.code.value_or(QString()) + QStringLiteral(". Please try again."),
                            FailureWords::serversWhenGiven),
        .onSuccess = replacingEveryCopy(event.onSuccess),
    };
    return runWrite(std::move(write), std::move(emit));
}

}  // namespace kds
