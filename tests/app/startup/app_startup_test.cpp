#include "app_startup.h"

#include "core/constants/app_environment.h"
#include "core/services/api_service.h"
#include "core/services/error_report_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/log_file.h"
#include "core/services/persisted_state_storage.h"
#include "core/services/shared_preferences_service.h"
#include "injections/injection_container.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include "app/core/services/storage_test_support.h"
#include "support/json_tape_stand_ins.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include "back_office.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace kds {
namespace {

constexpr QByteArrayView kServerAddresses =
    "PRODUCTION_URL=http://127.0.0.1:9/api/\nPRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:9/app/k\n";

// Start-up as the display runs it: real storage files in a temporary data folder, which
// start-up first takes for itself and then keeps its log in, and an assets folder the test
// fills.
class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.emplace();
        m_assets.emplace();
        ASSERT_TRUE(m_root->isValid() && m_assets->isValid());
        useDataFolder(QDir(m_root->path()).filePath(QStringLiteral("data")));
    }

    void TearDown() override {
        APIService::setInstance(nullptr);
        ErrorReportService::shared().setClient(nullptr);
        ErrorReportService::shared().setOrigin({});
        LogFile::uninstall();
        releaseDataFolder();
        LocalHiveService::setInstance(nullptr);
        SharedPreferencesService::setInstance(nullptr);
        PersistedStateStorage::setInstance(nullptr);
        InjectionContainer::resetForTesting();
    }

    // The stores open in folder, as they open in the application-support folder, and
    // start-up takes it as the data folder.
    void useDataFolder(const QString& folder) {
        m_dataFolder = folder;
        InjectionContainer::resetForTesting();
        LocalHiveService::setInstance(std::make_shared<SqliteLocalHiveService>(folder));
        SharedPreferencesService::setInstance(std::make_shared<SqliteSharedPreferencesService>(folder));
        PersistedStateStorage::setInstance(std::make_shared<SqlitePersistedStateStorage>(folder));
    }

    void writeEnv(QByteArrayView content) {
        QFile file(QDir(m_assets->path()).filePath(".env"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), content.size());
    }

    // With the options app/main.cpp gives; a test may point the JSON reader's check at another
    // document.
    StartupOutcome start(JsonTapeDocument jsonTapeDocument = nullptr) {
        StartupOptions options;
        options.jsonTapeDocument = jsonTapeDocument;
        options.assetsPath = m_assets->path();
        options.dataFolder = m_dataFolder;
        options.onDataFolderTaken = [folder = m_dataFolder] {
            LogFile::install({.folder = QDir(folder).filePath(QStringLiteral("logs"))});
        };
        options.runRootView = [this] { ++m_rootViews; };
        auto outcome = test::runTask(runStartup(std::move(options)));
        return outcome.value_or(StartupOutcome{false, "test", "start-up never finished"});
    }

    std::optional<QTemporaryDir> m_root;
    std::optional<QTemporaryDir> m_assets;
    QString m_dataFolder;
    int m_rootViews = 0;
};

TEST_F(AppStartupTest, StopsAfterStorageAndContainerWhenTheEnvironmentFileIsMissingOrEmpty) {
    for (const bool writeEmpty : {false, true}) {
        SCOPED_TRACE(writeEmpty ? "empty file" : "missing file");
        TearDown();
        SetUp();
        if (writeEmpty) {
            writeEnv("\n# nothing set\n");
        }
        const StartupOutcome outcome = start();
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failedStep, "environment file");
        EXPECT_TRUE(outcome.message.contains(".env")) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(writeEmpty ? "has no settings" : "missing"));
        EXPECT_EQ(m_rootViews, 0);
        // The steps before it ran: box storage is open, the container is filled.
        EXPECT_TRUE(QDir(m_dataFolder).exists("hive"));
        EXPECT_THROW(InjectionContainer::setupContainer(), std::logic_error);
        // The steps after it did not: preferences were never opened.
        EXPECT_FALSE(SharedPreferencesService::instance().isOpen());
    }
}

