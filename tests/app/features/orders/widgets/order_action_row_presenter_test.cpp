// The action row's presenter: the row follows the selection and the board's mode, UNDO
// TEXT appears once the note history answers (an answer for an earlier selection is
// dropped) and follows the history's later writes, a pending table change shows its button busy until its result or the
// 20-second time-out on fake time, and the multi-select pills over the universe.

#include "features/orders/presentation/widgets/multi_select_actions.h"
#include "features/orders/presentation/widgets/order_action_row_presenter.h"

#include "features/orders/data/datasources/order_note_history.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "support/fake_scheduler.h"
#include "support/gate.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

#include <map>

namespace kds::test {
namespace {

// Plays the board's state source: it starts in OrderLoading and set() emits whatever state a test
// hands it.
class BoardHolder final : public Cubit<OrderState> {
public:
    BoardHolder() : Cubit<OrderState>(OrderLoading{}) {}
    void set(OrderState next) { emit(std::move(next)); }
};

// Notes each command with its mode instead of carrying it out. While pending is null a tap ends
// there. Once a test sets it, the same shared result goes back through onPending, which is how the
// presenter learns that it has something to wait for.
class Recorder final : public OrderRowActions {
public:
    void run(const ActionRowPlan&, const RowCommand& command, SelectedCategoryType mode,
             PendingListener onPending) override {
        commands.append(command);
        modes.append(mode);
        if (pending && onPending) {
            onPending(command.kind, pending);
        }
    }
    QList<RowCommand> commands;
    QList<SelectedCategoryType> modes;
    std::shared_ptr<PendingActionResult> pending;
};

OrderEntity ticket(qint64 id, OrderStatus status) {
    OrderEntity order;
    order.edit().id = id;
    order.edit().dailyNumber = QString::number(id);
    order.edit().status = status;
    order.edit().type = OrderType::dinein;
    order.edit().fkTable = 3;
    OrderItemEntity line;
    line.id = id * 10;
    line.quantity = 1;
    line.status = OrderItemStatus::notdone;
    order.edit().orderItems = {line};
    return order;
}

// Reads the labels from the variant maps the presenter hands out. A map without a label gives an
// empty string, which then fails the comparison.
QList<QString> labels(const OrderActionRowPresenter& presenter) {
    QList<QString> result;
    for (const QVariant& button : presenter.buttons()) {
        result.append(button.toMap().value(QStringLiteral("label")).toString());
    }
    return result;
}

// The lookup stays open until the test opens the gate, so a test decides when, and in which order,
// the answers arrive.
QCoro::Task<bool> answerOf(Gate<bool>* gate) {
    const bool found = co_await gate->wait();
    co_return found;
}

// A plain function rather than a capturing lambda: its parameters are kept in the coroutine's
// frame across the wait. outcome is a bare pointer, so the caller's bool must live until the
// result is written.
QCoro::Task<void> awaitInto(std::shared_ptr<PendingActionResult> result, SchedulerPtr scheduler, bool* outcome) {
    *outcome = co_await OrderHelper::awaitActionResult(std::move(result), std::move(scheduler), [](const QString&) {});
}

class ActionRowPresenterTest : public ::testing::Test {
protected:
    ActionRowPresenterTest() {
        OrderActionRowDependencies deps;
        deps.board = &m_board;
        deps.selection = &m_selection;
        // Settings are fetched through a call, so a test may change m_settings after the presenter
        // is built.
        deps.settings = [this] { return m_settings; };
        // The first question about a key creates its gate. std::map keeps its elements in place,
        // so the pointer given to answerOf stays valid while later keys are added.
        deps.hasKey = [this](QString key) { return answerOf(&m_lookups[key]); };
        deps.noteHistory = &m_history;
        deps.actions = m_actions;
        m_presenter = std::make_unique<OrderActionRowPresenter>(std::move(deps));
    }

    void selectTicket(const OrderEntity& order) { m_selection.select(OrderSelectionType::order, std::nullopt, order); }

