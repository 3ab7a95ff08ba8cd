// The board's state machine on fake time: its states and events, following the session,
// the first fetch and its fallbacks, the retry ladder, the periodic refetch, coalesced and
// overtaken fetches, the offline queue's precedence, mode changes, socket intake and the
// new-ticket tone, and the selection kept in step. The board's fixture is BoardFixture.

#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_board_adapter.h"

#include "support/board_test_support.h"
#include "support/printers.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kds::test {
namespace {

using Fetch = OrderInitialFetchEvent;

// Fills the three fake lists before a test makes its bloc. Ticket 2 (5 minutes old) is listed
// ahead of ticket 1 (20 minutes old), so a board sorted by preparing time reads 1, 2 and one left
// in the server's order reads 2, 1.
class OrderBlocTest : public BoardFixture {
protected:
    OrderBlocTest() {
        current->tickets = {preparedAt(ticket(2), minutesAgo(5)), preparedAt(ticket(1), minutesAgo(20))};
        hold->tickets = {ticket(3, OrderStatus::hold)};
        recent->tickets = {ticket(4, OrderStatus::done, {line(40, OrderItemStatus::done)})};
    }
};

// ---- States and events ----------------------------------------------------------------

TEST(OrderStateTest, EveryBuildIsItsOwnBoard) {
    // Equality goes by build, not by content: two boards made from the same tickets and time
    // differ, while a copy equals its source. Tests below compare serial() to tell "the same
    // board" from "an equal one".
    const OrderLoaded a = OrderLoaded::fresh({ticket(1)}, {}, {}, kBoardNow);
    const OrderLoaded b = OrderLoaded::fresh({ticket(1)}, {}, {}, kBoardNow);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, OrderLoaded(a));
    EXPECT_EQ(OrderState(OrderLoading{}), OrderState(OrderLoading{}));
    EXPECT_EQ(a.selectedPrinterGroup()->name, QStringLiteral("ALL"));
    EXPECT_EQ(a.selectedCategoryKds()->name, QStringLiteral("ALL"));
    EXPECT_EQ(a.selectedCategoryKds()->id, QString());
    EXPECT_FALSE(a.selectedCategoryKds()->parentId);

    // The two filters are left out on purpose: copyWith must carry them over as absent, not fall
    // back to the "ALL" that fresh() chooses. The constructor's last list is the held one, ticket
    // 3, as the expectations on `replaced` show.
    const OrderLoaded moved(SelectedCategoryType::hold, std::nullopt, std::nullopt, {ticket(1)}, {ticket(2)},
                            {ticket(3)}, kBoardNow);
    const OrderLoaded copy = moved.copyWith(kBoardNow.addSecs(1));
    EXPECT_NE(copy, moved);
    EXPECT_EQ(copy.categoryType(), SelectedCategoryType::hold);
    EXPECT_FALSE(copy.selectedPrinterGroup());
    EXPECT_EQ(copy.loadedInitialOrders(), moved.loadedInitialOrders());
    EXPECT_EQ(copy.loadedInitialRecentOrders(), moved.loadedInitialRecentOrders());
    EXPECT_EQ(copy.loadedInitialHoldOrders(), moved.loadedInitialHoldOrders());
    EXPECT_EQ(copy.builtAt(), kBoardNow.addSecs(1));

    // An empty list and a missing one mean different things: the empty first list clears the
    // current orders, the nullopt keeps the held ticket 3, and the last argument replaces the
    // recent orders with ticket 5.
    const OrderLoaded replaced =
        moved.copyWith(kBoardNow, QList<OrderEntity>{}, std::nullopt, QList<OrderEntity>{ticket(5)});
    EXPECT_EQ(idsOf(replaced.loadedInitialOrders()), (std::vector<qint64>{}));
    EXPECT_EQ(idsOf(replaced.loadedInitialHoldOrders()), (std::vector<qint64>{3}));
    EXPECT_EQ(idsOf(replaced.loadedInitialRecentOrders()), (std::vector<qint64>{5}));
}

TEST(OrderEventTest, StageEventsCarryTheirTabFlagOnlyWhereTheyHaveOne) {
    // One flag argument feeds both booleans, so an event built with fromHoldTab must leave
    // isFromRecentTab false, and the other way round below.
    const OrderRevertMarkHoldOrderEvent revertHold(ticket(1), StageTabFlag::fromHoldTab, SelectedCategoryType::hold,
                                                   {});
    EXPECT_TRUE(revertHold.isFromHoldTab);
    EXPECT_FALSE(revertHold.isFromRecentTab);
    const OrderRevertMarkDoneOrderItemEvent revertDone(line(1), ticket(1), StageTabFlag::fromRecentTab,
                                                       SelectedCategoryType::recentOrders, {});
    EXPECT_TRUE(revertDone.isFromRecentTab);
    EXPECT_FALSE(revertDone.isFromHoldTab);
    // This event takes no flag in its constructor, yet both booleans can still be read and are
    // false, so code handling stage events needs no special case for it.
    const OrderMarkCookOrderItemEvent cook(line(1), SelectedCategoryType::currentOrders, ticket(1), {});
    EXPECT_FALSE(cook.isFromHoldTab || cook.isFromRecentTab);
    const OrderMarkReadyBistroGroupEvent ready(OrderGroupEntity{}, {});
    EXPECT_FALSE(ready.categoryType);
    const OrderMarkHoldBistroGroupEvent held(OrderGroupEntity{}, SelectedCategoryType::currentOrders, {});
    EXPECT_EQ(held.categoryType, SelectedCategoryType::currentOrders);
    // Checked while compiling: the action is a constant of the event's type, and events for
    // different actions are distinct types. If two shared one type, picking an alternative out of
    // a variant by type would no longer compile.
    static_assert(OrderRevertMarkVoidNoticedOrderItemsEvent::action == StageAction::revertMarkVoidNoticed);
    static_assert(!std::is_same_v<OrderMarkCookOrderEvent, OrderMarkReadyOrderEvent>);
}

