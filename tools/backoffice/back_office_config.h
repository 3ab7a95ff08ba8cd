#pragma once

#include <QStringList>

namespace kds::backoffice {

// What a back office starts with. Tests make their own; the program uses demoConfig().
struct BackOfficeConfig {
    // Refresh tokens "auth/refresh" accepts from the start.
    QStringList refreshTokens;
};

// The demo's fixture: the only place its credentials live.
[[nodiscard]] BackOfficeConfig demoConfig();

}  // namespace kds::backoffice
