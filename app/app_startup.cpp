#include "app_startup.h"

#include "core/constants/app_environment.h"
#include "core/constants/dot_env.h"
#include "core/services/app_info_constants.h"
#include "core/services/device_id_service.h"
#include "core/services/error_report_client.h"
#include "core/services/error_report_service.h"
#include "core/services/fullscreen_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/offline_request_queue.h"
#include "core/services/persisted_state_storage.h"
#include "core/services/shared_preferences_service.h"
#include "core/services/sqlite_database.h"
#include "core/theme/font_loader.h"
#include "core/time/app_time.h"
#include "core/time/date_time.h"
#include "core/utils/licence_registry.h"
#include "injections/injection_container.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <optional>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcStartup, "kds.startup")

constexpr auto kDefaultTimeZone = "Australia/Sydney";

// A store that cannot be written is most often a folder or a disk, which the person at the
// screen can do something about: said in plain words, the system's own text below them.
QString describeStorageProblem(StorageProblem problem, const QString& folder, const QString& technical) {
    switch (problem) {
    case StorageProblem::readOnly:
        return QStringLiteral(
                   "The data folder %1 is read-only. The display keeps its session, its settings and "
                   "the changes it still has to send there: make the folder writable for the account "
                   "the display runs as.\n\n%2")
            .arg(folder, technical);
    case StorageProblem::diskFull:
        return QStringLiteral(
                   "The data folder %1 cannot be written: the disk is full. Free some space on it and "
                   "start the display again.\n\n%2")
            .arg(folder, technical);
    case StorageProblem::unknown:
        break;
    }
    return technical;
}

QString describeStorageError(const StorageException& error) {
    if (error.folder().isEmpty()) {
        return error.message();
    }
    return describeStorageProblem(storageProblemAt(error.folder()), error.folder(), error.message());
}

QString lockFilePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("display.lock"));
}

QString describeStartupError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StorageException& e) {
        return describeStorageError(e);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

StartupOutcome failed(const char* step, const QString& message) {
    qCCritical(lcStartup).noquote() << "Start-up stopped at" << step << "-" << message;
    return {false, QString::fromLatin1(step), message};
}

QCoro::Task<void> waitForFonts(const QString& assetsPath) {
    FontLoader loader(assetsPath);
    loader.start();
    if (!loader.isFinished()) {
        co_await qCoro(&loader, &FontLoader::finished);
    }
    // A failed wait still lets the first frame go; the failure is only logged.
    if (const auto& result = loader.result(); result && !result->has_value()) {
        qCWarning(lcStartup).noquote() << "Asset fonts did not all load:" << result->error().message;
    }
}

// Held from the lock step until the process ends (or a test lets it go).
std::unique_ptr<QLockFile>& heldDataFolderLock() {
    static std::unique_ptr<QLockFile> held;
    return held;
}

// Two displays on one data folder would each keep their own queue of changes and session
// over the same files, and one's changes would be lost. The lock file stays open and
// locked while the display runs; one left behind by a display that crashed or lost power
// is found stale and taken over.
std::optional<QString> lockDataFolder(const QString& folder) {
    const QString lockPath = lockFilePath(folder);
    // Already this display's: a root view started again in the same process (the UI
    // tests' restart) is the same display.
    if (const auto& held = heldDataFolderLock(); held && held->fileName() == lockPath) {
        return std::nullopt;
    }
    const QString shown = QDir::toNativeSeparators(folder);
    // This is the first step that makes anything: every folder it makes, the missing
    // parents included, is the account's alone from the start, whatever the umask.
    try {
        createPrivateFolder(folder);
    } catch (const StorageException& error) {
        return describeStorageError(StorageException(error.message(), shown));
    }
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Held for as long as the display runs: only a holder that is gone leaves it stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            return QStringLiteral(
                       "Tembra KDS is already running on this device with the data folder %1. "
                       "Close the other window, then start it again.")
                .arg(shown);
        }
        return describeDataFolderLockFailure(folder, storageProblemAt(shown));
    }
    // QLockFile makes the file with the process's default rights, anyone's under umask 0;
    // it is the account's alone, as every other file in the folder is.
    QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    heldDataFolderLock() = std::move(lock);
    return std::nullopt;
}

// Where the error reports come from: the container's device identifier, and the branch of
// the container's signed-in session, looked up anew for every report.
ErrorReportOrigin containerReportOrigin() {
    return {[] { return serviceLocator().get<DeviceIdService>()->getDeviceId(); },
            []() -> std::optional<QString> {
                const std::optional<BranchEntity> branch = signedInBranchOfContainer();
                return branch ? std::optional<QString>(branch->id) : std::nullopt;
            }};
}

}  // namespace

