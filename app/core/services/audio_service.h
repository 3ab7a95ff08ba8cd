#pragma once

// Plays the notification tone through the audio plugin. Each tone is its own playback;
// a missing plugin or a failing one stays silent, since a tone is never worth an error,
// and the first failure is logged.

#include "kds/engine/plugin_services.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace kds {

class AudioService {
public:
    static constexpr const char* kNotificationTone = "assets/audios/notification.mp3";

    // Asked for every tone; may give null: no sound on this platform.
    using PlaybackSource = std::function<std::shared_ptr<engine::AudioPlayback>()>;

    explicit AudioService(PlaybackSource playbackSource);
    virtual ~AudioService() = default;

    // Over the audio plugin of EngineServices, made on first use.
    static AudioService& instance();

    // Starts the notification tone once and completes when it was handed to the player,
    // not when it ends. Never throws.
    virtual QCoro::Task<void> playOneTickAudio();

private:
    static void logFailure(bool& logged, const QString& why);

    // Each tone gets its own player inside the plugin, released there once the tone ended.
    PlaybackSource m_playbackSource;
    // Whether a failed tone was logged: only the first of a run is.
    std::shared_ptr<bool> m_failureLogged = std::make_shared<bool>(false);
};

}  // namespace kds
