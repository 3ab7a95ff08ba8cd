#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <mutex>
#include <thread>

#include "core/services/error_report_service.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/data/snapshot/order_snapshot_codec.h"
#include "shared/data/models/model_read_error.h"
#include "support/fake_clock.h"
#include "support/printers.h"
#include "support/ticket_json_builder.h"

namespace kds {
namespace {

using test::FakeClock;

JsonDocument parse(const std::string& json) {
    auto document = parseJson(std::string_view(json));
    EXPECT_TRUE(document.has_value()) << json;
    return std::move(*document);
}

// A mapper whose reports are kept for the test to look at.
class OrderMapperTest : public ::testing::Test {
protected:
    [[nodiscard]] QList<qint64> ids(const QList<OrderModel>& orders) const {
        QList<qint64> result;
        for (const auto& order : orders)
            result.append(order->id.value_or(-1));
        return result;
    }
    [[nodiscard]] QStringList reasons() const {
        QStringList result;
        for (const auto& report : reports)
            result.append(report.reason);
        return result;
    }

    std::vector<TicketSkipReport> reports;
    OrderMapper mapper{[this](const TicketSkipReport& report) { reports.push_back(report); },
                       std::make_shared<FakeClock>()};
};

constexpr auto kItem = R"({"id": 1, "menu_name": "Soup"})";

std::string ticket(int id, const std::string& items, const std::string& extra = {}) {
    return "{\"id\": " + std::to_string(id) + ", \"TicketItem_\": " + items + (extra.empty() ? "" : ", " + extra) + "}";
}

TEST_F(OrderMapperTest, TicketsWithoutItemsAreDroppedSilently) {
    const auto doc = parse("{\"1\": " + ticket(1, "{}") + ", \"2\": {\"id\": 2}, \"3\": "
                           + ticket(3, R"({"a": 1, "b": "x", "ordinal": ["a"]})") + ", \"4\": " + ticket(4, "null")
                           + ", \"5\": " + ticket(5, std::string("{\"9\": ") + kItem + "}") + "}");
    EXPECT_EQ(ids(mapper.parseOrders(doc.root())), (QList<qint64>{5}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(OrderMapperTest, DocumentOrderWithoutOrdinalAndOrdinalOrderWithMissingKeys) {
    const std::string items = std::string("{\"1\": ") + kItem + "}";
    const auto plain = parse("{\"30\": " + ticket(30, items) + ", \"10\": " + ticket(10, items)
                             + ", \"x\": 5, \"20\": " + ticket(20, items) + "}");
    EXPECT_EQ(ids(mapper.parseOrders(plain.root())), (QList<qint64>{30, 10, 20}));

    // Keys the list leaves out are not read at all, even when they are broken.
    const auto ordered = parse("{\"ordinal\": [20, \"99\", \"10\", \"20\"], \"10\": " + ticket(10, items)
                               + ", \"20\": " + ticket(20, items) + ", \"30\": " + ticket(30, "[]") + "}");
    EXPECT_EQ(ids(mapper.parseOrders(ordered.root())), (QList<qint64>{20, 10, 20}))
        << "duplicates are the board's to remove";
    EXPECT_TRUE(reports.empty());

    const auto nullId =
        parse("{\"ordinal\": [null, 10], \"10\": " + ticket(10, items) + ", \"null\": " + ticket(5, items) + "}");
    EXPECT_EQ(ids(mapper.parseOrders(nullId.root())), (QList<qint64>{5, 10})) << "a null id names the key \"null\"";

    const auto twoEntriesOneId = parse("{\"a\": " + ticket(7, items) + ", \"b\": " + ticket(7, items) + "}");
    EXPECT_EQ(ids(mapper.parseOrders(twoEntriesOneId.root())), (QList<qint64>{7, 7}));
}

TEST_F(OrderMapperTest, ItemsFollowTheItemMapAndCourseLinesStayInTheirPackage) {
    const auto doc = parse("{\"1\": "
                           + ticket(1, R"({"ordinal": ["b", "a"],
                                  "a": {"id": 11, "menu_name": "A"},
                                  "b": {"id": 12, "menu_name": "Set", "Package_": {"c": {"name": "Main",
                                        "TicketItemPackageOption_": {"o": {"id": 13, "menu_name": "Child"}}}}}})",
                                    R"("fk_void": 0)")
                           + "}");
    const auto orders = mapper.parseOrders(doc.root());
    ASSERT_EQ(orders.size(), 1);
    const auto& items = orders[0]->orderItems;
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, 12);
    EXPECT_EQ(items[1].id, 11);
    EXPECT_EQ(items[0].package->courses[0].items[0].parentId, 12);
    EXPECT_TRUE(items[1].isOrderVoided) << "a present fk_void voids every item, whatever its value";
    EXPECT_TRUE(items[0].package->courses[0].items[0].isOrderVoided);
    EXPECT_EQ(orders[0]->status, OrderStatus::voided);
}

TEST_F(OrderMapperTest, UnreadableTicketsAreSkippedAndReportedInAFetch) {
    const std::string items = std::string("{\"1\": ") + kItem + "}";
    const auto doc = parse("{\"1\": " + ticket(1, items) + ", \"2\": " + ticket(2, "[]", R"("note": "n")")
                           + ", \"3\": " + ticket(3, items, R"("daily_number": 3)") + ", \"4\": " + ticket(4, "[1]")
                           + ", \"5\": {\"TicketItem_\": " + items + R"(, "done": 9000000000000000})"
                           + ", \"6\": " + ticket(6, items) + "}");
    EXPECT_EQ(ids(mapper.parseOrders(doc.root())), (QList<qint64>{1, 6}));
    ASSERT_EQ(reports.size(), 4);
    for (const auto& report : reports)
        EXPECT_EQ(report.reason, QStringLiteral("ticket-parse-skipped"));
    EXPECT_EQ(reports[0].extra, (ErrorReportExtra{{"ticket_id", QStringLiteral("2")},
                                                  {"ticket_keys", QStringList{"id", "TicketItem_", "note"}}}));
    EXPECT_EQ(reports[0].error.type, QStringLiteral("ModelReadError"));
    EXPECT_FALSE(reports[0].error.message.isEmpty());
    EXPECT_EQ(reports[3].extra[0], (ReportField{"ticket_id", QVariant()})) << "a ticket without an id";
}

TEST_F(OrderMapperTest, UnreadableItemsAreLeftOutAndReported) {
    const auto doc = parse("{\"1\": " + ticket(5, R"({
        "a": {"id": 1, "menu_name": "Soup"},
        "b": {"id": "2", "menu_name": "Salad", "TicketItemChoice_": {"c": 7}},
        "c": {"id": 3, "menu_name": "Bread"}})")
                           + "}");
    const auto orders = mapper.parseOrders(doc.root());
    ASSERT_EQ(orders.size(), 1);
    ASSERT_EQ(orders[0]->orderItems.size(), 2);
    EXPECT_EQ(orders[0]->orderItems[1].id, 3);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].reason, QStringLiteral("ticket-item-parse-skipped"));
    EXPECT_EQ(reports[0].extra, (ErrorReportExtra{{"ticket_id", QStringLiteral("5")},
                                                  {"item_id", QStringLiteral("2")},
                                                  {"item_keys", QStringList{"id", "menu_name", "TicketItemChoice_"}}}));
}

