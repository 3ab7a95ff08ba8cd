#pragma once
#include "kds/engine/plugin_registrar.h"
namespace kds::plugins {
inline constexpr const char* kAudioPluginName = "AudioPlaybackPlugin";
// Publishes an engine::AudioPlayback over QtMultimedia.
void registerAudioPlugin(engine::PluginRegistrar* registrar);
}  // namespace kds::plugins
