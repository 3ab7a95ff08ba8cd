/*
 * Keeps the current connection kinds and tells subscribers when they change. The constructor takes
 * a first reading, then both backend signals lead to update, which converts the reading through
 * connectionKinds and compares it with the stored kinds. Listeners are called directly from
 * update, in the order they subscribed.
 */
#include "qt_connectivity_monitor.h"

#include <QLoggingCategory>

namespace kds::plugins {

namespace {
Q_LOGGING_CATEGORY(lcConnectivity, "kds.plugins.connectivity")
}  // namespace

std::vector<std::string> connectionKinds(QNetworkInformation::Reachability reachability,
                                         QNetworkInformation::TransportMedium medium) {
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    // Checked before the medium: Disconnected with WiFi gives "none". The medium then wins over an
    // unknown reachability, so Unknown with Ethernet gives "ethernet".
    if (reachability == Reachability::Disconnected) {
        return {"none"};
    }
    switch (medium) {
    case Medium::Ethernet:
        return {"ethernet"};
    case Medium::WiFi:
        return {"wifi"};
    case Medium::Cellular:
        return {"mobile"};
    case Medium::Bluetooth:
        return {"bluetooth"};
    case Medium::Unknown:
        break;
    }
    // Connected over something the backend cannot name, or nothing known at all.
    if (reachability == Reachability::Unknown) {
        return {};
    }
    return {"other"};
}

QNetworkInformation* QtConnectivityMonitor::loadDefaultBackend() {
    if (!QNetworkInformation::loadDefaultBackend()) {
        qCInfo(lcConnectivity) << "no network information backend; connection kinds stay unknown";
        return nullptr;
    }
    // Qt owns this single instance; the monitor merely points to it.
    return QNetworkInformation::instance();
}

QtConnectivityMonitor::QtConnectivityMonitor(QNetworkInformation* backend) : m_backend(backend) {
    if (!m_backend) {
        return;
    }
    m_kinds = connectionKinds(m_backend->reachability(), m_backend->transportMedium());
    // Either signal rereads both values, because the kinds depend on the pair.
    const auto reread = [this] { update(m_backend->reachability(), m_backend->transportMedium()); };
    QObject::connect(m_backend, &QNetworkInformation::reachabilityChanged, &m_context, reread);
    QObject::connect(m_backend, &QNetworkInformation::transportMediumChanged, &m_context, reread);
    // The backend goes with the application object; stop reading it then.
    QObject::connect(m_backend, &QObject::destroyed, &m_context, [this] { m_backend = nullptr; });
}

std::vector<std::string> QtConnectivityMonitor::currentKinds() const {
    return m_kinds;
}

int QtConnectivityMonitor::subscribe(Listener listener) {
    // An empty listener uses up a token too but is not stored; unsubscribing that token does
    // nothing.
    const int token = m_nextToken++;
    if (listener) {
        m_listeners.emplace(token, std::make_shared<Listener>(std::move(listener)));
    }
    return token;
}

void QtConnectivityMonitor::unsubscribe(int token) {
    m_listeners.erase(token);
}

void QtConnectivityMonitor::update(QNetworkInformation::Reachability reachability,
                                   QNetworkInformation::TransportMedium medium) {
    auto kinds = connectionKinds(reachability, medium);
    // Going from Local to Online over Ethernet stays "ethernet" and is not reported.
    if (kinds == m_kinds) {
        return;
    }
    m_kinds = std::move(kinds);
    // A listener may subscribe or unsubscribe while being told: walk a copy, and
    // skip one that was removed by an earlier listener of this round.
    const auto listeners = m_listeners;
    // Copied so that a nested update cannot change what this round hands out. The shared pointers
    // in the copied map keep a listener alive while it unsubscribes itself.
    const auto reported = m_kinds;
    for (const auto& [token, listener] : listeners) {
        if (m_listeners.contains(token)) {
            (*listener)(reported);
        }
    }
}

}  // namespace kds::plugins
