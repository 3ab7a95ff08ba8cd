// kds-launch: the Linux host of the display. It starts the engine on the project,
// registers the plugins, serves the "brasslane/window" channel and shows the
// engine's view once it has its first frame, like the Windows host; it can also run
// headless, save a screenshot and quit on its own. For demos and measurements it can
// report when named items are first drawn, sign in by itself and report how long its UI
// thread was kept (scene_watch.h, demo_sign_in.h, ui_gap_report.h).
//
// It opens full screen on the screen's geometry (--windowed: a window of 1280x720, or the
// screen's free area when that is smaller); under the offscreen platform, whose screen
// is a stand-in, it keeps the window of 1280x720 that headless runs are measured with.
//
// Exit codes: 0 the window closed or the timed exit came, or --help; 1 the engine or its
// view did not start (no window is ever shown); 2 bad command line; 3 a screenshot was
// asked for and could not be written (by --screenshot or --watch); 4 the demo sign-in
// (--sign-in-from) was refused.

#include "demo_sign_in.h"
#include "launch_options.h"
#include "launcher_window.h"
#include "plugin_registrant.h"
#include "scene_watch.h"
#include "ui_gap_report.h"
#include "window_channel.h"

#include "kds/engine/engine_project.h"
#include "kds/engine/method_channel.h"
#include "kds/engine/qt_engine.h"
#include "kds/engine/view_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQuickView>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitEngineFailed = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitScreenshotFailed = 3;
constexpr int kExitSignInFailed = 4;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr QPoint kOrigin{10, 10};

