// Seeded random runs of what a cook can do at the board, offline, each then replayed against
// the back office: short sequences of taps on the cards of the three modes (and of the
// selection manager's own selections of a whole ticket, group or line) and on the buttons the
// action row offers for what they selected, through the real board (OrderBloc, its selection
// manager, the row's presenter and the board's row actions) over the in-process back office. While the server is gone
// every offered button is predicted and queued; the board then shows one version of each ticket, whatever lists it
// stands on, and once the queue is replayed the back office serves what the board predicted, field by field.
//
// Each run is seeded on its own, and a failure names its seed and the taps that led to it;
// KDS_BOARD_SEED=<seed> runs that one run alone.

#include "board_back_office_fixture.h"
#include "board_cook.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kds::test {
namespace {

constexpr int kRuns = 300;
constexpr std::uint32_t kFirstSeed = 20240503;

class BoardRandomTest : public BoardBackOfficeTest {
protected:
    BoardRandomTest() { m_oneNoteHistory = true; }

    // The sample tickets, and what else a kitchen holds: a bistro group with a void still to
    // notice, one with a voided ticket, a voided ticket, a held one, a finished one in the
    // history, and an online take-away with its pick-up stages.
    void addTickets() override {
        BoardBackOfficeTest::addTickets();
        auto& store = m_backOffice.tickets();
        const qint64 earlier = kStartMs - 15 * 60'000;
        const auto ticketOf = [&](const char* service, std::vector<StoredItem> items) {
            StoredTicket ticket;
            ticket.service = QString::fromLatin1(service);
            ticket.stamps.preparing = earlier;
            ticket.items = std::move(items);
            return ticket;
        };
        StoredItem bread = dish("Bread");
        bread.isVoid = true;

        StoredBistroGroup withVoid;
        withVoid.code = QStringLiteral("B4");
        const qint64 b4 = store.addBistroGroup(withVoid);
        for (std::vector<StoredItem> items :
             {std::vector<StoredItem>{dish("Prawns"), bread}, std::vector<StoredItem>{dish("Steak")}}) {
            StoredTicket ticket = ticketOf("DINE IN", std::move(items));
            ticket.tableId = tableId("T4");
            ticket.bistroGroupId = b4;
            store.add(ticket);
        }

        StoredBistroGroup withVoided;
        withVoided.code = QStringLiteral("B7");
        const qint64 b7 = store.addBistroGroup(withVoided);
        StoredTicket cancelled = ticketOf("DINE IN", {dish("Mussels")});
        cancelled.isVoid = true;
        cancelled.bistroGroupId = b7;
        cancelled.tableId = tableId("T8");
        store.add(cancelled);
        StoredTicket kept = ticketOf("DINE IN", {dish("Risotto"), dish("Greens")});
        kept.bistroGroupId = b7;
        kept.tableId = tableId("T8");
        store.add(kept);

        StoredTicket voided = ticketOf("TAKE AWAY", {dish("Pie"), dish("Mash")});
        voided.isVoid = true;
        store.add(voided);

        StoredTicket held = ticketOf("DINE IN", {dish("Duck"), dish("Beans")});
        held.tableId = tableId("T9");
        held.stamps.hold = earlier;
        for (StoredItem& item : held.items) {
            item.stamps.hold = earlier;
        }
        store.add(held);

        StoredTicket finished = ticketOf("TAKE AWAY", {dish("Tart")});
        finished.stamps.done = earlier;
        finished.items.front().stamps.done = earlier;
        store.add(finished);

        StoredTicket online = ticketOf("ONLINE ORDER - TAKE AWAY", {dish("Noodles"), dish("Dumplings")});
        online.guest = QStringLiteral("Kim");
        store.add(online);
    }

