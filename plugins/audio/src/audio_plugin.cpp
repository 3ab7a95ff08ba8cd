/*
 * Publishes one shared playback service rooted at the registrar's assets path; a null registrar
 * publishes nothing.
 */
#include "kds/plugins/audio_plugin.h"

#include "qt_audio_playback.h"

#include <memory>

namespace kds::plugins {

void registerAudioPlugin(engine::PluginRegistrar* registrar) {
    if (!registrar) {
        return;
    }
    registrar->publish<engine::AudioPlayback>(std::make_shared<QtAudioPlayback>(registrar->assetsPath()));
}

}  // namespace kds::plugins
