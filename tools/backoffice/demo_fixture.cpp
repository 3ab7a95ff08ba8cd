#include "back_office_config.h"

namespace kds::backoffice {

BackOfficeConfig demoConfig()
{
    BackOfficeConfig config;
    config.refreshTokens = {QStringLiteral("demo-refresh-token")};
    return config;
}

}  // namespace kds::backoffice
