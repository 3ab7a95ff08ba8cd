// The order repository's skeleton over every operation: which data-source call it makes,
// with which token, and which failure each error of the data source becomes.

#include "order_repository_fixture.h"

#include "core/errors/exceptions.h"
#include "core/errors/http_client_error.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "support/fake_preferences.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kds::test {
namespace {

// One repository operation, run to its end, and the data-source call it must make.
struct Operation {
    // Shown in failure messages, and matched as text against the lists of the error mapping test,
    // so renaming a row here means renaming it there. It is the repository's name, which for three
    // void-notice reverts differs from the data source's.
    QString name;
    // Waits for the task and keeps just the failure. An empty result means success or a task that
    // did not finish, and runTask has already failed the test in the second case.
    std::function<std::optional<Failure>(OrderRepository&)> run;
    // Arguments are written as the recorder prints them: a number bare (42), a text in quotes
    // ("B"), a missing value as null, and an id list as one argument in brackets ([7,9]).
    DataSourceCall expected;  // token filled in by each test
    // True where a missing token is passed on as missing, false where it turns into the empty
    // text. It matters just to the test that runs without a stored token.
    bool tokenAsStored = false;
    // What must be in the note history for the operation to reach the server.
    std::function<void()> prepare = [] {};
};

using TicketOperation = QCoro::Task<Result<OrderEntity>> (OrderRepository::*)(qint64);
using ItemsOperation = QCoro::Task<Result<QList<OrderEntity>>> (OrderRepository::*)(QList<qint64>);
using GroupOperation = QCoro::Task<Result<QList<OrderEntity>>> (OrderRepository::*)(qint64);

// Builds the row of an action that takes one ticket id. The 42 passed in and the "42" expected
// must stay equal. The braces fill name, run and expected in order; the token stays empty, and
// tokenAsStored and prepare keep their defaults.
Operation onTicket(const QString& name, TicketOperation operation, const QString& dataSource) {
    return {name,
            [operation](OrderRepository& r) { return failureOf(runTask(std::invoke(operation, r, 42))); },
            {dataSource, {QStringLiteral("42")}, {}}};
}
// An item action also takes one id and gives back one ticket, so it shares the TicketOperation
// type. The compiler therefore cannot tell the two helpers apart, and the choice of the right one
// lies with the table. 7 is the id of the item inside serverTicket.
Operation onItem(const QString& name, TicketOperation operation, const QString& dataSource) {
    return {name,
            [operation](OrderRepository& r) { return failureOf(runTask(std::invoke(operation, r, 7))); },
            {dataSource, {QStringLiteral("7")}, {}}};
}
// Passes two ids, so that the expected "[7,9]" shows the whole list going out in one call, in the
// order given, rather than one call for each id.
Operation onItems(const QString& name, ItemsOperation operation, const QString& dataSource) {
    return {name,
            [operation](OrderRepository& r) {
                return failureOf(runTask(std::invoke(operation, r, QList<qint64>{7, 9})));
            },
            {dataSource, {QStringLiteral("[7,9]")}, {}}};
}
// Takes one id like a ticket action but returns a list of tickets. That makes GroupOperation a
// type of its own, and handing a group action to onTicket does not compile.
Operation onGroup(const QString& name, GroupOperation operation, const QString& dataSource) {
    return {name,
            [operation](OrderRepository& r) { return failureOf(runTask(std::invoke(operation, r, 3))); },
            {dataSource, {QStringLiteral("3")}, {}}};
}

// The ticket handed to operations that take an entity instead of an id: id 42, note "A", one item
// with id 7 and note "no onions". Each call builds a new one, so a test may change its copy
// freely.
OrderEntity shownTicket() {
    return serverTicket(42);
}

// All 55 operations. The data-source names are those of the ticket actions; the void-notice
// reverts are the repository's one renaming.
QList<Operation> allOperations() {
    using R = OrderRepository;
    // Four fetches, five stages and their five reverts in four forms each (ticket, item, items,
    // group), three pick-up stages, four table changes and four note operations: 4 + 20 + 20 + 3 +
    // 4 + 4 = 55. Rows with other parameters than one id or an id list are written out as lambdas,
    // as are the fetches.
    QList<Operation> operations = {
        {"fetchCurrentOrders",
         [](R& r) { return failureOf(runTask(r.fetchCurrentOrders())); },
         {"fetchCurrentOrders", {}, {}},
         true},
        {"fetchHoldOrders",
         [](R& r) { return failureOf(runTask(r.fetchHoldOrders())); },
         {"fetchHoldOrders", {}, {}},
         true},
        {"fetchRecentOrders",
         [](R& r) { return failureOf(runTask(r.fetchRecentOrders())); },
         {"fetchRecentOrders", {}, {}},
         true},
        {"fetchAvailableTables",
         [](R& r) { return failureOf(runTask(r.fetchAvailableTables())); },
         {"fetchAvailableTables", {}, {}}},

        onTicket("markCookOrder", &R::markCookOrder, "markCookOrder"),
        onItem("markCookOrderItem", &R::markCookOrderItem, "markCookOrderItem"),
        onItems("markCookOrderItems", &R::markCookOrderItems, "markCookOrderItems"),
        onGroup("markCookBistroGroup", &R::markCookBistroGroup, "markCookBistroGroup"),
        onTicket("markReadyOrder", &R::markReadyOrder, "markReadyOrder"),
        onItem("markReadyOrderItem", &R::markReadyOrderItem, "markReadyOrderItem"),
        onItems("markReadyOrderItems", &R::markReadyOrderItems, "markReadyOrderItems"),
        onGroup("markReadyBistroGroup", &R::markReadyBistroGroup, "markReadyBistroGroup"),
        onTicket("markDoneOrder", &R::markDoneOrder, "markDoneOrder"),
        onItem("markDoneOrderItem", &R::markDoneOrderItem, "markDoneOrderItem"),
        onItems("markDoneOrderItems", &R::markDoneOrderItems, "markDoneOrderItems"),
        onGroup("markDoneBistroGroup", &R::markDoneBistroGroup, "markDoneBistroGroup"),
        onTicket("markHoldOrder", &R::markHoldOrder, "markHoldOrder"),
        onItem("markHoldOrderItem", &R::markHoldOrderItem, "markHoldOrderItem"),
        onItems("markHoldOrderItems", &R::markHoldOrderItems, "markHoldOrderItems"),
        onGroup("markHoldBistroGroup", &R::markHoldBistroGroup, "markHoldBistroGroup"),
        onTicket("markVoidNoticeOrder", &R::markVoidNoticeOrder, "markVoidNoticeOrder"),
        onItem("markVoidNoticeOrderItem", &R::markVoidNoticeOrderItem, "markVoidNoticeOrderItem"),
        onItems("markVoidNoticeOrderItems", &R::markVoidNoticeOrderItems, "markVoidNoticeOrderItems"),
        onGroup("markVoidNoticeBistroGroup", &R::markVoidNoticeBistroGroup, "markVoidNoticeBistroGroup"),

        onTicket("revertMarkCookOrder", &R::revertMarkCookOrder, "revertMarkCookOrder"),
        onItem("revertMarkCookOrderItem", &R::revertMarkCookOrderItem, "revertMarkCookOrderItem"),
        onItems("revertMarkCookOrderItems", &R::revertMarkCookOrderItems, "revertMarkCookOrderItems"),
        onGroup("revertMarkCookBistroGroup", &R::revertMarkCookBistroGroup, "revertMarkCookBistroGroup"),
        onTicket("revertMarkReadyOrder", &R::revertMarkReadyOrder, "revertMarkReadyOrder"),
        onItem("revertMarkReadyOrderItem", &R::revertMarkReadyOrderItem, "revertMarkReadyOrderItem"),
        onItems("revertMarkReadyOrderItems", &R::revertMarkReadyOrderItems, "revertMarkReadyOrderItems"),
        onGroup("revertMarkReadyBistroGroup", &R::revertMarkReadyBistroGroup, "revertMarkReadyBistroGroup"),
        onTicket("revertMarkDoneOrder", &R::revertMarkDoneOrder, "revertMarkDoneOrder"),
        onItem("revertMarkDoneOrderItem", &R::revertMarkDoneOrderItem, "revertMarkDoneOrderItem"),
        onItems("revertMarkDoneOrderItems", &R::revertMarkDoneOrderItems, "revertMarkDoneOrderItems"),
        onGroup("revertMarkDoneBistroGroup", &R::revertMarkDoneBistroGroup, "revertMarkDoneBistroGroup"),
        onTicket("revertMarkHoldOrder", &R::revertMarkHoldOrder, "revertMarkHoldOrder"),
        onItem("revertMarkHoldOrderItem", &R::revertMarkHoldOrderItem, "revertMarkHoldOrderItem"),
        onItems("revertMarkHoldOrderItems", &R::revertMarkHoldOrderItems, "revertMarkHoldOrderItems"),
        onGroup("revertMarkHoldBistroGroup", &R::revertMarkHoldBistroGroup, "revertMarkHoldBistroGroup"),
        onTicket("revertMarkVoidNoticedOrder", &R::revertMarkVoidNoticedOrder, "revertMarkVoidNoticeOrder"),
        onItem("revertMarkVoidNoticedOrderItem", &R::revertMarkVoidNoticedOrderItem, "revertMarkVoidNoticeOrderItem"),
        onItems("revertMarkVoidNoticeOrderItems", &R::revertMarkVoidNoticeOrderItems, "revertMarkVoidNoticeOrderItems"),
        onGroup("revertMarkVoidNoticedBistroGroup", &R::revertMarkVoidNoticedBistroGroup,
                "revertMarkVoidNoticeBistroGroup"),

        onTicket("markPickUpPreparing", &R::markPickUpPreparing, "markPickUpPreparing"),
        onTicket("markPickUpReady", &R::markPickUpReady, "markPickUpReady"),
        onTicket("markPickUpClosed", &R::markPickUpClosed, "markPickUpClosed"),

        {"orderChangeTable",
         [](R& r) { return failureOf(runTask(r.orderChangeTable(shownTicket(), 11, 4))); },
         {"orderChangeTable", {"42", "11", "4"}, {}}},
        {"orderChangeTableStick",
         [](R& r) { return failureOf(runTask(r.orderChangeTableStick(shownTicket(), 4, QStringLiteral("5")))); },
         {"orderChangeTableStick", {"42", "4", "\"5\""}, {}}},
        {"bistroGroupChangeTable",
         [](R& r) { return failureOf(runTask(r.bistroGroupChangeTable(3, std::nullopt, std::nullopt))); },
         {"bistroGroupChangeTable", {"3", "null", "null"}, {}}},
        {"bistroGroupChangeTableStick",
         [](R& r) { return failureOf(runTask(r.bistroGroupChangeTableStick(3, 4, std::nullopt))); },
         {"bistroGroupChangeTableStick", {"3", "4", "null"}, {}}},

        {"orderEditText",
         [](R& r) { return failureOf(runTask(r.orderEditText(shownTicket(), QStringLiteral("B")))); },
         {"orderEditText", {"42", "\"B\""}, {}}},
        {"orderItemEditText",
         [](R& r) {
             // The edit goes out under the item's own id, 7, and not under the ticket's 42. The
             // temporary ticket lives until the end of the full expression, so it outlasts the run
             // of the task.
             return failureOf(runTask(r.orderItemEditText(shownTicket()->orderItems.first(), QStringLiteral("C"))));
         },
         {"orderItemEditText", {"7", "\"C\""}, {}}},
        {"orderUndoText",
         [](R& r) { return failureOf(runTask(r.orderUndoText(shownTicket()))); },
         {"orderEditText", {"42", "\"was\""}, {}},
         false,
         [] { runTask(OrderNoteHistory::remember(OrderNoteHistory::orderKey(42), QStringLiteral("was"))); }},
        {"orderItemUndoText",
         [](R& r) {
             // The undo needs the ticket as well as its item, so one named ticket supplies both.
             // The item's note is "no onions" while the history prepared below holds no note, so
             // the expected "null" can come from the history alone. The ticket undo works the same
             // way with "was" against "A".
             const OrderEntity ticket = shownTicket();
             return failureOf(runTask(r.orderItemUndoText(ticket, ticket->orderItems.first())));
         },
         {"orderItemEditText", {"7", "null"}, {}},
         false,
         [] { runTask(OrderNoteHistory::remember(OrderNoteHistory::itemKey(7), std::nullopt)); }},
    };
    return operations;
}

// Adds the one-call check that the table-driven tests share. The log tests derive from it too and
// so get the same preferences, box storage and recording data source.
class OrderRepositoryTest : public OrderRepositoryFixture {
protected:
    // Runs operation once on a fresh record and gives the one call it made.
    std::optional<Failure> runOnce(const Operation& operation) {
        // Has to happen before each run and not once per test: a successful undo forgets its
        // entry, and the edit rows earlier in the table remember notes of their own. With an empty
        // history an undo returns the ticket it was given and makes no call, which would break the
        // count below.
        operation.prepare();
        // The record grows over the whole test, so it is emptied here for the count to cover this
        // operation alone.
        m_remote->calls.clear();
        // The repository is created on first use and then kept, so the operations of one test run
        // in turn on the same object.
        const std::optional<Failure> failure = operation.run(repository());
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value. The caller goes on after a wrong count, and its trace names the operation.
        EXPECT_EQ(m_remote->calls.size(), 1) << "calls made by " << operation.name.toStdString();
        return failure;
    }
};

TEST_F(OrderRepositoryTest, EveryOperationMakesItsOneDataSourceCallWithTheStoredToken) {
    storeToken(QStringLiteral("at-1"));
    const QList<Operation> operations = allOperations();
    // Stops the test when a row is lost from or added to the table, so this number has to change
    // together with allOperations.
    ASSERT_EQ(operations.size(), 55);
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name.toStdString());
        // The table is const and carries no token, so the expected call is copied and the token
        // set on the copy. The comparison below then covers operation, arguments and token at
        // once.
        DataSourceCall expected = operation.expected;
        expected.token = QStringLiteral("at-1");

