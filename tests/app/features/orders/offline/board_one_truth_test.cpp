// One ticket, one truth, through the board's own cards and action rows against the back
// office, with the server answering and with it gone (queued, then replayed): a ticket that
// stands on two lists shows the same on both, and what the board shows is what the back
// office serves; a bistro group with a voided ticket is predicted as the server can say it,
// so its card stays tappable; and every button a row offers does something.

#include "board_back_office_fixture.h"
#include "board_cook.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kds::test {
namespace {

class OneTruthTest : public BoardBackOfficeTest {
protected:
    // Beside the sample tickets: B4, a group with a void its kitchen has still to notice;
    // B7, a group with a voided ticket; B8, a group whose every ticket is voided.
    void addTickets() override {
        BoardBackOfficeTest::addTickets();
        auto& store = m_backOffice.tickets();
        const auto groupOf = [&](const char* code, const char* table,
                                 std::vector<std::pair<std::vector<StoredItem>, bool>> tickets) {
            StoredBistroGroup group;
            group.code = QString::fromLatin1(code);
            const qint64 id = store.addBistroGroup(group);
            for (auto& [items, voided] : tickets) {
                StoredTicket ticket;
                ticket.service = QStringLiteral("DINE IN");
                ticket.tableId = tableId(table);
                ticket.bistroGroupId = id;
                ticket.isVoid = voided;
                ticket.stamps.preparing = kStartMs - 15 * 60'000;
                ticket.items = std::move(items);
                store.add(ticket);
            }
            return id;
        };
        StoredItem bread = dish("Bread");
        bread.isVoid = true;
        m_withVoid = groupOf("B4", "T4", {{{dish("Prawns"), bread}, false}, {{dish("Steak")}, false}});
        m_withVoided = groupOf("B7", "T8", {{{dish("Mussels")}, true}, {{dish("Risotto"), dish("Greens")}, false}});
        StoredItem lobster = dish("Lobster");
        lobster.stamps.done = kStartMs - 5 * 60'000;
        m_allVoided = groupOf("B8", "T9", {{{dish("Scallops")}, true}, {{lobster}, true}});
    }

    // The card of the bistro group in the board's mode, if it shows there.
    std::optional<OrderGroupEntity> groupCard(const BoardCook& cook, qint64 groupId) const {
        for (const OrderGroupEntity& card : cook.cards()) {
            if (card.bistroGroupId == groupId) {
                return card;
            }
        }
        return std::nullopt;
    }

