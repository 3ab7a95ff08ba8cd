// The back office's realtime socket over real loopback WebSockets, spoken to frame by
// frame with a plain QWebSocket.

#include "back_office.h"

#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "core/json/json.h"

#include <functional>
#include <memory>
#include <string>

namespace kds::backoffice {
namespace {

// Connects WebSocket clients to the back office and checks what the socket sends, whom it sends it
// to and how it closes. A Peer stores the frames as they arrive, and waitFor() moves a read mark
// through them, so the order of waits in a test has to follow the order of the frames. A private
// channel needs the socket id from the greeting first, since the signature covers it. Fault
// scripts are set before the connection they are meant for.
constexpr int kGuardMs = 5'000;

const SocketAppCredentials kApp{QStringLiteral("app-key"), QStringLiteral("app-secret")};
const QString kChannel = QStringLiteral("private-kitchen-display.5.dev-1");

// One server frame, read: its event, its channel, and its data as text (the JSON text
// itself when the data is a string, the minified JSON otherwise).
struct Frame {
    std::string event;
    std::string channel;
    std::string data;
    // Tells JSON wrapped in a string, as the greeting and kitchen events carry it, from a plain
    // object, as in "pusher:error". The text in data alone would look the same for both.
    bool dataIsText = false;
};

std::optional<Frame> readFrame(const QString& text) {
    // The view handed to parseJson() owns nothing, so the bytes are kept in a variable for as long
    // as the document is read.
    const QByteArray utf8 = text.toUtf8();
    const auto document = parseJson(QByteArrayView(utf8));
    if (!document || !document->root().is_object()) {
        return std::nullopt;
    }
    const JsonObject root = *document->root().get_object();
    Frame frame;
    // A missing event or channel becomes an empty text, so only something that is not a JSON
    // object counts as unreadable.
    frame.event = root["event"].get_string().value_or("");
    frame.channel = root["channel"].get_string().value_or("");
    if (const auto data = root.find("data")) {
        frame.dataIsText = data->is_string();
        frame.data = frame.dataIsText ? std::string(*data->get_string()) : toJsonText(*data).toStdString();
    }
    return frame;
}

// A member of a JSON object text, as text ("<missing>" when absent).
std::string member(const std::string& objectText, const char* key) {
    const auto document = parseJson(std::string_view(objectText));
    const auto root = document ? document->root().get_object() : std::nullopt;
    // Text that cannot be parsed, or is no object, ends as "<missing>" as well.
    const auto value = root ? root->find(key) : std::nullopt;
    if (!value) {
        return "<missing>";
    }
    // Other values come back as JSON text: the number 120 gives "120" and a null gives "null",
    // which differs from an absent member.
    return value->is_string() ? std::string(*value->get_string()) : toJsonText(*value).toStdString();
}

QString subscribeFrame(const QString& channel, const std::optional<QString>& auth) {
    // Without a value the whole member is left out, not sent empty. The texts are put in
    // unescaped, so they may not contain quotes or backslashes.
    const QString authMember = auth ? QStringLiteral("\"auth\":\"%1\",").arg(*auth) : QString();
    return QStringLiteral(R"({"event":"pusher:subscribe","data":{%1"channel":"%2"}})").arg(authMember, channel);
}

// A client socket that keeps everything it is told.
class Peer {
public:
    // The handlers are connected before open(), so no early frame is missed. They hold the address
    // of this object, which therefore has to stay where it is.
    explicit Peer(const QUrl& url) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            texts.append(text);
            // A frame that cannot be read still gets an entry, which keeps frames and texts in
            // step and lets a test wait for "<unreadable>".
            frames.append(readFrame(text).value_or(Frame{"<unreadable>", {}, {}, false}));
        });
        QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { binaries.append(bytes); });
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = m_socket.closeCode();
        });
        m_socket.open(url);
    }

    // Both wait for the opening handshake: a frame sent before it would be dropped.
    void send(const QString& text) {
        // A failed ASSERT leaves only this function. The test is marked as failed but carries on
        // with its next line.
        ASSERT_TRUE(waitOpen());
        m_socket.sendTextMessage(text);
    }
    void sendBinary(const QByteArray& bytes) {
        ASSERT_TRUE(waitOpen());
        m_socket.sendBinaryMessage(bytes);
    }

    // Waits until a frame of that event has come; it and all before it are then read.
    std::optional<Frame> waitFor(const std::string& event) {
        // Searches from the read mark, so one frame answers one wait. Frames passed over on the
        // way are behind the mark afterwards: waiting for a later frame first makes an earlier one
        // impossible to find.
        const auto found = [&]() -> std::optional<Frame> {
            for (qsizetype i = m_read; i < frames.size(); ++i) {
                if (frames[i].event == event) {
                    // The mark moves only on a match, so a wait that times out loses nothing.
                    m_read = i + 1;
                    return frames[i];
                }
            }
            return std::nullopt;
        };
        // Filled in by the condition itself. found() moves the mark, so calling it a second time
        // to fetch the result would look for another frame.
        std::optional<Frame> frame;
        (void)QTest::qWaitFor([&] { return (frame = found()).has_value(); }, kGuardMs);
        return frame;
    }

    // The events of the frames that came before the one waitFor found last.
    [[nodiscard]] std::vector<std::string> eventsSoFar() const {
        std::vector<std::string> events;
        // The mark stands one past the frame found last, so that frame is included: after a
        // greeting and a pong were waited for, the list holds both.
        for (qsizetype i = 0; i < m_read; ++i) {
            events.push_back(frames[i].event);
        }
        return events;
    }

    std::optional<QString> socketId() {
        // Uses up the greeting, so this works once for each connection. A second call would wait
        // out the guard time and return nothing.
        const auto greeting = waitFor("pusher:connection_established");
        if (!greeting) {
            return std::nullopt;
        }
        // A greeting without an id gives the text "<missing>", not an empty result.
        const std::string id = member(greeting->data, "socket_id");
        return QString::fromStdString(id);
    }

    bool waitClosed() {
        return QTest::qWaitFor([this] { return closed; }, kGuardMs);
    }
    bool waitOpen() {
        // Returns at once when the handshake is already over, so send() can call it each time.
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, kGuardMs);
    }

    QStringList texts;
    QList<Frame> frames;
    QList<QByteArray> binaries;
    bool closed = false;
    int closeCode = 0;

