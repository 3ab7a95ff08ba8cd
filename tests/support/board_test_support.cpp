/*
 * Builds an OrderBloc over fakes and drives it through a test in fake time. A test first sets what
 * the fakes answer, then makes the bloc, which takes its collaborators from dependencies() at that
 * moment. Events are added and posted events processed before control returns to the test, while
 * the listener set in makeBloc() appends the states it receives to a shared record. Gates hold
 * answers back until the test opens them, and closing the board opens those of the fetches and the
 * queue so that no coroutine is left waiting there.
 */
#include "support/board_test_support.h"

namespace kds::test {

std::string boardKindOf(const OrderState& state) {
    if (std::holds_alternative<OrderLoading>(state)) {
        return "loading";
    }
    // A state that is neither loading nor loaded counts as a failure, so a further kind of state
    // would also be reported as one.
    return loadedBoard(state) ? "loaded" : "failure";
}

// The queue is built from the store, sender and connectivity members, so these must stay declared
// before it in the class. Its scheduler is a separate one, which advance() does not move.
BoardFixture::BoardFixture()
    : queue(OfflineRequestQueueDependencies{
        .scheduler = std::make_shared<FakeScheduler>(),
        .store = store,
        .sender = sender,
        .connectionStatus = &connectivity,
        .hasAccessToken = [] { return true; },
    }) {
    for (std::size_t i = 0; i < kStageActionCount; ++i) {
        orderFakes[i] = std::make_shared<TicketFake>();
        itemFakes[i] = std::make_shared<TicketFake>();
        itemsFakes[i] = std::make_shared<ItemsFake>();
        groupFakes[i] = std::make_shared<GroupFake>();
    }
    for (auto& fake : pickUpFakes) {
        fake = std::make_shared<TicketFake>();
    }
}

BoardFixture::~BoardFixture() {
    closeBoard();
}

// Also works when no bloc was made. The bloc closes before the gates open, so answers released
// here reach a bloc that is already closed.
void BoardFixture::closeBoard() {
    if (bloc) {
        bloc->close();
    }
    for (FakeListFetch* fetch : {current.get(), hold.get(), recent.get()}) {
        fetch->gate.open();
    }
    sender->gate.open();
    store->gate.open();
    processPostedEvents();
}

OrderBlocDependencies BoardFixture::dependencies() {
    OrderBlocDependencies dependencies;
    dependencies.selection = selection;
    dependencies.userInformation = session;
    dependencies.selectedCategoryKds = selectedCategory;
    dependencies.listsPool = listsPool;
    dependencies.usecases.fetchCurrentOrders = current;
    dependencies.usecases.fetchHoldOrders = hold;
    dependencies.usecases.fetchRecentOrders = recent;
    for (std::size_t i = 0; i < kStageActionCount; ++i) {
        dependencies.usecases.stages[i] = {orderFakes[i], itemFakes[i], itemsFakes[i], groupFakes[i]};
    }
    dependencies.usecases.pickUp = {pickUpFakes[0], pickUpFakes[1], pickUpFakes[2]};
    dependencies.usecases.editText = editText;
    dependencies.usecases.itemEditText = itemEditText;
    dependencies.usecases.undoText = undoText;
    dependencies.usecases.itemUndoText = itemUndoText;
    dependencies.usecases.changeTable = changeTable;
    dependencies.usecases.changeTableStick = changeTableStick;
    dependencies.usecases.changeTableBistroGroup = changeTableGroup;
    dependencies.usecases.changeTableStickBistroGroup = changeStickGroup;
    dependencies.savedBoard = saved.reader();
    dependencies.queue = boardQueue();
    dependencies.connectivity = &connectivity;
    dependencies.audio = &audio;
    dependencies.scheduler = scheduler;
    dependencies.clock = clock;
    dependencies.releaser = releaser;
    return dependencies;
}

void BoardFixture::makeBloc() {
    bloc = std::make_unique<OrderBloc>(dependencies());
    subscription = bloc->listen([this](const OrderState& state) {
        published.push_back(state);
        ++emissions;
    });
    QObject::connect(bloc.get(), &OrderBloc::failedSnackbarRequested,
                     [this](const QString& message) { snackbars.push_back(message.toStdString()); });
}

void BoardFixture::loadBoard() {
    makeBloc();
    fetch(OrderInitialFetchEvent::loadingFetch());
    // A failed assertion leaves only this function: the test that called it goes on, with the
    // published states still recorded.
    ASSERT_TRUE(board()) << boardKindOf(bloc->state());
    published.clear();
    emissions = 0;
}

void BoardFixture::loadBoard(QList<OrderEntity> currentTickets, QList<OrderEntity> holdTickets,
                             QList<OrderEntity> recentTickets) {
    current->tickets = std::move(currentTickets);
    hold->tickets = std::move(holdTickets);
    recent->tickets = std::move(recentTickets);
    loadBoard();
}

void BoardFixture::push(QList<OrderEntity> tickets, std::function<void()> onNewTickets) {
    add(OrderReceiveTicketsSocketEvent(std::move(tickets), std::move(onNewTickets)));
}

void BoardFixture::advance(qint64 ms) {
    scheduler->advance(ms);
    processPostedEvents();
}

// Call this before the fetch that is to be held back. The gates are reset even when waiting is
// false.
void BoardFixture::waitFetches(bool waiting) {
    for (FakeListFetch* fetch : {current.get(), hold.get(), recent.get()}) {
        fetch->waiting = waiting;
        fetch->gate.reset();
    }
}

// The waiting flags stay set; only the gates change.
void BoardFixture::answerFetches() {
    for (FakeListFetch* fetch : {current.get(), hold.get(), recent.get()}) {
        fetch->gate.open();
    }
    processPostedEvents();
}

// Only the current fetch gets the failure; the other two still answer with their tickets.
void BoardFixture::failFetches() {
    current->failure = Failure::network(QStringLiteral("no answer"));
}

void BoardFixture::goOffline() {
    connectivity.serverReachable().set(false);
}

// The bloc is handed a plain pointer to the queue when it is made, so a later switch would leave
// it on the earlier queue. Sender and connectivity are shared by both queues.
void BoardFixture::useQueueOver(std::shared_ptr<QueuedRequestStore> queueStore) {
    otherQueue = std::make_unique<OfflineRequestQueue>(OfflineRequestQueueDependencies{
        .scheduler = std::make_shared<FakeScheduler>(),
        .store = std::move(queueStore),
        .sender = sender,
        .connectionStatus = &connectivity,
        .hasAccessToken = [] { return true; },
    });
}

// Leaves the queue with work pending, and checks both that enqueue reported success and that
// something is still waiting.
void BoardFixture::queueOneRequest() {
    ASSERT_TRUE(runTask(boardQueue()->enqueue(QueuedRequest(QStringLiteral("ticket/mark-as-done"),
                                                            QByteArrayLiteral("{\"ticket_id_\":[1]}"),
                                                            QStringLiteral("Mark done #1"), kBoardNow))));
    ASSERT_TRUE(boardQueue()->hasPending());
}

OrderFailedCallback BoardFixture::recordFailure() {
    return [this](const QString& message) { failures.push_back(message.toStdString()); };
}

std::optional<OrderLoaded> BoardFixture::board() const {
    // The local copy must outlive the pointer, which points into it; the result is then a copy of
    // its own.
    const OrderState state = bloc->state();
    const OrderLoaded* shown = loadedBoard(state);
    return shown ? std::optional<OrderLoaded>(*shown) : std::nullopt;
}

std::vector<std::string> BoardFixture::kinds() const {
    std::vector<std::string> seen;
    seen.reserve(published.size());
    for (const OrderState& state : published) {
        seen.push_back(boardKindOf(state));
    }
    return seen;
}

}  // namespace kds::test
