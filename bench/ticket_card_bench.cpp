// What the ticket cards of a full board cost on the UI thread, on the C++ side (the
// presenters and their models; the QML they drive is not measured here):
//
//   Build/40          every card of the board derived afresh (a new board, a page turn)
//   Tick/40           the board's one-second tick: each card that runs against time
//                     recomputes its clock texts, overdue colours and the marks of preparing
//                     lines, and signals what changed
//   PushOne/40        a pushed ticket changes one line of one card: every column is given its
//                     cards again, and only the changed card rebuilds
//   Selection/40      a tap starts a multi-selection: every card rebuilds against it
//
// Forty cards in five columns of eight, from the fixture builder's tickets (generateTickets,
// seed 2024) decoded by the real mapper, on a fine-dining board with service names shown, at
// a fixed instant thirty minutes after the fixtures' base time.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

#include "core/json/json.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/widgets/ticket_card_builder.h"
#include "features/orders/presentation/widgets/ticket_card_environment.h"
#include "features/orders/presentation/widgets/ticket_card_list_model.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"
#include "support/ticket_json_builder.h"

namespace {

using kds::OrderGroupEntity;

constexpr int kCards = 40;
constexpr int kColumns = 5;

class BenchClock final : public kds::Clock {
public:
    [[nodiscard]] kds::DateTime now() const override { return m_now; }
    [[nodiscard]] qint64 elapsedMs() const override { return 0; }
    kds::DateTime m_now = *kds::DateTime::fromMsSinceEpoch(kds::test::kFixtureBaseMs + 30 * 60 * 1000);
};

QList<OrderGroupEntity> boardCards() {
    const kds::test::TicketJsonBuilder builder({.ordinal = true, .times = kds::test::TimeForm::dateText});
    const QByteArray map = builder.ticketMap(kds::test::generateTickets(kCards * 2, 2024));
    auto document = kds::parseJson(QByteArrayView(map));
    if (!document)
        throw std::runtime_error("fixture map does not parse");
    const kds::OrderMapper mapper([](const kds::TicketSkipReport&) {});
    QList<kds::OrderEntity> tickets;
    for (const kds::OrderModel& model : mapper.parseOrders(document->root()))
        tickets.append(model);
    QList<OrderGroupEntity> cards = kds::OrderHelper::getGroupedOrders(tickets);
    cards.resize(std::min<qsizetype>(cards.size(), kCards));
    return cards;
}

kds::TicketCardSettings boardSettings() {
    return {.fineDining = true, .showServiceName = true, .tab = kds::SelectedCategoryType::currentOrders};
}

// The board: an environment and five columns of cards.
struct Board {
    std::shared_ptr<BenchClock> clock = std::make_shared<BenchClock>();
    kds::TicketCardEnvironment environment{std::make_shared<kds::QtScheduler>(), clock};
    std::vector<std::unique_ptr<kds::TicketCardListModel>> columns;
    QList<OrderGroupEntity> cards = boardCards();

    Board() {
        environment.setSettings(boardSettings());
        for (int i = 0; i < kColumns; ++i)
            columns.push_back(std::make_unique<kds::TicketCardListModel>(environment));
        show(cards);
    }

    [[nodiscard]] int tickingCards() const {
        int ticking = 0;
        for (const auto& column : columns) {
            for (int row = 0; row < column->rowCount(); ++row)
                ticking += column->presenterAt(row)->card().ticks() ? 1 : 0;
        }
        return ticking;
    }

    void show(const QList<OrderGroupEntity>& shown) {
        const qsizetype perColumn = (shown.size() + kColumns - 1) / kColumns;
        for (int i = 0; i < kColumns; ++i)
            columns[i]->setGroups(shown.mid(i * perColumn, perColumn));
    }
};

void Build(benchmark::State& state) {
    const QList<OrderGroupEntity> cards = boardCards();
    const kds::TicketCardSettings settings = boardSettings();
    const kds::DateTime now = BenchClock().now();
    for (auto _ : state) {
        for (const OrderGroupEntity& card : cards)
            benchmark::DoNotOptimize(kds::buildTicketCard(card, settings, {}, false, now));
    }
    state.counters["cards"] = double(cards.size());
}

void Tick(benchmark::State& state) {
    Board board;
    for (auto _ : state) {
        board.clock->m_now = board.clock->m_now.addSecs(1);
        Q_EMIT board.environment.ticker().ticked(board.clock->m_now);
    }
    state.counters["ticking"] = double(board.tickingCards());
}

void PushOne(benchmark::State& state) {
    Board board;
    QList<OrderGroupEntity> pushed = board.cards;
    kds::OrderEntity& ticket = pushed[kCards / 2].orders.last();
    ticket.edit().orderItems.first().status = ticket->orderItems.first().status == kds::OrderItemStatus::cook
                                                  ? kds::OrderItemStatus::ready
                                                  : kds::OrderItemStatus::cook;
    bool flip = false;
    for (auto _ : state) {
        board.show(flip ? board.cards : pushed);
        flip = !flip;
    }
}

void Selection(benchmark::State& state) {
    Board board;
    const kds::OrderEntity& ticket = board.cards.first().orders.last();
    kds::OrderSelectionManagerState multi;
    multi.orderSelectionType = kds::OrderSelectionType::multiItem;
    multi.selectedOrderItems = QList<kds::OrderItemPair>{{ticket->orderItems.first(), ticket}};
    multi.multiSelectStatus = ticket->orderItems.first().status;
    multi.multiSelectCategoryType = kds::SelectedCategoryType::currentOrders;
    bool flip = false;
    for (auto _ : state) {
        board.environment.setSelection(flip ? kds::OrderSelectionManagerState{} : multi);
        flip = !flip;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("Build/40", Build)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Tick/40", Tick)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PushOne/40", PushOne)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Selection/40", Selection)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
