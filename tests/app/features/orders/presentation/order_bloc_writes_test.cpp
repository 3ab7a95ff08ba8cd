// The board's writes on fake time: send or queue (what goes to the server, what is predicted
// and queued, and when), the forty stage actions over their table, the pick-up, note and
// table handlers with the note's one-step undo. The board's fixture is BoardFixture; its
// use cases are fakes that answer as the test says.

#include "features/orders/presentation/bloc/order_bloc.h"

#include "core/services/local_hive_service.h"
#include "core/services/offline_request_queue.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "features/orders/presentation/helpers/returned_orders.h"

#include "support/board_test_support.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kds::test {
namespace {

// Runs posted events until done() holds, or gives up after ten seconds of real time and returns
// false. Callers wrap it in ASSERT_TRUE, so a condition that stays false fails the test instead of
// hanging it. It serves the waits on real box storage, whose answers do not depend on the fake
// clock.
bool spin(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10'000) {
            return false;
        }
        processPostedEvents(1);
    }
    return true;
}

// The words of the failure texts, by StageAction.
const char* const kWords[] = {"mark cook",   "mark ready",   "mark done",   "mark hold",   "mark void notice",
                              "revert cook", "revert ready", "revert done", "revert hold", "revert void notice"};

// Adds real box storage to the board fixture, in a folder of its own for each test, so nothing
// written by one test is there for the next.
class OrderBlocWritesTest : public BoardFixture {
protected:
    // The storage is initialised to the end before it is made the shared instance, which
    // useDiskQueue() later reads through sharedInstance().
    void SetUp() override {
        auto hive = std::make_shared<SqliteLocalHiveService>(dir.path());
        runTask(hive->initService());
        LocalHiveService::setInstance(hive);
    }

    // Tears down from the user to the used: the board is closed, then the bloc and the queue are
    // let go, then the shared instance is cleared. The folder is a member, so it is removed after
    // this body has run and the files outlive everything that writes to them.
    ~OrderBlocWritesTest() override {
        closeBoard();
        // Let go of the queue over box storage before the storage goes.
        bloc.reset();
        otherQueue.reset();
        LocalHiveService::setInstance(nullptr);
    }

    // The board writes to a queue over real box storage in the test's folder.
    void useDiskQueue() { useQueueOver(std::make_shared<HiveQueuedRequestStore>(LocalHiveService::sharedInstance())); }

    // Deletes its folder when the test object goes. Tests that act out a restart build a second
    // queue within one test, so both queues see the same files.
    QTemporaryDir dir;
};

// ---- The forty stage rows -------------------------------------------------------------

// The event of a row, on ticket 7 (daily number "7", item 70) or bistro group 5 ("B5").
struct StageFixture {
    // Its first line is the one acted on by the line events, so the ticket must have at least one
    // line.
    OrderEntity order;
    OrderGroupEntity group;
    SelectedCategoryType mode = SelectedCategoryType::currentOrders;
};

// Adds the event for action A on the given target. Each action is a type of its own, and their
// constructors differ in number and order of arguments: cook on a line takes (item, mode, order,
// callback), hold on a line takes (item, order, mode, callback).
template <StageAction A>
void addStageEvent(OrderBloc& bloc, StageTarget target, const StageFixture& at, OrderFailedCallback onFailed) {
    const OrderItemEntity item = at.order->orderItems.first();
    switch (target) {
    case StageTarget::order:
        // The choice has to be made at compile time. The branch not taken is discarded for this A,
        // so a call whose arguments do not fit its event type need not compile.
        if constexpr (stageTabFlagOf(A) == StageTabFlag::none) {
            bloc.add(OrderStageOrderEvent<A>(at.order, at.mode, onFailed));
        } else {
            // Actions that have a tab flag get none here, so the event names no special tab as its
            // origin.
            bloc.add(OrderStageOrderEvent<A>(at.order, StageTabFlag::none, at.mode, onFailed));
        }
        break;
    case StageTarget::orderItem:
        if constexpr (isCookOrReadyStage(A)) {
            bloc.add(OrderStageOrderItemEvent<A>(item, at.mode, at.order, onFailed));
        } else if constexpr (stageTabFlagOf(A) == StageTabFlag::none) {
            bloc.add(OrderStageOrderItemEvent<A>(item, at.order, at.mode, onFailed));
        } else {
            bloc.add(OrderStageOrderItemEvent<A>(item, at.order, StageTabFlag::none, at.mode, onFailed));
        }
        break;
    case StageTarget::orderItems:
        // The same line is given twice on purpose: the expected call is {70, 70}, which shows that
        // every pair's id is passed on and duplicates are not merged.
        bloc.add(OrderStageOrderItemsEvent<A>({{item, at.order}, {item, at.order}}, at.mode, onFailed));
        break;
    case StageTarget::bistroGroup:
        if constexpr (isCookOrReadyStage(A)) {
            // Cook and ready events of a group take no mode, so at.mode has no effect on these
            // rows.
            bloc.add(OrderStageBistroGroupEvent<A>(at.group, onFailed));
        } else {
            bloc.add(OrderStageBistroGroupEvent<A>(at.group, at.mode, onFailed));
        }
        break;
    }
}

template <std::size_t... I>
void addStageEventFor(StageAction action, OrderBloc& bloc, StageTarget target, const StageFixture& at,
                      OrderFailedCallback onFailed, std::index_sequence<I...>) {
    ((action == static_cast<StageAction>(I) ? addStageEvent<static_cast<StageAction>(I)>(bloc, target, at, onFailed)
                                            : void()),
     ...);
}

