// The ticket actions against the in-process back office: what each sends, how its answer is
// read, and what reaches the caller when the answer is not what was asked for.

#include "order_data_source_fixture.h"

#include "features/orders/data/datasources/order_action_table.h"

#include <QSet>

#include <functional>
#include <string>
#include <vector>

namespace kds::test {
namespace {

using backoffice::FaultScript;

// The bearer check in the test of all actions spells this text out again, so the two have to
// change together.
const QString kActionsToken = QStringLiteral("at-test");

using Invoke = std::function<QCoro::Task<QList<OrderModel>>(OrderRemoteDataSource&, QString)>;

// One action: how to call it, what it must send and how it reads its answer.
struct ActionCase {
    // Must equal the action's name in the action table; the coverage test compares them, and
    // caseNamed() looks cases up by it.
    std::string name;
    OrderActionOperation operation;
    // The input for the offline queue's request. It has to carry the same values as the call
    // inside invoke, because both are checked against the one path and body below.
    OrderActionArguments arguments;
    // Gives all actions one signature. Those that return a single ticket are wrapped by asList(),
    // so the tests can treat every result as a list.
    Invoke invoke;
    QString path;
    QByteArray body;
    // True when the caller gets all tickets of the answer, false when it gets a single one.
    bool readsList = false;
    // The text of the ServerException raised when the answer holds no usable ticket.
    QString noTicketMessage;
};

using One = QCoro::Task<OrderModel> (OrderRemoteDataSource::*)(qint64, QString);
using Many = QCoro::Task<QList<OrderModel>> (OrderRemoteDataSource::*)(QList<qint64>, QString);
using Group = QCoro::Task<QList<OrderModel>> (OrderRemoteDataSource::*)(qint64, QString);

// A stage on its four targets: ticket 5, item 7, items 3 and 5, bistro group 4.
struct StageRow {
    // Joined with Order, OrderItem, OrderItems or BistroGroup, this gives the action's name, so it
    // has to match the action table letter for letter.
    const char* stage;  // "markCook", "revertMarkHold", ...
    // The last path segment, shared by the four targets; only the prefix ticket/, ticket-item/ or
    // bistro-group/ differs.
    const char* pathEnd;
    One onTicket;
    One onItem;
    Many onItems;
    Group onGroup;
    // A column of its own because the group actions differ: markCook says "No returned orders"
    // while markHold says "No returned order". The other three targets use the same text for all
    // stages.
    const char* groupMessage;
};

const QString kNoOrder = QStringLiteral("No returned order");
const QString kNoOrders = QStringLiteral("No returned orders");

// Expands ten stages by four targets into 40 cases. For markCook the names are markCookOrder,
// markCookOrderItem, markCookOrderItems and markCookBistroGroup.
std::vector<ActionCase> stageCases() {
    using S = OrderRemoteDataSource;
    // The ticket and item columns have the same pointer type, so swapping them compiles. The
    // mistake shows only when the sent path is ticket/ instead of ticket-item/ or the other way
    // round.
    const std::vector<StageRow> stages = {
        {"markCook", "mark-as-cooking", &S::markCookOrder, &S::markCookOrderItem, &S::markCookOrderItems,
         &S::markCookBistroGroup, "No returned orders"},
        {"markReady", "mark-as-ready", &S::markReadyOrder, &S::markReadyOrderItem, &S::markReadyOrderItems,
         &S::markReadyBistroGroup, "No returned orders"},
        {"markDone", "mark-as-done", &S::markDoneOrder, &S::markDoneOrderItem, &S::markDoneOrderItems,
         &S::markDoneBistroGroup, "No returned orders"},
        {"markHold", "mark-as-hold", &S::markHoldOrder, &S::markHoldOrderItem, &S::markHoldOrderItems,
         &S::markHoldBistroGroup, "No returned order"},
        {"markVoidNotice", "mark-void-notice", &S::markVoidNoticeOrder, &S::markVoidNoticeOrderItem,
         &S::markVoidNoticeOrderItems, &S::markVoidNoticeBistroGroup, "No returned order"},
        {"revertMarkCook", "revert-cooking", &S::revertMarkCookOrder, &S::revertMarkCookOrderItem,
         &S::revertMarkCookOrderItems, &S::revertMarkCookBistroGroup, "No returned order"},
        {"revertMarkReady", "revert-ready", &S::revertMarkReadyOrder, &S::revertMarkReadyOrderItem,
         &S::revertMarkReadyOrderItems, &S::revertMarkReadyBistroGroup, "No returned order"},
        {"revertMarkDone", "revert-done", &S::revertMarkDoneOrder, &S::revertMarkDoneOrderItem,
         &S::revertMarkDoneOrderItems, &S::revertMarkDoneBistroGroup, "No returned orders"},
        {"revertMarkHold", "revert-hold", &S::revertMarkHoldOrder, &S::revertMarkHoldOrderItem,
         &S::revertMarkHoldOrderItems, &S::revertMarkHoldBistroGroup, "No returned orders"},
        {"revertMarkVoidNotice", "revert-void-notice", &S::revertMarkVoidNoticeOrder, &S::revertMarkVoidNoticeOrderItem,
         &S::revertMarkVoidNoticeOrderItems, &S::revertMarkVoidNoticeBistroGroup, "No returned orders"},
    };

    std::vector<ActionCase> cases;
    for (const StageRow& row : stages) {
        const std::string stage = row.stage;
        const QString end = QString::fromLatin1(row.pathEnd);
        // Stage plus suffix must spell a name the action table knows, because the result is
        // dereferenced at once.
        auto operation = [](const std::string& name) { return *orderActionNamed(name); };

        // The pointer is copied into a local so that the lambda can capture it by value. The rows
        // belong to this function and are gone by the time a test runs the case.
        const One onTicket = row.onTicket;
        cases.push_back({stage + "Order", operation(stage + "Order"), OrderActionArguments::ofId(5),
                         [onTicket](S& s, QString t) { return asList((s.*onTicket)(5, t)); },
                         QStringLiteral("ticket/") + end, R"({"ticket_id_":[5]})", false, kNoOrder});
        const One onItem = row.onItem;
        // One item goes to the same path as several, with its id as a list of one; what differs is
        // that a single ticket is read back.
        cases.push_back({stage + "OrderItem", operation(stage + "OrderItem"), OrderActionArguments::ofId(7),
                         [onItem](S& s, QString t) { return asList((s.*onItem)(7, t)); },
                         QStringLiteral("ticket-item/") + end, R"({"ticket_item_id_":[7]})", false, kNoOrder});
        const Many onItems = row.onItems;
        // Ids 3 and 5 appear in the arguments, in the call and in the body; a change to one of
        // them needs the other two as well.
        cases.push_back({stage + "OrderItems", operation(stage + "OrderItems"), OrderActionArguments::ofIds({3, 5}),
                         [onItems](S& s, QString t) {
                             return (s.*onItems)({3, 5}, t);
                         },
                         QStringLiteral("ticket-item/") + end, R"({"ticket_item_id_":[3,5]})", true, kNoOrders});
        const Group onGroup = row.onGroup;
        cases.push_back({stage + "BistroGroup", operation(stage + "BistroGroup"), OrderActionArguments::ofId(4),
                         [onGroup](S& s, QString t) { return (s.*onGroup)(4, t); },
                         QStringLiteral("bistro-group/") + end, R"({"bistro_group_id_":[4]})", true,
                         QString::fromLatin1(row.groupMessage)});
    }
    return cases;
}

std::vector<ActionCase> otherCases() {
    using S = OrderRemoteDataSource;
    using A = OrderActionOperation;
    using Args = OrderActionArguments;
    // Nine actions that do not follow the stage pattern, which brings the total to 49. Each states
    // its values three times: as queue arguments, in the direct call and in the expected body. The
    // two stick cases cover both outcomes: "12" is sent with its prefix, and three spaces are sent
    // as null.
    return {
        {"orderEditText", A::orderEditText, Args::ofText(5, QStringLiteral("No \"onions\"")),
         [](S& s, QString t) { return asList(s.orderEditText(5, QStringLiteral("No \"onions\""), t)); },
         QStringLiteral("ticket/edit-text"), R"({"ticket_id":5,"text":"No \"onions\""})", false, kNoOrder},
        // An undo back to no note sends null.
        {"orderItemEditText", A::orderItemEditText, Args::ofText(7, std::nullopt),
         [](S& s, QString t) { return asList(s.orderItemEditText(7, std::nullopt, t)); },
         QStringLiteral("ticket-item/edit-text"), R"({"ticket_item_id":7,"text":null})", false, kNoOrder},
        {"orderChangeTable", A::orderChangeTable, Args::ofTable(5, 12, 3),
         [](S& s, QString t) { return asList(s.orderChangeTable(5, 12, 3, t)); }, QStringLiteral("ticket/edit-table"),
         R"({"ticket_id":5,"fk_table":12,"fk_area":3})", false, kNoOrder},
        {"bistroGroupChangeTable", A::bistroGroupChangeTable, Args::ofTable(4, std::nullopt, std::nullopt),
         [](S& s, QString t) { return s.bistroGroupChangeTable(4, std::nullopt, std::nullopt, t); },
         QStringLiteral("bistro-group/edit-table"), R"({"bistro_group_id":4,"fk_table":null,"fk_area":null})", true,
         kNoOrders},
        {"orderChangeTableStick", A::orderChangeTableStick, Args::ofTableStick(5, 3, QStringLiteral("12")),
         [](S& s, QString t) { return asList(s.orderChangeTableStick(5, 3, QStringLiteral("12"), t)); },
         QStringLiteral("ticket/edit-table-stick"), R"({"ticket_id":5,"fk_area":3,"table_name":"TABLE STICK 12"})",
         false, kNoOrder},
        {"bistroGroupChangeTableStick", A::bistroGroupChangeTableStick,
         Args::ofTableStick(4, std::nullopt, QStringLiteral("   ")),
         [](S& s, QString t) { return s.bistroGroupChangeTableStick(4, std::nullopt, QStringLiteral("   "), t); },
         QStringLiteral("bistro-group/edit-table-stick"), R"({"bistro_group_id":4,"fk_area":null,"table_name":null})",
         true, kNoOrders},
        {"markPickUpPreparing", A::markPickUpPreparing, Args::ofId(5),
         [](S& s, QString t) { return asList(s.markPickUpPreparing(5, t)); },
         QStringLiteral("ticket/mark-preparing-at"), R"({"ticket_id_":[5]})", false, kNoOrder},
        {"markPickUpReady", A::markPickUpReady, Args::ofId(5),
         [](S& s, QString t) { return asList(s.markPickUpReady(5, t)); }, QStringLiteral("ticket/mark-ready-at"),
         R"({"ticket_id_":[5]})", false, kNoOrder},
        {"markPickUpClosed", A::markPickUpClosed, Args::ofId(5),
         [](S& s, QString t) { return asList(s.markPickUpClosed(5, t)); }, QStringLiteral("ticket/mark-closed-at"),
         R"({"ticket_id_":[5]})", false, kNoOrder},
    };
}

std::vector<ActionCase> allCases() {
    std::vector<ActionCase> cases = stageCases();
    // The temporary list lives as long as the loop, so its elements can be moved out. Stage cases
    // stay in front.
    for (ActionCase& other : otherCases()) {
        cases.push_back(std::move(other));
    }
    return cases;
}

// The result refers into the list passed in, so that list has to outlive it; the tests pass the
// fixture's m_cases.
const ActionCase& caseNamed(const std::vector<ActionCase>& cases, const std::string& name) {
    for (const ActionCase& candidate : cases) {
        if (candidate.name == name) {
            return candidate;
        }
    }
    // An unknown name marks the test as failed but does not stop it. The first case is returned so
    // that the caller still has something to run, which needs a list that is not empty.
    ADD_FAILURE() << "no action case " << name;
    return cases.front();
}

class OrderActionsTest : public OrderDataSourceTest {
protected:
    // Runs one action against one scripted answer. Old scripts and recorded requests are cleared
    // first, so that loops over many actions neither get the previous answer nor count earlier
    // requests. The answer has to be in place before invoke sends its request.
    SourceCall perform(const ActionCase& action, const QByteArray& body, int status = 200) {
        m_backOffice.clearScripts();
        m_backOffice.clearRequests();
        answer(action.path, status, body);
        return finished(action.invoke(*m_source, kActionsToken));
    }

