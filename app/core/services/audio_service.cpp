#include "core/services/audio_service.h"

#include "core/services/engine_services.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcAudio, "kds.services.audio")
} // namespace

AudioService::AudioService(PlaybackSource playbackSource) : m_playbackSource(std::move(playbackSource)) {}

AudioService& AudioService::instance()
{
    static auto* const shared = new AudioService(&EngineServices::audioPlayback);
    return *shared;
}

QCoro::Task<void> AudioService::playOneTickAudio()
{
    try {
        const auto playback = m_playbackSource ? m_playbackSource() : nullptr;
        if (!playback) {
            co_return;
        }
        // The completion may come long after this service's caller is gone; it holds nothing.
        playback->play(kNotificationTone, [](std::optional<std::string> error) {
            if (error) {
                qCDebug(lcAudio) << "notification tone failed:" << QString::fromStdString(*error);
            }
        });
    } catch (const std::exception& error) {
        qCDebug(lcAudio) << "notification tone failed:" << error.what();
    } catch (...) {
        qCDebug(lcAudio) << "notification tone failed";
    }
    co_return;
}

} // namespace kds
