#pragma once

// Makes the view kit reachable from QML as the module Kds.Widgets 1.0:
//
//     import Kds.Widgets
//
// The module's QML components (this folder's *.qml, one per file) come from its qmldir;
// the C++ side is registered here at run time, like the theme (theme_registration.h),
// because it lives in the application's static library:
//
//   OnScreenKeyboard         singleton, OnScreenKeyboard::shared()
//   DialogService            singleton, DialogService::shared()
//   SnackBarService          singleton, SnackBarService::shared()
//   SyncFailureToast         singleton, SyncFailureToast::shared()
//   ConnectionBannerPresenter  singleton, ConnectionBanner::shared()
//   Navigator                singleton, pops routes of NavigationService::instance()
//   OnScreenKeyboardBinding  binds a text field to the keyboard
//   TextFormFieldPresenter   the look of TextFormFieldWidget's text and eye
//
// installWidgets() is what start-up calls for its engine: it registers the types (once per
// process), serves the SVG icons of the assets folder to the engine (image://kds-icons) and
// puts the keyboard's route observer on the root navigator (once).

class QQmlEngine;
class QString;

namespace kds {

void registerWidgetTypes();

// assetsRoot: the folder holding "assets/" (the staged data/app_assets).
void installWidgets(QQmlEngine* engine, const QString& assetsRoot);

} // namespace kds