        EXPECT_EQ(runOnce(operation), std::nullopt);
        EXPECT_EQ(m_remote->lastCall(), expected);
    }
}

// Without a stored token the fetches go out without one (so the HTTP service sends no
// bearer token and tries no refresh); everything else sends the empty text.
TEST_F(OrderRepositoryTest, WithoutAStoredTokenOnlyTheThreeTicketFetchesSendNone) {
    // Counts the rows that took the first branch, so that setting or dropping tokenAsStored on a
    // row together with a change in the repository still shows up in the final check.
    int sentWithout = 0;
    for (const Operation& operation : allOperations()) {
        SCOPED_TRACE(operation.name.toStdString());
        // The returned failure is left aside here; runOnce still checks that exactly one call was
        // made, so lastCall belongs to this operation.
        runOnce(operation);
        const std::optional<QString> token = m_remote->lastCall().token;
        if (operation.tokenAsStored) {
            ++sentWithout;
            EXPECT_EQ(token, std::nullopt);
        } else {
            // An optional that holds the empty text is not equal to an empty optional, so this
            // fails if no token was sent. Qt compares a null and an empty QString as equal, so
            // either form of empty text passes.
            EXPECT_EQ(token, QString());
        }
    }
    EXPECT_EQ(sentWithout, 3);
}

