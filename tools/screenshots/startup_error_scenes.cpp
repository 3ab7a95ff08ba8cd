// The start-up error screen, shown instead of the root view when start-up stops: on a kitchen
// PC whose disk is full, and on one whose data folder is read-only, each with the words
// start-up gives it (the lock of the data folder is the first write to find either).

#include "screenshot_scene.h"

#include "app_startup.h"

#include "core/services/sqlite_database.h"

#include <QUrl>

namespace {

using kds::StorageProblem;
using kds::screenshots::SceneContext;

// Where the display keeps its data for the account "kitchen" on Linux.
const QString kDataFolder = QStringLiteral("/home/kitchen/.local/share/Tembra/TembraKDS");

void showStartupError(SceneContext& scene, StorageProblem problem) {
    scene.load(QUrl(QStringLiteral("qrc:/Kds/App/StartupError.qml")),
               {{QStringLiteral("message"), kds::describeDataFolderLockFailure(kDataFolder, problem)}});
    scene.settle();
}

QCoro::Task<void> diskFull(SceneContext& scene) {
    showStartupError(scene, StorageProblem::diskFull);
    co_return;
}

QCoro::Task<void> readOnly(SceneContext& scene) {
    showStartupError(scene, StorageProblem::readOnly);
    co_return;
}

}  // namespace

KDS_SCREENSHOT_SCENE("startup-disk-full", "the start-up error screen on a full disk", diskFull);
KDS_SCREENSHOT_SCENE("startup-read-only", "the start-up error screen on a read-only data folder", readOnly);
