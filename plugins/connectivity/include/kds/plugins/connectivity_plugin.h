#pragma once
#include "kds/engine/plugin_registrar.h"
namespace kds::plugins {
inline constexpr const char* kConnectivityPluginName = "ConnectivityPlugin";
// Publishes an engine::ConnectivityMonitor over QNetworkInformation.
void registerConnectivityPlugin(engine::PluginRegistrar* registrar);
}  // namespace kds::plugins
