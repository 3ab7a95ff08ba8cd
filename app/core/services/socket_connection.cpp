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
    explicit QtSocketConnection(qint64 maxMessageBytes) : m_socket(std::make_unique<QWebSocket>()) {
        QWebSocket* socket = m_socket.get();
        // Qt refuses a longer frame from its header, before reading it, and a longer
        // message as its frames add up.
        socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(maxMessageBytes));
        socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(maxMessageBytes));
        QObject::connect(socket, &QWebSocket::connected, socket, [this] {
            m_opened = true;
            invoke(m_handlers.connected);
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [this](const QString& message) { invoke(m_handlers.textMessage, message); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                         [this](const QByteArray& message) { invoke(m_handlers.binaryMessage, message); });
        // Qt 6.4 names the signal after the error() getter, hence the overload pick.
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                         [this, socket](QAbstractSocket::SocketError) {
                             // Told already, ahead of the end it caused.
                             if (m_disconnectedReported) {
                                 return;
                             }
                             invoke(m_handlers.error, socket->errorString());
                             // A failed open leaves the socket unconnected without a disconnected signal.
                             if (socket->state() == QAbstractSocket::UnconnectedState) {
                                 reportDisconnected();
                             }
                         });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
            // Qt closes with "too much data" for a message over the limit. A server closing
            // with that code of its own would say the display sent too much, which its few
            // short frames never do.
            if (!m_closeRequested && socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
                invoke(m_handlers.oversizedMessage);
            }
            // A refused connection ends before Qt tells its error (the state changes first),
            // and an owner that learns of the end alone never learns why: the cause goes first.
            if (!m_closeRequested && !m_opened && socket->error() != QAbstractSocket::UnknownSocketError) {
                invoke(m_handlers.error, socket->errorString());
            }
            reportDisconnected();
        });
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
        m_closeRequested = true;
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
    bool m_closeRequested = false;
    bool m_opened = false;
};

}  // namespace

SocketConnectionPtr makeQtSocketConnection() {
    return makeQtSocketConnectionWithLimit(kMaxSocketMessageBytes);
}

SocketConnectionPtr makeQtSocketConnectionWithLimit(qint64 maxMessageBytes) {
    return std::make_shared<QtSocketConnection>(maxMessageBytes);
}

}  // namespace kds