// Closed preferences must behave like open ones without a token: the calls still go out. One fetch
// and one action are enough to show both forms, none for the fetch and the empty text for the
// action.
TEST_F(OrderRepositoryTest, PreferencesThatAreNotOpenReadAsNoToken) {
    auto closed = std::make_shared<FakePreferences>(/*open=*/false);
    // Built by hand because the fixture's repository() is tied to the real, opened preferences.
    // The local name hides that method inside this test.
    OrderRepositoryImpl repository(m_remote, closed);

    runTask(repository.fetchCurrentOrders());
    runTask(repository.markReadyOrder(42));

    ASSERT_EQ(m_remote->calls.size(), 2);
    EXPECT_EQ(m_remote->calls[0].token, std::nullopt);
    EXPECT_EQ(m_remote->calls[1].token, QString());
}

// All three calls go through the same kept repository object. A token remembered at construction
// or at the first call would show up as "at-1" in the second or third record; the third call
// checks this for a fetch, which treats a missing token differently.
TEST_F(OrderRepositoryTest, TheTokenIsReadAnewByEveryOperation) {
    storeToken(QStringLiteral("at-1"));
    runTask(repository().markReadyOrder(42));
    storeToken(QStringLiteral("at-2"));
    runTask(repository().markReadyOrder(42));
    runTask(repository().fetchHoldOrders());

    // Fatal, because the lines below index into the record and must not run on a shorter one.
    ASSERT_EQ(m_remote->calls.size(), 3);
    EXPECT_EQ(m_remote->calls[0].token, QStringLiteral("at-1"));
    EXPECT_EQ(m_remote->calls[1].token, QStringLiteral("at-2"));
    EXPECT_EQ(m_remote->calls[2].token, QStringLiteral("at-2"));
}

