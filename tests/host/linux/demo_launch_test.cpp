// The headless demo as scripts/run starts it: kds-launch with the real application against
// the back office program, signing in by itself with the account the back office wrote; and
// two displays started on one device's data.

#include "support/staged_display.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

using namespace kds::test;

// A hung run, not a timing rule.
constexpr int kGuardMs = 30000;

TEST(KdsLaunchDemo, SignsInAsTheFirstDemoUserByItselfAndLeavesScreenshotsOfTheLoginPageAndTheBoard) {
    QTemporaryDir work(QStringLiteral(KDS_TEST_WORK_DIR "/demo-XXXXXX"));
    ASSERT_TRUE(work.isValid());
    auto backOffice = startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR),
                                            work.path(), QStringLiteral("demo"));
    ASSERT_TRUE(backOffice.has_value()) << backOffice.error().toStdString();
    const QString login = work.filePath(QStringLiteral("login.png"));
    const QString board = work.filePath(QStringLiteral("board.png"));

    QProcess launcher;
    startStagedLauncher(
        launcher, QStringLiteral(KDS_LAUNCH_PATH), backOffice->project, work.filePath("device"),
        {QStringLiteral("--sign-in-from"), backOffice->account, QStringLiteral("--watch"),
         QStringLiteral("loginForm=") + login, QStringLiteral("--watch"), QStringLiteral("card:*=") + board,
         QStringLiteral("--quit-when-watched"), QStringLiteral("--exit-after-ms"), QString::number(kGuardMs)});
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
    EXPECT_GT(boardShown, loginShown) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("signed in as")), 1) << out.toStdString();
    EXPECT_FALSE(QImage(login, "PNG").isNull());
    EXPECT_FALSE(QImage(board, "PNG").isNull());

    // The run's log is in the data folder, every line with its time and category, and
    // holds neither the password, nor a token, nor the channel signature, nor raw frames.
    QFile log(work.filePath(QStringLiteral("device/Tembra/TembraKDS/logs/kds.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString logged = QString::fromUtf8(log.readAll());
    QFile account(backOffice->account);
    ASSERT_TRUE(account.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(account.readAll()).split(u'\n').value(1);
    ASSERT_FALSE(password.isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral(" info kds.socket: SOCKET STATE: connecting"))) << logged.toStdString();
    static const QRegularExpression line(QStringLiteral(
        R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d) (debug|info|warning|critical|fatal) \S+: |    ))"));
    for (const QString& each : logged.split(u'\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.match(each).hasMatch()) << each.toStdString();
    }
    EXPECT_FALSE(logged.contains(password));
    EXPECT_FALSE(logged.contains(QStringLiteral("Bearer"), Qt::CaseInsensitive));
    // The back office's tokens and signatures, as it makes them.
    static const QRegularExpression secret(QStringLiteral(R"((at|rt)-[0-9a-f]{32}|:[0-9a-f]{64})"));
    EXPECT_FALSE(secret.match(logged).hasMatch()) << secret.match(logged).captured().toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("1101:")));
}

// The demo's back office keeps its sign-ins and tickets in a file beside the device's data,
// so that a restart of the demo (a new back office on a new port) finds the display still
// signed in, as a real back office would.
TEST(KdsLaunchDemo, ARestartedDemoComesBackSignedIn) {
    QTemporaryDir work(QStringLiteral(KDS_TEST_WORK_DIR "/demo-XXXXXX"));
    ASSERT_TRUE(work.isValid());
    const QStringList kept{QStringLiteral("--state-file"), work.filePath(QStringLiteral("backoffice.json"))};
    const QString device = work.filePath(QStringLiteral("device"));
    for (const char* run : {"first", "again"}) {
        SCOPED_TRACE(run);
        auto backOffice =
            startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR), work.path(),
                                  QString::fromLatin1(run), kept);
        ASSERT_TRUE(backOffice.has_value()) << backOffice.error().toStdString();
        QStringList arguments{QStringLiteral("--watch"), QStringLiteral("card:*"),
                              QStringLiteral("--quit-when-watched"), QStringLiteral("--exit-after-ms"),
                              QString::number(kGuardMs)};
        if (QByteArrayView(run) == "first")
            arguments += {QStringLiteral("--sign-in-from"), backOffice->account};
        QProcess launcher;
        startStagedLauncher(launcher, QStringLiteral(KDS_LAUNCH_PATH), backOffice->project, device, arguments);
        const bool ended = launcher.waitForFinished(kGuardMs + 5000);
        const QString out = QString::fromUtf8(launcher.readAllStandardOutput());
        stopProcess(launcher);
        stopProcess(*backOffice->process);
        ASSERT_TRUE(ended) << out.toStdString();
        EXPECT_EQ(launcher.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("shown card:* "))) << out.toStdString();
    }
    // The second board came from the server with the first run's token, not from a saved
    // board beside a refused one: nothing was refused.
    QFile log(QDir(device).filePath(QStringLiteral("Tembra/TembraKDS/logs/kds.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(logged.contains(QStringLiteral("status code of 401"))) << logged.toStdString();
    EXPECT_TRUE(QFileInfo(work.filePath(QStringLiteral("backoffice.json"))).permissions()
                == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
}

// A settings file without the socket's address stops the display on its start-up screen,
// which names the file and the key, instead of a board that never comes live.
TEST(KdsLaunchDemo, AnEnvironmentFileWithoutAnAddressStopsOnTheStartUpScreen) {
    QTemporaryDir work(QStringLiteral(KDS_TEST_WORK_DIR "/demo-XXXXXX"));
    ASSERT_TRUE(work.isValid());
    auto backOffice = startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR),
                                            work.path(), QStringLiteral("demo"));
    ASSERT_TRUE(backOffice.has_value()) << backOffice.error().toStdString();
    stopProcess(*backOffice->process);
    const QString envPath = QDir(backOffice->project).filePath(QStringLiteral("app_assets/.env"));
    QFile env(envPath);
    ASSERT_TRUE(env.open(QIODevice::WriteOnly | QIODevice::Truncate));
    env.write("\xEF\xBB\xBFPRODUCTION_URL = \"http://127.0.0.1:9/\"\r\nDEVICE_APP=kds\r\n");
    env.close();

    QProcess launcher;
    const QString device = work.filePath(QStringLiteral("device"));
    startStagedLauncher(
        launcher, QStringLiteral(KDS_LAUNCH_PATH), backOffice->project, device,
        {QStringLiteral("--watch"), QStringLiteral("startupErrorMessage"), QStringLiteral("--quit-when-watched"),
         QStringLiteral("--exit-after-ms"), QString::number(kGuardMs)});
    const bool ended = launcher.waitForFinished(kGuardMs + 5000);
    const QString out = QString::fromUtf8(launcher.readAllStandardOutput());
    stopProcess(launcher);
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(launcher.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("shown startupErrorMessage "))) << out.toStdString();
    QFile log(QDir(device).filePath(QStringLiteral("Tembra/TembraKDS/logs/kds.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("Start-up stopped at environment file - The environment file %1 has no "
                                               "PRODUCTION_WEBSOCKET_URL")
                                    .arg(QFileInfo(envPath).absoluteFilePath())))
        << logged.toStdString();
}

