/*
 * Checks the version title, the notification tone, the navigator reference and the plugin lookup
 * without a real engine or audio device. A fake playback records what it is asked to play and
 * keeps the completion callbacks, so a test decides when and how a tone ends. A fake engine
 * supplies a messenger and a registry into which that playback is published. The title and engine
 * lookups are static, so what one init or install sets lasts until a later call replaces or resets
 * it.
 */
#include "core/services/app_info_constants.h"
#include "core/services/audio_service.h"
#include "core/services/engine_services.h"
#include "core/services/navigation_service.h"

#include "support/log_capture.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QFile>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kds {
namespace {

using test::runTask;

// The order of the inits matters: the last one throws after 1.3.2 was set, so the empty version
// shows that a failed lookup clears the old value instead of keeping it.
TEST(AppInfoConstants, TitleCarriesTheVersionOnlyWhenThereIsOne) {
    runTask(AppInfoConstants::init([] { return QString(); }));
    EXPECT_EQ(AppInfoConstants::title(), QStringLiteral("Tembra KDS"));

    runTask(AppInfoConstants::init([] { return QStringLiteral("1.3.2"); }));
    EXPECT_EQ(AppInfoConstants::title(), QStringLiteral("Tembra KDS 1.3.2"));

    runTask(AppInfoConstants::init([]() -> QString { throw std::runtime_error("no package information"); }));
    EXPECT_EQ(AppInfoConstants::version(), QString());
    EXPECT_EQ(AppInfoConstants::title(), QStringLiteral("Tembra KDS"));
}

TEST(AppInfoConstants, DefaultVersionIsTheBuildsShortVersion) {
    runTask(AppInfoConstants::init());
    EXPECT_EQ(AppInfoConstants::version(), QStringLiteral(KDS_VERSION_SHORT));
    // KDS_VERSION_SHORT must expand to a string literal, since it is joined to one below, and must
    // carry no build suffix after a plus sign.
    EXPECT_FALSE(AppInfoConstants::version().contains(QLatin1Char('+')));
    EXPECT_EQ(AppInfoConstants::title(), QStringLiteral("Tembra KDS " KDS_VERSION_SHORT));
}

class FakePlayback final : public engine::AudioPlayback {
public:
    void play(const std::string& assetPath, Done done) override {
        // Throws before anything is recorded, so a refused call adds neither a path nor a
        // callback.
        if (fail) {
            throw std::runtime_error("no audio device");
        }
        played.push_back(assetPath);
        pending.push_back(std::move(done));
    }
    std::vector<std::string> played;
    std::vector<Done> pending;
    bool fail = false;
};

TEST(AudioService, PlaysTheNotificationToneOnEveryCall) {
    auto playback = std::make_shared<FakePlayback>();
    AudioService service([playback] { return playback; });

    runTask(service.playOneTickAudio());
    runTask(service.playOneTickAudio());

    EXPECT_EQ(playback->played,
              (std::vector<std::string>{"assets/audios/notification.mp3", "assets/audios/notification.mp3"}));
    // A tone that fails after it started stays silent; the first failure of a run is
    // logged, not one for every order.
    const test::LogCapture log;
    // The third call adds pending index 2; the first two callbacks are still waiting, so all three
    // tones end while the log is captured.
    runTask(service.playOneTickAudio());
    playback->pending.at(0)(std::string("no audio output device"));
    playback->pending.at(1)(std::nullopt);
    playback->pending.at(2)(std::string("no audio output device"));
    // This failure is thrown by play instead of reported through the callback. It is the third
    // one, and the success in between does not earn a second log line: the count stays at 1.
    playback->fail = true;
    runTask(service.playOneTickAudio());
    EXPECT_EQ(log.count(QStringLiteral("notification tone failed")), 1) << log.messages().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("no audio output device")));
}

TEST(AudioService, IsSilentWithoutOrWithAFailingPlayer) {
    AudioService missing([] { return std::shared_ptr<engine::AudioPlayback>(); });
    EXPECT_TRUE(runTask(missing.playOneTickAudio()));

    auto playback = std::make_shared<FakePlayback>();
    playback->fail = true;
    AudioService failing([playback] { return playback; });
    EXPECT_TRUE(runTask(failing.playOneTickAudio()));
}

TEST(AudioService, TheToneAssetIsAnMp3) {
    QFile tone(QStringLiteral(KDS_TEST_APP_ASSETS_DIR "/audios/notification.mp3"));
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly)) << tone.fileName().toStdString();
    const QByteArray head = tone.read(3);
    ASSERT_EQ(head.size(), 3);
    const bool id3 = head == "ID3";
    // An MP3 without an ID3 tag starts with a frame header whose first 11 bits are set: 0xFF, then
    // a byte such as 0xFB, where 0xFB & 0xE0 is 0xE0. Where char is signed, 0xFF would compare as
    // -1 without the cast.
    const bool frameSync =
        static_cast<unsigned char>(head[0]) == 0xFF && (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
    EXPECT_TRUE(id3 || frameSync);
    EXPECT_GT(tone.size(), 1000);
}

TEST(NavigationService, ContextIsTheLiveRootNavigatorOrNothing) {
    NavigationService service;
    EXPECT_EQ(service.context(), nullptr);
    auto navigator = std::make_unique<QObject>();
    service.setNavigator(navigator.get());
    EXPECT_EQ(service.context(), navigator.get());
    // Nobody tells the service that the navigator is gone; it has to notice by itself rather than
    // return a dangling pointer.
    navigator.reset();
    EXPECT_EQ(service.context(), nullptr);
}

class FakeEngine final : public engine::Engine {
public:
    engine::BinaryMessenger* messenger() override { return &m_messenger; }
    engine::PluginRegistrar* registrarForPlugin(const std::string&) override { return nullptr; }
    engine::ServiceRegistry& services() override { return m_services; }
    void setNextFrameCallback(std::function<void()>) override {}
    void reloadSystemFonts() override {}
    int addLifecycleListener(LifecycleListener) override { return 0; }
    void removeLifecycleListener(int) override {}
    void setExitRequestHandler(ExitRequestHandler) override {}

private:
    // Runs each task at once on the calling thread, so no event loop is needed.
    engine::Messenger m_messenger{[](engine::Messenger::Task task) { task(); }};
    engine::ServiceRegistry m_services;
};

TEST(EngineServices, FindsWhatThePluginsPublishedAndNullForTheRest) {
    FakeEngine engine;
    auto playback = std::make_shared<FakePlayback>();
    engine.services().publish<engine::AudioPlayback>(playback);

    EngineServices::install(&engine);
    EXPECT_EQ(EngineServices::engine(), &engine);
    EXPECT_EQ(EngineServices::messenger(), engine.messenger());
    EXPECT_EQ(EngineServices::audioPlayback(), playback);
    EXPECT_EQ(EngineServices::connectivityMonitor(), nullptr);
    EXPECT_EQ(EngineServices::deviceIdentifier(), nullptr);

    // The installed engine is a local of this test, so the pointer is dropped before the engine is
    // destroyed.
    EngineServices::resetForTesting();
    EXPECT_EQ(EngineServices::engine(), nullptr);
    EXPECT_EQ(EngineServices::messenger(), nullptr);
    EXPECT_EQ(EngineServices::audioPlayback(), nullptr);
}

}  // namespace
}  // namespace kds
