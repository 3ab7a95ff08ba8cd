/*
 * Checks how a flag tells its listeners about changes, and how the connection service turns a
 * monitor's list of connection kinds into its online and offline state. Most service tests give
 * the service a source function that returns a fake monitor, run the start task to its end, then
 * push reports through the fake and read the flags. A start makes a first check and subscribes to
 * the monitor, so reports reach the flags only between a start that succeeded and a stop. The last
 * test works on the shared instance and the installed registry instead, and has to put both back
 * because they outlive it.
 */
#include "core/services/engine_services.h"
#include "core/services/internet_connection_status_service.h"

#include "fake_connectivity_monitor.h"
#include "support/task_runner.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kds {
namespace {

using test::FakeConnectivityMonitor;
using test::runTask;

// The returned function holds its own shared pointer, so the monitor lives at least as long as the
// source does, and repeated calls hand out the same one.
InternetConnectionStatusService::MonitorSource sourceOf(std::shared_ptr<engine::ConnectivityMonitor> monitor) {
    return [monitor] { return monitor; };
}

TEST(ListenableFlag, TellsListenersOnlyOfChanges) {
    ListenableFlag flag(true);
    QSignalSpy changed(&flag, &ListenableFlag::valueChanged);
    std::vector<bool> seen;
    Subscription subscription = flag.listen([&](bool value) { seen.push_back(value); });

    // The flag starts as true, so of these four calls the first and third change nothing. Only
    // true to false and false to true are told, in that order.
    flag.set(true);
    flag.set(false);
    flag.set(false);
    flag.set(true);

    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(changed.count(), 2);

    // Once the subscription is reset, the next set still changes the flag, but the listener's list
    // stays at two entries.
    subscription.reset();
    flag.set(false);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ListenableFlag, AThrowingListenerDoesNotStopTheOthers) {
    ListenableFlag flag(true);
    int told = 0;
    const Subscription first = flag.listen([](bool) { throw std::runtime_error("listener fault"); });
    const Subscription second = flag.listen([&](bool) { ++told; });

    // The listener's exception has to stay inside this call. If it came out, the test would end
    // here, before the new value and the other listener's count are looked at.
    flag.set(false);

    EXPECT_FALSE(flag.value());
    EXPECT_EQ(told, 1);
}

TEST(InternetConnectionStatusService, OnlineRule) {
    // A list means offline only when it has entries and all of them are "none". An empty list
    // counts as online, and so does "wifi" together with "none".
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{}, true},           {{"none"}, false},  {{"none", "none"}, false}, {{"wifi", "none"}, true},
        {{"ethernet"}, true}, {{"mobile"}, true}, {{"other"}, true},
    };
    for (const auto& [kinds, online] : cases) {
        auto monitor = std::make_shared<FakeConnectivityMonitor>(kinds);
        InternetConnectionStatusService service(sourceOf(monitor));
        runTask(service.startListenConnectionStatus());
        EXPECT_EQ(service.hasInternet(), online) << "kinds: " << ::testing::PrintToString(kinds);
        // After a first check the previous flag has caught up with the current one, so both show
        // the same result.
        EXPECT_EQ(service.previousHasInternet(), online);

        // The same rule applies to a report after the first check.
        auto reported = std::make_shared<FakeConnectivityMonitor>(std::vector<std::string>{"wifi"});
        // Starts from "wifi", so the service is online before the report. A report of "none"
        // therefore has to turn the flag off, while the others have to leave it on.
        InternetConnectionStatusService watching(sourceOf(reported));
        runTask(watching.startListenConnectionStatus());
        reported->report(kinds);
        EXPECT_EQ(watching.hasInternet(), online) << "reported: " << ::testing::PrintToString(kinds);
    }
}

TEST(InternetConnectionStatusService, FlagsStartTrueAndStaySoWithoutAMonitor) {
    // The source returns a null pointer. The start then has to finish without watching, and an
    // unknown connection is treated as online.
    InternetConnectionStatusService service([] { return std::shared_ptr<engine::ConnectivityMonitor>(); });
    EXPECT_TRUE(service.hasInternet());
    EXPECT_TRUE(service.previousHasInternet());
    EXPECT_TRUE(service.isServerReachable());
    EXPECT_FALSE(service.isOffline());

    runTask(service.startListenConnectionStatus());

    EXPECT_FALSE(service.isListening());
    EXPECT_TRUE(service.hasInternet());
    EXPECT_TRUE(service.previousHasInternet());
}

TEST(InternetConnectionStatusService, AFailingCheckLeavesTheFlagsTrueAndWatchingOff) {
    // The fake would answer "none", so a flag that stays true shows that nothing from the failed
    // check was used.
    auto monitor = std::make_shared<FakeConnectivityMonitor>(std::vector<std::string>{"none"});
    monitor->failCheck = true;
    InternetConnectionStatusService service(sourceOf(monitor));

    runTask(service.startListenConnectionStatus());

    EXPECT_FALSE(service.isListening());
    EXPECT_EQ(monitor->subscribers(), 0);
    EXPECT_TRUE(service.hasInternet());

    // A later start tries again.
    monitor->failCheck = false;
    runTask(service.startListenConnectionStatus());
    EXPECT_TRUE(service.isListening());
    EXPECT_FALSE(service.hasInternet());
}

