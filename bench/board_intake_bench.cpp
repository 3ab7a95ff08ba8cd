// What one socket message costs the board on the UI thread, from the event added to
// OrderBloc to the new board published, with the selection brought in step on the way.
//
//   SocketIntake/C/H   one pushed ticket (an update of a current ticket) into a board of C
//                      current and H history tickets, a ten-line multi-selection open;
//                      counters: intake_us (the same, timed per message), decode_us (the
//                      socket payload of that one ticket parsed and mapped, timed in the
//                      same run) and intake_per_decode (their ratio)
//   SocketIntakeFinishing/C/H
//                      the same, the ticket alternately finished and reopened, so that every
//                      message changes the history list as well
//   OfflineAction/C/H/K
//                      one action taken offline on the same board, without the disk: the
//                      board's tickets by id, the prediction, the queued request (body and
//                      label) and the placement of the predicted tickets on the board; K
//                      picks the action: 0 a ticket marked done (it moves to the history
//                      list), 1 three lines of three tickets marked ready, 2 a bistro group
//                      marked hold, 3 a ticket marked cook, 4 a ticket held (onto the held
//                      list), 5 a finished ticket's done reverted from the history tab (back
//                      onto the current list), 6 a line's note edited; the board alternates
//                      between the one before and the one after the action, so the tickets by
//                      id are made again for every action, as the board holder makes them
//                      once per board, and its line index reads the changed tickets
//   BusyShift          a shift in fast motion on an injected clock: a new order pushed every
//                      100 ms, 1,200 in all, the board finishing its oldest open ticket after
//                      each from the 200th on (1,000 actions), the current mode laid out after
//                      every change; counters: the resident memory after the first 200 orders
//                      and at the end, its growth, the UI thread's longest gap (the orders are
//                      decoded beforehand, so the growth is the board's own)
//   BadInput/K         the UI thread's longest gap (max_gap_ms: an event and the pagination
//                      after it) with K = 0 a push of 1,000 tickets at once, 1 a board of
//                      10,000 history tickets, 2 a ticket with 500 lines
//
// Tickets come from the ticket fixture builder (server form: ordinal lists, ids as texts,
// date texts, nulls, HTML references), decoded once, then given their board roles: the
// current ones open, the history ones done within the last two hours, every id and bistro
// group of a list its own, so the board is in its steady state and every message changes it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/json/json.h"
#include "core/services/audio_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/state/cubit.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "core/extensions/order_extension.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_stage_table.h"
#include "features/orders/presentation/helpers/board_line_index.h"
#include "features/orders/presentation/helpers/offline_order_action.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/returned_orders.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "support/ticket_json_builder.h"

