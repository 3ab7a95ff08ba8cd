// The order use cases over the real repository: each reaches the one operation its name
// says (the void-notice spellings and the field order of the parameter records are where a
// slip would hide), passes failures on unchanged, and the two without an operation answer
// without one.

#include "app/features/orders/repository/recording_order_data_source.h"

#include "core/errors/exceptions.h"
#include "core/services/local_hive_service.h"
#include "features/orders/data/repositories/order_repository_impl.h"
#include "features/orders/domain/usecases/order_fetch_usecases.h"
#include "features/orders/domain/usecases/order_note_usecases.h"
#include "features/orders/domain/usecases/order_pick_up_usecases.h"
#include "features/orders/domain/usecases/order_stage_usecases.h"
#include "features/orders/domain/usecases/order_table_usecases.h"
#include "features/orders/domain/usecases/order_unbacked_usecases.h"
#include "support/fake_preferences.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace kds::test {
namespace {

// Runs order use cases against a real OrderRepositoryImpl whose data source records the calls made
// to it, so a test can compare what arrives at the far end with what went in. SetUp opens a SQLite
// box service in a temporary folder and installs it as the shared instance before any use case
// runs. reached() then builds a use case on the repository, runs its task to the end and hands
// back the one call recorded. The stage and parameter tests go through reached(). The failure test
// and the last test call their use cases directly, because they check the result itself.
class OrderUsecasesTest : public ::testing::Test {
public:
    void SetUp() override {
        // The note edits remember the note before them in box storage.
        ASSERT_TRUE(m_folder.isValid());
        // The order matters: the folder must exist before the service is given its path, and the
        // service is initialised before it is installed as the shared instance.
        m_hive = std::make_shared<SqliteLocalHiveService>(m_folder.path());
        runTask(m_hive->initService());
        LocalHiveService::setInstance(m_hive);
        OrderEntity ticket;
        // The recorder holds a ticket with id 42, the same id the tests pass in for a whole
        // ticket.
        ticket.edit().id = 42;
        m_remote->ticket = OrderModel(ticket);
    }

    // Calls a use case built on the repository and gives the data-source call it led to.
    template <class Usecase, class... Params>
    DataSourceCall reached(Params... params) {
        Usecase usecase(m_repository);
        // Earlier calls are dropped first, so the count below covers this use case alone even when
        // one test calls reached() dozens of times.
        m_remote->calls.clear();
        runTask(usecase.call(std::move(params)...));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a DataSourceCall.
        EXPECT_EQ(m_remote->calls.size(), 1);
        return m_remote->lastCall();
    }

    // The instance is shared by the whole process, so it is cleared here; otherwise a later test
    // could reach a service whose folder has been removed.
    void TearDown() override { LocalHiveService::setInstance(nullptr); }

