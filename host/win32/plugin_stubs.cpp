// Stand-ins for the three plugin libraries where they cannot be built: the mingw
// cross build and the simulator tests have no Qt. The host still registers them
// through host/common's registrant, so the engine sees the same registrar requests
// in the same order as with the real plugins; they publish nothing.

#include "kds/plugins/audio_plugin.h"
#include "kds/plugins/connectivity_plugin.h"
#include "kds/plugins/device_id_plugin.h"

namespace kds::plugins {

void registerAudioPlugin(engine::PluginRegistrar*) {}
void registerConnectivityPlugin(engine::PluginRegistrar*) {}
void registerDeviceIdPlugin(engine::PluginRegistrar*) {}

}  // namespace kds::plugins