namespace {

using namespace kds;

// 2024-05-01T11:00:00Z, an hour after the fixture's base time.
const DateTime kIntakeNow = *DateTime::fromMsSinceEpoch(kds::test::kFixtureBaseMs + 3'600'000);

const kds::test::TicketJsonOptions kServerForm{
    .ordinal = true,
    .shuffleKeys = false,
    .ids = kds::test::IdForm::text,
    .times = kds::test::TimeForm::dateText,
    .htmlEntities = true,
    .nullForAbsent = true,
};

class FixedClock final : public Clock {
public:
    [[nodiscard]] DateTime now() const override { return kIntakeNow; }
    [[nodiscard]] qint64 elapsedMs() const override { return 0; }
};

// The shift's clock, moved on by the benchmark rather than by time.
class ShiftClock final : public Clock {
public:
    [[nodiscard]] DateTime now() const override {
        return *DateTime::fromMsSinceEpoch(kds::test::kFixtureBaseMs + 3'600'000 + m_elapsedMs);
    }
    [[nodiscard]] qint64 elapsedMs() const override { return m_elapsedMs; }
    void advance(qint64 ms) { m_elapsedMs += ms; }

private:
    qint64 m_elapsedMs = 0;
};

// Timers are armed but never reached within a run.
class IdleScheduler final : public Scheduler {
public:
    TimerHandle schedule(qint64, Callback) override { return {++m_next}; }
    TimerHandle scheduleRepeating(qint64, Callback) override { return {++m_next}; }
    void cancel(TimerHandle) override {}
    [[nodiscard]] bool isScheduled(TimerHandle) const override { return false; }

private:
    quint64 m_next = 0;
};

class MemoryStore final : public QueuedRequestStore {
public:
    QCoro::Task<QList<QueuedRequest>> load() override { co_return QList<QueuedRequest>{}; }
    QCoro::Task<bool> save(QList<QueuedRequest>) override { co_return true; }
};

class SilentAudio final : public AudioService {
public:
    SilentAudio() : AudioService([] { return nullptr; }) {}
    QCoro::Task<void> playOneTickAudio() override { co_return; }
};

class SignedIn final : public Cubit<UserInformationState> {
public:
    SignedIn() : Cubit(session()) {}

private:
    static UserInformationState session() {
        UserInformationDefinedState state;
        state.user.username = QStringLiteral("bench");
        BranchEntity branch;
        branch.id = QStringLiteral("1");
        state.branch = branch;
        return state;
    }
};

OrderMapper quietMapper() {
    return OrderMapper([](const TicketSkipReport&) { std::abort(); }, std::make_shared<FixedClock>());
}

QList<OrderEntity> decodeMap(const QByteArray& body, const char* key) {
    auto document = parseJson(QByteArrayView(body));
    if (!document) {
        throw std::runtime_error("fixture is not JSON");
    }
    const QList<OrderModel> models = quietMapper().parseOrders(*jsonField(document->root(), key));
    return QList<OrderEntity>(models.begin(), models.end());
}

// Item ids of the two fixture lists would repeat; each list gets its own.
void renumberLines(OrderItemEntity& item, qint64 offset) {
    if (item.id) {
        item.id = *item.id + offset;
    }
    if (item.package) {
        for (OrderItemCourseEntity& course : item.package->courses) {
            for (OrderItemEntity& line : course.items) {
                renumberLines(line, offset);
            }
        }
    }
}

// n decoded tickets in a board role: open current work, or history done within two hours.
QList<OrderEntity> boardTickets(int n, quint64 seed, qint64 idBase, bool history) {
    const kds::test::TicketJsonBuilder builder(kServerForm);
    QList<OrderEntity> tickets = decodeMap(
        kds::test::TicketJsonBuilder::fetchBody(builder.ticketMap(kds::test::generateTickets(n, seed))), "result");
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        OrderEntity& ticket = tickets[i];
        ticket.edit().id = idBase + i;
        ticket.edit().preparing = kIntakeNow.addSecs(-60 * (1 + (i * 7) % 110));
        ticket.edit().status = history ? OrderStatus::done : OrderStatus::process;
        if (ticket->bistroGroup) {
            ticket.edit().bistroGroup->id = idBase + 500'000 + *ticket->bistroGroup->id;
            ticket.edit().fkBistroGroup = ticket->bistroGroup->id;
            ticket.edit().bistroGroup->status =
                history ? OrderBistroGroupStatus::done : OrderBistroGroupStatus::process;
        }
        for (OrderItemEntity& item : ticket.edit().orderItems) {
            item.status = history ? OrderItemStatus::done : OrderItemStatus::cook;
            renumberLines(item, idBase * 1000);
        }
    }
    return tickets;
}

// OrderBloc and the holders it works with, without a server: the offline queue in memory,
// no tone, a signed-in session.
struct BoardHolders {
    explicit BoardHolders(ClockPtr clock = std::make_shared<FixedClock>()) {
        OfflineRequestQueueDependencies queueDependencies;
        queueDependencies.scheduler = scheduler;
        queueDependencies.store = std::make_shared<MemoryStore>();
        queueDependencies.connectionStatus = &connectivity;
        queueDependencies.hasAccessToken = [] { return true; };
        queue = std::make_unique<OfflineRequestQueue>(std::move(queueDependencies));

        OrderBlocDependencies dependencies;
        dependencies.selection = selection;
        dependencies.userInformation = std::make_shared<SignedIn>();
        dependencies.selectedCategoryKds = std::make_shared<SelectedCategoryKdsCubit>();
        dependencies.queue = queue.get();
        dependencies.connectivity = &connectivity;
        dependencies.audio = &audio;
        dependencies.scheduler = scheduler;
        dependencies.clock = std::move(clock);
        bloc = std::make_unique<OrderBloc>(std::move(dependencies));
    }