private:
    // Declared after the lists and flags, so it is destroyed before them and its handlers never
    // meet a list that is already gone.
    QWebSocket m_socket;
    // Index of the first frame that no wait has passed yet.
    qsizetype m_read = 0;
};

class PusherSocketServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_backOffice.listen()); }

    std::unique_ptr<Peer> connectPeer(const QString& pathAndQuery = {}) {
        // Without an argument the office's own address is used; the tests for refusals give a path
        // and query of their own.
        const QUrl url = pathAndQuery.isEmpty()
                             ? m_backOffice.socketUrl()
                             : QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(m_backOffice.port()).arg(pathAndQuery));
        // Returned before the connection is open. The Peer lives on the heap because its handlers
        // keep its address.
        return std::make_unique<Peer>(url);
    }

    [[nodiscard]] PusherSocketServer& socket() { return m_backOffice.socket(); }

    BackOffice m_backOffice{BackOfficeConfig{{}, kApp}};
};

TEST_F(PusherSocketServerTest, GreetsWithASocketIdAndTheActivityTimeOutAsJsonText) {
    EXPECT_EQ(
        m_backOffice.socketUrl().toString(),
        QStringLiteral("ws://127.0.0.1:%1/app/app-key?protocol=7&client=kds&flash=false").arg(m_backOffice.port()));
    auto peer = connectPeer();
    const auto greeting = peer->waitFor("pusher:connection_established");
    ASSERT_TRUE(greeting);
    // The data is a string that holds JSON, so member() has to parse it a second time to reach the
    // id.
    EXPECT_TRUE(greeting->dataIsText);
    const QString socketId = QString::fromStdString(member(greeting->data, "socket_id"));
    EXPECT_TRUE(isSocketId(socketId)) << socketId.toStdString();
    EXPECT_EQ(member(greeting->data, "activity_timeout"), "120");
    // Exactly one entry, so this has to stand before the second peer connects.
    EXPECT_EQ(socket().socketIds(), QStringList{socketId});

    // Every connection has an id of its own.
    auto second = connectPeer();
    const auto secondId = second->socketId();
    ASSERT_TRUE(secondId);
    EXPECT_NE(*secondId, socketId);
}

