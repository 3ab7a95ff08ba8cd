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

#include "app/features/orders/datasources/order_data_source_fixture.h"
#include "app/features/orders/presentation/board_test_support.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/offline_request_queue.h"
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
#include "features/orders/presentation/widgets/order_action_row_presenter.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/task_runner.h"

#include "ticket_fields.h"
#include "ticket_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kds::test {
namespace {

using backoffice::StoredBistroGroup;
using backoffice::StoredCourse;
using backoffice::StoredItem;
using backoffice::StoredTicket;

const qint64 kStartMs = DateTime::utc(2024, 5, 3, 19, 30).msSinceEpoch();
const qint64 kServerNowMs = kStartMs + 5 * 60'000;

template <class OnOrder, class OnItem, class OnItems, class OnGroup>
OrderStageUsecases stageSet(const std::shared_ptr<OrderRepository>& repository) {
    return {std::make_shared<OnOrder>(repository), std::make_shared<OnItem>(repository),
            std::make_shared<OnItems>(repository), std::make_shared<OnGroup>(repository)};
}

// The board's use cases over one repository, as the container gives them.
OrderBlocUsecases usecasesOver(const std::shared_ptr<OrderRepository>& r) {
    OrderBlocUsecases u;
    u.fetchCurrentOrders = std::make_shared<OrderFetchCurrentOrders>(r);
    u.fetchHoldOrders = std::make_shared<OrderFetchHoldOrders>(r);
    u.fetchRecentOrders = std::make_shared<OrderFetchRecentOrders>(r);
    using A = StageAction;
    const auto set = [&u](A action, OrderStageUsecases stages) { u.stages[static_cast<std::size_t>(action)] = stages; };
    set(A::markCook, stageSet<OrderMarkCookOrder, OrderMarkCookOrderItem, OrderMarkCookOrderItems, OrderMarkCookBistroGroup>(r));
    set(A::markReady,
        stageSet<OrderMarkReadyOrder, OrderMarkReadyOrderItem, OrderMarkReadyOrderItems, OrderMarkReadyBistroGroup>(r));
    set(A::markDone, stageSet<OrderMarkDoneOrder, OrderMarkDoneOrderItem, OrderMarkDoneOrderItems, OrderMarkDoneBistroGroup>(r));
    set(A::markHold, stageSet<OrderMarkHoldOrder, OrderMarkHoldOrderItem, OrderMarkHoldOrderItems, OrderMarkHoldBistroGroup>(r));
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
    set(A::revertMarkVoidNoticed, stageSet<OrderRevertMarkVoidNoticedOrder, OrderRevertMarkVoidNoticedOrderItem,
                                           OrderRevertMarkVoidNoticedOrderItems, OrderRevertMarkVoidNoticedBistroGroup>(r));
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

BoardFields fieldsOfBoard(const BucketedOrders& board) {
    BoardFields fields;
    const std::pair<const char*, const QList<OrderEntity>*> lists[] = {
        {"current", &board.current}, {"hold", &board.hold}, {"recent", &board.recent}};
    for (const auto& [name, list] : lists) {
        auto& byId = fields[name];
        for (const OrderEntity& ticket : *list) {
            byId[ticket->id.value_or(-1)] = fieldsOf(ticket);
        }
    }
    return fields;
}

// "list id field: left X, right Y" for every difference.
std::string boardDifferences(const BoardFields& left, const BoardFields& right) {
    std::string found;
    for (const auto& [list, tickets] : left) {
        const auto& others = right.at(list);
        for (const auto& [id, fields] : tickets) {
            const auto other = others.find(id);
            if (other == others.end()) {
                found += "\n  " + list + " " + std::to_string(id) + ": only on the left";
                continue;
            }
            for (const auto& [field, value] : fields) {
                const auto match = other->second.find(field);
                const std::string theirs = match == other->second.end() ? "<missing>" : match->second;
                if (theirs != value) {
                    found += "\n  " + list + " " + std::to_string(id) + " " + field + ": " + value + " / " + theirs;
                }
            }
        }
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
void setPlaceholderNamesAside(BoardFields& predicted, BoardFields& expected) {
    for (auto& [list, tickets] : predicted) {
        for (auto& [id, fields] : tickets) {
            if (fields["table.name"] != "Table " + fields["fkTable"]) {
                continue;
            }
            for (Fields* side : {&fields, &expected[list][id]}) {
                side->erase("table.name");
                side->erase("table.areaName");
            }
        }
    }
}

class BoardReplayTest : public OrderDataSourceTest {
protected:
    void SetUp() override {
        OrderDataSourceTest::SetUp();
        m_token = m_backOffice.auth().issue().accessToken;
        m_preferences->seed("accessToken", m_token);
        m_backOffice.tickets().setClock([] { return kServerNowMs; });
    }

    void TearDown() override {
        closeBoard();
        LocalHiveService::setInstance(nullptr);
        OrderDataSourceTest::TearDown();
    }

    // A fresh back office with the sample tickets, a fresh note history and a loaded board.
    void openBoard() {
        closeBoard();
        auto& store = m_backOffice.tickets();
        store.clear();
        m_backOffice.clearScripts();
        addTickets();
        m_hiveDir = std::make_unique<QTemporaryDir>();
        auto hive = std::make_shared<SqliteLocalHiveService>(m_hiveDir->path());
        runTask(hive->initService());
        LocalHiveService::setInstance(hive);

        OfflineRequestQueueDependencies queueDependencies;
        queueDependencies.scheduler = std::make_shared<FakeScheduler>();
        queueDependencies.store = m_queueStore = std::make_shared<MemoryQueueStore>();
        queueDependencies.sender = std::make_shared<HttpQueuedRequestSender>(
            [api = m_shared]() -> APIService& { return *api; },
            [preferences = m_preferences]() -> SharedPreferencesService& { return *preferences; });
        queueDependencies.connectionStatus = &m_connectivity;
        queueDependencies.hasAccessToken = [] { return true; };
        m_queue = std::make_unique<OfflineRequestQueue>(std::move(queueDependencies));

        UserInformationDefinedState session = signedInSession();
        AreaEntity terrace;
        terrace.id = QString::number(areaId("Terrace"));
        terrace.name = QStringLiteral("Terrace");
        session.areas = {terrace};
        OrderBlocDependencies dependencies;
        dependencies.selection = std::make_shared<OrderSelectionManagerCubit>();
        dependencies.userInformation = std::make_shared<TestSession>(session);
        dependencies.selectedCategoryKds = std::make_shared<SelectedCategoryKdsCubit>();
        dependencies.usecases = usecasesOver(std::make_shared<OrderRepositoryImpl>(m_source, m_preferences));
        dependencies.queue = m_queue.get();
        dependencies.connectivity = &m_connectivity;
        dependencies.audio = &m_audio;
        dependencies.scheduler = m_scheduler;
        dependencies.clock = m_clock;
        m_bloc = std::make_unique<OrderBloc>(std::move(dependencies));
        m_subscription = m_bloc->listen([this](const OrderState&) { ++m_emissions; });
        QObject::connect(m_bloc.get(), &OrderBloc::failedSnackbarRequested,
                         [this](const QString& message) { m_failures.push_back(message.toStdString()); });
        act([this] { m_bloc->add(OrderInitialFetchEvent(false, false)); });
        ASSERT_TRUE(std::holds_alternative<OrderLoaded>(m_bloc->state()));
    }

    void closeBoard() {
        if (m_bloc) {
            m_bloc->close();
            processPostedEvents();
        }
        m_subscription.reset();
        m_bloc.reset();
        m_queue.reset();
    }

    [[nodiscard]] qint64 areaId(const char* name) { return *m_backOffice.tickets().areaIdByName(QString::fromLatin1(name)); }
    [[nodiscard]] qint64 tableId(const char* name) { return *m_backOffice.tickets().tableIdByName(QString::fromLatin1(name)); }

    static StoredItem dish(const char* name) {
        StoredItem item;
        item.menuName = QString::fromLatin1(name);
        return item;
    }

    void addTickets() {
        auto& store = m_backOffice.tickets();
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
        quick.items = {dish("Burger")};
        m_quick = store.add(quick);

        StoredBistroGroup group;
        group.code = QStringLiteral("B9");
        m_group = store.addBistroGroup(group);
        m_groupTickets.clear();
        for (const auto& names : {std::vector<const char*>{"Oysters", "Calamari"}, std::vector<const char*>{"Barramundi"}}) {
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
        const StoredItem& item = m_backOffice.tickets().ticket(ticket)->items[static_cast<std::size_t>(index)];
        return course < 0 ? item.id : item.courses[static_cast<std::size_t>(course)].items.front().id;
    }

    [[nodiscard]] BucketedOrders shown() const {
        const OrderState state = m_bloc->state();
        const OrderLoaded* board = loadedBoard(state);
        return board ? BucketedOrders{board->loadedInitialOrders(), board->loadedInitialHoldOrders(),
                                      board->loadedInitialRecentOrders()}
                     : BucketedOrders{};
    }
    [[nodiscard]] OrderEntity onBoard(qint64 id) const {
        const TicketsById tickets = ReturnedOrders::ordersById(shown());
        const OrderEntity* found = tickets.find(id);
        EXPECT_NE(found, nullptr) << "ticket " << id << " is not on the board";
        return found ? *found : OrderEntity{};
    }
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
        return findLine(onBoard(ticket)->orderItems, id).value_or(OrderItemEntity{});
    }
    [[nodiscard]] OrderItemPair pair(qint64 ticket, qint64 id) const { return {line(ticket, id), onBoard(ticket)}; }
    [[nodiscard]] OrderGroupEntity group() const {
        OrderGroupEntity card;
        card.bistroGroupId = m_group;
        card.code = QStringLiteral("B9");
        for (qint64 id : m_groupTickets) {
            card.orders.append(onBoard(id));
        }
        return card;
    }

    // Adds what addEvent adds and waits for the board it brings.
    void act(const std::function<void()>& addEvent) {
        const int before = m_emissions;
        addEvent();
        ASSERT_TRUE(spinUntil([&] { return m_emissions > before; }, 15'000)) << "the board did not change";
    }

    // The back office's board, as the board buckets a fetch.
    BucketedOrders serverBoard() {
        QList<OrderEntity> lists[3];
        int at = 0;
        for (const SourceCall& call : {finished(m_source->fetchCurrentOrders(m_token)),
                                       finished(m_source->fetchHoldOrders(m_token)),
                                       finished(m_source->fetchRecentOrders(m_token))}) {
            EXPECT_TRUE(call->orders) << call->errorKind();
            for (const OrderModel& ticket : call->orders.value_or(QList<OrderModel>())) {
                lists[at].append(ticket);
            }
            ++at;
        }
        return BoardLists::bucketServerOrders(lists[0], lists[1], lists[2]);
    }

    OrderFailedCallback failure() {
        return [this](const QString& message) { m_failures.push_back(message.toStdString()); };
    }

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
            {"soup ready", [=, this] { add(OrderMarkReadyOrderItemEvent(line(w, soup), current, onBoard(w), failure())); }},
            {"salad cooking", [=, this] { add(OrderMarkCookOrderItemEvent(line(w, salad), current, onBoard(w), failure())); }},
            {"lamb done", [=, this] { add(OrderMarkDoneOrderItemsEvent({pair(w, lamb)}, current, failure())); }},
            {"lamb back from done", [=, this] { add(OrderRevertMarkDoneOrderItemsEvent({pair(w, lamb)}, current, failure())); }},
            {"ticket held", [=, this] { add(OrderMarkHoldOrderEvent(onBoard(w), current, failure())); }},
            {"ticket back from hold on the hold tab",
             [=, this] { add(OrderRevertMarkHoldOrderEvent(onBoard(w), true, T::hold, failure())); }},
            {"ticket cooking", [=, this] { add(OrderMarkCookOrderEvent(onBoard(w), current, failure())); }},
            {"ticket ready", [=, this] { add(OrderMarkReadyOrderEvent(onBoard(w), current, failure())); }},
            {"ticket back from ready", [=, this] { add(OrderRevertMarkReadyOrderEvent(onBoard(w), current, failure())); }},
            {"ticket back from cooking", [=, this] { add(OrderRevertMarkCookOrderEvent(onBoard(w), current, failure())); }},
            {"voided chips noticed",
             [=, this] { add(OrderMarkVoidNoticedOrderItemEvent(line(w, chips), onBoard(w), current, failure())); }},
            {"chips notice reverted", [=, this] {
                 add(OrderRevertMarkVoidNoticedOrderItemEvent(line(w, chips), onBoard(w), false, current, failure()));
             }},
            {"kingfish and fish cooking",
             [=, this] { add(OrderMarkCookOrderItemsEvent({pair(w, kingfish), pair(t, fish)}, current, failure())); }},
            {"and back", [=, this] {
                 add(OrderRevertMarkCookOrderItemsEvent({pair(w, kingfish), pair(t, fish)}, current, failure()));
             }},
            {"group cooking", [=, this] { add(OrderMarkCookBistroGroupEvent(group(), failure())); }},
            {"group ready", [=, this] { add(OrderMarkReadyBistroGroupEvent(group(), failure())); }},
            {"group back from ready", [=, this] { add(OrderRevertMarkReadyBistroGroupEvent(group(), failure())); }},
            {"group held", [=, this] { add(OrderMarkHoldBistroGroupEvent(group(), current, failure())); }},
            {"group back from hold", [=, this] { add(OrderRevertMarkHoldBistroGroupEvent(group(), T::hold, failure())); }},
            {"group lines held", [=, this] {
                 add(OrderMarkHoldOrderItemsEvent({pair(m_groupTickets[0], oysters), pair(m_groupTickets[0], calamari)},
                                                  current, failure()));
             }},
            {"group lines back from hold", [=, this] {
                 add(OrderRevertMarkHoldOrderItemsEvent(
                     {pair(m_groupTickets[0], oysters), pair(m_groupTickets[0], calamari)}, current, failure()));
             }},
            {"fish held", [=, this] { add(OrderMarkHoldOrderItemEvent(line(t, fish), onBoard(t), current, failure())); }},
            {"fish back from hold",
             [=, this] { add(OrderRevertMarkHoldOrderItemEvent(line(t, fish), onBoard(t), false, current, failure())); }},
            {"pick-up preparing", [=, this] {
                 add(OrderMarkPickUpStageEvent(onBoard(t), PickUpStage::preparing, current, failure()));
             }},
            {"pick-up ready",
             [=, this] { add(OrderMarkPickUpStageEvent(onBoard(t), PickUpStage::ready, current, failure())); }},
            {"ticket note", [=, this] { add(OrderEditTextEvent(onBoard(t), QStringLiteral("No onions"), current)); }},
            {"line notes", [=, this] {
                 add(OrderItemsEditTextEvent({{line(t, fish), QStringLiteral("crispy")}, {line(t, fries), QStringLiteral("salted")}},
                                             current, failure()));
             }},
            {"ticket note undone", [=, this] { add(OrderUndoTextEvent(onBoard(t), current)); }},
            {"fish note undone", [=, this] { add(OrderItemUndoTextEvent(line(t, fish), onBoard(t), current)); }},
            {"to table T2", [=, this] {
                 add(OrderChangeTableEvent(onBoard(w), tableId("T2"), areaId("Main Dining"), current, failure(), {}));
             }},
            {"onto stick 12", [=, this] {
                 add(OrderChangeTableStickEvent(onBoard(t), areaId("Terrace"), QStringLiteral("12"), current, failure(), {}));
             }},
            {"group to P2", [=, this] {
                 add(OrderChangeTableBistroGroupEvent(group(), tableId("P2"), areaId("Terrace"), current, failure(), {}));
             }},
            {"group onto stick 4", [=, this] {
                 add(OrderChangeTableStickBistroGroupEvent(group(), std::nullopt, QStringLiteral("4"), current, failure(), {}));
             }},
            {"burger ticket done", [=, this] { add(OrderMarkDoneOrderEvent(onBoard(q), current, failure())); }},
            {"and back from done on the history tab",
             [=, this] { add(OrderRevertMarkDoneOrderEvent(onBoard(q), true, T::recentOrders, failure())); }},
            {"burger line done", [=, this] {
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

    QString m_token;
    qint64 m_underWay = 0;
    qint64 m_takeAway = 0;
    qint64 m_quick = 0;
    qint64 m_group = 0;
    QList<qint64> m_groupTickets;

    std::unique_ptr<QTemporaryDir> m_hiveDir;
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>(*DateTime::fromMsSinceEpoch(kServerNowMs));
    std::shared_ptr<FakeScheduler> m_scheduler = std::make_shared<FakeScheduler>(m_clock.get());
    InternetConnectionStatusService m_connectivity{[] { return nullptr; }};
    CountingAudio m_audio;
    std::shared_ptr<MemoryQueueStore> m_queueStore;
    std::unique_ptr<OfflineRequestQueue> m_queue;
    std::unique_ptr<OrderBloc> m_bloc;
    Subscription m_subscription;
    int m_emissions = 0;
    std::vector<std::string> m_failures;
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
    m_bloc->add(OrderChangeTableStickEvent(burger, std::nullopt, QStringLiteral("3"), SelectedCategoryType::currentOrders,
                                           failure(), {}));
    ASSERT_TRUE(spinUntil([&] { return m_failures.size() == 2; }, 15'000));
    EXPECT_EQ(m_failures, (std::vector<std::string>{"Failed to mark cook order #" + burger->dailyNumber.toStdString()
                                                        + ". Please try again.",
                                                    "Stick refused"}));
    EXPECT_EQ(boardDifferences(fieldsOfBoard(shown()), before), "");

    // An answer after the board was reloaded: dropped, and the reloaded board kept.
    backoffice::FaultScript held = backoffice::FaultScript::holdUntilReleased();
    m_backOffice.script({}, QStringLiteral("ticket/mark-as-ready"), held.once());
    m_bloc->add(OrderMarkReadyOrderEvent(burger, SelectedCategoryType::currentOrders, failure()));
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount(QStringLiteral("ticket/mark-as-ready")) > 0; }, 15'000));
    act([this] { m_bloc->add(OrderInitialFetchEvent(false, false)); });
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