// "signed in as" is printed for a sign-in that went through, not for the typing: a refused
// one ends the run with its own code.
TEST(KdsLaunchDemo, ARefusedSignInIsNotReportedAsSignedIn) {
    QTemporaryDir work(QStringLiteral(KDS_TEST_WORK_DIR "/demo-XXXXXX"));
    ASSERT_TRUE(work.isValid());
    auto backOffice = startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR),
                                            work.path(), QStringLiteral("demo"));
    ASSERT_TRUE(backOffice.has_value()) << backOffice.error().toStdString();
    QFile account(backOffice->account);
    ASSERT_TRUE(account.open(QIODevice::ReadOnly));
    const QString userName = QString::fromUtf8(account.readLine()).trimmed();
    const QString wrong = work.filePath(QStringLiteral("wrong-account"));
    QFile file(wrong);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)
                && file.write((userName + QStringLiteral("\nnot-the-password\n")).toUtf8()) > 0);
    file.close();

    QProcess launcher;
    startStagedLauncher(
        launcher, QStringLiteral(KDS_LAUNCH_PATH), backOffice->project, work.filePath("device"),
        {QStringLiteral("--sign-in-from"), wrong, QStringLiteral("--exit-after-ms"), QString::number(kGuardMs)});
    const bool ended = launcher.waitForFinished(kGuardMs + 5000);
    const QString out = QString::fromUtf8(launcher.readAllStandardOutput());
    stopProcess(launcher);
    stopProcess(*backOffice->process);
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(launcher.exitCode(), 4) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("signed in as"))) << out.toStdString();
}

// Every file under the folder with its size, time and content, to tell whether anything
// was written.
QMap<QString, QString> filesUnder(const QString& folder) {
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        files.insert(
            QDir(folder).relativeFilePath(info.filePath()),
            QStringLiteral("%1 bytes, %2, %3")
                .arg(info.size())
                .arg(info.lastModified().toMSecsSinceEpoch())
                .arg(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())));
    }
    return files;
}

TEST(KdsLaunchDemo, ASecondDisplayOnTheSameDataShowsWhyItCannotStartAndTouchesNothing) {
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
    // The first one goes on with its own reads and writes after its form shows (a read
    // alone rewrites a database's shared memory), so it stands still, lock held, while the
    // second one runs: whatever changes then is the second one's doing.
    const auto firstPid = static_cast<pid_t>(first.processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);
    siginfo_t stopped{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(firstPid), &stopped, WSTOPPED), 0);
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
    EXPECT_TRUE(
        log.contains(QStringLiteral("Tembra KDS is already running on this device with the data folder ") + dataFolder))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Start-up stopped at data folder"))) << log.toStdString();
    EXPECT_FALSE(QImage(shot, "PNG").isNull());
    EXPECT_EQ(filesUnder(device), before);
    ::kill(firstPid, SIGCONT);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A display that ended without a word (a crash, a power cut) leaves its lock behind;
    // the next one takes the data over.
    ::kill(firstPid, SIGKILL);
    ASSERT_TRUE(first.waitForFinished(5000));
    QProcess third;
    launch(third, QStringLiteral("loginForm"), true);
    ASSERT_TRUE(third.waitForFinished(kGuardMs + 5000));
    const QString thirdOut = QString::fromUtf8(third.readAllStandardOutput());
    EXPECT_EQ(third.exitCode(), 0) << thirdOut.toStdString();
    EXPECT_TRUE(thirdOut.contains(QStringLiteral("shown loginForm "))) << thirdOut.toStdString();
    stopProcess(*backOffice->process);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