// No fetch has run, so the bloc is still loading. The action has no board to work on but must
// clear the selection all the same, as must the mode change at the end; only the push in between
// leaves it alone.
TEST_F(OrderBlocTest, EveryActionButPushedTicketsClearsTheSelectionEvenWithoutABoard) {
    makeBloc();
    selection->select(OrderSelectionType::order, std::nullopt, ticket(1));
    bloc->add(OrderMarkDoneOrderEvent(ticket(1), SelectedCategoryType::currentOrders, {}));
    processPostedEvents();
    EXPECT_TRUE(selection->state().isEmpty());

    selection->select(OrderSelectionType::order, std::nullopt, ticket(1));
    push({ticket(7)});
    EXPECT_FALSE(selection->state().isEmpty());

    bloc->add(OrderOnChangedCategoryTypeEvent(SelectedCategoryType::hold, SelectedCategoryType::currentOrders,
                                              std::nullopt, std::nullopt));
    processPostedEvents();
    EXPECT_TRUE(selection->state().isEmpty());
}

// A collaborator left out is refused, never quietly the process's own.
TEST_F(OrderBlocTest, EveryCollaboratorIsRequired) {
    const std::vector<std::pair<const char*, std::function<void(OrderBlocDependencies&)>>> leftOut = {
        {"selection", [](OrderBlocDependencies& d) { d.selection = nullptr; }},
        {"session", [](OrderBlocDependencies& d) { d.userInformation = nullptr; }},
        {"category", [](OrderBlocDependencies& d) { d.selectedCategoryKds = nullptr; }},
        {"queue", [](OrderBlocDependencies& d) { d.queue = nullptr; }},
        {"connectivity", [](OrderBlocDependencies& d) { d.connectivity = nullptr; }},
        {"audio", [](OrderBlocDependencies& d) { d.audio = nullptr; }},
        {"scheduler", [](OrderBlocDependencies& d) { d.scheduler = nullptr; }},
        {"clock", [](OrderBlocDependencies& d) { d.clock = nullptr; }},
    };
    for (const auto& [name, leaveOut] : leftOut) {
        SCOPED_TRACE(name);
        // Taken afresh on every pass, so exactly one collaborator is missing at a time and a
        // refusal can only be due to the one named in the trace.
        OrderBlocDependencies missing = dependencies();
        leaveOut(missing);
        EXPECT_THROW(OrderBloc{std::move(missing)}, std::invalid_argument);
    }
    // A refused bloc must leave nothing behind: had it opened the queue's scope before checking
    // its collaborators, the queue would stay in the session's name with no bloc to close it.
    EXPECT_EQ(queue.activeScope(), std::nullopt);
}

// ---- Session ----------------------------------------------------------------------------

TEST_F(OrderBlocTest, FollowsTheSessionIntoTheQueueAndOutToLoading) {
    loadBoard();
    EXPECT_EQ(queue.activeScope(), QStringLiteral("anna@3"));
    ASSERT_TRUE(bloc->isPeriodicRefetchScheduled());
    failFetches();
    // Loading the board armed the periodic refetch, and this failing silent fetch adds a retry, so
    // both timers are running when the session ends.
    fetch(Fetch::silentRefetch());
    ASSERT_TRUE(bloc->isRetryScheduled());

    session->set(UserInformationNotDefinedState{});
    processPostedEvents();
    EXPECT_EQ(queue.activeScope(), std::nullopt);
    EXPECT_EQ(boardKindOf(bloc->state()), "loading");
    EXPECT_FALSE(bloc->isPeriodicRefetchScheduled());
    EXPECT_FALSE(bloc->isRetryScheduled());
    // Besides the two timers asked about by name, this catches any other one left on the
    // scheduler, which would fire into a signed-out board.
    EXPECT_EQ(scheduler->pendingCount(), 0);
}

// The selection belongs to the session: signing out or an expired session clears it, so
// that whoever signs in next at the branch, the same user included, starts with nothing
// selected. On a board reached by signing in and on one of a session restored at start, for
// a ticket, a multi-selection of two tickets' lines and a bistro group.
TEST_F(OrderBlocTest, TheEndOfTheSessionClearsTheSelection) {
    struct Case {
        const char* name;
        bool restored;
        UserInformationNotDefinedState end;
    };
    const Case cases[] = {
        {"signed in, then signed out", false, {}},
        {"signed in, then expired", false, {.isRefreshTokenExpired = true}},
        {"restored, then signed out", true, {}},
        {"restored, then expired", true, {.isRefreshTokenExpired = true}},
    };
    const OrderEntity first = ticket(1);
    const OrderEntity second = ticket(2);
    const OrderEntity grouped = inGroup(ticket(5), 50);
    const OrderEntity groupedToo = inGroup(ticket(6), 50);
    // Every ticket selected below is on the server's list. A board drops the selection of a ticket
    // it no longer lists, so a missing ticket would let this test pass for the wrong reason.
    current->tickets = {second, first, grouped, groupedToo};
    struct Selection {
        const char* name;
        std::function<void()> select;
    };
    const Selection selections[] = {
        {"a ticket", [&] { selection->select(OrderSelectionType::order, std::nullopt, first); }},
        {"two tickets' lines",
         [&] {
             selection->startMultiSelect(SelectedCategoryType::currentOrders, first->orderItems.first(), first);
             selection->toggleItemInMultiSelect(second->orderItems.first(), second);
             // A fatal failure inside a lambda only leaves the lambda, not the test. value_or
             // makes a missing selection count as 0 lines instead of dereferencing an empty
             // optional.
             ASSERT_EQ(selection->state().selectedOrderItems.value_or(QList<OrderItemPair>()).size(), 2);
         }},
        {"a bistro group",
         [&] {
             selection->select(OrderSelectionType::bistroGroup,
                               OrderGroupEntity{.bistroGroupId = 50, .orders = {grouped, groupedToo}});
         }},
    };
    for (const Case& c : cases) {
        for (const Selection& chosen : selections) {
            SCOPED_TRACE(std::string(c.name) + ", " + chosen.name);
            // The order against makeBloc() is the point: a restored session is there before the
            // bloc exists, while for a sign-in the bloc starts signed out and has to follow the
            // change.
            session->set(c.restored ? UserInformationState(signedInSession())
                                    : UserInformationState(UserInformationNotDefinedState{}));
            makeBloc();
            if (!c.restored) {
                session->set(signedInSession());
                processPostedEvents();
            }
            fetch(Fetch::loadingFetch());
            ASSERT_TRUE(board());
            chosen.select();
            ASSERT_FALSE(selection->state().isEmpty());

            // The selection must be gone at once, and still be gone after the same user has signed
            // in again and a new board lists the very tickets that were selected.
            session->set(c.end);
            processPostedEvents();
            EXPECT_TRUE(selection->state().isEmpty());
            session->set(signedInSession());
            processPostedEvents();
            fetch(Fetch::loadingFetch());
            ASSERT_TRUE(board());
            EXPECT_TRUE(selection->state().isEmpty());

            bloc->close();
            processPostedEvents();
            // The subscription listens to this bloc, so it is let go first; the next of the twelve
            // combinations then starts with a bloc of its own.
            subscription.reset();
            bloc.reset();
        }
    }
}

