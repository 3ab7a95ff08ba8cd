/*
 * Publishes one shared, stateless device identifier; a null registrar publishes nothing.
 */
#include "kds/plugins/device_id_plugin.h"

#include "qt_device_identifier.h"

#include <memory>

namespace kds::plugins {

void registerDeviceIdPlugin(engine::PluginRegistrar* registrar) {
    if (!registrar) {
        return;
    }
    registrar->publish<engine::DeviceIdentifier>(std::make_shared<QtDeviceIdentifier>());
}

}  // namespace kds::plugins