// Walks the whole stage table against one board. Each call is refused, so no row changes a ticket
// and the next row starts from the same lists.
TEST_F(OrderBlocWritesTest, EveryStageRowCallsItsOwnUseCaseWithItsIdsAndReportsItsFixedText) {
    // The ticket, its line and the group have the ids 7, 70 and 5, all different, so a handler
    // that passes the wrong kind of id is caught by the value alone.
    const OrderEntity seven = ticket(7, OrderStatus::process, {line(70)});
    OrderEntity grouped = inGroup(ticket(8), 5);
    StageFixture at{seven, OrderGroupEntity{}};
    at.group.bistroGroupId = 5;
    at.group.code = QStringLiteral("B5");
    at.group.orders = {grouped};
    loadBoard({seven, grouped});
    // A refusal with words of its own and status 400. The expected texts do not contain "Kitchen
    // closed", which proves that these rows report their fixed text, and a refusal that came from
    // the server is not queued.
    const Failure refused = Failure::apiMessage(QStringLiteral("Kitchen closed"), 400);

    for (const StageRow& row : kStageRows) {
        // The action's value is the index into kWords and into all four arrays of fakes, so those
        // must keep the order of the enum.
        const auto action = static_cast<std::size_t>(row.action);
        SCOPED_TRACE(std::string(kWords[action]) + " on target " + std::to_string(static_cast<int>(row.target)));
        // All four fakes of the action refuse, whichever target the row has. A row that reached
        // the wrong use case would still leave the board alone, and show up in the call counts.
        orderFakes[action]->failure = itemFakes[action]->failure = refused;
        itemsFakes[action]->failure = groupFakes[action]->failure = refused;
        // The reports and the emission count start afresh for each row, but the fakes' call lists
        // are kept. A size of 1 therefore also proves that no earlier row called this fake.
        failures.clear();
        snackbars.clear();
        emissions = 0;

        addStageEventFor(row.action, *bloc, row.target, at, recordFailure(),
                         std::make_index_sequence<kStageActionCount>{});
        processPostedEvents();

        const std::string word = kWords[action];
        switch (row.target) {
        case StageTarget::order:
            ASSERT_EQ(orderFakes[action]->calls.size(), 1u);
            EXPECT_EQ(orderFakes[action]->calls.back(), 7);
            EXPECT_EQ(failures, std::vector<std::string>{"Failed to " + word + " order #7. Please try again."});
            EXPECT_EQ(emissions, 0);
            break;
        case StageTarget::orderItem:
            ASSERT_EQ(itemFakes[action]->calls.size(), 1u);
            EXPECT_EQ(itemFakes[action]->calls.back(), 70);
            EXPECT_EQ(failures, std::vector<std::string>{"Failed to " + word + " order item. Please try again."});
            EXPECT_EQ(emissions, 0);
            break;
        case StageTarget::orderItems:
            ASSERT_EQ(itemsFakes[action]->calls.size(), 1u);
            EXPECT_EQ(itemsFakes[action]->calls.back(), (QList<qint64>{70, 70}));
            // Reported by the board itself, never through the event's callback.
            EXPECT_TRUE(failures.empty());
            EXPECT_EQ(snackbars, std::vector<std::string>{"Failed to " + word + " order items."});
            EXPECT_EQ(emissions, 0);
            break;
        case StageTarget::bistroGroup:
            ASSERT_EQ(groupFakes[action]->calls.size(), 1u);
            EXPECT_EQ(groupFakes[action]->calls.back(), 5);
            EXPECT_EQ(failures, std::vector<std::string>{"Failed to " + word + " bistro group B5. Please try again."});
            // A group's failure still publishes a board, with its lists unchanged.
            EXPECT_EQ(emissions, 1);
            EXPECT_EQ(currentIds(), (std::vector<qint64>{7, 8}));
            break;
        }
        EXPECT_TRUE(queued().isEmpty());
    }
}

// The pure updates of the rows: what the board holds after each kind of answer.
struct UpdateCase {
    const char* name;
    // Together with the action this picks the row whose update is tested.
    StageTarget target;
    StageAction action;
    // The tab the action was tapped on, then two flags. In the cases below the first is set for
    // the hold tab and the second for the recent tab; flags left out take their defaults.
    StageOrigin origin;
    // The cases fill it in the order current, hold, recent.
    BucketedOrders board;
    QList<OrderEntity> returned;
    // Expected ids in list order, so a case checks the place of a ticket in its list as well as
    // its presence.
    std::vector<qint64> current, hold, recent;
};

// A finished ticket with one finished line, whose id is ten times the ticket's. With the default
// of ten minutes it is recent enough for the recent list; one case passes 120 to see it drop off.
OrderEntity doneTicket(qint64 id, qint64 minutes = 10) {
    return preparedAt(ticket(id, OrderStatus::done, {line(id * 10, OrderItemStatus::done)}), minutesAgo(minutes));
}

// Calls applyStageUpdate directly, with no bloc, server or queue, so a failure here lies in the
// placing rules and not in the event handling.
TEST(StageUpdateTest, EachKindOfUpdatePlacesTheReturnedTickets) {
    using A = StageAction;
    using T = StageTarget;
    const auto current = SelectedCategoryType::currentOrders;
    const auto history = SelectedCategoryType::recentOrders;
    const auto held = SelectedCategoryType::hold;
    OrderEntity voidWaiting =
        ticket(2, OrderStatus::done, {line(20, OrderItemStatus::done), voidLine(21, OrderItemStatus::notdone)});
    const OrderEntity groupA = inGroup(ticket(3), 9);
    // The second ticket of group 9 has just a void line that is not done, so marking the group
    // done leaves something open in it.
    const OrderEntity groupB = inGroup(ticket(4, OrderStatus::process, {voidLine(41, OrderItemStatus::notdone)}), 9);
    const OrderEntity groupADone = inGroup(doneTicket(3), 9, OrderBistroGroupStatus::done);
    OrderEntity groupBVoidWaiting = inGroup(ticket(4, OrderStatus::done, {voidLine(41, OrderItemStatus::notdone)}), 9,
                                            OrderBistroGroupStatus::done);
    // Two cases are best read as a pair. Item ready on the current tab leaves ticket 1 on the held
    // list, though the answer says ready. Item revert done on the hold tab takes ticket 1 out of
    // that list and puts it on current. What differs is the row and the tab, not where the ticket
    // was.
    const std::vector<UpdateCase> cases = {
        {"done: a settled lone ticket moves to recent",
         T::order,
         A::markDone,
         {current},
         {{ticket(1)}, {}, {}},
         {doneTicket(1)},
         {},
         {},
         {1}},
        {"done: two hours old it leaves the board",
         T::order,
         A::markDone,
         {current},
         {{ticket(1)}, {}, {}},
         {doneTicket(1, 120)},
         {},
         {},
         {}},
        {"done: a void line waiting keeps it current",
         T::order,
         A::markDone,
         {current},
         {{ticket(2)}, {}, {}},
         {voidWaiting},
         {2},
         {},
         {}},
        {"hold: a held lone ticket moves to the held list",
         T::order,
         A::markHold,
         {current},
         {{ticket(1), ticket(2)}, {}, {}},
         {ticket(1, OrderStatus::hold)},
         {2},
         {1},
         {}},
        {"revert done on history: back to current",
         T::order,
         A::revertMarkDone,
         {history, false, true},
         {{ticket(2)}, {}, {doneTicket(1)}},
         {ticket(1)},
         {2, 1},
         {},
         {}},
        {"revert done on history: still settled, it stays recent",
         T::order,
         A::revertMarkDone,
         {history, false, true},
         {{}, {}, {doneTicket(1)}},
         {doneTicket(1)},
         {},
         {},
         {1}},
        {"revert hold on the hold tab: back to current",
         T::order,
         A::revertMarkHold,
         {held, true, false},
         {{}, {ticket(1, OrderStatus::hold)}, {}},
         {ticket(1)},
         {1},
         {},
         {}},
        {"revert void notice on a ticket reads the recent list whatever the tab",
         T::order,
         A::revertMarkVoidNoticed,
         {current},
         {{}, {}, {ticket(1, OrderStatus::voidNoticed)}},
         {ticket(1)},
         {1},
         {},
         {}},
        {"item ready filters only the current list",
         T::orderItem,
         A::markReady,
         {current},
         {{ticket(2)}, {ticket(1, OrderStatus::hold)}, {}},
         {ticket(1, OrderStatus::ready)},
         {2},
         {1},
         {}},
        {"item revert done on the hold tab takes it from the held list",
         T::orderItem,
         A::revertMarkDone,
         {held, false, false},
         {{}, {ticket(1, OrderStatus::hold)}, {}},
         {ticket(1)},
         {1},
         {},
         {}},
        {"items done: placed by the returned rules",
         T::orderItems,
         A::markDone,
         {current},
         {{ticket(1), ticket(2)}, {}, {}},
         {doneTicket(1), ticket(2)},
         {2},
         {},
         {1}},
        {"items cook: a ticket not on the board is not added",
         T::orderItems,
         A::markCook,
         {current},
         {{ticket(1)}, {}, {}},
         {ticket(1), ticket(6)},
         {1},
         {},
         {}},
        {"group done: not settled, yet put on recent too",
         T::bistroGroup,
         A::markDone,
         {current},
         {{groupA, groupB}, {}, {}},
         {groupADone, groupBVoidWaiting},
         {3, 4},
         {},
         {3, 4}},
        {"group hold: every returned ticket held",
         T::bistroGroup,
         A::markHold,
         {current},
         {{groupA, groupB, ticket(1)}, {}, {}},
         {inGroup(ticket(3), 9, OrderBistroGroupStatus::hold), inGroup(ticket(4), 9, OrderBistroGroupStatus::hold)},
         {1},
         {3, 4},
         {}},
        {"group revert done: from recent back to current",
         T::bistroGroup,
         A::revertMarkDone,
         {history},
         {{}, {}, {groupADone}},
         {groupA},
         {3},
         {},
         {}},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The time is passed in as kBoardNow, so the ages of ten and 120 minutes are measured from
        // a fixed moment and the result does not depend on when the test runs.
        const BucketedOrders after =
            applyStageUpdate(stageRow(c.target, c.action), c.origin, c.board, c.returned, kBoardNow);
        // Order counts: in the case that reverts done on history, {2, 1} means the returning
        // ticket goes behind the one already there.
        EXPECT_EQ(idsOf(after.current), c.current);
        EXPECT_EQ(idsOf(after.hold), c.hold);
        EXPECT_EQ(idsOf(after.recent), c.recent);
    }
}