TEST(InternetConnectionStatusService, FirstCheckSetsInternetBeforePrevious) {
    auto monitor = std::make_shared<FakeConnectivityMonitor>(std::vector<std::string>{"none"});
    InternetConnectionStatusService service(sourceOf(monitor));
    std::vector<std::pair<bool, bool>> seen;  // internet, previous, as a listener finds them
    const Subscription subscription =
        service.internet().listen([&](bool value) { seen.emplace_back(value, service.previousHasInternet()); });

    runTask(service.startListenConnectionStatus());

    // The listener reads the previous flag while the internet flag is changing. It finds false
    // with a previous value of true, so the previous flag is updated only after listeners have
    // run; by the end of the start it is false too.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_FALSE(service.previousHasInternet());
    EXPECT_TRUE(service.isOffline());
}

TEST(InternetConnectionStatusService, ReportsKeepThePreviousFlagOneStepBehind) {
    auto monitor = std::make_shared<FakeConnectivityMonitor>(std::vector<std::string>{"wifi"});
    InternetConnectionStatusService service(sourceOf(monitor));
    runTask(service.startListenConnectionStatus());
    std::vector<std::pair<bool, bool>> seen;
    const Subscription subscription =
        service.internet().listen([&](bool value) { seen.emplace_back(value, service.previousHasInternet()); });

    monitor->report({"none"});
    EXPECT_FALSE(service.hasInternet());
    EXPECT_TRUE(service.previousHasInternet());

    // The previous flag takes the value the internet flag had before the report, even when the
    // report changes nothing. Here internet goes from false to false, so previous moves from true
    // to false.
    monitor->report({"none"});  // no change: nobody is told
    EXPECT_FALSE(service.previousHasInternet());

    monitor->report({"ethernet"});
    EXPECT_TRUE(service.hasInternet());
    EXPECT_FALSE(service.previousHasInternet());

    // Going offline is seen with previous true, coming back with previous false.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
}

TEST(InternetConnectionStatusService, IsOfflineWhenEitherFlagIsFalse) {
    struct Case {
        bool internet;
        bool server;
        bool offline;
    };
    const std::vector<Case> cases = {
        {true, true, false}, {true, false, true}, {false, true, true}, {false, false, true}};
    for (const auto& c : cases) {
        auto monitor = std::make_shared<FakeConnectivityMonitor>(c.internet ? std::vector<std::string>{"wifi"}
                                                                            : std::vector<std::string>{"none"});
        InternetConnectionStatusService service(sourceOf(monitor));
        runTask(service.startListenConnectionStatus());
        // The internet flag comes from the monitor's kinds, but the server flag is set directly
        // here. It has to be set to false for the case with working internet and no server to
        // count as offline.
        service.serverReachable().set(c.server);
        EXPECT_EQ(service.isOffline(), c.offline) << "internet " << c.internet << ", server " << c.server;
    }
}

TEST(InternetConnectionStatusService, WatchesOnceAndStopsOnStop) {
    // The monitor is made outside the inner block so that it outlives the service and its
    // subscriber count can still be read afterwards.
    auto monitor = std::make_shared<FakeConnectivityMonitor>(std::vector<std::string>{"wifi"});
    {
        InternetConnectionStatusService service(sourceOf(monitor));
        runTask(service.startListenConnectionStatus());
        // A second start while already watching must not subscribe again, or one report would be
        // handled twice.
        runTask(service.startListenConnectionStatus());
        EXPECT_EQ(monitor->subscribers(), 1);

        service.stopListenConnectionStatus();
        EXPECT_EQ(monitor->subscribers(), 0);
        EXPECT_FALSE(service.isListening());

        // Stopped: reports no longer reach the flags, which keep their values.
        monitor->report({"none"});
        EXPECT_TRUE(service.hasInternet());

        // A restart makes a new check instead of relying on the kept flag. The fake last reported
        // "none", so the flag goes from true to false without another report.
        runTask(service.startListenConnectionStatus());
        EXPECT_FALSE(service.hasInternet());
        EXPECT_EQ(monitor->subscribers(), 1);
    }
    // A service that goes away takes its subscription with it.
    EXPECT_EQ(monitor->subscribers(), 0);
    // With no subscriber left, this report must not reach the destroyed service.
    monitor->report({"wifi"});
}

TEST(InternetConnectionStatusService, SharedInstanceFindsTheMonitorInstalledAtStartUp) {
    auto monitor = std::make_shared<FakeConnectivityMonitor>(std::vector<std::string>{"none"});
    engine::ServiceRegistry registry;
    registry.publish<engine::ConnectivityMonitor>(monitor);
    // The instance is fetched before the registry is installed, so the monitor has to be looked up
    // when the start runs, not when the instance is obtained.
    auto& service = InternetConnectionStatusService::instance();
    EngineServices::install(nullptr, &registry);

    runTask(service.startListenConnectionStatus());
    EXPECT_FALSE(service.hasInternet());
    monitor->report({"wifi"});
    EXPECT_TRUE(service.hasInternet());

    // Both calls undo state that outlives the test: the shared instance would stay subscribed to
    // this monitor, and the installed pointer refers to a registry local to this test.
    service.stopListenConnectionStatus();
    EngineServices::resetForTesting();
    EXPECT_EQ(monitor->subscribers(), 0);
}

}  // namespace
}  // namespace kds