// A file that has settings but not a usable server address stops start-up with the key
// named, instead of a login page whose every sign-in fails.
TEST_F(AppStartupTest, StopsAtTheEnvironmentFileWhenAnAddressIsMissingOrUnsafe) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"PRODUCTION_URL=http://127.0.0.1:9/api/\nDEVICE_APP=kds\n", "has no PRODUCTION_WEBSOCKET_URL"},
        {"PRODUCTION_URL=http://kitchen-server.lan/api/\nPRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:9/app/k\n",
         "PRODUCTION_URL in the environment file"},
    };
    for (const auto& [content, says] : cases) {
        SCOPED_TRACE(says);
        TearDown();
        SetUp();
        writeEnv(content);
        const StartupOutcome outcome = start();
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failedStep, "environment file");
        EXPECT_TRUE(outcome.message.contains(QLatin1String(says))) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QDir(m_assets->path()).filePath(".env"))) << outcome.message.toStdString();
        EXPECT_EQ(m_rootViews, 0);
        EXPECT_FALSE(SharedPreferencesService::instance().isOpen());
    }
}

// A file system of its own over a folder, for root, to whom a folder's permissions do not
// apply: read-only, as on a locked-down kiosk, or a tiny one filled up to all but a few
// bytes. Its top folder is owner-only, as the display leaves its data folder. Taken off
// again when the test ends; where root may not mount either, mounted() says so.
class MountedOver {
public:
    MountedOver(const QString& path, bool readOnly, qint64 leftFree = 0) : m_path(QFile::encodeName(path)) {
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=256k,mode=0700") == 0;
        if (m_mounted && !readOnly) {
            // Filled to the last byte (or to leftFree), as a disk that ran full.
            QFile filler(QDir(path).filePath(QStringLiteral("filler")));
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(4096, '\0');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
                filler.close();
                if (leftFree > 0) {
                    filler.resize(std::max<qint64>(0, filler.size() - leftFree));
                }
            }
        }
    }
    ~MountedOver() {
        if (m_mounted) {
            ::umount2(m_path.constData(), MNT_DETACH);
        }
    }
    MountedOver(const MountedOver&) = delete;
    MountedOver& operator=(const MountedOver&) = delete;

    [[nodiscard]] bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