    // Most of what a tap starts ends in posted events; the note history answers from its
    // worker thread.
    static bool settle(const std::function<bool()>& done) {
        processPostedEvents();
        return done() || spinUntil(done, 15'000);
    }

    // One run: a few taps and presses offline, then the replay. Returns what went wrong, ""
    // when nothing did; `trace` tells what the cook did.
    std::string run(std::uint32_t seed, std::string& trace) {
        std::mt19937 random(seed);
        const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
        // An index into a list that is not empty.
        const auto anyOf = [&](const auto& list) {
            return static_cast<qsizetype>(below(static_cast<std::size_t>(list.size())));
        };
        m_connectivity.internet().set(true);
        openBoard();
        if (!std::holds_alternative<OrderLoaded>(m_bloc->state())) {
            return "the board did not load";
        }
        m_connectivity.internet().set(false);
        BoardCook cook(*m_bloc, *m_selection, m_scheduler, m_clock, failure(),
                       ActionRowSettings{.allowEditTable = true, .usingStickTable = true});
        const SelectedCategoryType modes[] = {SelectedCategoryType::currentOrders, SelectedCategoryType::hold,
                                              SelectedCategoryType::recentOrders};
        const char* const modeNames[] = {"BY ORDER", "ON HOLD", "HISTORY"};
        // A table in its own area, as the dialog offers it; a stick in an area or in none.
        const std::pair<qint64, qint64> tables[] = {{tableId("T2"), areaId("Main Dining")},
                                                    {tableId("T5"), areaId("Main Dining")},
                                                    {tableId("P2"), areaId("Terrace")}};
        const std::optional<qint64> stickAreas[] = {areaId("Main Dining"), areaId("Terrace"), std::nullopt};
        std::ostringstream did;
        std::optional<qint64> lastTicket;

        const std::size_t presses = 2 + below(7);
        std::size_t pressed = 0;
        for (int attempt = 0; pressed < presses && attempt < 40; ++attempt) {
            if (below(4) == 0) {
                const std::size_t mode = below(3);
                cook.showMode(modes[mode]);
                processPostedEvents();
                did << " | " << modeNames[mode];
            }
            const QList<OrderGroupEntity> cards = cook.cards();
            if (cards.isEmpty()) {
                continue;
            }
            m_selection->deselect();
            // One tap, or a few into a multi-selection.
            const std::size_t taps = below(3) == 0 ? 2 + below(2) : 1;
            for (std::size_t tap = 0; tap < taps; ++tap) {
                // Mostly the cook goes on with the ticket just acted on, where it shows.
                qsizetype at = anyOf(cards);
                if (lastTicket && below(3) != 0) {
                    for (qsizetype i = 0; i < cards.size(); ++i) {
                        if (std::ranges::any_of(cards[i].orders,
                                                [&](const OrderEntity& ticket) { return ticket->id == lastTicket; })) {
                            at = i;
                        }
                    }
                }
                const OrderGroupEntity& card = cards[at];
                const std::string name = "card " + std::to_string(at);
                switch (below(7)) {
                case 4:
                case 6:
                    // The selection manager's own selections, beyond what a tap on the card
                    // reaches: the whole ticket or group, and one line on its own.
                    if (card.bistroGroupId) {
                        m_selection->select(OrderSelectionType::bistroGroup, card);
                    } else {
                        m_selection->select(OrderSelectionType::order, std::nullopt, card.orders.last());
                    }
                    did << " | select " << name;
                    break;
                case 5: {
                    const OrderEntity& ticket = card.orders[anyOf(card.orders)];
                    QList<OrderItemEntity> lines;
                    for (const OrderItemEntity& item : ticket->orderItems) {
                        lines.append(item);
                        if (item.package) {
                            for (const OrderItemCourseEntity& course : item.package->courses) {
                                lines.append(course.items);
                            }
                        }
                    }
                    if (lines.isEmpty()) {
                        break;
                    }
                    const OrderItemEntity& item = lines[anyOf(lines)];
                    m_selection->select(OrderSelectionType::orderItem, std::nullopt, ticket, item);
                    did << " | select " << item.menuName.toStdString() << " of " << name;
                    break;
                }
                case 0:
                    if (cook.tapCard(card)) {
                        did << " | tap " << name;
                    }
                    break;
                case 1:
                    if (cook.doubleTapHeader(card)) {
                        did << " | double tap " << name;
                    }
                    break;
                default: {
                    const QList<TicketCardRow> rows = cook.card(card).rows;
                    if (rows.isEmpty()) {
                        break;
                    }
                    const qsizetype row = anyOf(rows);
                    if (cook.tapRow(card, row)) {
                        did << " | tap row " << row << " of " << name;
                    }
                }
                }
            }
            if (!settle([&] { return cook.rowSettled(); })) {
                trace = did.str();
                return "the row never heard from the note history";
            }
            const std::vector<std::string> offered = cook.offered();
            if (offered.empty()) {
                continue;
            }
            const std::string label = offered[static_cast<std::size_t>(anyOf(offered))];
            if (cook.row().ticket) {
                lastTicket = (*cook.row().ticket)->id;
            } else if (const auto& pairs = m_selection->state().selectedOrderItems; pairs && !pairs->isEmpty()) {
                lastTicket = pairs->first().order->id;
            }
            const auto& [table, area] = tables[below(3)];
            cook.answers().tableId = table;
            cook.answers().areaId = label.find("Stick") != std::string::npos ? stickAreas[below(3)] : area;
            did << " | " << label;
            const qsizetype queued = m_queue->items().size();
            const int emissions = m_emissions;
            if (!cook.press(label)) {
                trace = did.str();
                return "the offered " + label + " could not be pressed";
            }
            ++pressed;
            if (!settle([&] { return m_queue->items().size() > queued && m_emissions > emissions; })
                || !m_failures.empty()) {
                trace = did.str();
                std::string failures;
                for (const std::string& failure : m_failures) {
                    failures += " \"" + failure + "\"";
                }
                return "the offered " + label + " changed nothing:" + failures;
            }
        }
        trace = did.str();

        const BucketedOrders predicted = shown();
        if (std::string mixed = copiesThatDiffer(predicted); !mixed.empty()) {
            return "one ticket shows two ways:" + mixed;
        }

        int dropped = 0;
        const Subscription events = m_queue->events().listen([&](const OfflineQueueEvent& event) {
            if (std::holds_alternative<OfflineRequestFailed>(event)) {
                ++dropped;
            }
        });
        m_connectivity.internet().set(true);
        runTask(m_queue->flush(), 30'000);
        if (!m_queue->items().isEmpty() || dropped > 0) {
            return "the replay did not go through: " + std::to_string(dropped) + " dropped, "
                   + std::to_string(m_queue->items().size()) + " left";
        }
        return ticketsAgainstServed(predicted, serverBoard());
    }
};

TEST_F(BoardRandomTest, OfferedActionsQueuedOfflineShowOneVersionOfEachTicketAndReplayAsPredicted) {
    std::vector<std::uint32_t> seeds;
    if (const QByteArray chosen = qgetenv("KDS_BOARD_SEED"); !chosen.isEmpty()) {
        seeds.push_back(static_cast<std::uint32_t>(chosen.toULong()));
    } else {
        for (int run = 0; run < kRuns; ++run) {
            seeds.push_back(kFirstSeed + static_cast<std::uint32_t>(run));
        }
    }
    for (const std::uint32_t seed : seeds) {
        std::string trace;
        const std::string failed = run(seed, trace);
        ASSERT_EQ(failed, "") << "seed " << seed << " (KDS_BOARD_SEED=" << seed << " runs it alone)\n  taps:" << trace;
    }
}

}  // namespace
}  // namespace kds::test
