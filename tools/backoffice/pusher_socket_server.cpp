#include "pusher_socket_server.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include "core/json/json.h"

#include <algorithm>
#include <string_view>

namespace kds::backoffice {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeFrameText(Writer& writer, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void writeFrameText(Writer& writer, const QByteArray& utf8) {
    writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
}

QByteArray finishedFrame(const rapidjson::StringBuffer& buffer) {
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

// {"event": ..., "channel": ..., "data": "<JSON text>"}: the server's events carry their
// data as JSON text, which clients decode a second time.
QByteArray eventFrame(const QString& event, const std::optional<QString>& channel, const QByteArray& dataText) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("event");
    writeFrameText(writer, event);
    if (channel) {
        writer.Key("channel");
        writeFrameText(writer, *channel);
    }
    writer.Key("data");
    writeFrameText(writer, dataText);
    writer.EndObject();
    return finishedFrame(buffer);
}

QByteArray greetingData(const std::optional<QString>& socketId) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    if (socketId) {
        writer.Key("socket_id");
        writeFrameText(writer, *socketId);
    }
    writer.Key("activity_timeout");
    writer.Int(PusherSocketServer::kActivityTimeoutSeconds);
    writer.EndObject();
    return finishedFrame(buffer);
}

QByteArray subscriptionErrorData(int status, const QString& message) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("type");
    writer.String("AuthError");
    writer.Key("error");
    writeFrameText(writer, message);
    writer.Key("status");
    writer.Int(status);
    writer.EndObject();
    return finishedFrame(buffer);
}

// "pusher:error" carries its data as an object: {"code": <int or null>, "message": ...}.
QByteArray errorFrame(std::optional<int> code, const QString& message) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("event");
    writer.String("pusher:error");
    writer.Key("data");
    writer.StartObject();
    writer.Key("code");
    if (code) {
        writer.Int(*code);
    } else {
        writer.Null();
    }
    writer.Key("message");
    writeFrameText(writer, message);
    writer.EndObject();
    writer.EndObject();
    return finishedFrame(buffer);
}

void sendFrame(QWebSocket* socket, const QByteArray& frame) {
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->sendTextMessage(QString::fromUtf8(frame));
        // Out to the connection now, as a server writes an event, rather than when this
        // thread's loop next turns: the moment a push is written is what the display's
        // latency is measured from.
        socket->flush();
    }
}

std::optional<QString> frameTextMember(const JsonValue& object, const char* key) {
    return asString(object[key]);
}

// What a client frame says, as far as the server cares.
struct ClientFrame {
    QString event;
    bool dataIsObject = false;
    std::optional<QString> channel;
    std::optional<QString> auth;
};

std::optional<ClientFrame> readClientFrame(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const auto document = parseJson(QByteArrayView(utf8));
    if (!document || !document->root().is_object()) {
        return std::nullopt;
    }
    const JsonValue root = document->root();
    const auto event = frameTextMember(root, "event");
    if (!event) {
        return std::nullopt;
    }
    ClientFrame frame;
    frame.event = *event;
    if (const JsonValue data = root["data"]; data.is_object()) {
        frame.dataIsObject = true;
        frame.channel = frameTextMember(data, "channel");
        frame.auth = frameTextMember(data, "auth");
    }
    return frame;
}

}  // namespace

struct PusherSocketServer::Connection {
    std::unique_ptr<QWebSocket> socket;
    // Empty until the greeting gave one.
    QString socketId;
    QSet<QString> channels;
    SocketFaultScript fault;
};

bool PusherSocketServer::isOpen(const Connection& connection) {
    return connection.socket->state() == QAbstractSocket::ConnectedState;
}

PusherSocketServer::PusherSocketServer(SocketAppCredentials app, QObject* parent)
    : QObject(parent), m_app(std::move(app)) {}

PusherSocketServer::~PusherSocketServer() {
    for (const auto& connection : m_connections) {
        connection->socket->disconnect(this);
        connection->socket->abort();
    }
}

