/*
 * Connects the theme, the keyboard's route observer and the icon provider at start-up; the
 * provider belongs to one engine, while the observer is shared by the process.
 */
#include "core/widgets/widget_registration.h"

#include "core/services/navigation_service.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/icon_image_provider.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/on_screen_keyboard_route_observer.h"

#include <QQmlEngine>

namespace kds {

void installWidgets(QQmlEngine* engine, const QString& assetsRoot) {
    registerThemeTypes();
    static auto* const routeObserver = new OnScreenKeyboardRouteObserver(OnScreenKeyboard::shared());
    NavigationService::instance().addObserver(routeObserver);
    // A null engine skips only the icons. An engine that already has the provider keeps it, along
    // with its first assetsRoot; a new one becomes the engine's to delete.
    if (engine != nullptr && engine->imageProvider(QString::fromLatin1(IconImageProvider::providerId)) == nullptr) {
        engine->addImageProvider(QString::fromLatin1(IconImageProvider::providerId), new IconImageProvider(assetsRoot));
    }
}

}  // namespace kds