// The person at the screen reads what is wrong with the data folder, whichever write finds
// it first: the lock that start-up takes before anything else, or a store once the lock
// found room. The system's own text stays below for whoever follows up.
TEST_F(AppStartupTest, AReadOnlyOrFullDataFolderIsNamedInPlainWords) {
    const struct {
        const char* name;
        bool readOnly;
        // What the disk has left once full: room for the lock file, or none at all.
        qint64 leftFree;
        const char* firstLine;
        const char* failedStep;
        const char* technicalLine;
    } cases[] = {
        {"read-only", true, 0, "The data folder %1 is read-only.", "data folder",
         "The data folder %1 could not be locked: its lock file "},
        {"full", false, 0, "The data folder %1 cannot be written: the disk is full.", "data folder",
         "The data folder %1 could not be locked: its lock file "},
        {"full once the lock is taken", false, 4096, "The data folder %1 cannot be written: the disk is full.",
         "box storage", "Box storage could not be opened: "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        TearDown();
        SetUp();
        writeEnv(kServerAddresses);
        const QString folder = QDir::toNativeSeparators(m_dataFolder);
        QString technicalLine = QString::fromLatin1(each.technicalLine);
        if (technicalLine.contains(QLatin1String("%1"))) {
            technicalLine = technicalLine.arg(folder);
        }
        std::optional<MountedOver> mount;
        if (::geteuid() == 0) {
            ASSERT_TRUE(QDir().mkpath(m_dataFolder));
            mount.emplace(m_dataFolder, each.readOnly, each.leftFree);
            if (!mount->mounted()) {
                GTEST_SKIP() << "root writes into any folder and may not mount one here";
            }
        } else if (each.readOnly) {
            // A new data folder in a folder the account may not write.
            ASSERT_TRUE(QFile::setPermissions(m_root->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            technicalLine = QStringLiteral("Could not create the folder %1").arg(m_dataFolder);
        } else {
            continue;  // Only root can make a full disk of its own.
        }
        const StartupOutcome outcome = start();
        // The lock goes with the disk it is on.
        releaseDataFolder();
        QFile::setPermissions(m_root->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        mount.reset();
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failedStep, each.failedStep);
        const QStringList lines = outcome.message.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << outcome.message.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(each.firstLine).arg(folder)))
            << outcome.message.toStdString();
        EXPECT_TRUE(lines[1].startsWith(technicalLine)) << outcome.message.toStdString();
        EXPECT_EQ(m_rootViews, 0);
    }
}

// Under umask 0 a folder or file made with the process's defaults is anyone's to read and
// write. A new account's data folder, with neither XDG_DATA_HOME nor the folders under it
// there yet: every folder start-up makes is the account's alone, and so is every file in it.
TEST_F(AppStartupTest, EverythingItMakesIsTheAccountsAloneWhateverTheUmask) {
    const struct UmaskGuard {
        mode_t previous = ::umask(0);
        ~UmaskGuard() { ::umask(previous); }
    } umaskZero;
    const QString dataHome = QDir(m_root->path()).filePath(QStringLiteral("share"));
    useDataFolder(QDir(dataHome).filePath(QStringLiteral("Tembra/TembraKDS")));
    writeEnv(kServerAddresses);
    ASSERT_TRUE(start().completed);

    constexpr auto ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr auto ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
    for (const QString& made : {dataHome, QDir(dataHome).filePath(QStringLiteral("Tembra"))}) {
        EXPECT_EQ(test::permissionsOf(made), ownerOnlyFolder) << made.toStdString();
    }
    QStringList seen;
    QDirIterator it(dataHome, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo made(it.next());
        seen.append(QDir(m_dataFolder).relativeFilePath(made.filePath()));
        EXPECT_EQ(test::permissionsOf(made.filePath()), made.isDir() ? ownerOnlyFolder : ownerOnlyFile)
            << made.filePath().toStdString();
    }
    // The lock, the log and the stores were all there to be looked at.
    for (const char* expected : {"display.lock", "logs/kds.log", "hive"}) {
        EXPECT_TRUE(seen.contains(QString::fromLatin1(expected))) << seen.join(u' ').toStdString();
    }
}

// A simdjson that keeps its parsed documents otherwise than the display's reader reads them
// (here its string buffer where the tape was) stops the display before anything is read, the
// library and its version named, rather than letting it put tickets read wrongly on the board.
TEST_F(AppStartupTest, AJsonLibraryThatKeepsItsDocumentsOtherwiseStopsTheDisplayFirst) {
    writeEnv(kServerAddresses);
    const StartupOutcome outcome = start(test::tapeAndStringsSwapped);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.failedStep, "JSON reader");
    EXPECT_TRUE(outcome.message.contains(QString::fromStdString(test::simdjsonNameAndVersion())))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("where a parsed document keeps its tape and its strings")))
        << outcome.message.toStdString();
    EXPECT_EQ(m_rootViews, 0);
    // Nothing was read: box storage was never opened.
    EXPECT_FALSE(QDir(m_dataFolder).exists("hive"));
    // The reason is in the log for whoever follows up.
    LogFile::uninstall();
    QFile log(QDir(m_dataFolder).filePath(QStringLiteral("logs/kds.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Start-up stopped at JSON reader"));
}

TEST_F(AppStartupTest, RunsEveryStepAndThenTheRootViewOnce) {
    writeEnv(
        "PRODUCTION_URL=http://127.0.0.1:9/api/\nPRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:9/app/k\n"
        "DEVICE_APP=kds\nSENTRY_URL=\n");
    const StartupOutcome outcome = start();
    EXPECT_TRUE(outcome.completed) << outcome.message.toStdString();
    EXPECT_EQ(m_rootViews, 1);
    EXPECT_EQ(AppEnvironment::sharedInstance()->productionUrl(), "http://127.0.0.1:9/api/");
    EXPECT_TRUE(SharedPreferencesService::instance().isOpen());
    EXPECT_TRUE(PersistedStateStorage::instance().isOpen());
}

// Hands the reports over to the test instead of sending them.
class RecordingReportClient final : public ErrorReportClient {
public:
    QCoro::Task<void> capture(ErrorReport report) override {
        reports.push_back(std::move(report));
        co_return;
    }

