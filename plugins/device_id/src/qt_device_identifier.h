#pragma once
// The machine's unique id as the operating system keeps it (machine-id on Linux,
// the MachineGuid on Windows). Read on every call: it is cheap and never cached
// here, since the application caches the id it settles on.

#include "kds/engine/plugin_services.h"

namespace kds::plugins {

class QtDeviceIdentifier final : public engine::DeviceIdentifier {
public:
    // nullopt when the system has no id (or only blanks).
    [[nodiscard]] std::optional<std::string> deviceId() const override;
};

}  // namespace kds::plugins