TEST(StageUpdateTest, MarkingOneTicketOfAGroupGivesTheGroupObjectToEveryTicketOfIt) {
    // Two tickets of group 9 and one outside it. Only ticket 3 comes back in the answer, so a
    // change on ticket 4 can come from nowhere but the shared group record.
    const BucketedOrders board{{inGroup(ticket(3), 9), inGroup(ticket(4), 9), ticket(1)}, {}, {}};
    const OrderEntity returned = inGroup(ticket(3, OrderStatus::cook), 9, OrderBistroGroupStatus::cook);
    const BucketedOrders after = applyStageUpdate(stageRow(StageTarget::order, StageAction::markCook),
                                                  {SelectedCategoryType::currentOrders}, board, {returned}, kBoardNow);
    // The ids keep their old order, so the marked ticket is replaced where it stood and not moved
    // to the end. This is an ASSERT because the checks below index the list.
    ASSERT_EQ(idsOf(after.current), (std::vector<qint64>{3, 4, 1}));
    EXPECT_EQ(after.current[0]->status, OrderStatus::cook);
    // Ticket 4 takes the group's new status from ticket 3's answer, while its own status below
    // stays process: the group record is shared out, the ticket's state is not.
    EXPECT_EQ(after.current[1]->bistroGroup->status, OrderBistroGroupStatus::cook);
    EXPECT_EQ(after.current[1]->status, OrderStatus::process);
}

