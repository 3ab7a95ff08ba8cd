#pragma once

// The channel signatures of the socket: what "broadcasting/auth" hands out and what the
// socket checks when a client subscribes to a private channel.

#include <QString>

namespace kds::backoffice {

// The socket application a client connects to: its key is public (it is in the socket
// address), its secret signs channel authorisations and never leaves the back office.
struct SocketAppCredentials {
    QString key;
    QString secret;

    bool operator==(const SocketAppCredentials&) const = default;
};

// key + ":" + the lower-case hex HMAC-SHA256 of socketId + ":" + channel under the secret.
[[nodiscard]] QString channelSignature(const SocketAppCredentials& app, const QString& socketId,
                                       const QString& channel);

// Whether given equals expected, taking the same time for every given text of the
// expected length, so that a client cannot find a signature byte by byte.
[[nodiscard]] bool signaturesMatch(const QString& expected, const QString& given);

// A socket id as the socket hands them out: two runs of digits joined by a point.
[[nodiscard]] bool isSocketId(const QString& text);

}  // namespace kds::backoffice
