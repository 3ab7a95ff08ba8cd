// The back office's ticket side over real loopback HTTP and WebSocket: the three ticket
// fetches and the free tables, every action family applied to the stateful store, the
// kitchen-data push, and the refusals. The store runs on a fixed clock.

#include "back_office.h"
#include "pusher_signature.h"
#include "ticket_routes.h"
#include "ticket_samples.h"
#include "ticket_store.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "core/json/json.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace kds::backoffice {
namespace {

// Upper bound in milliseconds for a single wait, not a delay: the waits below return as soon as
// their condition holds, so a passing run spends almost none of it. QTest::qWaitFor keeps
// processing events meanwhile, which lets network and socket signals arrive while a test is
// blocked here.
constexpr int kGuardMs = 5'000;
// Built in UTC so that the value, 1714764600000 ms, is the same in whatever time zone the tests
// run. Stamps can then be compared for equality with kNow plus or minus an offset instead of
// within a tolerance.
const qint64 kNow = QDateTime(QDate(2024, 5, 3), QTime(19, 30), Qt::UTC).toMSecsSinceEpoch();
// One pair serves both ends: the fixture configures the back office with it and Display signs its
// subscription with it. If the two differed, the signature would not match and waitSubscribed
// would run into its guard.
const SocketAppCredentials kApp{QStringLiteral("ticket-key"), QStringLiteral("ticket-secret")};

// A JSON document and lookups by JSON pointer ("/result/ordinal": object members by name,
// list elements by position).
struct Json {
    // Stays empty when the text was not valid JSON. Each lookup then reports a missing value, so a
    // broken body shows up as a failed expectation instead of a crash.
    std::optional<JsonDocument> document;

    // The value at a pointer; none when it is missing.
    [[nodiscard]] std::optional<JsonValue> find(const std::string& pointer) const {
        if (!document) {
            return std::nullopt;
        }
        // Walks down from the root one token at a time and stops at the first token that leads
        // nowhere. Empty parts are skipped, so the leading slash adds no step and an empty pointer
        // gives the root itself. The escapes of standard JSON pointers are not handled; names
        // containing a slash cannot be reached.
        JsonValue value = document->root();
        for (const QString& token : QString::fromStdString(pointer).split(u'/', Qt::SkipEmptyParts)) {
            const QByteArray name = token.toUtf8();
            std::optional<JsonValue> next;
            if (const auto object = value.get_object()) {
                // Objects are tried first, so a token made of digits, such as a ticket id, is
                // looked up as a member name here. It counts as a position only when the current
                // value is a list.
                next = object->find(std::string_view(name.constData(), std::size_t(name.size())));
            } else if (const auto list = value.get_array()) {
                bool isIndex = false;
                // A token that is no number leaves isIndex false, and a negative or too large
                // position is turned away before the iterator moves. In each of these cases next
                // stays empty and the lookup ends as missing: position 3 in a list of three
                // elements finds nothing.
                const qsizetype position = token.toLongLong(&isIndex);
                if (isIndex && position >= 0 && std::size_t(position) < list->size()) {
                    next = *std::next(list->begin(), position);
                }
            }
            if (!next) {
                return std::nullopt;
            }
            value = *next;
        }
        return value;
    }
    // A null value when it is missing.
    [[nodiscard]] JsonValue at(const std::string& pointer) const { return find(pointer).value_or(JsonValue()); }
    [[nodiscard]] bool has(const std::string& pointer) const { return find(pointer).has_value(); }
    [[nodiscard]] std::string text(const std::string& pointer) const {
        const auto value = at(pointer).get_string();
        // The placeholder keeps the comparison in a test readable when it fails, and it cannot be
        // mistaken for an empty text that was really sent.
        return value ? std::string(*value) : "<not text>";
    }
    [[nodiscard]] std::optional<int64_t> integer(const std::string& pointer) const { return at(pointer).get_int64(); }
    // Demands that the key is present and holds null. A field the server left out altogether gives
    // false, so the tests can insist on the explicit null in the ticket form.
    [[nodiscard]] bool isNull(const std::string& pointer) const { return has(pointer) && at(pointer).is_null(); }
    // The "ordinal" list of the map at the pointer, as id texts.
    [[nodiscard]] QStringList ordinal(const std::string& pointer) const {
        // Integers and texts both end up as text, so the result compares directly with
        // QString::number of an id whichever way the list was written. Elements of another type
        // are passed over.
        QStringList ids;
        const auto list = at(pointer + "/ordinal").get_array();
        if (!list) {
            // A single marker entry instead of an empty list: an absent ordinal must not look like
            // a map without entries. A comparison with expected ids then fails and prints the
            // marker. Note that the size is 1 in this case, not 0.
            return {QStringLiteral("<no ordinal>")};
        }
        for (const JsonValue element : *list) {
            if (const auto id = element.get_int64()) {
                ids.append(QString::number(*id));
            } else if (const auto text = asString(element)) {
                ids.append(*text);
            }
        }
        return ids;
    }
};

// The returned pointer is never null, even for text that does not parse, so calls can be chained
// on it directly, as in parse(body)->text("/status"). Failure is visible only through lookups that
// find nothing.
std::unique_ptr<Json> parse(const QByteArray& text) {
    auto json = std::make_unique<Json>();
    if (auto document = parseJson(QByteArrayView(text))) {
        json->document.emplace(std::move(*document));
    }
    return json;
}

// Turns an id into one pointer step, to be appended to a prefix without a trailing slash:
// "/result" + ptr(42) gives "/result/42".
std::string ptr(qint64 id) {
    return "/" + std::to_string(id);
}

struct Answer {
    // Remains 0 when no HTTP response came in, because the reply's missing status attribute
    // converts to 0. No expected status in the tests can match that.
    int status = 0;
    QByteArray body;
};

// A display's socket: greeted, subscribed to one channel, keeping the kitchen-data events.
class Display {
public:
    Display(const QUrl& url, QString channel) : m_channel(std::move(channel)) {
        // Connected before the socket is opened so the greeting cannot be missed. The rest of the
        // handshake runs from onFrame, because the subscription's signature needs the socket id
        // that the greeting brings.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) { onFrame(text); });
        m_socket.open(url);
    }

    // Call this before triggering a change whose push is expected. Until the subscription is
    // confirmed the display is on no channel, and an event published earlier would not reach it.
    // Gives false when no confirmation arrives within the guard time.
    bool waitSubscribed() {
        return QTest::qWaitFor([this] { return m_subscribed; }, kGuardMs);
    }
    // The count is the total received since the display was created, not the number of further
    // events. After one event has been seen, waiting for the next one means passing 2.
    bool waitKitchenData(qsizetype count) {
        return QTest::qWaitFor([&] { return kitchenData.size() >= count; }, kGuardMs);
    }

