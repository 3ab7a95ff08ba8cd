/*
 * Builds a complete order board against an in-process back office and compares what the board
 * predicts with what the server holds. A test calls openBoard() first, since it fills the store,
 * creates the queue and the bloc and waits for the first load; the lookups by ticket, line and
 * group depend on it. Events then go through act(), which waits for the next state the bloc emits.
 * shown() gives the board's three lists and serverBoard() fetches the same three past the bloc,
 * and the free functions turn such boards into field maps and describe differences as text, empty
 * when they found none. closeBoard() takes the parts down in the order their raw pointers require.
 */
#pragma once

// A board over the in-process back office, reached over loopback as the display reaches its
// server: the real ticket data source, repository and use cases, the real offline queue
// (over a store in memory) and note history (box storage in a folder of the test's own),
// and an OrderBloc with its selection manager on a fake clock and scheduler. Each run starts
// from a fresh back office holding the tickets of addTickets(), and the fixture reads both
// the board shown and the board the back office serves, ticket by ticket as their fields.
//
// The back office stamps every change at one fixed moment and the board's clock stands at
// it, so predictions and the server's answers stamp alike whenever the requests arrive.

#include "app/features/orders/datasources/order_data_source_fixture.h"
#include "support/board_test_support.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/offline_request_queue.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "features/orders/data/repositories/order_repository_impl.h"
#include "features/orders/domain/usecases/order_fetch_usecases.h"
#include "features/orders/domain/usecases/order_note_usecases.h"
#include "features/orders/domain/usecases/order_pick_up_usecases.h"
#include "features/orders/domain/usecases/order_stage_usecases.h"
#include "features/orders/domain/usecases/order_table_usecases.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/helpers/board_lists.h"
#include "features/orders/presentation/helpers/returned_orders.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/task_runner.h"

#include "ticket_fields.h"
#include "ticket_store.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kds::test {

using backoffice::StoredBistroGroup;
using backoffice::StoredCourse;
using backoffice::StoredItem;
using backoffice::StoredTicket;

inline const qint64 kStartMs = DateTime::utc(2024, 5, 3, 19, 30).msSinceEpoch();
// 5 * 60'000 ms is five minutes, so with a start at 19:30 UTC this is 19:35 UTC. SetUp() gives it
// to the back office and m_clock starts from it; changing one alone would make the stamps differ.
inline const qint64 kServerNowMs = kStartMs + 5 * 60'000;

template <class OnOrder, class OnItem, class OnItems, class OnGroup>
inline OrderStageUsecases stageSet(const std::shared_ptr<OrderRepository>& repository) {
    // The braces fill OrderStageUsecases by position, so the type arguments must come in the order
    // ticket, line, several lines, bistro group.
    return {std::make_shared<OnOrder>(repository), std::make_shared<OnItem>(repository),
            std::make_shared<OnItems>(repository), std::make_shared<OnGroup>(repository)};
}