// The server's item maps end with their "ordinal" list and are read as they are walked; when
// the list names the items in another order, or leaves one out, the walk's reading is thrown
// away: the items and their reports are those of the list, each report made once.
TEST_F(OrderMapperTest, ItemMapsWithTheListLastAreReadInTheListsOrderReportingOnce) {
    const std::string items = R"({
        "a": {"id": 1, "menu_name": "Soup"},
        "b": {"id": "2", "menu_name": "Salad", "TicketItemChoice_": {"c": 7}},
        "c": {"id": 3, "menu_name": "Bread"},
        "d": {"id": 4, "cooking": 9000000000000000},)";
    struct Case {
        const char* ordinal;
        QList<qint64> itemIds;
        QList<QVariant> skippedIds;
    };
    const Case cases[] = {
        {R"(["a", "b", "c", "d"])", {1, 3}, {QStringLiteral("2"), QStringLiteral("4")}},
        {R"(["d", "c", "b", "a"])", {3, 1}, {QStringLiteral("4"), QStringLiteral("2")}},
        {R"(["c", "a", "d"])", {3, 1}, {QStringLiteral("4")}},
        {R"(["a", "a", "b"])", {1, 1}, {QStringLiteral("2")}},
    };
    for (const Case& c : cases) {
        reports.clear();
        const auto doc = parse("{\"1\": " + ticket(5, items + " \"ordinal\": " + c.ordinal + "}") + "}");
        const auto orders = mapper.parseOrders(doc.root());
        ASSERT_EQ(orders.size(), 1) << c.ordinal;
        QList<qint64> itemIds;
        for (const auto& item : orders[0]->orderItems)
            itemIds.append(item.id.value_or(-1));
        EXPECT_EQ(itemIds, c.itemIds) << c.ordinal;
        QList<QVariant> skippedIds;
        for (const auto& report : reports) {
            EXPECT_EQ(report.reason, QStringLiteral("ticket-item-parse-skipped")) << c.ordinal;
            skippedIds.append(report.extra[1].value);
        }
        EXPECT_EQ(skippedIds, c.skippedIds) << c.ordinal;
    }
}