// Whichever list a row's update places the answer on, every other copy of the ticket on the
// board shows the answer too, and its group's record reaches every ticket of the group on
// every list; no ticket joins or leaves a list for it.
TEST(StageUpdateTest, EveryCopyOfAReturnedTicketAndOfItsGroupShowsTheAnswer) {
    using T = StageTarget;
    using A = StageAction;
    const SelectedCategoryType current = SelectedCategoryType::currentOrders;
    // Both tickets of this group lie on current and on recent at once, the state that marking an
    // unsettled group done leaves behind. An update that touched one list would leave an old copy
    // on the other.
    const OrderEntity groupA = inGroup(ticket(3), 9, OrderBistroGroupStatus::done);
    const OrderEntity groupB = inGroup(ticket(4), 9, OrderBistroGroupStatus::done);
    const OrderEntity groupACooking = inGroup(ticket(3, OrderStatus::cook), 9, OrderBistroGroupStatus::cook);
    const OrderEntity groupBCooking = inGroup(ticket(4, OrderStatus::cook), 9, OrderBistroGroupStatus::cook);
    // Has no expected lists: the ids must be the same as before the update, so the starting board
    // is the expectation.
    struct Case {
        const char* name;
        T target;
        A action;
        BucketedOrders board;
        QList<OrderEntity> returned;
    };
    const std::vector<Case> cases = {
        {"a line of a held ticket cooked",
         T::orderItem,
         A::markCook,
         {{ticket(2)}, {ticket(1, OrderStatus::hold)}, {}},
         {ticket(1, OrderStatus::cook)}},
        {"a group current and recent at once cooked",
         T::bistroGroup,
         A::markCook,
         {{groupA, groupB}, {}, {groupA, groupB}},
         {groupACooking, groupBCooking}},
        {"one ticket of such a group cooked",
         T::order,
         A::markCook,
         {{groupA, groupB}, {}, {groupA, groupB}},
         {groupACooking}},
        {"its lines cooked", T::orderItems, A::markCook, {{groupA, groupB}, {}, {groupA, groupB}}, {groupACooking}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BucketedOrders after =
            applyStageUpdate(stageRow(c.target, c.action), {current}, c.board, c.returned, kBoardNow);
        // Pairs each list before the update with the same list after it, so one set of checks
        // covers all three.
        for (const auto& [before, list] :
             {std::pair{&c.board.current, &after.current}, std::pair{&c.board.hold, &after.hold},
              std::pair{&c.board.recent, &after.recent}}) {
            // Even the held ticket that comes back as cook stays on the held list. Its content
            // changes, its list does not.
            EXPECT_EQ(idsOf(*list), idsOf(*before));
            for (const OrderEntity& onList : *list) {
                for (const OrderEntity& answer : c.returned) {
                    if (onList->id == answer->id) {
                        // The whole ticket is compared, not just its status, so a copy that was
                        // only partly updated fails too.
                        EXPECT_EQ(onList, answer) << "ticket " << *onList->id;
                    } else if (onList->bistroGroup && answer->bistroGroup) {
                        // Reached by tickets that were not in the answer. When just ticket 3 is
                        // returned, ticket 4 must show the group as cooking on both lists. Every
                        // group on these boards is group 9, so two tickets with a group object
                        // belong together.
                        EXPECT_EQ(onList->bistroGroup->status, answer->bistroGroup->status) << "ticket " << *onList->id;
                    }
                }
            }
        }
    }
}

// Ticket 3 names bistro group 9 but carries no group object, on the board and in the answer,
// as ticket 4 of the same group does carry it. Each row is tapped where its ticket is shown.
// The answer cannot tell the group's status: ticket 3 is placed by its own, and the group's
// other ticket stays as it was; no ticket leaves the board or shows on two lists.
TEST(StageUpdateTest, ATicketNamingItsGroupWithoutTheGroupObjectIsPlacedAndLosesNoTicket) {
    using A = StageAction;
    // Works on its own copy of the ticket and returns that. The group's id stays and the group
    // object is taken away, so code that reads the object without checking for it has nothing to
    // read.
    const auto noGroupObject = [](OrderEntity ticket) {
        ticket.edit().fkBistroGroup = 9;
        ticket.edit().bistroGroup = std::nullopt;
        return ticket;
    };
    const OrderEntity lone = ticket(1);
    const OrderEntity member = inGroup(ticket(4), 9);
    // The status the answer carries after the action. The five reverts fall to the default, back
    // to process.
    const auto statusAfter = [](A action) {
        switch (action) {
        case A::markCook:
            return OrderStatus::cook;
        case A::markReady:
            return OrderStatus::ready;
        case A::markDone:
            return OrderStatus::done;
        case A::markHold:
            return OrderStatus::hold;
        case A::markVoidNoticed:
            return OrderStatus::voidNoticed;
        default:
            return OrderStatus::process;
        }
    };
    for (const StageRow& row : kStageRows) {
        const A action = row.action;
        SCOPED_TRACE(testing::Message() << "target " << int(row.target) << ", action " << int(action));
        // Most rows start on the current tab with ticket 3 at the end of the current list. The
        // branches below move the start for the three reverts that are tapped elsewhere.
        StageOrigin origin{SelectedCategoryType::currentOrders};
        BucketedOrders board{{lone, member}, {}, {}};
        // A revert of hold, done or void notice starts from the status it takes back. All other
        // actions, revert cook and revert ready among them, start from process.
        const OrderEntity shown =
            noGroupObject(ticket(3, action == A::revertMarkHold          ? OrderStatus::hold
                                    : action == A::revertMarkDone        ? OrderStatus::done
                                    : action == A::revertMarkVoidNoticed ? OrderStatus::voidNoticed
                                                                         : OrderStatus::process));
        if (action == A::revertMarkDone || action == A::revertMarkVoidNoticed) {
            // Done and void-noticed tickets are shown on recent, so the origin and the list are
            // changed together. An origin that did not match the list would test a tap that the
            // setup does not show.
            origin = {SelectedCategoryType::recentOrders, false, true};
            board.recent = {shown};
        } else if (action == A::revertMarkHold) {
            origin = {SelectedCategoryType::hold, true, false};
            board.hold = {shown};
        } else {
            board.current.append(shown);
        }
        const OrderEntity returned = noGroupObject(ticket(3, statusAfter(action)));

        const BucketedOrders after = applyStageUpdate(row, origin, board, {returned}, kBoardNow);
        // Counts on how many lists each ticket lies, or how often on one. A lost ticket has no
        // entry and a doubled one has the count 2, so the single comparison with {1:1, 3:1, 4:1}
        // catches both.
        std::map<qint64, int> lists;
        for (const QList<OrderEntity>* list : {&after.current, &after.hold, &after.recent}) {
            for (const OrderEntity& ticket : *list) {
                ++lists[*ticket->id];
            }
        }
        EXPECT_EQ(lists, (std::map<qint64, int>{{1, 1}, {3, 1}, {4, 1}})) << "lost, or on two lists";
        // contains() compares whole tickets, so this fails when the ticket was altered as well as
        // when it was moved.
        EXPECT_TRUE(after.current.contains(lone));
        EXPECT_TRUE(after.current.contains(member)) << "the group's other ticket moved or changed";
        // The lookup by id spares the test from naming the list that each of the forty rows should
        // choose; that is left to the placing test above.
        const TicketsById byId = ReturnedOrders::ordersById(after);
        ASSERT_NE(byId.find(3), nullptr);
        EXPECT_EQ(*byId.find(3), returned);
    }
}

// ---- Send or queue --------------------------------------------------------------------

TEST_F(OrderBlocWritesTest, OfflineAnActionIsPredictedAndShownOnlyOnceTheQueueHasItOnDisk) {
    loadBoard({ticket(1), ticket(2)});
    goOffline();
    // Holds the store's answer back, so the test can look at the board between the tap and the
    // moment the request is stored.
    store->waiting = true;
    // Taken before the tap, to be compared with the request's own time once the clock has moved
    // on.
    const DateTime tapped = clock->now();

    add(OrderMarkDoneOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    // Index 2 is markDone. Offline, the use case is not even tried.
    EXPECT_TRUE(orderFakes[2]->calls.empty());
    EXPECT_EQ(emissions, 0) << "shown before the queue had stored it";
    EXPECT_EQ(currentIds(), (std::vector<qint64>{1, 2}));

    // Five seconds pass while the store waits. If the request took its time when it was stored,
    // queuedAt() would be 5000 ms later than the tap.
    clock->advance(5'000);
    store->gate.open();
    processPostedEvents();
    // The prediction follows the same placing as a real answer: ticket 1 leaves current and
    // appears on recent without any word from the server.
    EXPECT_EQ(currentIds(), (std::vector<qint64>{2}));
    EXPECT_EQ(recentIds(), (std::vector<qint64>{1}));
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].endpoint(), QStringLiteral("ticket/mark-as-done"));
    EXPECT_EQ(queued()[0].body(), QByteArrayLiteral("{\"ticket_id_\":[1]}"));
    EXPECT_EQ(queued()[0].label(), QStringLiteral("Mark done #1"));
    EXPECT_EQ(queued()[0].queuedAt().msSinceEpoch(), tapped.msSinceEpoch());
    EXPECT_EQ(store->saved.size(), 1);
    EXPECT_TRUE(failures.empty());
}

// A full disk: the cook is told at once that the change is not kept on this device, and the
// board still shows it, as the queue still sends it.
TEST_F(OrderBlocWritesTest, AnActionTheDiskRefusesIsShownAndTheCookIsToldItIsNotSavedOnTheDevice) {
    loadBoard({ticket(1), ticket(2)});
    goOffline();
    // The store turns down the save, unlike the test above where it merely answers late.
    store->refusing = true;
    add(OrderMarkCookOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    EXPECT_EQ(snackbars, std::vector<std::string>{
                             "The change could not be saved on this device: the disk is full or not writable."});
    EXPECT_EQ(board()->loadedInitialOrders()[0]->status, OrderStatus::cook);
    ASSERT_EQ(queued().size(), 1);
    // The request counts as queued and as unsaved at once: it is held in memory alone and would
    // not outlast a restart.
    EXPECT_EQ(queue.unsavedCount(), 1);
    EXPECT_TRUE(failures.empty());

    // Stored, a change tells nothing.
    store->refusing = false;
    add(OrderMarkCookOrderEvent(ticket(2), SelectedCategoryType::currentOrders, recordFailure()));
    EXPECT_EQ(snackbars.size(), 1u);
    // Two, although just one tap was made since the store began to accept: the next successful
    // save takes the earlier request with it, which brings unsavedCount() from 1 back to 0.
    EXPECT_EQ(store->saved.size(), 2);
    EXPECT_EQ(queue.unsavedCount(), 0);
}

TEST_F(OrderBlocWritesTest, AnUnreachableServerQueuesTheActionAtTheMomentItBegan) {
    loadBoard({ticket(1)});
    TicketFake& cook = *orderFakes[0];
    cook.waiting = true;
    // A network failure means that no answer came, so the action is queued. Compare the server
    // failure with status 500 further down, which is an answer and queues nothing.
    cook.failure = Failure::network(QStringLiteral("timed out"));
    const DateTime tapped = clock->now();

    add(OrderMarkCookOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    // Twenty seconds pass while the call hangs. The request must carry the time of the tap, or it
    // would be dated after actions that were made during the wait.
    clock->advance(20'000);
    cook.gate.open();
    processPostedEvents();

    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].queuedAt().msSinceEpoch(), tapped.msSinceEpoch());
    EXPECT_EQ(board()->loadedInitialOrders()[0]->status, OrderStatus::cook);
    EXPECT_TRUE(failures.empty());
}

// A line of the ticket is still being changed: a tap on the whole ticket does nothing, online
// or off, until the line has settled.
TEST_F(OrderBlocWritesTest, ATicketActionWhileOneOfItsLinesIsLoadingIsIgnored) {
    const OrderEntity settled = ticket(1, OrderStatus::process, {line(10), line(11)});
    OrderEntity loading = settled;
    // Only the event's copy of the ticket has the loading line; the board was given the settled
    // one. The guard must therefore look at the ticket that the event brings.
    loading.edit().orderItems[1].status = OrderItemStatus::loading;
    loadBoard({settled});
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        // Sets the connection both ways, as the guard has to come before the choice between
        // sending and queueing.
        connectivity.serverReachable().set(!offline);
        add(OrderMarkDoneOrderEvent(loading, SelectedCategoryType::currentOrders, recordFailure()));
        add(OrderMarkCookOrderEvent(loading, SelectedCategoryType::currentOrders, recordFailure()));
        EXPECT_TRUE(orderFakes[0]->calls.empty());
        EXPECT_TRUE(orderFakes[2]->calls.empty());
        EXPECT_TRUE(queued().isEmpty());
        EXPECT_EQ(emissions, 0);
        EXPECT_TRUE(failures.empty());
    }
    // Settled, the same tap goes through.
    add(OrderMarkCookOrderEvent(settled, SelectedCategoryType::currentOrders, recordFailure()));
    // The loop ended with its offline round, so the accepted tap shows up as a queued request and
    // not as a call.
    EXPECT_EQ(queued().size(), 1);
    EXPECT_EQ(board()->loadedInitialOrders()[0]->status, OrderStatus::cook);
}

// A time-server correction steps the wall clock back between two taps: the revert must
// still reach the server after the mark, or the ticket ends up cooking.
TEST_F(OrderBlocWritesTest, ActionsQueuedAcrossABackwardStepOfTheWallClockKeepTheOrderTheyWereTapped) {
    loadBoard({ticket(1)});
    goOffline();
    add(OrderMarkCookOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    clock->advance(2'000);
    // Two seconds forward and sixty back put this tap 58 seconds before the first by the wall
    // clock. A queue sorted by that time alone would send the revert ahead of the mark.
    clock->set(clock->now().addSecs(-60));
    // The ticket is read from the board again, so it already carries the predicted cook status
    // that this event takes back.
    add(OrderRevertMarkCookOrderEvent(board()->loadedInitialOrders()[0], SelectedCategoryType::currentOrders,
                                      recordFailure()));
    // A note's undo takes its own road to the queue.
    add(OrderEditTextEvent(board()->loadedInitialOrders()[0], QStringLiteral("no salt"),
                           SelectedCategoryType::currentOrders));
    // Waiting for the edit to be queued also keeps the undo below from overtaking it.
    ASSERT_TRUE(spin([&] { return queued().size() == 3; }));
    clock->set(clock->now().addSecs(-60));
    add(OrderUndoTextEvent(board()->loadedInitialOrders()[0], SelectedCategoryType::currentOrders));
    ASSERT_TRUE(spin([&] { return queued().size() == 4; }));

    std::vector<std::string> order;
    for (const QueuedRequest& request : queued()) {
        order.push_back(request.endpoint().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ticket/mark-as-cooking", "ticket/revert-cooking", "ticket/edit-text",
                                               "ticket/edit-text"}));
    // The ticket had no note before the edit, so going back sends null, not an empty text.
    EXPECT_EQ(queued()[3].body(), QByteArrayLiteral("{\"ticket_id\":1,\"text\":null}"));
    EXPECT_TRUE(failures.empty());
}

TEST_F(OrderBlocWritesTest, WhileTheQueueHoldsANewActionGoesBehindItWithoutAnOnlineCall) {
    loadBoard({ticket(1)});
    // Put into the queue directly and dated a minute earlier, while the server is reachable. The
    // waiting request alone, and not a lost connection, is what sends the next action to the
    // queue.
    ASSERT_TRUE(runTask(
        queue.enqueue(QueuedRequest(QStringLiteral("ticket/mark-as-cooking"), QByteArrayLiteral("{\"ticket_id_\":[1]}"),
                                    QStringLiteral("Mark cook #1"), kBoardNow.addSecs(-60)))));
    add(OrderMarkReadyOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    // Calling the server now would let ready arrive before the cook that still waits, and the late
    // cook would then set the ticket back.
    EXPECT_TRUE(orderFakes[1]->calls.empty());
    ASSERT_EQ(queued().size(), 2);
    EXPECT_EQ(queued()[1].endpoint(), QStringLiteral("ticket/mark-as-ready"));
}

TEST_F(OrderBlocWritesTest, AServerRefusalQueuesNothingAndATicketGoneFromTheBoardIsRefused) {
    loadBoard({ticket(1)});
    // The server answered, even if with an error, so sending the same request later is no remedy:
    // the cook gets the text and the queue stays empty.
    orderFakes[2]->failure = Failure::server(QStringLiteral("boom"), 500);
    add(OrderMarkDoneOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    EXPECT_TRUE(queued().isEmpty());

    goOffline();
    // Ticket 3 is not on the board, so there is nothing to predict the change on. The action is
    // reported as failed, and no request is queued for it.
    add(OrderMarkDoneOrderEvent(ticket(3), SelectedCategoryType::currentOrders, recordFailure()));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(failures, (std::vector<std::string>{"Failed to mark done order #1. Please try again.",
                                                  "Failed to mark done order #3. Please try again."}));
    EXPECT_EQ(currentIds(), (std::vector<qint64>{1}));
}

TEST_F(OrderBlocWritesTest, AnAnswerArrivingWhileTheBoardReloadsIsDroppedAndTheQueueKeepsWhatItHad) {
    loadBoard({ticket(1)});
    goOffline();
    add(OrderMarkCookOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    ASSERT_EQ(queued().size(), 1);
    connectivity.serverReachable().set(true);
    sender->gate.reset();

    TicketFake& ready = *orderFakes[1];
    // Online again but the queue still holds: queued behind, no online call.
    add(OrderMarkReadyOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    EXPECT_EQ(queued().size(), 2);
    EXPECT_TRUE(ready.calls.empty());

    // A non-silent fetch puts the board into loading while a group action waits.
    for (FakeListFetch* fetch : {current.get(), hold.get(), recent.get()}) {
        // Keeps all three lists from arriving, so the board stays in loading for as long as the
        // test needs.
        fetch->waiting = true;
    }
    queue.activate(std::nullopt);  // nothing active: the action goes online
    GroupFake& groupDone = *groupFakes[2];
    groupDone.waiting = true;
    // This failure would normally be reported through the callback. That the failures stay empty
    // shows that the late answer is dropped and not merely that it went well.
    groupDone.failure = Failure::server(QStringLiteral("late"), 500);
    OrderGroupEntity group;
    group.bistroGroupId = 9;
    group.code = QStringLiteral("B9");
    add(OrderMarkDoneBistroGroupEvent(group, SelectedCategoryType::currentOrders, recordFailure()));
    add(OrderInitialFetchEvent::loadingFetch());
    // Checked before the gate opens: without it the test could pass with the answer arriving on a
    // shown board.
    ASSERT_TRUE(std::holds_alternative<OrderLoading>(bloc->state()));
    groupDone.gate.open();
    processPostedEvents();
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(std::holds_alternative<OrderLoading>(bloc->state()));
    // Reads the queue itself: with no scope active the two requests are not due for sending, yet
    // they must still be there.
    EXPECT_EQ(queue.items().size(), 2);
    // Lets the waiting fetches finish, so no handler is left suspended when the fixture closes the
    // board.
    for (FakeListFetch* fetch : {current.get(), hold.get(), recent.get()}) {
        fetch->gate.open();
    }
}

TEST_F(OrderBlocWritesTest, ATicketWithoutItsGroupObjectIsPlacedAloneOnlineAndOfflineAndTheQueueKeepsItsOrder) {
    OrderEntity noObject = inGroup(ticket(3), 9);
    // The id of group 9 stays on the ticket. Its neighbour, ticket 4, has the full object, which
    // makes it tempting to treat both as one group.
    noObject.edit().bistroGroup = std::nullopt;
    const OrderEntity member = inGroup(ticket(4), 9);
    loadBoard({ticket(1), member, noObject});

    // The server's answer names the group but brings no group object.
    OrderEntity done = preparedAt(noObject, minutesAgo(10));
    done.edit().status = OrderStatus::done;
    orderFakes[2]->answer = done;
    add(OrderMarkDoneOrderEvent(noObject, SelectedCategoryType::currentOrders, recordFailure()));
    EXPECT_EQ(currentIds(), (std::vector<qint64>{1, 4}));
    EXPECT_EQ(recentIds(), (std::vector<qint64>{3}));
    // Compares the whole ticket: the answer for ticket 3 says nothing about the group's status, so
    // ticket 4 must not be changed by a guess.
    EXPECT_EQ(board()->loadedInitialOrders()[1], member);

    // Another request waits: the revert is predicted and queued behind it.
    ASSERT_TRUE(runTask(
        queue.enqueue(QueuedRequest(QStringLiteral("ticket/mark-as-cooking"), QByteArrayLiteral("{\"ticket_id_\":[1]}"),
                                    QStringLiteral("Mark cook #1"), kBoardNow.addSecs(-60)))));
    // The finished ticket is now on recent, so the event says that it was tapped there, in both
    // the flag and the mode.
    add(OrderRevertMarkDoneOrderEvent(done, StageTabFlag::fromRecentTab, SelectedCategoryType::recentOrders,
                                      recordFailure()));
    // Index 7 is revertMarkDone. The server is reachable, but the waiting request forces the
    // revert into the queue.
    EXPECT_TRUE(orderFakes[7]->calls.empty());
    ASSERT_EQ(queued().size(), 2);
    EXPECT_EQ(queued()[0].label(), QStringLiteral("Mark cook #1"));
    EXPECT_EQ(queued()[1].endpoint(), QStringLiteral("ticket/revert-done"));
    EXPECT_EQ(currentIds(), (std::vector<qint64>{1, 4, 3}));
    EXPECT_TRUE(recentIds().empty());
    EXPECT_TRUE(holdIds().empty());
    EXPECT_TRUE(failures.empty());
}

// Taps on the lines of one ticket, each made before the queue has stored the one before:
// every one of them must show on the board once stored, whichever finishes first.
struct TapsCase {
    const char* name;
    // How many of the five prepared taps are made, from the first on. Lines that were not tapped
    // must stay notdone.
    int taps;
    // Where the queue keeps its requests: a store that answers only when the test says, or
    // real box storage on SQLite.
    bool onDisk;
    // Online, every call fails together with a network error, instead of being offline.
    bool onlineFailing;
};

class QueuedTapsTest : public OrderBlocWritesTest, public testing::WithParamInterface<TapsCase> {};

TEST_P(QueuedTapsTest, EveryTapShowsWhenTheyAreTappedFasterThanTheQueueStoresThem) {
    const TapsCase& c = GetParam();
    // Five lines so that each tap has its own. Every event carries this same ticket with all lines
    // notdone, so a prediction that put the carried ticket on the board whole would wipe out the
    // taps before it.
    const OrderEntity five = ticket(1, OrderStatus::process, {line(11), line(12), line(13), line(14), line(15)});
    if (c.onDisk) {
        useDiskQueue();
    }
    loadBoard({five, ticket(2)});
    if (c.onlineFailing) {
        // The fakes for cook, ready, done and hold on a line. The first serves two of the five
        // taps, so its gate may hold two calls at once.
        for (TicketFake* fake : {itemFakes[0].get(), itemFakes[1].get(), itemFakes[2].get(), itemFakes[3].get()}) {
            fake->waiting = true;
            fake->failure = Failure::network(QStringLiteral("no answer"));
        }
    } else {
        goOffline();
    }
    // The fake store is held back in the cases that use it. On SQLite the delay is the real one of
    // the storage.
    store->waiting = !c.onDisk;

    // Each tap carries the ticket as the card showed it: before any of them was applied.
    const auto mode = SelectedCategoryType::currentOrders;
    // Points into the ticket's own list. It stays valid because the ticket is const and lives
    // until the end of the test.
    const OrderItemEntity* lines = five->orderItems.constData();
    // Each tap is kept as a function so that the loop can make the first two or all five without
    // handling events in between. They use bloc->add directly for that reason.
    const std::vector<std::function<void()>> taps = {
        [&] { bloc->add(OrderMarkCookOrderItemEvent(lines[0], mode, five, recordFailure())); },
        [&] { bloc->add(OrderMarkReadyOrderItemEvent(lines[1], mode, five, recordFailure())); },
        [&] { bloc->add(OrderMarkCookOrderItemEvent(lines[2], mode, five, recordFailure())); },
        [&] { bloc->add(OrderMarkDoneOrderItemEvent(lines[3], five, mode, recordFailure())); },
        [&] { bloc->add(OrderMarkHoldOrderItemEvent(lines[4], five, mode, recordFailure())); },
    };
    // The status expected for each line, at the same index as its tap.
    const std::vector<OrderItemStatus> after = {OrderItemStatus::cook, OrderItemStatus::ready, OrderItemStatus::cook,
                                                OrderItemStatus::done, OrderItemStatus::hold};
    for (int i = 0; i < c.taps; ++i) {
        taps[static_cast<std::size_t>(i)]();
        if (c.onlineFailing) {
            // Each call under way before the next tap; the gates hold them all.
            processPostedEvents();
            // Gives each call a start time of its own, 250 ms apart, so the order of the taps can
            // be told even though the failures come in together.
            clock->advance(250);
        }
    }
    // Offline, every tap is handled before the first store's answer comes back.
    processPostedEvents();
    if (c.onlineFailing) {
        // The calls fail in another order than they were made.
        for (TicketFake* fake : {itemFakes[3].get(), itemFakes[0].get(), itemFakes[2].get(), itemFakes[1].get()}) {
            fake->gate.open();
        }
    }
    store->gate.open();
    // Waits for both counts. A request can be in the queue before the board shows it, and the
    // equal number of emissions means that each tap published exactly one board.
    ASSERT_TRUE(spin([&] { return queued().size() == c.taps && emissions == c.taps; }));

    const OrderEntity shown = board()->loadedInitialOrders().first();
    ASSERT_EQ(shown->id, 1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("line " + std::to_string(11 + i));
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(shown->orderItems[i].status, i < c.taps ? after[at] : OrderItemStatus::notdone);
    }
    const std::vector<std::string> endpoints = {"ticket-item/mark-as-cooking", "ticket-item/mark-as-ready",
                                                "ticket-item/mark-as-cooking", "ticket-item/mark-as-done",
                                                "ticket-item/mark-as-hold"};
    // The queue has to follow the taps, not the failures. With five taps, the hold call is
    // released first and must still be the fifth request.
    for (int i = 0; i < c.taps; ++i) {
        EXPECT_EQ(queued()[i].endpoint().toStdString(), endpoints[static_cast<std::size_t>(i)]);
        EXPECT_EQ(queued()[i].body(), QStringLiteral("{\"ticket_item_id_\":[%1]}").arg(11 + i).toUtf8());
    }
    EXPECT_TRUE(failures.empty());
}

// Each row gives the number of taps, whether the store is on disk and whether the calls fail
// online. The lambda puts the row's name into the test's name; it must consist of letters and
// digits, as GoogleTest demands of parameter names.
INSTANTIATE_TEST_SUITE_P(Taps, QueuedTapsTest,
                         testing::Values(TapsCase{"TwoOnASlowStore", 2, false, false},
                                         TapsCase{"FiveOnASlowStore", 5, false, false},
                                         TapsCase{"TwoOnSqlite", 2, true, false},
                                         TapsCase{"FiveOnSqlite", 5, true, false},
                                         TapsCase{"TwoFailingOnlineTogether", 2, false, true},
                                         TapsCase{"FiveFailingOnlineTogether", 5, false, true}),
                         [](const testing::TestParamInfo<TapsCase>& info) { return std::string(info.param.name); });

// The session ends while a change still waits: the change stays on the disk, another user's
// session leaves it alone, and the next sign-in of the same user at the same branch, after
// a restart, has it waiting again.
TEST_F(OrderBlocWritesTest, AChangeQueuedWhenTheSessionEndsWaitsOnDiskForTheNextSignInOfItsBranch) {
    useDiskQueue();
    loadBoard({ticket(1)});
    goOffline();
    add(OrderMarkCookOrderEvent(ticket(1), SelectedCategoryType::currentOrders, recordFailure()));
    // The request must be saved, not just queued, before the session ends. Otherwise the second
    // half would test a change that had not reached the disk.
    ASSERT_TRUE(spin([&] { return queued().size() == 1 && boardQueue()->savedCount() == 1; }));
    // The request belongs to a user at a branch, here written in lower case. This scope decides
    // below who gets it back.
    EXPECT_EQ(queued()[0].scope(), QStringLiteral("anna@3"));

    session->set(UserInformationNotDefinedState{});
    processPostedEvents();
    EXPECT_TRUE(std::holds_alternative<OrderLoading>(bloc->state()));
    // The request is still held, but the pending count below is zero, since no session is there to
    // send it for.
    EXPECT_EQ(queued().size(), 1);
    EXPECT_EQ(boardQueue()->pendingCount(), 0);
    // A second user signs in at the same queue. The pending count stays zero, so the change would
    // not go out under the wrong name.
    session->set(signedInSession(QStringLiteral("Ben")));
    processPostedEvents();
    EXPECT_EQ(boardQueue()->pendingCount(), 0);

    // The process ends and starts again on the same files.
    bloc->close();
    processPostedEvents();
    // The old bloc must be gone before the queue is replaced, as it works with the queue that
    // useDiskQueue() is about to exchange.
    bloc.reset();
    useDiskQueue();
    // Reads the saved requests back. The new queue starts out empty in memory, so the one found
    // below can only have come from storage.
    runTask(otherQueue->init());
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].endpoint(), QStringLiteral("ticket/mark-as-cooking"));
    // The name is given with spaces and in capitals, and must still lead to the scope "anna@3":
    // neither the case nor the blanks around a name make another user.
    session->set(signedInSession(QStringLiteral(" ANNA "), QStringLiteral("3")));
    loadBoard({ticket(1)});
    EXPECT_EQ(boardQueue()->pendingCount(), 1);
    // A waiting request of this scope makes the queue hold, so new actions line up behind it as
    // they did before the restart.
    EXPECT_TRUE(boardQueue()->shouldHold());
}

// ---- Pick-up, notes, tables -----------------------------------------------------------

TEST_F(OrderBlocWritesTest, ANoteEditedAndUndoneOfflineQueuesTheEditAndItsWayBack) {
    OrderEntity noted = ticket(1);
    // Starts with a note in place, so the undo has a text to go back to. The test with the clock
    // steps covers the ticket without one, where null is sent.
    noted.edit().note = QStringLiteral("no salt");
    loadBoard({noted});
    goOffline();

    add(OrderEditTextEvent(noted, QStringLiteral("extra salt"), SelectedCategoryType::currentOrders));
    ASSERT_TRUE(spin([&] { return board()->loadedInitialOrders()[0]->note == QStringLiteral("extra salt"); }));
    const QString key = OrderNoteHistory::orderKey(1);
    // The history is stored apart from the board, so the new note can be on show before the old
    // one is remembered. An undo made in that gap would find nothing. A failed read counts as not
    // found, and the wait goes on.
    ASSERT_TRUE(spin([&] { return runTask(OrderNoteHistory::recall(key)).value_or(OrderNoteRecall{}).found; }));

    add(OrderUndoTextEvent(board()->loadedInitialOrders()[0], SelectedCategoryType::currentOrders));
    ASSERT_TRUE(spin([&] { return board()->loadedInitialOrders()[0]->note == QStringLiteral("no salt"); }));
    // One step is all there is: once used, the remembered note is gone, which the last part of the
    // test relies on.
    ASSERT_TRUE(spin([&] { return !runTask(OrderNoteHistory::recall(key)).value_or(OrderNoteRecall{}).found; }));
    // The undo does not take the waiting edit out of the queue. Both go to the server in turn, and
    // the second restores the old text.
    ASSERT_EQ(queued().size(), 2);
    EXPECT_EQ(queued()[0].body(), QByteArrayLiteral("{\"ticket_id\":1,\"text\":\"extra salt\"}"));
    EXPECT_EQ(queued()[1].body(), QByteArrayLiteral("{\"ticket_id\":1,\"text\":\"no salt\"}"));
    EXPECT_TRUE(editText->calls.empty());
    EXPECT_TRUE(undoText->calls.empty());

    // Nothing remembered any more: the undo queues nothing and shows the board again.
    emissions = 0;
    add(OrderUndoTextEvent(board()->loadedInitialOrders()[0], SelectedCategoryType::currentOrders));
    // The emission is the sign that the undo has been handled. Without waiting for it, the
    // unchanged queue size below could be read too early and prove nothing.
    ASSERT_TRUE(spin([&] { return emissions == 1; }));
    EXPECT_EQ(queued().size(), 2);
}

TEST_F(OrderBlocWritesTest, ItemNotesWithOneFailingAreAppliedOnceThenReportedOnce) {
    OrderEntity three = ticket(1, OrderStatus::process, {line(10), line(11), line(12)});
    loadBoard({three});
    OrderEntity answered = three;
    // The answer has just the first line changed, so the board shows note "a" only if a successful
    // answer was applied.
    answered.edit().orderItems[0].note = QStringLiteral("a");
    itemEditText->answer = answered;
    itemEditText->failure = Failure::server(QStringLiteral("nope"), 500);
    // The middle one of three calls fails. Three recorded calls then prove that a failure does not
    // stop the lines after it.
    itemEditText->failOnCall = 2;

    add(OrderItemsEditTextEvent(
        {{line(10), QStringLiteral("a")}, {line(11), QStringLiteral("b")}, {line(12), QStringLiteral("c")}},
        SelectedCategoryType::currentOrders, recordFailure()));
    ASSERT_TRUE(spin([&] { return !failures.empty(); }));
    EXPECT_EQ(itemEditText->calls.size(), 3u);
    // Two calls succeed, yet one board is published: the answers are gathered and shown together.
    EXPECT_EQ(emissions, 1);
    EXPECT_EQ(board()->loadedInitialOrders()[0]->orderItems[0].note, QStringLiteral("a"));
    EXPECT_EQ(failures, std::vector<std::string>{"Failed to edit text for some items."});
}

// The line-note handlers act only on a shown board, as every other write does: after the
// session has ended nothing reaches the server, nothing is queued and nothing is reported,
// online or offline.
TEST_F(OrderBlocWritesTest, LineNotesWithoutAShownBoardSendQueueAndReportNothing) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        const OrderEntity noted = ticket(1, OrderStatus::process, {line(10)});
        // Signs in again each round, as the round before ended with the session closed.
        session->set(signedInSession());
        loadBoard({noted});
        if (offline) {
            goOffline();
        }
        // The board was loaded first and is then taken away by the end of the session, so the
        // handlers meet a bloc that had tickets a moment ago.
        session->set(UserInformationNotDefinedState{});
        processPostedEvents();
        ASSERT_TRUE(std::holds_alternative<OrderLoading>(bloc->state()));

        add(OrderItemsEditTextEvent({{line(10), QStringLiteral("crispy")}}, SelectedCategoryType::currentOrders,
                                    recordFailure()));
        // The undo gets the same check as the edit, since it reaches the server through a
        // different use case.
        add(OrderItemsUndoTextEvent({{line(10), noted}}, SelectedCategoryType::currentOrders, recordFailure()));
        processPostedEvents();
        EXPECT_TRUE(itemEditText->calls.empty());
        EXPECT_TRUE(itemUndoText->calls.empty());
        EXPECT_TRUE(queued().isEmpty());
        EXPECT_TRUE(failures.empty());
        EXPECT_TRUE(snackbars.empty());
        // Each round needs a bloc of its own. This one is closed and its last events are run
        // before it is destroyed, and the server is made reachable again for what follows.
        bloc->close();
        processPostedEvents();
        bloc.reset();
        connectivity.serverReachable().set(true);
    }
}

TEST_F(OrderBlocWritesTest, APickUpRefusedWithTheServersOwnWordsShowsThem) {
    loadBoard({ticket(1)});
    // The words come with blanks and a line break around them and must be shown trimmed.
    pickUpFakes[1]->failure = Failure::apiMessage(QStringLiteral("  Already collected \n"), 422);
    add(OrderMarkPickUpStageEvent(ticket(1), PickUpStage::ready, SelectedCategoryType::currentOrders, recordFailure()));
    // Nothing but blanks counts as no words at all, so the fixed text with the stage and the order
    // number takes their place.
    pickUpFakes[2]->failure = Failure::apiMessage(QStringLiteral("   "), 422);
    add(OrderMarkPickUpStageEvent(ticket(1), PickUpStage::closed, SelectedCategoryType::currentOrders,
                                  recordFailure()));
    EXPECT_EQ(snackbars,
              (std::vector<std::string>{"Already collected", "Failed to mark closed for order #1. Please try again."}));
    // Pick-up failures go to the board's own snackbar, although the event was given a callback.
    EXPECT_TRUE(failures.empty());
}

TEST_F(OrderBlocWritesTest, ATableUnknownToTheSessionIsPredictedAsAPlaceholderInItsArea) {
    UserInformationDefinedState signedIn = signedInSession();
    AreaEntity terrace;
    // The session holds the area's id as text while the event below carries the number 4, so
    // finding the name "Terrace" depends on matching the two forms.
    terrace.id = QStringLiteral("4");
    terrace.name = QStringLiteral("Terrace");
    signedIn.areas = {terrace};
    // The session is set before the board is loaded and while still online; no table is added to
    // it, which leaves table 12 unknown.
    session->set(signedIn);
    loadBoard({ticket(1)});
    goOffline();
    bool succeeded = false;

    add(OrderChangeTableEvent(ticket(1), 12, 4, SelectedCategoryType::currentOrders, recordFailure(),
                              [&] { succeeded = true; }));
    // The success callback runs although nothing has reached the server: a change that is queued
    // counts as done for the caller.
    EXPECT_TRUE(succeeded);
    const OrderEntity moved = board()->loadedInitialOrders()[0];
    ASSERT_TRUE(moved->table);
    // The name is made from the id alone. The same placeholder also appears in the label of the
    // queued request, where a cook would read it.
    EXPECT_EQ(moved->table->name, QStringLiteral("Table 12"));
    EXPECT_EQ(moved->table->areaName, QStringLiteral("Terrace"));
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].body(), QByteArrayLiteral("{\"ticket_id\":1,\"fk_table\":12,\"fk_area\":4}"));
    EXPECT_EQ(queued()[0].label(), QStringLiteral("Change table #1 → Table 12"));
}

TEST_F(OrderBlocWritesTest, ATableChangeStillWaitingWhenTheSessionEndsCallsNeitherCallback) {
    loadBoard({ticket(1)});
    // Keeps the call open, so that the session can end between the request and its answer.
    changeTable->waiting = true;
    bool called = false;
    // Both callbacks set the same flag: after the session has ended neither may run, and it does
    // not matter here which one would have.
    add(OrderChangeTableEvent(
        ticket(1), 12, std::nullopt, SelectedCategoryType::currentOrders, [&](const QString&) { called = true; },
        [&] { called = true; }));
    session->set(UserInformationNotDefinedState{});
    processPostedEvents();
    // The answer arrives when there is no longer a shown board to apply it to, so it is dropped
    // without a word to the caller.
    changeTable->gate.open();
    processPostedEvents();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kds::test
