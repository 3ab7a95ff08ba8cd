#pragma once
// What a plugin library gets when it is registered: the engine's messenger and a
// place to publish the service object the application module will look up.

#include "kds/engine/binary_messenger.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace kds::engine {

// Services published by plugins, looked up by their interface's kServiceName.
class ServiceRegistry {
public:
    template <typename T>
    void publish(std::shared_ptr<T> service) {
        m_services[std::string(T::kServiceName)] = std::move(service);
    }
    // Null when no plugin published it: the caller behaves as on a platform without it.
    template <typename T>
    [[nodiscard]] std::shared_ptr<T> find() const {
        auto it = m_services.find(std::string(T::kServiceName));
        return it == m_services.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    [[nodiscard]] bool has(const std::string& name) const { return m_services.contains(name); }

private:
    std::map<std::string, std::shared_ptr<void>> m_services;
};

class PluginRegistrar {
public:
    PluginRegistrar(std::string pluginName, BinaryMessenger* messenger, ServiceRegistry* services,
                    std::filesystem::path assetsPath)
        : m_pluginName(std::move(pluginName)),
          m_messenger(messenger),
          m_services(services),
          m_assetsPath(std::move(assetsPath)) {}

    [[nodiscard]] const std::string& pluginName() const { return m_pluginName; }
    [[nodiscard]] BinaryMessenger* messenger() const { return m_messenger; }
    // The application's assets folder (data/app_assets).
    [[nodiscard]] const std::filesystem::path& assetsPath() const { return m_assetsPath; }
    template <typename T>
    void publish(std::shared_ptr<T> service) {
        m_services->publish<T>(std::move(service));
    }

private:
    std::string m_pluginName;
    BinaryMessenger* m_messenger;
    ServiceRegistry* m_services;
    std::filesystem::path m_assetsPath;
};

}  // namespace kds::engine