TEST_F(PusherSocketServerTest, AnswersPingsConfirmsASignedPrivateChannelAndDeliversKitchenData) {
    auto peer = connectPeer();
    const auto socketId = peer->socketId();
    ASSERT_TRUE(socketId);

    peer->send(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
    ASSERT_TRUE(peer->waitFor("pusher:pong"));
    // Nothing else has been asked for yet, so the newest text is the pong. Its data is the string
    // "{}", not an object.
    EXPECT_EQ(peer->texts.last(), QStringLiteral(R"({"event":"pusher:pong","data":"{}"})"));

    peer->send(subscribeFrame(kChannel, channelSignature(kApp, *socketId, kChannel)));
    const auto confirmed = peer->waitFor("pusher_internal:subscription_succeeded");
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->channel, kChannel.toStdString());
    EXPECT_EQ(socket().subscriberCount(kChannel), 1);

    // The return value is the number of connections the event went to.
    EXPECT_EQ(m_backOffice.pushKitchenData(kChannel, R"({"ordinal":[41],"41":{"id":41,"table":"T4"}})"), 1);
    const auto kitchen = peer->waitFor("App\\Events\\UpdateKitchenData");
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->channel, kChannel.toStdString());
    EXPECT_TRUE(kitchen->dataIsText);
    // The office puts the pushed tickets inside an object under "Ticket_" before it sends them.
    EXPECT_EQ(kitchen->data, R"({"Ticket_":{"ordinal":[41],"41":{"id":41,"table":"T4"}}})");
    // Written as a server writes it: the backslash of the event name escaped.
    EXPECT_TRUE(peer->texts.last().startsWith(QStringLiteral(R"({"event":"App\\Events\\UpdateKitchenData",)")));

    // The ping and the subscription; what the office sent itself is not counted.
    EXPECT_EQ(socket().receivedFrames().size(), 2);
}

TEST_F(PusherSocketServerTest, RefusesSubscriptionsItCannotVerifyAndServesPublicChannelsWithoutAuth) {
    auto peer = connectPeer();
    const auto socketId = peer->socketId();
    ASSERT_TRUE(socketId);
    struct Case {
        const char* name;
        QString channel;
        std::optional<QString> auth;
        const char* status;
    };
    // Each signature for the private channel is wrong in one point only. The presence channel is
    // signed correctly and still refused, with 403 instead of 401, because of its kind.
    const Case cases[] = {
        {"signed for another socket", kChannel, channelSignature(kApp, QStringLiteral("1.1"), kChannel), "401"},
        {"signed for another channel", kChannel,
         channelSignature(kApp, *socketId, QStringLiteral("private-kitchen-display.5.dev-2")), "401"},
        {"signed with another secret", kChannel,
         channelSignature({kApp.key, QStringLiteral("guess")}, *socketId, kChannel), "401"},
        {"without auth", kChannel, std::nullopt, "401"},
        {"the bare signature", kChannel, channelSignature(kApp, *socketId, kChannel).sliced(kApp.key.size() + 1),
         "401"},
        {"presence channel", QStringLiteral("presence-kitchen"),
         channelSignature(kApp, *socketId, QStringLiteral("presence-kitchen")), "403"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one connection, so a refusal must not close it, or the next round could
        // not send.
        peer->send(subscribeFrame(c.channel, c.auth));
        const auto refused = peer->waitFor("pusher:subscription_error");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->channel, c.channel.toStdString());
        EXPECT_EQ(member(refused->data, "type"), "AuthError");
        EXPECT_EQ(member(refused->data, "status"), c.status);
        EXPECT_EQ(socket().subscriberCount(c.channel), 0);
    }

    // The same connection can still subscribe after all those refusals, here to a channel without
    // a prefix, which needs no signature.
    peer->send(subscribeFrame(QStringLiteral("kitchen-news"), std::nullopt));
    const auto confirmed = peer->waitFor("pusher_internal:subscription_succeeded");
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->channel, "kitchen-news");
    EXPECT_EQ(peer->eventsSoFar().back(), "pusher_internal:subscription_succeeded");
}

TEST_F(PusherSocketServerTest, AnswersWhatItCannotReadWithAnErrorAndKeepsTheConnection) {
    auto peer = connectPeer();
    ASSERT_TRUE(peer->socketId());
    // The last three are valid JSON objects that still cannot be used: no event, data given as a
    // string where an object is needed, and an empty channel name.
    const QString unreadable[] = {
        QStringLiteral("not JSON at all"),
        QStringLiteral("[1,2]"),
        QStringLiteral(R"({"data":{}})"),
        QStringLiteral(R"({"event":"pusher:subscribe","data":"{\"channel\":\"a\"}"})"),
        QStringLiteral(R"({"event":"pusher:subscribe","data":{"channel":""}})"),
    };
    for (const QString& text : unreadable) {
        SCOPED_TRACE(text.toStdString());
        peer->send(text);
        const auto error = peer->waitFor("pusher:error");
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->dataIsText);
        // "null" means the member is there without a code. These errors do not end the connection,
        // unlike the coded ones in the next test.
        EXPECT_EQ(member(error->data, "code"), "null");
    }
    // A binary frame is answered in the same way as text that cannot be read.
    peer->sendBinary(QByteArray("\x01\x02", 2));
    ASSERT_TRUE(peer->waitFor("pusher:error"));

    // This ping has no data member at all and must still be answered.
    peer->send(QStringLiteral(R"({"event":"pusher:ping"})"));
    EXPECT_TRUE(peer->waitFor("pusher:pong"));
    EXPECT_FALSE(peer->closed);
}

