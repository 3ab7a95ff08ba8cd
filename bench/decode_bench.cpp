// How long it takes to turn a ticket fetch's answer into tickets, and what that costs the UI
// thread while the board's three fetches decode at once.
//
//   Parse/N         simdjson DOM parse of a fetch body of N tickets
//   Map/N           OrderMapper::parseOrders over the parsed "result" (parse outside the timing)
//   MapPlainForm/N  the same tickets written with numbers, millisecond stamps and no nulls
//   Decode/N        both, as one worker does them
//   Release/N       destroying a decoded list of N tickets (what replacing a board costs)
//   ThreeDecodes/N  three decodes at once, each on its own thread with its own copy of the
//                   payload and the mapper (wall time until the last one ends)
//   UiStall/N       the same three, while this thread runs a Qt event loop with a 1 ms timer;
//                   reports the longest gap between two ticks (ui_max_gap_ms), the finished
//                   lists being handed back to this thread as the data source does
//   UiIdle          the same event loop with nothing else running, as the baseline gap
//
// Payloads come from the ticket fixture builder in the server's usual form: ordinal lists,
// ids as texts, stage times as date texts, absent values as null, HTML references in names.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/json/json.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "support/ticket_json_builder.h"

namespace {

using kds::JsonDocument;
using kds::OrderMapper;
using kds::OrderModel;

constexpr quint64 kSeed = 2024;

const kds::test::TicketJsonOptions kServerForm{
    .ordinal = true,
    .shuffleKeys = false,
    .ids = kds::test::IdForm::text,
    .times = kds::test::TimeForm::dateText,
    .htmlEntities = true,
    .nullForAbsent = true,
};

// The same tickets with plain numbers, millisecond stamps and no nulls, to show what the
// server's looser form costs the readers.
const kds::test::TicketJsonOptions kPlainForm{};

// The fetch body of n tickets, built once per size and form.
const QByteArray& fetchBody(int n, bool plain = false)
{
    static std::map<std::pair<int, bool>, QByteArray> bodies;
    auto it = bodies.find({n, plain});
    if (it == bodies.end()) {
        const kds::test::TicketJsonBuilder builder(plain ? kPlainForm : kServerForm);
        const QByteArray map = builder.ticketMap(kds::test::generateTickets(n, kSeed));
        it = bodies.emplace(std::pair(n, plain), kds::test::TicketJsonBuilder::fetchBody(map)).first;
    }
    return it->second;
}

OrderMapper quietMapper()
{
    // Generated payloads have nothing to skip; a report would be a fault of the benchmark.
    return OrderMapper([](const kds::TicketSkipReport&) { std::abort(); });
}

JsonDocument parse(const QByteArray& body)
{
    auto doc = kds::parseJson(QByteArrayView(body));
    if (!doc) {
        throw std::runtime_error(doc.error().message.toStdString());
    }
    return std::move(*doc);
}

QList<OrderModel> decode(const QByteArray& body, const OrderMapper& mapper)
{
    const JsonDocument doc = parse(body);
    return mapper.parseOrders(*kds::jsonField(doc.root(), "result"));
}

void setSizeCounters(benchmark::State& state, int n)
{
    const QByteArray& body = fetchBody(n);
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.counters["payload_kb"] = double(body.size()) / 1024.0;
}

void Parse(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    for (auto _ : state) {
        JsonDocument doc = parse(body);
        benchmark::DoNotOptimize(doc.root());
    }
    setSizeCounters(state, n);
}

void mapBody(benchmark::State& state, bool plain)
{
    const int n = int(state.range(0));
    const JsonDocument doc = parse(fetchBody(n, plain));
    const kds::JsonValue result = *kds::jsonField(doc.root(), "result");
    const OrderMapper mapper = quietMapper();
    for (auto _ : state) {
        QList<OrderModel> orders = mapper.parseOrders(result);
        if (orders.size() != n) {
            state.SkipWithError("tickets lost in mapping");
        }
        benchmark::DoNotOptimize(orders);
    }
    setSizeCounters(state, n);
    state.counters["payload_kb"] = double(fetchBody(n, plain).size()) / 1024.0;
}

void Map(benchmark::State& state) { mapBody(state, false); }
void MapPlainForm(benchmark::State& state) { mapBody(state, true); }

void Decode(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    const OrderMapper mapper = quietMapper();
    for (auto _ : state) {
        QList<OrderModel> orders = decode(body, mapper);
        benchmark::DoNotOptimize(orders);
    }
    setSizeCounters(state, n);
}

// Starts three decodes, each with its own copy of the payload and of the mapper, calling
// `finished` on the worker with its list when one ends. The copy is made on the worker: for
// 5,000 tickets three copies are some 150 MB, which would stall the starting thread.
template <class Finished>
std::vector<std::thread> startThreeDecodes(const QByteArray& body, Finished finished)
{
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([shared = body, finished]() mutable {
            const QByteArray own(shared.constData(), shared.size());
            shared = QByteArray();
            const OrderMapper mapper = quietMapper();
            finished(decode(own, mapper));
        });
    }
    return workers;
}