    QList<QByteArray> kitchenData;  // each event's data, the JSON text it carries

private:
    void onFrame(const QString& text) {
        const auto frame = parse(text.toUtf8());
        const std::string event = frame->text("/event");
        if (event == "pusher:connection_established") {
            // In this protocol the data member is itself a text holding JSON, so it needs a second
            // parse before the socket id can be read. The kitchen-data events are nested the same
            // way, which is why they are stored as their inner text.
            const auto greeting = parse(QByteArray::fromStdString(frame->text("/data")));
            const QString socketId = QString::fromStdString(greeting->text("/socket_id"));
            // The signature covers this connection's socket id together with the channel name, so
            // it has to be computed afresh for each connection and cannot be prepared in the
            // constructor.
            m_socket.sendTextMessage(
                QStringLiteral(R"({"event":"pusher:subscribe","data":{"auth":"%1","channel":"%2"}})")
                    .arg(channelSignature(kApp, socketId, m_channel), m_channel));
        } else if (event == "pusher_internal:subscription_succeeded") {
            m_subscribed = true;
        } else if (event == PusherSocketServer::kKitchenDataEvent
                   && frame->text("/channel") == m_channel.toStdString()) {
            kitchenData.append(QByteArray::fromStdString(frame->text("/data")));
        }
    }

    QWebSocket m_socket;
    QString m_channel;
    bool m_subscribed = false;
};

class TicketRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to
        // send requests to a server that is not listening.
        ASSERT_TRUE(m_office.listen());
        m_token = m_office.auth().issue().accessToken.toUtf8();
        // The clock is read through this fixture each time the store asks, so a test moves time by
        // assigning m_now. It must be in place before the samples are added, since their stamps
        // are expected relative to kNow. Clearing first leaves the sample tickets as the store's
        // sole content.
        store().setClock([this] { return m_now; });
        store().clear();
        addSampleTickets(store());
    }

    TicketStore& store() { return m_office.tickets(); }

    // The token argument has three meanings: left out, the accepted token from SetUp is used; an
    // empty array sends no Authorization header at all; other bytes go out as the bearer token
    // unchanged. The call blocks until the reply is finished, so it cannot be used for a request
    // the server is told to hold.
    Answer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                std::optional<QByteArray> token = std::nullopt, const QByteArray& deviceId = {}) {
        QNetworkRequest request(m_office.baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray bearer = token.value_or(m_token);
        if (!bearer.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + bearer);
        }
        if (!deviceId.isEmpty()) {
            request.setRawHeader("Device-Id", deviceId);
        }
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        // EXPECT rather than ASSERT, because the fatal form is allowed only in functions returning
        // void. After a timeout the function carries on and returns status 0, so the caller's own
        // check fails too.
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, kGuardMs));
        // The body is read whatever the status is, because the refusal tests compare the error
        // text of 4xx answers.
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    Answer put(const QString& path, const QByteArray& body) { return send("PUT", path, body); }

    // Finds sample tickets by what they are, so the tests need not hard-code ids. The first match
    // in the order of ticketIds wins. Without a match the test is marked as failed and 0 is
    // returned, as a value is still needed.
    qint64 ticketWhere(const std::function<bool(const StoredTicket&)>& matches) {
        for (const qint64 id : store().ticketIds()) {
            if (matches(*store().ticket(id))) {
                return id;
            }
        }
        ADD_FAILURE() << "no sample ticket matches";
        return 0;
    }
    // The name has to be one the floor plan knows. The comparison is between optional ids, and an
    // unknown name would give an empty one, which equals the table of a ticket that has none.
    qint64 ticketAt(const char* table) {
        const auto tableId = store().tableIdByName(QString::fromLatin1(table));
        return ticketWhere([&](const StoredTicket& t) { return t.tableId == tableId; });
    }
    qint64 ticketOf(const char* guest) {
        return ticketWhere([&](const StoredTicket& t) { return t.guest == QString::fromLatin1(guest); });
    }

    BackOffice m_office{BackOfficeConfig{{}, kApp}};
    QNetworkAccessManager m_network;
    QByteArray m_token;
    // The store's present time. A test that never assigns it sees kNow on each new stamp; the
    // framework builds a new fixture for each test, so a moved clock does not carry over.
    qint64 m_now = kNow;
};

