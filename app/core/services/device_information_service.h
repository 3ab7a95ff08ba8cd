#pragma once

// The platform's own unique identifier of this machine, read through the device-id
// plugin. DeviceIdService builds the identifier the application sends on top of it.

#include "kds/engine/plugin_services.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

class DeviceInformationService {
public:
    // Asked on every read; may give null: no device-id plugin on this platform.
    using IdentifierSource = std::function<std::shared_ptr<engine::DeviceIdentifier>()>;

    explicit DeviceInformationService(IdentifierSource identifierSource);
    virtual ~DeviceInformationService() = default;

    // Over the device-id plugin of EngineServices, made on first use.
    static DeviceInformationService& instance();

    // The platform's identifier, untrimmed, or nothing when the platform has none, the
    // plugin is missing or reading it fails.
    virtual QCoro::Task<std::optional<QString>> getDeviceId();

private:
    IdentifierSource m_identifierSource;
};

}  // namespace kds