TEST_F(PusherSocketServerTest, RefusesUnknownAppsPathsAndProtocolsWithTheirCodes) {
    struct Case {
        QString pathAndQuery;
        int code;
    };
    // In the Pusher protocol 4001 is an unknown app key, 4005 a path that does not exist and 4007
    // a protocol version that is not supported.
    const Case cases[] = {
        {QStringLiteral("/app/other-key?protocol=7"), 4001},         {QStringLiteral("/apps/app-key?protocol=7"), 4005},
        {QStringLiteral("/app/app-key/more?protocol=7"), 4005},      {QStringLiteral("/app/?protocol=7"), 4005},
        {QStringLiteral("/app/app-key?protocol=6&client=js"), 4007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathAndQuery.toStdString());
        auto peer = connectPeer(c.pathAndQuery);
        const auto error = peer->waitFor("pusher:error");
        ASSERT_TRUE(error);
        EXPECT_EQ(member(error->data, "code"), std::to_string(c.code));
        ASSERT_TRUE(peer->waitClosed());
        // The code arrives twice, in the error frame and as the close code, and the two must
        // agree.
        EXPECT_EQ(peer->closeCode, c.code);
        // No greeting came before the error, so a refused client never gets a socket id.
        EXPECT_EQ(peer->eventsSoFar(), std::vector<std::string>{"pusher:error"});
    }
    // As the hosted service does, a missing protocol version is taken as 7.
    auto lenient = connectPeer(QStringLiteral("/app/app-key"));
    EXPECT_TRUE(lenient->socketId());
}

TEST_F(PusherSocketServerTest, PushesOnlyToSubscribersAndClosesOnRequest) {
    auto subscribed = connectPeer();
    auto bystander = connectPeer();
    const auto socketId = subscribed->socketId();
    // Waiting for both greetings makes sure the bystander is connected too; otherwise its silence
    // would prove nothing.
    ASSERT_TRUE(socketId && bystander->socketId());
    subscribed->send(subscribeFrame(kChannel, channelSignature(kApp, *socketId, kChannel)));
    ASSERT_TRUE(subscribed->waitFor("pusher_internal:subscription_succeeded"));

    EXPECT_EQ(m_backOffice.pushKitchenData(kChannel, "[]"), 1);
    EXPECT_EQ(m_backOffice.pushKitchenData(QStringLiteral("private-nobody"), "[]"), 0);
    ASSERT_TRUE(subscribed->waitFor("App\\Events\\UpdateKitchenData"));

    subscribed->send(QStringLiteral(R"({"event":"pusher:unsubscribe","data":{"channel":"%1"}})").arg(kChannel));
    // The test waits on the server's own count, because it expects no frame in answer to the
    // unsubscribe.
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket().subscriberCount(kChannel) == 0; }, kGuardMs));
    EXPECT_EQ(m_backOffice.pushKitchenData(kChannel, "[]"), 0);

    // Both connections are closed, although neither is subscribed any longer.
    EXPECT_EQ(socket().closeConnections(4200), 2);
    ASSERT_TRUE(subscribed->waitClosed() && bystander->waitClosed());
    EXPECT_EQ(subscribed->closeCode, 4200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket().connectionCount() == 0; }, kGuardMs));
    // Checked after the bystander's connection has closed, when no more frames can come.
    for (const Frame& frame : bystander->frames) {
        EXPECT_NE(frame.event, "App\\Events\\UpdateKitchenData");
    }
}

