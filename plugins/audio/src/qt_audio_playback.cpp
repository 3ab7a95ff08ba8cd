/*
 * Turns an asset name into a file and plays it once, telling the caller's handler how it ended.
 * play checks the path, the file and the output device in that order and reports the first refusal
 * at once. Otherwise it starts a Tone, which listens to its player's signals and funnels them into
 * finish. The Tone belongs to no one and frees itself through deleteLater, so a running Qt event
 * loop is needed.
 */
#include "qt_audio_playback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <system_error>

namespace kds::plugins {

namespace {

Q_LOGGING_CATEGORY(lcAudio, "kds.plugins.audio")

void report(const engine::AudioPlayback::Done& done, std::optional<std::string> error) {
    if (!done) {
        return;
    }
    // done is the application's code and may run inside a player's signal.
    try {
        done(std::move(error));
    } catch (const std::exception& e) {
        qCWarning(lcAudio) << "sound completion handler failed:" << e.what();
    } catch (...) {
        qCWarning(lcAudio) << "sound completion handler failed";
    }
}

QString toQString(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    // Goes through UTF-8 because the path's plain narrow string depends on the code page on
    // Windows.
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), static_cast<qsizetype>(utf8.size()));
}

// One tone on its own player. It deletes itself once the tone ended or failed.
class Tone final : public QObject {
public:
    explicit Tone(engine::AudioPlayback::Done done) : m_done(std::move(done)) {}

    void start(const QUrl& source) {
        // The player and the output are children of the tone, so deleting the tone frees both.
        m_player = new QMediaPlayer(this);
        if (!m_player->isAvailable()) {
            finish("audio playback is not available");
            return;
        }
        auto* output = new QAudioOutput(this);
        output->setVolume(1.0f);
        m_player->setAudioOutput(output);
        // The signals are connected before setSource so that a failure raised while the source is
        // being set is heard.
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
            finish(text.isEmpty() ? std::string("the sound could not be played") : text.toStdString());
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia) {
                finish(std::nullopt);
            } else if (status == QMediaPlayer::InvalidMedia) {
                finish("the sound file cannot be played");
            }
        });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            // A stopped state counts as the end only after playing was seen; otherwise a stop
            // before the sound began would pass for success.
            if (state == QMediaPlayer::PlayingState) {
                m_started = true;
            } else if (state == QMediaPlayer::StoppedState && m_started) {
                finish(std::nullopt);
            }
        });
        m_player->setSource(source);
        // setSource may already have failed and run finish. The object is still alive then, as
        // deleteLater waits for the event loop.
        if (!m_finished) {
            m_player->play();
        }
    }

private:
    // The first outcome wins; later signals of the player are ignored.
    void finish(std::optional<std::string> error) {
        if (m_finished) {
            return;
        }
        // Set before the handler runs, so a second signal, such as StoppedState after EndOfMedia,
        // reports nothing more.
        m_finished = true;
        if (m_player) {
            m_player->disconnect(this);
        }
        // Not deleted here: this may run inside one of the player's own signals.
        deleteLater();
        report(std::exchange(m_done, nullptr), std::move(error));
    }

    engine::AudioPlayback::Done m_done;
    QMediaPlayer* m_player = nullptr;
    bool m_started = false;
    bool m_finished = false;
};

}  // namespace

// Judges the path by its text alone; whether the file exists is left to play. With root
// "/opt/assets", "sounds/new.wav" gives "/opt/assets/sounds/new.wav".
std::expected<std::filesystem::path, std::string> resolveAsset(const std::filesystem::path& root,
                                                               const std::string& assetPath) {
    if (assetPath.empty()) {
        return std::unexpected("no sound asset named");
    }
    // Asset names are UTF-8 on every system.
    const std::filesystem::path relative(std::u8string(assetPath.begin(), assetPath.end()));
    // Both checks are needed: on Windows "C:a.wav" has a root name but no root directory, and
    // "/a.wav" the reverse.
    if (relative.has_root_name() || relative.has_root_directory()) {
        return std::unexpected("sound asset path must be relative to the assets folder: " + assetPath);
    }
    for (const auto& part : relative) {
        // Compares whole parts: "a/../b.wav" is refused even though it would stay inside, while
        // "a..b.wav" passes.
        if (part == "..") {
            return std::unexpected("sound asset path leaves the assets folder: " + assetPath);
        }
    }
    return root / relative;
}

QtAudioPlayback::QtAudioPlayback(std::filesystem::path assetsPath, OutputCheck hasOutput)
    : m_assetsPath(std::move(assetsPath)), m_hasOutput(std::move(hasOutput)) {
    if (!m_hasOutput) {
        // Asked again at each play, so a device plugged in later is found.
        m_hasOutput = [] { return !QMediaDevices::audioOutputs().isEmpty(); };
    }
}

void QtAudioPlayback::play(const std::string& assetPath, Done done) {
    const auto file = resolveAsset(m_assetsPath, assetPath);
    if (!file) {
        report(done, file.error());
        return;
    }
    std::error_code error;
    // With the error code given, a path that cannot be examined counts as not found instead of
    // throwing.
    if (!std::filesystem::is_regular_file(*file, error)) {
        report(done, "sound asset not found: " + assetPath);
        return;
    }
    // Nothing would be heard: say so rather than start a player with nowhere to play.
    if (!m_hasOutput()) {
        report(done, "no audio output device");
        return;
    }
    auto* tone = new Tone(std::move(done));
    tone->start(QUrl::fromLocalFile(toQString(*file)));
}

}  // namespace kds::plugins
