// The application module's entry point. The engine calls it once, on the UI thread,
// after the host registered its plugins; the host's arguments are not used.

#include "kds/engine/app_entry.h"
#include "kds/engine/qt_engine.h"

#include <QLoggingCategory>
#include <QQuickView>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcStartup, "kds.startup")
}

KDS_APP_EXPORT int kdsAppMain(kds::engine::Engine* engine, int /*argc*/, const char* const* /*argv*/)
{
    QQuickView* view = kds::engine::qt::quickView(engine);
    if (view == nullptr) {
        qCCritical(lcStartup) << "The engine has no view to show the application in";
        return 1;
    }
    view->setSource(QUrl(QStringLiteral("qrc:/Kds/App/Main.qml")));
    return 0;
}
