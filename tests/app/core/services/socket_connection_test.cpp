// The QWebSocket connection against a loopback WebSocket server.

#include "core/services/socket_connection.h"

#include "support/printers.h"

#include <QAbstractEventDispatcher>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

// The upper bound of a wait. qWaitFor returns as soon as its condition holds, so only a failing
// test spends the whole time.
constexpr int kGuardMs = 5'000;

// What the connection's handlers reported. The plain events are counted rather than flagged, so
// that one reported twice shows up.
struct Events {
    int connected = 0;
    int disconnected = 0;
    int oversized = 0;
    QStringList texts;
    QList<QByteArray> binaries;
    QStringList errors;
    // Errors and the end, in the order they were reported.
    QStringList endings;
};

class SocketConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so parallel runs do not collide. Server and
        // client share the test's thread: nothing moves between them unless an event loop runs,
        // which the qWaitFor calls see to.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            QWebSocket* peer = server.nextPendingConnection();
            peers.append(peer);
            QObject::connect(peer, &QWebSocket::textMessageReceived,
                             [this](const QString& message) { received.append(message); });
        });
        connection = makeQtSocketConnection();
        connection->setHandlers(recordingHandlers());
    }

    // Handlers that note everything in events.
    SocketConnection::Handlers recordingHandlers() {
        return {
            .connected = [this] { ++events.connected; },
            .textMessage = [this](const QString& message) { events.texts.append(message); },
            .binaryMessage = [this](const QByteArray& message) { events.binaries.append(message); },
            .oversizedMessage = [this] { ++events.oversized; },
            .error =
                [this](const QString& error) {
                    events.errors.append(error);
                    events.endings.append(QStringLiteral("error: ") + error);
                },
            .disconnected =
                [this] {
                    ++events.disconnected;
                    events.endings.append(QStringLiteral("disconnected"));
                },
        };
    }

    void TearDown() override {
        // The client goes before its peers, so that the end of a peer finds no handlers left to
        // write into events.
        connection.reset();
        qDeleteAll(peers);
        server.close();
    }

    [[nodiscard]] QUrl url() const {
        // The port is known only once the server listens, so the address is built on each call
        // instead of being stored.
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/app/key?protocol=7").arg(server.serverPort()));
    }

    void openConnected() {
        connection->open(url());
        // The client's connected event and the server's new connection can arrive in either order.
        // Waiting for both makes peers.first() valid for the caller. The count must start at 0, so
        // a test that opens a second connection resets events first.
        ASSERT_TRUE(QTest::qWaitFor([this] { return events.connected == 1 && !peers.isEmpty(); }, kGuardMs));
    }

    QWebSocketServer server{QStringLiteral("loopback"), QWebSocketServer::NonSecureMode};
    QList<QWebSocket*> peers;
    QStringList received;
    Events events;
    SocketConnectionPtr connection;
};

TEST_F(SocketConnectionTest, CarriesFramesBothWaysAndClosesWithTheHandshake) {
    EXPECT_FALSE(connection->sendText(QStringLiteral("too early")));
    openConnected();

    EXPECT_TRUE(connection->sendText(QStringLiteral(R"({"event":"pusher:ping"})")));
    peers.first()->sendTextMessage(QStringLiteral(R"({"event":"pusher:pong"})"));
    peers.first()->sendBinaryMessage(QByteArray("\x01\x02", 2));
    // The text sent by the peer is not waited for by name: it left before the binary message on
    // the same connection, and WebSocket keeps the order, so it has arrived once the binary has.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !received.isEmpty() && !events.binaries.isEmpty(); }, kGuardMs));
    EXPECT_EQ(received, QStringList{QStringLiteral(R"({"event":"pusher:ping"})")});
    EXPECT_EQ(events.texts, QStringList{QStringLiteral(R"({"event":"pusher:pong"})")});
    EXPECT_EQ(events.binaries, QList<QByteArray>{QByteArray("\x01\x02", 2)});

    connection->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.disconnected > 0; }, kGuardMs));
    EXPECT_EQ(events.disconnected, 1);
    EXPECT_FALSE(connection->sendText(QStringLiteral("too late")));
    // Closing again reports nothing new.
    connection->close();
    EXPECT_EQ(events.disconnected, 1);
}