void PusherSocketServer::accept(std::unique_ptr<QWebSocket> socket) {
    if (!socket) {
        return;
    }
    ++m_acceptedCount;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return;  // gone before it was handed over; its disconnected signal has passed
    }
    QWebSocket* raw = socket.get();
    auto connection = std::make_unique<Connection>();
    connection->socket = std::move(socket);
    m_connections.push_back(std::move(connection));
    Connection& added = *m_connections.back();

    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) {
        if (Connection* found = find(raw)) {
            onText(*found, text);
        }
    });
    connect(raw, &QWebSocket::binaryMessageReceived, this, [this, raw](const QByteArray&) {
        if (Connection* found = find(raw)) {
            sendError(*found, std::nullopt, QStringLiteral("Binary frames are not supported"));
        }
    });
    // Removed on a later turn: a close may report itself from inside a call that is still
    // walking the connections.
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        QMetaObject::invokeMethod(
            this, [this, raw] { remove(raw); }, Qt::QueuedConnection);
    });

    const QUrl url = raw->requestUrl();
    const QString path = url.path();
    static const QString kAppPrefix = QStringLiteral("/app/");
    if (!path.startsWith(kAppPrefix) || path.size() == kAppPrefix.size()
        || path.indexOf(u'/', kAppPrefix.size()) >= 0) {
        refuse(added, 4005, QStringLiteral("Path not found"));
        return;
    }
    if (path.sliced(kAppPrefix.size()) != m_app.key) {
        refuse(added, 4001, QStringLiteral("Application does not exist"));
        return;
    }
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("protocol")) && query.queryItemValue(QStringLiteral("protocol")) != u"7") {
        refuse(added, 4007, QStringLiteral("Unsupported protocol version"));
        return;
    }

    if (auto fault = m_scripts.take()) {
        added.fault = std::move(*fault);
    }
    if (added.fault.refuseCode) {
        refuse(added, *added.fault.refuseCode, added.fault.refuseMessage);
        return;
    }
    if (added.fault.closeAfterMs) {
        QTimer::singleShot(*added.fault.closeAfterMs, raw, [raw] { raw->close(); });
    }
    greet(added);
}

int PusherSocketServer::pushEvent(const QString& channel, const QString& event, const QByteArray& dataText) {
    const QByteArray frame = eventFrame(event, channel, dataText);
    int sent = 0;
    for (const auto& connection : m_connections) {
        if (isOpen(*connection) && connection->channels.contains(channel)) {
            sendFrame(connection->socket.get(), frame);
            ++sent;
        }
    }
    return sent;
}

int PusherSocketServer::pushKitchenData(const QString& channel, const QByteArray& ticketsJson) {
    return pushEvent(channel, QString::fromLatin1(kKitchenDataEvent), "{\"Ticket_\":" + ticketsJson + '}');
}

int PusherSocketServer::closeConnections(int code) {
    int closed = 0;
    for (const auto& connection : m_connections) {
        if (isOpen(*connection)) {
            connection->socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
            ++closed;
        }
    }
    return closed;
}

int PusherSocketServer::connectionCount() const {
    return static_cast<int>(
        std::ranges::count_if(m_connections, [](const auto& connection) { return isOpen(*connection); }));
}

int PusherSocketServer::subscriberCount(const QString& channel) const {
    return static_cast<int>(std::ranges::count_if(m_connections, [&](const auto& connection) {
        return isOpen(*connection) && connection->channels.contains(channel);
    }));
}

QStringList PusherSocketServer::subscribedChannels() const {
    QStringList channels;
    for (const auto& connection : m_connections) {
        if (!isOpen(*connection)) {
            continue;
        }
        for (const QString& channel : connection->channels) {
            if (!channels.contains(channel)) {
                channels.append(channel);
            }
        }
    }
    return channels;
}

QStringList PusherSocketServer::socketIds() const {
    QStringList ids;
    for (const auto& connection : m_connections) {
        if (isOpen(*connection) && !connection->socketId.isEmpty()) {
            ids.append(connection->socketId);
        }
    }
    return ids;
}

PusherSocketServer::Connection* PusherSocketServer::find(const QWebSocket* socket) const {
    for (const auto& connection : m_connections) {
        if (connection->socket.get() == socket) {
            return connection.get();
        }
    }
    return nullptr;
}

