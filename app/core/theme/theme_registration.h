#pragma once

namespace kds {

// Makes the theme reachable from QML as the module Kds.Theme 1.0:
//
//     import Kds.Theme
//     Text { font: AppTheme.bodyMedium; color: AppColor.blackTextColor }
//
// AppColor (the palette) and AppTheme (AppThemeQml: scaling and text styles) are singletons,
// one instance per QML engine, owned by that engine. They are registered here at run time
// rather than declared with QML_SINGLETON because their classes live in the application's
// static library, which carries no QML module of its own. Start-up calls this once, before
// loading any QML; calling it again does nothing. Then AppThemeQml::forEngine(engine)
// gives the engine's theme, which start-up points at the window with followWindow().
void registerThemeTypes();

// The QML type id of the AppTheme singleton; -1 before registerThemeTypes().
[[nodiscard]] int appThemeTypeId();

} // namespace kds
