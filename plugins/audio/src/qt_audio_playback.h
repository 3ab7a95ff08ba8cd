#pragma once
// Plays the application's sound assets once each, over QtMultimedia. Every tone
// gets a player of its own that frees itself when the tone is over, so tones may
// overlap and none depends on the service staying alive.

#include "kds/engine/plugin_services.h"

#include <expected>
#include <filesystem>
#include <functional>

namespace kds::plugins {

// The file of an asset under root. Refused with a reason when the path is empty,
// absolute or climbs out through "..": the application names its own assets only.
[[nodiscard]] std::expected<std::filesystem::path, std::string> resolveAsset(const std::filesystem::path& root,
                                                                             const std::string& assetPath);

class QtAudioPlayback final : public engine::AudioPlayback {
public:
    // Whether the machine has an audio output to play on; by default, whether the
    // media layer lists one.
    using OutputCheck = std::function<bool()>;

    explicit QtAudioPlayback(std::filesystem::path assetsPath, OutputCheck hasOutput = {});

    // A refused path, a missing file or a machine without an audio output is
    // reported through done before play returns; playback errors and the end of
    // the tone are reported later, from the event loop.
    void play(const std::string& assetPath, Done done) override;

private:
    std::filesystem::path m_assetsPath;
    OutputCheck m_hasOutput;
};

}  // namespace kds::plugins
