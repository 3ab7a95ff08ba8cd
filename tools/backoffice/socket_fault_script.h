#pragma once

// How the back office's socket misbehaves on a connection, set up by a test or the demo.
// A script is taken by the next connection that arrives, as HTTP fault scripts are by the
// next request of their route.

#include <QList>
#include <QString>

#include <optional>

namespace kds::backoffice {

struct SocketFaultScript {
    // Refuse the connection: a "pusher:error" with this code, then a close with it.
    std::optional<int> refuseCode;
    QString refuseMessage;
    // Say nothing when the connection opens.
    bool noGreeting = false;
    // Greet without a socket id.
    bool greetingWithoutSocketId = false;
    // Accept subscriptions (events still arrive) without confirming them.
    bool neverConfirm = false;
    // Leave pings unanswered.
    bool swallowPings = false;
    // Close the connection this long after it opened.
    std::optional<qint64> closeAfterMs;
    // Right after the greeting, a binary frame and a frame of text that is not JSON.
    bool sendBinaryFrame = false;
    bool sendNonJsonFrame = false;
    // How many connections the script takes before it is used up; none: every one until
    // the scripts are cleared.
    std::optional<int> times;

    [[nodiscard]] static SocketFaultScript refuse(int code, QString message);
    [[nodiscard]] static SocketFaultScript silent();
    [[nodiscard]] static SocketFaultScript withoutSocketId();
    [[nodiscard]] static SocketFaultScript unconfirmed();
    [[nodiscard]] static SocketFaultScript deafToPings();
    [[nodiscard]] static SocketFaultScript closingAfter(qint64 ms);
    [[nodiscard]] static SocketFaultScript garbageFrames();

    // The same script, used up after n connections.
    [[nodiscard]] SocketFaultScript take(int n) const;
    [[nodiscard]] SocketFaultScript once() const { return take(1); }
};

// The scripts in the order they were added; a connection gets the first that is not
// used up.
class SocketFaultScriptRegistry {
public:
    void add(SocketFaultScript script) { m_scripts.append(std::move(script)); }
    // The script for a new connection, counting one use of it.
    [[nodiscard]] std::optional<SocketFaultScript> take();
    void clear() { m_scripts.clear(); }

private:
    QList<SocketFaultScript> m_scripts;
};

}  // namespace kds::backoffice
