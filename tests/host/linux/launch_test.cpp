// kds-launch as a process: offscreen, on a stand-in module, with the real plugins.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "launch_process.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using kds::test::launch;
using kds::test::LaunchResult;
using kds::test::readResults;

// The module starts, answers its channel calls and is photographed within one run of 3000 ms. The
// checks go from the exit code to the module's own records and then to the saved picture, so the
// first failure points at the earliest stage that broke.
TEST(KdsLaunch, RunsTheModuleWithPluginsAndWindowChannelAndSavesAScreenshot) {
    QTemporaryDir tmp;
    const QString shot = tmp.filePath(QStringLiteral("shot.png"));
    const QString resultsFile = tmp.filePath(QStringLiteral("results.txt"));

    // The "--" ends the launcher's own options. Without it "--kitchen=7" would be refused with
    // code 2, as an unknown option is; behind it the argument reaches the module, along with
    // "plain".
    const LaunchResult run = launch({"--project", KDS_TEST_MODULE_DIR, "--exit-after-ms", "3000", "--screenshot", shot,
                                     "plain", "--", "--kitchen=7"},
                                    {{"KDS_TEST_RESULTS", resultsFile}});
    // A run that timed out or crashed has exitCode -1 and stops the test here, with the child's
    // error text as the clue.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // A results file that cannot be opened gives an empty map, and operator[] then gives "" for
    // the missing keys, so a step the module did not reach shows as a mismatch.
    auto results = readResults(resultsFile);
    EXPECT_EQ(results["servicesBeforeEntry"], "yes");
    EXPECT_EQ(results["arguments"], "plain|--kitchen=7");
    EXPECT_EQ(results["title"], "Tembra KDS 1.3.2");
    EXPECT_EQ(results["isFullscreen"], "false");
    // The module sends this request only after isFullscreen was answered, so "true" proves two
    // complete round trips.
    EXPECT_EQ(results["setFullscreen"], "true");

    ASSERT_TRUE(QFileInfo::exists(shot)) << run.err.toStdString();
    EXPECT_GT(QFileInfo(shot).size(), 0);
    // A file with some bytes in it may still be no picture, so it is decoded too.
    const QImage image(shot, "PNG");
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(run.out.contains(QFileInfo(shot).absoluteFilePath())) << run.out.toStdString();
}

TEST(KdsLaunch, CloseAllowedByTheApplicationEndsTheProgram) {
    QTemporaryDir tmp;
    const QString resultsFile = tmp.filePath(QStringLiteral("results.txt"));

    // No timed exit: the program ends only because the window closed.
    const LaunchResult run =
        launch({"--project", KDS_TEST_MODULE_DIR}, {{"KDS_TEST_RESULTS", resultsFile}, {"KDS_TEST_CLOSE", "1"}});
    // If closing the window did not end the program, launch() would kill it after its default
    // 30000 ms and exitCode would be -1.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto results = readResults(resultsFile);
    EXPECT_EQ(results["setFullscreen"], "true");
    // The module's exit-request handler writes this before it agrees, so the close did pass
    // through the application.
    EXPECT_EQ(results["exitRequested"], "yes");
}

// The project folder exists but is empty, so there is no module to load. The run must fail before
// any picture is taken and say something on the error stream.
TEST(KdsLaunch, MissingModuleEndsWithCodeOneAndNoScreenshot) {
    QTemporaryDir tmp;
    const QString shot = tmp.filePath(QStringLiteral("shot.png"));
    const LaunchResult run = launch({"--project", tmp.path(), "--exit-after-ms", "500", "--screenshot", shot});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot));
    EXPECT_FALSE(run.err.isEmpty());
}

// The parent folder is not created, so the save fails although the module runs. Code 3 keeps this
// apart from 1, a module that did not start, and 2, bad arguments.
TEST(KdsLaunch, ScreenshotThatCannotBeWrittenIsAFailure) {
    QTemporaryDir tmp;
    const QString shot = tmp.filePath(QStringLiteral("no-such-folder/shot.png"));
    const LaunchResult run = launch({"--project", KDS_TEST_MODULE_DIR, "--exit-after-ms", "500", "--screenshot", shot},
                                    {{"KDS_TEST_RESULTS", tmp.filePath(QStringLiteral("results.txt"))}});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("could not write the screenshot"))) << run.err.toStdString();
}

