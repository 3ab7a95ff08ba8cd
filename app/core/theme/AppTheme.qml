pragma Singleton
import QtQuick
import Kds.Theme

// AppTheme: the theme as the views read it, one per engine: the metrics and text styles of
// the engine's AppThemeState (app_theme_qml.h) and the scaling rule.
//
// scaleSize(size [, textScale]) and scaleSizeClamped(size, max, min [, textScale]) are
// functions of this file, not of the C++ object, because a binding depends on the
// properties a QML function reads and never on those a C++ method reads: they read the
// view's width and text scale here, so every binding that scales a size follows the window
// (after a fullscreen toggle, for one). textScale is the ambient text scale of the
// caller's subtree (the ticket views pass theirs); without it the theme's applies.
QtObject {
    readonly property real viewWidth: AppThemeState.viewWidth
    readonly property real textScaleFactor: AppThemeState.textScaleFactor
    readonly property real appBarIconSize: AppThemeState.appBarIconSize
    readonly property real touchTarget: AppThemeState.touchTarget
    readonly property font labelSmall: AppThemeState.labelSmall
    readonly property font labelMedium: AppThemeState.labelMedium
    readonly property font labelLarge: AppThemeState.labelLarge
    readonly property font bodySmall: AppThemeState.bodySmall
    readonly property font bodyMedium: AppThemeState.bodyMedium
    readonly property font bodyLarge: AppThemeState.bodyLarge
    readonly property font titleSmall: AppThemeState.titleSmall
    readonly property font titleMedium: AppThemeState.titleMedium
    readonly property color textColor: AppThemeState.textColor
    readonly property color screenBackgroundColor: AppThemeState.screenBackgroundColor
    readonly property color appBarColor: AppThemeState.appBarColor
    readonly property font appBarTitleFont: AppThemeState.appBarTitleFont
    readonly property color appBarTitleColor: AppThemeState.appBarTitleColor
    readonly property color inputLabelColor: AppThemeState.inputLabelColor
    readonly property bool dark: AppThemeState.dark

    function scaleSize(size, textScale) {
        return AppThemeState.scaleSizeAt(AppThemeState.viewWidth,
                                         textScale === undefined ? AppThemeState.textScaleFactor : textScale, size)
    }

    function scaleSizeClamped(size, max, min, textScale) {
        return AppThemeState.scaleSizeClampedAt(AppThemeState.viewWidth,
                                                textScale === undefined ? AppThemeState.textScaleFactor : textScale,
                                                size, max, min)
    }

    // The font bolder, as a highlighted menu entry shows it; a font without a pixel size
    // counts as 14 pixels.
    function menuHighlighted(font, highlighted) {
        return AppThemeState.menuHighlighted(font, highlighted)
    }
}
