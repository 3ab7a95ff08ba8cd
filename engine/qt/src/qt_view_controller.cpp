#include "qt_view_controller.h"

#include "app_module.h"
#include "engine_log.h"
#include "foreign_parent.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QUrl>

#include <cmath>
#include <string>
#include <system_error>

Q_LOGGING_CATEGORY(lcEngine, "kds.engine")

namespace kds::engine {

namespace {

std::string programName() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.filename().empty())
        return "kds";
    return self.filename().string();
}

// The application object, made on first use when the process has none (a test
// may bring its own). Only the program name goes to Qt: the host's arguments are
// the application's, handed to its entry point untouched.
QGuiApplication* ensureApplication() {
    if (auto* existing = QCoreApplication::instance()) {
        auto* gui = qobject_cast<QGuiApplication*>(existing);
        if (!gui)
            qCCritical(lcEngine) << "the process already has a non-GUI application object; no view can be made";
        return gui;
    }
    // QGuiApplication keeps references to these for its whole life.
    static std::string name = programName();
    static char* argv[] = {name.data(), nullptr};
    static int argc = 1;
    // Never deleted: the module (which is never unloaded either) keeps Qt objects
    // in its process-wide statics, destroyed at exit; they must find the application
    // still there rather than one already torn down.
    return new QGuiApplication(argc, argv);
}

std::unique_ptr<QQuickView> makeView(int width, int height, const QString& assetsPath) {
    // The view owns its QML engine.
    auto view = std::make_unique<QQuickView>();
    QQmlEngine* qml = view->engine();
    if (!qml || !view->contentItem()) {
        qCCritical(lcEngine) << "the QML view could not be created";
        return nullptr;
    }
    // qt_add_qml_module (Qt 6.4) puts a module's QML and qmldir under qrc:/<URI>/.
    qml->addImportPath(QStringLiteral("qrc:/"));
    qml->setBaseUrl(QUrl::fromLocalFile(assetsPath + QLatin1Char('/')));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(width, height);
    return view;
}

}  // namespace

std::unique_ptr<ViewController> ViewController::create(int width, int height, const EngineProject& project) {
    auto controller = std::make_unique<qtimpl::QtViewController>();
    if (!ensureApplication())
        return controller;

    const AppEntryPoint entry = qtimpl::loadAppModule(project.modulePath());
    if (!entry)
        return controller;

    auto window = makeView(width, height, qtimpl::pathText(project.assetsPath()));
    auto view = window ? std::make_unique<qtimpl::QtView>(std::move(window)) : nullptr;
    if (view && !view->nativeWindow()) {
        qCCritical(lcEngine) << "the view has no native window for the host";
        view.reset();
    }
    auto engine = std::make_unique<qtimpl::QtEngine>(project, view ? view->window() : nullptr);
    // Without a view the application has nowhere to draw: it is not started.
    if (view)
        engine->scheduleEntry(entry);
    controller->adopt(std::move(engine), std::move(view));
    return controller;
}

unsigned dpiForMonitor(NativeMonitor monitor) {
#if defined(_WIN32)
    // The Windows host passes the monitor's HMONITOR.
    return qtimpl::win32::dpiForNativeMonitor(monitor);
#else
    // On this engine a monitor is a QScreen*.
    const auto* screen = static_cast<const QScreen*>(monitor);
    if (!screen)
        return 96;
    return static_cast<unsigned>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
#endif
}

namespace qtimpl {

#if defined(_WIN32)
QtView::QtView(std::unique_ptr<QQuickView> window) : m_window(std::move(window)) {
    m_container = win32::Container::create(m_window->width(), m_window->height());
    if (!m_container)
        return;
    m_parent = ForeignParent::adopt(*m_window, static_cast<WId>(m_container->handle()));
    if (!m_parent) {
        m_container.reset();
        return;
    }
    m_container->setView(m_window.get());
}

QtView::~QtView() {
    // The container must stop pointing at the view before the view goes.
    if (m_container)
        m_container->setView(nullptr);
}

NativeWindow QtView::nativeWindow() const {
    return m_container ? m_container->handle() : 0;
}
#else
QtView::QtView(std::unique_ptr<QQuickView> window) : m_window(std::move(window)) {}

QtView::~QtView() = default;

NativeWindow QtView::nativeWindow() const {
    return reinterpret_cast<NativeWindow>(static_cast<QWindow*>(m_window.get()));
}
#endif

QtViewController::~QtViewController() {
    // The view first: the application's QML objects go while the services and the
    // messenger they may use still exist. The module stays loaded.
    if (m_engine)
        m_engine->releaseView();
    m_view.reset();
    m_engine.reset();
}

void QtViewController::adopt(std::unique_ptr<QtEngine> engine, std::unique_ptr<QtView> view) {
    m_engine = std::move(engine);
    m_view = std::move(view);
}

void QtViewController::forceRedraw() {
    if (m_view)
        m_view->window()->update();
}

std::optional<std::intptr_t> QtViewController::handleTopLevelWindowProc(NativeWindow, unsigned msg,
                                                                        std::uintptr_t wparam, std::intptr_t) {
    if (!m_engine)
        return std::nullopt;
    // Life-cycle messages are only watched: the host's own handling still runs.
    switch (msg) {
    case message::kSize:
        m_engine->applyLifecycleState(wparam == 1 ? LifecycleState::Hidden : LifecycleState::Resumed);
        return std::nullopt;
    case message::kActivate:
        // The low word says how; the high word only flags a minimised window.
        m_engine->applyLifecycleState((wparam & 0xFFFF) == 0 ? LifecycleState::Inactive : LifecycleState::Resumed);
        return std::nullopt;
    case message::kShowWindow:
        if (wparam == 0)
            m_engine->applyLifecycleState(LifecycleState::Hidden);
        return std::nullopt;
    case message::kClose:
        return m_engine->handleCloseRequest();
    default:
        return std::nullopt;
    }
}

void QtViewController::setTopLevelMessagePoster(MessagePoster poster) {
    if (m_engine)
        m_engine->setTopLevelMessagePoster(std::move(poster));
}

}  // namespace qtimpl
}  // namespace kds::engine
