// The headless demo as scripts/run starts it: kds-launch with the real application against
// the back office program, signing in by itself with the account the back office wrote.

#include "support/staged_display.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace kds::test;

// A hung run, not a timing rule.
constexpr int kGuardMs = 30000;

TEST(KdsLaunchDemo, SignsInAsTheFirstDemoUserByItselfAndLeavesScreenshotsOfTheLoginPageAndTheBoard)
{
    QTemporaryDir work(QStringLiteral(KDS_TEST_WORK_DIR "/demo-XXXXXX"));
    ASSERT_TRUE(work.isValid());
    auto backOffice = startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR),
                                            work.path(), QStringLiteral("demo"));
    ASSERT_TRUE(backOffice.has_value()) << backOffice.error().toStdString();
    const QString login = work.filePath(QStringLiteral("login.png"));
    const QString board = work.filePath(QStringLiteral("board.png"));

    QProcess launcher;
    startStagedLauncher(launcher, QStringLiteral(KDS_LAUNCH_PATH), backOffice->project, work.filePath("device"),
                        {QStringLiteral("--sign-in-from"), backOffice->account, QStringLiteral("--watch"),
                         QStringLiteral("loginForm=") + login, QStringLiteral("--watch"), QStringLiteral("card:*=") + board,
                         QStringLiteral("--quit-when-watched"), QStringLiteral("--exit-after-ms"),
                         QString::number(kGuardMs)});
    const bool ended = launcher.waitForFinished(kGuardMs + 5000);
    const QString out = QString::fromUtf8(launcher.readAllStandardOutput());
    stopProcess(launcher);
    stopProcess(*backOffice->process);
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(launcher.exitCode(), 0) << out.toStdString();

    // The login page first, then the demo user signed in and the sample tickets on the board.
    const qsizetype loginShown = out.indexOf(QStringLiteral("shown loginForm "));
    const qsizetype signedIn = out.indexOf(QStringLiteral("signed in as chef@bondipier.com.au"));
    const qsizetype boardShown = out.indexOf(QStringLiteral("shown card:* "));
    ASSERT_GE(loginShown, 0) << out.toStdString();
    EXPECT_GT(signedIn, loginShown) << out.toStdString();
    EXPECT_GT(boardShown, signedIn) << out.toStdString();
    EXPECT_FALSE(QImage(login, "PNG").isNull());
    EXPECT_FALSE(QImage(board, "PNG").isNull());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