// Reading the token is part of the guarded section: a token that cannot be read as text
// fails the operation, which then sends nothing.
TEST_F(OrderRepositoryTest, AnUnreadableTokenIsAFailureAndNothingIsSent) {
    // Writes a number under the key that storeToken uses. The value is present but is no text,
    // which is a different case from a missing token: that one lets the call go out, this one does
    // not.
    ASSERT_TRUE(runTask(m_preferences->setValue(QStringLiteral("accessToken"), 1.5))->has_value());

    const auto result = runTask(repository().markDoneOrder(42));

    // Makes sure that the task finished and failed before error() is read. Of the failure itself
    // just the kind is fixed, so the wording of its message may change.
    ASSERT_TRUE(result && !result->has_value());
    EXPECT_EQ(result->error().kind, FailureKind::Unknown);
    EXPECT_TRUE(m_remote->calls.isEmpty());
}

// Covers the whole table, because the board queues a call on this kind of failure. The message
// must arrive unchanged. runOnce also demands a single recorded call per operation, so a
// repository that tried again by itself would fail here.
TEST_F(OrderRepositoryTest, ANetworkExceptionFromAnyOperationIsANetworkFailure) {
    storeToken(QStringLiteral("at-1"));
    // Set once and left in place for the whole loop; an exception_ptr can be thrown again any
    // number of times.
    m_remote->error = std::make_exception_ptr(NetworkException(QStringLiteral("HttpClientError [connectionError]")));
    for (const Operation& operation : allOperations()) {
        SCOPED_TRACE(operation.name.toStdString());
        EXPECT_EQ(runOnce(operation), Failure::network(QStringLiteral("HttpClientError [connectionError]")));
    }
}