void preferSoftwareRenderingWhenOffscreen() {
    // The offscreen platform has no GPU context to give Qt Quick.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen") && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// Blocks of 256 KiB and more (fetch bodies, the JSON parser's buffers, a saved board's
// text) are mapped on their own and given back when freed. glibc raises that threshold
// after the first large block is freed, up to 32 MB, and the later ones then stay resident
// in the heap after they are freed: with a board of a few thousand tickets some 25 MB, and a
// higher peak. A MALLOC_MMAP_THRESHOLD_ of the environment still decides.
void keepLargeBlocksOutOfTheHeap() {
    constexpr int kLargeBlockBytes = 256 * 1024;
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

bool saveScreenshot(QQuickView* view, const std::filesystem::path& file) {
    const QString path = QFileInfo(QFile::decodeName(file.c_str())).absoluteFilePath();
    const QImage image = view->grabWindow();
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "kds-launch: could not write the screenshot %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    keepLargeBlocksOutOfTheHeap();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    auto parsed = kds::host::parseLaunchOptions(arguments);
    if (!parsed) {
        std::fprintf(stderr, "kds-launch: %s\n%s", parsed.error().c_str(), kds::host::launchUsage());
        return kExitBadArguments;
    }
    const kds::host::LaunchOptions options = std::move(*parsed);
    if (options.help) {
        std::fputs(kds::host::launchUsage(), stdout);
        return 0;
    }
    std::optional<kds::host::DemoAccount> demoAccount;
    if (options.signInFrom) {
        auto account = kds::host::readDemoAccount(*options.signInFrom);
        if (!account) {
            std::fprintf(stderr, "kds-launch: %s\n", account.error().c_str());
            return kExitBadArguments;
        }
        demoAccount = std::move(*account);
    }

    preferSoftwareRenderingWhenOffscreen();

    kds::engine::EngineProject project(options.projectDir);
    project.setEntrypointArguments(options.entrypointArguments);

    auto controller = kds::engine::ViewController::create(kWidth, kHeight, project);
    kds::engine::Engine* engine = controller->engine();
    QQuickView* view = controller->view() ? kds::engine::qt::quickView(controller->view()) : nullptr;
    if (!engine || !view) {
        std::fprintf(stderr, "kds-launch: the engine could not start on %s (see the log above)\n",
                     project.dataPath().c_str());
        return kExitEngineFailed;
    }
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The launcher decides when it ends: when its window has closed, or on time.
    app->setQuitOnLastWindowClosed(false);

    // Before the next event-loop turn, on which the engine starts the application.
    kds::host::registerPlugins(engine);

    auto window = std::make_unique<kds::host::LauncherWindow>(
        *controller, view, QStringLiteral(KDS_APP_TITLE " " KDS_VERSION_SHORT), kOrigin);
    // The offscreen platform's screen is a stand-in of its own size: headless runs keep the
    // window demos, screenshots and benchmarks are made with.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window->fitToScreen();
        if (!options.windowed)
            window->applyFullscreen(true);
    }
    auto channel = std::make_unique<kds::engine::MethodChannel>(engine->messenger(), kds::host::kWindowChannelName);
    channel->setMethodCallHandler([target = window.get()](const kds::engine::MethodCall& call,
                                                          std::unique_ptr<kds::engine::MethodResult> result) {
        kds::host::answerWindowCall(call, std::move(result), *target);
    });
    engine->setNextFrameCallback([target = window.get()] { target->reveal(); });
    controller->setTopLevelMessagePoster(
        [target = window.get()](unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
            target->post(msg, wparam, lparam);
        });
    controller->forceRedraw();

    // The screenshot: with a timed exit it is taken right before quitting, so the
    // application has had its time to draw; otherwise once the shown window has
    // drawn. A screenshot that was asked for and not written is a failure.
    bool screenshotPending = options.screenshot.has_value();
    int screenshotFailure = 0;
    auto takeScreenshot = [&] {
        if (!screenshotPending)
            return;
        screenshotPending = false;
        if (!window->revealed()) {
            std::fprintf(stderr, "kds-launch: no screenshot: the window was never shown\n");
            screenshotFailure = kExitScreenshotFailed;
            return;
        }
        if (!saveScreenshot(view, *options.screenshot))
            screenshotFailure = kExitScreenshotFailed;
    };
    auto finish = [&] {
        takeScreenshot();
        QCoreApplication::exit(screenshotFailure);
    };
    if (!options.exitAfterMs)
        QObject::connect(window.get(), &kds::host::LauncherWindow::firstFrameDrawn, app, takeScreenshot);
    else
        QTimer::singleShot(*options.exitAfterMs, app, finish);
    QObject::connect(window.get(), &kds::host::LauncherWindow::closing, app, takeScreenshot);
    QObject::connect(window.get(), &kds::host::LauncherWindow::closed, app, finish);

    std::unique_ptr<kds::host::SceneWatch> watch;
    if (!options.watches.empty()) {
        std::vector<kds::host::WatchedItem> items;
        for (const kds::host::WatchOption& each : options.watches)
            items.push_back({QString::fromStdString(each.objectName), each.screenshot});
        watch = std::make_unique<kds::host::SceneWatch>(view, std::move(items));
        if (options.quitWhenWatched)
            QObject::connect(watch.get(), &kds::host::SceneWatch::allShown, app, finish);
    }
    std::unique_ptr<kds::host::UiGapReport> gaps;
    if (options.reportUiGapsMs)
        gaps = std::make_unique<kds::host::UiGapReport>(*options.reportUiGapsMs);
    std::unique_ptr<kds::host::DemoSignIn> signIn;
    if (demoAccount) {
        signIn = std::make_unique<kds::host::DemoSignIn>(view, std::move(*demoAccount));
        // A headless demo that cannot sign in has nothing more to show.
        QObject::connect(signIn.get(), &kds::host::DemoSignIn::failed, app,
                         [] { QCoreApplication::exit(kExitSignInFailed); });
    }

    int code = app->exec();
    if (code == 0 && watch && watch->failed())
        code = kExitScreenshotFailed;

    signIn.reset();
    gaps.reset();
    watch.reset();
    // The channel goes before the engine whose messenger it is on.
    channel.reset();
    window.reset();
    controller.reset();
    return code;
}