    // GoogleTest creates a new fixture object for each test, so each test works on its own freshly
    // built list.
    std::vector<ActionCase> m_cases = allCases();
};

TEST_F(OrderActionsTest, TheCasesCoverEveryActionOnce) {
    QSet<int> operations;
    for (const ActionCase& action : m_cases) {
        operations.insert(static_cast<int>(action.operation));
        EXPECT_EQ(orderActionEntry(action.operation).name, action.name);
    }
    // The two counts work together. The set reaches the full size only if no action is missing,
    // and the vector has that same size only if none is listed twice.
    EXPECT_EQ(operations.size(), kOrderActionCount);
    EXPECT_EQ(m_cases.size(), static_cast<std::size_t>(kOrderActionCount));
}

// Every action: one PUT to its path with its body, byte for byte, the same bytes the offline
// queue is handed for it, the token as bearer; one ticket or the whole list read back in
// ordinal order.
TEST_F(OrderActionsTest, EveryActionSendsItsPathAndBodyAndReadsItsAnswer) {
    for (const ActionCase& action : m_cases) {
        SCOPED_TRACE(action.name);
        const SourceCall call = perform(action, actionAnswer({1, 2}));
        // Ends the whole test, because a failed call has no orders and the checks below reach into
        // the first one.
        ASSERT_EQ(call->errorKind(), "") << call->errorMessage().toStdString();

        // One request exactly: a retry or an extra fetch sent by the action would fail here.
        ASSERT_EQ(m_backOffice.requests().size(), 1);
        const backoffice::RecordedRequest& sent = m_backOffice.requests().front();
        EXPECT_EQ(sent.method, "PUT");
        EXPECT_EQ(sent.path, action.path);
        EXPECT_EQ(sent.body, action.body);
        EXPECT_EQ(sent.header("authorization"), std::optional<QByteArray>("Bearer at-test"));

        // Built from the operation and its arguments alone, without the data source. Comparing it
        // with the same expected path and body ties the queued form to the direct one.
        const OrderActionRequest queued = orderActionRequest(action.operation, action.arguments);
        EXPECT_EQ(queued.method, APIMethodType::put);
        EXPECT_EQ(queued.path, action.path);
        EXPECT_EQ(queued.body, action.body);

        // The answer lists ticket 2 before ticket 1.
        EXPECT_EQ(call->ids(), action.readsList ? QList<qint64>({2, 1}) : QList<qint64>({2}));
        // The first order is ticket 2 whether one ticket or the list is read.
        EXPECT_EQ(call->orders->front()->kind, ValueKind::model);
    }
}

// An answer without a ticket, or whose only ticket has no items, is a ServerException with
// the action's own message and no status code.
TEST_F(OrderActionsTest, EveryActionWithoutATicketFailsWithItsOwnMessage) {
    // The three bodies are an empty ticket map, no ticket key at all and a ticket with an empty
    // item map. A missing key thus counts as no ticket, whereas a list in place of the map is a
    // misshapen answer and fails differently, as the error test shows.
    const QByteArray emptyMap = R"({"status":"SUCCESS","result":{"Ticket_":{}}})";
    const QByteArray noTicketKey = R"({"status":"SUCCESS","result":{}})";
    const QByteArray itemless = R"({"result":{"Ticket_":{"9":{"id":9,"TicketItem_":{}}}}})";
    for (const ActionCase& action : m_cases) {
        SCOPED_TRACE(action.name);
        for (const QByteArray& body : {emptyMap, noTicketKey, itemless}) {
            SCOPED_TRACE(body.toStdString());
            const SourceCall call = perform(action, body);
            EXPECT_EQ(call->errorKind(), "ServerException");
            EXPECT_EQ(call->errorMessage(), action.noTicketMessage);
            // The request itself was answered with 200, so there is no failing status to report.
            EXPECT_EQ(call->errorStatus(), std::nullopt);
        }
    }
}

TEST_F(OrderActionsTest, ATicketWithItemsAfterAnItemlessOneIsTheAnswer) {
    // Ticket 9 lacks the TicketItem_ key altogether and is passed over. The action fails only if
    // no ticket with items is left, and here ticket 3 remains.
    const QByteArray body = R"({"result":{"Ticket_":{"9":{"id":9},"3":)" + ticketJson(3) + "}}}";
    const SourceCall call = perform(caseNamed(m_cases, "markReadyOrderItem"), body);
    EXPECT_EQ(call->ids(), QList<qint64>({3}));
}

struct ErrorCase {
    const char* action;
    int status;
    QByteArray body;
    // Empty means that the call is expected to succeed.
    std::string kind;
    // Compared for the named exceptions only; rows that expect an UnknownException leave it empty.
    QString message;
    // What the caller sees, not what the server sent: an UnknownException carries 500 even when
    // the answer was a 404 or a 200.
    std::optional<int> statusCode;
};

// The error families: the server's message reaches the caller only from the table-stick and
// pick-up actions; a refused answer is otherwise an UnknownException (500); a misshapen answer
// is an UnknownException from every action.
TEST_F(OrderActionsTest, ErrorsReachTheCallerAsTheirFamily) {
    // The spaces around the message are deliberate: the caller is expected to get it trimmed, as
    // "Table 12 is taken".
    const QByteArray refused = R"({"status":"ERROR","message":"  Table 12 is taken "})";
    const QByteArray envelope = R"({"status":"ERROR","message":"Stick refused"})";
    // The items come as a list where a map belongs, so the whole answer is rejected; an empty map
    // would merely make the ticket itemless.
    const QByteArray unreadable = R"({"result":{"Ticket_":{"3":{"id":3,"TicketItem_":[]}}}})";
    // Rows share bodies to show that the action decides the outcome. The same 422 gives its
    // message through a table stick but an UnknownException through orderChangeTable. In a 200
    // answer the sticks accept "error" in lower case and even without a message. Other actions
    // ignore the status field and go by the result: none at all is an UnknownException, an empty
    // ticket map a ServerException, and a usable ticket a success.
    const std::vector<ErrorCase> cases = {
        {"orderChangeTableStick", 422, refused, "APIMessageException", "Table 12 is taken", 422},
        {"bistroGroupChangeTableStick", 422, refused, "APIMessageException", "Table 12 is taken", 422},
        {"markPickUpPreparing", 409, R"({"message":"Already preparing"})", "APIMessageException", "Already preparing",
         409},
        {"markPickUpReady", 409, R"({"message":"Not yet"})", "APIMessageException", "Not yet", 409},
        {"markPickUpClosed", 409, R"({"message":"Closed"})", "APIMessageException", "Closed", 409},
        {"orderChangeTable", 422, refused, "UnknownException", {}, 500},
        {"markCookOrder", 422, refused, "UnknownException", {}, 500},
        {"markCookOrderItems", 404, refused, "UnknownException", {}, 500},
        // A blank message is no message.
        {"orderChangeTableStick", 500, R"({"status":"ERROR","message":"   "})", "UnknownException", {}, 500},
        {"markPickUpClosed", 502, "<html>Bad gateway</html>", "UnknownException", {}, 500},
        // An error envelope in a 2xx answer: only the table sticks look for it.
        {"orderChangeTableStick", 200, envelope, "APIMessageException", "Stick refused", 200},
        {"bistroGroupChangeTableStick", 200, R"({"status":"error"})", "APIMessageException", "", 200},
        {"markCookOrder", 200, envelope, "UnknownException", {}, 500},
        {"markCookOrder", 200, R"({"status":"ERROR","message":"x","result":{"Ticket_":{}}})", "ServerException",
         "No returned order", std::nullopt},
        {"markPickUpReady",
         200,
         R"({"status":"ERROR","message":"x","result":{"Ticket_":{"1":)" + ticketJson(1) + "}}}",
         "",
         {},
         std::nullopt},
        // Answers of the wrong shape.
        {"markReadyOrder", 200, R"({"result":[]})", "UnknownException", {}, 500},
        {"markReadyOrderItems", 200, R"({"result":{"Ticket_":[]}})", "UnknownException", {}, 500},
        {"markReadyOrder", 200, unreadable, "UnknownException", {}, 500},
        {"markReadyBistroGroup", 200, unreadable, "UnknownException", {}, 500},
        {"orderChangeTableStick", 200, unreadable, "UnknownException", {}, 500},
        {"markDoneOrder", 200, "not json", "UnknownException", {}, 500},
        {"markDoneOrder", 200, "", "UnknownException", {}, 500},
    };
    for (const ErrorCase& error : cases) {
        SCOPED_TRACE(std::string(error.action) + " " + std::to_string(error.status) + " " + error.body.toStdString());
        const SourceCall call = perform(caseNamed(m_cases, error.action), error.body, error.status);
        EXPECT_EQ(call->errorKind(), error.kind);
        // A successful row is done once its empty kind has matched, since there is no error to
        // look into.
        if (!error.kind.empty()) {
            if (error.kind != "UnknownException") {
                EXPECT_EQ(call->errorMessage(), error.message);
            }
            EXPECT_EQ(call->errorStatus(), error.statusCode);
        }
    }
}

TEST_F(OrderActionsTest, ALostConnectionIsANetworkExceptionForEveryKindOfAction) {
    // One action each for a single ticket, a bistro group, a table stick and a pick-up, so both
    // those that pass on server messages and those that do not are covered.
    for (const char* name : {"markDoneOrder", "markDoneBistroGroup", "orderChangeTableStick", "markPickUpReady"}) {
        SCOPED_TRACE(name);
        const ActionCase& action = caseNamed(m_cases, name);
        // The loop does not go through perform(), because a dropped connection has no status or
        // body to answer with; it therefore clears the scripts itself.
        m_backOffice.clearScripts();
        m_backOffice.script({}, action.path, FaultScript::dropConnection());
        const SourceCall call = finished(action.invoke(*m_source, kActionsToken));
        EXPECT_EQ(call->errorKind(), "NetworkException");
    }
}

// An action cancels a current-orders fetch in flight; held and recent fetches in flight go
// on and complete, and so do two actions of one path held at the same time.
TEST_F(OrderActionsTest, AnActionCancelsOnlyTheCurrentOrdersFetchInFlight) {
    // The answers are scripted before the fetches begin, so that each request finds its hold
    // waiting.
    holdThenAnswer(QStringLiteral("ticket/by-order"), actionAnswer({1}));
    // Held and recent answers list their tickets directly under result, without the Ticket_ level
    // used by the action answers.
    holdThenAnswer(QStringLiteral("ticket/hold"), R"({"result":{"8":)" + ticketJson(8) + "}}");
    holdThenAnswer(QStringLiteral("ticket/history"), R"({"result":{"9":)" + ticketJson(9) + "}}");
    const SourceCall current = begin(m_source->fetchCurrentOrders(kActionsToken));
    const SourceCall held = begin(m_source->fetchHoldOrders(kActionsToken));
    const SourceCall recent = begin(m_source->fetchRecentOrders(kActionsToken));
    // All three requests must have reached the server before the action starts; otherwise the test
    // could pass without there being anything in flight to cancel.
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 3; }));

    const ActionCase& done = caseNamed(m_cases, "markDoneOrder");
    holdThenAnswer(done.path, actionAnswer({1}));
    const SourceCall first = begin(done.invoke(*m_source, kActionsToken));
    const SourceCall second = begin(done.invoke(*m_source, kActionsToken));
    // Nothing has been released yet, so this fetch can end only by being cancelled.
    wait(current);
    // A cancelled fetch reaches its caller as an UnknownException with 500, not as a
    // NetworkException.
    EXPECT_EQ(current->errorKind(), "UnknownException");
    EXPECT_EQ(current->errorStatus(), 500);

    // Both actions are waiting at the server at once, so the second did not cancel the first
    // although they share a path.
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount(done.path) == 2; }));
    // Checked before release(), when an end could only come from a cancellation; afterwards both
    // finish in the normal way.
    EXPECT_FALSE(held->finished);
    EXPECT_FALSE(recent->finished);
    m_backOffice.release();
    wait(held);
    wait(recent);
    wait(first);
    wait(second);
    EXPECT_EQ(held->ids(), QList<qint64>({8}));
    EXPECT_EQ(recent->ids(), QList<qint64>({9}));
    EXPECT_EQ(first->ids(), QList<qint64>({1}));
    EXPECT_EQ(second->ids(), QList<qint64>({1}));
}

// Actions read their answers where they were called.
TEST_F(OrderActionsTest, AnActionReadsItsAnswerOnTheCallingThread) {
    // Item 32 has the number 5 where a choice object belongs and cannot be read; item 31 is well
    // formed.
    const QByteArray body = R"({"result":{"Ticket_":{"3":{"id":3,"TicketItem_":{"31":{"id":31},)"
                            R"("32":{"id":32,"TicketItemChoice_":{"1":5}}}}}}})";
    const SourceCall call = perform(caseNamed(m_cases, "markCookOrder"), body);
    ASSERT_EQ(call->errorKind(), "");
    // The unreadable item is dropped and the ticket survives with the other one, so a single bad
    // item does not fail the action.
    ASSERT_EQ(call->orders->front()->orderItems.size(), 1);
    EXPECT_EQ(m_skips->reasons(), QStringList{OrderMapper::kTicketItemParseSkipped});
    // The skip is reported from where the item is parsed, so its thread shows where parsing ran.
    // Moving the parsing to a worker thread would fail here.
    EXPECT_EQ(m_skips->threads(), QList<QThread*>{QThread::currentThread()});
}

}  // namespace
}  // namespace kds::test
