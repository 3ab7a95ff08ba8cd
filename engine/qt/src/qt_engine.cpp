/*
 * Reaches the Qt objects behind the neutral engine interfaces by checked downcast, so a null or
 * non-Qt argument gives null or an empty string.
 */
#include "kds/engine/qt_engine.h"

#include "qt_engine_impl.h"
#include "qt_view_controller.h"

#include <QQuickView>

namespace kds::engine::qt {

QQuickView* quickView(Engine* engine) {
    auto* qtEngine = dynamic_cast<qtimpl::QtEngine*>(engine);
    return qtEngine ? qtEngine->view() : nullptr;
}

QQuickView* quickView(View* view) {
    auto* qtView = dynamic_cast<qtimpl::QtView*>(view);
    return qtView ? qtView->window() : nullptr;
}

// Null too once the engine has released its view; the view owns the QML engine, so don't keep the
// pointer beyond it.
QQmlEngine* qmlEngine(Engine* engine) {
    QQuickView* view = quickView(engine);
    return view ? view->engine() : nullptr;
}

QString assetsPath(Engine* engine) {
    auto* qtEngine = dynamic_cast<qtimpl::QtEngine*>(engine);
    return qtEngine ? qtEngine->assetsPath() : QString();
}

}  // namespace kds::engine::qt
