// The smallest application module: it starts and puts an empty root item into the view.

#include "kds/engine/app_entry.h"
#include "kds/engine/qt_engine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

KDS_APP_EXPORT int kdsAppMain(kds::engine::Engine* engine, int, const char* const*) {
    QQuickView* view = kds::engine::qt::quickView(engine);
    auto* component = new QQmlComponent(view->engine(), view);
    component->setData("import QtQuick\nItem {}", QUrl());
    view->setContent(QUrl(), component, component->create());
    return 0;
}
