// The ticket and table fetches against the in-process back office.

#include "order_data_source_fixture.h"

#include "shared/data/models/model_read_error.h"
#include "support/fake_clock.h"
#include "support/printers.h"
#include "support/ticket_json_builder.h"

#include <QFuture>
#include <QSemaphore>

#include <QTcpServer>

#include <cstdlib>

#include <string>
#include <vector>

namespace kds::test {
namespace {

using backoffice::FaultScript;

const QString kFetchesToken = QStringLiteral("at-test");

using OrderFetch = QCoro::Task<QList<OrderModel>> (OrderRemoteDataSource::*)(std::optional<QString>);

struct FetchPath {
    const char* path;
    OrderFetch fetch;
};

const std::vector<FetchPath> kTicketFetches = {
    {"ticket/by-order", &OrderRemoteDataSource::fetchCurrentOrders},
    {"ticket/hold", &OrderRemoteDataSource::fetchHoldOrders},
    {"ticket/history", &OrderRemoteDataSource::fetchRecentOrders},
};

QByteArray resultOf(const QByteArray& resultJson) {
    return R"({"status":"SUCCESS","message":"Success","result":)" + resultJson + "}";
}

class OrderFetchesTest : public OrderDataSourceTest {
protected:
    SourceCall fetch(const FetchPath& path, std::optional<QString> token = kFetchesToken) {
        return finished((*m_source.*path.fetch)(std::move(token)));
    }
};

// Each ticket fetch: one GET without body to its path, the tickets in the payload's
// "ordinal" order; ids left out of "ordinal" are not read.
TEST_F(OrderFetchesTest, EachTicketFetchGivesTheTicketsInOrdinalOrder) {
    const QByteArray payload =
        "{\"1\":" + ticketJson(1) + ",\"2\":" + ticketJson(2) + ",\"3\":" + ticketJson(3) + R"(,"ordinal":[3,"1"]})";
    for (const FetchPath& path : kTicketFetches) {
        SCOPED_TRACE(path.path);
        m_backOffice.clearRequests();
        answer(QString::fromLatin1(path.path), 200, resultOf(payload));
        const SourceCall call = fetch(path);
        ASSERT_EQ(call->errorKind(), "");
        EXPECT_EQ(call->ids(), QList<qint64>({3, 1}));

        ASSERT_EQ(m_backOffice.requests().size(), 1);
        const backoffice::RecordedRequest& sent = m_backOffice.requests().front();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.path, QString::fromLatin1(path.path));
        EXPECT_TRUE(sent.body.isEmpty());
        EXPECT_TRUE(sent.query.isEmpty());
        EXPECT_EQ(sent.header("authorization"), std::optional<QByteArray>("Bearer at-test"));
    }
}

TEST_F(OrderFetchesTest, AFetchWithoutAStoredTokenSendsNoBearerToken) {
    answer(QStringLiteral("ticket/hold"), 200, resultOf("{}"));
    const SourceCall call = fetch(kTicketFetches[1], std::nullopt);
    EXPECT_EQ(call->errorKind(), "");
    ASSERT_EQ(m_backOffice.requests().size(), 1);
    EXPECT_FALSE(m_backOffice.requests().front().hasHeader("authorization"));
}

struct PayloadCase {
    const char* what;
    int status;
    QByteArray body;
    std::string kind;
    QList<qint64> ids;
};

// What the ticket fetches make of the answer's shape: only a "result" that is an object gives
// a list; everything else fails as an UnknownException (500), never as an empty list.
TEST_F(OrderFetchesTest, OnlyAResultObjectGivesATicketList) {
    const std::vector<PayloadCase> cases = {
        {"empty object", 200, resultOf("{}"), "", {}},
        {"empty list", 200, resultOf("[]"), "UnknownException", {}},
        {"number", 200, resultOf("5"), "UnknownException", {}},
        {"null", 200, resultOf("null"), "UnknownException", {}},
        {"error envelope without result", 200, R"({"status":"ERROR","message":"No branch"})", "UnknownException", {}},
        {"refused with a message", 422, R"({"status":"ERROR","message":"No branch"})", "UnknownException", {}},
        {"not JSON", 200, "<html></html>", "UnknownException", {}},
        // One unreadable ticket costs only itself; one without items is dropped.
        {"unreadable and itemless tickets",
         200,
         resultOf(R"({"4":{"id":4,"TicketItem_":[]},"5":{"id":5},"6":)" + ticketJson(6) + "}"),
         "",
         {6}},
    };
    for (const PayloadCase& payload : cases) {
        SCOPED_TRACE(payload.what);
        m_backOffice.clearScripts();
        answer(QStringLiteral("ticket/by-order"), payload.status, payload.body);
        const SourceCall call = fetch(kTicketFetches[0]);
        EXPECT_EQ(call->errorKind(), payload.kind);
        if (payload.kind.empty()) {
            EXPECT_EQ(call->ids(), payload.ids);
        } else {
            EXPECT_EQ(call->errorStatus(), 500);
        }
    }
}

// A string that is not valid text (a lone surrogate escape, bytes that are not UTF-8) reads
// as U+FFFD in its own ticket; the board keeps every ticket.
TEST_F(OrderFetchesTest, InvalidTextInOneTicketCostsNoTicket) {
    const QByteArray loneSurrogate =
        R"({"id":7,"note":"bad \ud800 note","TicketItem_":{"71":{"id":71,"menu_name":"Soup \udc00"}}})";
    const QByteArray notUtf8 =
        "{\"id\":8,\"note\":\"caf\xe9\",\"TicketItem_\":{\"81\":{\"id\":81,\"menu_name\":\"Tea\"}}}";
    answer(QStringLiteral("ticket/by-order"), 200,
           resultOf("{\"6\":" + ticketJson(6) + ",\"7\":" + loneSurrogate + ",\"8\":" + notUtf8 + "}"));
    const SourceCall call = fetch(kTicketFetches[0]);
    ASSERT_EQ(call->errorKind(), "");
    ASSERT_EQ(call->ids(), (QList<qint64>{6, 7, 8}));
    EXPECT_EQ(call->orders->at(1)->note, QStringLiteral("bad \uFFFD note"));
    EXPECT_EQ(call->orders->at(1)->orderItems.at(0).menuName, QStringLiteral("Soup \uFFFD"));
    EXPECT_EQ(call->orders->at(2)->note, QStringLiteral("caf\uFFFD"));
    EXPECT_TRUE(m_skips->reasons().isEmpty());
}

// The list is decoded off the calling thread: the mapper's report of the skipped ticket comes
// from another thread.
TEST_F(OrderFetchesTest, ATicketListIsDecodedOnAWorkerThread) {
    answer(QStringLiteral("ticket/history"), 200,
           resultOf(R"({"4":{"id":4,"TicketItem_":[]},"6":)" + ticketJson(6) + "}"));
    const SourceCall call = fetch(kTicketFetches[2]);
    EXPECT_EQ(call->ids(), QList<qint64>({6}));
    ASSERT_TRUE(spinUntil([&] { return !m_skips->threads().isEmpty(); }));
    EXPECT_EQ(m_skips->reasons(), QStringList{OrderMapper::kTicketParseSkipped});
    EXPECT_NE(m_skips->threads().front(), QThread::currentThread());
}

// The decode reads the body where it lies and lets it go before the tickets are made: the
// tickets carry every text, and a body still shared with its sender is left as it was.
TEST(OrderTicketDecodeTest, TheTicketsNeedNothingOfTheBodyAndASharedBodyStaysAsItWas) {
    const QByteArray sent = resultOf(R"({"7":)" + ticketJson(7) + R"(,"8":)" + ticketJson(8) + "}");
    QByteArray body(sent.constData(), sent.size());
    body.squeeze();
    const QByteArray kept = body;
    BackgroundResult<QList<OrderModel>> decoding =
        OrderRemoteDataSourceImpl::decodeTicketListOnWorker(body, OrderMapper(TicketSkipReporter(), nullptr));
    body = QByteArray();
    decoding.waitForFinished();
    const QList<OrderModel> tickets = decoding.take();
    EXPECT_EQ(kept, sent);
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_EQ(tickets[0]->dailyNumber, QStringLiteral("7"));
    ASSERT_EQ(tickets[1]->orderItems.size(), 1);
    EXPECT_EQ(tickets[1]->orderItems[0].menuName, QStringLiteral("Soup"));

    // A body that is not JSON fails on the worker, as before.
    BackgroundResult<QList<OrderModel>> broken = OrderRemoteDataSourceImpl::decodeTicketListOnWorker(
        QByteArray(R"({"result": )"), OrderMapper(TicketSkipReporter(), nullptr));
    EXPECT_THROW(broken.waitForFinished(), ModelReadError);
}

// A large list is parsed in two parts at once when a read thread is free: the tickets, and the
// reports of what could not be read, are those of the whole list's read, whether the helper
// parses the second part, is held up until the decode has taken it itself, or is one of several
// reading the tickets after. A text to be repaired in the second part is read as the whole is.
TEST(OrderTicketDecodeTest, ALargeListReadInTwoPartsGivesWhatTheWholeListGives) {
    const TicketJsonBuilder server({.ordinal = true,
                                    .ids = IdForm::text,
                                    .times = TimeForm::dateText,
                                    .htmlEntities = true,
                                    .nullForAbsent = true});
    QList<TicketSpec> tickets = generateTickets(120, 5);
    tickets[70].faults = {TicketFault::barcodeNotText};
    tickets[90].items[0].faults = {ItemFault::choiceIsNumber};
    tickets[100].id = tickets[10].id;
    const QByteArray body = resultOf(server.ticketMap(tickets));
    ASSERT_GT(body.size(), 1024 * 1024);
    QByteArray toRepair = body;
    toRepair.insert(toRepair.lastIndexOf("\"note\":\"") + 8, "\xff");

    for (const QByteArray& sent : {body, toRepair}) {
        std::vector<TicketSkipReport> wholeReports;
        const OrderMapper whole([&](const TicketSkipReport& report) { wholeReports.push_back(report); },
                                std::make_shared<FakeClock>());
        const QList<OrderModel> expected = OrderRemoteDataSourceImpl::decodeTicketList(sent, whole);
        ASSERT_EQ(expected.size(), 119);
        ASSERT_GE(wholeReports.size(), 2U);

        for (const int limit : {2, 4}) {
            for (const bool heldUp : {false, true}) {
                SCOPED_TRACE(testing::Message() << (sent == body ? "" : "to repair, ") << limit << " readers"
                                                << (heldUp ? ", the helper held up" : ""));
                TicketReadThreads threads(limit);
                QSemaphore release;
                for (int i = 0; heldUp && i < limit; ++i) {
                    threads.start([&release] { release.acquire(); });
                }
                std::vector<TicketSkipReport> reports;
                OrderMapper inParts([&](const TicketSkipReport& report) { reports.push_back(report); },
                                    std::make_shared<FakeClock>());
                inParts.setHelpers(&threads);
                threads.enter();
                EXPECT_EQ(OrderRemoteDataSourceImpl::decodeTicketList(sent, inParts), expected);
                threads.leave();
                release.release(limit);
                threads.waitForDone();
                EXPECT_EQ(reports, wholeReports);
                EXPECT_EQ(threads.mostReading(), 2) << "the second part handed to a helper";
            }
        }
    }
}

// A process that waits for the decodes before it ends exits cleanly while a full board was
// still decoding, the read threads that helped with it included.
TEST(OrderTicketDecodeDeathTest, AnEndAfterWaitingForTheDecodesIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QByteArray records;
    for (qint64 id = 1; id <= 3000; ++id) {
        records += (id > 1 ? "," : "") + ("\"" + QByteArray::number(id) + "\":") + ticketJson(id);
    }
    const QByteArray full = resultOf("{" + records + "}");
    EXPECT_EXIT(
        {
            // An earlier list builds the lookup tables that the exit then tears down.
            OrderRemoteDataSourceImpl::decodeTicketListOnWorker(resultOf(R"({"1":)" + ticketJson(1) + "}"),
                                                                OrderMapper(TicketSkipReporter(), nullptr))
                .waitForFinished();
            (void)OrderRemoteDataSourceImpl::decodeTicketListOnWorker(full, OrderMapper(TicketSkipReporter(), nullptr));
            OrderRemoteDataSourceImpl::waitForDecodes();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The three fetches run together, and two fetches of one path do not cancel each other.
TEST_F(OrderFetchesTest, FetchesInFlightTogetherAllComplete) {
    holdThenAnswer(QStringLiteral("ticket/by-order"), resultOf("{\"1\":" + ticketJson(1) + "}"));
    holdThenAnswer(QStringLiteral("ticket/hold"), resultOf("{\"2\":" + ticketJson(2) + "}"));
    holdThenAnswer(QStringLiteral("ticket/history"), resultOf("{\"3\":" + ticketJson(3) + "}"));
    const SourceCall current = begin(m_source->fetchCurrentOrders(kFetchesToken));
    const SourceCall again = begin(m_source->fetchCurrentOrders(kFetchesToken));
    const SourceCall held = begin(m_source->fetchHoldOrders(kFetchesToken));
    const SourceCall recent = begin(m_source->fetchRecentOrders(kFetchesToken));
    ASSERT_TRUE(spinUntil([&] { return m_backOffice.heldCount() == 4; }));
    EXPECT_EQ(m_backOffice.release(), 4);
    for (const SourceCall& call : {current, again, held, recent}) {
        wait(call);
    }
    EXPECT_EQ(current->ids(), QList<qint64>({1}));
    EXPECT_EQ(again->ids(), QList<qint64>({1}));
    EXPECT_EQ(held->ids(), QList<qint64>({2}));
    EXPECT_EQ(recent->ids(), QList<qint64>({3}));
}

struct TableCase {
    const char* what;
    int status;
    QByteArray body;
    std::string kind;
    QStringList names;
};

TEST_F(OrderFetchesTest, TheTableFetchReadsTheFreeTablesOrNoneWithoutAResult) {
    const QByteArray tables =
        R"({"21":{"id":21,"name":"T21","fk_area":"2"},"22":{"id":22,"name":"T22","fk_area":"2"},"ordinal":["22","21"]})";
    const std::vector<TableCase> cases = {
        {"two tables", 200, resultOf(tables), "", {QStringLiteral("T22"), QStringLiteral("T21")}},
        {"no result", 200, R"({"status":"SUCCESS"})", "", {}},
        {"null result", 200, resultOf("null"), "", {}},
        {"error envelope", 200, R"({"status":"ERROR","message":"No tables"})", "", {}},
        {"result list", 200, resultOf("[]"), "UnknownException", {}},
        {"body a list", 200, "[]", "UnknownException", {}},
        {"body a number", 200, "5", "UnknownException", {}},
        {"body not JSON", 200, "<html></html>", "UnknownException", {}},
        {"refused", 500, R"({"message":"Down"})", "UnknownException", {}},
    };
    for (const TableCase& table : cases) {
        SCOPED_TRACE(table.what);
        m_backOffice.clearScripts();
        m_backOffice.clearRequests();
        answer(QStringLiteral("table/get-list-available"), table.status, table.body);
        const SourceCall call = finished(m_source->fetchAvailableTables(kFetchesToken));
        ASSERT_EQ(call->errorKind(), table.kind);
        if (table.kind.empty()) {
            QStringList names;
            for (const TableModel& model : *call->tables) {
                names.append(model.name);
            }
            EXPECT_EQ(names, table.names);
        } else {
            EXPECT_EQ(call->errorStatus(), 500);
        }
        ASSERT_EQ(m_backOffice.requests().size(), 1);
        EXPECT_EQ(m_backOffice.requests().front().method, "GET");
    }
}

// A server that cannot be reached at all: NetworkException from fetches and actions alike.
TEST_F(OrderFetchesTest, NoConnectionAtAllIsANetworkException) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    auto unreachable = std::make_shared<AppEnvironment>();
    unreachable->load({
        {QStringLiteral("PRODUCTION_URL"), QStringLiteral("http://127.0.0.1:%1/").arg(port)},
        {QStringLiteral("PRODUCTION_WEBSOCKET_URL"), QStringLiteral("ws://127.0.0.1:1/app")},
    });
    APIService::setInstance(std::shared_ptr<APIService>(makeService(unreachable)));

    const SourceCall current = finished(m_source->fetchCurrentOrders(kFetchesToken));
    const SourceCall tables = finished(m_source->fetchAvailableTables(kFetchesToken));
    const SourceCall action = finished(m_source->markCookOrder(5, kFetchesToken));
    const SourceCall stick =
        finished(m_source->orderChangeTableStick(5, std::nullopt, QStringLiteral("1"), kFetchesToken));
    for (const SourceCall& call : {current, tables, action, stick}) {
        EXPECT_EQ(call->errorKind(), "NetworkException");
    }
}

}  // namespace
}  // namespace kds::test
