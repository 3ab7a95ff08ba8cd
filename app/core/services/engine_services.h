#pragma once

// Where the application's services find the engine: its messenger (for host channels such
// as "brasslane/window") and the services the plugins published (sound, connectivity,
// device identifier).
//
// Start-up installs the engine once, before any service is used; tests install a messenger
// and a registry of their own with fakes in it. Every lookup answers null when nothing was
// installed or the plugin is missing, and callers then behave as on a platform without it.

#include "kds/engine/binary_messenger.h"
#include "kds/engine/plugin_registrar.h"
#include "kds/engine/plugin_services.h"
#include "kds/engine/view_controller.h"

#include <memory>

namespace kds {

class EngineServices {
public:
    EngineServices() = delete;

    // Start-up: the engine handed to the module's entry point. It outlives the module's code.
    static void install(engine::Engine* engine);
    // Tests: any messenger and registry; either may be null. Both must outlive their use,
    // or be replaced by another install / reset first.
    static void install(engine::BinaryMessenger* messenger, const engine::ServiceRegistry* services);
    static void resetForTesting();

    // Null in tests that installed parts only.
    [[nodiscard]] static engine::Engine* engine();
    [[nodiscard]] static engine::BinaryMessenger* messenger();
    // The plugins' services as installed; null when none were.
    [[nodiscard]] static const engine::ServiceRegistry* services();

    [[nodiscard]] static std::shared_ptr<engine::AudioPlayback> audioPlayback();
    [[nodiscard]] static std::shared_ptr<engine::ConnectivityMonitor> connectivityMonitor();
    [[nodiscard]] static std::shared_ptr<engine::DeviceIdentifier> deviceIdentifier();

private:
    template <typename T>
    [[nodiscard]] static std::shared_ptr<T> find();
};

}  // namespace kds
