#include "back_office_config.h"

namespace kds::backoffice {

BackOfficeConfig demoConfig() {
    BackOfficeConfig config;
    config.refreshTokens = {QStringLiteral("demo-refresh-token")};
    config.socketApp = {QStringLiteral("kds-demo"), QStringLiteral("kds-demo-socket-secret")};
    return config;
}

}  // namespace kds::backoffice