    // Shows the mode and waits for its board.
    void show(BoardCook& cook, SelectedCategoryType mode) {
        cook.showMode(mode);
        ASSERT_TRUE(spinUntil([&] { return cook.mode() == mode; }, 15'000));
    }

    // The group selected as its card selects it when it is taken whole.
    void selectGroup(BoardCook& cook, qint64 groupId) {
        const std::optional<OrderGroupEntity> card = groupCard(cook, groupId);
        ASSERT_TRUE(card) << "group " << groupId << " is not on the board's mode";
        m_selection->deselect();
        m_selection->select(OrderSelectionType::bistroGroup, *card);
        ASSERT_TRUE(spinUntil([&] { return cook.rowSettled(); }, 15'000));
    }

    // Every line of the group's card in one multi-selection, as a tap on the card makes it.
    void selectGroupLines(BoardCook& cook, qint64 groupId) {
        const std::optional<OrderGroupEntity> card = groupCard(cook, groupId);
        ASSERT_TRUE(card) << "group " << groupId << " is not on the board's mode";
        m_selection->deselect();
        ASSERT_TRUE(cook.tapCard(*card));
        ASSERT_EQ(m_selection->state().orderSelectionType, OrderSelectionType::multiItem);
        ASSERT_TRUE(spinUntil([&] { return cook.rowSettled(); }, 15'000));
    }

    // Presses the offered button and waits for what it changes: the server's answer, or
    // offline the prediction once the queue holds the action.
    void press(BoardCook& cook, const std::string& label) {
        const qsizetype queued = m_queue->items().size();
        const int emissions = m_emissions;
        const std::vector<std::string> offered = cook.offered();
        ASSERT_TRUE(cook.press(label)) << label << " is not offered, only: " << ::testing::PrintToString(offered);
        const bool offline = !m_connectivity.hasInternet();
        ASSERT_TRUE(spinUntil([&] { return m_emissions > emissions && (!offline || m_queue->items().size() > queued); },
                              15'000))
            << label << " changed nothing";
        EXPECT_TRUE(m_failures.empty());
    }

    // A fresh board with the server answering or gone, and a cook at it.
    std::unique_ptr<BoardCook> openOn(bool offline) {
        openBoard();
        m_connectivity.internet().set(!offline);
        return std::make_unique<BoardCook>(*m_bloc, *m_selection, m_scheduler, m_clock, failure());
    }

    // Every copy of a ticket on the board agrees, and (offline once the queue is sent to the
    // back office again, every request taken) the back office serves what the board shows.
    void expectOneVersionAsServed() {
        const BucketedOrders board = shown();
        EXPECT_EQ(copiesThatDiffer(board), "");
        if (!m_connectivity.hasInternet()) {
            m_connectivity.internet().set(true);
            runTask(m_queue->flush(), 30'000);
            EXPECT_TRUE(m_queue->items().isEmpty());
        }
        EXPECT_EQ(ticketsAgainstServed(board, serverBoard()), "");
    }

    qint64 m_withVoid = 0;
    qint64 m_withVoided = 0;
    qint64 m_allVoided = 0;
};

struct Road {
    const char* name;
    bool offline;
};
const Road kRoads[] = {{"online", false}, {"offline, then replayed", true}};

using Steps = std::function<void(BoardCook&)>;

// Every copy of a ticket on the board agrees, and the board shows what the back office
// serves: at once online, after the replay offline.
TEST_F(OneTruthTest, ATicketOnTwoListsShowsTheSameOnBothAndWhatTheServerHolds) {
    using T = SelectedCategoryType;
    struct Case {
        const char* name;
        Steps steps;
    };
    const Case cases[] = {
        // Done with a void still to notice, the group is current and recent at once; its
        // cooking is then placed on the current list and must reach the recent copies.
        {"a group with a void to notice done, reverted and cooking",
         [this](BoardCook& cook) {
             selectGroup(cook, m_withVoid);
             press(cook, "DONE");
             selectGroup(cook, m_withVoid);
             press(cook, "REVERT");
             selectGroup(cook, m_withVoid);
             press(cook, "COOK");
         }},
        {"a group with a void to notice done, reverted and its lines held",
         [this](BoardCook& cook) {
             selectGroup(cook, m_withVoid);
             press(cook, "DONE");
             selectGroup(cook, m_withVoid);
             press(cook, "REVERT");
             selectGroupLines(cook, m_withVoid);
             press(cook, "HOLD");
         }},
        {"a group with a void to notice done, then its lines reverted from the history",
         [this](BoardCook& cook) {
             selectGroup(cook, m_withVoid);
             press(cook, "DONE");
             show(cook, T::recentOrders);
             selectGroupLines(cook, m_withVoid);
             press(cook, "REVERT");
         }},
    };
    for (const Road& road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ": " + c.name);
            const std::unique_ptr<BoardCook> cook = openOn(road.offline);
            c.steps(*cook);
            expectOneVersionAsServed();
        }
    }
}

// One group's tickets touched from the current, held and history tabs in turn, with a
// refetch and the server's push of them in between: each shows one version, the newest.
TEST_F(OneTruthTest, TicketsTouchedFromEveryTabWithARefetchAndAPushShowOneVersionTheNewest) {
    using T = SelectedCategoryType;
    const std::unique_ptr<BoardCook> board = openOn(false);
    BoardCook& cook = *board;
    const auto oneVersion = [&](const char* after) {
        SCOPED_TRACE(after);
        expectOneVersionAsServed();
    };
    selectGroup(cook, m_withVoid);
    press(cook, "DONE");
    selectGroup(cook, m_withVoid);
    press(cook, "REVERT");
    selectGroupLines(cook, m_withVoid);
    press(cook, "HOLD");
    oneVersion("held from the current tab");

    const int emissions = m_emissions;
    m_bloc->add(OrderInitialFetchEvent::silentRefetch());
    ASSERT_TRUE(spinUntil([&] { return m_emissions > emissions; }, 15'000));
    show(cook, T::hold);
    selectGroup(cook, m_withVoid);
    press(cook, "REVERT");
    oneVersion("refetched, then back from hold on the hold tab");

    // Another display changes the group on the server; the push carries that newer version,
    // which must replace every older copy on the board.
    QList<OrderEntity> pushed;
    const BucketedOrders before = shown();
    int changed = 0;
    for (const QList<OrderEntity>* list : {&before.current, &before.hold, &before.recent}) {
        for (const OrderEntity& ticket : *list) {
            if (ticket->fkBistroGroup == m_withVoid) {
                m_backOffice.tickets().editTicketNote(*ticket->id, QStringLiteral("From the pass"));
                ++changed;
            }
        }
    }
    ASSERT_GE(changed, 2);
    const BucketedOrders served = serverBoard();
    for (const QList<OrderEntity>* list : {&served.current, &served.hold, &served.recent}) {
        for (const OrderEntity& ticket : *list) {
            if (ticket->fkBistroGroup == m_withVoid) {
                pushed.append(ticket);
            }
        }
    }
    ASSERT_EQ(pushed.size(), 2);
    const int beforePush = m_emissions;
    m_bloc->add(OrderReceiveTicketsSocketEvent(pushed, {}));
    ASSERT_TRUE(spinUntil([&] { return m_emissions > beforePush; }, 15'000));
    oneVersion("pushed as another display changed it");
    show(cook, T::currentOrders);
    selectGroup(cook, m_withVoid);
    press(cook, "DONE");
    show(cook, T::recentOrders);
    selectGroupLines(cook, m_withVoid);
    press(cook, "REVERT");
    oneVersion("pushed, done, and its lines reverted on the history");
}

// The group's record cannot say "voided": a group with a voided ticket whose done is
// reverted comes back from the server in process, and the board predicts it so, so its card
// takes a tap as it does online.
TEST_F(OneTruthTest, AGroupWithAVoidedTicketIsPredictedAsTheServerServesItAndStaysTappable) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        const std::unique_ptr<BoardCook> board = openOn(road.offline);
        BoardCook& cook = *board;
        selectGroup(cook, m_withVoided);
        press(cook, "DONE");
        show(cook, SelectedCategoryType::recentOrders);
        selectGroup(cook, m_withVoided);
        press(cook, "REVERT");
        show(cook, SelectedCategoryType::currentOrders);

        const std::optional<OrderGroupEntity> card = groupCard(cook, m_withVoided);
        ASSERT_TRUE(card);
        for (const OrderEntity& ticket : card->orders) {
            ASSERT_TRUE(ticket->bistroGroup);
            EXPECT_EQ(ticket->bistroGroup->status, OrderBistroGroupStatus::process);
        }
        m_selection->deselect();
        EXPECT_TRUE(cook.tapCard(*card));
        expectOneVersionAsServed();
    }
}

// A line of a ticket whose void was noticed, selected on the history: its row offers only
// what acts (a line neither done nor void-noticed has nothing to revert), and each button it
// offers changes the board as the server then holds it.
TEST_F(OneTruthTest, EveryButtonTheRowOffersForALineOfAVoidNoticedTicketActs) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        const std::unique_ptr<BoardCook> board = openOn(road.offline);
        BoardCook& cook = *board;
        selectGroup(cook, m_allVoided);
        press(cook, "NOTICE");
        show(cook, SelectedCategoryType::recentOrders);

        const std::optional<OrderGroupEntity> card = groupCard(cook, m_allVoided);
        ASSERT_TRUE(card);
        int lines = 0;
        for (const OrderEntity& ticket : card->orders) {
            ASSERT_EQ(ticket->status, OrderStatus::voidNoticed);
            for (const OrderItemEntity& item : ticket->orderItems) {
                SCOPED_TRACE(item.menuName.toStdString());
                ++lines;
                const OrderEntity onBoardNow = onBoard(*ticket->id);
                const OrderItemEntity lineNow = line(*ticket->id, *item.id);
                m_selection->deselect();
                m_selection->select(OrderSelectionType::orderItem, std::nullopt, onBoardNow, lineNow);
                ASSERT_TRUE(spinUntil([&] { return cook.rowSettled(); }, 15'000));
                // Only the done line has something to take back; the other has nothing.
                const std::vector<std::string> offered = cook.offered();
                if (item.menuName == QStringLiteral("Lobster")) {
                    EXPECT_EQ(offered, std::vector<std::string>{"REVERT"});
                } else {
                    EXPECT_EQ(offered, std::vector<std::string>{});
                }
                for (const std::string& label : offered) {
                    press(cook, label);
                }
            }
        }
        EXPECT_EQ(lines, 2);
        expectOneVersionAsServed();
    }
}

}  // namespace
}  // namespace kds::test
