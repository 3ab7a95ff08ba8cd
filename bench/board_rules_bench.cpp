// What the board's rules cost on the UI thread, each beside the decode of the same tickets
// measured in the same run (the ratio table printed at the end).
//
//   Decode/N               parse and map a fetch body of N tickets: the yardstick
//   Pipeline/current/N     one rebuild of the current mode: search (no text), order by
//                          preparing time, then a pagination run (cards, the estimate of every
//                          card, packing) and the menu totals
//   Pipeline/history/N     the same in the history mode (cards ordered newest first)
//   OneChanged/<mode>/N    the same on the board's long-lived pagination, one card changed since
//                          the last run (the estimates of the others kept)
//   ModeSwitch/history/2000  the history mode's rebuild on that pagination after the current
//                          mode's (300 tickets), both laid out before
//   Unchanged/current/N    a pagination run with the very inputs of the last run
//   UnchangedRebuilt/current/N  a run with equal inputs whose ticket list was built anew (the
//                          tickets themselves shared, as a rebuild of the pipeline makes them)
//   TicketHash/N           hashing every ticket's value, which a hash of the inputs would need
//   SearchIndexed/<text>/3000  one keystroke as the board searches: through its OrderSearchIndex,
//                          prepared as the search field opened
//   SearchIndexBuild/3000  the search field opened: a new index prepared (every text lower-cased)
//   SearchPushed/3000      a push changing one ticket while the field is open: the index brought in
//                          step (one ticket lowered) and the search run again
//   Search/<text>/3000     searchOrders over 3,000 tickets, ticket by ticket: the plain search the
//                          index is checked against
//
// Tickets come from the fixture builder (generateTickets, seed 2024) in the server's usual form,
// decoded by the real mapper; the rebuilds (Pipeline, OneChanged, ModeSwitch, Unchanged) take
// them sorted by preparing time, as the board's lists are. The board is a 1920 px screen: five columns, UI scale
// 1920/900, text scale 1, a 1,000 px board, fine dining, service names and order tracking on.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHashFunctions>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/extensions/order_extension.h"
#include "core/json/json.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/helpers/order_search.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "support/ticket_json_builder.h"