TEST_F(OrderBlocTest, ClosingStopsTimersAndStopsListening) {
    loadBoard();
    bloc->close();
    EXPECT_EQ(scheduler->pendingCount(), 0);
    // Three things that would wake an open bloc: a flushed queue asks for a fetch, a session's end
    // closes the queue's scope, and a full period brings the refetch. The fetch count of 1 from
    // loadBoard() and the unchanged scope show that none got through.
    queue.events().add(OfflineQueueFlushed{});
    session->set(UserInformationNotDefinedState{});
    advance(OrderBloc::kPeriodicRefetchMs);
    EXPECT_EQ(fetchCalls(), 1);
    EXPECT_EQ(queue.activeScope(), QStringLiteral("anna@3"));
}

// ---- The first fetch ------------------------------------------------------------------

TEST_F(OrderBlocTest, TheFirstFetchShowsTheBucketedSortedBoardAndArmsTheRefetch) {
    current->tickets.append(ticket(5, OrderStatus::hold));  // its status, not its list, decides
    hold->tickets.append(ticket(2, OrderStatus::hold));     // a second copy of 2: the first wins
    makeBloc();
    fetch(Fetch::loadingFetch());

    // The loading state was the initial one, so only the board is published.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"loaded"}));
    ASSERT_TRUE(board());
    // Ticket 1 is 20 minutes old and ticket 2 only 5, so the older comes first. Ticket 2 keeps its
    // place here because its copy in the current list is met before the held one, which is
    // dropped.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{5, 3}));
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{4}));
    EXPECT_EQ(board()->categoryType(), SelectedCategoryType::currentOrders);
    EXPECT_EQ(board()->builtAt(), kBoardNow.toLocal());
    // The next timer due is the periodic refetch and not a retry, and the counts below show that
    // each of the three lists was asked for once.
    EXPECT_EQ(scheduler->msUntilNext(), OrderBloc::kPeriodicRefetchMs);
    EXPECT_EQ(fetchCalls(), 1);
    EXPECT_EQ(hold->calls, 1);
    EXPECT_EQ(recent->calls, 1);
}

// The display sorts a fetched board into its lists on a worker: the board is the one sorted on
// the bloc's thread, and a push that came while the worker sorted is on it.
TEST_F(OrderBlocTest, AFetchedBoardSortedOnAWorkerIsTheSameBoard) {
    current->tickets.append(ticket(5, OrderStatus::hold));
    hold->tickets.append(ticket(2, OrderStatus::hold));
    QThreadPool pool;
    listsPool = &pool;
    makeBloc();
    // Holds the answers back until answerFetches(), so the moment between asking and receiving can
    // be tested.
    waitFetches(true);
    fetch(Fetch::loadingFetch());
    answerFetches();
    // The answers have arrived, but the sorted lists still have to come back from the worker to
    // this thread, so nothing is shown yet. The push below falls into exactly this gap.
    EXPECT_FALSE(board());
    push({preparedAt(ticket(7), minutesAgo(1))});
    // The worker runs in real time, which the fake scheduler cannot advance. qWaitFor keeps this
    // thread's events running so the result can be delivered, and gives up after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return board().has_value(); }, 10'000));

    EXPECT_EQ(kinds(), (std::vector<std::string>{"loaded"}));
    // Ticket 7 was prepared one minute ago and so sorts behind 1 (20 minutes) and 2 (5 minutes):
    // the push was merged into the sorted board instead of being lost or overwritten by it.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 2, 7}));
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{5, 3}));
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{4}));
    EXPECT_EQ(scheduler->msUntilNext(), OrderBloc::kPeriodicRefetchMs);
}

TEST_F(OrderBlocTest, WithoutInternetTheFirstFetchShowsTheSavedBoardAsItWasSaved) {
    connectivity.internet().set(false);
    saved.board = SavedBoard{{ticket(2), ticket(1)}, {ticket(3, OrderStatus::hold)}, {}};
    makeBloc();
    fetch(Fetch::loadingFetch());

    ASSERT_TRUE(board());
    // The saved order 2, 1 is kept. The server's lists hold these tickets too, so the fetch count
    // of 0 is what proves that the board came from storage.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3}));
    EXPECT_EQ(fetchCalls(), 0);
    // A saved board counts as a shown one: the periodic refetch is armed as after a fetch, so the
    // board is brought up to date once the internet is back.
    EXPECT_EQ(scheduler->msUntilNext(), OrderBloc::kPeriodicRefetchMs);
}

