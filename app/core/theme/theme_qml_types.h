#pragma once

// The theme's C++ types as the module Kds.Theme declares them to QML (and to qmllint): the
// classes live in the application's library, which carries no QML module, so each is
// named here as a foreign type of the module. One instance of each per QML engine, owned
// by that engine. The views read AppThemeState through AppTheme (AppTheme.qml).

#include "core/theme/app_color.h"
#include "core/theme/app_theme_qml.h"

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace kds::qml {

struct AppColorType {
    Q_GADGET
    QML_FOREIGN(kds::AppColor)
    QML_NAMED_ELEMENT(AppColor)
    QML_SINGLETON

public:
    static kds::AppColor* create(QQmlEngine*, QJSEngine*) { return new kds::AppColor; }
};

struct AppThemeType {
    Q_GADGET
    QML_FOREIGN(kds::AppThemeQml)
    QML_NAMED_ELEMENT(AppThemeState)
    QML_SINGLETON

public:
    static kds::AppThemeQml* create(QQmlEngine*, QJSEngine*) { return new kds::AppThemeQml; }
};

}  // namespace kds::qml