// The board's use cases over one repository, as the container gives them.
inline OrderBlocUsecases usecasesOver(const std::shared_ptr<OrderRepository>& r) {
    OrderBlocUsecases u;
    u.fetchCurrentOrders = std::make_shared<OrderFetchCurrentOrders>(r);
    u.fetchHoldOrders = std::make_shared<OrderFetchHoldOrders>(r);
    u.fetchRecentOrders = std::make_shared<OrderFetchRecentOrders>(r);
    using A = StageAction;
    // The action's enum value is the index into u.stages. An action without a set() call below
    // keeps the default, empty set, so a new StageAction needs its own line here.
    const auto set = [&u](A action, OrderStageUsecases stages) { u.stages[static_cast<std::size_t>(action)] = stages; };
    set(A::markCook,
        stageSet<OrderMarkCookOrder, OrderMarkCookOrderItem, OrderMarkCookOrderItems, OrderMarkCookBistroGroup>(r));
    set(A::markReady,
        stageSet<OrderMarkReadyOrder, OrderMarkReadyOrderItem, OrderMarkReadyOrderItems, OrderMarkReadyBistroGroup>(r));
    set(A::markDone,
        stageSet<OrderMarkDoneOrder, OrderMarkDoneOrderItem, OrderMarkDoneOrderItems, OrderMarkDoneBistroGroup>(r));
    set(A::markHold,
        stageSet<OrderMarkHoldOrder, OrderMarkHoldOrderItem, OrderMarkHoldOrderItems, OrderMarkHoldBistroGroup>(r));
    set(A::markVoidNoticed, stageSet<OrderMarkVoidNoticedOrder, OrderMarkVoidNoticedOrderItem,
                                     OrderMarkVoidNoticedOrderItems, OrderMarkVoidNoticedBistroGroup>(r));
    set(A::revertMarkCook, stageSet<OrderRevertMarkCookOrder, OrderRevertMarkCookOrderItem,
                                    OrderRevertMarkCookOrderItems, OrderRevertMarkCookBistroGroup>(r));
    set(A::revertMarkReady, stageSet<OrderRevertMarkReadyOrder, OrderRevertMarkReadyOrderItem,
                                     OrderRevertMarkReadyOrderItems, OrderRevertMarkReadyBistroGroup>(r));
    set(A::revertMarkDone, stageSet<OrderRevertMarkDoneOrder, OrderRevertMarkDoneOrderItem,
                                    OrderRevertMarkDoneOrderItems, OrderRevertMarkDoneBistroGroup>(r));
    set(A::revertMarkHold, stageSet<OrderRevertMarkHoldOrder, OrderRevertMarkHoldOrderItem,
                                    OrderRevertMarkHoldOrderItems, OrderRevertMarkHoldBistroGroup>(r));
    set(A::revertMarkVoidNoticed,
        stageSet<OrderRevertMarkVoidNoticedOrder, OrderRevertMarkVoidNoticedOrderItem,
                 OrderRevertMarkVoidNoticedOrderItems, OrderRevertMarkVoidNoticedBistroGroup>(r));
    // Filled by position as well: preparing, ready, closed.
    u.pickUp = {std::make_shared<OrderMarkPickUpPreparing>(r), std::make_shared<OrderMarkPickUpReady>(r),
                std::make_shared<OrderMarkPickUpClosed>(r)};
    u.editText = std::make_shared<OrderEditText>(r);
    u.itemEditText = std::make_shared<OrderItemEditText>(r);
    u.undoText = std::make_shared<OrderUndoText>(r);
    u.itemUndoText = std::make_shared<OrderItemUndoText>(r);
    u.changeTable = std::make_shared<OrderChangeTable>(r);
    u.changeTableStick = std::make_shared<OrderChangeTableStick>(r);
    u.changeTableBistroGroup = std::make_shared<OrderChangeTableBistroGroup>(r);
    u.changeTableStickBistroGroup = std::make_shared<OrderChangeTableStickBistroGroup>(r);
    return u;
}

// A board as its three lists, each ticket by id as its fields.
using BoardFields = std::map<std::string, std::map<qint64, Fields>>;

inline BoardFields fieldsOfBoard(const BucketedOrders& board) {
    BoardFields fields;
    const std::pair<const char*, const QList<OrderEntity>*> lists[] = {
        {"current", &board.current}, {"hold", &board.hold}, {"recent", &board.recent}};
    for (const auto& [name, list] : lists) {
        // The entry is made even when the list is empty, because boardDifferences() looks lists up
        // with at(), which throws for a missing name.
        auto& byId = fields[name];
        for (const OrderEntity& ticket : *list) {
            // A ticket without an id is filed under -1, and a later one with the same id on the
            // same list replaces the earlier.
            byId[ticket->id.value_or(-1)] = fieldsOf(ticket);
        }
    }
    return fields;
}