// Dropping a decoded list, as the board does on the UI thread when a newer one replaces it.
void Release(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    const OrderMapper mapper = quietMapper();
    for (auto _ : state) {
        state.PauseTiming();
        auto orders = std::make_unique<QList<OrderModel>>(decode(body, mapper));
        state.ResumeTiming();
        orders.reset();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void ThreeDecodes(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    for (auto _ : state) {
        auto workers = startThreeDecodes(body, [](QList<OrderModel> orders) { benchmark::DoNotOptimize(orders); });
        for (std::thread& t : workers) {
            t.join();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n * 3);
}

struct LoopRun {
    double maxGapMs = 0;
    qint64 ticks = 0;
};

// Runs an event loop with a 1 ms timer until `done` says so, measuring the gaps between ticks.
template <class Done>
LoopRun runTicking(Done done)
{
    LoopRun run;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = -1;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) {
            run.maxGapMs = std::max(run.maxGapMs, double(now - last) / 1e6);
        }
        last = now;
        ++run.ticks;
        if (done()) {
            loop.quit();
        }
    });
    clock.start();
    ticker.start();
    loop.exec();
    return run;
}

void UiStall(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    double worstGap = 0;
    double sumGap = 0;
    for (auto _ : state) {
        // The lists come back to this thread the way the data source hands them over.
        auto received = std::make_shared<std::vector<QList<OrderModel>>>();
        auto* app = QCoreApplication::instance();
        std::vector<std::thread> workers;
        bool started = false;
        const LoopRun run = runTicking([&] {
            if (!started) {
                started = true;
                workers = startThreeDecodes(body, [received, app](QList<OrderModel> orders) {
                    QMetaObject::invokeMethod(
                        app, [received, orders = std::move(orders)]() mutable { received->push_back(std::move(orders)); },
                        Qt::QueuedConnection);
                });
            }
            return received->size() == 3;
        });
        for (std::thread& t : workers) {
            t.join();
        }
        // The lists are released outside the ticking loop; Release/N measures that apart.
        worstGap = std::max(worstGap, run.maxGapMs);
        sumGap += run.maxGapMs;
        if ((*received)[0].size() != n) {
            state.SkipWithError("tickets lost");
        }
    }
    state.counters["ui_max_gap_ms"] = worstGap;
    state.counters["ui_mean_max_gap_ms"] = sumGap / double(state.iterations());
}

void UiIdle(benchmark::State& state)
{
    double worstGap = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        const LoopRun run = runTicking([&] { return elapsed.elapsed() >= 200; });
        worstGap = std::max(worstGap, run.maxGapMs);
    }
    state.counters["ui_max_gap_ms"] = worstGap;
}

BENCHMARK(Parse)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Map)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(MapPlainForm)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Release)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeDecodes)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UiStall)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(20);
BENCHMARK(UiIdle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