TEST_F(OrderBlocTest, WithoutInternetOrSavedBoardTheFirstFetchFailsAndRetries) {
    connectivity.internet().set(false);
    failFetches();
    saved.throws = true;  // an unreadable saved board counts as none
    makeBloc();
    fetch(Fetch::loadingFetch());

    ASSERT_TRUE(std::holds_alternative<OrderFailure>(bloc->state()));
    EXPECT_EQ(std::get<OrderFailure>(bloc->state()).failure(),
              Failure::server(QStringLiteral("Failed to fetch current and recent orders.")));
    // With no saved board to show, the fetch is tried even though the internet is reported down.
    // The saved board is read twice: once instead of the fetch, and once more after the fetch has
    // failed.
    EXPECT_EQ(fetchCalls(), 1);
    EXPECT_EQ(saved.reads, 2);
    EXPECT_TRUE(bloc->isRetryScheduled());
    EXPECT_FALSE(bloc->isPeriodicRefetchScheduled());
    EXPECT_EQ(scheduler->msUntilNext(), 3'000);

    // The retry without internet only schedules the next one.
    advance(3'000);
    EXPECT_EQ(fetchCalls(), 1);
    // The skipped attempt still climbs the ladder, from 3 to 5 seconds, although no fetch was
    // made.
    EXPECT_EQ(scheduler->msUntilNext(), 5'000);
}

TEST_F(OrderBlocTest, AFailedFetchIsRetriedOnTheLadderUntilItSucceeds) {
    makeBloc();
    failFetches();
    fetch(Fetch::loadingFetch());
    ASSERT_TRUE(std::holds_alternative<OrderFailure>(bloc->state()));

    // The waits grow from 3 to 5 to 10 to 30 seconds and then stay at 30; the repeated values make
    // sure that the last step neither grows nor runs off the end.
    for (const qint64 delay : {3'000, 5'000, 10'000, 30'000, 30'000, 30'000}) {
        ASSERT_EQ(scheduler->msUntilNext(), delay);
        const int before = fetchCalls();
        // Stopping one millisecond short and then taking the last one pins the retry to its exact
        // time, and the count to one fetch per step.
        advance(delay - 1);
        EXPECT_EQ(fetchCalls(), before);
        advance(1);
        EXPECT_EQ(fetchCalls(), before + 1);
    }
    current->failure.reset();
    // The failed loop left a 30-second retry pending; this one succeeds, and it must both show the
    // board and take the attempt count back to 0.
    advance(30'000);
    ASSERT_TRUE(board());
    EXPECT_EQ(bloc->retryAttempt(), 0);
    EXPECT_FALSE(bloc->isRetryScheduled());

    // The ladder starts again from the bottom after a success.
    failFetches();
    fetch(Fetch::silentRefetch());
    // A failing silent fetch leaves the shown board in place and still schedules a retry, on the
    // first step of the ladder.
    EXPECT_TRUE(board());
    EXPECT_EQ(scheduler->msUntilNext(), 3'000);
}

TEST_F(OrderBlocTest, AFailedLoadCountsAFetchThatThrows) {
    makeBloc();
    // One of the three lists is enough to fail the load: the other two still answer, but a board
    // without its held orders must not be shown.
    hold->throws = true;
    fetch(Fetch::loadingFetch());
    EXPECT_TRUE(std::holds_alternative<OrderFailure>(bloc->state()));
    EXPECT_TRUE(bloc->isRetryScheduled());
}

TEST_F(OrderBlocTest, ANonSilentRefetchThatFailsPutsTheShownBoardBack) {
    loadBoard();
    const quint64 shown = board()->serial();
    failFetches();
    fetch(Fetch::loadingFetch());
    // Loading is published because the fetch was not silent, then the old board returns. The equal
    // serial below shows it is the very same build, not a new one with the same tickets.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"loading", "loaded"}));
    EXPECT_EQ(board()->serial(), shown);
    EXPECT_TRUE(bloc->isRetryScheduled());
}

// ---- Refetching a shown board -----------------------------------------------------------

TEST_F(OrderBlocTest, ThePeriodicRefetchEmitsOnlyChangesAndReArmsItself) {
    loadBoard();
    const quint64 shown = board()->serial();
    advance(OrderBloc::kPeriodicRefetchMs);
    EXPECT_EQ(fetchCalls(), 2);
    // The lists came back unchanged, so no listener is called and the serial stays, which spares
    // the views a rebuild for nothing.
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(board()->serial(), shown);
    EXPECT_EQ(scheduler->msUntilNext(), OrderBloc::kPeriodicRefetchMs);

    // A change is shown, in the mode the cook had chosen.
    bloc->add(OrderOnChangedCategoryTypeEvent(SelectedCategoryType::hold, SelectedCategoryType::currentOrders,
                                              std::nullopt, std::nullopt));
    processPostedEvents();
    hold->tickets.append(ticket(6, OrderStatus::hold));
    advance(OrderBloc::kPeriodicRefetchMs);
    // The load, the unchanged refetch and this one make three. An extra timer armed by the mode
    // change, or a period that was not re-armed, would give a different count.
    EXPECT_EQ(fetchCalls(), 3);
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3, 6}));
    EXPECT_EQ(board()->categoryType(), SelectedCategoryType::hold);
    EXPECT_EQ(scheduler->msUntilNext(), OrderBloc::kPeriodicRefetchMs);
}

TEST_F(OrderBlocTest, ANonSilentFetchOnAShownBoardFollowsTheConnection) {
    loadBoard();
    bloc->add(OrderOnChangedCategoryTypeEvent(SelectedCategoryType::hold, SelectedCategoryType::currentOrders,
                                              std::nullopt, std::nullopt));
    processPostedEvents();
    published.clear();

    // The internet is up but the server did not answer: refetched behind the board.
    connectivity.serverReachable().set(false);
    fetch(Fetch::loadingFetch());
    // No "loading" in between, and the hold mode chosen above survives. A board is published even
    // though the lists are unchanged, unlike after the periodic refetch.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(board()->categoryType(), SelectedCategoryType::hold);
    EXPECT_EQ(fetchCalls(), 2);

    // No internet at all: nothing.
    connectivity.internet().set(false);
    fetch(Fetch::loadingFetch());
    EXPECT_EQ(fetchCalls(), 2);

    // Back online, a refresh shows loading and returns to the current orders.
    connectivity.internet().set(true);
    connectivity.serverReachable().set(true);
    published.clear();
    fetch(Fetch::loadingFetch());
    EXPECT_EQ(kinds(), (std::vector<std::string>{"loading", "loaded"}));
    // Only this full refresh drops the cook's choice: the mode goes back to the current orders and
    // the station filter to "ALL", while the fetch behind the board kept the mode.
    EXPECT_EQ(board()->categoryType(), SelectedCategoryType::currentOrders);
    EXPECT_EQ(board()->selectedCategoryKds()->name, QStringLiteral("ALL"));
}

TEST_F(OrderBlocTest, SilentFetchesAskedForWhileOneRunsGiveOneMoreAfterIt) {
    loadBoard();
    waitFetches(true);
    fetch(Fetch::silentRefetch());
    ASSERT_TRUE(bloc->isFetching());
    fetch(Fetch::silentRefetch());
    fetch(Fetch::silentRefetch());
    fetch(Fetch::silentRefetch());
    // The load and the one running fetch make two. The three later requests start nothing;
    // together they leave a single pending refetch behind.
    EXPECT_EQ(fetchCalls(), 2);
    EXPECT_TRUE(bloc->hasPendingRefetch());

    hold->tickets.append(ticket(6, OrderStatus::hold));
    // Switched off before the answers are let go, so that the extra fetch, which starts as soon as
    // the first one ends, is answered straight away instead of hanging.
    waitFetches(false);
    answerFetches();
    EXPECT_EQ(fetchCalls(), 3);
    EXPECT_FALSE(bloc->hasPendingRefetch());
    EXPECT_FALSE(bloc->isFetching());
    // The first answer was shown; the extra fetch found the same lists.
    EXPECT_EQ(published.size(), 2u);
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3, 6}));
}

