#pragma once

// Makes the view kit reachable from QML as the module Kds.Widgets 1.0:
//
//     import Kds.Widgets
//
// The module's QML components (this folder's *.qml, one per file) come from its qmldir,
// its C++ types from widgets_qml_types.h; the engine registers both when QML first imports
// the module.
//
// installWidgets() is what start-up calls for its engine: it registers the theme
// (registerThemeTypes), serves the SVG icons of the assets folder to the engine
// (image://kds-icons) and puts the keyboard's route observer on the root navigator (once).

class QQmlEngine;
class QString;

namespace kds {

// assetsRoot: the folder holding "assets/" (the staged data/app_assets).
void installWidgets(QQmlEngine* engine, const QString& assetsRoot);

}  // namespace kds
