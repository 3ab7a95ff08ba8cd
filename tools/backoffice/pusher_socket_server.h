#pragma once

// The back office's realtime socket: the Pusher Channels protocol, version 7, over
// WebSocket connections that the HTTP server has upgraded (it shares the HTTP port).
//
// A connection asks for "/app/<key>?protocol=7..."; an unknown key is refused with
// 4001, another path with 4005, another protocol version with 4007 (a missing one is
// taken as 7, as the hosted service still does). The server greets with
// "pusher:connection_established", whose "data" is the JSON text of the socket id and
// the activity time-out; answers "pusher:ping" with "pusher:pong"; subscribes public
// channels as asked and private ones when their "auth" is the channel signature for
// this socket, confirming with "pusher_internal:subscription_succeeded" or answering
// "pusher:subscription_error"; and answers what it cannot read with "pusher:error".
// Events are pushed by the owner, on a channel, to every connection subscribed to it.
//
// Fault scripts change how the next connections behave (SocketFaultScript).

#include "pusher_signature.h"
#include "socket_fault_script.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace kds::backoffice {

class PusherSocketServer : public QObject {
    Q_OBJECT

public:
    // The event name of the kitchen-data event.
    static constexpr auto kKitchenDataEvent = "App\\Events\\UpdateKitchenData";
    // Seconds of silence after which a client should ping, as the greeting says.
    static constexpr int kActivityTimeoutSeconds = 120;

    explicit PusherSocketServer(SocketAppCredentials app, QObject* parent = nullptr);
    ~PusherSocketServer() override;

    [[nodiscard]] const SocketAppCredentials& app() const { return m_app; }

    // Takes over a connection whose opening handshake is done.
    void accept(std::unique_ptr<QWebSocket> socket);

    void script(SocketFaultScript script) { m_scripts.add(std::move(script)); }
    void clearScripts() { m_scripts.clear(); }

    // Sends an event with its "data" text to every connection subscribed to the channel;
    // returns how many got it.
    int pushEvent(const QString& channel, const QString& event, const QByteArray& dataText);
    // The kitchen-data event, its "data" the JSON text of {"Ticket_": ticketsJson}. The
    // tickets' JSON is taken as given, so a test can also send what a client cannot read.
    int pushKitchenData(const QString& channel, const QByteArray& ticketsJson);
    // Closes every open connection (closing handshake, this code); returns how many.
    int closeConnections(int code = 1000);

    // The connections open now.
    [[nodiscard]] int connectionCount() const;
    // Connections taken over since the server was made, refused ones included.
    [[nodiscard]] int acceptedCount() const { return m_acceptedCount; }
    // The open connections subscribed to the channel.
    [[nodiscard]] int subscriberCount(const QString& channel) const;
    // The channels some open connection is subscribed to, each once, in first-seen order.
    [[nodiscard]] QStringList subscribedChannels() const;
    // The socket ids of the open connections that have been greeted, in arrival order.
    [[nodiscard]] QStringList socketIds() const;
    // Every text frame the clients sent, in arrival order.
    [[nodiscard]] const QStringList& receivedFrames() const { return m_received; }
    void clearReceivedFrames() { m_received.clear(); }

private:
    struct Connection;

    [[nodiscard]] static bool isOpen(const Connection& connection);
    [[nodiscard]] Connection* find(const QWebSocket* socket) const;
    void remove(const QWebSocket* socket);
    void refuse(Connection& connection, int code, const QString& message);
    void greet(Connection& connection);
    void onText(Connection& connection, const QString& text);
    void onSubscribe(Connection& connection, const QString& channel, const std::optional<QString>& auth);
    void sendError(Connection& connection, std::optional<int> code, const QString& message);
    [[nodiscard]] QString newSocketId() const;

    SocketAppCredentials m_app;
    SocketFaultScriptRegistry m_scripts;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QStringList m_received;
    int m_acceptedCount = 0;
};

}  // namespace kds::backoffice
