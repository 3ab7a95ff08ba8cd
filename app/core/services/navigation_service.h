#pragma once

// Holds the root navigator, so that services (the HTTP layer on an expired session, the
// app menu) can reach the root view without being handed it. The root view registers its
// navigator object when it is built; until then, and after that object is destroyed,
// context() is null.
//
// It is also where routes are watched and popped. Two layers hold routes: the dialogs
// (DialogService) above the page stack. Each registers itself as a RouteLayer and reports
// what happens to its routes (didPush, didPop, ...), which the service passes on to every
// RouteObserver (the on-screen keyboard hides when a route is popped, removed or replaced).
// maybePop() pops the topmost route there is: the top dialog, else the top page.

#include <QList>
#include <QObject>
#include <QPointer>

namespace kds {

// Watches routes; every callback defaults to nothing.
class RouteObserver {
public:
    virtual ~RouteObserver() = default;

    virtual void didPush() {}
    virtual void didPop() {}
    virtual void didRemove() {}
    virtual void didReplace() {}
};

// A stack of routes the navigator can pop from.
class RouteLayer {
public:
    virtual ~RouteLayer() = default;

    [[nodiscard]] virtual bool canPop() const = 0;
    virtual void pop() = 0;
};

class NavigationService {
public:
    NavigationService() = default;

    static NavigationService& instance();

    void setNavigator(QObject* navigator) { m_navigator = navigator; }
    // The root navigator, or null before it exists or once it is gone.
    [[nodiscard]] QObject* context() const { return m_navigator.data(); }

    // Layers and observers are not owned; each removes itself (null) before it goes.
    void setDialogLayer(RouteLayer* layer) { m_dialogs = layer; }
    void setPageLayer(RouteLayer* layer) { m_pages = layer; }
    void addObserver(RouteObserver* observer);
    void removeObserver(RouteObserver* observer);

    // A route was pushed on, popped off, removed from or replaced in a layer.
    void didPush();
    void didPop();
    void didRemove();
    void didReplace();

    // Whether a dialog is open or the page stack holds more than its first page.
    [[nodiscard]] bool canPop() const;
    // Pops the top dialog, else the top page; false when there is nothing to pop.
    bool maybePop();

private:
    template <class F>
    void notify(F&& call);

    QPointer<QObject> m_navigator;
    RouteLayer* m_dialogs = nullptr;
    RouteLayer* m_pages = nullptr;
    QList<RouteObserver*> m_observers;
};

}  // namespace kds
