/*
 * Runs the host's plugin registration against the stub engine and checks which plugins asked for a
 * registrar, in what order, and that their services can then be found on the engine. The stub's
 * record is shared between tests, so both reset it before they act.
 */
#include "plugin_registrant.h"

#include "kds/engine/plugin_services.h"
#include "kds/engine/stub_script.h"
#include "kds/plugins/audio_plugin.h"
#include "kds/plugins/connectivity_plugin.h"
#include "kds/plugins/device_id_plugin.h"

#include <gtest/gtest.h>

namespace stub = kds::engine::stub;

TEST(PluginRegistrantTest, RegistersAudioThenConnectivityThenDeviceId) {
    stub::reset();
    auto controller = kds::engine::ViewController::create(1280, 720, kds::engine::EngineProject("/kds/data"));
    auto* engine = controller->engine();
    ASSERT_NE(engine, nullptr);

    kds::host::registerPlugins(engine);

    EXPECT_EQ(stub::registrarRequests(),
              (std::vector<std::string>{kds::plugins::kAudioPluginName, kds::plugins::kConnectivityPluginName,
                                        kds::plugins::kDeviceIdPluginName}));
    EXPECT_NE(engine->services().find<kds::engine::AudioPlayback>(), nullptr);
    EXPECT_NE(engine->services().find<kds::engine::ConnectivityMonitor>(), nullptr);
    EXPECT_NE(engine->services().find<kds::engine::DeviceIdentifier>(), nullptr);
    // The engine belongs to the controller, so the controller goes before the stub is reset.
    controller.reset();
    stub::reset();
}

TEST(PluginRegistrantTest, NoEngineRegistersNothing) {
    stub::reset();
    // A null engine is a permitted argument: the call returns without asking for a registrar.
    kds::host::registerPlugins(nullptr);
    EXPECT_TRUE(stub::registrarRequests().empty());
}
