// The board's writes end to end against the in-process back office over loopback: one script
// of cooks' actions (every stage on every target kind, reverts, pick-up stages, tables,
// sticks, notes and their undo) run twice on a fresh back office, once online and once with
// the server unreachable, queued on the board and replayed when it answers again. After
// the replay the board equals the board the back office serves, field by field, and the
// board the online run ended with. Answers the board cannot use leave it as it was and the
// queue as it was.
//
// The back office stamps every change at one fixed moment, so both runs leave the same
// stamps whatever the time the requests arrive; the board's clock stands at that moment, so
// the predictions stamp it too, and while the server is gone the board after each action is
// compared with the online run's board after the same action.

#include "board_back_office_fixture.h"

#include "features/orders/presentation/widgets/order_action_row_presenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kds::test {
namespace {

class BoardReplayTest : public BoardBackOfficeTest {
protected:
    // The cooks' script: 36 actions, each on the board as it then stands.
    std::vector<std::pair<std::string, std::function<void()>>> script() {
        using T = SelectedCategoryType;
        const T current = T::currentOrders;
        const qint64 soup = lineId(m_underWay, 0), salad = lineId(m_underWay, 1), chips = lineId(m_underWay, 2);
        const qint64 kingfish = lineId(m_underWay, 3, 0), lamb = lineId(m_underWay, 3, 1);
        const qint64 fish = lineId(m_takeAway, 0), fries = lineId(m_takeAway, 1);
        const qint64 oysters = lineId(m_groupTickets[0], 0), calamari = lineId(m_groupTickets[0], 1);
        const qint64 w = m_underWay, t = m_takeAway, q = m_quick;
        auto add = [this](auto event) { m_bloc->add(std::move(event)); };
        return {
            {"soup ready",
             [=, this] { add(OrderMarkReadyOrderItemEvent(line(w, soup), current, onBoard(w), failure())); }},
            {"salad cooking",
             [=, this] { add(OrderMarkCookOrderItemEvent(line(w, salad), current, onBoard(w), failure())); }},
            {"lamb done", [=, this] { add(OrderMarkDoneOrderItemsEvent({pair(w, lamb)}, current, failure())); }},
            {"lamb back from done",
             [=, this] { add(OrderRevertMarkDoneOrderItemsEvent({pair(w, lamb)}, current, failure())); }},
            {"ticket held", [=, this] { add(OrderMarkHoldOrderEvent(onBoard(w), current, failure())); }},
            {"ticket back from hold on the hold tab",
             [=, this] {
                 add(OrderRevertMarkHoldOrderEvent(onBoard(w), StageTabFlag::fromHoldTab, T::hold, failure()));
             }},
            {"ticket cooking", [=, this] { add(OrderMarkCookOrderEvent(onBoard(w), current, failure())); }},
            {"ticket ready", [=, this] { add(OrderMarkReadyOrderEvent(onBoard(w), current, failure())); }},
            {"ticket back from ready",
             [=, this] { add(OrderRevertMarkReadyOrderEvent(onBoard(w), current, failure())); }},
            {"ticket back from cooking",
             [=, this] { add(OrderRevertMarkCookOrderEvent(onBoard(w), current, failure())); }},
            {"voided chips noticed",
             [=, this] { add(OrderMarkVoidNoticedOrderItemEvent(line(w, chips), onBoard(w), current, failure())); }},
            {"chips notice reverted",
             [=, this] {
                 add(OrderRevertMarkVoidNoticedOrderItemEvent(line(w, chips), onBoard(w), StageTabFlag::none, current,
                                                              failure()));
             }},
            {"kingfish and fish cooking",
             [=, this] {
                 add(OrderMarkCookOrderItemsEvent({pair(w, kingfish), pair(t, fish)}, current, failure()));
             }},
            {"and back",
             [=, this] {
                 add(OrderRevertMarkCookOrderItemsEvent({pair(w, kingfish), pair(t, fish)}, current, failure()));
             }},
            {"group cooking", [=, this] { add(OrderMarkCookBistroGroupEvent(group(), failure())); }},
            {"group ready", [=, this] { add(OrderMarkReadyBistroGroupEvent(group(), failure())); }},
            {"group back from ready", [=, this] { add(OrderRevertMarkReadyBistroGroupEvent(group(), failure())); }},
            {"group held", [=, this] { add(OrderMarkHoldBistroGroupEvent(group(), current, failure())); }},
            {"group back from hold",
             [=, this] { add(OrderRevertMarkHoldBistroGroupEvent(group(), T::hold, failure())); }},
            {"group lines held",
             [=, this] {
                 add(OrderMarkHoldOrderItemsEvent({pair(m_groupTickets[0], oysters), pair(m_groupTickets[0], calamari)},
                                                  current, failure()));
             }},
            {"group lines back from hold",
             [=, this] {
                 add(OrderRevertMarkHoldOrderItemsEvent(
                     {pair(m_groupTickets[0], oysters), pair(m_groupTickets[0], calamari)}, current, failure()));
             }},
            {"fish held",
             [=, this] { add(OrderMarkHoldOrderItemEvent(line(t, fish), onBoard(t), current, failure())); }},
            {"fish back from hold",
             [=, this] {
                 add(OrderRevertMarkHoldOrderItemEvent(line(t, fish), onBoard(t), StageTabFlag::none, current,
                                                       failure()));
             }},
            {"pick-up preparing",
             [=, this] { add(OrderMarkPickUpStageEvent(onBoard(t), PickUpStage::preparing, current, failure())); }},
            {"pick-up ready",
             [=, this] { add(OrderMarkPickUpStageEvent(onBoard(t), PickUpStage::ready, current, failure())); }},
            {"ticket note", [=, this] { add(OrderEditTextEvent(onBoard(t), QStringLiteral("No onions"), current)); }},
            {"line notes",
             [=, this] {
                 add(OrderItemsEditTextEvent(
                     {{line(t, fish), QStringLiteral("crispy")}, {line(t, fries), QStringLiteral("salted")}}, current,
                     failure()));
             }},
            {"ticket note undone", [=, this] { add(OrderUndoTextEvent(onBoard(t), current)); }},
            {"fish note undone", [=, this] { add(OrderItemUndoTextEvent(line(t, fish), onBoard(t), current)); }},
            {"to table T2",
             [=, this] {
                 add(OrderChangeTableEvent(onBoard(w), tableId("T2"), areaId("Main Dining"), current, failure(), {}));
             }},
            {"onto stick 12",
             [=, this] {
                 add(OrderChangeTableStickEvent(onBoard(t), areaId("Terrace"), QStringLiteral("12"), current, failure(),
                                                {}));
             }},
            {"group to P2",
             [=, this] {
                 add(OrderChangeTableBistroGroupEvent(group(), tableId("P2"), areaId("Terrace"), current, failure(),
                                                      {}));
             }},
            {"group onto stick 4",
             [=, this] {
                 add(OrderChangeTableStickBistroGroupEvent(group(), std::nullopt, QStringLiteral("4"), current,
                                                           failure(), {}));
             }},
            {"burger ticket done", [=, this] { add(OrderMarkDoneOrderEvent(onBoard(q), current, failure())); }},
            {"and back from done on the history tab",
             [=, this] {
                 add(OrderRevertMarkDoneOrderEvent(onBoard(q), StageTabFlag::fromRecentTab, T::recentOrders,
                                                   failure()));
             }},
            {"burger line done",
             [=, this] {
                 add(OrderMarkDoneOrderItemEvent(onBoard(q)->orderItems.first(), onBoard(q), current, failure()));
             }},
        };
    }

