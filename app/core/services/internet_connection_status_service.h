#pragma once

// Whether the device is online and whether the server answers, for everything that must
// behave differently offline: the offline request queue holds actions back, the connection
// banner shows, the board tells going offline from coming back.
//
// The internet flag follows the platform's connectivity monitor (the connectivity plugin);
// the server-reachable flag is written by the HTTP layer after each request. All three
// flags start true, so the device counts as online until something says otherwise; on a
// platform without a monitor they stay so. UI thread only.

#include "core/state/state_holder.h"

#include "kds/engine/plugin_services.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kds {

// A truth value others can watch. Listeners and valueChanged run synchronously inside
// set(), and only when the value really changes.
class ListenableFlag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)

public:
    using Listener = std::function<void(bool value)>;

    explicit ListenableFlag(bool initial, QObject* parent = nullptr);

    [[nodiscard]] bool value() const { return m_value; }
    void set(bool value);

    // Runs after every change, in the order of registration. A listener that throws is
    // logged and the others still run.
    [[nodiscard]] Subscription listen(Listener listener);

Q_SIGNALS:
    void valueChanged(bool value);

private:
    bool m_value;
    std::shared_ptr<std::map<quint64, Listener>> m_listeners = std::make_shared<std::map<quint64, Listener>>();
    quint64 m_nextListenerId = 1;
};

class InternetConnectionStatusService : public QObject {
    Q_OBJECT
    Q_PROPERTY(kds::ListenableFlag* internet READ internetFlag CONSTANT)
    Q_PROPERTY(kds::ListenableFlag* previousInternet READ previousInternetFlag CONSTANT)
    Q_PROPERTY(kds::ListenableFlag* serverReachable READ serverReachableFlag CONSTANT)

public:
    // Asked each time watching starts, so a monitor installed after this service was made
    // is still found. May give null: no monitor on this platform.
    using MonitorSource = std::function<std::shared_ptr<engine::ConnectivityMonitor>()>;

    explicit InternetConnectionStatusService(MonitorSource monitorSource, QObject* parent = nullptr);
    ~InternetConnectionStatusService() override;

    // The process-wide watcher over the connectivity plugin (EngineServices), made on first use.
    static InternetConnectionStatusService& instance();

    // Reads the current connection kinds, sets the internet flag from them and then follows
    // the monitor's reports. Does nothing while watching already. A failing check is logged
    // and leaves the flags as they are and watching off; nothing escapes.
    QCoro::Task<void> startListenConnectionStatus();
    void stopListenConnectionStatus();
    [[nodiscard]] bool isListening() const { return m_subscription.has_value(); }

    [[nodiscard]] bool hasInternet() const { return m_internet.value(); }
    [[nodiscard]] bool previousHasInternet() const { return m_previousInternet.value(); }
    [[nodiscard]] bool isServerReachable() const { return m_serverReachable.value(); }
    // No internet, or the server did not answer the last request.
    [[nodiscard]] bool isOffline() const { return !hasInternet() || !isServerReachable(); }

    // The internet flag's value before its last change report. Listeners of the internet
    // flag find it already updated, so the pair tells going offline from coming back.
    [[nodiscard]] ListenableFlag& internet() { return m_internet; }
    [[nodiscard]] ListenableFlag& previousInternet() { return m_previousInternet; }
    // Written by the HTTP layer: true after any response, false when none came.
    [[nodiscard]] ListenableFlag& serverReachable() { return m_serverReachable; }

    // The online rule: no kinds reported at all, or any kind other than "none".
    [[nodiscard]] static bool isOnline(const std::vector<std::string>& kinds);

private:
    [[nodiscard]] ListenableFlag* internetFlag() { return &m_internet; }
    [[nodiscard]] ListenableFlag* previousInternetFlag() { return &m_previousInternet; }
    [[nodiscard]] ListenableFlag* serverReachableFlag() { return &m_serverReachable; }

    void onReport(const std::vector<std::string>& kinds);

    MonitorSource m_monitorSource;
    ListenableFlag m_internet{true, this};
    ListenableFlag m_previousInternet{true, this};
    ListenableFlag m_serverReachable{true, this};
    // Held while subscribed, so unsubscribing always reaches the monitor it subscribed to.
    std::shared_ptr<engine::ConnectivityMonitor> m_monitor;
    std::optional<int> m_subscription;
    bool m_starting = false;
};

}  // namespace kds
