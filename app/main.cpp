// The application module's entry point. The engine calls it once, on the UI thread,
// after the host registered its plugins; the host's arguments are not used.

#include "app_startup.h"
#include "my_app.h"

#include "core/services/engine_services.h"
#include "core/services/fullscreen_service.h"
#include "core/services/log_file.h"
#include "core/services/socket_service.h"
#include "core/state/detached.h"
#include "core/theme/app_theme_qml.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/widget_registration.h"
#include "features/orders/data/datasources/order_remote_data_source_impl.h"
#include "features/orders/presentation/widgets/board_modal_contents.h"

#include "kds/engine/app_entry.h"
#include "kds/engine/qt_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcMain, "kds.main")

void showRootView(kds::engine::Engine* engine, QQuickView* view) {
    // Each resume checks the realtime socket at once: a live one is pinged, one waiting
    // to retry reconnects now; a stopped or unstarted one does nothing.
    kds::MyApp::showIn(*view, engine, [] { kds::SocketService::shared().forceReconnectNow(); });
}

QCoro::Task<void> start(kds::engine::Engine* engine, QQuickView* view) {
    kds::StartupOptions options;
    options.assetsPath = kds::engine::qt::assetsPath(engine);
    options.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Every line also goes to the log file in the data folder from then on, or, when that
    // cannot be written, to standard error alone.
    options.onDataFolderTaken = [folder = options.dataFolder] {
        kds::LogFile::install({.folder = QDir(folder).filePath(QStringLiteral("logs"))});
    };
    options.runRootView = [engine, view] { showRootView(engine, view); };
    const kds::StartupOutcome outcome = co_await kds::runStartup(std::move(options));
    if (!outcome.completed) {
        view->setInitialProperties({{QStringLiteral("message"), outcome.message}});
        view->setSource(QUrl(QStringLiteral("qrc:/Kds/App/StartupError.qml")));
    }
}

}  // namespace

KDS_APP_EXPORT int kdsAppMain(kds::engine::Engine* engine, int /*argc*/, const char* const* /*argv*/) {
    QQuickView* view = kds::engine::qt::quickView(engine);
    if (view == nullptr) {
        qCCritical(lcMain) << "The engine has no view to show the application in";
        return 1;
    }
    // Names the application-support folder the local data lives in.
    QCoreApplication::setOrganizationName(QStringLiteral("Tembra"));
    QCoreApplication::setApplicationName(QStringLiteral("TembraKDS"));
    // Debug lines only when asked for.
    QLoggingCategory::setFilterRules(kds::debugLogRules(qEnvironmentVariable(kds::LogFile::kDebugSetting)));

    kds::EngineServices::install(engine);
    kds::listenForFullscreenShortcut();
    kds::registerThemeTypes();
    kds::AppThemeQml::forEngine(view->engine())->followWindow(view);
    kds::installWidgets(view->engine(), kds::engine::qt::assetsPath(engine));
    kds::ModalUtils::configure({.contents = kds::boardModalContents(kds::tableDialogServicesForApplication())});

    // A board fetched as the display quits still decodes; the exit that follows tears down
    // what the decode reads.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { kds::OrderRemoteDataSourceImpl::waitForDecodes(); });

    kds::runDetached(start(engine, view), QStringLiteral("Start-up"));
    return 0;
}
