/*
 * Checks that the audio playback refuses what it can't or mustn't play, and that the caller hears
 * of each failure exactly once. The fixture builds a temporary assets folder, registers the plugin
 * and finds the playback in the service registry; its play helper counts completions in a shared
 * Outcome. The last two tests build QtAudioPlayback themselves, to decide whether an output device
 * seems present. Refusals complete inside play, while a started player reports later, so the tests
 * run the event loop before they count again.
 */
#include "qt_audio_playback.h"

#include "kds/plugins/audio_plugin.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using kds::engine::AudioPlayback;

namespace {

// An assets folder with one sound that is not a sound at all, published through
// the plugin's registration as the engine does it.
class AudioPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_assets = fs::path(m_dir.path().toStdString()) / "app_assets";
        fs::create_directories(m_assets / "assets" / "audios");
        std::ofstream(m_assets / "assets" / "audios" / "broken.mp3") << "this is not an mp3 file";
        // This file really exists, so a request for it that fails is not failing merely because
        // nothing is there.
        std::ofstream(fs::path(m_dir.path().toStdString()) / "outside.mp3") << "outside the assets";

        kds::engine::PluginRegistrar registrar(kds::plugins::kAudioPluginName, nullptr, &m_services, m_assets);
        kds::plugins::registerAudioPlugin(&registrar);
        m_playback = m_services.find<AudioPlayback>();
        ASSERT_NE(m_playback, nullptr);
    }

    struct Outcome {
        int calls = 0;
        std::optional<std::string> error;
    };

    // Plays and records every completion; refusals complete before play returns.
    std::shared_ptr<Outcome> play(const std::string& asset) {
        // The callback shares ownership of the record, so a completion that arrives after the
        // caller has let go still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        m_playback->play(asset, [outcome](std::optional<std::string> error) {
            ++outcome->calls;
            outcome->error = std::move(error);
        });
        return outcome;
    }

    // Members are destroyed in reverse order, so the folder is removed only after the playback and
    // the registry are gone.
    QTemporaryDir m_dir;
    fs::path m_assets;
    kds::engine::ServiceRegistry m_services;
    std::shared_ptr<AudioPlayback> m_playback;
};

}  // namespace

TEST(ResolveAssetTest, OnlyPathsInsideTheAssetsFolderResolve) {
    const fs::path root = "/srv/kds/data/app_assets";
    EXPECT_EQ(kds::plugins::resolveAsset(root, "assets/audios/notification.mp3"),
              root / "assets" / "audios" / "notification.mp3");
    // What counts is where the path ends up: in "assets/audios/../../../etc/passwd" two steps up
    // reach the root and the third leaves it. Absolute paths are refused even when they point
    // inside the root.
    for (const char* refused : {"", "../x", "assets/../../x", "assets/audios/../../../etc/passwd", "..", "/etc/passwd",
                                "/srv/kds/data/app_assets/assets/audios/notification.mp3"}) {
        EXPECT_FALSE(kds::plugins::resolveAsset(root, refused).has_value()) << '"' << refused << '"';
    }
}

TEST_F(AudioPlaybackTest, PathsLeavingTheAssetsFolderAreRefusedOnce) {
    const std::string outside = (fs::path(m_dir.path().toStdString()) / "outside.mp3").string();
    const std::string insideButAbsolute = (m_assets / "assets" / "audios" / "broken.mp3").string();
    for (const std::string& asset : {std::string("../outside.mp3"), std::string("assets/../../outside.mp3"), outside,
                                     insideButAbsolute, std::string()}) {
        const auto outcome = play(asset);
        EXPECT_EQ(outcome->calls, 1) << asset;
        ASSERT_TRUE(outcome->error.has_value()) << asset;
        // Gives a second, queued completion the chance to arrive before the count is checked
        // again.
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome->calls, 1) << asset;
    }
}

TEST_F(AudioPlaybackTest, MissingAssetIsReportedOnce) {
    // SetUp never creates the first file, and the second path is an existing folder; both must be
    // reported as not found.
    for (const char* asset : {"assets/audios/notification.mp3", "assets/audios"}) {
        const auto outcome = play(asset);
        EXPECT_EQ(outcome->calls, 1) << asset;
        ASSERT_TRUE(outcome->error.has_value()) << asset;
        EXPECT_NE(outcome->error->find("not found"), std::string::npos) << *outcome->error;
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome->calls, 1) << asset;
    }
}

TEST_F(AudioPlaybackTest, MachineWithoutAnOutputIsReportedOnce) {
    kds::plugins::QtAudioPlayback playback(m_assets, [] { return false; });
    int calls = 0;
    std::optional<std::string> error;
    playback.play("assets/audios/broken.mp3", [&](std::optional<std::string> e) {
        ++calls;
        error = std::move(e);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, "no audio output device");
}

// The player itself refuses the file (and reports it more than once); the
// application hears of it once, and the player goes.
TEST_F(AudioPlaybackTest, UnplayableFileFailsCleanlyOnce) {
    kds::plugins::QtAudioPlayback playback(m_assets, [] { return true; });
    auto outcome = std::make_shared<Outcome>();
    playback.play("assets/audios/broken.mp3", [outcome](std::optional<std::string> error) {
        ++outcome->calls;
        outcome->error = std::move(error);
    });
    // With a device present the file is handed to a player, so nothing may be reported before the
    // event loop runs.
    EXPECT_EQ(outcome->calls, 0) << "a started player reports from the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->calls > 0; }, 20000));
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->error.has_value());
    // Once the tone has freed itself and its player, nothing can report again.
    QCoreApplication::processEvents();
    // Deferred deletions are sent by name, because processEvents called outside a running event
    // loop can leave them waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(outcome->calls, 1);
}
