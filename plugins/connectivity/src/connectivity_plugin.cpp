/*
 * Publishes one shared monitor over Qt's default network backend; when none loads, the monitor is
 * still published with empty kinds.
 */
#include "kds/plugins/connectivity_plugin.h"

#include "qt_connectivity_monitor.h"

#include <memory>

namespace kds::plugins {

void registerConnectivityPlugin(engine::PluginRegistrar* registrar) {
    if (!registrar) {
        return;
    }
    registrar->publish<engine::ConnectivityMonitor>(
        std::make_shared<QtConnectivityMonitor>(QtConnectivityMonitor::loadDefaultBackend()));
}

}  // namespace kds::plugins
