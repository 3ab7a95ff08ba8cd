#pragma once
// The platform's view of the network, through Qt's network-information backend
// (NetworkManager or GLib on Linux, the network list manager on Windows), reduced
// to the connection kinds the application reasons about.

#include "kds/engine/plugin_services.h"

#include <QNetworkInformation>
#include <QObject>

#include <map>

namespace kds::plugins {

// The kinds for one backend reading. Any reachability short of Disconnected counts
// as connected: a display may talk to a back office on the local network only,
// and whether the server answers is judged elsewhere. Nothing known at all gives
// an empty list, which the application reads as "assume online".
[[nodiscard]] std::vector<std::string> connectionKinds(QNetworkInformation::Reachability reachability,
                                                       QNetworkInformation::TransportMedium medium);

class QtConnectivityMonitor final : public engine::ConnectivityMonitor {
public:
    // Loads the platform's default backend; nullptr when none could be loaded.
    [[nodiscard]] static QNetworkInformation* loadDefaultBackend();

    // Without a backend the kinds stay empty and nothing is ever reported.
    explicit QtConnectivityMonitor(QNetworkInformation* backend);

    [[nodiscard]] std::vector<std::string> currentKinds() const override;
    int subscribe(Listener listener) override;
    void unsubscribe(int token) override;

    // A new backend reading: subscribers hear of it when the kinds changed.
    void update(QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium);

private:
    QNetworkInformation* m_backend;
    // Owns the connections to the backend's signals, so none outlives the monitor.
    QObject m_context;
    std::vector<std::string> m_kinds;
    std::map<int, std::shared_ptr<Listener>> m_listeners;
    int m_nextToken = 1;
};

}  // namespace kds::plugins