TEST_F(OrderBlocTest, SilentFetchesWithoutInternetRetryOnlyWithoutABoard) {
    loadBoard();
    connectivity.internet().set(false);
    fetch(Fetch::silentRefetch());
    // The one call is the one from loadBoard(). With a board on screen no retry is needed either,
    // since the fetch was skipped and did not fail.
    EXPECT_EQ(fetchCalls(), 1);
    EXPECT_FALSE(bloc->isRetryScheduled());
}

TEST_F(OrderBlocTest, AFetchOvertakenByARestoredBoardOrTheSessionsEndChangesNothing) {
    loadBoard();
    waitFetches(true);
    fetch(Fetch::silentRefetch());
    // The restored board arrives while the fetch is still waiting for its answers. It gives up
    // that fetch at once, so isFetching() is false before any answer is in.
    bloc->add(OrderRestoreBoardEvent({ticket(9)}, {}, {}));
    processPostedEvents();
    const quint64 restored = board()->serial();
    EXPECT_FALSE(bloc->isFetching());
    answerFetches();
    // The late answers carry tickets 1 and 2; an equal serial means they were dropped without even
    // building a board.
    EXPECT_EQ(board()->serial(), restored);
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{9}));
    // The restored board keeps the held list it was given: an empty one.
    EXPECT_TRUE(board()->loadedInitialHoldOrders().isEmpty());

    waitFetches(true);
    fetch(Fetch::loadingFetch());
    bloc->add(OrderSessionEndedEvent{});
    processPostedEvents();
    // The answers are good ones, so without the check for an overtaken fetch they would show a
    // board and arm the periodic refetch for a session that is over.
    answerFetches();
    EXPECT_EQ(boardKindOf(bloc->state()), "loading");
    EXPECT_FALSE(bloc->isPeriodicRefetchScheduled());
    EXPECT_FALSE(bloc->isRetryScheduled());
}

TEST_F(OrderBlocTest, QueuedChangesAreSentBeforeAFetchIsShown) {
    loadBoard();
    queueOneRequest();

    // A fetch on a loaded board flushes the queue instead.
    fetch(Fetch::silentRefetch());
    // Still the one fetch from loadBoard(): the server does not know the queued change yet, so its
    // lists would put the ticket back to where it was before the tap.
    EXPECT_EQ(fetchCalls(), 1);
    EXPECT_EQ(sender->sends, 1);

    // Once the queue is empty its flushed event brings the silent fetch.
    hold->tickets.append(ticket(6, OrderStatus::hold));
    // Opening the gate lets the waiting request finish, which empties the queue and sets off the
    // flushed event.
    sender->gate.open();
    processPostedEvents();
    EXPECT_FALSE(queue.hasPending());
    EXPECT_EQ(fetchCalls(), 2);
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3, 6}));

    // A request queued while a fetch runs drops that fetch's answer.
    waitFetches(true);
    // Closes the gate again, so the second request is still unsettled when the fetch's answers
    // arrive.
    sender->gate.reset();
    fetch(Fetch::silentRefetch());
    queueOneRequest();
    const quint64 shown = board()->serial();
    answerFetches();
    // The lists were asked for before the request was queued and cannot contain its change, so
    // they are dropped and the shown board keeps its serial.
    EXPECT_EQ(board()->serial(), shown);
    EXPECT_EQ(sender->sends, 2);
}

TEST_F(OrderBlocTest, ALostConnectionArmsTheRefetchAfresh) {
    loadBoard();
    advance(100'000);
    bloc->add(OrderConnectionLostEvent{});
    processPostedEvents();
    // After 100,000 ms the running timer would have that much less than a full period to go; a
    // full period here means that it was replaced, not left running.
    EXPECT_EQ(scheduler->msUntilNext(), OrderBloc::kPeriodicRefetchMs);
}

// ---- Modes ------------------------------------------------------------------------------

TEST_F(OrderBlocTest, HistoryModeKeepsOnlyTheRecentWindow) {
    recent->tickets.append(preparedAt(ticket(8, OrderStatus::done), minutesAgo(121)));
    loadBoard();
    // At 121 minutes ticket 8 is too old for the recent window, yet a fetched board still lists
    // it, ahead of the newer ticket 4. The window is applied on entering history mode, as below.
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{8, 4}));

    PrinterGroupEntity grill;
    grill.name = QStringLiteral("Grill");
    bloc->add(OrderOnChangedCategoryTypeEvent(SelectedCategoryType::recentOrders, SelectedCategoryType::currentOrders,
                                              grill, std::nullopt));
    processPostedEvents();
    EXPECT_EQ(board()->categoryType(), SelectedCategoryType::recentOrders);
    EXPECT_EQ(board()->selectedPrinterGroup(), grill);
    // The filters in the event replace the board's own as they stand: a missing station becomes no
    // station, not "ALL".
    EXPECT_FALSE(board()->selectedCategoryKds());
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{4}));

    // Back to the current orders: the old ticket stays gone until the next fetch; the same
    // mode twice changes nothing.
    bloc->add(OrderOnChangedCategoryTypeEvent(SelectedCategoryType::currentOrders, SelectedCategoryType::recentOrders,
                                              std::nullopt, std::nullopt));
    bloc->add(OrderOnChangedCategoryTypeEvent(SelectedCategoryType::currentOrders, SelectedCategoryType::currentOrders,
                                              std::nullopt, std::nullopt));
    processPostedEvents();
    // Three mode events but two boards: entering history and leaving it. The last event asks for
    // the mode already shown and publishes nothing.
    EXPECT_EQ(published.size(), 2u);
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{4}));
}

// ---- Socket intake ----------------------------------------------------------------------

TEST_F(OrderBlocTest, PushedTicketsAreMergedBucketedAndWindowed) {
    recent->tickets.append(preparedAt(ticket(8, OrderStatus::done), minutesAgo(121)));
    loadBoard();
    // An empty batch must not publish, or a socket message without tickets would redraw the board.
    push({});
    EXPECT_TRUE(published.empty());

    push({ticket(1, OrderStatus::done, {line(100, OrderItemStatus::done)}), ticket(7), ticket(std::nullopt)});
    ASSERT_EQ(published.size(), 1u);
    // Ticket 1 is pushed as done and moves from the current to the recent list, ticket 7 is new,
    // and the ticket without an id is left out. The three changes come as one board.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{7, 2}));
    // Ticket 8, 121 minutes old, was on the fetched board and leaves with this push: merging
    // applies the recent window without waiting for history mode.
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{1, 4}));
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3}));
    EXPECT_EQ(board()->categoryType(), SelectedCategoryType::currentOrders);
}