    // The event handled as the UI thread handles it; the milliseconds it took.
    template <class Event>
    double handle(Event event) {
        const auto start = std::chrono::steady_clock::now();
        bloc->add(std::move(event));
        QCoreApplication::sendPostedEvents();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The shown board's lists.
    [[nodiscard]] BucketedOrders shown() const {
        const OrderState now = bloc->state();
        const OrderLoaded* board = loadedBoard(now);
        if (!board) {
            throw std::runtime_error("no board shown");
        }
        return {board->loadedInitialOrders(), board->loadedInitialHoldOrders(), board->loadedInitialRecentOrders()};
    }

    std::shared_ptr<IdleScheduler> scheduler = std::make_shared<IdleScheduler>();
    InternetConnectionStatusService connectivity{[] { return nullptr; }};
    SilentAudio audio;
    std::unique_ptr<OfflineRequestQueue> queue;
    std::shared_ptr<OrderSelectionManagerCubit> selection = std::make_shared<OrderSelectionManagerCubit>();
    std::unique_ptr<OrderBloc> bloc;
};

struct IntakeBoard : BoardHolders {
    IntakeBoard(int currentCount, int historyCount, bool finishing) {
        current = boardTickets(currentCount, 2024, 1, false);
        history = boardTickets(historyCount, 2025, 1'000'000, true);

        bloc->add(OrderRestoreBoardEvent(current, {}, history));
        QCoreApplication::sendPostedEvents();

        // Ten open lines of ten current tickets, selected together.
        QList<OrderItemPair> lines;
        for (int i = 0; i < 10 && i + 1 < current.size(); ++i) {
            const OrderEntity& order = current[i + 1];
            lines.append(OrderItemPair{order->orderItems.first(), order});
        }
        selection->startMultiSelectFlat(SelectedCategoryType::currentOrders, lines, lines.first().item);

        // The pushed ticket is the first current one, alternately cooking and ready.
        pushed[0] = current.first();
        pushed[1] = current.first();
        pushed[1].edit().status = finishing ? OrderStatus::done : OrderStatus::ready;
        if (finishing) {
            for (OrderItemEntity& item : pushed[1].edit().orderItems) {
                item.status = OrderItemStatus::done;
            }
        }
        push(0);  // the steady state: sorted, bucketed, windowed
        if (selection->state().selectedOrderItems->size() != lines.size()) {
            throw std::runtime_error("the selection did not survive the first push");
        }
    }

    void push(int which) {
        bloc->add(OrderReceiveTicketsSocketEvent({pushed[which]}, {}));
        QCoreApplication::sendPostedEvents();
    }

    QList<OrderEntity> current;
    QList<OrderEntity> history;
    OrderEntity pushed[2];
};

// The socket payload of one generated ticket, as the dashboard hands it to the mapper.
QByteArray onePushedTicketPayload() {
    const kds::test::TicketJsonBuilder builder(kServerForm);
    return kds::test::TicketJsonBuilder::socketPayload(builder.ticketMap(kds::test::generateTickets(1, 2024)));
}

double decodeMicroseconds(const QByteArray& payload) {
    constexpr int kRounds = 400;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        QList<OrderEntity> decoded = decodeMap(payload, "Ticket_");
        benchmark::DoNotOptimize(decoded);
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRounds;
}

void measureIntake(benchmark::State& state, bool finishing) {
    IntakeBoard board(int(state.range(0)), int(state.range(1)), finishing);
    const double decodeUs = decodeMicroseconds(onePushedTicketPayload());

    int which = 1;
    double intakeUs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        board.push(which);
        intakeUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        which = 1 - which;
    }
    const OrderState last = board.bloc->state();
    const OrderLoaded* shown = loadedBoard(last);
    if (!shown
        || shown->loadedInitialOrders().size() + shown->loadedInitialRecentOrders().size()
               != board.current.size() + board.history.size()) {
        state.SkipWithError("the board lost tickets");
        return;
    }
    const double perMessage = intakeUs / double(state.iterations());
    state.counters["intake_us"] = perMessage;
    state.counters["decode_us"] = decodeUs;
    state.counters["intake_per_decode"] = perMessage / decodeUs;
}

void SocketIntake(benchmark::State& state) {
    measureIntake(state, false);
}
void SocketIntakeFinishing(benchmark::State& state) {
    measureIntake(state, true);
}

// The board's tickets by id as OrderBloc keeps them: made once per board, with the line and
// bistro group index kept from one board to the next.
struct BoardLookup {
    TicketsById ticketsOf(const BucketedOrders& board) {
        const auto same = [](const QList<OrderEntity>& a, const QList<OrderEntity>& b) {
            return a.size() == b.size() && a.constData() == b.constData();
        };
        if (!lists || !same(lists->current, board.current) || !same(lists->hold, board.hold)
            || !same(lists->recent, board.recent)) {
            tickets = ReturnedOrders::ordersById(board);
            index->syncWith(tickets);
            tickets.attachIndex(index);
            lists = board;
        }
        return tickets;
    }

