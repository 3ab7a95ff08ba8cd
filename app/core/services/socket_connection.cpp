#include "core/services/socket_connection.h"

#include <QAbstractSocket>
#include <QLoggingCategory>
#include <QWebSocket>

#include <exception>
#include <utility>

namespace kds {

Q_LOGGING_CATEGORY(lcSocketConnection, "kds.socket.connection")

namespace {

// Runs a handler from a Qt signal: nothing thrown may unwind into Qt's event loop.
template <typename Handler, typename... Args>
void invoke(const Handler& handler, Args&&... args) {
    if (!handler) {
        return;
    }
    try {
        handler(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        qCWarning(lcSocketConnection) << "socket handler failed:" << error.what();
    } catch (...) {
        qCWarning(lcSocketConnection) << "socket handler failed";
    }
}

class QtSocketConnection final : public SocketConnection {
public:
    QtSocketConnection() : m_socket(std::make_unique<QWebSocket>()) {
        QWebSocket* socket = m_socket.get();
        QObject::connect(socket, &QWebSocket::connected, socket, [this] { invoke(m_handlers.connected); });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [this](const QString& message) { invoke(m_handlers.textMessage, message); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                         [this](const QByteArray& message) { invoke(m_handlers.binaryMessage, message); });
        // Qt 6.4 names the signal after the error() getter, hence the overload pick.
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                         [this, socket](QAbstractSocket::SocketError) {
                             invoke(m_handlers.error, socket->errorString());
                             // A failed open leaves the socket unconnected without a disconnected signal.
                             if (socket->state() == QAbstractSocket::UnconnectedState) {
                                 reportDisconnected();
                             }
                         });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [this] { reportDisconnected(); });
    }

    ~QtSocketConnection() override {
        // Nothing more is reported to an owner that let go of the connection.
        m_socket->disconnect();
        m_socket->abort();
    }

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }

    void open(const QUrl& url) override { m_socket->open(url); }

    bool sendText(const QString& text) override {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            return false;
        }
        return m_socket->sendTextMessage(text) > 0;
    }

    void close() override {
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            // The closing handshake; disconnected follows when the server answers it.
            m_socket->close();
            return;
        }
        // Still opening, or closed already: there is no handshake to wait for.
        m_socket->abort();
        reportDisconnected();
    }

private:
    void reportDisconnected() {
        if (std::exchange(m_disconnectedReported, true)) {
            return;
        }
        invoke(m_handlers.disconnected);
    }

    std::unique_ptr<QWebSocket> m_socket;
    Handlers m_handlers;
    bool m_disconnectedReported = false;
};

}  // namespace

SocketConnectionPtr makeQtSocketConnection() {
    return std::make_shared<QtSocketConnection>();
}

}  // namespace kds