    BoardHolder m_board;
    OrderSelectionManagerCubit m_selection;
    ActionRowSettings m_settings{.allowEditTable = true};
    std::map<QString, Gate<bool>> m_lookups;
    OrderNoteHistoryChanges m_history;
    std::shared_ptr<Recorder> m_actions = std::make_shared<Recorder>();
    // Declared last and so destroyed first, while the board, selection and history it was given
    // pointers to still exist.
    std::unique_ptr<OrderActionRowPresenter> m_presenter;
};

TEST_F(ActionRowPresenterTest, FollowsTheSelectionAndRunsATapByIndex) {
    EXPECT_TRUE(m_presenter->buttons().isEmpty());
    m_board.set(OrderLoaded::fresh({ticket(1, OrderStatus::process)}, {}, {}, DateTime::utc(2024, 5, 1, 12, 0)));
    selectTicket(ticket(1, OrderStatus::process));
    EXPECT_EQ(labels(*m_presenter), (QList<QString>{"COOK", "READY", "DONE", "HOLD", "ADD TEXT", "CHANGE TABLE"}));

    m_presenter->trigger(0);
    // An index past the last button must be ignored, which is why exactly one command is expected
    // below.
    m_presenter->trigger(99);
    ASSERT_EQ(m_actions->commands.size(), 1);
    EXPECT_EQ(m_actions->commands[0].orderAction, OrderAction::cook);
    EXPECT_EQ(m_actions->modes[0], SelectedCategoryType::currentOrders);

    m_selection.deselect();
    EXPECT_TRUE(m_presenter->buttons().isEmpty());
}

TEST_F(ActionRowPresenterTest, UndoTextAppearsLateAndAStaleAnswerIsDropped) {
    selectTicket(ticket(1, OrderStatus::cook));
    EXPECT_FALSE(labels(*m_presenter).contains("UNDO TEXT"));

    // Another ticket is selected before the first lookup answers.
    selectTicket(ticket(2, OrderStatus::cook));
    // Answers yes for ticket 1 while ticket 2 is selected. Taking this answer would offer an undo
    // for a note ticket 2 does not have.
    m_lookups["order_1_previous"].open(true);
    EXPECT_FALSE(labels(*m_presenter).contains("UNDO TEXT"));

    m_lookups["order_2_previous"].open(true);
    EXPECT_EQ(labels(*m_presenter).last(), QStringLiteral("UNDO TEXT"));
}

TEST_F(ActionRowPresenterTest, UndoTextFollowsTheHistoryWrittenAfterTheSelection) {
    // Selected before the edit's previous note is stored (the server's push of the new note
    // came before its answer to the edit).
    const QString key = QStringLiteral("order_1_previous");
    selectTicket(ticket(1, OrderStatus::cook));
    m_lookups[key].open(false);
    EXPECT_FALSE(labels(*m_presenter).contains("UNDO TEXT"));

    const auto written = [&](bool present) {
        // The gate is reset before the signal, so the lookup that the signal starts waits for the
        // new answer instead of reading the one given earlier.
        m_lookups[key].reset();
        Q_EMIT m_history.changed(key);
        m_lookups[key].open(present);
    };
    written(true);
    EXPECT_EQ(labels(*m_presenter).last(), QStringLiteral("UNDO TEXT"));

    // Another ticket's key asks nothing; a forget takes the button away.
    Q_EMIT m_history.changed(QStringLiteral("order_2_previous"));
    // Asked with contains, because operator[] would itself insert the key and make the check
    // meaningless.
    EXPECT_FALSE(m_lookups.contains(QStringLiteral("order_2_previous")));
    written(false);
    EXPECT_FALSE(labels(*m_presenter).contains("UNDO TEXT"));
}

TEST_F(ActionRowPresenterTest, APendingTableChangeIsBusyUntilItsResultOrTheTimeOut) {
    auto scheduler = std::make_shared<FakeScheduler>();
    // One result object is shared by the recorder, the presenter and the wait below, so completing
    // it once reaches all of them.
    m_actions->pending = PendingActionResult::create();
    selectTicket(ticket(1, OrderStatus::cook));
    const int assign = static_cast<int>(labels(*m_presenter).indexOf("CHANGE TABLE"));
    // indexOf gives -1 for a missing label, and that must stop the test before it is used as an
    // index.
    ASSERT_GE(assign, 0);

    m_presenter->trigger(assign);
    EXPECT_TRUE(m_presenter->buttons()[assign].toMap().value("busy").toBool());
    // Taps are ignored while it is busy.
    m_presenter->trigger(assign);
    // Still one command: the second tap was swallowed by the busy button and never reached the
    // recorder.
    EXPECT_EQ(m_actions->commands.size(), 1);

    // No answer: the wait gives up after 20 seconds and the button is free again.
    bool outcome = true;
    auto task = awaitInto(m_actions->pending, scheduler, &outcome);
    // Stops one millisecond short of the limit; the next advance of 1 completes the 20,000, so
    // both sides of the boundary are checked.
    scheduler->advance(19'999);
    EXPECT_TRUE(m_presenter->buttons()[assign].toMap().value("busy").toBool());
    scheduler->advance(1);
    // Runs work posted by the time-out before the button is read again.
    processPostedEvents();
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(m_presenter->buttons()[assign].toMap().value("busy").toBool());
    // A late success changes nothing.
    OrderHelper::completeAction(*m_actions->pending, true);
    // The first completion wins: the false stored by the time-out is kept.
    EXPECT_EQ(m_actions->pending->value(), false);
}

TEST_F(ActionRowPresenterTest, TheDropDownRunsTheTableOrTheStickAction) {
    // With sticks in use the button opens a menu, so the tap on it alone must record no command.
    m_settings.usingStickTable = true;
    selectTicket(ticket(1, OrderStatus::cook));
    const int assign = static_cast<int>(labels(*m_presenter).indexOf("CHANGE TABLE"));
    ASSERT_GE(assign, 0);
    m_presenter->trigger(assign);
    EXPECT_TRUE(m_actions->commands.isEmpty());
    // Entry 1 is the stick and entry 0 the table. They are chosen in reverse so that the index,
    // not the order of the calls, has to decide the command.
    m_presenter->chooseMenuEntry(assign, 1);
    m_presenter->chooseMenuEntry(assign, 0);
    ASSERT_EQ(m_actions->commands.size(), 2);
    EXPECT_EQ(m_actions->commands[0].kind, RowCommandKind::stickAction);
    EXPECT_EQ(m_actions->commands[1].kind, RowCommandKind::tableAction);
}

OrderItemPair line(qint64 ticketId, qint64 itemId, OrderItemStatus status, bool voided = false) {
    OrderEntity order = ticket(ticketId, OrderStatus::cook);
    order.edit().orderItems[0].id = itemId;
    order.edit().orderItems[0].status = status;
    order.edit().orderItems[0].isVoid = voided;
    // The pair is built after the edits, so its item and the line inside its ticket agree on id,
    // status and void flag.
    return OrderItemPair{order->orderItems[0], order};
}

TEST(MultiSelectPills, UniverseAndLabels) {
    const OrderItemPair a = line(1, 11, OrderItemStatus::notdone);
    const OrderItemPair b = line(2, 21, OrderItemStatus::notdone);
    const OrderItemPair voided = line(3, 31, OrderItemStatus::notdone, true);
    const OrderLoaded board =
        OrderLoaded::fresh({a.order, b.order, voided.order}, {}, {}, DateTime::utc(2024, 5, 1, 12, 0));
    // Only the line with id 11 is selected. The universe adds 21, which shares its notdone status,
    // and leaves out 31, which has that status too but is voided.
    const OrderSelectionManagerState live{.orderSelectionType = OrderSelectionType::multiItem,
                                          .selectedOrderItems = QList<OrderItemPair>{a},
                                          .multiSelectStatus = OrderItemStatus::notdone,
                                          .multiSelectCategoryType = SelectedCategoryType::currentOrders};
    const QList<OrderItemPair> universe = multiSelectUniverse(live, &board, {});
    ASSERT_EQ(universe.size(), 2);
    EXPECT_EQ(universe[1].item.id, 21);
    // One of two lines is selected, so the pill still offers to select the rest.
    EXPECT_EQ(
        multiSelectPillsFor(live, universe),
        (MultiSelectPills{.shown = true, .selectShown = true, .allSelected = false, .selectLabel = "Select All"}));

    OrderSelectionManagerState all = live;
    all.selectedOrderItems = universe;
    EXPECT_EQ(multiSelectPillsFor(all, universe).selectLabel, QStringLiteral("Deselect All"));

    // A voided selection widens to voided lines only: one, so no select pill.
    OrderSelectionManagerState voidedSelection = live;
    // The state's multiSelectStatus stays notdone, as in the live case, so only the void flag of
    // the selected line can narrow the universe to 31.
    voidedSelection.selectedOrderItems = QList<OrderItemPair>{voided};
    const QList<OrderItemPair> voidedUniverse = multiSelectUniverse(voidedSelection, &board, {});
    ASSERT_EQ(voidedUniverse.size(), 1);
    EXPECT_EQ(voidedUniverse[0].item.id, 31);
    EXPECT_FALSE(multiSelectPillsFor(voidedSelection, voidedUniverse).selectShown);

    // Outside multi-select nothing is shown.
    EXPECT_FALSE(multiSelectPillsFor({}, universe).shown);
    EXPECT_TRUE(multiSelectUniverse({}, &board, {}).isEmpty());
}

}  // namespace
}  // namespace kds::test