// Each error kind against both mapping families: the standard one (here four stage, table
// and note operations and a fetch) and the API-message one of the table-stick changes and
// pick-up stages.
TEST_F(OrderRepositoryTest, EachErrorBecomesTheFailureOfItsMappingFamily) {
    // The answer attached to the client error with a message. The expected token failure carries
    // just the text "Forbidden" and no 403, unlike the server failures, which keep their status.
    const HttpErrorResponse forbidden{403, QStringLiteral(R"({"message":"Forbidden"})")};
    // Each row is one error with the failure expected from either family. The two differ in a
    // single row: an APIMessageException with status 422 becomes a server failure in the standard
    // family and an API-message failure in the other, both with text and status. The
    // UnknownException row shows a status being dropped: its 500 appears in neither result.
    const struct {
        const char* name;
        std::exception_ptr error;
        Failure standard;
        Failure apiMessage;
    } rows[] = {
        {"no ticket in the answer", std::make_exception_ptr(ServerException(QStringLiteral("No returned order"))),
         Failure::server(QStringLiteral("No returned order")), Failure::server(QStringLiteral("No returned order"))},
        {"server refusal with a status", std::make_exception_ptr(ServerException(QStringLiteral("Gone"), 410)),
         Failure::server(QStringLiteral("Gone"), 410), Failure::server(QStringLiteral("Gone"), 410)},
        {"the server's own message",
         std::make_exception_ptr(APIMessageException(QStringLiteral("Table stick 5 is taken"), 422)),
         Failure::server(QStringLiteral("Table stick 5 is taken"), 422),
         Failure::apiMessage(QStringLiteral("Table stick 5 is taken"), 422)},
        {"no answer", std::make_exception_ptr(NetworkException(QStringLiteral("timed out"))),
         Failure::network(QStringLiteral("timed out")), Failure::network(QStringLiteral("timed out"))},
        {"anything else the data source met", std::make_exception_ptr(UnknownException(QStringLiteral("odd"), 500)),
         Failure::unknown(QStringLiteral("odd")), Failure::unknown(QStringLiteral("odd"))},
        {"an HTTP client error with a message",
         std::make_exception_ptr(
             HttpClientError(HttpClientErrorKind::badResponse, QStringLiteral("Forbidden"), forbidden)),
         Failure::token(QStringLiteral("Forbidden")), Failure::token(QStringLiteral("Forbidden"))},
        {"an HTTP client error without a message",
         std::make_exception_ptr(HttpClientError(HttpClientErrorKind::connectionError, std::nullopt)),
         Failure::token(QString()), Failure::token(QString())},
        {"a fault of ours", std::make_exception_ptr(std::logic_error("bad state")),
         Failure::unknown(QStringLiteral("bad state")), Failure::unknown(QStringLiteral("bad state"))},
    };
    // Seven names here and five below, run against eight errors, make 96 runs. The names are those
    // in Operation::name and must match them exactly, since a row of the table found in neither
    // list is passed over.
    const QStringList standard = {"fetchCurrentOrders",     "markReadyOrder", "markDoneOrderItems", "orderChangeTable",
                                  "bistroGroupChangeTable", "orderEditText",  "orderItemUndoText"};
    const QStringList apiMessage = {"orderChangeTableStick", "bistroGroupChangeTableStick", "markPickUpPreparing",
                                    "markPickUpReady", "markPickUpClosed"};
    // Built once and used for all errors, as running an operation changes nothing in its row. What
    // an undo uses up is put back by its prepare step.
    const QList<Operation> operations = allOperations();
    for (const auto& row : rows) {
        // Replaces the error of the row before, and stays in force for the operations of this row.
        m_remote->error = row.error;
        for (const Operation& operation : operations) {
            const bool isStandard = standard.contains(operation.name);
            if (!isStandard && !apiMessage.contains(operation.name)) {
                continue;
            }
            // Names both the error and the operation, because the same check runs for each pair of
            // them.
            SCOPED_TRACE(std::string(row.name) + " from " + operation.name.toStdString());
            EXPECT_EQ(runOnce(operation), isStandard ? row.standard : row.apiMessage);
        }
    }
}