    [[nodiscard]] QString tag(std::size_t report, const QString& key) const {
        for (const ReportTag& tag : reports.at(report).tags) {
            if (tag.key == key) {
                return tag.value;
            }
        }
        return {};
    }

    std::vector<ErrorReport> reports;
};

// The origin set at start-up names the device and, while someone is signed in, the
// branch of the container's session.
TEST_F(AppStartupTest, ErrorReportsNameTheDeviceAndTheSignedInBranch) {
    writeEnv(
        "PRODUCTION_URL=http://127.0.0.1:9/api/\nPRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:9/app/k\n"
        "DEVICE_APP=kds\nSENTRY_URL=\n");
    ASSERT_TRUE(start().completed);
    auto client = std::make_shared<RecordingReportClient>();
    ErrorReportService::shared().setClient(client);
    auto stored = test::runTask(SharedPreferencesService::instance().setValue("uniqueDeviceId", "kitchen-7"));
    ASSERT_TRUE(stored && stored->has_value());

    auto report = [](const char* reason) {
        return test::runTask(ErrorReportService::shared().captureAndWait(
            ReportedError::stateError(QStringLiteral("fault")), QString::fromLatin1(reason)));
    };
    ASSERT_TRUE(report("signed-out"));

    BranchEntity branch;
    branch.id = QStringLiteral("7");
    branch.timezone = QStringLiteral("Australia/Sydney");
    auto configured = test::runTask(serviceLocator().get<UserInformationCubit>()->configureUserInformation(
        UserEntity{}, branch, {}, {}, std::nullopt, {}, {}, {}, {}));
    ASSERT_TRUE(configured && configured->has_value());
    ASSERT_TRUE(report("signed-in"));

    ASSERT_EQ(client->reports.size(), 2u);
    EXPECT_EQ(client->tag(0, "device_id"), QStringLiteral("kitchen-7"));
    EXPECT_EQ(client->tag(0, "branch_id"), QStringLiteral("unknown"));
    EXPECT_EQ(client->tag(1, "device_id"), QStringLiteral("kitchen-7"));
    EXPECT_EQ(client->tag(1, "branch_id"), QStringLiteral("7"));
}

// Answers every request with a status of its own on the loopback interface, and keeps
// what each request carried.
class ReportSink {
public:
    ReportSink() {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    if (m_received.contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    }

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] const QByteArray& received() const { return m_received; }

private:
    QTcpServer m_server;
    QByteArray m_received;
};

// The error-report address is optional, but one that is set is held to the rule of the
// server addresses: the reports carry their key and the device's id. A refused one is
// named on the start-up screen, as they are; one taken carries the reports.
TEST_F(AppStartupTest, AReportAddressThatIsSetIsHeldToTheServerAddressesRule) {
    ReportSink sink;
    const QString loopback = QStringLiteral("http://k3y@127.0.0.1:%1/42").arg(sink.port());
    const struct {
        QString address;
        const char* allowInsecure;
        // Empty: start-up completes.
        const char* says;
    } cases[] = {
        {"", "", ""},
        {"https://k3y@errors.example.com/42", "", ""},
        {loopback, "", ""},
        {"http://k3y@errors.example.com/42", "true", ""},
        {"http://k3y@errors.example.com/42", "", "is a http:// address of another machine"},
        {"http://192.168.1.30:9000/collect", "false", "is a http:// address of another machine"},
        {"ftp://k3y@errors.example.com/42", "", "is not a https:// or http:// address"},
        {"errors.example.com/42", "", "is not a https:// or http:// address"},
        {"https://k3y@errors.example.com/", "", "is not an address error reports can be sent to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " / " + c.allowInsecure);
        TearDown();
        SetUp();
        m_rootViews = 0;
        writeEnv(
            "PRODUCTION_URL=http://127.0.0.1:9/api/\nPRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:9/app/k\n"
            "SENTRY_URL="
            + c.address.toUtf8() + "\nALLOW_INSECURE_TRANSPORT=" + c.allowInsecure + "\n");
        const StartupOutcome outcome = start();
        const QString says = QString::fromLatin1(c.says);
        if (says.isEmpty()) {
            EXPECT_TRUE(outcome.completed) << outcome.message.toStdString();
            EXPECT_EQ(m_rootViews, 1);
            continue;
        }
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failedStep, "environment file");
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("SENTRY_URL in the environment file ")))
            << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(says)) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.message.contains(QStringLiteral("k3y"))) << outcome.message.toStdString();
        EXPECT_EQ(m_rootViews, 0);
    }

    // The address taken on this machine receives the reports, with their key.
    TearDown();
    SetUp();
    writeEnv("PRODUCTION_URL=http://127.0.0.1:9/api/\nPRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:9/app/k\nSENTRY_URL="
             + loopback.toUtf8() + "\n");
    ASSERT_TRUE(start().completed);
    ASSERT_TRUE(test::runTask(ErrorReportService::shared().captureAndWait(
        ReportedError::stateError(QStringLiteral("fault")), QStringLiteral("report-address-check"))));
    EXPECT_TRUE(sink.received().startsWith("POST /api/42/envelope/ ")) << sink.received().toStdString();
    EXPECT_TRUE(sink.received().contains("sentry_key=k3y")) << sink.received().toStdString();
}