TEST_F(OrderBlocTest, AGroupStatusPushedWithOneTicketReachesTheWholeGroup) {
    current->tickets = {inGroup(ticket(11), 9), inGroup(ticket(12), 9), ticket(13)};
    loadBoard();
    // Ticket 13 is listed last by the server but belongs to no group, and it comes ahead of 11 and
    // 12, which stay next to each other.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{13, 11, 12}));

    // Only ticket 12 is pushed, with the group's new status. Ticket 11 has to take that status
    // over and move as well, or one bistro group would be split between two lists.
    push({inGroup(ticket(12), 9, OrderBistroGroupStatus::hold)});
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{13}));
    ASSERT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3, 11, 12}));
    EXPECT_EQ(board()->loadedInitialHoldOrders()[1]->bistroGroup->status, OrderBistroGroupStatus::hold);
    EXPECT_EQ(board()->loadedInitialHoldOrders()[2]->bistroGroup->status, OrderBistroGroupStatus::hold);
}

TEST_F(OrderBlocTest, TicketsPushedDuringAFetchReachTheFetchedBoard) {
    // During the first fetch nothing is shown: the ticket is only parked.
    makeBloc();
    waitFetches(true);
    fetch(Fetch::loadingFetch());
    push({ticket(7)});
    EXPECT_FALSE(board());
    answerFetches();
    ASSERT_TRUE(board());
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 7, 2}));

    // During a silent fetch it is shown at once and replayed onto the fetched board, where
    // it replaces the server's older copy.
    waitFetches(true);
    fetch(Fetch::silentRefetch());
    push({ticket(8), ticket(1, OrderStatus::cook)});
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 7, 8, 2}));
    answerFetches();
    // Ticket 7 is gone: it was pushed during the earlier fetch, and the server's lists still do
    // not have it. Only what came in during this fetch, 8 and the cooked 1, is replayed onto its
    // board.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 8, 2}));
    EXPECT_EQ(board()->loadedInitialOrders().first()->status, OrderStatus::cook);
}

// With the server failing and the socket up, a ticket pushed while the board shows loading
// must still reach the board shown after the failure, with its tone.
TEST_F(OrderBlocTest, TicketsPushedDuringAFailedFetchReachTheBoardShownAfterIt) {
    loadBoard();
    int newTickets = 0;
    waitFetches(true);
    failFetches();
    fetch(Fetch::loadingFetch());
    ASSERT_EQ(boardKindOf(bloc->state()), "loading");
    push({ticket(7)}, [&] { ++newTickets; });
    // Ticket 2 was on the board before the loading state, so this is an update and not a new
    // ticket. It keeps its time of 5 minutes ago and so its place behind 7.
    push({preparedAt(ticket(2, OrderStatus::cook), minutesAgo(5))}, [&] { ++newTickets; });
    // The tone waits as well: with no board shown, it cannot yet be told which of the pushed
    // tickets are new.
    EXPECT_EQ(audio.plays, 0);
    answerFetches();
    ASSERT_TRUE(board());
    ASSERT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 7, 2}));
    EXPECT_EQ(board()->loadedInitialOrders()[2]->status, OrderStatus::cook);
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3}));
    // Two pushes were parked, but only ticket 7 is new against the board that was put back, so
    // there is one tone and one callback.
    EXPECT_EQ(audio.plays, 1);
    EXPECT_EQ(newTickets, 1);

    // The retry fails as well: the pushed tickets stay.
    waitFetches(false);
    advance(3'000);
    // The load, the failed fetch and its retry after 3 seconds. The parked tickets must not be
    // replayed a second time, which the unchanged tone count below confirms.
    EXPECT_EQ(fetchCalls(), 3);
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 7, 2}));
    EXPECT_EQ(audio.plays, 1);
}

TEST_F(OrderBlocTest, TicketsPushedBeforeTheFirstBoardReachTheSavedBoardShownAfterTheFetchesFail) {
    saved.board = SavedBoard{{ticket(2), ticket(1)}, {}, {}};
    failFetches();
    makeBloc();
    waitFetches(true);
    fetch(Fetch::loadingFetch());
    push({ticket(7)});
    // A second fetch begins before the first has failed; neither forgets the push.
    fetch(Fetch::loadingFetch());
    answerFetches();
    ASSERT_TRUE(board());
    // The pushed ticket follows the two saved ones. The push came during the first fetch, so it
    // would be missing if starting the second one had emptied what was parked.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{2, 1, 7}));
    EXPECT_EQ(audio.plays, 1);
}

// No board is shown while the saved board is read, after a first fetch that failed or, without
// internet, instead of one: a ticket pushed meanwhile reaches the saved board once it shows,
// with its tone, and failed retries keep it.
TEST_F(OrderBlocTest, TicketsPushedWhileTheSavedBoardIsReadReachIt) {
    for (const bool withInternet : {true, false}) {
        SCOPED_TRACE(withInternet ? "after a failed first fetch" : "without internet");
        connectivity.internet().set(withInternet);
        saved.board = SavedBoard{{ticket(2), ticket(1)}, {}, {}};
        saved.waiting = true;
        // The fakes outlive each pass, so the gate left open by the first pass has to be closed
        // again, and the counters below are reset or remembered for the same reason.
        saved.gate.reset();
        failFetches();
        audio.plays = 0;
        const int reads = saved.reads;
        int newTickets = 0;
        makeBloc();
        fetch(Fetch::loadingFetch());
        // The read has begun and is held at the gate. With internet it follows the failed fetch;
        // without, it takes the fetch's place. Either way no board is shown when the push arrives.
        ASSERT_EQ(saved.reads, reads + 1);
        ASSERT_FALSE(board());

        push({ticket(7)}, [&] { ++newTickets; });
        saved.gate.open();
        processPostedEvents();
        ASSERT_TRUE(board());
        EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{2, 1, 7}));
        EXPECT_EQ(audio.plays, 1);
        EXPECT_EQ(newTickets, 1);

        connectivity.internet().set(true);
        // The two steps cover a full refetch period and the first wait of the ladder after it.
        // Every fetch made in that time fails, and none may cost the board ticket 7.
        advance(OrderBloc::kPeriodicRefetchMs);
        advance(3'000);
        EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{2, 1, 7}));

        bloc->close();
        processPostedEvents();
        subscription.reset();
        bloc.reset();
    }
}