// Covers the table and note calls that take the number out of an entity, where a missing id
// becomes 0. The undo of a ticket without an id is not among them: it returns the ticket without
// asking the server.
TEST_F(OrderRepositoryTest, ATicketWithoutAnIdIsSentAsTicketZero) {
    OrderEntity withoutId = shownTicket();
    withoutId.edit().id.reset();
    // A copy, so clearing its id leaves the item inside the ticket with its 7.
    OrderItemEntity itemWithoutId = withoutId->orderItems.first();
    itemWithoutId.id.reset();

    runTask(repository().orderChangeTable(withoutId, 11, 4));
    runTask(repository().orderChangeTableStick(withoutId, 4, QStringLiteral("5")));
    runTask(repository().orderEditText(withoutId, QStringLiteral("B")));
    runTask(repository().orderItemEditText(itemWithoutId, QStringLiteral("C")));

    ASSERT_EQ(m_remote->calls.size(), 4);
    for (const DataSourceCall& call : m_remote->calls) {
        SCOPED_TRACE(call.operation.toStdString());
        // The id comes first in the arguments of all four calls, whether it is a ticket's or an
        // item's.
        EXPECT_EQ(call.arguments.first(), QStringLiteral("0"));
    }
}

// Sets distinct values on the data source and compares what comes out at the other end, for the
// three shapes of result: one ticket, a list of tickets and a list of tables.
TEST_F(OrderRepositoryTest, SuccessValuesAreTheDataSourcesOwnUnchanged) {
    TableModel table;
    table.id = QStringLiteral("11");
    table.name = QStringLiteral("T1");
    m_remote->tables = {table};
    // Duplicates and order as they came: the repository neither filters nor sorts.
    m_remote->tickets = {serverTicket(9), serverTicket(8), serverTicket(9)};

    // Asks with item id 7 but gets ticket 42, which the fixture's SetUp placed in the data source.
    const auto item = runTask(repository().markVoidNoticeOrderItem(7));
    const auto items = runTask(repository().markCookOrderItems({7, 9}));
    const auto tables = runTask(repository().fetchAvailableTables());

    // One item's action gives its whole ticket, still the server's model.
    ASSERT_TRUE(item && item->has_value());
    // The first star opens the optional of the finished task, the second the result inside it; the
    // assertion above has checked both.
    EXPECT_EQ(**item, OrderEntity(serverTicket(42)));
    // Checked by itself, so that a repository which rebuilt the ticket as a plain entity would be
    // noticed.
    EXPECT_EQ((*item)->fields().kind, ValueKind::model);
    ASSERT_TRUE(items && items->has_value());
    // The ids 9, 8, 9 are chosen so that sorting would give 8, 9, 9 and removing duplicates 9, 8;
    // either would fail.
    EXPECT_EQ(**items, (QList<OrderEntity>{serverTicket(9), serverTicket(8), serverTicket(9)}));
    ASSERT_TRUE(tables && tables->has_value());
    EXPECT_EQ(**tables, QList<TableEntity>{table});
}

