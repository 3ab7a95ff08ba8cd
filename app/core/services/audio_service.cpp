#include "core/services/audio_service.h"

#include "core/services/engine_services.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcAudio, "kds.services.audio")
}  // namespace

AudioService::AudioService(PlaybackSource playbackSource) : m_playbackSource(std::move(playbackSource)) {}

AudioService& AudioService::instance() {
    static auto* const shared = new AudioService(&EngineServices::audioPlayback);
    return *shared;
}

QCoro::Task<void> AudioService::playOneTickAudio() {
    try {
        const auto playback = m_playbackSource ? m_playbackSource() : nullptr;
        if (!playback) {
            co_return;
        }
        // The completion may come long after this service's caller is gone; it holds only
        // the flag.
        playback->play(kNotificationTone, [failureLogged = m_failureLogged](std::optional<std::string> error) {
            if (error) {
                logFailure(*failureLogged, QString::fromStdString(*error));
            }
        });
    } catch (const std::exception& error) {
        logFailure(*m_failureLogged, QString::fromUtf8(error.what()));
    } catch (...) {
        logFailure(*m_failureLogged, QStringLiteral("unknown error"));
    }
    co_return;
}

void AudioService::logFailure(bool& logged, const QString& why) {
    // A PC without a sound device fails every tone alike: once is enough to tell.
    if (std::exchange(logged, true)) {
        return;
    }
    qCWarning(lcAudio).noquote() << "notification tone failed:" << why << "(later failures of the tone are not logged)";
}

}  // namespace kds
