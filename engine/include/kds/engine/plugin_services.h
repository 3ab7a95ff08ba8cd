#pragma once
// The service interfaces the three plugin libraries publish. They are Qt-free so
// the stub engine and the Windows host build carry the same declarations.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kds::engine {

// Plays a sound asset once.
class AudioPlayback {
public:
    static constexpr const char* kServiceName = "kds.audio";
    using Done = std::function<void(std::optional<std::string> error)>;
    virtual ~AudioPlayback() = default;
    // assetPath is relative to the assets folder, e.g. "assets/audios/notification.mp3".
    // A path that leaves the assets folder is refused. done runs once, when playback
    // ended or failed.
    virtual void play(const std::string& assetPath, Done done) = 0;
};

// Reports the kinds of network connection the platform has ("wifi", "ethernet",
// "mobile", "bluetooth", "vpn", "other", "none").
class ConnectivityMonitor {
public:
    static constexpr const char* kServiceName = "kds.connectivity";
    using Listener = std::function<void(const std::vector<std::string>& kinds)>;
    virtual ~ConnectivityMonitor() = default;
    // Empty when no platform backend could be loaded.
    [[nodiscard]] virtual std::vector<std::string> currentKinds() const = 0;
    // Returns a token for unsubscribe.
    virtual int subscribe(Listener listener) = 0;
    virtual void unsubscribe(int token) = 0;
};

// The machine's stable unique identifier, when the platform has one.
class DeviceIdentifier {
public:
    static constexpr const char* kServiceName = "kds.device_id";
    virtual ~DeviceIdentifier() = default;
    [[nodiscard]] virtual std::optional<std::string> deviceId() const = 0;
};

}  // namespace kds::engine