// --- The void-notice log lines -------------------------------------------------------------

QStringList s_repositoryLog;

// Qt takes a plain function pointer as its message handler, which is why the lines go to a
// variable at file scope instead of a fixture member. Messages of other categories are dropped and
// none are passed on, so nothing reaches the usual output while this handler is installed. A
// context may have no category, hence the null check first.
void captureRepositoryLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArrayView(context.category) == "kds.orders.repository") {
        s_repositoryLog.append(message);
    }
}

// Swaps the process-wide message handler for the length of one test. The order mirrors itself: the
// base is set up before the swap and torn down after the old handler is back, so log lines from
// opening and closing the fixture are not captured.
class OrderRepositoryLogTest : public OrderRepositoryTest {
protected:
    void SetUp() override {
        OrderRepositoryTest::SetUp();
        // The list outlives the fixture object, so lines from the test before would otherwise be
        // counted here.
        s_repositoryLog.clear();
        m_previous = qInstallMessageHandler(&captureRepositoryLog);
    }
    void TearDown() override {
        // The handler belongs to the whole process; left in place it would go on swallowing the
        // messages of later tests.
        qInstallMessageHandler(m_previous);
        OrderRepositoryTest::TearDown();
    }

    // The handler that was active before SetUp. Should it still be null, installing it gives back
    // Qt's default handler.
    QtMessageHandler m_previous = nullptr;
};

// Four successful calls leave two lines: the list form of the void notice and the done action
// write nothing under this category.
TEST_F(OrderRepositoryLogTest, ASuccessfulVoidNoticeOfATicketOrAnItemLeavesOneLine) {
    storeToken(QStringLiteral("secret-token"));

    runTask(repository().markVoidNoticeOrder(42));
    runTask(repository().markVoidNoticeOrderItem(7));
    runTask(repository().markVoidNoticeOrderItems({7}));
    runTask(repository().markDoneOrder(42));

    // Both lines end in the same text, since the item action also returns the whole ticket; the
    // item id 7 does not appear. Changing serverTicket's number, status or items changes this
    // text.
    const QString ticket = QStringLiteral("OrderEntity(id: 42, dailyNumber: A12, status: voidNoticed, items: 1)");
    EXPECT_EQ(s_repositoryLog, (QStringList{QStringLiteral("this notice order ") + ticket,
                                            QStringLiteral("this notice order item ") + ticket}));
    // The token was stored first, so it does travel with these four calls; this makes sure that it
    // does not turn up in the captured lines.
    EXPECT_FALSE(s_repositoryLog.join(QLatin1Char('\n')).contains(QStringLiteral("secret-token")));
}

// The line is written from the returned ticket, so a failed call has nothing to report. Both
// actions that log on success are tried.
TEST_F(OrderRepositoryLogTest, AFailedVoidNoticeWritesNoLine) {
    m_remote->error = std::make_exception_ptr(ServerException(QStringLiteral("No returned order")));

    runTask(repository().markVoidNoticeOrder(42));
    runTask(repository().markVoidNoticeOrderItem(7));

    EXPECT_TRUE(s_repositoryLog.isEmpty()) << s_repositoryLog.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kds::test
