// How long it takes to turn a ticket fetch's answer into tickets, and what that costs the UI
// thread while the board's three fetches decode at once.
//
//   SimdjsonParse/N  simdjson's DOM parse alone of a fetch body of N tickets, one parser
//                    reused: the yardstick the decode is held to
//   Map/N            OrderMapper::parseOrders over the parsed "result" (the parse and the
//                    release of the list outside the timing)
//   MapPlainForm/N   the same tickets written with numbers, millisecond stamps and no nulls
//   Decode/N         one fetch's decode as the data source runs it: a fresh copy of the body
//                    handed to a ticket decode thread, parsed, mapped (a large map with the
//                    help of the ticket read threads the cores allow) and the list taken back,
//                    while the list of the fetch before is still alive (the board holds it)
//   DecodeVsParse/N  Decode and SimdjsonParse taken turn about in one run; `ratio` is the
//                    decode's time over the parse's (medians)
//   HandOver/N       what the UI thread does with a decoded list: taking it from the decode,
//                    turning it into entities as the repository does, dropping what is left
//   Release/N        destroying a list of N tickets that nothing else shares (what dropping a
//                    board's last reference to its tickets would cost the UI thread)
//   ReleaseRetired/N what the board pays on its thread instead: the list retired to the
//                    board's releaser, the board's reference dropped, the sweep handing the
//                    list to a pool thread (the freeing there is not timed)
//   ReleaseShared/N  destroying a list of N tickets whose values another list shares (the
//                    copies the board's bucketing and sorting make and drop)
//   ThreeDecodes/N   three decodes at once, as the board's three fetches start them (wall
//                    time until the last one ends)
//   UiStall/N        the same three, while this thread runs a Qt event loop with a 1 ms timer;
//                    reports the longest gap between two ticks (ui_max_gap_ms), the finished
//                    lists being handed back to this thread as the data source does
//   UiIdle           the same event loop with nothing else running, as the baseline gap
//
// Payloads come from the ticket fixture builder in the server's usual form: ordinal lists,
// ids as texts, stage times as date texts, absent values as null, HTML references in names.

#include <benchmark/benchmark.h>

// The yardstick is simdjson itself; everything else goes through the project's JSON layer.
#include <simdjson.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/json/json.h"
#include "features/orders/data/datasources/order_remote_data_source_impl.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/presentation/helpers/list_releaser.h"
#include "support/ticket_json_builder.h"

namespace {

using kds::JsonDocument;
using kds::OrderMapper;
using kds::OrderModel;
using kds::OrderRemoteDataSourceImpl;
using Clock = std::chrono::steady_clock;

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
const QByteArray& fetchBody(int n, bool plain = false) {
    static std::map<std::pair<int, bool>, QByteArray> bodies;
    auto it = bodies.find({n, plain});
    if (it == bodies.end()) {
        const kds::test::TicketJsonBuilder builder(plain ? kPlainForm : kServerForm);
        const QByteArray map = builder.ticketMap(kds::test::generateTickets(n, kSeed));
        it = bodies.emplace(std::pair(n, plain), kds::test::TicketJsonBuilder::fetchBody(map)).first;
    }
    return it->second;
}

// A copy of its own, as each answer arrives in bytes of its own.
QByteArray freshCopy(const QByteArray& body) {
    return QByteArray(body.constData(), body.size());
}

OrderMapper quietMapper() {
    // Generated payloads have nothing to skip; a report would be a fault of the benchmark.
    return OrderMapper([](const kds::TicketSkipReport&) { std::abort(); });
}

JsonDocument parse(const QByteArray& body) {
    auto doc = kds::parseJson(QByteArrayView(body));
    if (!doc) {
        throw std::runtime_error(doc.error().message.toStdString());
    }
    return std::move(*doc);
}

// One fetch's decode, the way the data source runs it.
QList<OrderModel> decodeAsFetched(QByteArray body) {
    kds::BackgroundResult<QList<OrderModel>> decoding =
        OrderRemoteDataSourceImpl::decodeTicketListOnWorker(std::move(body), quietMapper());
    decoding.waitForFinished();
    return decoding.take();
}

void setSizeCounters(benchmark::State& state, int n, bool plain = false) {
    const QByteArray& body = fetchBody(n, plain);
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.counters["payload_kb"] = double(body.size()) / 1024.0;
}

void SimdjsonParse(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("the body does not parse");
        }
        benchmark::DoNotOptimize(root);
    }
    setSizeCounters(state, n);
}

void mapBody(benchmark::State& state, bool plain) {
    const int n = int(state.range(0));
    const JsonDocument doc = parse(fetchBody(n, plain));
    const kds::JsonValue result = *kds::jsonField(doc.root(), "result");
    const OrderMapper mapper = quietMapper();
    for (auto _ : state) {
        QList<OrderModel> orders = mapper.parseOrders(result);
        state.PauseTiming();
        if (orders.size() != n) {
            state.SkipWithError("tickets lost in mapping");
        }
        orders = {};
        state.ResumeTiming();
    }
    setSizeCounters(state, n, plain);
}

void Map(benchmark::State& state) {
    mapBody(state, false);
}
void MapPlainForm(benchmark::State& state) {
    mapBody(state, true);
}

void Decode(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    std::optional<QList<OrderModel>> previous;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray own = freshCopy(body);
        state.ResumeTiming();
        QList<OrderModel> orders = decodeAsFetched(std::move(own));
        state.PauseTiming();
        if (orders.size() != n) {
            state.SkipWithError("tickets lost");
        }
        previous = std::move(orders);
        state.ResumeTiming();
    }
    setSizeCounters(state, n);
}