    std::optional<BucketedOrders> lists;
    TicketsById tickets;
    std::shared_ptr<BoardLineIndex> index = std::make_shared<BoardLineIndex>();
};

// The offline actions measured, by the benchmark's `kind`.
enum class OfflineKind { done, ready, group, cook, hold, revert, note };

void OfflineAction(benchmark::State& state) {
    const QList<OrderEntity> current = boardTickets(int(state.range(0)), 2024, 1, false);
    const QList<OrderEntity> history = boardTickets(int(state.range(1)), 2025, 1'000'000, true);
    const BucketedOrders board{current, {}, history};
    const OrderEntity& middle = current[current.size() / 2];

    std::optional<OfflineOrderAction> action;
    // None for a note, which replaces the ticket on its tab's list.
    std::optional<StageRow> row = stageRow(StageTarget::order, StageAction::markDone);
    StageOrigin origin{SelectedCategoryType::currentOrders};
    switch (OfflineKind(state.range(2))) {
    case OfflineKind::done:
        action = OfflineStageAction::ticket(OrderStage::done, *middle->id);
        break;
    case OfflineKind::ready: {
        QList<qint64> lines;
        for (qsizetype i = 0; i < 3; ++i) {
            lines.append(*current[current.size() / 2 + i]->orderItems.first().id);
        }
        action = OfflineStageAction::items(OrderStage::ready, lines);
        row = stageRow(StageTarget::orderItems, StageAction::markReady);
        break;
    }
    case OfflineKind::group: {
        const auto grouped = std::find_if(current.cbegin(), current.cend(),
                                          [](const OrderEntity& ticket) { return ticket->bistroGroup.has_value(); });
        if (grouped == current.cend()) {
            state.SkipWithError("no bistro group on the board");
            return;
        }
        action = OfflineStageAction::group(OrderStage::hold, *(*grouped)->bistroGroup->id);
        row = stageRow(StageTarget::bistroGroup, StageAction::markHold);
        break;
    }
    case OfflineKind::cook:
        action = OfflineStageAction::ticket(OrderStage::cook, *middle->id);
        row = stageRow(StageTarget::order, StageAction::markCook);
        break;
    case OfflineKind::hold:
        action = OfflineStageAction::ticket(OrderStage::hold, *middle->id);
        row = stageRow(StageTarget::order, StageAction::markHold);
        break;
    case OfflineKind::revert:
        // A finished ticket brought back from the history tab.
        action = OfflineStageAction::ticket(OrderStage::done, *history[history.size() / 2]->id, true);
        row = stageRow(StageTarget::order, StageAction::revertMarkDone);
        origin = StageOrigin{SelectedCategoryType::recentOrders, false, true};
        break;
    case OfflineKind::note:
        action = OfflineNoteAction{true, *middle->orderItems.first().id, QStringLiteral("no onions")};
        row.reset();
        break;
    }

    // Each action finds the board changed by the one before: the two boards alternate, so the
    // tickets by id are made again and the index reads the changed tickets every time.
    BoardLookup lookup;
    std::array<BucketedOrders, 2> boards{board, board};
    const auto act = [&](const BucketedOrders& on) -> std::optional<BucketedOrders> {
        const TicketsById tickets = lookup.ticketsOf(on);
        const std::optional<QList<OrderEntity>> predicted = action->predict(tickets, kIntakeNow);
        if (!predicted || predicted->isEmpty()) {
            return std::nullopt;
        }
        QueuedRequest request = action->toQueuedRequest(*predicted, kIntakeNow);
        benchmark::DoNotOptimize(request);
        if (!row) {
            BucketedOrders after = on;
            after.current = ReturnedOrders::replaceWhenPresent(on.current, predicted->first());
            return after;
        }
        return applyStageUpdate(*row, origin, on, *predicted, kIntakeNow);
    };
    const std::optional<BucketedOrders> second = act(board);
    if (!second) {
        state.SkipWithError("nothing predicted");
        return;
    }
    boards[1] = *second;
    qsizetype placed = 0;
    qsizetype turn = 0;
    for (auto _ : state) {
        const std::optional<BucketedOrders> after = act(boards[std::size_t(turn++ % 2)]);
        if (!after) {
            state.SkipWithError("nothing predicted");
            return;
        }
        placed = after->current.size() + after->hold.size() + after->recent.size();
    }
    if (placed != current.size() + history.size()) {
        state.SkipWithError("the board lost tickets");
    }
}