TEST_F(TicketRoutesTest, FetchesAnswerEachShelfAsATicketMapInTheServersForm) {
    const Answer current = send("GET", "ticket/by-order");
    // Fatal, because the rest of the test reads values out of this body and would bury the real
    // cause under a row of follow-up failures.
    ASSERT_EQ(current.status, 200);
    const auto json = parse(current.body);
    EXPECT_EQ(json->text("/status"), "SUCCESS");
    const QStringList ids = json->ordinal("/result");
    EXPECT_EQ(ids.size(), 8);

    // Every listed ticket is there with its items; open tickets carry their stamps or null.
    for (const QString& id : ids) {
        const std::string ticket = "/result/" + id.toStdString();
        // Being an object also proves there is at least one line: an empty map is written as a
        // list, as the check on the joined tables in the table test shows.
        EXPECT_TRUE(json->at(ticket + "/TicketItem_").is_object()) << id.toStdString();
        EXPECT_TRUE(json->isNull(ticket + "/done")) << id.toStdString();
    }
    // The oldest first: the set menu at T5, then the birthday at T3.
    const qint64 tasting = ticketAt("T5");
    const qint64 birthday = ticketAt("T3");
    // Two leading ids are compared in order, so this checks the sorting as well as the presence of
    // both tickets.
    EXPECT_EQ(ids.mid(0, 2), (QStringList{QString::number(tasting), QString::number(birthday)}));

    // The set menu's courses, each line with its package item as parent.
    const std::string menu = "/result" + ptr(tasting) + "/TicketItem_";
    // The set menu is the first entry in the ticket's item order. The pointers that follow grow
    // from it: ticket, TicketItem_, package id, then Package_ with the course number, then the
    // lines of that course.
    const std::string package = menu + "/" + json->ordinal(menu).first().toStdString();
    EXPECT_EQ(json->integer(package + "/menu_package"), 2);
    EXPECT_EQ(json->ordinal(package + "/Package_"), (QStringList{"1", "2", "3"}));
    const std::string entree = package + "/Package_/1/TicketItemPackageOption_";
    // Takes the first line of course 1 and checks that its parent is the package's own id, not the
    // ticket's. A display relies on this link to tie a course line to its set menu.
    EXPECT_EQ(json->integer(entree + "/" + json->ordinal(entree).first().toStdString() + "/fk_parent"),
              json->integer(package + "/id"));

    // Text as the till sends it, HTML references kept; the table as the floor plan has it.
    EXPECT_EQ(json->text("/result" + ptr(birthday) + "/note"),
              "Birthday &amp; anniversary &#8211; candle on the dessert, please");
    EXPECT_EQ(json->text("/result" + ptr(birthday) + "/Table/name"), "T3");
    EXPECT_EQ(json->text("/result" + ptr(birthday) + "/Service/name"), "DINE IN");

    const auto held = parse(send("GET", "ticket/hold").body);
    EXPECT_EQ(held->ordinal("/result"), QStringList{QString::number(ticketAt("P2"))});
    EXPECT_TRUE(held->integer("/result" + ptr(ticketAt("P2")) + "/hold").has_value());

    // Recent: the settled ones, last settled first.
    const auto history = parse(send("GET", "ticket/history").body);
    EXPECT_EQ(history->ordinal("/result"),
              (QStringList{QString::number(ticketOf("Priya")), QString::number(ticketAt("T6")),
                           QString::number(ticketWhere([](const StoredTicket& t) { return t.isVoid; }))}));
    // 35 minutes are 2,100,000 ms, so with the clock at 19:30 this ticket was settled at 18:55.
    // The exact match confirms that sample stamps follow the store's clock and not the machine's.
    EXPECT_EQ(history->integer("/result" + ptr(ticketOf("Priya")) + "/done"), kNow - 35 * 60'000);
}

TEST_F(TicketRoutesTest, ABusyBoardFillsTheCurrentFetchAndAHistoryLongerThanTheUsualLimit) {
    // The samples from SetUp have to go, or their open and settled tickets would be added to the
    // two counts checked below.
    store().clear();
    // Going 30 over the limit makes the test meaningful: were the history cut at kHistoryLimit,
    // the size check below would come up 30 short.
    addBusyBoard(store(), 12, TicketStore::kHistoryLimit + 30);

    const auto current = parse(send("GET", "ticket/by-order").body);
    const QStringList open = current->ordinal("/result");
    ASSERT_EQ(open.size(), 12);
    for (const QString& id : open) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(current->integer("/result/" + id.toStdString() + "/cooking").has_value());
        EXPECT_TRUE(current->isNull("/result/" + id.toStdString() + "/done"));
    }
    // Every settled ticket is listed, each ordered within the last two hours, so the board
    // keeps all of them.
    const auto history = parse(send("GET", "ticket/history").body);
    const QStringList settled = history->ordinal("/result");
    ASSERT_EQ(settled.size(), TicketStore::kHistoryLimit + 30);
    for (const QString& id : settled) {
        const std::optional<qint64> done = history->integer("/result/" + id.toStdString() + "/done");
        // Must be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(done.has_value()) << id.toStdString();
        EXPECT_LT(*done, kNow) << id.toStdString();
        EXPECT_GT(store().ticket(id.toLongLong())->created, kNow - 2 * 60 * 60'000) << id.toStdString();
    }
}

// A display keeps a settled ticket in its history by the time the till sent it to the
// kitchen: every kind of new order the demo's till sends carries that time, and keeps it
// once done.
TEST_F(TicketRoutesTest, ANewOrderCarriesTheTimeItWasSentToTheKitchenIntoTheHistory) {
    // Dine in, take away, online take away, delivery.
    for (int serial = 4; serial <= 7; ++serial) {
        SCOPED_TRACE(serial);
        // Set before the ticket is added, because the arriving ticket takes its kitchen time from
        // the clock at that moment. Each round starts again from kNow, so the clock steps back
        // after the 20 minutes added below.
        m_now = kNow + serial * 60'000;
        // The conversion uses the machine's local time zone, so the expected text depends on where
        // the test runs and matches because the server writes this field in local time too. With
        // the machine on UTC, serial 4 gives "2024-05-03 19:34:00".
        const std::string sent = QDateTime::fromMSecsSinceEpoch(m_now).toString("yyyy-MM-dd HH:mm:ss").toStdString();
        const std::optional<qint64> arrived = addArrivingTicket(store(), serial);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(parse(send("GET", "ticket/by-order").body)->text("/result" + ptr(*arrived) + "/preparing"), sent);

        // Puts the done time clearly apart from the sent time. If marking the order done rewrote
        // the field, serial 4 would read twenty minutes later than it was sent, and the last check
        // in the loop would catch it.
        m_now += 20 * 60'000;
        ASSERT_EQ(put("ticket/mark-as-done", R"({"ticket_id_":[)" + QByteArray::number(*arrived) + "]}").status, 200);
        const auto history = parse(send("GET", "ticket/history").body);
        EXPECT_TRUE(history->ordinal("/result").contains(QString::number(*arrived)));
        EXPECT_EQ(history->text("/result" + ptr(*arrived) + "/preparing"), sent);
    }
}

TEST_F(TicketRoutesTest, AvailableTablesAreTheFreeFloorPlanTables) {
    const auto json = parse(send("GET", "table/get-list-available").body);
    // Collected in the order the server lists them, so the comparison below covers the floor
    // plan's order too and not merely which tables are free.
    QStringList names;
    for (const QString& id : json->ordinal("/result")) {
        names.append(QString::fromStdString(json->text("/result/" + id.toStdString() + "/name")));
    }
    // T1, T3, T5, T7, T8 and P2 have open or held tickets; T6's ticket is settled; sticks are not tables.
    EXPECT_EQ(names, (QStringList{"T2", "T4", "T6", "P1", "P3", "P4", "B1", "B2"}));

    // Moves the T3 ticket to the free T2. A null fk_area has to be written out, but names no area
    // for the table to be checked against.
    ASSERT_EQ(put("ticket/edit-table", R"({"ticket_id":)" + QByteArray::number(ticketAt("T3")) + R"(,"fk_table":)"
                                           + QByteArray::number(*store().tableIdByName("T2")) + R"(,"fk_area":null})")
                  .status,
              200);
    // Fetched again instead of reusing the first answer: which tables are free follows from where
    // the tickets sit now, so one move must take T2 off the list and put T3 on it.
    const auto after = parse(send("GET", "table/get-list-available").body);
    EXPECT_FALSE(after->ordinal("/result").contains(QString::number(*store().tableIdByName("T2"))));
    EXPECT_TRUE(after->ordinal("/result").contains(QString::number(*store().tableIdByName("T3"))));
}

TEST_F(TicketRoutesTest, RequestsWithoutAnAcceptedAccessTokenAreRefused) {
    // The whole store's tickets as one JSON text. Comparing it at the end shows that no ticket
    // changed in any field the map carries, which is stronger than checking single stamps.
    const QByteArray before = store().ticketMapJson(store().ticketIds());
    // The empty array reaches send as a given value, so it is not replaced by the accepted token;
    // it stands for a request without the header. The second one stands for a header with an
    // unknown token.
    for (const QByteArray& token : {QByteArray(), QByteArray("not-a-token")}) {
        for (const auto& [method, path] : {std::pair<QByteArray, QString>{"GET", "ticket/by-order"},
                                           {"GET", "ticket/hold"},
                                           {"GET", "ticket/history"},
                                           {"GET", "table/get-list-available"},
                                           {"PUT", "ticket/mark-as-done"}}) {
            SCOPED_TRACE(path.toStdString() + " with token '" + token.toStdString() + "'");
            // The same body goes along with the GET requests, where it plays no part. For the PUT
            // it is well formed, so the 401 cannot be explained by a malformed request.
            const Answer answer = send(method, path, R"({"ticket_id_":[5005]})", token);
            EXPECT_EQ(answer.status, 401);
            EXPECT_EQ(answer.body, R"({"status":"ERROR","message":"Unauthenticated."})");
        }
    }
    EXPECT_EQ(store().ticketMapJson(store().ticketIds()), before);
}

TEST_F(TicketRoutesTest, EveryActionPathIsServedAndRefusesAnEmptyBody) {
    // Ten stage actions for each of ticket, ticket-item and bistro-group make 30, then six edits
    // and three pick-up stamps: 39 paths. Ticket items have no table edits, and the pick-up stamps
    // exist for tickets alone.
    const QStringList expected{"ticket/mark-as-cooking",
                               "ticket/mark-as-ready",
                               "ticket/mark-as-done",
                               "ticket/mark-as-hold",
                               "ticket/mark-void-notice",
                               "ticket/revert-cooking",
                               "ticket/revert-ready",
                               "ticket/revert-done",
                               "ticket/revert-hold",
                               "ticket/revert-void-notice",
                               "ticket-item/mark-as-cooking",
                               "ticket-item/mark-as-ready",
                               "ticket-item/mark-as-done",
                               "ticket-item/mark-as-hold",
                               "ticket-item/mark-void-notice",
                               "ticket-item/revert-cooking",
                               "ticket-item/revert-ready",
                               "ticket-item/revert-done",
                               "ticket-item/revert-hold",
                               "ticket-item/revert-void-notice",
                               "bistro-group/mark-as-cooking",
                               "bistro-group/mark-as-ready",
                               "bistro-group/mark-as-done",
                               "bistro-group/mark-as-hold",
                               "bistro-group/mark-void-notice",
                               "bistro-group/revert-cooking",
                               "bistro-group/revert-ready",
                               "bistro-group/revert-done",
                               "bistro-group/revert-hold",
                               "bistro-group/revert-void-notice",
                               "ticket/edit-text",
                               "ticket-item/edit-text",
                               "ticket/edit-table",
                               "bistro-group/edit-table",
                               "ticket/edit-table-stick",
                               "bistro-group/edit-table-stick",
                               "ticket/mark-preparing-at",
                               "ticket/mark-ready-at",
                               "ticket/mark-closed-at"};
    // Compares order as well as content, so a route that is added, dropped or moved in the served
    // list has to be reflected here.
    EXPECT_EQ(ticketActionPaths(), expected);
    for (const QString& path : expected) {
        SCOPED_TRACE(path.toStdString());
        // An empty body tells a served path from an unknown one without changing a ticket: the
        // action answers 400 with its own message, which shows that the request reached the body
        // check.
        const Answer answer = put(path, {});
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.body, R"({"status":"ERROR","message":"The request body must be a JSON object"})");
    }
}