    // Runs the script; with `boards` empty, fills it with the board after each action; else
    // compares the board after each action with the one recorded, placeholder names aside.
    void runScript(std::vector<BoardFields>* boards = nullptr) {
        const bool recording = boards != nullptr && boards->empty();
        std::size_t at = 0;
        for (const auto& [name, step] : script()) {
            SCOPED_TRACE(name);
            act(step);
            if (boards == nullptr) {
                continue;
            }
            if (recording) {
                boards->push_back(fieldsOfBoard(shown()));
            } else {
                ASSERT_LT(at, boards->size());
                BoardFields predicted = fieldsOfBoard(shown());
                BoardFields expected = (*boards)[at];
                setPlaceholderNamesAside(predicted, expected);
                EXPECT_EQ(boardDifferences(predicted, expected), "");
            }
            ++at;
        }
    }
};

TEST_F(BoardReplayTest, TheScriptQueuedOfflineAndReplayedEndsAsTheServersBoardAndAsTheOnlineRun) {
    openBoard();
    std::vector<BoardFields> onlineSteps;
    runScript(&onlineSteps);
    EXPECT_TRUE(m_failures.empty());
    EXPECT_TRUE(m_queue->items().isEmpty()) << "an online run queues nothing";
    const BoardFields online = fieldsOfBoard(shown());
    EXPECT_EQ(boardDifferences(online, fieldsOfBoard(serverBoard())), "");

    openBoard();
    // The first action finds the server gone; every later one queues behind it. Each
    // predicted board is the board the server gave after the same action.
    m_backOffice.script({}, QStringLiteral("ticket-item/mark-as-ready"), backoffice::FaultScript::dropConnection());
    runScript(&onlineSteps);
    EXPECT_TRUE(m_failures.empty());
    // The two line notes are two requests.
    ASSERT_EQ(m_queue->items().size(), 37);
    EXPECT_EQ(m_queue->items()[0].label(), QStringLiteral("Mark ready Soup (#101)"));
    EXPECT_EQ(m_queueStore->saved.size(), 37);

    m_backOffice.clearScripts();
    const int before = m_emissions;
    runTask(m_queue->flush(), 30'000);
    ASSERT_TRUE(spinUntil([&] { return m_emissions > before && m_queue->items().isEmpty(); }, 15'000));
    const BoardFields replayed = fieldsOfBoard(shown());
    EXPECT_EQ(boardDifferences(replayed, fieldsOfBoard(serverBoard())), "");
    EXPECT_EQ(boardDifferences(replayed, online), "");
}

TEST_F(BoardReplayTest, AnswersTheBoardCannotUseLeaveItAndTheQueueAsTheyWere) {
    openBoard();
    // A request of another session waits in the queue throughout.
    QueuedRequest other(QStringLiteral("ticket/mark-as-done"), QByteArrayLiteral("{\"ticket_id_\":[1]}"),
                        QStringLiteral("Mark done #1"), *DateTime::fromMsSinceEpoch(kStartMs));
    runTask(m_queue->enqueue(other.withScope(QStringLiteral("someone else"))));
    ASSERT_EQ(m_queue->items().size(), 1);
    const BoardFields before = fieldsOfBoard(shown());
    const OrderEntity burger = onBoard(m_quick);

    // An empty answer; a 2xx error envelope.
    m_backOffice.script({}, QStringLiteral("ticket/mark-as-cooking"), backoffice::FaultScript::answer(200, ""));
    m_bloc->add(OrderMarkCookOrderEvent(burger, SelectedCategoryType::currentOrders, failure()));
    ASSERT_TRUE(spinUntil([&] { return m_failures.size() == 1; }, 15'000));
    m_backOffice.script({}, QStringLiteral("ticket/edit-table-stick"),
                        backoffice::FaultScript::answer(200, R"({"status":"ERROR","message":"Stick refused"})"));
    m_bloc->add(OrderChangeTableStickEvent(burger, std::nullopt, QStringLiteral("3"),
                                           SelectedCategoryType::currentOrders, failure(), {}));
    ASSERT_TRUE(spinUntil([&] { return m_failures.size() == 2; }, 15'000));
    EXPECT_EQ(m_failures, (std::vector<std::string>{
                              "Failed to mark cook order #" + burger->dailyNumber.toStdString() + ". Please try again.",
                              "Stick refused"}));
    EXPECT_EQ(boardDifferences(fieldsOfBoard(shown()), before), "");

    // An answer after the board was reloaded: dropped, and the reloaded board kept.
    backoffice::FaultScript held = backoffice::FaultScript::holdUntilReleased();
    m_backOffice.script({}, QStringLiteral("ticket/mark-as-ready"), held.once());
    m_bloc->add(OrderMarkReadyOrderEvent(burger, SelectedCategoryType::currentOrders, failure()));
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount(QStringLiteral("ticket/mark-as-ready")) > 0; }, 15'000));
    act([this] { m_bloc->add(OrderInitialFetchEvent::loadingFetch()); });
    ASSERT_TRUE(spinUntil([&] { return std::holds_alternative<OrderLoaded>(m_bloc->state()); }, 15'000));
    const int emissions = m_emissions;
    EXPECT_EQ(m_backOffice.release(QStringLiteral("ticket/mark-as-ready")), 1);
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.tickets().ticket(m_quick)->stamps.ready.has_value(); }, 15'000));
    processPostedEvents();
    EXPECT_EQ(m_failures.size(), 2u);
    EXPECT_EQ(m_queue->items().size(), 1);
    EXPECT_EQ(m_queue->items()[0].id(), other.id());
    EXPECT_GE(m_emissions, emissions);
    EXPECT_TRUE(std::holds_alternative<OrderLoaded>(m_bloc->state()));
}

// The action row's taps take the same road: a tap on COOK reaches the back office; with the
// back office unreachable, READY is predicted on the board, queued, and reaches it on replay.
TEST_F(BoardReplayTest, ARowTapReachesTheBackOfficeOrIsQueuedAndReplayed) {
    openBoard();
    OrderSelectionManagerCubit selection;
    OrderActionRowDependencies deps;
    deps.board = m_bloc.get();
    deps.selection = &selection;
    deps.actions = std::make_shared<BoardRowActions>(*m_bloc, m_scheduler);
    OrderActionRowPresenter row(std::move(deps));
    const auto tap = [&](const QString& label) {
        const qsizetype at = std::find_if(row.row().buttons.cbegin(), row.row().buttons.cend(),
                                          [&](const ActionButtonPlan& b) { return b.label == label; })
                             - row.row().buttons.cbegin();
        ASSERT_LT(at, row.row().buttons.size()) << label.toStdString();
        act([&] { row.trigger(static_cast<int>(at)); });
    };
    const auto serverStatus = [&] {
        const TicketsById tickets = ReturnedOrders::ordersById(serverBoard());
        const OrderEntity* found = tickets.find(m_quick);
        return found != nullptr ? found->fields().status : std::nullopt;
    };

    selection.select(OrderSelectionType::order, std::nullopt, onBoard(m_quick));
    tap(QStringLiteral("COOK"));
    EXPECT_EQ(onBoard(m_quick)->status, OrderStatus::cook);
    EXPECT_EQ(serverStatus(), OrderStatus::cook);
    EXPECT_TRUE(m_queue->items().isEmpty());

    m_backOffice.script({}, QStringLiteral("ticket/mark-as-ready"), backoffice::FaultScript::dropConnection());
    // The board clears its own selection after an action; this one is the row's alone.
    selection.deselect();
    selection.select(OrderSelectionType::order, std::nullopt, onBoard(m_quick));
    tap(QStringLiteral("READY"));
    EXPECT_EQ(onBoard(m_quick)->status, OrderStatus::ready);
    ASSERT_EQ(m_queue->items().size(), 1);
    EXPECT_EQ(serverStatus(), OrderStatus::cook);

    m_backOffice.clearScripts();
    const int before = m_emissions;
    runTask(m_queue->flush(), 30'000);
    ASSERT_TRUE(spinUntil([&] { return m_emissions > before && m_queue->items().isEmpty(); }, 15'000));
    EXPECT_EQ(serverStatus(), OrderStatus::ready);
    EXPECT_TRUE(m_failures.empty());
}

}  // namespace
}  // namespace kds::test