// ---- A busy shift and bad input ------------------------------------------------------

// What is resident, after the allocator has handed back the free memory it keeps at the top
// of its heaps, so that the figure follows the memory in use rather than the allocator's.
double residentMb() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The board's pagination as the dashboard runs it after every change of the board, over the
// mode's tickets.
struct BoardPagination {
    BoardPagination()
        : pagination(
            &OrderHelper::getGroupedOrders,
            [estimator = std::make_shared<TicketHeightEstimator>(
                 [](const QList<OrderItemEntity>& items) { return OrderHelper::visibleItems(items, false); },
                 std::make_shared<FixedClock>())](const QList<CourseAliasEntity>& aliases, const OrderGroupEntity& card,
                                                  const TicketEstimateOptions& options) {
                return estimator->estimateOrderGroup(aliases, card, options);
            }) {
        pagination.setEstimateClock(std::make_shared<FixedClock>());
    }

    // The milliseconds the run took.
    double rebuild(SelectedCategoryType mode, const QList<OrderEntity>& tickets) {
        const auto start = std::chrono::steady_clock::now();
        constexpr double width = 1920;
        constexpr int columns = 5;
        pagination.initPages(OrderPaginationInputs{.mode = mode,
                                                   .columns = columns,
                                                   .fineDining = true,
                                                   .columnWidth = (width - (columns - 1) * kBoardCardGap) / columns,
                                                   .maxHeight = 1000,
                                                   .uiScale = width / 900,
                                                   .tickets = OrderListExtension::sortByPreparing(tickets),
                                                   .showServiceName = true});
        benchmark::DoNotOptimize(pagination.allPagesMenuItemTotals());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    OrderPaginationCubit pagination;
};

OrderEntity finished(OrderEntity ticket) {
    OrderFields& fields = ticket.edit();
    fields.status = OrderStatus::done;
    for (OrderItemEntity& item : fields.orderItems) {
        item.status = OrderItemStatus::done;
    }
    return ticket;
}

// A shift in fast motion on the shift's clock: from a board of 300 current and 2,000 history
// tickets, the back office pushes a new order every 100 ms, 1,200 in all, and from the 200th
// on the board finishes its oldest open ticket after each (1,000 actions), the current mode
// laid out again after every change. Counters: the resident memory after the first 200 orders
// and at the end (each after malloc_trim), their difference, and the longest a change kept the
// UI thread.
void BusyShift(benchmark::State& state) {
    const auto clock = std::make_shared<ShiftClock>();
    const QList<OrderEntity> current = boardTickets(300, 2024, 1, false);
    const QList<OrderEntity> history = boardTickets(2000, 2025, 1'000'000, true);
    const QList<OrderEntity> orders = boardTickets(1200, 2026, 3'000'000, false);
    double afterFirstOrders = 0;
    double atEnd = 0;
    double longest = 0;
    qsizetype onBoard = 0;
    for (auto _ : state) {
        BoardHolders board(clock);
        BoardPagination pagination;
        board.handle(OrderRestoreBoardEvent(current, {}, history));
        for (qsizetype k = 0; k < orders.size(); ++k) {
            clock->advance(100);
            double spent = board.handle(OrderReceiveTicketsSocketEvent({orders[k]}, {}));
            spent += pagination.rebuild(SelectedCategoryType::currentOrders, board.shown().current);
            longest = std::max(longest, spent);
            if (k + 1 == 200) {
                afterFirstOrders = residentMb();
            }
            if (k + 1 > 200) {
                const QList<OrderEntity> open = board.shown().current;
                spent = board.handle(OrderReceiveTicketsSocketEvent({finished(open.first())}, {}));
                spent += pagination.rebuild(SelectedCategoryType::currentOrders, board.shown().current);
                longest = std::max(longest, spent);
            }
        }
        atEnd = residentMb();
        onBoard = board.shown().current.size() + board.shown().recent.size();
    }
    if (onBoard != current.size() + history.size() + orders.size()) {
        state.SkipWithError("the board lost tickets");
        return;
    }
    state.counters["rss_after_200_mb"] = afterFirstOrders;
    state.counters["rss_end_mb"] = atEnd;
    state.counters["rss_growth_mb"] = atEnd - afterFirstOrders;
    state.counters["max_gap_ms"] = longest;
}

// Bad input, each on the board the UI thread lays out after the change; the counter max_gap_ms
// is the longest a change kept the UI thread (the event, then the pagination of the mode).
//   0  a push of 1,000 new tickets at once onto 300 current and 2,000 history tickets
//   1  a board of 300 current and 10,000 history tickets: put up, a ticket finished into the
//      history, the history mode laid out
//   2  a ticket with 500 lines pushed, then three of its lines marked ready offline
void BadInput(benchmark::State& state) {
    const int kind = int(state.range(0));
    const QList<OrderEntity> current = boardTickets(300, 2024, 1, false);
    const QList<OrderEntity> history = boardTickets(kind == 1 ? 10'000 : 2000, 2025, 1'000'000, true);
    const QList<OrderEntity> burst = kind == 0 ? boardTickets(1000, 2026, 3'000'000, false) : QList<OrderEntity>{};
    OrderEntity large = current.first();
    if (kind == 2) {
        OrderFields& fields = large.edit();
        fields.id = 5'000'000;
        const QList<OrderItemEntity> lines = fields.orderItems;
        fields.orderItems.clear();
        for (qint64 i = 0; i < 500; ++i) {
            OrderItemEntity line = lines[i % lines.size()];
            line.id = 5'000'000'000 + i;
            line.package.reset();
            fields.orderItems.append(line);
        }
    }
    double longest = 0;
    qsizetype expected = current.size() + history.size() + burst.size() + (kind == 2 ? 1 : 0);
    qsizetype onBoard = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BoardHolders board;
        BoardPagination pagination;
        state.ResumeTiming();
        double spent = board.handle(OrderRestoreBoardEvent(current, {}, history));
        if (kind == 1) {
            spent += pagination.rebuild(SelectedCategoryType::recentOrders, board.shown().recent);
        }
        longest = std::max(longest, spent);
        switch (kind) {
        case 0:
            spent = board.handle(OrderReceiveTicketsSocketEvent(burst, {}));
            spent += pagination.rebuild(SelectedCategoryType::currentOrders, board.shown().current);
            break;
        case 1:
            spent = board.handle(OrderReceiveTicketsSocketEvent({finished(current[current.size() / 2])}, {}));
            spent += pagination.rebuild(SelectedCategoryType::recentOrders, board.shown().recent);
            break;
        default: {
            spent = board.handle(OrderReceiveTicketsSocketEvent({large}, {}));
            spent += pagination.rebuild(SelectedCategoryType::currentOrders, board.shown().current);
            longest = std::max(longest, spent);
            const auto start = std::chrono::steady_clock::now();
            const BucketedOrders lists = board.shown();
            const OfflineOrderAction action =
                OfflineStageAction::items(OrderStage::ready, {5'000'000'000, 5'000'000'250, 5'000'000'499});
            BoardLookup lookup;
            const auto predicted = action.predict(lookup.ticketsOf(lists), kIntakeNow);
            if (!predicted || predicted->size() != 1) {
                state.SkipWithError("the lines were not found");
                return;
            }
            const BucketedOrders after =
                applyStageUpdate(stageRow(StageTarget::orderItems, StageAction::markReady),
                                 StageOrigin{SelectedCategoryType::currentOrders}, lists, *predicted, kIntakeNow);
            spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            spent += pagination.rebuild(SelectedCategoryType::currentOrders, after.current);
            break;
        }
        }
        longest = std::max(longest, spent);
        onBoard = board.shown().current.size() + board.shown().recent.size();
    }
    if (onBoard != expected) {
        state.SkipWithError("the board lost tickets");
        return;
    }
    state.counters["max_gap_ms"] = longest;
}

BENCHMARK(BusyShift)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BadInput)->ArgName("kind")->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(OfflineAction)
    ->ArgsProduct({{300}, {2000}, {0, 1, 2, 3, 4, 5, 6}})
    ->ArgNames({"current", "history", "kind"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SocketIntake)
    ->ArgsProduct({{50, 300}, {1000, 2000}})
    ->ArgNames({"current", "history"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SocketIntakeFinishing)
    ->ArgsProduct({{300}, {2000}})
    ->ArgNames({"current", "history"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
