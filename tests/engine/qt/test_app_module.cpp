// A stand-in application module for the engine tests.

#include "test_app_record.h"

#include "kds/engine/app_entry.h"
#include "kds/engine/qt_engine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>
#include <memory>

using namespace kds::engine;

KDS_APP_EXPORT int kdsAppMain(Engine* engine, int argc, const char* const* argv) {
    auto record = std::make_shared<testing::TestAppRecord>();
    // Copies the strings, so the record stays valid whatever happens to argv after the return.
    record->arguments.assign(argv, argv + argc);
    // Looked up once, so only services published before the entry point starts count.
    record->hostServiceSeen = engine->services().has(testing::kHostServiceName);
    // Published before any root is created, so that a first-frame callback caused by the root can
    // find the record.
    engine->services().publish(record);

    if (std::ranges::find(record->arguments, std::string(testing::kWithRootArgument)) != record->arguments.end()) {
        QQuickView* view = qt::quickView(engine);
        auto* component = new QQmlComponent(view->engine(), view);
        component->setData("import QtQuick\nRectangle { color: \"teal\" }", QUrl());
        view->setContent(QUrl(), component, component->create());
    }
    return 0;
}