// "list id field: left X, right Y" for every difference.
inline std::string boardDifferences(const BoardFields& left, const BoardFields& right) {
    std::string found;
    for (const auto& [list, tickets] : left) {
        // Both maps need the same list names, which holds for maps made by fieldsOfBoard().
        const auto& others = right.at(list);
        for (const auto& [id, fields] : tickets) {
            const auto other = others.find(id);
            if (other == others.end()) {
                found += "\n  " + list + " " + std::to_string(id) + ": only on the left";
                continue;
            }
            for (const auto& [field, value] : fields) {
                const auto match = other->second.find(field);
                // A field the right side lacks is compared as the text "<missing>", so it is
                // reported like a differing value. With fkTable 3 on the left and 4 on the right,
                // ticket 7 gives "current 7 fkTable: 3 / 4".
                const std::string theirs = match == other->second.end() ? "<missing>" : match->second;
                if (theirs != value) {
                    found += "\n  " + list + " " + std::to_string(id) + " " + field + ": " + value + " / " + theirs;
                }
            }
        }
        // The loop above starts from the left's tickets and cannot meet those that stand only on
        // the right, so they are collected here.
        for (const auto& [id, fields] : others) {
            if (!tickets.contains(id)) {
                found += "\n  " + list + " " + std::to_string(id) + ": only on the right";
            }
        }
    }
    return found;
}

// Both boards without the names a prediction can only make up: a table the session does not
// know shows as "Table <id>", in an area without a name, until the server's tickets name it.
inline void setPlaceholderNamesAside(BoardFields& predicted, BoardFields& expected) {
    for (auto& [list, tickets] : predicted) {
        for (auto& [id, fields] : tickets) {
            // With fkTable "12" only the name "Table 12" counts as made up; any other name stays
            // and is compared. An absent name reads as empty, which never equals a text starting
            // with "Table ".
            if (fields["table.name"] != "Table " + fields["fkTable"]) {
                continue;
            }
            // Both sides lose the two fields together; erasing them on one side alone would itself
            // show up as a difference.
            for (Fields* side : {&fields, &expected[list][id]}) {
                side->erase("table.name");
                side->erase("table.areaName");
            }
        }
    }
}

// Each ticket that stands on several lists with different fields.
inline std::string copiesThatDiffer(const BucketedOrders& board) {
    std::map<qint64, Fields> first;
    std::string found;
    for (const QList<OrderEntity>* list : {&board.current, &board.hold, &board.recent}) {
        for (const OrderEntity& ticket : *list) {
            const qint64 id = ticket->id.value_or(-1);
            const Fields fields = fieldsOf(ticket);
            // emplace() leaves an existing entry alone, so the first copy, in the order current,
            // hold, recent, stays the reference. A second or third copy is compared with that one.
            const auto [at, inserted] = first.emplace(id, fields);
            if (!inserted && at->second != fields) {
                found += "\n ticket " + std::to_string(id) + ":"
                         + fieldDifferences(at->second, fields, "one copy", "another");
            }
        }
    }
    return found;
}

// The board's tickets against the back office's, by id, whatever list each stands on; a
// table the session does not know keeps the name the board made up for it.
inline std::string ticketsAgainstServed(const BucketedOrders& predicted, const BucketedOrders& served) {
    std::map<qint64, Fields> ours;
    std::map<qint64, Fields> theirs;
    for (const auto& [board, byId] : {std::pair{&predicted, &ours}, std::pair{&served, &theirs}}) {
        for (const QList<OrderEntity>* list : {&board->current, &board->hold, &board->recent}) {
            for (const OrderEntity& ticket : *list) {
                // For a ticket on several lists the first copy found counts, again in the order
                // current, hold, recent. Whether the other copies agree with it is for
                // copiesThatDiffer() to tell.
                byId->emplace(ticket->id.value_or(-1), fieldsOf(ticket));
            }
        }
    }
    std::string found;
    for (auto& [id, fields] : ours) {
        const auto other = theirs.find(id);
        if (other == theirs.end()) {
            found += "\n  ticket " + std::to_string(id) + ": not served";
            continue;
        }
        // A copy, so that taking the made-up names out does not change the served map.
        Fields servedFields = other->second;
        if (fields["table.name"] == "Table " + fields["fkTable"]) {
            for (Fields* side : {&fields, &servedFields}) {
                side->erase("table.name");
                side->erase("table.areaName");
            }
        }
        if (std::string differs = fieldDifferences(fields, servedFields, "board", "served"); !differs.empty()) {
            found += "\n ticket " + std::to_string(id) + ":" + differs;
        }
    }
    // Only the ids matter in this direction, since tickets on both sides have been compared above.
    for (const auto& [id, fields] : theirs) {
        if (!ours.contains(id)) {
            found += "\n  ticket " + std::to_string(id) + ": served but not on the board";
        }
    }
    return found;
}

