#pragma once
// The Qt objects behind an engine, for code that knows it runs on the Qt engine:
// the application module builds its screens in the view and its QML engine, and
// the Linux launcher dresses the same view as its top-level window. Every function
// gives null (or an empty text) for an engine or view that is not the Qt engine's.

#include "kds/engine/view_controller.h"

#include <QString>

class QQmlEngine;
class QQuickView;

namespace kds::engine::qt {

// The engine's view: its own QML engine, sized by the host, resizing its root
// object to itself. The module's QML is found under the import path "qrc:/".
[[nodiscard]] QQuickView* quickView(Engine* engine);
[[nodiscard]] QQuickView* quickView(View* view);
[[nodiscard]] QQmlEngine* qmlEngine(Engine* engine);

// The application's assets folder (the project's app_assets), absolute. The QML
// engine's base URL points at it, so relative URLs in QML resolve inside it.
[[nodiscard]] QString assetsPath(Engine* engine);

}  // namespace kds::engine::qt
