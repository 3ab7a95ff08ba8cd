/*
 * Hides the keyboard it is given whenever a route is popped, removed or replaced, whichever field
 * is served.
 */
#include "core/widgets/on_screen_keyboard_route_observer.h"

#include "core/widgets/on_screen_keyboard.h"

namespace kds {

void OnScreenKeyboardRouteObserver::didPop() {
    m_keyboard.hide();
}

void OnScreenKeyboardRouteObserver::didRemove() {
    m_keyboard.hide();
}

void OnScreenKeyboardRouteObserver::didReplace() {
    m_keyboard.hide();
}

}  // namespace kds