// The same for a ticket map, which a mapper without helpers reads as it walks it: the walk's
// tickets stand only when the list names them in their order, and its skips are reported
// only then. Maps above sixteen tickets tell a key that comes twice by a table.
TEST_F(OrderMapperTest, TicketMapsWithTheListLastAreReadInTheListsOrderReportingOnce) {
    const std::string items = std::string("{\"1\": ") + kItem + "}";
    const auto members = [&](int count) {
        std::string map;
        for (int id = 1; id <= count; ++id)
            map += "\"" + std::to_string(id) + "\": " + (id % 3 == 0 ? ticket(id, "[1]") : ticket(id, items)) + ", ";
        return map;
    };
    const auto upTo = [](int count) {
        std::vector<int> ids;
        for (int id = 1; id <= count; ++id)
            ids.push_back(id);
        return ids;
    };
    const auto listOf = [](const std::vector<int>& ids) {
        std::string text;
        for (const int id : ids)
            text += (text.empty() ? "\"" : ", \"") + std::to_string(id) + "\"";
        return "\"ordinal\": [" + text + "]";
    };
    const auto readable = [](const std::vector<int>& ids) {
        QList<qint64> read;
        for (const int id : ids) {
            if (id % 3 != 0)
                read.append(id);
        }
        return read;
    };
    const auto unreadable = [](const std::vector<int>& ids) {
        QList<QVariant> skipped;
        for (const int id : ids) {
            if (id % 3 == 0)
                skipped.append(QString::number(id));
        }
        return skipped;
    };
    std::vector<int> many = upTo(20);
    std::vector<int> manyWithOneTwice = many;
    manyWithOneTwice.push_back(6);
    struct Case {
        const char* name;
        std::string map;
        std::vector<int> read;  // the tickets' ids in the order read
    };
    const Case cases[] = {
        {"the server's form", members(4) + listOf({1, 2, 3, 4}), {1, 2, 3, 4}},
        {"another order", members(4) + listOf({4, 3, 2, 1}), {4, 3, 2, 1}},
        {"a ticket left out", members(4) + listOf({1, 2, 4}), {1, 2, 4}},
        {"an id twice", members(4) + listOf({1, 2, 3, 4, 3}), {1, 2, 3, 4, 3}},
        {"many in the server's form", members(20) + listOf(many), many},
        // The second member of key "6" is readable, and the list's "6" names the first.
        {"many with a key twice", members(20) + "\"6\": " + ticket(6, items) + ", " + listOf(manyWithOneTwice),
         manyWithOneTwice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const auto doc = parse("{" + c.map + "}");
        EXPECT_EQ(ids(mapper.parseOrders(doc.root())), readable(c.read));
        QList<QVariant> skippedIds;
        for (const auto& report : reports) {
            EXPECT_EQ(report.reason, QStringLiteral("ticket-parse-skipped"));
            skippedIds.append(report.extra[0].value);
        }
        EXPECT_EQ(skippedIds, unreadable(c.read));
    }
}

TEST_F(OrderMapperTest, TicketWhoseItemsAllFailStaysWithNoItems) {
    const auto doc = parse(R"({"1": {"TicketItem_": {"a": {"cooking": 9000000000000000}, "b": {"Package_":
        {"c": {"TicketItemPackageOption_": "x"}}}}}})");
    const auto orders = mapper.parseOrders(doc.root());
    ASSERT_EQ(orders.size(), 1);
    EXPECT_TRUE(orders[0]->orderItems.isEmpty());
    EXPECT_EQ(reasons(),
              (QStringList{"ticket-item-parse-skipped", "ticket-item-parse-skipped", "ticket-all-items-unreadable"}));
    EXPECT_EQ(reports[1].extra[1], (ReportField{"item_id", QVariant()}));
    const auto& last = reports[2];
    EXPECT_EQ(last.error, ReportedError::stateError("every item on ticket null failed to parse"));
    EXPECT_EQ(last.extra, (ErrorReportExtra{{"ticket_id", QVariant()}, {"raw_item_count", qint64(2)}}));
}