// SetUp() prepares only the token and the server's clock; the board itself waits for openBoard(),
// which a test may call several times for several runs. The back office, the data source and the
// preferences come from the base fixture and outlast each board.
class BoardBackOfficeTest : public OrderDataSourceTest {
protected:
    void SetUp() override {
        OrderDataSourceTest::SetUp();
        m_token = m_backOffice.auth().issue().accessToken;
        // The repository and the queue's sender are both given these preferences, while
        // serverBoard() passes m_token itself, so all of them work with the one token the back
        // office issued.
        m_preferences->seed("accessToken", m_token);
        m_backOffice.tickets().setClock([] { return kServerNowMs; });
    }

    void TearDown() override {
        // The board goes first, while the data source and back office it was built on are still
        // up; the base fixture is torn down last.
        closeBoard();
        QObject::disconnect(m_noteWrites);
        LocalHiveService::setInstance(nullptr);
        OrderDataSourceTest::TearDown();
    }

    // A fresh back office with the sample tickets, a fresh note history and a loaded board.
    void openBoard() {
        // Ends the board of an earlier run before its tickets are cleared from under it. On the
        // first call there is nothing to close.
        closeBoard();
        auto& store = m_backOffice.tickets();
        store.clear();
        m_backOffice.clearScripts();
        // The tickets have to be in the store before the bloc exists, because the initial fetch
        // below is what brings them onto the board.
        addTickets();
        openNoteHistory();

        OfflineRequestQueueDependencies queueDependencies;
        // A scheduler of the queue's own, which the fixture does not keep: moving m_scheduler on
        // leaves the queue's timers alone.
        queueDependencies.scheduler = std::make_shared<FakeScheduler>();
        queueDependencies.store = m_queueStore = std::make_shared<MemoryQueueStore>();
        queueDependencies.sender = std::make_shared<HttpQueuedRequestSender>(
            [api = m_shared]() -> APIService& { return *api; },
            [preferences = m_preferences]() -> SharedPreferencesService& { return *preferences; });
        queueDependencies.connectionStatus = &m_connectivity;
        queueDependencies.hasAccessToken = [] { return true; };
        m_queue = std::make_unique<OfflineRequestQueue>(std::move(queueDependencies));

        UserInformationDefinedState session = signedInSession();
        // The branch's floor areas, as the session's reference data has them.
        for (const char* name : {"Main Dining", "Terrace"}) {
            AreaEntity area;
            // The id is looked up in the back office's store, so the session and the served
            // tickets mean the same area by it.
            area.id = QString::number(areaId(name));
            area.name = QString::fromLatin1(name);
            session.areas.append(area);
        }
        OrderBlocDependencies dependencies;
        dependencies.selection = m_selection = std::make_shared<OrderSelectionManagerCubit>();
        dependencies.userInformation = std::make_shared<TestSession>(session);
        dependencies.selectedCategoryKds = std::make_shared<SelectedCategoryKdsCubit>();
        dependencies.usecases = usecasesOver(std::make_shared<OrderRepositoryImpl>(m_source, m_preferences));
        // The bloc gets plain pointers to the queue, the connectivity service and the audio, so
        // all three must outlive it. closeBoard() and the order of the members see to that.
        dependencies.queue = m_queue.get();
        dependencies.connectivity = &m_connectivity;
        dependencies.audio = &m_audio;
        dependencies.scheduler = m_scheduler;
        dependencies.clock = m_clock;
        m_bloc = std::make_unique<OrderBloc>(std::move(dependencies));
        // Listening starts before the first event is added, since act() can only notice states
        // that are counted here.
        m_subscription = m_bloc->listen([this](const OrderState&) { ++m_emissions; });
        QObject::connect(m_bloc.get(), &OrderBloc::failedSnackbarRequested,
                         [this](const QString& message) { m_failures.push_back(message.toStdString()); });
        act([this] { m_bloc->add(OrderInitialFetchEvent::loadingFetch()); });
        // act() is content with any new state, so this makes sure that the board has really loaded
        // and not ended in another state.
        ASSERT_TRUE(std::holds_alternative<OrderLoaded>(m_bloc->state()));
    }

