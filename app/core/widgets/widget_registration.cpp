#include "core/widgets/widget_registration.h"

#include "core/services/navigation_service.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/connection_banner.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/icon_image_provider.h"
#include "core/widgets/navigator_qml.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/on_screen_keyboard_binding.h"
#include "core/widgets/on_screen_keyboard_route_observer.h"
#include "core/widgets/snack_bar_service.h"
#include "core/widgets/swipe_area.h"
#include "core/widgets/sync_failure_toast.h"
#include "core/widgets/text_form_field_presenter.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace kds {
namespace {

constexpr auto widgetsModule = "Kds.Widgets";

// The service of the process as the singleton of every engine. Each engine asks once; the
// object stays C++'s, so no engine deletes it.
template<class T>
void registerSharedWidgetService(const char* name, T* instance)
{
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    qmlRegisterSingletonType<T>(widgetsModule, 1, 0, name, [instance](QQmlEngine*, QJSEngine*) -> QObject* {
        return instance;
    });
}

} // namespace

void registerWidgetTypes()
{
    // QML types are registered process-wide, and only from the UI thread.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    registerThemeTypes();
    registerSharedWidgetService("OnScreenKeyboard", &OnScreenKeyboard::shared());
    registerSharedWidgetService("DialogService", &DialogService::shared());
    registerSharedWidgetService("SnackBarService", &SnackBarService::shared());
    registerSharedWidgetService("SyncFailureToast", &SyncFailureToast::shared());
    // Made when a view first shows the banner: it follows the socket, the queue and the
    // connectivity services, which start-up has made by then.
    qmlRegisterSingletonType<ConnectionBanner>(widgetsModule, 1, 0, "ConnectionBannerPresenter",
                                               [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                   auto* banner = &ConnectionBanner::shared();
                                                   QQmlEngine::setObjectOwnership(banner, QQmlEngine::CppOwnership);
                                                   return banner;
                                               });
    // Like the services it faces, it lives until the process ends.
    registerSharedWidgetService("Navigator", new NavigatorQml(NavigationService::instance()));
    qmlRegisterType<OnScreenKeyboardBinding>(widgetsModule, 1, 0, "OnScreenKeyboardBinding");
    qmlRegisterType<TextFormFieldPresenter>(widgetsModule, 1, 0, "TextFormFieldPresenter");
    qmlRegisterType<SwipeArea>(widgetsModule, 1, 0, "SwipeArea");
}

void installWidgets(QQmlEngine* engine, const QString& assetsRoot)
{
    registerWidgetTypes();
    static auto* const routeObserver = new OnScreenKeyboardRouteObserver(OnScreenKeyboard::shared());
    NavigationService::instance().addObserver(routeObserver);
    if (engine != nullptr && engine->imageProvider(QString::fromLatin1(IconImageProvider::providerId)) == nullptr) {
        engine->addImageProvider(QString::fromLatin1(IconImageProvider::providerId), new IconImageProvider(assetsRoot));
    }
}

} // namespace kds