// An item whose package lines hold packages of their own, `depth` items deep in all.
std::string nestedItem(int id, int depth) {
    std::string json = "{\"id\": " + std::to_string(id * 1000) + ", \"menu_name\": \"Leaf\"}";
    for (int level = depth - 1; level >= 1; --level) {
        json = "{\"id\": " + std::to_string(id * 1000 + level) + R"(, "menu_name": "Set", "Package_": {"c": )"
               + R"({"name": "Course", "TicketItemPackageOption_": {"o": )" + json + "}}}}";
    }
    return json;
}

// Packages nested beyond any menu cost only their item, and what is read stays within the
// nesting its snapshot can be read back with; near the parser's own limit nothing breaks.
TEST_F(OrderMapperTest, DeeplyNestedPackagesCostOnlyTheirItem) {
    const auto doc =
        parse("{\"1\": "
              + ticket(1, "{\"a\": " + nestedItem(1, 32) + ", \"b\": " + nestedItem(2, 33) + ", \"c\": " + kItem + "}")
              + "}");
    const auto orders = mapper.parseOrders(doc.root());
    ASSERT_EQ(orders.size(), 1);
    ASSERT_EQ(orders[0]->orderItems.size(), 2);
    EXPECT_EQ(orders[0]->orderItems[0].id, 1001);
    EXPECT_EQ(orders[0]->orderItems[1].id, 1);
    EXPECT_EQ(reasons(), QStringList{"ticket-item-parse-skipped"});
    EXPECT_EQ(reports[0].extra[1], (ReportField{"item_id", QStringLiteral("2001")}));

    // The deepest readable ticket, saved with a board inside a session document, reads back.
    JsonWriter writer;
    writer.startObject();
    writer.key("session");
    writer.startObject();
    writer.key("board");
    writer.startObject();
    writer.key("current");
    writer.startArray();
    OrderSnapshotCodec::encodeOrder(orders[0], writer);
    writer.endArray();
    writer.endObject();
    writer.endObject();
    writer.endObject();
    const QByteArray saved = writer.toByteArray();
    const auto savedDocument = parseJson(QByteArrayView(saved));
    ASSERT_TRUE(savedDocument) << savedDocument.error().message.toStdString();
    const auto board = jsonField(*jsonField(savedDocument->root(), "session"), "board");
    const auto current = asArray(*jsonField(*board, "current"));
    const OrderEntity restored = OrderSnapshotCodec::decodeOrder(*current->begin());
    const OrderItemEntity* line = &restored->orderItems[0];
    int depth = 1;
    while (line->package && !line->package->courses.isEmpty() && !line->package->courses[0].items.isEmpty()) {
        line = &line->package->courses[0].items[0];
        ++depth;
    }
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(line->menuName, QStringLiteral("Leaf"));

    // As deep as a socket frame or a fetch can be parsed at all: refused, not a crash.
    reports.clear();
    const auto deepest = parse("{\"1\": " + ticket(1, "{\"a\": " + nestedItem(1, 254) + "}") + "}");
    const auto refused = mapper.parseOrders(deepest.root());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0]->orderItems.isEmpty());
    EXPECT_EQ(reasons(), (QStringList{"ticket-item-parse-skipped", "ticket-all-items-unreadable"}));
}

