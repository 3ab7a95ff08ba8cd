/*
 * Passes pop requests down to two route layers and reports of route changes out to a list of
 * observers. Both directions work on plain pointers, where a null layer counts as having nothing
 * to pop. maybePop() tells no observer itself; they hear of a pop when didPop() is called.
 */
#include "core/services/navigation_service.h"

namespace kds {

NavigationService& NavigationService::instance() {
    static auto* const shared = new NavigationService();
    return *shared;
}

void NavigationService::addObserver(RouteObserver* observer) {
    if (observer != nullptr && !m_observers.contains(observer)) {
        m_observers.append(observer);
    }
}

void NavigationService::removeObserver(RouteObserver* observer) {
    m_observers.removeAll(observer);
}

template <class F>
void NavigationService::notify(F&& call) {
    // An observer may remove itself while being told.
    const QList<RouteObserver*> observers = m_observers;
    // The copy keeps the loop valid when the list changes; an observer added meanwhile is first
    // told of the next change.
    for (RouteObserver* observer : observers) {
        if (m_observers.contains(observer)) {
            call(*observer);
        }
    }
}

void NavigationService::didPush() {
    notify([](RouteObserver& o) { o.didPush(); });
}

void NavigationService::didPop() {
    notify([](RouteObserver& o) { o.didPop(); });
}

void NavigationService::didRemove() {
    notify([](RouteObserver& o) { o.didRemove(); });
}

void NavigationService::didReplace() {
    notify([](RouteObserver& o) { o.didReplace(); });
}

bool NavigationService::canPop() const {
    return (m_dialogs != nullptr && m_dialogs->canPop()) || (m_pages != nullptr && m_pages->canPop());
}

bool NavigationService::maybePop() {
    // Dialogs stand first in the list, so a page is popped only when no dialog can be.
    for (RouteLayer* layer : {m_dialogs, m_pages}) {
        if (layer != nullptr && layer->canPop()) {
            layer->pop();
            return true;
        }
    }
    return false;
}

}  // namespace kds