// The module's one Text, whose objectName is launchTestLabel, satisfies both watches: by its exact
// name, with a file to save to, and by the prefix launchTest.
TEST(KdsLaunch, WatchedItemsAreReportedOnceDrawnAndEndTheRun) {
    QTemporaryDir tmp;
    const QString shot = tmp.filePath(QStringLiteral("label.png"));
    // No timed exit: the run ends because both watched names were drawn, the second a prefix.
    const LaunchResult run = launch({"--project", KDS_TEST_MODULE_DIR, "--watch", "launchTestLabel=" + shot, "--watch",
                                     "launchTest*", "--quit-when-watched"},
                                    {{"KDS_TEST_RESULTS", tmp.filePath(QStringLiteral("results.txt"))}});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The trailing space ends the name, so a longer name cannot match. The second line must repeat
    // the pattern as given, star included, not the name it found.
    EXPECT_TRUE(run.out.contains(QStringLiteral("shown launchTestLabel "))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("shown launchTest* "))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QFileInfo(shot).absoluteFilePath())) << run.out.toStdString();
    EXPECT_FALSE(QImage(shot, "PNG").isNull());
}

// Uses EXPECT and not ASSERT, so each list gets both checks; the trace tells which list failed.
void expectBadArguments(const QStringList& arguments) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const LaunchResult run = launch(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kds-launch: "))) << run.err.toStdString();
}

TEST(KdsLaunch, HelpPrintsTheUsageAndStartsNothing) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        // With a project that would fail to start: nothing is started.
        const LaunchResult run = launch({help, "--project", "/nonexistent"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kds-launch"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("--windowed")));
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

// An option the launcher does not know is a mistake to show, not one to pass on quietly.
TEST(KdsLaunch, AnUnknownOptionEndsWithCodeTwoNamingIt) {
    // The project is valid, so code 2 can come only from the option. "--windowd" is one letter
    // short of a real option and must not be taken for it.
    for (const char* option : {"--fullscreen", "--windowd", "-w", "--board"}) {
        SCOPED_TRACE(option);
        const LaunchResult run = launch({"--project", KDS_TEST_MODULE_DIR, option});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kds-launch: unknown option ") + QLatin1String(option)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage: kds-launch"))) << run.err.toStdString();
    }
}

TEST(KdsLaunch, BadOptionValuesEndWithCodeTwo) {
    // Covers values that are missing, empty, not numbers, or numbers below 1. "12ms" must not pass
    // as 12.
    const QStringList cases[] = {
        {"--exit-after-ms", "soon"},
        {"--exit-after-ms", "-5"},
        {"--exit-after-ms", "0"},
        {"--exit-after-ms", "12ms"},
        {"--exit-after-ms"},
        {"--project"},
        {"--screenshot"},
        {"--project", ""},
        {"--report-ui-gaps"},
        {"--report-ui-gaps", "0"},
        {"--report-ui-gaps", "often"},
    };
    for (const QStringList& arguments : cases)
        expectBadArguments(arguments);
}

TEST(KdsLaunch, BadWatchAndSignInOptionsEndWithCodeTwo) {
    QTemporaryDir tmp;
    const QString oneLine = tmp.filePath(QStringLiteral("one-line"));
    QFile file(oneLine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("chef@example.com\n") > 0);
    // Closing flushes the line to disk before a child process reads the file.
    file.close();
    // In order: no value, no name before '=', a star without a prefix, no file after '=', and
    // quitting on watches when none is set. A sign-in file is refused when absent and also when it
    // holds a single line.
    const QStringList cases[] = {
        {"--watch"},
        {"--watch", "=shot.png"},
        {"--watch", "*"},
        {"--watch", "loginForm="},
        {"--quit-when-watched"},
        {"--sign-in-from"},
        {"--sign-in-from", tmp.filePath("absent")},
        {"--sign-in-from", oneLine},
    };
    for (const QStringList& arguments : cases)
        expectBadArguments(arguments);
}

}  // namespace

int main(int argc, char** argv) {
    // The windows belong to the child processes, so a core application is enough here.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
