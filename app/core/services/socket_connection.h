#pragma once

// The WebSocket underneath the realtime client, behind a small interface so that the
// client's phases, time-outs and reconnects can be driven by a scripted fake in tests.
//
// A message (or a single frame) longer than the limit (kMaxSocketMessageBytes) is not
// read: the socket closes with "too much data", reporting oversizedMessage and then
// disconnected, so that a broken or hostile server cannot exhaust the display's memory.
//
// One connection object serves one connection attempt and is never reopened. Its owner
// sets the handlers once, before open(), and from then on learns everything through
// them: the socket opened (connected), a text or binary message came, the transport
// failed (error, usually followed by disconnected), the socket is closed (disconnected).
// A handler may run inside a call of the owner (close() on a socket that is already
// closed reports disconnected at once), so handlers must not assume they run on a later
// turn. The owner must not destroy a connection from inside one of its handlers.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kds {

// Far above the board's largest push.
inline constexpr qint64 kMaxSocketMessageBytes = 64LL * 1024 * 1024;

class SocketConnection {
public:
    struct Handlers {
        std::function<void()> connected;
        std::function<void(const QString& message)> textMessage;
        std::function<void(const QByteArray& message)> binaryMessage;
        // A message over the limit came and was dropped; disconnected follows.
        std::function<void()> oversizedMessage;
        // A transport failure, with the transport's own description.
        std::function<void(const QString& error)> error;
        // Reported once, when the socket is closed for whatever reason.
        std::function<void()> disconnected;
    };

    virtual ~SocketConnection() = default;

    virtual void setHandlers(Handlers handlers) = 0;
    // Starts opening; the outcome arrives as connected, or as error and disconnected.
    virtual void open(const QUrl& url) = 0;
    // Queues one text frame. False when the socket is not open or refused the frame.
    virtual bool sendText(const QString& text) = 0;
    // Starts closing; disconnected follows, at once when the socket is not open (or was
    // never opened), after the closing handshake when it is. A connection that has
    // reported disconnected already reports nothing more.
    virtual void close() = 0;
};

using SocketConnectionPtr = std::shared_ptr<SocketConnection>;
// Makes a new, unopened connection for each attempt.
using SocketConnectionFactory = std::function<SocketConnectionPtr()>;

// The production connection over QWebSocket.
[[nodiscard]] SocketConnectionPtr makeQtSocketConnection();
// The same with another message limit, for tests that must not move 64 MB.
[[nodiscard]] SocketConnectionPtr makeQtSocketConnectionWithLimit(qint64 maxMessageBytes);

}  // namespace kds
