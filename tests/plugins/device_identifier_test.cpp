/*
 * Checks that the registered plugin publishes the system's machine id without surrounding
 * whitespace, or no id where the system has none.
 */
#include "kds/engine/plugin_services.h"
#include "kds/plugins/device_id_plugin.h"

#include <QByteArray>
#include <QSysInfo>

#include <gtest/gtest.h>

using kds::engine::DeviceIdentifier;
using kds::engine::PluginRegistrar;
using kds::engine::ServiceRegistry;

TEST(DeviceIdentifierTest, PublishedIdIsTheMachineIdOrNothing) {
    ServiceRegistry services;
    PluginRegistrar registrar(kds::plugins::kDeviceIdPluginName, nullptr, &services, {});
    kds::plugins::registerDeviceIdPlugin(&registrar);
    const auto identifier = services.find<DeviceIdentifier>();
    ASSERT_NE(identifier, nullptr);

    const QByteArray machineId = QSysInfo::machineUniqueId().trimmed();
    const auto id = identifier->deviceId();
    // Qt gives an empty array when it can't determine an id; the service must then answer nullopt,
    // not an empty string.
    if (machineId.isEmpty()) {
        EXPECT_EQ(id, std::nullopt);
    } else {
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(*id, machineId.toStdString());
    }
    EXPECT_EQ(identifier->deviceId(), id) << "the id does not change while the process runs";
}

TEST(DeviceIdentifierTest, NoRegistrarIsIgnored) {
    // Passes simply by returning without a crash.
    kds::plugins::registerDeviceIdPlugin(nullptr);
}