    // Members are destroyed in reverse order, so the fixture lets go of the repository and the box
    // service before the temporary folder is deleted.
    QTemporaryDir m_folder;
    std::shared_ptr<SqliteLocalHiveService> m_hive;
    std::shared_ptr<RecordingOrderDataSource> m_remote = std::make_shared<RecordingOrderDataSource>();
    std::shared_ptr<FakePreferences> m_preferences = std::make_shared<FakePreferences>();
    // Must stay below m_remote and m_preferences: members are initialised in the order they are
    // declared, and this one is built from both.
    OrderRepositoryPtr m_repository = std::make_shared<OrderRepositoryImpl>(m_remote, m_preferences);
};

// (use case, the data-source operation it reaches) for the 40 stage use cases.
struct StageRow {
    // Used as the trace label, so a failing row can be told from the others.
    const char* usecase;
    // Takes the fixture as an argument, which lets rows with different use case types and id
    // arguments share one signature. It calls reached() through a reference to the base fixture,
    // so that method has to be public; protected access would not compile here.
    std::function<DataSourceCall(OrderUsecasesTest&)> reach;
    const char* dataSource;
};

TEST_F(OrderUsecasesTest, EachStageUsecaseReachesTheOperationOfItsName) {
    // A ticket and one item by id, several items by their ids, a bistro group by id.
#define KDS_STAGE_ROWS(Usecase, DataSource)                                                                        \
    StageRow{#Usecase "Order", [](auto& t) { return t.template reached<Usecase##Order>(qint64(42)); },             \
             #DataSource "Order"},                                                                                 \
        StageRow{#Usecase "OrderItem", [](auto& t) { return t.template reached<Usecase##OrderItem>(qint64(7)); },  \
                 #DataSource "OrderItem"},                                                                         \
        StageRow{#Usecase "OrderItems",                                                                            \
                 [](auto& t) {                                                                                     \
                     return t.template reached<Usecase##OrderItems>(QList<qint64>{7, 9});                          \
                 },                                                                                                \
                 #DataSource "OrderItems"},                                                                        \
        StageRow {                                                                                                 \
#Usecase "BistroGroup",                                                                                    \
            [](auto& t) { return t.template reached<Usecase##BistroGroup>(qint64(3)); }, #DataSource "BistroGroup" \
    }
    // Each macro line expands to four rows, ten lines to 40. For example (OrderMarkCook, markCook)
    // gives OrderMarkCookOrder reaching "markCookOrder", then the OrderItem, OrderItems and
    // BistroGroup pairs. The second macro argument is written out and not derived, because the
    // names can differ: OrderMarkVoidNoticed goes with markVoidNotice.
    const StageRow rows[] = {
        KDS_STAGE_ROWS(OrderMarkCook, markCook),
        KDS_STAGE_ROWS(OrderMarkReady, markReady),
        KDS_STAGE_ROWS(OrderMarkDone, markDone),
        KDS_STAGE_ROWS(OrderMarkHold, markHold),
        KDS_STAGE_ROWS(OrderMarkVoidNoticed, markVoidNotice),
        KDS_STAGE_ROWS(OrderRevertMarkCook, revertMarkCook),
        KDS_STAGE_ROWS(OrderRevertMarkReady, revertMarkReady),
        KDS_STAGE_ROWS(OrderRevertMarkDone, revertMarkDone),
        KDS_STAGE_ROWS(OrderRevertMarkHold, revertMarkHold),
        KDS_STAGE_ROWS(OrderRevertMarkVoidNoticed, revertMarkVoidNotice),
    };
#undef KDS_STAGE_ROWS
    for (const StageRow& row : rows) {
        SCOPED_TRACE(row.usecase);
        // Compares the operation name only; the arguments of one list call are checked after the
        // loop.
        EXPECT_EQ(row.reach(*this).operation, QString::fromLatin1(row.dataSource));
    }
    // The ids arrive as given, in their order.
    EXPECT_EQ(reached<OrderMarkVoidNoticedOrderItems>(QList<qint64>{7, 9}).arguments, QStringList{"[7,9]"});
}

TEST_F(OrderUsecasesTest, ParameterRecordsReachTheirOperationFieldByField) {
    OrderEntity ticket;
    ticket.edit().id = 42;
    ticket.edit().note = QStringLiteral("A");
    OrderItemEntity item;
    item.id = 7;

    // The ids 42, 11 and 4 all differ, so two swapped fields would change the recorded arguments.
    EXPECT_EQ(reached<OrderChangeTable>(OrderChangeTableParams(ticket, 11, 4)),
              (DataSourceCall{"orderChangeTable", {"42", "11", "4"}, QString()}));
    // Text arguments are recorded inside quotes, so the name "5" cannot be mistaken for the number
    // 5.
    EXPECT_EQ(reached<OrderChangeTableStick>(OrderChangeTableStickParams(ticket, 4, QStringLiteral("5"))),
              (DataSourceCall{"orderChangeTableStick", {"42", "4", "\"5\""}, QString()}));
    EXPECT_EQ(reached<OrderChangeTableBistroGroup>(OrderChangeTableBistroGroupParams(3, 11, 4)),
              (DataSourceCall{"bistroGroupChangeTable", {"3", "11", "4"}, QString()}));
    // An absent stick name must arrive as null and not as an empty text.
    EXPECT_EQ(reached<OrderChangeTableStickBistroGroup>(OrderChangeTableStickBistroGroupParams(3, 4, std::nullopt)),
              (DataSourceCall{"bistroGroupChangeTableStick", {"3", "4", "null"}, QString()}));
    // The ticket already carries the note "A", so "B" in the call shows that the new text is sent
    // and not the old one.
    EXPECT_EQ(reached<OrderEditText>(OrderEditTextParams(ticket, QStringLiteral("B"))),
              (DataSourceCall{"orderEditText", {"42", "\"B\""}, QString()}));
    EXPECT_EQ(reached<OrderItemEditText>(OrderItemEditTextParams(item, QStringLiteral("C"))),
              (DataSourceCall{"orderItemEditText", {"7", "\"C\""}, QString()}));
    EXPECT_EQ(reached<OrderMarkPickUpPreparing>(qint64(42)).operation, QStringLiteral("markPickUpPreparing"));
    EXPECT_EQ(reached<OrderMarkPickUpReady>(qint64(42)).operation, QStringLiteral("markPickUpReady"));
    EXPECT_EQ(reached<OrderMarkPickUpClosed>(qint64(42)).operation, QStringLiteral("markPickUpClosed"));
    // The fetches take no parameters, so the parameter pack of reached() is empty and the
    // operation name is all there is to compare.
    EXPECT_EQ(reached<OrderFetchCurrentOrders>().operation, QStringLiteral("fetchCurrentOrders"));
    EXPECT_EQ(reached<OrderFetchHoldOrders>().operation, QStringLiteral("fetchHoldOrders"));
    EXPECT_EQ(reached<OrderFetchRecentOrders>().operation, QStringLiteral("fetchRecentOrders"));
    EXPECT_EQ(reached<OrderFetchAvailableTables>().operation, QStringLiteral("fetchAvailableTables"));
}

TEST_F(OrderUsecasesTest, ANetworkFailureReachesTheCallerAsItIs) {
    m_remote->error = std::make_exception_ptr(NetworkException(QStringLiteral("no answer")));
    OrderMarkReadyOrderItems usecase(m_repository);

    // Called directly, since reached() throws the result away and this test is about the result.
    const auto result = runTask(usecase.call({7, 9}));

    // Checks the outer value before the Result inside it, and stops the test on failure because
    // the next line reads error().
    ASSERT_TRUE(result && !result->has_value());
    EXPECT_EQ(result->error(), Failure::network(QStringLiteral("no answer")));
}

// How many values a stream gives before it ends.
QCoro::Task<int> valuesOf(QCoro::AsyncGenerator<Result<QList<OrderEntity>>> stream) {
    int count = 0;
    // Waiting on begin() runs the stream up to its first value or its end. A stream that ends at
    // once therefore compares equal to end() here and counts as 0.
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        ++count;
        co_await ++it;
    }
    co_return count;
}

TEST_F(OrderUsecasesTest, TheTwoUsecasesWithoutAnOperationAskNobody) {
    // Built by hand because reached() expects exactly one recorded call, and here there must be
    // none.
    OrderFetchOccupiedTableSticks sticks(m_repository);
    OrderListenPeriodicStream stream(m_repository);

    const auto occupied = runTask(sticks.call());
    const auto streamed = runTask(valuesOf(stream.call()));

    ASSERT_TRUE(occupied && !occupied->has_value());
    EXPECT_EQ(occupied->error().kind, FailureKind::Unknown);
    EXPECT_EQ(streamed, 0);
    EXPECT_TRUE(m_remote->calls.isEmpty());
}

}  // namespace
}  // namespace kds::test