TEST_F(TicketRoutesTest, MalformedBodiesAreRefusedNamingTheKey) {
    struct Case {
        const char* path;
        QByteArray body;
        const char* message;
    };
    // The messages are raw strings that keep a backslash before each quote, because they are
    // compared with the answer as it stands in JSON. Ids must be real integers: the text "80001"
    // and the fraction 301.5 are refused. Null is accepted for a nullable key, but leaving the key
    // out is not.
    const Case cases[] = {
        {"ticket/mark-as-done", "[5005]", "The request body must be a JSON object"},
        {"ticket/mark-as-done", "{\"ticket_id_\":", "The request body must be a JSON object"},
        {"ticket/mark-as-done", R"({"ticket_id":[5005]})", R"(\"ticket_id_\" is required)"},
        {"ticket/mark-as-done", R"({"ticket_id_":5005})", R"(\"ticket_id_\" must be a list of integer ids)"},
        {"ticket-item/mark-as-done", R"({"ticket_item_id_":["80001"]})",
         R"(\"ticket_item_id_\" must be a list of integer ids)"},
        {"bistro-group/mark-as-ready", R"({"bistro_group_id_":[301.5]})",
         R"(\"bistro_group_id_\" must be a list of integer ids)"},
        {"ticket/mark-ready-at", R"({"ticket_id_":[]})", R"(\"ticket_id_\" must hold at least one id)"},
        {"ticket/edit-text", R"({"ticket_id":5005})", R"(\"text\" is required)"},
        {"ticket/edit-text", R"({"ticket_id":"5005","text":"x"})", R"(\"ticket_id\" must be an integer id)"},
        {"ticket-item/edit-text", R"({"ticket_item_id":80001,"text":12})", R"(\"text\" must be a text or null)"},
        {"ticket/edit-table", R"({"ticket_id":5005,"fk_table":"12012","fk_area":null})",
         R"(\"fk_table\" must be an integer id or null)"},
        {"bistro-group/edit-table", R"({"bistro_group_id":301,"fk_table":12012})", R"(\"fk_area\" is required)"},
        {"ticket/edit-table-stick", R"({"ticket_id":5005,"fk_area":null,"table_name":12})",
         R"(\"table_name\" must be a text or null)"},
    };
    const QByteArray before = store().ticketMapJson(store().ticketIds());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body.toStdString());
        const Answer answer = put(QString::fromLatin1(c.path), c.body);
        EXPECT_EQ(answer.status, 400);
        // Puts the message between the fixed start and end of the error body and compares the
        // bytes, so the order of the members and the escaping are part of what is checked.
        EXPECT_EQ(answer.body, QByteArray(R"({"status":"ERROR","message":")") + c.message + "\"}");
    }
    EXPECT_EQ(store().ticketMapJson(store().ticketIds()), before);
}