namespace {

using kds::OrderEntity;

constexpr quint64 kBoardSeed = 2024;

const kds::test::TicketJsonOptions kBoardServerForm{
    .ordinal = true,
    .ids = kds::test::IdForm::text,
    .times = kds::test::TimeForm::dateText,
    .htmlEntities = true,
    .nullForAbsent = true,
};

class FixedClock final : public kds::Clock {
public:
    [[nodiscard]] kds::DateTime now() const override {
        return *kds::DateTime::fromMsSinceEpoch(kds::test::kFixtureBaseMs + 30 * 60 * 1000);
    }
    [[nodiscard]] qint64 elapsedMs() const override { return 0; }
};

const QByteArray& boardFetchBody(int n) {
    static std::map<int, QByteArray> bodies;
    auto it = bodies.find(n);
    if (it == bodies.end()) {
        const kds::test::TicketJsonBuilder builder(kBoardServerForm);
        const QByteArray map = builder.ticketMap(kds::test::generateTickets(n, kBoardSeed));
        it = bodies.emplace(n, kds::test::TicketJsonBuilder::fetchBody(map)).first;
    }
    return it->second;
}

QList<OrderEntity> decodeBoard(const QByteArray& body) {
    static const kds::OrderMapper mapper([](const kds::TicketSkipReport&) { std::abort(); });
    auto doc = kds::parseJson(QByteArrayView(body));
    if (!doc)
        throw std::runtime_error(doc.error().message.toStdString());
    const QList<kds::OrderModel> models = mapper.parseOrders(*kds::jsonField(doc->root(), "result"));
    return QList<OrderEntity>(models.begin(), models.end());
}

const QList<OrderEntity>& boardTickets(int n) {
    static std::map<int, QList<OrderEntity>> tickets;
    auto it = tickets.find(n);
    if (it == tickets.end())
        it = tickets.emplace(n, decodeBoard(boardFetchBody(n))).first;
    return it->second;
}

// The board's list as the display's board keeps it, sorted by preparing time: its rebuilds
// sort what they show again, which a sorted list passes as it is.
const QList<OrderEntity>& boardList(int n) {
    static std::map<int, QList<OrderEntity>> lists;
    auto it = lists.find(n);
    if (it == lists.end())
        it = lists.emplace(n, kds::OrderListExtension::sortByPreparing(boardTickets(n))).first;
    return it->second;
}

// The tickets a rebuild shows, in a list of its own as the board's pipeline makes it (it keeps
// the tickets the mode, the station and the search let through), so that no run is handed the
// very list of an earlier one.
QList<OrderEntity> shownList(const QList<OrderEntity>& searched) {
    return QList<OrderEntity>(searched.begin(), searched.end());
}

kds::OrderPaginationInputs boardInputs(kds::SelectedCategoryType mode, QList<OrderEntity> tickets) {
    constexpr double width = 1920;
    constexpr int columns = 5;
    return kds::OrderPaginationInputs{.mode = mode,
                                      .columns = columns,
                                      .fineDining = true,
                                      .onlineOrderTracking = true,
                                      .columnWidth = (width - (columns - 1) * kds::kBoardCardGap) / columns,
                                      .maxHeight = 1000,
                                      .heightRatio = 1,
                                      .uiScale = width / 900,
                                      .textScale = 1,
                                      .tickets = std::move(tickets),
                                      .showServiceName = true};
}

std::unique_ptr<kds::OrderPaginationCubit> boardPagination() {
    auto estimator = std::make_shared<kds::TicketHeightEstimator>(
        [](const QList<kds::OrderItemEntity>& items) { return kds::OrderHelper::visibleItems(items, false); },
        std::make_shared<FixedClock>());
    auto pagination = std::make_unique<kds::OrderPaginationCubit>(
        &kds::OrderHelper::getGroupedOrders,
        [estimator](const QList<kds::CourseAliasEntity>& aliases, const kds::OrderGroupEntity& card,
                    const kds::TicketEstimateOptions& options) {
            return estimator->estimateOrderGroup(aliases, card, options);
        });
    pagination->setEstimateClock(std::make_shared<FixedClock>());
    return pagination;
}

void Decode(benchmark::State& state, int n) {
    const QByteArray& body = boardFetchBody(n);
    for (auto _ : state) {
        QList<OrderEntity> tickets = decodeBoard(body);
        benchmark::DoNotOptimize(tickets);
    }
}

void Pipeline(benchmark::State& state, kds::SelectedCategoryType mode, int n) {
    const QList<OrderEntity>& tickets = boardList(n);
    qsizetype pages = 0;
    for (auto _ : state) {
        const auto pagination = boardPagination();
        const QList<OrderEntity> shown = shownList(kds::searchOrders(tickets, QString()));
        pagination->initPages(boardInputs(mode, kds::OrderListExtension::sortByPreparing(shown)));
        const QList<kds::MenuItemTotal> totals = pagination->allPagesMenuItemTotals();
        benchmark::DoNotOptimize(totals);
        pages = pagination->pageCount();
    }
    state.counters["pages"] = double(pages);
}

// The rebuild the board runs after a change: search, order, a pagination run on the board's
// long-lived pagination (which keeps its cards' estimates) and the totals.
qsizetype rebuild(kds::OrderPaginationCubit& pagination, kds::SelectedCategoryType mode,
                  const QList<OrderEntity>& tickets) {
    const QList<OrderEntity> shown = shownList(kds::searchOrders(tickets, QString()));
    pagination.initPages(boardInputs(mode, kds::OrderListExtension::sortByPreparing(shown)));
    const QList<kds::MenuItemTotal> totals = pagination.allPagesMenuItemTotals();
    benchmark::DoNotOptimize(totals);
    return pagination.pageCount();
}

// A rebuild in which one card changed: the board alternates between its tickets and the same
// tickets with one of them edited (a line's note), as a push or an action changes it.
void OneChanged(benchmark::State& state, kds::SelectedCategoryType mode, int n) {
    const QList<OrderEntity>& tickets = boardList(n);
    QList<OrderEntity> edited = tickets;
    OrderEntity& changed = edited[edited.size() / 2];
    changed.edit().orderItems.first().note = QStringLiteral("no onions, extra sauce");
    const std::array<const QList<OrderEntity>*, 2> boards{&tickets, &edited};
    const auto pagination = boardPagination();
    rebuild(*pagination, mode, tickets);
    qsizetype pages = 0;
    std::size_t turn = 1;
    for (auto _ : state)
        pages = rebuild(*pagination, mode, *boards[turn++ % 2]);
    state.counters["pages"] = double(pages);
}

// Switching from the current mode to the history mode and its rebuild, on the board's
// pagination, which laid both modes out before (only the switch to history is timed).
void ModeSwitch(benchmark::State& state, int current, int history) {
    const QList<OrderEntity>& currentTickets = boardList(current);
    const QList<OrderEntity>& historyTickets = boardList(history);
    const auto pagination = boardPagination();
    rebuild(*pagination, kds::SelectedCategoryType::recentOrders, historyTickets);
    qsizetype pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rebuild(*pagination, kds::SelectedCategoryType::currentOrders, currentTickets);
        state.ResumeTiming();
        pages = rebuild(*pagination, kds::SelectedCategoryType::recentOrders, historyTickets);
    }
    state.counters["pages"] = double(pages);
}

