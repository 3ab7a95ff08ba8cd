#include "core/services/internet_connection_status_service.h"

#include "core/services/engine_services.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcConnectivity, "kds.services.connectivity")
}  // namespace

ListenableFlag::ListenableFlag(bool initial, QObject* parent) : QObject(parent), m_value(initial) {}

void ListenableFlag::set(bool value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    // Held locally: a listener may listen, cancel or even destroy this flag's owner.
    const auto registry = m_listeners;
    Q_EMIT valueChanged(value);
    const auto listeners = *registry;
    for (const auto& [id, listener] : listeners) {
        if (!registry->contains(id)) {
            continue;
        }
        try {
            listener(value);
        } catch (const std::exception& error) {
            qCWarning(lcConnectivity) << "flag listener failed:" << error.what();
        } catch (...) {
            qCWarning(lcConnectivity) << "flag listener failed";
        }
    }
}

Subscription ListenableFlag::listen(Listener listener) {
    const quint64 id = m_nextListenerId++;
    m_listeners->emplace(id, std::move(listener));
    std::weak_ptr<std::map<quint64, Listener>> registry = m_listeners;
    return Subscription([registry, id] {
        if (const auto listeners = registry.lock()) {
            listeners->erase(id);
        }
    });
}

InternetConnectionStatusService::InternetConnectionStatusService(MonitorSource monitorSource, QObject* parent)
    : QObject(parent), m_monitorSource(std::move(monitorSource)) {}

InternetConnectionStatusService::~InternetConnectionStatusService() {
    stopListenConnectionStatus();
}

InternetConnectionStatusService& InternetConnectionStatusService::instance() {
    // Never destroyed: services and views may still read it while the process ends.
    static auto* const shared = new InternetConnectionStatusService(&EngineServices::connectivityMonitor);
    return *shared;
}

bool InternetConnectionStatusService::isOnline(const std::vector<std::string>& kinds) {
    return kinds.empty() || std::ranges::any_of(kinds, [](const std::string& kind) { return kind != "none"; });
}

QCoro::Task<void> InternetConnectionStatusService::startListenConnectionStatus() {
    if (m_subscription || m_starting) {
        co_return;
    }
    m_starting = true;
    try {
        auto monitor = m_monitorSource ? m_monitorSource() : nullptr;
        if (!monitor) {
            qCInfo(lcConnectivity) << "no connectivity monitor on this platform; the device counts as online";
            m_starting = false;
            co_return;
        }
        const bool online = isOnline(monitor->currentKinds());
        // In this order, so listeners of the first change still find the previous flag true.
        m_internet.set(online);
        m_previousInternet.set(online);
        m_subscription = monitor->subscribe([this](const std::vector<std::string>& kinds) { onReport(kinds); });
        m_monitor = std::move(monitor);
    } catch (const std::exception& error) {
        qCWarning(lcConnectivity) << "connectivity check failed; watching did not start:" << error.what();
    } catch (...) {
        qCWarning(lcConnectivity) << "connectivity check failed; watching did not start";
    }
    m_starting = false;
}

void InternetConnectionStatusService::stopListenConnectionStatus() {
    if (!m_subscription) {
        return;
    }
    const int token = *std::exchange(m_subscription, std::nullopt);
    const auto monitor = std::exchange(m_monitor, nullptr);
    try {
        monitor->unsubscribe(token);
    } catch (...) {
        qCWarning(lcConnectivity) << "connectivity monitor failed to unsubscribe";
    }
}

void InternetConnectionStatusService::onReport(const std::vector<std::string>& kinds) {
    // Runs inside the monitor's own signal handling: nothing may escape.
    try {
        m_previousInternet.set(m_internet.value());
        m_internet.set(isOnline(kinds));
    } catch (...) {
        qCWarning(lcConnectivity) << "connectivity report could not be applied";
    }
}

}  // namespace kds
