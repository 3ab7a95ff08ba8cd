#pragma once

namespace kds {

// Makes the theme reachable from QML as the module Kds.Theme 1.0:
//
//     import Kds.Theme
//     Text { font: AppTheme.bodyMedium; color: AppColor.blackTextColor }
//
// AppColor (the palette) and AppTheme (scaling and text styles, over AppThemeState, an
// AppThemeQml) are singletons, one instance per QML engine, owned by that engine. The
// engine would register the module's C++ types (theme_qml_types.h) when QML first imports
// it; start-up asks for them earlier, before it loads any QML, because
// AppThemeQml::forEngine(engine) must find the engine's theme to point it at the window
// with followWindow(). AppTheme itself is a QML file of the module, found through the
// engine's import path "qrc:/". Calling it again does nothing.
void registerThemeTypes();

}  // namespace kds
