/*
 * Gives each plugin library its own registrar, requested from the engine under that plugin's name,
 * and does nothing for a null engine, as when the engine failed to start.
 */
#include "plugin_registrant.h"

#include "kds/plugins/audio_plugin.h"
#include "kds/plugins/connectivity_plugin.h"
#include "kds/plugins/device_id_plugin.h"

namespace kds::host {

void registerPlugins(engine::Engine* engine) {
    if (!engine) {
        return;
    }
    plugins::registerAudioPlugin(engine->registrarForPlugin(plugins::kAudioPluginName));
    plugins::registerConnectivityPlugin(engine->registrarForPlugin(plugins::kConnectivityPluginName));
    plugins::registerDeviceIdPlugin(engine->registrarForPlugin(plugins::kDeviceIdPluginName));
}

}  // namespace kds::host
