#include "my_app.h"

#include "core/services/app_info_constants.h"
#include "core/services/internet_connection_status_service.h"
#include "core/state/detached.h"

#include <QLoggingCategory>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcApp, "kds.app")
}

MyApp::MyApp(engine::Engine* engine, std::function<void()> onResumed, QObject* parent)
    : QObject(parent), m_engine(engine), m_onResumed(std::move(onResumed))
{
}

MyApp::~MyApp()
{
    if (!m_started) {
        return;
    }
    InternetConnectionStatusService::instance().stopListenConnectionStatus();
    if (m_engine != nullptr && m_lifecycleToken >= 0) {
        m_engine->removeLifecycleListener(m_lifecycleToken);
    }
}

QString MyApp::title() const
{
    return AppInfoConstants::title();
}

void MyApp::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    handleNetwork();
}

void MyApp::handleNetwork()
{
    // Not awaited: the root view is built before the first connectivity check, and the
    // flags start true.
    runDetached(InternetConnectionStatusService::instance().startListenConnectionStatus(),
                QStringLiteral("Connectivity watching"));
    if (m_engine != nullptr) {
        m_lifecycleToken = m_engine->addLifecycleListener([this](engine::LifecycleState state) { lifecycleChanged(state); });
    }
}

void MyApp::lifecycleChanged(engine::LifecycleState state)
{
    // Hiding and pausing change nothing here.
    if (state != engine::LifecycleState::Resumed || !m_onResumed) {
        return;
    }
    try {
        m_onResumed();
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "Resume handling failed:" << e.what();
    }
}

} // namespace kds
