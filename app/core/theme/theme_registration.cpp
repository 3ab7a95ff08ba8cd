#include "core/theme/theme_registration.h"

#include "core/theme/app_color.h"
#include "core/theme/app_theme_qml.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace kds {
namespace {

constexpr auto themeModule = "Kds.Theme";
int g_appThemeTypeId = -1;

} // namespace

void registerThemeTypes()
{
    // QML types are registered process-wide, and only from the UI thread.
    if (g_appThemeTypeId >= 0) {
        return;
    }
    qmlRegisterSingletonType<AppColor>(themeModule, 1, 0, "AppColor",
                                       [](QQmlEngine*, QJSEngine*) -> QObject* { return new AppColor; });
    g_appThemeTypeId = qmlRegisterSingletonType<AppThemeQml>(
        themeModule, 1, 0, "AppTheme", [](QQmlEngine*, QJSEngine* js) -> QObject* { return new AppThemeQml(js); });
}

int appThemeTypeId()
{
    return g_appThemeTypeId;
}

} // namespace kds
