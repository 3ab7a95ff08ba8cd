// The headless demo as scripts/run starts it: kds-launch with the real application against
// the back office program, signing in by itself with the account the back office wrote; and
// two displays started on one device's data.

#include "support/staged_display.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <signal.h>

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

// Every file under the folder with its size, time and content, to tell whether anything
// was written.
QMap<QString, QString> filesUnder(const QString& folder)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        files.insert(QDir(folder).relativeFilePath(info.filePath()),
                     QStringLiteral("%1 bytes, %2, %3")
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .arg(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())));
    }
    return files;
}

TEST(KdsLaunchDemo, ASecondDisplayOnTheSameDataShowsWhyItCannotStartAndTouchesNothing)
{
    QTemporaryDir work(QStringLiteral(KDS_TEST_WORK_DIR "/second-XXXXXX"));
    ASSERT_TRUE(work.isValid());
    auto backOffice = startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR),
                                            work.path(), QStringLiteral("second"));
    ASSERT_TRUE(backOffice.has_value()) << backOffice.error().toStdString();
    const QString device = work.filePath(QStringLiteral("device"));
    const QString dataFolder = QDir(device).filePath(QStringLiteral("Tembra/TembraKDS"));
    const auto launch = [&](QProcess& display, const QString& watched, bool quit, bool keepLog = false) {
        QStringList arguments{QStringLiteral("--watch"), watched, QStringLiteral("--exit-after-ms"),
                              QString::number(kGuardMs)};
        if (quit) {
            arguments.append(QStringLiteral("--quit-when-watched"));
        }
        startStagedLauncher(display, QStringLiteral(KDS_LAUNCH_PATH), backOffice->project, device, arguments, keepLog);
    };

    // The first display runs; its files are there.
    QProcess first;
    launch(first, QStringLiteral("loginForm"), false);
    ASSERT_TRUE(waitForShown(first, "loginForm", kGuardMs).has_value());
    const QMap<QString, QString> before = filesUnder(device);
    ASSERT_FALSE(before.isEmpty());

    // A second one on the same data says why it cannot start, and leaves it as it was.
    const QString shot = work.filePath(QStringLiteral("second.png"));
    QProcess second;
    launch(second, QStringLiteral("startupErrorMessage=") + shot, true, true);
    ASSERT_TRUE(second.waitForFinished(kGuardMs + 5000));
    const QString out = QString::fromUtf8(second.readAllStandardOutput());
    const QString log = QString::fromUtf8(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("shown startupErrorMessage "))) << out.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Tembra KDS is already running on this device with the data folder ")
                             + dataFolder))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Start-up stopped at data folder"))) << log.toStdString();
    EXPECT_FALSE(QImage(shot, "PNG").isNull());
    EXPECT_EQ(filesUnder(device), before);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A display that ended without a word (a crash, a power cut) leaves its lock behind;
    // the next one takes the data over.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(5000));
    QProcess third;
    launch(third, QStringLiteral("loginForm"), true);
    ASSERT_TRUE(third.waitForFinished(kGuardMs + 5000));
    const QString thirdOut = QString::fromUtf8(third.readAllStandardOutput());
    EXPECT_EQ(third.exitCode(), 0) << thirdOut.toStdString();
    EXPECT_TRUE(thirdOut.contains(QStringLiteral("shown loginForm "))) << thirdOut.toStdString();
    stopProcess(*backOffice->process);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