void PusherSocketServer::remove(const QWebSocket* socket) {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if ((*it)->socket.get() == socket) {
            // Its own signals may still be on the stack: it goes on a later turn.
            QWebSocket* released = (*it)->socket.release();
            released->disconnect(this);
            released->deleteLater();
            m_connections.erase(it);
            return;
        }
    }
}

void PusherSocketServer::refuse(Connection& connection, int code, const QString& message) {
    sendFrame(connection.socket.get(), errorFrame(code, message));
    // On the next turn: the WebSocket layer is still busy with the handshake of this
    // connection and warns about a socket closed under it.
    QWebSocket* socket = connection.socket.get();
    QTimer::singleShot(0, socket, [socket, code, message] {
        socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), message);
    });
}

void PusherSocketServer::greet(Connection& connection) {
    const SocketFaultScript& fault = connection.fault;
    if (fault.noGreeting) {
        return;
    }
    std::optional<QString> socketId;
    if (!fault.greetingWithoutSocketId) {
        connection.socketId = newSocketId();
        socketId = connection.socketId;
    }
    sendFrame(connection.socket.get(),
              eventFrame(QStringLiteral("pusher:connection_established"), std::nullopt, greetingData(socketId)));
    if (fault.sendBinaryFrame) {
        connection.socket->sendBinaryMessage(QByteArray("\x00\x01\xfe\xff", 4));
    }
    if (fault.sendNonJsonFrame) {
        connection.socket->sendTextMessage(QStringLiteral("this frame is not JSON {"));
    }
}

void PusherSocketServer::onText(Connection& connection, const QString& text) {
    m_received.append(text);
    const auto frame = readClientFrame(text);
    if (!frame) {
        sendError(connection, std::nullopt,
                  QStringLiteral("Unreadable message: a JSON object with an event is expected"));
        return;
    }
    if (frame->event == u"pusher:ping") {
        if (!connection.fault.swallowPings) {
            sendFrame(connection.socket.get(), eventFrame(QStringLiteral("pusher:pong"), std::nullopt, "{}"));
        }
    } else if (frame->event == u"pusher:subscribe") {
        if (!frame->channel || frame->channel->isEmpty()) {
            sendError(connection, std::nullopt, QStringLiteral("A subscription needs a channel"));
            return;
        }
        onSubscribe(connection, *frame->channel, frame->auth);
    } else if (frame->event == u"pusher:unsubscribe") {
        if (frame->channel) {
            connection.channels.remove(*frame->channel);
        }
    }
    // Pongs need nothing; client events and anything else are not served here.
}

void PusherSocketServer::onSubscribe(Connection& connection, const QString& channel,
                                     const std::optional<QString>& auth) {
    const auto failSubscription = [&](int status, const QString& message) {
        sendFrame(connection.socket.get(), eventFrame(QStringLiteral("pusher:subscription_error"), channel,
                                                      subscriptionErrorData(status, message)));
    };
    if (channel.startsWith(u"presence-")) {
        failSubscription(403, QStringLiteral("Presence channels are not served here"));
        return;
    }
    if (channel.startsWith(u"private-")) {
        // Without a socket id nothing can have been signed for this connection.
        if (connection.socketId.isEmpty() || !auth
            || !signaturesMatch(channelSignature(m_app, connection.socketId, channel), *auth)) {
            failSubscription(401, QStringLiteral("Invalid signature for this socket and channel"));
            return;
        }
    }
    connection.channels.insert(channel);
    if (!connection.fault.neverConfirm) {
        sendFrame(connection.socket.get(),
                  eventFrame(QStringLiteral("pusher_internal:subscription_succeeded"), channel, "{}"));
    }
}

void PusherSocketServer::sendError(Connection& connection, std::optional<int> code, const QString& message) {
    sendFrame(connection.socket.get(), errorFrame(code, message));
}

QString PusherSocketServer::newSocketId() const {
    const QStringList taken = socketIds();
    QString id;
    do {
        auto* random = QRandomGenerator::global();
        id = QStringLiteral("%1.%2").arg(random->bounded(1, 1'000'000'000)).arg(random->bounded(1, 1'000'000'000));
    } while (taken.contains(id));
    return id;
}

}  // namespace kds::backoffice