void Unchanged(benchmark::State& state, int n, bool rebuilt) {
    const auto pagination = boardPagination();
    const kds::OrderPaginationInputs inputs = boardInputs(kds::SelectedCategoryType::currentOrders,
                                                          kds::OrderListExtension::sortByPreparing(boardTickets(n)));
    pagination->initPages(inputs);
    kds::OrderPaginationInputs again = inputs;
    if (rebuilt)
        again.tickets = QList<OrderEntity>(inputs.tickets.begin(), inputs.tickets.end());
    int emitted = 0;
    const kds::Subscription counting = pagination->listen([&](const auto&) { ++emitted; });
    for (auto _ : state)
        pagination->initPages(again);
    if (emitted != 0)
        state.SkipWithError("an unchanged run emitted");
}

void TicketHash(benchmark::State& state, int n) {
    const QList<OrderEntity>& tickets = boardTickets(n);
    for (auto _ : state) {
        std::size_t seed = 0;
        for (const OrderEntity& ticket : tickets)
            seed = QtPrivate::QHashCombine()(seed, kds::qHash(ticket));
        benchmark::DoNotOptimize(seed);
    }
}

void Search(benchmark::State& state, QString text, int n) {
    const QList<OrderEntity>& tickets = boardTickets(n);
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<OrderEntity> result = kds::searchOrders(tickets, text);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["found"] = double(found);
}

void SearchIndexed(benchmark::State& state, QString text, int n) {
    const QList<OrderEntity>& tickets = boardTickets(n);
    kds::OrderSearchIndex index;
    index.prepare(tickets);
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<OrderEntity> result = index.search(tickets, text);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["found"] = double(found);
    if (index.loweredCount() != tickets.size())
        state.SkipWithError("the index was built again");
}

void SearchIndexBuild(benchmark::State& state, int n) {
    const QList<OrderEntity>& tickets = boardTickets(n);
    for (auto _ : state) {
        kds::OrderSearchIndex index;
        index.prepare(tickets);
        benchmark::DoNotOptimize(index);
    }
}