TEST_F(SocketConnectionTest, ReportsTheServerClosingTheSocket) {
    openConnected();
    peers.first()->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.disconnected > 0; }, kGuardMs));
    EXPECT_EQ(events.disconnected, 1);
}

TEST_F(SocketConnectionTest, ARefusedOpeningReportsAnErrorAndTheEnd) {
    // A port that was just free: nobody listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    connection->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.disconnected > 0; }, kGuardMs));
    // Whatever else the refusal set going is delivered before the check: every event posted
    // and every socket ready, until none is left.
    for (int round = 0; round < 100 && QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
         ++round) {
    }
    EXPECT_EQ(events.connected, 0);
    // The cause comes first, so that whoever learns of the end knows why.
    EXPECT_EQ(events.endings,
              (QStringList{QStringLiteral("error: Connection refused"), QStringLiteral("disconnected")}));
}

TEST_F(SocketConnectionTest, ClosingASocketThatIsNotOpenEndsAtOnce) {
    // No event loop runs between the close and the check, so the end has to be reported from
    // inside close() itself.
    connection->close();
    EXPECT_EQ(events.disconnected, 1);

    auto opening = makeQtSocketConnection();
    int disconnected = 0;
    SocketConnection::Handlers handlers;
    handlers.disconnected = [&disconnected] { ++disconnected; };
    opening->setHandlers(std::move(handlers));
    // The opening handshake cannot advance without an event loop, so close() meets a socket that
    // is still connecting. That too must report the end once, before it returns.
    opening->open(url());
    opening->close();
    EXPECT_EQ(disconnected, 1);
}

TEST_F(SocketConnectionTest, AMessageOverTheLimitIsNotReadAndEndsTheConnection) {
    constexpr qint64 kLimit = 4096;
    struct Case {
        const char* name;
        // The server's frames: the message in pieces, or whole in one frame.
        quint64 frameSize;
    };
    // With 1000-byte frames the 4097-byte message travels as four full frames and one of 97 bytes,
    // none over 4096 alone, so only the running sum can catch it. With a frame size of 8192 it is
    // a single frame that is too long by itself.
    const Case cases[] = {{"in frames that add up past the limit", 1000}, {"in one frame", 2 * kLimit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // openConnected waits for a count of exactly 1 and for a peer, so both the events and the
        // peers of the previous case have to be cleared; otherwise it would time out or pick up
        // the old peer.
        events = {};
        connection = makeQtSocketConnectionWithLimit(kLimit);
        connection->setHandlers(recordingHandlers());
        qDeleteAll(peers);
        peers.clear();
        openConnected();
        QWebSocket* peer = peers.first();
        peer->setOutgoingFrameSize(c.frameSize);

        // At the limit: it arrives whole.
        const QString atLimit(kLimit, u'a');
        peer->sendTextMessage(atLimit);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !events.texts.isEmpty(); }, kGuardMs));
        EXPECT_EQ(events.texts, QStringList{atLimit});

        // One byte more: reported, and nothing after it is read.
        peer->sendBinaryMessage(QByteArray(kLimit + 1, 'b'));
        peer->sendTextMessage(QStringLiteral("after"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return events.disconnected > 0; }, kGuardMs));
        EXPECT_EQ(events.oversized, 1);
        EXPECT_TRUE(events.binaries.isEmpty());
        // Still only the message at the limit: the text sent after the oversized one never reached
        // the handler.
        EXPECT_EQ(events.texts.size(), 1);
        EXPECT_EQ(events.disconnected, 1);
    }
}

TEST_F(SocketConnectionTest, TheProductionLimitRefusesA64MegabyteAndOneByteMessage) {
    // Uses the connection from SetUp, which was made without a limit of its own and so shows the
    // default one at work.
    openConnected();
    QWebSocket* peer = peers.first();
    // One frame, so that the display refuses it from the frame's header.
    peer->setOutgoingFrameSize(static_cast<quint64>(kMaxSocketMessageBytes) + 1);
    peer->sendBinaryMessage(QByteArray(kMaxSocketMessageBytes + 1, 'a'));
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.disconnected > 0; }, kGuardMs));
    EXPECT_EQ(events.oversized, 1);
    EXPECT_TRUE(events.binaries.isEmpty());
}

}  // namespace
}  // namespace kds