    // A fresh note history for each board; with m_oneNoteHistory, one for the whole test
    // (making box storage costs far more than a run on a board), emptied of what the last
    // board wrote into it.
    void openNoteHistory() {
        // The first call finds no m_hive and makes the storage even when m_oneNoteHistory is set;
        // later calls only empty it.
        if (m_oneNoteHistory && m_hive) {
            // exchange() hands the keys to the loop and leaves the member empty, so a key reported
            // while the tasks run cannot disturb the iteration and is kept for the next cleaning.
            for (const QString& key : std::exchange(m_writtenNoteKeys, {})) {
                runTask(m_hive->deleteValueByKey(key));
            }
            return;
        }
        m_hiveDir = std::make_unique<QTemporaryDir>();
        m_hive = std::make_shared<SqliteLocalHiveService>(m_hiveDir->path());
        runTask(m_hive->initService());
        LocalHiveService::setInstance(m_hive);
        // Collecting into a set means that a key written many times during a run is deleted once.
        m_noteWrites = QObject::connect(&OrderNoteHistoryChanges::instance(), &OrderNoteHistoryChanges::changed,
                                        [this](const QString& key) { m_writtenNoteKeys.insert(key); });
    }

    void closeBoard() {
        if (m_bloc) {
            m_bloc->close();
            // Lets the events that are already posted run while the bloc and the queue still
            // exist. After the resets below they would find their targets gone.
            processPostedEvents();
        }
        // The listener goes before the bloc it listens to, and the bloc before the queue it points
        // to. Resetting an empty pointer does nothing, so calling this twice is fine.
        m_subscription.reset();
        m_bloc.reset();
        m_queue.reset();
    }

    [[nodiscard]] qint64 areaId(const char* name) {
        // The result is dereferenced unchecked: the name must be one the back office knows. The
        // same holds for tableId().
        return *m_backOffice.tickets().areaIdByName(QString::fromLatin1(name));
    }
    [[nodiscard]] qint64 tableId(const char* name) {
        return *m_backOffice.tickets().tableIdByName(QString::fromLatin1(name));
    }

    static StoredItem dish(const char* name) {
        StoredItem item;
        item.menuName = QString::fromLatin1(name);
        return item;
    }