// A map of `count` tickets in which every 37th ticket cannot be read, every 41st has an item
// that cannot be read, and every 43rd has no items, listed by "ordinal" in reverse.
std::string mixedTicketMap(int count) {
    std::string map = "{\"ordinal\": [";
    for (int id = count; id >= 1; --id)
        map += std::to_string(id) + (id > 1 ? "," : "]");
    for (int id = 1; id <= count; ++id) {
        std::string items = std::string("{\"1\": ") + kItem + "}";
        if (id % 41 == 0)
            items = R"({"1": {"id": 1, "menu_name": "Soup"}, "2": {"id": 2, "TicketItemChoice_": {"c": 7}}})";
        if (id % 43 == 0)
            items = "{}";
        map += ", \"" + std::to_string(id) + "\": " + (id % 37 == 0 ? ticket(id, "[1]") : ticket(id, items));
    }
    return map + "}";
}

// A large map read with helpers gives what one thread gives: the same tickets in the same
// order, the same reports in the same order, each made on the calling thread. Helpers never
// make more threads read than the limit, and the read does not wait for helpers that cannot
// join: when the pool's threads are all held up, or the limit is reached by other reads.
TEST_F(OrderMapperTest, HelpersReadALargeMapAsOneThreadDoes) {
    struct Case {
        const char* name;
        std::string map;
    };
    const kds::test::TicketJsonBuilder server({.ordinal = true,
                                               .shuffleKeys = true,
                                               .ids = kds::test::IdForm::text,
                                               .times = kds::test::TimeForm::dateText,
                                               .htmlEntities = true,
                                               .nullForAbsent = true});
    const Case cases[] = {
        {"hand-made tickets, some unreadable", mixedTicketMap(700)},
        {"generated tickets in the server's form", server.ticketMap(test::generateTickets(600, 11)).toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = parse(c.map);
        reports.clear();
        const QList<OrderModel> alone = mapper.parseOrders(doc.root());
        const std::vector<TicketSkipReport> aloneReports = std::exchange(reports, {});
        ASSERT_GT(alone.size(), 500);

        constexpr int kLimit = 4;
        TicketReadThreads threads(kLimit);
        std::vector<QThread*> reportThreads;
        OrderMapper shared(
            [&](const TicketSkipReport& report) {
                reports.push_back(report);
                reportThreads.push_back(QThread::currentThread());
            },
            std::make_shared<FakeClock>());
        const auto readShared = [&](TicketReadThreads& helpers, const char* what) {
            SCOPED_TRACE(what);
            reports.clear();
            reportThreads.clear();
            shared.setHelpers(&helpers);
            helpers.enter();
            EXPECT_EQ(shared.parseOrders(doc.root()), alone);
            helpers.leave();
            EXPECT_EQ(reports, aloneReports);
            for (QThread* thread : reportThreads)
                EXPECT_EQ(thread, QThread::currentThread());
            EXPECT_LE(helpers.mostReading(), kLimit);
        };

        readShared(threads, "helpers free");

        QSemaphore release;
        for (int i = 0; i < kLimit; ++i)
            threads.start([&release] { release.acquire(); });
        readShared(threads, "every helper thread held up");
        release.release(kLimit);
        threads.waitForDone();

        TicketReadThreads busy(kLimit);
        for (int i = 0; i < kLimit - 1; ++i)
            busy.enter();
        readShared(busy, "three other decodes reading");
        busy.waitForDone();
        EXPECT_EQ(busy.mostReading(), kLimit) << "no helper joined";
    }
}

TEST_F(OrderMapperTest, ActionResultsFailOnAnUnreadableTicket) {
    const std::string items = std::string("{\"1\": ") + kItem + "}";
    const auto result = parse("{\"Ticket_\": {\"1\": " + ticket(1, "{}") + ", \"2\": " + ticket(2, items)
                              + ", \"3\": " + ticket(3, items) + "}}");
    EXPECT_EQ(mapper.parseOrder(result.root())->fields().id, 2) << "the first ticket that has items";
    EXPECT_EQ(ids(mapper.parseBistroOrders(result.root())), (QList<qint64>{2, 3}));

    const auto none = parse(R"({"Ticket_": null, "other": 1})");
    EXPECT_EQ(mapper.parseOrder(none.root()), std::nullopt);
    EXPECT_TRUE(mapper.parseBistroOrders(none.root()).isEmpty());
    const auto empty = parse(R"({"Ticket_": {"1": {"id": 1}}})");
    EXPECT_EQ(mapper.parseOrder(empty.root()), std::nullopt);

    for (const std::string& json : std::vector<std::string>{
             R"({"Ticket_": []})",
             R"({"Ticket_": "1"})",
             "{\"Ticket_\": {\"1\": " + ticket(1, items) + ", \"2\": " + ticket(2, "[]") + "}}",
             "{\"Ticket_\": {\"1\": " + ticket(1, items, R"("barcode": 5)") + "}}",
         }) {
        const auto doc = parse(json);
        EXPECT_THROW((void)mapper.parseOrder(doc.root()), ModelReadError) << json;
        EXPECT_THROW((void)mapper.parseBistroOrders(doc.root()), ModelReadError) << json;
    }
    EXPECT_TRUE(reports.empty());

    // Items still fail one by one in an action's answer.
    const auto oneBad =
        parse("{\"Ticket_\": {\"1\": " + ticket(1, R"({"a": {"id": 1}, "b": {"hold": "-9000000000000000"}})") + "}}");
    EXPECT_EQ(mapper.parseOrder(oneBad.root())->fields().orderItems.size(), 1);
    EXPECT_EQ(reasons(), (QStringList{"ticket-item-parse-skipped"}));
}

TEST_F(OrderMapperTest, PayloadsThatAreNotMapsFailTheCall) {
    for (const std::string json : {"[]", "\"tickets\"", "null"}) {
        const auto doc = parse(json);
        EXPECT_THROW((void)mapper.parseOrders(doc.root()), ModelReadError) << json;
        EXPECT_THROW((void)mapper.parseOrder(doc.root()), ModelReadError) << json;
        EXPECT_THROW((void)mapper.parseBistroOrders(doc.root()), ModelReadError) << json;
    }
}

TEST_F(OrderMapperTest, AThrowingReporterCostsNoTickets) {
    const OrderMapper throwing([](const TicketSkipReport&) { throw std::runtime_error("reporter down"); });
    const auto doc =
        parse("{\"1\": " + ticket(1, "[]") + ", \"2\": " + ticket(2, std::string("{\"1\": ") + kItem + "}") + "}");
    EXPECT_EQ(ids(throwing.parseOrders(doc.root())), (QList<qint64>{2}));
}

// Records what reaches the error-reporting client, and on which thread.
class RecordingClient final : public ErrorReportClient {
public:
    QCoro::Task<void> capture(ErrorReport report) override {
        std::scoped_lock lock(mutex);
        reports.append(std::move(report));
        threads.append(QThread::currentThread());
        co_return;
    }
    std::mutex mutex;
    QList<ErrorReport> reports;
    QList<QThread*> threads;
};

TEST_F(OrderMapperTest, ReportsFromWorkerThreadsReachTheServiceOnItsThreadThrottled) {
    auto client = std::make_shared<RecordingClient>();
    ErrorReportService service(std::make_shared<FakeClock>(), client);
    const OrderMapper workerMapper(
        [&service](const TicketSkipReport& r) { service.capture(r.error, r.reason, r.stackTrace, r.extra); });
    const auto doc =
        parse("{\"1\": " + ticket(1, "[]") + ", \"2\": " + ticket(2, R"({"a": {"TicketItemChoice_": {"c": 1}}})")
              + ", \"3\": " + ticket(3, std::string("{\"1\": ") + kItem + "}") + "}");

    std::vector<std::thread> workers;
    std::vector<QList<OrderModel>> results(3);
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&, i] { results[std::size_t(i)] = workerMapper.parseOrders(doc.root()); });
    for (auto& worker : workers)
        worker.join();
    for (const auto& result : results)
        EXPECT_EQ(ids(result), (QList<qint64>{2, 3}));

    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    std::scoped_lock lock(client->mutex);
    QStringList sent;
    for (const auto& report : client->reports)
        sent.append(report.fingerprint);
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"ticket-all-items-unreadable", "ticket-item-parse-skipped", "ticket-parse-skipped"}))
        << "one per reason: the other workers' reports fall within the throttle";
    for (QThread* thread : client->threads)
        EXPECT_EQ(thread, QThread::currentThread());
}

}  // namespace
}  // namespace kds