// The saved board is read and decoded on a thread of its own, which takes a while for a long
// history: a board a fetch shows meanwhile, or the end of the session, wins over it.
TEST_F(OrderBlocTest, ASavedBoardReadOvertakenByAFetchOrTheSessionsEndIsNotShown) {
    for (const bool sessionEnds : {false, true}) {
        SCOPED_TRACE(sessionEnds ? "the session ends" : "a fetch shows a board");
        connectivity.internet().set(false);
        saved.board = SavedBoard{{ticket(2), ticket(1)}, {}, {}};
        saved.waiting = true;
        saved.gate.reset();
        // The server lists only ticket 5 while the saved board holds 2 and 1, so the ids tell
        // which of the two is on screen.
        current->tickets = {ticket(5)};
        makeBloc();
        fetch(Fetch::loadingFetch());
        ASSERT_FALSE(board());

        if (sessionEnds) {
            add(OrderSessionEndedEvent{});
        } else {
            // The internet returns while the read is still waiting, and this second fetch finishes
            // first.
            connectivity.internet().set(true);
            fetch(Fetch::loadingFetch());
            ASSERT_EQ(currentIds(), (std::vector<qint64>{5}));
        }
        // Empty when the session has ended, since no board is shown then; it is only dereferenced
        // in the other case.
        const std::optional<OrderLoaded> before = board();
        saved.gate.open();
        processPostedEvents();

        if (sessionEnds) {
            EXPECT_EQ(boardKindOf(bloc->state()), "loading");
        } else {
            ASSERT_TRUE(board());
            // An equal serial rules out more than the wrong tickets: the late read did not publish
            // a new build of the fetched board either.
            EXPECT_EQ(board()->serial(), before->serial());
            EXPECT_EQ(currentIds(), (std::vector<qint64>{5}));
        }
        bloc->close();
        processPostedEvents();
        subscription.reset();
        bloc.reset();
    }
}

TEST_F(OrderBlocTest, ABatchRingsTheToneAtMostOnce) {
    loadBoard();
    int newTickets = 0;
    // Three new tickets in one batch give one tone and one callback, not three of each.
    push({ticket(7), ticket(8), ticket(9)}, [&] { ++newTickets; });
    EXPECT_EQ(audio.plays, 1);
    EXPECT_EQ(newTickets, 1);

    // Ticket 7 is already on the board, so a changed status alone stays silent.
    push({ticket(7, OrderStatus::cook)}, [&] { ++newTickets; });
    EXPECT_EQ(audio.plays, 1);

    // The station is read at the moment of the push.
    CategoryKdsEntity cold = category(QStringLiteral("30"));
    selectedCategory->changeSelectedCategoryKds(cold);
    // The ticket is new, but its only line belongs to category 20 while the station is now 30, so
    // there is no tone.
    push({ticket(10, OrderStatus::process, {line(1000, OrderItemStatus::notdone, {QStringLiteral("20")})})});
    EXPECT_EQ(audio.plays, 1);
    // This line is for station 30, so the tone sounds. The callback throws, and that must neither
    // escape the bloc nor keep ticket 11 off the board, as checked below.
    push({ticket(11, OrderStatus::process, {line(1100, OrderItemStatus::notdone, {QStringLiteral("30")})})},
         [] { throw std::runtime_error("the callback failed"); });
    EXPECT_EQ(audio.plays, 2);
    const std::vector<qint64> shown = idsOf(board()->loadedInitialOrders());
    EXPECT_NE(std::find(shown.begin(), shown.end(), 11), shown.end());
}

TEST_F(OrderBlocTest, TicketsBreakingTheRulesNeverCostTheOthers) {
    // Each ticket lacks one thing the board relies on: a status, a preparing time, a line's
    // category, a group status or any lines at all. Some arrive with the fetch, others with the
    // push, so both ways in are covered.
    OrderEntity noStatus = ticket(20, std::nullopt);
    OrderEntity noTime = preparedAt(ticket(21, OrderStatus::done), std::nullopt);
    OrderEntity noCategory = ticket(22, OrderStatus::process, {line(220)});
    OrderEntity groupAlone = inGroup(ticket(23, OrderStatus::process), 77, std::nullopt);
    OrderEntity noItems = ticket(24, OrderStatus::process, {});
    noItems.edit().orderItems.clear();
    current->tickets.append({noStatus, noTime, ticket(std::nullopt)});
    selectedCategory->changeSelectedCategoryKds(category(QStringLiteral("20")));
    loadBoard();
    // A ticket without a status counts as a current order, and the 0 stands for the ticket without
    // an id, which a fetched board still shows.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 20, 0, 2}));
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{21, 4}));

    // Four more tickets with gaps, merged into a board that already holds some. The expected lists
    // show that the healthy tickets 1, 2, 3 and 4 all stay where they were.
    push({noCategory, groupAlone, noItems, ticket(std::nullopt)});
    // The done ticket without a preparing time falls outside the window and the board's
    // ticket without id leaves with the merge; nothing else is lost, and none of the pushed
    // tickets has a line for the station, so no tone.
    EXPECT_EQ(idsOf(board()->loadedInitialOrders()), (std::vector<qint64>{1, 20, 22, 24, 23, 2}));
    EXPECT_EQ(audio.plays, 0);
    EXPECT_EQ(idsOf(board()->loadedInitialRecentOrders()), (std::vector<qint64>{4}));
    EXPECT_EQ(idsOf(board()->loadedInitialHoldOrders()), (std::vector<qint64>{3}));
}

// ---- The selection follows the board ----------------------------------------------------