    // The back office's tickets at the start of each run.
    virtual void addTickets() {
        auto& store = m_backOffice.tickets();
        // Twenty minutes before the start, 19:10 UTC, so at the fixed server time of 19:35 the
        // tickets have been in preparation for 25 minutes.
        const qint64 earlier = kStartMs - 20 * 60'000;
        StoredTicket underWay;
        underWay.service = QStringLiteral("DINE IN");
        underWay.tableId = tableId("T3");
        underWay.stamps.preparing = earlier;
        StoredItem chips = dish("Chips");
        chips.isVoid = true;
        StoredItem tasting = dish("Tasting");
        tasting.menuPackage = 2;
        tasting.courses = {StoredCourse{QStringLiteral("Entree"), 1, {dish("Kingfish")}},
                           StoredCourse{QStringLiteral("Main"), 2, {dish("Lamb")}}};
        // Tests address these lines by position through lineId(): Soup is 0, Salad 1, the void
        // Chips 2 and the Tasting package 3. Inserting a line in front shifts the others.
        underWay.items = {dish("Soup"), dish("Salad"), chips, tasting};
        m_underWay = store.add(underWay);

        StoredTicket takeAway;
        takeAway.service = QStringLiteral("TAKE AWAY");
        takeAway.guest = QStringLiteral("Sam");
        takeAway.stamps.preparing = earlier;
        takeAway.items = {dish("Fish"), dish("Fries")};
        m_takeAway = store.add(takeAway);

        StoredTicket quick;
        quick.service = QStringLiteral("TAKE AWAY");
        quick.stamps.preparing = earlier;
        // A single line, so here a change to one item covers the whole ticket, unlike on the two
        // tickets above.
        quick.items = {dish("Burger")};
        m_quick = store.add(quick);

        StoredBistroGroup group;
        group.code = QStringLiteral("B9");
        // The group is stored first because its tickets carry its id.
        m_group = store.addBistroGroup(group);
        // This runs for each board, and ids left from the last run would make group() ask for
        // tickets that no longer belong to it.
        m_groupTickets.clear();
        for (const auto& names :
             {std::vector<const char*>{"Oysters", "Calamari"}, std::vector<const char*>{"Barramundi"}}) {
            StoredTicket ticket;
            ticket.service = QStringLiteral("DINE IN");
            ticket.tableId = tableId("T6");
            ticket.bistroGroupId = m_group;
            ticket.stamps.preparing = earlier;
            for (const char* name : names) {
                ticket.items.push_back(dish(name));
            }
            m_groupTickets.append(store.add(ticket));
        }
    }

    [[nodiscard]] qint64 lineId(qint64 ticket, int index, int course = -1) {
        // Nothing is checked here: ticket, index and course must exist. For m_underWay, index 3
        // alone gives the Tasting package, and index 3 with course 1 gives the first dish of its
        // second course, Lamb.
        const StoredItem& item = m_backOffice.tickets().ticket(ticket)->items[static_cast<std::size_t>(index)];
        return course < 0 ? item.id : item.courses[static_cast<std::size_t>(course)].items.front().id;
    }

