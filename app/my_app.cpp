/*
 * Puts the root view into a window and ties its services to the view's lifetime. showIn() creates
 * the object, loads the QML with it and calls start() only once the QML is ready. start() sets up
 * the locale, the watchers and the home page; the destructor ends the watching, guided by
 * m_started and m_lifecycleToken.
 */
#include "my_app.h"

#include "core/services/app_info_constants.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/navigation_service.h"
#include "core/state/detached.h"
#include "core/widgets/dialog_service.h"
#include "injections/service_locator.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QQuickView>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcApp, "kds.app")
}

// m_routes must stay declared after m_pages and m_providers: members are built in declaration
// order and its context uses both.
MyApp::MyApp(engine::Engine* engine, std::function<void()> onResumed, QObject* parent)
    : QObject(parent),
      m_engine(engine),
      m_onResumed(std::move(onResumed)),
      m_providers(serviceLocator()),
      m_pages(NavigationService::instance()),
      m_routes(AppRoutes::Context{m_pages, DialogService::shared(), m_providers, serviceLocator(),
                                  InternetConnectionStatusService::instance().internet()}) {}

MyApp::~MyApp() {
    // Clears the navigator only while it is still this stack, so one set later by another root
    // view stays.
    if (NavigationService::instance().context() == &m_pages) {
        NavigationService::instance().setNavigator(nullptr);
    }
    if (!m_started) {
        return;
    }
    InternetConnectionStatusService::instance().stopListenConnectionStatus();
    // The token stays -1 without an engine. The listener captures this, so it must be removed
    // before the object is gone.
    if (m_engine != nullptr && m_lifecycleToken >= 0) {
        m_engine->removeLifecycleListener(m_lifecycleToken);
    }
}

MyApp* MyApp::showIn(QQuickView& view, engine::Engine* engine, std::function<void()> onResumed) {
    // Lives as long as the window.
    auto* app = new MyApp(engine, std::move(onResumed), &view);
    // Initial properties are applied as the root object is created, so they must be set before the
    // source.
    view.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue<QObject*>(app)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Kds/App/MyApp.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError& error : view.errors()) {
            qCCritical(lcApp).noquote() << error.toString();
        }
        delete app;
        return nullptr;
    }
    app->start();
    return app;
}

QString MyApp::title() const {
    return AppInfoConstants::title();
}

void MyApp::start() {
    // A second run would add another listener and overwrite the first one's token, leaving that
    // one registered.
    if (m_started) {
        return;
    }
    m_started = true;
    // Only English is supported: every text, number and date in en_US.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    handleNetwork();
    NavigationService::instance().setNavigator(&m_pages);
    m_pages.push(m_routes.wrapperAuth());
}

void MyApp::handleNetwork() {
    // Not awaited: the root view is built before the first connectivity check, and the
    // flags start true.
    runDetached(InternetConnectionStatusService::instance().startListenConnectionStatus(),
                QStringLiteral("Connectivity watching"));
    if (m_engine != nullptr) {
        m_lifecycleToken =
            m_engine->addLifecycleListener([this](engine::LifecycleState state) { lifecycleChanged(state); });
    }
}

void MyApp::lifecycleChanged(engine::LifecycleState state) {
    // Hiding and pausing change nothing here.
    if (state != engine::LifecycleState::Resumed || !m_onResumed) {
        return;
    }
    // A std::exception ends here as a warning instead of reaching the engine that called the
    // listener.
    try {
        m_onResumed();
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "Resume handling failed:" << e.what();
    }
}

}  // namespace kds
