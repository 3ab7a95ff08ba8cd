#include "core/services/engine_services.h"

namespace kds {

namespace {

struct Installed {
    engine::Engine* engine = nullptr;
    engine::BinaryMessenger* messenger = nullptr;
    const engine::ServiceRegistry* services = nullptr;
};

Installed& installed() {
    static Installed value;
    return value;
}

}  // namespace

void EngineServices::install(engine::Engine* engine) {
    if (engine == nullptr) {
        installed() = {};
        return;
    }
    installed() = Installed{engine, engine->messenger(), &engine->services()};
}

void EngineServices::install(engine::BinaryMessenger* messenger, const engine::ServiceRegistry* services) {
    installed() = Installed{nullptr, messenger, services};
}

void EngineServices::resetForTesting() {
    installed() = {};
}

engine::Engine* EngineServices::engine() {
    return installed().engine;
}

engine::BinaryMessenger* EngineServices::messenger() {
    return installed().messenger;
}

const engine::ServiceRegistry* EngineServices::services() {
    return installed().services;
}

template <typename T>
std::shared_ptr<T> EngineServices::find() {
    const engine::ServiceRegistry* services = installed().services;
    return services != nullptr ? services->find<T>() : nullptr;
}

std::shared_ptr<engine::AudioPlayback> EngineServices::audioPlayback() {
    return find<engine::AudioPlayback>();
}

std::shared_ptr<engine::ConnectivityMonitor> EngineServices::connectivityMonitor() {
    return find<engine::ConnectivityMonitor>();
}

std::shared_ptr<engine::DeviceIdentifier> EngineServices::deviceIdentifier() {
    return find<engine::DeviceIdentifier>();
}

}  // namespace kds
