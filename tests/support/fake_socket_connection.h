#pragma once

// A scripted WebSocket for the realtime client's tests.
//
// The test plays the server: it accepts or refuses the opening, delivers frames, drops
// the connection, and reads what the client sent. FakeSocketNetwork hands out a new
// FakeSocketConnection for every connection attempt and keeps each one, so that a test
// can still deliver frames on a connection the client has given up (and check that they
// change nothing).
//
//     FakeSocketNetwork network;
//     SocketService service({scheduler, clock, network.factory(), ...});
//     service.start(...);
//     auto& socket = network.last();
//     socket.acceptOpen();
//     socket.greet("123.456");
//     ...
//     EXPECT_EQ(socket.sentEvents(), QStringList({"pusher:subscribe"}));

#include "core/services/socket_connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace kds::test {

class FakeSocketConnection final : public SocketConnection {
public:
    enum class Phase { created, opening, open, closing, closed };

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }
    void open(const QUrl& url) override;
    bool sendText(const QString& text) override;
    void close() override;

    // --- the server's side ---
    // The socket opened: reports connected.
    void acceptOpen();
    // The opening failed: reports error, then disconnected.
    void refuseOpen(const QString& error = QStringLiteral("Connection refused"));
    void receiveText(const QString& text);
    void receiveBinary(const QByteArray& bytes);
    // The server closed the socket: reports disconnected.
    void drop();
    // The transport failed: reports error, then disconnected.
    void failTransport(const QString& error = QStringLiteral("The remote host closed the connection"));

    // Pusher frames from the server.
    void greet(const QString& socketId = QStringLiteral("1234.5678"));
    void confirmSubscription(const QString& channel);
    void sendEvent(const QString& event, const QString& dataJsonText);

    // --- scripting ---
    // false: sendText refuses every frame.
    void setAcceptsFrames(bool accepts) { m_acceptsFrames = accepts; }
    // false: close() leaves the socket closing until finishClose().
    void setClosesAtOnce(bool atOnce) { m_closesAtOnce = atOnce; }
    void finishClose();

    // --- what the client did ---
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const QUrl& url() const { return m_url; }
    [[nodiscard]] const QStringList& sent() const { return m_sent; }
    // The "event" of each frame sent, in order ("<unreadable>" for one that is no JSON).
    [[nodiscard]] QStringList sentEvents() const;
    [[nodiscard]] int closeCalls() const { return m_closeCalls; }

private:
    void reportDisconnected();

    Handlers m_handlers;
    Phase m_phase = Phase::created;
    QUrl m_url;
    QStringList m_sent;
    int m_closeCalls = 0;
    bool m_acceptsFrames = true;
    bool m_closesAtOnce = true;
};

class FakeSocketNetwork {
public:
    // Makes a FakeSocketConnection per call and keeps it.
    [[nodiscard]] SocketConnectionFactory factory();

    [[nodiscard]] int count() const { return static_cast<int>(m_connections.size()); }
    [[nodiscard]] FakeSocketConnection& at(int index) const { return *m_connections.at(index); }
    [[nodiscard]] FakeSocketConnection& last() const { return *m_connections.last(); }

private:
    QList<std::shared_ptr<FakeSocketConnection>> m_connections;
};

}  // namespace kds::test
