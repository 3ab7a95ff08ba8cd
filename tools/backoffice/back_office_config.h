#pragma once

#include "pusher_signature.h"

#include <QStringList>

namespace kds::backoffice {

// What a back office starts with. Tests make their own; the program uses demoConfig().
struct BackOfficeConfig {
    // Refresh tokens "auth/refresh" accepts from the start.
    QStringList refreshTokens;
    // The socket application: its key in the socket address, its secret for the channel
    // signatures. Tests that do not care keep these.
    SocketAppCredentials socketApp{QStringLiteral("local-app-key"), QStringLiteral("local-app-secret")};
};

// The demo's fixture: the only place its credentials live.
[[nodiscard]] BackOfficeConfig demoConfig();

}  // namespace kds::backoffice
