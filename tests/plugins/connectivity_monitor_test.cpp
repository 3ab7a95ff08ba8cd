/*
 * Checks how network readings turn into lists of connection kinds, and when subscribers are told
 * of them. Most monitor tests pass a null backend and feed readings through update, so the results
 * don't depend on the machine. The last test goes through the plugin's registration instead and
 * compares with whatever backend the platform has. An empty list means that nothing is known,
 * which differs from "none", a known lack of connection.
 */
#include "qt_connectivity_monitor.h"

#include "kds/plugins/connectivity_plugin.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using kds::plugins::connectionKinds;
using kds::plugins::QtConnectivityMonitor;
using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;
using Kinds = std::vector<std::string>;

// Disconnected decides alone: with WiFi as the medium it still gives "none". Otherwise the medium
// picks the kind and an unknown one becomes "other", except when the reachability is unknown too,
// which gives an empty list.
TEST(ConnectionKindsTest, ReadingsMapToKinds) {
    struct Case {
        Reachability reachability;
        Medium medium;
        Kinds kinds;
    };
    const std::vector<Case> cases = {
        {Reachability::Online, Medium::Ethernet, {"ethernet"}},
        {Reachability::Online, Medium::WiFi, {"wifi"}},
        {Reachability::Online, Medium::Cellular, {"mobile"}},
        {Reachability::Online, Medium::Bluetooth, {"bluetooth"}},
        {Reachability::Online, Medium::Unknown, {"other"}},
        // A local network is a connection: the back office may live on it.
        {Reachability::Site, Medium::Ethernet, {"ethernet"}},
        {Reachability::Local, Medium::WiFi, {"wifi"}},
        {Reachability::Local, Medium::Unknown, {"other"}},
        {Reachability::Disconnected, Medium::Unknown, {"none"}},
        {Reachability::Disconnected, Medium::WiFi, {"none"}},
        // A backend that knows the medium but not the reachability.
        {Reachability::Unknown, Medium::Ethernet, {"ethernet"}},
        // Nothing known at all: no claim either way.
        {Reachability::Unknown, Medium::Unknown, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectionKinds(c.reachability, c.medium), c.kinds)
            << "reachability " << int(c.reachability) << ", medium " << int(c.medium);
    }
}

TEST(ConnectivityMonitorTest, WithoutABackendKindsAreEmptyAndNothingIsReported) {
    QtConnectivityMonitor monitor(nullptr);
    int reports = 0;
    const int token = monitor.subscribe([&](const Kinds&) { ++reports; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(monitor.currentKinds().empty());
    EXPECT_EQ(reports, 0);
    monitor.unsubscribe(token);
    monitor.unsubscribe(token + 100);  // unknown tokens are ignored
}

// Kinds are compared, not raw readings. The first four updates give wifi, wifi, none, none, so
// each subscriber hears two reports; the last update reaches only the one still subscribed.
TEST(ConnectivityMonitorTest, SubscribersHearOfChangedKindsOnly) {
    QtConnectivityMonitor monitor(nullptr);
    std::vector<Kinds> first;
    std::vector<Kinds> second;
    const int firstToken = monitor.subscribe([&](const Kinds& kinds) { first.push_back(kinds); });
    monitor.subscribe([&](const Kinds& kinds) { second.push_back(kinds); });

    monitor.update(Reachability::Online, Medium::WiFi);
    monitor.update(Reachability::Online, Medium::WiFi);
    monitor.update(Reachability::Disconnected, Medium::WiFi);
    monitor.update(Reachability::Disconnected, Medium::Unknown);  // still "none"
    EXPECT_EQ(monitor.currentKinds(), Kinds{"none"});

    monitor.unsubscribe(firstToken);
    monitor.update(Reachability::Online, Medium::Ethernet);

    EXPECT_EQ(first, (std::vector<Kinds>{{"wifi"}, {"none"}}));
    EXPECT_EQ(second, (std::vector<Kinds>{{"wifi"}, {"none"}, {"ethernet"}}));
}

TEST(ConnectivityMonitorTest, AListenerMayUnsubscribeOthersWhileBeingTold) {
    QtConnectivityMonitor monitor(nullptr);
    int laterCalls = 0;
    int laterToken = 0;
    int selfToken = 0;
    // The lambda captures the tokens by reference because neither has its value yet; both are set
    // before the first update.
    selfToken = monitor.subscribe([&](const Kinds&) {
        monitor.unsubscribe(selfToken);
        monitor.unsubscribe(laterToken);
    });
    laterToken = monitor.subscribe([&](const Kinds&) { ++laterCalls; });

    monitor.update(Reachability::Online, Medium::WiFi);
    monitor.update(Reachability::Disconnected, Medium::Unknown);
    // The second listener was removed during the very round that would have reached it, so a
    // removal must take effect at once and must not upset the loop over the listeners.
    EXPECT_EQ(laterCalls, 0);
}

TEST(ConnectivityMonitorTest, PublishedMonitorFollowsThePlatformBackend) {
    kds::engine::ServiceRegistry services;
    kds::engine::PluginRegistrar registrar(kds::plugins::kConnectivityPluginName, nullptr, &services, {});
    kds::plugins::registerConnectivityPlugin(&registrar);
    const auto monitor = services.find<kds::engine::ConnectivityMonitor>();
    ASSERT_NE(monitor, nullptr);

    // Whatever this machine offers: no backend gives no kinds, a backend gives
    // the kinds of its current reading.
    const auto* backend = QNetworkInformation::instance();
    const Kinds expected = backend ? connectionKinds(backend->reachability(), backend->transportMedium()) : Kinds{};
    EXPECT_EQ(monitor->currentKinds(), expected);
}