TEST_F(OrderBlocTest, TheSelectionIsInStepBeforeANewBoardIsPublished) {
    loadBoard();
    selection->select(OrderSelectionType::order, std::nullopt, ticket(2));
    std::vector<bool> selectedWhenPublished;
    // Notes at every publication whether something is selected at that moment. Checking only after
    // the push could not tell whether the views had been shown a new board with an outdated
    // selection.
    Subscription watching =
        bloc->listen([&](const OrderState&) { selectedWhenPublished.push_back(!selection->state().isEmpty()); });

    push({ticket(2, OrderStatus::cook)});
    // The selection holds the pushed version of ticket 2, not the copy it was made with, so a
    // dialog opened from it sees the new status.
    EXPECT_EQ(selection->state().selectedOrder->fields().status, OrderStatus::cook);
    push({ticket(2, OrderStatus::voidNoticed)});
    EXPECT_EQ(selection->state().selectedOrder->fields().status, OrderStatus::voidNoticed);

    // Another device finished it and the server no longer lists it.
    current->tickets = {ticket(1)};
    recent->tickets = {};
    advance(OrderBloc::kPeriodicRefetchMs);
    EXPECT_TRUE(selection->state().isEmpty());
    // Two pushes and one refetch. The final false was recorded while the third board was being
    // published, so the selection had already been cleared by then.
    EXPECT_EQ(selectedWhenPublished, (std::vector<bool>{true, true, false}));
}

// ---- Letting replaced tickets go ----------------------------------------------------------

TEST_F(OrderBlocTest, AReplacedListGoesToTheReleaserOnceNoOtherCopyHoldsIt) {
    makeBloc();
    subscription.reset();  // the recorded states would hold every board
    bloc->add(OrderRestoreBoardEvent({ticket(1)}, {ticket(3, OrderStatus::hold)}, {ticket(4, OrderStatus::done)}));
    processPostedEvents();
    // Stands in for a view: this copy shares the board's lists, so their tickets stay in use for
    // as long as it lives.
    std::optional<OrderLoaded> viewCopy = board();

    // A push replaces the current list and keeps the other two; a view still holds the old one.
    push({ticket(2)});
    // Just the current list was replaced. The new board shares the held and recent lists with the
    // old one, so they are not retired.
    EXPECT_EQ(releaser->retiredCount(), 1u);
    EXPECT_EQ(releaser->handedOverCount(), 0u);

    viewCopy.reset();
    bloc->add(OrderSessionEndedEvent{});
    processPostedEvents();
    EXPECT_EQ(releaser->retiredCount(), 0u);
    // Four lists: the old current one, free now that the view has let go, and the three of the
    // last board, which the end of the session takes down.
    EXPECT_EQ(releaser->handedOverCount(), 4u);
}

TEST_F(OrderBlocTest, TheListsAFetchDecodedGoToTheReleaserWhetherShownOrNot) {
    loadBoard();
    subscription.reset();
    // The fakes keep the lists they answered with; a decode's lists are the fetch's alone.
    EXPECT_EQ(releaser->retiredCount(), 3u);
    for (FakeListFetch* fetch : {current.get(), hold.get(), recent.get()}) {
        // Built from iterators to get a list with storage of its own. Plain assignment would share
        // the data with the old list, as Qt's containers do, and keep it referenced.
        fetch->tickets = QList<OrderEntity>(fetch->tickets.cbegin(), fetch->tickets.cend());
    }

    // An unchanged periodic fetch shows nothing, and its lists go too.
    advance(OrderBloc::kPeriodicRefetchMs);
    EXPECT_EQ(fetchCalls(), 2);
    // The first fetch's lists go because the fakes no longer hold them. The three still retired
    // belong to the periodic fetch, whose answers the fakes hold in turn.
    EXPECT_EQ(releaser->handedOverCount(), 3u);
    EXPECT_EQ(releaser->retiredCount(), 3u);
}

// ---- What the views bind to -------------------------------------------------------------

TEST_F(OrderBlocTest, TheAdapterFollowsTheBoardAndForwardsRequests) {
    makeBloc();
    // The fixture owns the bloc while the adapter wants a shared pointer, so the deleter does
    // nothing; a normal one would destroy the bloc a second time.
    std::shared_ptr<OrderBloc> shared(bloc.get(), [](OrderBloc*) {});
    OrderBoardAdapter adapter(shared);
    QSignalSpy statusChanges(&adapter, &OrderBoardAdapter::statusChanged);
    QSignalSpy boards(&adapter, &OrderBoardAdapter::boardChanged);
    // Read by name through the meta-object system, as QML bindings do, so a renamed or undeclared
    // property fails here. Without a board the category is an empty string.
    EXPECT_TRUE(adapter.property("loading").toBool());
    EXPECT_EQ(adapter.property("categoryType").toString(), QString());

    adapter.refresh();
    processPostedEvents();
    EXPECT_EQ(adapter.status(), OrderBoardAdapter::Status::Loaded);
    EXPECT_EQ(adapter.property("currentCount").toInt(), 2);
    EXPECT_EQ(adapter.property("holdCount").toInt(), 1);
    EXPECT_EQ(adapter.property("recentCount").toInt(), 1);
    EXPECT_EQ(adapter.property("categoryType").toString(), QStringLiteral("currentOrders"));
    // One change, from loading to loaded: the loading state the bloc began with does not count as
    // a change when the refresh starts.
    EXPECT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(boards.count(), 1);

    adapter.changeCategoryType(QStringLiteral("hold"));
    // An unknown name is ignored instead of falling back to some mode. The revision of 2 below
    // counts the load and the change to hold, and nothing for this call.
    adapter.changeCategoryType(QStringLiteral("nonsense"));
    processPostedEvents();
    EXPECT_EQ(adapter.property("categoryType").toString(), QStringLiteral("hold"));
    EXPECT_EQ(adapter.boardRevision(), 2);
    EXPECT_EQ(statusChanges.count(), 1);

    adapter.connectionLost();
    processPostedEvents();
    EXPECT_EQ(scheduler->msUntilNext(), OrderBloc::kPeriodicRefetchMs);

    failFetches();
    waitFetches(false);
    // A restored board, though empty, is still a loaded one, so the status does not move here. The
    // count of 2 below is the first load plus the return to loading when the session ends.
    bloc->add(OrderRestoreBoardEvent({}, {}, {}));
    session->set(UserInformationNotDefinedState{});
    processPostedEvents();
    EXPECT_TRUE(adapter.isLoading());
    EXPECT_EQ(statusChanges.count(), 2);
    adapter.fetch(false);
    processPostedEvents();
    // With no board shown and every fetch failing, the failure itself becomes the status, and its
    // message reaches the views as plain text.
    EXPECT_EQ(adapter.status(), OrderBoardAdapter::Status::Failure);
    EXPECT_EQ(adapter.property("failureMessage").toString(),
              QStringLiteral("Failed to fetch current and recent orders."));
}

}  // namespace
}  // namespace kds::test