TEST_F(TicketRoutesTest, UnknownIdsChangeNothingAndAnswerNotFound) {
    const QByteArray before = store().ticketMapJson(store().ticketIds());
    // A real ticket, so that the mixed cases below fail for the unknown id alone. In the batch
    // case it also provides something that could wrongly change.
    const QByteArray known = QByteArray::number(ticketAt("T3"));
    struct Case {
        const char* path;
        QByteArray body;
        const char* message;
    };
    // The first case decides how batches behave: were T3's ticket number 42, the list would be
    // [42,999], and the unknown 999 must stop the change to 42 as well. The table cases name a
    // known ticket with an unknown table or area, and the message names the part that was not
    // found.
    const Case cases[] = {
        {"ticket/mark-as-done", R"({"ticket_id_":[)" + known + R"(,999]})", "Ticket 999 not found"},
        {"ticket-item/revert-done", R"({"ticket_item_id_":[999]})", "Ticket item 999 not found"},
        {"bistro-group/mark-as-hold", R"({"bistro_group_id_":[999]})", "Bistro group 999 not found"},
        {"ticket/edit-text", R"({"ticket_id":999,"text":null})", "Ticket 999 not found"},
        {"ticket/edit-table", R"({"ticket_id":)" + known + R"(,"fk_table":999,"fk_area":null})", "Table 999 not found"},
        {"ticket/edit-table-stick", R"({"ticket_id":)" + known + R"(,"fk_area":999,"table_name":"TABLE STICK 4"})",
         "Area 999 not found"},
        {"ticket/mark-closed-at", R"({"ticket_id_":[999]})", "Ticket 999 not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = put(QString::fromLatin1(c.path), c.body);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body, QByteArray(R"({"status":"ERROR","message":")") + c.message + "\"}");
    }
    // Covers the known ticket in the first batch: had the action stamped it before reaching 999,
    // this comparison would differ.
    EXPECT_EQ(store().ticketMapJson(store().ticketIds()), before);
}

TEST_F(TicketRoutesTest, TicketStagesStampTheTicketAndItsLinesAndRevertsClearThem) {
    const qint64 id = ticketOf("Mia");  // a take-away with a voided calamari
    // Moves the clock away from kNow, so a stamp equal to m_now must come from this request and
    // not from the sample data.
    m_now = kNow + 60'000;
    const Answer cooking = put("ticket/mark-as-cooking", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}");
    ASSERT_EQ(cooking.status, 200);
    const auto json = parse(cooking.body);
    EXPECT_EQ(json->ordinal("/result/Ticket_"), QStringList{QString::number(id)});
    const std::string ticket = "/result/Ticket_" + ptr(id);
    EXPECT_EQ(json->integer(ticket + "/cooking"), m_now);
    // Marking the ticket passes the stage on to its lines, except the voided one. Each line is
    // checked for the exact stamp or for none, so a line that was skipped by mistake shows up as
    // well.
    for (const StoredItem& item : store().ticket(id)->items) {
        // The voided line is not cooked.
        EXPECT_EQ(item.stamps.cooking, item.isVoid ? std::nullopt : std::optional<qint64>(m_now)) << item.id;
    }

    // Done: the ticket leaves the current list; its voided line still waits for a notice.
    ASSERT_EQ(put("ticket/mark-as-done", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    // Done alone does not settle this ticket. As long as the voided line has no notice it stays on
    // the current shelf, and the notice given to the ticket in the next step is enough to move it
    // to the history.
    EXPECT_EQ(store().shelfOf(*store().ticket(id)), TicketStore::Shelf::current);
    ASSERT_EQ(put("ticket/mark-void-notice", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    EXPECT_EQ(store().shelfOf(*store().ticket(id)), TicketStore::Shelf::history);

    const Answer reverted = put("ticket/revert-void-notice", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}");
    EXPECT_TRUE(parse(reverted.body)->isNull(ticket + "/void_noticed"));
    // Each revert takes back one stage. The stages are undone one by one here, and the checks
    // below confirm that done and cooking are gone from the ticket and its lines alike.
    ASSERT_EQ(put("ticket/revert-done", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    ASSERT_EQ(put("ticket/revert-cooking", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    const StoredTicket& after = *store().ticket(id);
    EXPECT_FALSE(after.stamps.cooking || after.stamps.done || after.stamps.voidNoticed);
    EXPECT_TRUE(
        std::ranges::none_of(after.items, [](const StoredItem& i) { return i.stamps.cooking || i.stamps.done; }));

    // Hold moves it to the held list and back.
    ASSERT_EQ(put("ticket/mark-as-hold", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    EXPECT_TRUE(parse(send("GET", "ticket/hold").body)->ordinal("/result").contains(QString::number(id)));
    ASSERT_EQ(put("ticket/revert-hold", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    EXPECT_EQ(store().shelfOf(*store().ticket(id)), TicketStore::Shelf::current);
}

TEST_F(TicketRoutesTest, ItemStagesAnswerWholeTicketsAndRollUpOnlyToDoneAndHold) {
    const qint64 birthday = ticketAt("T3");
    // Among the samples, an order with both an arrival time and a customer identifies the
    // delivery, which sits at no table and so cannot be found with ticketAt.
    const qint64 delivery = ticketWhere([](const StoredTicket& t) { return t.eta && t.customer; });
    QByteArray birthdayItems;
    for (const StoredItem& item : store().ticket(birthday)->items) {
        birthdayItems += (birthdayItems.isEmpty() ? "" : ",") + QByteArray::number(item.id);
    }
    // A copy, not a reference. A reference would follow the store's changes, and the later
    // comparison would then compare the ticket with itself.
    const StageStamps deliveryBefore = store().ticket(delivery)->stamps;

    // Two tickets' lines at once: both come back, whole.
    m_now = kNow + 120'000;
    const qint64 deliveryLine = store().ticket(delivery)->items.front().id;
    const Answer ready = put("ticket-item/mark-as-ready",
                             "{\"ticket_item_id_\":[" + QByteArray::number(deliveryLine) + "," + birthdayItems + "]}");
    ASSERT_EQ(ready.status, 200);
    const auto json = parse(ready.body);
    EXPECT_EQ(json->ordinal("/result/Ticket_"), (QStringList{QString::number(delivery), QString::number(birthday)}));
    // Three lines come back although one was marked: the answer carries each touched ticket
    // complete, so a display can replace its copy instead of merging single lines.
    EXPECT_EQ(json->ordinal("/result/Ticket_" + ptr(delivery) + "/TicketItem_").size(), 3);
    EXPECT_EQ(
        json->integer("/result/Ticket_" + ptr(delivery) + "/TicketItem_/" + std::to_string(deliveryLine) + "/ready"),
        m_now);
    // Ready and cooking stay with the lines: not even every line ready makes the birthday
    // ready, and one line leaves the delivery as it was.
    EXPECT_FALSE(store().ticket(birthday)->stamps.ready);
    EXPECT_EQ(store().ticket(delivery)->stamps.cooking, deliveryBefore.cooking);
    EXPECT_EQ(store().ticket(delivery)->stamps.ready, deliveryBefore.ready);

    // All lines done: the ticket is done and settles; one line back: the ticket is open again.
    ASSERT_EQ(put("ticket-item/mark-as-done", "{\"ticket_item_id_\":[" + birthdayItems + "]}").status, 200);
    // The ticket was never named in this request. Its stamp comes from its lines, once the last
    // open one was done, and takes the time of that action.
    EXPECT_EQ(store().ticket(birthday)->stamps.done, m_now);
    EXPECT_EQ(store().shelfOf(*store().ticket(birthday)), TicketStore::Shelf::history);
    const qint64 firstLine = store().ticket(birthday)->items.front().id;
    const Answer one = put("ticket-item/revert-done", "{\"ticket_item_id_\":[" + QByteArray::number(firstLine) + "]}");
    EXPECT_EQ(parse(one.body)->ordinal("/result/Ticket_"), QStringList{QString::number(birthday)});
    // One line reopened is enough to clear the ticket's stamp and bring it back from the history,
    // although the other lines are still done.
    EXPECT_FALSE(store().ticket(birthday)->stamps.done);
    EXPECT_EQ(store().shelfOf(*store().ticket(birthday)), TicketStore::Shelf::current);
}

TEST_F(TicketRoutesTest, HeldAndDoneTicketsWaitForEveryLiveLineAndEveryVoidNotice) {
    // Makes lines that carry a name and nothing else. They start live and unstamped, so each stamp
    // seen later comes from the calls in this test.
    const auto lines = [](std::initializer_list<const char*> names) {
        std::vector<StoredItem> items;
        for (const char* name : names) {
            StoredItem item;
            item.menuName = QString::fromLatin1(name);
            items.push_back(item);
        }
        return items;
    };
    StoredTicket ticket;
    ticket.service = QStringLiteral("TAKE AWAY");
    ticket.items = lines({"Fish", "Chips", "Calamari"});
    ticket.items[2].isVoid = true;
    const qint64 id = store().add(ticket);
    // Ids are assigned when the ticket is added, so they are read back from the store by position:
    // 0 is the fish, 1 the chips, 2 the voided calamari.
    const auto line = [&](int index) { return store().ticket(id)->items[static_cast<std::size_t>(index)].id; };
    // A reference into the store, so each check below sees the result of the call before it
    // without fetching the ticket again.
    const StoredTicket& stored = *store().ticket(id);
    m_now = kNow + 60'000;

    // These calls go straight to the store. The last argument chooses the direction: false sets
    // the stage, true takes it back. Holding the fish gives one of two live lines and no hold on
    // the ticket; the chips make it two of two, and the hold appears.
    ASSERT_TRUE(store().markItems({line(0)}, TicketStage::hold, false));
    EXPECT_FALSE(stored.stamps.hold) << "one of two live lines held";
    ASSERT_TRUE(store().markItems({line(1)}, TicketStage::hold, false));
    EXPECT_EQ(stored.stamps.hold, m_now) << "every live line held; the voided one does not count";
    EXPECT_EQ(store().shelfOf(stored), TicketStore::Shelf::hold);
    ASSERT_TRUE(store().markItems({line(0)}, TicketStage::hold, true));
    EXPECT_FALSE(stored.stamps.hold);

    ASSERT_TRUE(store().markItems({line(0), line(1)}, TicketStage::done, false));
    EXPECT_FALSE(stored.stamps.done) << "the voided line still waits for its notice";
    ASSERT_TRUE(store().markTickets({id}, TicketStage::voidNotice, false));
    EXPECT_FALSE(stored.items[2].stamps.voidNoticed) << "a ticket's void notice changes no line";
    // The ticket's own notice is taken back first, so that the stamp checked next can come only
    // from the notice on the voided line itself. With two live lines done and the third noticed,
    // nothing is left open.
    ASSERT_TRUE(store().markTickets({id}, TicketStage::voidNotice, true));
    ASSERT_TRUE(store().markItems({line(2)}, TicketStage::voidNotice, false));
    EXPECT_EQ(stored.stamps.done, m_now) << "every line resolved";
    EXPECT_EQ(store().shelfOf(stored), TicketStore::Shelf::history);

    // A voided ticket takes a stage, its lines do not.
    StoredTicket voided;
    voided.service = QStringLiteral("TAKE AWAY");
    voided.isVoid = true;
    voided.items = lines({"Burger", "Fries"});
    const qint64 voidedId = store().add(voided);
    ASSERT_TRUE(store().markTickets({voidedId}, TicketStage::done, false));
    const StoredTicket& voidedNow = *store().ticket(voidedId);
    EXPECT_EQ(voidedNow.stamps.done, m_now);
    for (const StoredItem& item : voidedNow.items) {
        EXPECT_FALSE(item.stamps.done) << item.menuName.toStdString();
    }
    // The void has not been noticed yet, so being done does not move the ticket to the history.
    // The same rule kept the ticket with a voided line on the current shelf earlier.
    EXPECT_EQ(store().shelfOf(voidedNow), TicketStore::Shelf::current);
}

TEST_F(TicketRoutesTest, CourseLinesOfASetMenuCarryTheirPackageAlong) {
    const qint64 tasting = ticketAt("T5");
    const StoredItem& package = store().ticket(tasting)->items.front();
    // Fatal, because the three courses are indexed directly below.
    ASSERT_EQ(package.courses.size(), 3u);
    // The ids are copied out so that later checks can ask the store for each line afresh, and the
    // requests need them as numbers anyway.
    const qint64 packageId = package.id;
    const qint64 entree = package.courses[0].items.front().id;
    const qint64 main = package.courses[1].items.front().id;
    const qint64 dessert = package.courses[2].items.front().id;
    const std::optional<qint64> entreeDone = store().item(entree)->stamps.done;
    // The test rests on this sample state: the entrée already carries a done stamp from earlier.
    // Without it, finishing main and dessert would not complete the set menu.
    ASSERT_TRUE(entreeDone);

    // The entrée went out earlier; main and dessert now.
    m_now = kNow + 180'000;
    const Answer answer = put("ticket-item/mark-as-done", "{\"ticket_item_id_\":[" + QByteArray::number(main) + ","
                                                              + QByteArray::number(dessert) + "]}");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(parse(answer.body)->ordinal("/result/Ticket_"), QStringList{QString::number(tasting)});
    // Every course is done, so the set menu is; the drinks were done already, so the ticket is.
    EXPECT_EQ(store().item(packageId)->stamps.done, m_now);
    EXPECT_EQ(store().ticket(tasting)->stamps.done, m_now);
    // The entrée keeps its earlier time. Completing the package must not stamp lines that were
    // already done, or the record of when each course went out would be lost.
    EXPECT_EQ(store().item(entree)->stamps.done, entreeDone);

    // The dessert back on the pass: the set menu and the ticket are open again.
    ASSERT_EQ(put("ticket-item/revert-done", "{\"ticket_item_id_\":[" + QByteArray::number(dessert) + "]}").status,
              200);
    // The way back climbs the same two levels: one open dessert reopens the package and, through
    // it, the ticket.
    EXPECT_FALSE(store().item(packageId)->stamps.done);
    EXPECT_FALSE(store().ticket(tasting)->stamps.done);
}

TEST_F(TicketRoutesTest, BistroGroupStagesReachEveryTicketOfTheGroup) {
    const qint64 first = ticketAt("T1");
    const qint64 groupId = *store().ticket(first)->bistroGroupId;
    m_now = kNow + 240'000;
    const Answer ready =
        put("bistro-group/mark-as-ready", R"({"bistro_group_id_":[)" + QByteArray::number(groupId) + "]}");
    ASSERT_EQ(ready.status, 200);
    const auto json = parse(ready.body);
    const QStringList ids = json->ordinal("/result/Ticket_");
    // The body names a group and no tickets, so the two ids show that the server found the members
    // itself. The fatal check also keeps the loop from passing over an empty list.
    ASSERT_EQ(ids.size(), 2);
    for (const QString& id : ids) {
        const std::string ticket = "/result/Ticket_/" + id.toStdString();
        EXPECT_EQ(json->integer(ticket + "/ready"), m_now);
        // The stage is stamped on the group itself as well as on its tickets, and each ticket
        // carries its own copy of the group in the answer, so both places must show the same time.
        EXPECT_EQ(json->integer(ticket + "/BistroGroup/ready"), m_now);
        EXPECT_EQ(json->text(ticket + "/BistroGroup/code"), "B12");
    }
    ASSERT_EQ(put("bistro-group/revert-ready", R"({"bistro_group_id_":[)" + QByteArray::number(groupId) + "]}").status,
              200);
    EXPECT_FALSE(store().bistroGroup(groupId)->stamps.ready);
    EXPECT_FALSE(store().ticket(first)->stamps.ready);
}

TEST_F(TicketRoutesTest, NotesAreStoredAsTheServerWritesThemAndNullClearsThem) {
    const qint64 id = ticketAt("T3");
    const qint64 itemId = store().ticket(id)->items.front().id;
    const Answer noted = put("ticket/edit-text",
                             R"({"ticket_id":)" + QByteArray::number(id) + R"(,"text":"Fish & chips <asap> \"now\""})");
    ASSERT_EQ(noted.status, 200);
    EXPECT_EQ(parse(noted.body)->text("/result/Ticket_" + ptr(id) + "/note"),
              "Fish &amp; chips &lt;asap&gt; &quot;now&quot;");
    ASSERT_EQ(put("ticket/edit-text", R"({"ticket_id":)" + QByteArray::number(id) + R"(,"text":null})").status, 200);
    // Null removes the note altogether instead of storing an empty text; the optional holds no
    // value afterwards.
    EXPECT_FALSE(store().ticket(id)->note);

    const Answer item = put("ticket-item/edit-text",
                            R"({"ticket_item_id":)" + QByteArray::number(itemId) + R"(,"text":"Extra crispy"})");
    ASSERT_EQ(item.status, 200);
    // An item edit is also answered with the whole ticket, so the line's note is reached through
    // the ticket's id and then the item's.
    EXPECT_EQ(parse(item.body)->text("/result/Ticket_" + ptr(id) + "/TicketItem_/" + std::to_string(itemId) + "/note"),
              "Extra crispy");
}

TEST_F(TicketRoutesTest, TablesAndTableSticksMoveTicketsAndGroups) {
    const qint64 party = ticketAt("T7");  // at T7 with T8 joined
    const QByteArray t2 = QByteArray::number(*store().tableIdByName("T2"));
    const QByteArray mainDining = QByteArray::number(*store().areaIdByName("Main Dining"));
    const QByteArray terrace = QByteArray::number(*store().areaIdByName("Terrace"));
    const QByteArray id = QByteArray::number(party);

    // Here the area is given and is the one T2 belongs to, so the move is accepted. The same table
    // with the terrace is tried next and refused.
    const Answer moved = put("ticket/edit-table",
                             R"({"ticket_id":)" + id + R"(,"fk_table":)" + t2 + R"(,"fk_area":)" + mainDining + "}");
    ASSERT_EQ(moved.status, 200);
    const auto json = parse(moved.body);
    const std::string ticket = "/result/Ticket_" + ptr(party);
    EXPECT_EQ(json->text(ticket + "/Table/name"), "T2");
    EXPECT_EQ(json->integer(ticket + "/fk_table"), t2.toLongLong());
    // A ticket without joined tables has an empty map here, and an empty map is written as a list.
    // Being an array therefore means that T8 was released with the move.
    EXPECT_TRUE(json->at(ticket + "/TicketTable_").is_array());  // the joined tables are let go

    const Answer wrongArea =
        put("ticket/edit-table", R"({"ticket_id":)" + id + R"(,"fk_table":)" + t2 + R"(,"fk_area":)" + terrace + "}");
    // 422 and not 404: the table and the area both exist, but they do not belong together. The
    // message names the table by name and the area by its id.
    EXPECT_EQ(wrongArea.status, 422);
    EXPECT_EQ(wrongArea.body, R"({"status":"ERROR","message":"Table T2 is not in area )" + terrace + "\"}");

    const Answer stick = put("ticket/edit-table-stick", R"({"ticket_id":)" + id + R"(,"fk_area":)" + terrace
                                                            + R"(,"table_name":"TABLE STICK 12"})");
    ASSERT_EQ(stick.status, 200);
    const auto stuck = parse(stick.body);
    // A stick takes the table's place. The ticket has no table id any more, but Table is still
    // filled, with the stick's name and the name of its area, so a display can show either in the
    // same way.
    EXPECT_TRUE(stuck->isNull(ticket + "/fk_table"));
    EXPECT_EQ(stuck->text(ticket + "/Table/name"), "TABLE STICK 12");
    EXPECT_EQ(stuck->text(ticket + "/Table/area_name"), "Terrace");
    // The free text "Stick 12" is refused where "TABLE STICK 12" was accepted, so a stick's name
    // has to keep to a form and is not stored as typed.
    const Answer badStick =
        put("ticket/edit-table-stick", R"({"ticket_id":)" + id + R"(,"fk_area":null,"table_name":"Stick 12"})");
    EXPECT_EQ(badStick.status, 422);
    ASSERT_EQ(put("ticket/edit-table-stick", R"({"ticket_id":)" + id + R"(,"fk_area":null,"table_name":null})").status,
              200);
    // A null name clears the place completely: the stick goes and the earlier table does not come
    // back.
    EXPECT_FALSE(store().ticket(party)->stick || store().ticket(party)->tableId);

    // A bistro group moves as one.
    const qint64 groupId = *store().ticket(ticketAt("T1"))->bistroGroupId;
    const Answer group = put("bistro-group/edit-table", R"({"bistro_group_id":)" + QByteArray::number(groupId)
                                                            + R"(,"fk_table":)" + t2 + R"(,"fk_area":null})");
    ASSERT_EQ(group.status, 200);
    const auto groupJson = parse(group.body);
    for (const QString& ticketId : groupJson->ordinal("/result/Ticket_")) {
        EXPECT_EQ(groupJson->text("/result/Ticket_/" + ticketId.toStdString() + "/Table/name"), "T2");
    }
    EXPECT_EQ(groupJson->ordinal("/result/Ticket_").size(), 2);
    ASSERT_EQ(put("bistro-group/edit-table-stick", R"({"bistro_group_id":)" + QByteArray::number(groupId)
                                                       + R"(,"fk_area":null,"table_name":"TABLE STICK 3"})")
                  .status,
              200);
    // Goes over the ids from the earlier table answer, since moving a group does not change its
    // members. The checks read the store directly: each ticket must have lost T2 and gained the
    // stick.
    for (const QString& ticketId : groupJson->ordinal("/result/Ticket_")) {
        const StoredTicket& ticket = *store().ticket(ticketId.toLongLong());
        EXPECT_FALSE(ticket.tableId);
        ASSERT_TRUE(ticket.stick);
        EXPECT_EQ(ticket.stick->name, "TABLE STICK 3");
    }
}

TEST_F(TicketRoutesTest, PickUpStagesStampTheirOwnTimes) {
    const qint64 id = ticketOf("Mia");
    const struct {
        const char* path;
        const char* key;
    } stages[] = {{"ticket/mark-preparing-at", "preparing_at"},
                  {"ticket/mark-ready-at", "ready_at"},
                  {"ticket/mark-closed-at", "closed_at"}};
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.path);
        // A second passes before each stage, so the three times are kNow plus 1,000, 2,000 and
        // 3,000 ms. If a path stamped the wrong key, the value found under the expected key would
        // not match.
        m_now += 1'000;
        const Answer answer =
            put(QString::fromLatin1(stage.path), R"({"ticket_id_":[)" + QByteArray::number(id) + "]}");
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(parse(answer.body)->integer("/result/Ticket_" + ptr(id) + "/" + stage.key), m_now);
    }
}

TEST_F(TicketRoutesTest, ChangesArePushedToTheDisplaysOfTheBranch) {
    // The channel name carries the branch's id followed by a device part. The id is taken from the
    // store so that the display belongs to the branch whose tickets change.
    const QString channel = QStringLiteral("private-kitchen-display.%1.dev-7").arg(store().branch().id);
    Display display(m_office.socketUrl(), channel);
    ASSERT_TRUE(display.waitSubscribed());
    // Another branch's display hears nothing of this one.
    Display elsewhere(m_office.socketUrl(), QStringLiteral("private-kitchen-display.99.dev-8"));
    ASSERT_TRUE(elsewhere.waitSubscribed());
    // Both displays are connected and subscribed, yet the feed lists one channel, because the
    // other name carries a different branch id.
    EXPECT_EQ(m_office.ticketFeed().channels(), QStringList{channel});

    const qint64 id = ticketAt("T3");
    m_now = kNow + 5'000;
    ASSERT_EQ(put("ticket/mark-as-ready", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    // The HTTP answer and the push travel over separate connections, so the event may arrive after
    // put has returned and has to be waited for.
    ASSERT_TRUE(display.waitKitchenData(1));
    const auto pushed = parse(display.kitchenData.first());
    // The pushed document begins directly with Ticket_, without the result level that wraps the
    // same map in an HTTP answer.
    EXPECT_EQ(pushed->ordinal("/Ticket_"), QStringList{QString::number(id)});
    EXPECT_EQ(pushed->integer("/Ticket_" + ptr(id) + "/ready"), m_now);

    // A refused action pushes nothing: the next event is the next change.
    EXPECT_EQ(put("ticket/mark-as-ready", R"({"ticket_id_":[999]})").status, 404);
    ASSERT_EQ(put("ticket/revert-ready", R"({"ticket_id_":[)" + QByteArray::number(id) + "]}").status, 200);
    ASSERT_TRUE(display.waitKitchenData(2));
    // The second event has to be the revert, with ready back to null. Had the refused request
    // pushed something, that event would stand at this position instead.
    EXPECT_TRUE(parse(display.kitchenData.at(1))->isNull("/Ticket_" + ptr(id) + "/ready"));

    // A new order arriving goes out the same way.
    const auto arrived = addArrivingTicket(store(), 1);
    ASSERT_TRUE(arrived);
    // This order is added by a direct store call and not by a request, so the feed is told to
    // publish it. The display then receives it in the same form as the changes made by actions.
    EXPECT_EQ(m_office.ticketFeed().publish({*arrived}), 1);
    ASSERT_TRUE(display.waitKitchenData(3));
    EXPECT_EQ(parse(display.kitchenData.at(2))->ordinal("/Ticket_"), QStringList{QString::number(*arrived)});
    EXPECT_EQ(display.kitchenData.size(), 3);
}

TEST_F(TicketRoutesTest, FaultScriptsApplyToTicketRoutesBeforeTheStore) {
    const qint64 id = ticketAt("T3");
    const QByteArray body = R"({"ticket_id_":[)" + QByteArray::number(id) + "]}";
    // The script is set for one method and path and is used up by the first matching request, so
    // the later request to the same path is not answered by it.
    m_office.script("PUT", QStringLiteral("ticket/mark-as-done"),
                    FaultScript::answer(503, R"({"status":"ERROR","message":"Kitchen offline"})").once());
    const Answer faulted = put("ticket/mark-as-done", body);
    EXPECT_EQ(faulted.status, 503);
    EXPECT_EQ(faulted.body, R"({"status":"ERROR","message":"Kitchen offline"})");
    // The scripted answer replaces the action and does not follow it: the client sees 503 and the
    // ticket has no stamp.
    EXPECT_FALSE(store().ticket(id)->stamps.done);

    m_office.script("GET", QStringLiteral("ticket/by-order"), FaultScript::answer(200, R"({"result":[]})").once());
    EXPECT_EQ(send("GET", "ticket/by-order").body, R"({"result":[]})");

    // A held action reaches the store only when it is let go.
    m_office.script("PUT", QStringLiteral("ticket/mark-as-done"), FaultScript::holdUntilReleased().once());
    // Sent by hand because send blocks until the reply is finished, and this one cannot finish
    // before release is called further down.
    QNetworkRequest request(m_office.baseUrl().resolved(QUrl(QStringLiteral("ticket/mark-as-done"))));
    request.setRawHeader("Authorization", "Bearer " + m_token);
    QNetworkReply* reply = m_network.sendCustomRequest(request, "PUT", body);
    // Waits until the server really has the request in hand. Without this, the next check could
    // pass merely because the request had not arrived yet, and release might find nothing to let
    // go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_office.heldCount() == 1; }, kGuardMs));
    EXPECT_FALSE(store().ticket(id)->stamps.done);
    EXPECT_EQ(m_office.release(), 1);
    ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, kGuardMs));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
    // The clock was not moved in this test, so the stamp equals kNow. It shows that the released
    // request ran the real action and was not given a scripted answer.
    EXPECT_EQ(store().ticket(id)->stamps.done, kNow);
}

}  // namespace
}  // namespace kds::backoffice