TEST_F(PusherSocketServerTest, FaultScriptsChangeTheNextConnectionsOnly) {
    // Silent: the pong is the first thing the connection hears.
    socket().script(SocketFaultScript::silent().once());
    auto silent = connectPeer();
    silent->send(QStringLiteral(R"({"event":"pusher:ping"})"));
    ASSERT_TRUE(silent->waitFor("pusher:pong"));
    // A greeting would have been stored ahead of the pong, so a list with the pong alone proves
    // there was none.
    EXPECT_EQ(silent->eventsSoFar(), std::vector<std::string>{"pusher:pong"});

    // Without a socket id: greeted, but nothing private can be subscribed.
    socket().script(SocketFaultScript::withoutSocketId().once());
    auto anonymous = connectPeer();
    const auto greeting = anonymous->waitFor("pusher:connection_established");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(member(greeting->data, "socket_id"), "<missing>");
    EXPECT_EQ(member(greeting->data, "activity_timeout"), "120");
    // Without a socket id no valid signature can be made, so the test sends one that only has the
    // right shape.
    anonymous->send(subscribeFrame(kChannel, QStringLiteral("app-key:00")));
    EXPECT_TRUE(anonymous->waitFor("pusher:subscription_error"));

    // Unconfirmed: subscribed, events arrive, but no confirmation ever comes.
    socket().script(SocketFaultScript::unconfirmed().once());
    auto unconfirmed = connectPeer();
    const auto unconfirmedId = unconfirmed->socketId();
    ASSERT_TRUE(unconfirmedId);
    unconfirmed->send(subscribeFrame(kChannel, channelSignature(kApp, *unconfirmedId, kChannel)));
    // The ping marks the place: the subscription was sent before it, so a confirmation would have
    // come ahead of the pong.
    unconfirmed->send(QStringLiteral(R"({"event":"pusher:ping"})"));
    ASSERT_TRUE(unconfirmed->waitFor("pusher:pong"));
    // One receiver shows that the subscription is in force even though it was not confirmed.
    EXPECT_EQ(m_backOffice.pushKitchenData(kChannel, "[]"), 1);
    ASSERT_TRUE(unconfirmed->waitFor("App\\Events\\UpdateKitchenData"));
    EXPECT_EQ(unconfirmed->eventsSoFar(), (std::vector<std::string>{"pusher:connection_established", "pusher:pong",
                                                                    "App\\Events\\UpdateKitchenData"}));

    // Deaf to pings: a later confirmation arrives, no pong before it.
    socket().script(SocketFaultScript::deafToPings().once());
    auto deaf = connectPeer();
    ASSERT_TRUE(deaf->socketId());
    deaf->send(QStringLiteral(R"({"event":"pusher:ping"})"));
    // Here the confirmation is the mark: the ping went out first, so an answer to it would stand
    // before the confirmation in the list.
    deaf->send(subscribeFrame(QStringLiteral("kitchen-news"), std::nullopt));
    ASSERT_TRUE(deaf->waitFor("pusher_internal:subscription_succeeded"));
    EXPECT_EQ(deaf->eventsSoFar(),
              (std::vector<std::string>{"pusher:connection_established", "pusher_internal:subscription_succeeded"}));

    // Garbage: a binary frame and text that is not JSON right after the greeting.
    socket().script(SocketFaultScript::garbageFrames().once());
    auto garbage = connectPeer();
    ASSERT_TRUE(garbage->waitFor("<unreadable>"));
    // Binary frames go into a list of their own, which waitFor() does not search, so this one
    // needs its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !garbage->binaries.isEmpty(); }, kGuardMs));
    EXPECT_EQ(garbage->eventsSoFar(), (std::vector<std::string>{"pusher:connection_established", "<unreadable>"}));

    // Refused as unauthorised, and closed with that code.
    socket().script(SocketFaultScript::refuse(4009, QStringLiteral("Connection is unauthorized")).once());
    auto refused = connectPeer();
    const auto error = refused->waitFor("pusher:error");
    ASSERT_TRUE(error);
    EXPECT_EQ(member(error->data, "code"), "4009");
    ASSERT_TRUE(refused->waitClosed());
    EXPECT_EQ(refused->closeCode, 4009);

    // Closed after a moment, cleanly.
    socket().script(SocketFaultScript::closingAfter(50).once());
    auto closing = connectPeer();
    // The greeting still arrives, because the connection closes only after 50 ms.
    ASSERT_TRUE(closing->socketId());
    ASSERT_TRUE(closing->waitClosed());
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(closing->closeCode, 1000);

    // Every script was used once: the next connection is an ordinary one.
    auto ordinary = connectPeer();
    const auto ordinaryId = ordinary->socketId();
    ASSERT_TRUE(ordinaryId);
    ordinary->send(QStringLiteral(R"({"event":"pusher:ping"})"));
    ordinary->send(subscribeFrame(kChannel, channelSignature(kApp, *ordinaryId, kChannel)));
    // The waits follow the order of sending. Waiting for the confirmation first would pass over
    // the pong.
    EXPECT_TRUE(ordinary->waitFor("pusher:pong"));
    EXPECT_TRUE(ordinary->waitFor("pusher_internal:subscription_succeeded"));
}

}  // namespace
}  // namespace kds::backoffice