double medianOf(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void DecodeVsParse(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    simdjson::dom::parser parser;
    std::optional<QList<OrderModel>> previous;
    std::vector<double> parses;
    std::vector<double> decodes;
    for (auto _ : state) {
        const auto parseStart = Clock::now();
        simdjson::dom::element root;
        if (parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("the body does not parse");
        }
        benchmark::DoNotOptimize(root);
        parses.push_back(msSince(parseStart));

        QByteArray own = freshCopy(body);
        const auto decodeStart = Clock::now();
        QList<OrderModel> orders = decodeAsFetched(std::move(own));
        decodes.push_back(msSince(decodeStart));
        if (orders.size() != n) {
            state.SkipWithError("tickets lost");
        }
        previous = std::move(orders);
        state.SetIterationTime(decodes.back() / 1000.0);
    }
    const double parseMs = medianOf(parses);
    const double decodeMs = medianOf(decodes);
    state.counters["parse_ms"] = parseMs;
    state.counters["decode_ms"] = decodeMs;
    state.counters["ratio"] = parseMs > 0 ? decodeMs / parseMs : 0.0;
}

void HandOver(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    for (auto _ : state) {
        state.PauseTiming();
        kds::BackgroundResult<QList<OrderModel>> decoding =
            OrderRemoteDataSourceImpl::decodeTicketListOnWorker(freshCopy(body), quietMapper());
        decoding.waitForFinished();
        state.ResumeTiming();
        QList<kds::OrderEntity> entities = kds::toOrderEntities(decoding.take());
        state.PauseTiming();
        if (entities.size() != n) {
            state.SkipWithError("tickets lost");
        }
        entities = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// Dropping the last reference to a decoded list, as the board does when a newer one replaces
// its tickets.
void Release(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto orders = std::make_unique<QList<OrderModel>>(decodeAsFetched(freshCopy(body)));
        state.ResumeTiming();
        orders.reset();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void ReleaseRetired(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    QThreadPool pool;
    kds::ListReleaser<kds::OrderEntity> releaser(&pool);
    for (auto _ : state) {
        state.PauseTiming();
        pool.waitForDone();
        auto orders = std::make_unique<QList<kds::OrderEntity>>(kds::toOrderEntities(decodeAsFetched(freshCopy(body))));
        state.ResumeTiming();
        releaser.retire(*orders);
        orders.reset();
        releaser.sweep();
    }
    pool.waitForDone();
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void ReleaseShared(benchmark::State& state) {
    const int n = int(state.range(0));
    const QList<kds::OrderEntity> decoded = kds::toOrderEntities(decodeAsFetched(freshCopy(fetchBody(n))));
    for (auto _ : state) {
        state.PauseTiming();
        auto copies = std::make_unique<QList<kds::OrderEntity>>(decoded.cbegin(), decoded.cend());
        state.ResumeTiming();
        copies.reset();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// Starts the board's three decodes, calling `finished` on the decode thread with each list.
// The copies of the body are made on the threads: for 5,000 tickets three copies are some
// 150 MB, which would stall the starting thread.
template <class Finished>
std::vector<QFuture<void>> startThreeDecodes(const QByteArray& body, Finished finished) {
    std::vector<QFuture<void>> decodes;
    for (int w = 0; w < 3; ++w) {
        kds::BackgroundResult<QList<OrderModel>> decoding =
            OrderRemoteDataSourceImpl::decodeTicketListOnWorker(body, quietMapper());
        QFuture<void> done = decoding.done();
        decodes.push_back(
            done.then(QtFuture::Launch::Sync, [finished, decoding]() mutable { finished(decoding.take()); }));
    }
    return decodes;
}

void ThreeDecodes(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    for (auto _ : state) {
        auto decodes = startThreeDecodes(body, [](QList<OrderModel> orders) { benchmark::DoNotOptimize(orders); });
        for (QFuture<void>& decode : decodes) {
            decode.waitForFinished();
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
LoopRun runTicking(Done done) {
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

void UiStall(benchmark::State& state) {
    const int n = int(state.range(0));
    const QByteArray& body = fetchBody(n);
    double worstGap = 0;
    double sumGap = 0;
    for (auto _ : state) {
        // The lists come back to this thread the way the data source hands them over.
        auto received = std::make_shared<std::vector<QList<OrderModel>>>();
        auto* app = QCoreApplication::instance();
        std::vector<QFuture<void>> decodes;
        bool started = false;
        const LoopRun run = runTicking([&] {
            if (!started) {
                started = true;
                decodes = startThreeDecodes(body, [received, app](QList<OrderModel> orders) {
                    QMetaObject::invokeMethod(
                        app,
                        [received, orders = std::move(orders)]() mutable { received->push_back(std::move(orders)); },
                        Qt::QueuedConnection);
                });
            }
            return received->size() == 3;
        });
        for (QFuture<void>& decode : decodes) {
            decode.waitForFinished();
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

void UiIdle(benchmark::State& state) {
    double worstGap = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        const LoopRun run = runTicking([&] { return elapsed.elapsed() >= 200; });
        worstGap = std::max(worstGap, run.maxGapMs);
    }
    state.counters["ui_max_gap_ms"] = worstGap;
}

BENCHMARK(SimdjsonParse)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Map)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(MapPlainForm)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeVsParse)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
// The benchmarks that decode a fresh list outside their timed part run a fixed number of
// iterations: left to fill their measuring time, the 5,000-ticket decodes would take minutes.
BENCHMARK(HandOver)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(Release)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ReleaseRetired)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ReleaseShared)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ThreeDecodes)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UiStall)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(UiIdle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