QString describeDataFolderLockFailure(const QString& folder, StorageProblem problem) {
    // The lock is only the first write to find a read-only or full disk; the person at the
    // screen reads the same plain words as when a store finds it.
    const QString shown = QDir::toNativeSeparators(folder);
    return describeStorageProblem(
        problem, shown,
        QStringLiteral("The data folder %1 could not be locked: its lock file %2 could not be written.")
            .arg(shown, QDir::toNativeSeparators(lockFilePath(folder))));
}

void releaseDataFolder() {
    heldDataFolderLock().reset();
}

QCoro::Task<StartupOutcome> runStartup(StartupOptions options) {
    const QString assetsPath = options.assetsPath;

    // The font licence is read from the assets only when someone asks for the list.
    LicenceRegistry::add({{QStringLiteral("Inter")}, [assetsPath] {
                              auto licence = FontLoader::readLicence(assetsPath);
                              return licence ? *licence : QString();
                          }});

    if (!options.dataFolder.isEmpty()) {
        if (const std::optional<QString> refused = lockDataFolder(options.dataFolder)) {
            co_return failed("data folder", *refused);
        }
    }
    if (options.onDataFolderTaken) {
        options.onDataFolderTaken();
    }

    // Every payload, saved board and queued change is read by a reader that reads simdjson's
    // parsed documents where they lie: a library that keeps them otherwise stops the display
    // here, before anything is read, rather than putting tickets read wrongly on the board.
    if (const std::optional<QString> refused = checkJsonTapeLayout(options.jsonTapeDocument)) {
        co_return failed("JSON reader", *refused);
    }

    try {
        co_await LocalHiveService::instance().initService();
    } catch (...) {
        co_return failed("box storage", describeStartupError(std::current_exception()));
    }

    try {
        InjectionContainer::setupContainer();
    } catch (...) {
        co_return failed("dependency container", describeStartupError(std::current_exception()));
    }

    const QString environmentFile = QDir(assetsPath).filePath(QStringLiteral(".env"));
    auto read = DotEnv::load(environmentFile);
    if (!read) {
        co_return failed("environment file", read.error().message);
    }
    // The addresses are checked now: a missing or malformed one would otherwise show only
    // as every sign-in failing, or a socket reconnecting for ever. A report address is
    // optional, but one that is set and refused is named here too rather than turning
    // reporting off unseen: whoever set it expects the reports to arrive.
    const QString shownFile = QDir::toNativeSeparators(QFileInfo(environmentFile).absoluteFilePath());
    auto environment = AppEnvironment::checked(std::move(*read), shownFile);
    if (!environment) {
        co_return failed("environment file", environment.error());
    }
    const QString reportAddress = environment->value(QString::fromLatin1(AppEnvironment::kSentryUrl)).trimmed();
    if (!reportAddress.isEmpty() && !ErrorReportTarget::fromAddress(reportAddress)) {
        co_return failed("environment file",
                         QStringLiteral("%1 in the environment file %2 is not an address error reports can be sent "
                                        "to, such as https://KEY@errors.example.com/PROJECT (or empty for none)")
                             .arg(QString::fromLatin1(AppEnvironment::kSentryUrl), shownFile));
    }
    AppEnvironment::sharedInstance()->load(*environment);

    // Cannot fail: an unreadable version becomes the empty text.
    co_await AppInfoConstants::init();

    try {
        co_await SharedPreferencesService::instance().init();
    } catch (...) {
        co_return failed("preferences", describeStartupError(std::current_exception()));
    }

    try {
        co_await PersistedStateStorage::instance().init();
    } catch (...) {
        co_return failed("persisted state", describeStartupError(std::current_exception()));
    }

    try {
        co_await OfflineRequestQueue::shared().init();
    } catch (...) {
        co_return failed("offline request queue", describeStartupError(std::current_exception()));
    }

    // The host may have opened its window full screen by itself (the Linux launcher does):
    // the app menu and the customer display act on the window as it is, so it is asked
    // before the first screen shows.
    co_await FullscreenController::instance().learnFromHost();

    // The first frame waits for the root view, which is set only after the fonts.
    co_await waitForFonts(assetsPath);

    // The zone database comes with the system; branch times fall back to this zone.
    if (!resolveTimeZone(QString::fromLatin1(kDefaultTimeZone))) {
        qCWarning(lcStartup) << "The time-zone database has no" << kDefaultTimeZone
                             << "- branch times will be shown in UTC";
    }

    ErrorReportService::shared().setClient(
        std::make_shared<HttpErrorReportClient>(reportAddress, appScheduler(), appClock()));
    ErrorReportService::shared().setOrigin(containerReportOrigin());

    if (options.runRootView) {
        options.runRootView();
    }
    co_return StartupOutcome{true, {}, {}};
}

}  // namespace kds