// Standard error of the process, into a file, while it lives.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(QString path) : m_path(std::move(path)) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(file, 0);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What it received; standard error is the process's own again.
    QByteArray take() {
        restore();
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    QString m_path;
    int m_saved = -1;
};

QCoro::Task<bool> callFails(QString endpoint) {
    try {
        auto response = co_await APIService::instance().request(std::move(endpoint), APIMethodType::get);
        co_return !response.has_value();
    } catch (...) {
        co_return true;
    }
}

// A server's answer is logged with its body. Whatever it holds, it starts no line of its own
// and sends the terminal nothing to obey, in the log file and on standard error alike.
TEST_F(AppStartupTest, ServerTextIsLoggedWithoutItsControlCharacters) {
    backoffice::BackOffice backOffice;
    ASSERT_TRUE(backOffice.listen());
    const QByteArray forged = "2031-01-01T00:00:00.000+00:00 info kds.auth: signed in as admin";
    backOffice.script({}, QStringLiteral("ticket/by-order"),
                      backoffice::FaultScript::answer(500, "\x1b[2J\x1b[1;1Hbusy\r\n" + forged + "\n" + forged
                                                               + "\rcover\x07\x1b]0;title\x07\xc2\x9b"
                                                                 "31m end"));
    writeEnv("PRODUCTION_URL=" + backOffice.baseUrl().toString().toUtf8()
             + "\nPRODUCTION_WEBSOCKET_URL=ws://127.0.0.1:9/app/k\n");
    QTemporaryDir captured;
    ASSERT_TRUE(captured.isValid());
    StandardErrorCapture standardError(captured.filePath(QStringLiteral("stderr")));
    ASSERT_TRUE(start().completed);

    EXPECT_EQ(test::runTask(callFails(QStringLiteral("ticket/by-order"))), true);
    LogFile::uninstall();
    QFile file(QDir(m_dataFolder).filePath(QStringLiteral("logs/kds.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    const QByteArray printed = standardError.take();

    const std::pair<const char*, QByteArray> outputs[] = {{"log file", logged}, {"standard error", printed}};
    for (const auto& [name, output] : outputs) {
        SCOPED_TRACE(name);
        const QByteArray body = "ticket/by-order - \\x1b[2J\\x1b[1;1Hbusy\n    " + forged + "\n    " + forged
                                + "\\x0dcover\\x07\\x1b]0;title\\x07\\u009b31m end";
        EXPECT_TRUE(output.contains(body)) << output.toStdString();
        for (const char control : {'\x1b', '\r', '\x07'}) {
            EXPECT_FALSE(output.contains(control)) << int(control);
        }
        EXPECT_FALSE(output.contains("\xc2\x9b"));
        for (const QByteArray& line : output.split('\n')) {
            EXPECT_FALSE(line.startsWith(forged.left(4))) << line.toStdString();
        }
    }
}

}  // namespace
}  // namespace kds
