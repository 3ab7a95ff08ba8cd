#include "fake_socket_connection.h"

#include "core/json/json.h"

namespace kds::test {

namespace {

// Copied before the call: a handler may make the client replace or drop its handlers.
template <typename Handler, typename... Args>
void call(const Handler& handler, const Args&... args) {
    if (const Handler copy = handler) {
        copy(args...);
    }
}

QString eventFrame(const QString& event, const QString& dataText) {
    JsonWriter writer;
    writer.startObject();
    writer.field("event", event);
    writer.field("data", dataText);
    writer.endObject();
    return QString::fromUtf8(writer.toByteArray());
}

}  // namespace

void FakeSocketConnection::open(const QUrl& url) {
    m_url = url;
    m_phase = Phase::opening;
}

bool FakeSocketConnection::sendText(const QString& text) {
    if (m_phase != Phase::open || !m_acceptsFrames) {
        return false;
    }
    m_sent.append(text);
    return true;
}

void FakeSocketConnection::close() {
    ++m_closeCalls;
    if (m_phase == Phase::closed) {
        return;
    }
    if (m_phase == Phase::open && !m_closesAtOnce) {
        m_phase = Phase::closing;
        return;
    }
    reportDisconnected();
}

void FakeSocketConnection::finishClose() {
    if (m_phase == Phase::closing) {
        reportDisconnected();
    }
}

void FakeSocketConnection::acceptOpen() {
    m_phase = Phase::open;
    call(m_handlers.connected);
}

void FakeSocketConnection::refuseOpen(const QString& error) {
    call(m_handlers.error, error);
    reportDisconnected();
}

void FakeSocketConnection::receiveText(const QString& text) {
    call(m_handlers.textMessage, text);
}

void FakeSocketConnection::receiveBinary(const QByteArray& bytes) {
    call(m_handlers.binaryMessage, bytes);
}

void FakeSocketConnection::drop() {
    reportDisconnected();
}

void FakeSocketConnection::failTransport(const QString& error) {
    call(m_handlers.error, error);
    reportDisconnected();
}

void FakeSocketConnection::greet(const QString& socketId) {
    JsonWriter data;
    data.startObject();
    data.field("socket_id", socketId);
    data.field("activity_timeout", 120);
    data.endObject();
    sendEvent(QStringLiteral("pusher:connection_established"), QString::fromUtf8(data.toByteArray()));
}

void FakeSocketConnection::confirmSubscription(const QString& channel) {
    JsonWriter writer;
    writer.startObject();
    writer.field("event", "pusher_internal:subscription_succeeded");
    writer.field("channel", channel);
    writer.field("data", "{}");
    writer.endObject();
    receiveText(QString::fromUtf8(writer.toByteArray()));
}

void FakeSocketConnection::sendEvent(const QString& event, const QString& dataJsonText) {
    receiveText(eventFrame(event, dataJsonText));
}

QStringList FakeSocketConnection::sentEvents() const {
    QStringList events;
    for (const QString& text : m_sent) {
        const QByteArray utf8 = text.toUtf8();
        const auto parsed = parseJson(QByteArrayView(utf8));
        events.append(parsed ? readText(parsed->root(), "event").value_or(QString()) : QStringLiteral("<unreadable>"));
    }
    return events;
}

void FakeSocketConnection::reportDisconnected() {
    if (m_phase == Phase::closed) {
        return;
    }
    m_phase = Phase::closed;
    call(m_handlers.disconnected);
}

SocketConnectionFactory FakeSocketNetwork::factory() {
    return [this]() -> SocketConnectionPtr {
        auto connection = std::make_shared<FakeSocketConnection>();
        m_connections.append(connection);
        return connection;
    };
}

}  // namespace kds::test
