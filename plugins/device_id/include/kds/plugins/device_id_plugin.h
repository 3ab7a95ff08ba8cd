#pragma once
#include "kds/engine/plugin_registrar.h"
namespace kds::plugins {
inline constexpr const char* kDeviceIdPluginName = "DeviceIdPlugin";
// Publishes an engine::DeviceIdentifier over the machine's unique id.
void registerDeviceIdPlugin(engine::PluginRegistrar* registrar);
}  // namespace kds::plugins
