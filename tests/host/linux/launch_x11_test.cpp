// kds-launch as a process on a bare X server (the private Xvfb of this program, no window
// manager), as a kiosk PC runs it: the window is full screen, or windowed with --windowed,
// before the application starts, and the window channel tells the application which.

#include "launch_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kds::test {
namespace {

TEST(KdsLaunchOnBareX11, TheApplicationLearnsAtItsStartHowTheHostOpenedTheWindow) {
    const struct {
        const char* name;
        QStringList options;
        const char* isFullscreen;
    } cases[] = {
        {"full screen by itself", {}, "true"},
        {"windowed", {QStringLiteral("--windowed")}, "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString resultsFile = tmp.filePath(QStringLiteral("results.txt"));
        const LaunchResult run =
            launch(QStringList{QStringLiteral("--project"), QStringLiteral(KDS_TEST_MODULE_DIR),
                               QStringLiteral("--exit-after-ms"), QStringLiteral("3000")}
                       + c.options,
                   {{QStringLiteral("KDS_TEST_RESULTS"), resultsFile}}, 30000, QStringLiteral("xcb"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        auto results = readResults(resultsFile);
        // Asked by the module's entry point, before anything else.
        EXPECT_EQ(results["isFullscreen"], c.isFullscreen);
        // And the application's own request is carried out either way.
        EXPECT_EQ(results["setFullscreen"], "true");
    }
}

}  // namespace
}  // namespace kds::test