void SearchPushed(benchmark::State& state, QString text, int n) {
    const QList<OrderEntity>& tickets = boardTickets(n);
    QList<OrderEntity> edited = tickets;
    edited[edited.size() / 2].edit().orderItems.first().menuName = QStringLiteral("Chicken wings");
    const std::array<const QList<OrderEntity>*, 2> boards{&tickets, &edited};
    kds::OrderSearchIndex index;
    index.prepare(tickets);
    std::size_t turn = 1;
    for (auto _ : state) {
        const QList<OrderEntity>& board = *boards[turn++ % 2];
        index.prepare(board);
        const QList<OrderEntity> result = index.search(board, text);
        benchmark::DoNotOptimize(result);
    }
    if (index.loweredCount() != tickets.size() + qsizetype(state.iterations()))
        state.SkipWithError("a push lowered other tickets than the changed one");
}

// The console report, and at the end each figure as a multiple of the decode of the same number
// of tickets in this run (medians when the run is repeated).
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            m_ns[run.run_name.str()] = ns;
            m_order.push_back(run.run_name.str());
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-36s %14s %14s %10s\n", "Benchmark", "time", "decode", "ratio");
        std::map<std::string, bool> printed;
        for (const std::string& name : m_order) {
            if (printed[name] || name.rfind("Decode/", 0) == 0)
                continue;
            printed[name] = true;
            const std::string count = name.substr(name.rfind('/') + 1);
            const auto decode = m_ns.find("Decode/" + count);
            if (decode == m_ns.end())
                continue;
            std::printf("%-36s %11.1f us %11.1f us %10.5f\n", name.c_str(), m_ns[name] / 1e3, decode->second / 1e3,
                        m_ns[name] / decode->second);
        }
    }

private:
    std::map<std::string, double> m_ns;
    std::vector<std::string> m_order;
};

void registerBoardBenchmarks() {
    using kds::SelectedCategoryType;
    const std::vector<int> sizes = {50, 300, 1000, 2000};
    for (const int n : {50, 300, 1000, 2000, 3000})
        benchmark::RegisterBenchmark(("Decode/" + std::to_string(n)).c_str(), Decode, n)->Unit(benchmark::kMillisecond);
    for (const int n : sizes) {
        benchmark::RegisterBenchmark(("Pipeline/current/" + std::to_string(n)).c_str(), Pipeline,
                                     SelectedCategoryType::currentOrders, n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Pipeline/history/" + std::to_string(n)).c_str(), Pipeline,
                                     SelectedCategoryType::recentOrders, n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Unchanged/current/" + std::to_string(n)).c_str(), Unchanged, n, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("UnchangedRebuilt/current/" + std::to_string(n)).c_str(), Unchanged, n, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("TicketHash/" + std::to_string(n)).c_str(), TicketHash, n)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const int n : {300, 2000}) {
        benchmark::RegisterBenchmark(("OneChanged/current/" + std::to_string(n)).c_str(), OneChanged,
                                     SelectedCategoryType::currentOrders, n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OneChanged/history/" + std::to_string(n)).c_str(), OneChanged,
                                     SelectedCategoryType::recentOrders, n)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("ModeSwitch/history/2000", ModeSwitch, 300, 2000)->Unit(benchmark::kMicrosecond);
    // Typing "chicken" one key at a time, then a text that matches nothing (every ticket read).
    for (const char* text : {"c", "ch", "chi", "chic", "chick", "chicke", "chicken", "zzz"}) {
        benchmark::RegisterBenchmark((std::string("Search/") + text + "/3000").c_str(), Search,
                                     QString::fromLatin1(text), 3000)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* text : {"c", "chi", "chicken", "zzz"}) {
        benchmark::RegisterBenchmark((std::string("SearchIndexed/") + text + "/3000").c_str(), SearchIndexed,
                                     QString::fromLatin1(text), 3000)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("SearchIndexBuild/3000", SearchIndexBuild, 3000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SearchPushed/3000", SearchPushed, QStringLiteral("zzz"), 3000)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    registerBoardBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