    [[nodiscard]] BucketedOrders shown() const {
        // Held in a local because the pointer taken from it on the next line must not outlive it.
        // A board that is not loaded gives three empty lists.
        const OrderState state = m_bloc->state();
        const OrderLoaded* board = loadedBoard(state);
        return board ? BucketedOrders{board->loadedInitialOrders(), board->loadedInitialHoldOrders(),
                                      board->loadedInitialRecentOrders()}
                     : BucketedOrders{};
    }
    [[nodiscard]] OrderEntity onBoard(qint64 id) const {
        const TicketsById tickets = ReturnedOrders::ordersById(shown());
        const OrderEntity* found = tickets.find(id);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing ticket marks
        // the test as failed and the caller goes on with a default entity.
        EXPECT_NE(found, nullptr) << "ticket " << id << " is not on the board";
        return found ? *found : OrderEntity{};
    }
    // Searches depth first: a line itself, then the dishes in its package's courses. Lamb is thus
    // found through Tasting and its second course. The result is a copy, or nullopt when no line
    // has the id.
    [[nodiscard]] static std::optional<OrderItemEntity> findLine(const QList<OrderItemEntity>& items, qint64 id) {
        for (const OrderItemEntity& item : items) {
            if (item.id == id) {
                return item;
            }
            if (item.package) {
                for (const OrderItemCourseEntity& course : item.package->courses) {
                    if (auto found = findLine(course.items, id)) {
                        return found;
                    }
                }
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] OrderItemEntity line(qint64 ticket, qint64 id) const {
        // A line missing from a ticket that is there yields an empty item without failing the
        // test, so check the id when its presence matters.
        return findLine(onBoard(ticket)->orderItems, id).value_or(OrderItemEntity{});
    }
    [[nodiscard]] OrderItemPair pair(qint64 ticket, qint64 id) const { return {line(ticket, id), onBoard(ticket)}; }
    [[nodiscard]] OrderGroupEntity group() const {
        OrderGroupEntity card;
        card.bistroGroupId = m_group;
        // Must stay the same code that addTickets() stores for the group.
        card.code = QStringLiteral("B9");
        for (qint64 id : m_groupTickets) {
            card.orders.append(onBoard(id));
        }
        return card;
    }

    // Adds what addEvent adds and waits for the board it brings.
    void act(const std::function<void()>& addEvent) {
        // Taken before the event is added, so that a state emitted during addEvent() itself counts
        // too.
        const int before = m_emissions;
        addEvent();
        // The first new state ends the wait. When an event brings several, the later ones have to
        // be awaited separately. A timeout leaves only act(), and the calling test continues.
        ASSERT_TRUE(spinUntil([&] { return m_emissions > before; }, 15'000)) << "the board did not change";
    }

    // The back office's board, as the board buckets a fetch.
    BucketedOrders serverBoard() {
        QList<OrderEntity> lists[3];
        int at = 0;
        for (const SourceCall& call :
             {finished(m_source->fetchCurrentOrders(m_token)), finished(m_source->fetchHoldOrders(m_token)),
              finished(m_source->fetchRecentOrders(m_token))}) {
            // A failed fetch is reported with its error kind and leaves its list empty, so the
            // other lists can still be compared.
            EXPECT_TRUE(call->orders) << call->errorKind();
            for (const OrderModel& ticket : call->orders.value_or(QList<OrderModel>())) {
                lists[at].append(ticket);
            }
            // The position in the braces above picks the list: 0 current, 1 hold, 2 recent, as
            // bucketServerOrders() is given them.
            ++at;
        }
        return BoardLists::bucketServerOrders(lists[0], lists[1], lists[2]);
    }

    OrderFailedCallback failure() {
        // Feeds the same list as the bloc's failure signal, so a test finds both kinds of message
        // in m_failures. The callback refers to the fixture and must not outlive it.
        return [this](const QString& message) { m_failures.push_back(message.toStdString()); };
    }

    QString m_token;
    qint64 m_underWay = 0;
    qint64 m_takeAway = 0;
    qint64 m_quick = 0;
    qint64 m_group = 0;
    QList<qint64> m_groupTickets;

    // Read on each openBoard(); a test with many runs sets it before the first one.
    bool m_oneNoteHistory = false;
    // Declared ahead of m_hive, so the storage is let go before its folder is removed.
    std::unique_ptr<QTemporaryDir> m_hiveDir;
    std::shared_ptr<SqliteLocalHiveService> m_hive;
    QSet<QString> m_writtenNoteKeys;
    QMetaObject::Connection m_noteWrites;
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>(*DateTime::fromMsSinceEpoch(kServerNowMs));
    // Initialised from m_clock, which therefore has to be declared above it. Both last for the
    // whole test, and openBoard() does not set the time back.
    std::shared_ptr<FakeScheduler> m_scheduler = std::make_shared<FakeScheduler>(m_clock.get());
    InternetConnectionStatusService m_connectivity{[] { return nullptr; }};
    CountingAudio m_audio;
    std::shared_ptr<MemoryQueueStore> m_queueStore;
    std::unique_ptr<OfflineRequestQueue> m_queue;
    std::unique_ptr<OrderBloc> m_bloc;
    std::shared_ptr<OrderSelectionManagerCubit> m_selection;
    Subscription m_subscription;
    // Only ever grows, also across boards; act() compares it with its own earlier reading.
    int m_emissions = 0;
    // openBoard() does not clear it, so messages from several runs in one test add up.
    std::vector<std::string> m_failures;
};

}  // namespace kds::test
