#pragma once

// Hides the on-screen keyboard when navigation leaves a screen: a page or dialog popped,
// removed or replaced. Pushing a route leaves the panel up, so a dialog opening over a
// focused field does not hide it by itself. One is installed on the root navigator
// (NavigationService) by installWidgets().

#include "core/services/navigation_service.h"

namespace kds {

class OnScreenKeyboard;

class OnScreenKeyboardRouteObserver final : public RouteObserver {
public:
    explicit OnScreenKeyboardRouteObserver(OnScreenKeyboard& keyboard) : m_keyboard(keyboard) {}

    void didPop() override;
    void didRemove() override;
    void didReplace() override;

private:
    OnScreenKeyboard& m_keyboard;
};

}  // namespace kds
