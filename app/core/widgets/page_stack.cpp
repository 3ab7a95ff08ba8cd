/*
 * Holds the routes in a list and announces each move in a fixed order: the list changes first,
 * then the view is signalled, then the navigation is told. Removed routes are handed to retire(),
 * which keeps their presenters alive until a later turn of the event loop.
 */
#include "core/widgets/page_stack.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcPages, "kds.widgets.pages")

void keepForView(const PageRoute& route) {
    if (route.presenter) {
        // The view reads the presenter; it stays ours.
        QQmlEngine::setObjectOwnership(route.presenter.get(), QQmlEngine::CppOwnership);
    }
}

}  // namespace

PageStack::PageStack(NavigationService& navigation, QObject* parent) : QObject(parent), m_navigation(navigation) {
    m_navigation.setPageLayer(this);
}

PageStack::~PageStack() {
    // The navigation must not keep a pointer to a destroyed layer.
    m_navigation.setPageLayer(nullptr);
}

void PageStack::push(PageRoute route) {
    qCDebug(lcPages).noquote() << "Push" << route.name;
    keepForView(route);
    // Page and presenter are read before the route is moved away. The raw pointer stays valid
    // because the stored route shares ownership.
    const QUrl page = route.page;
    QObject* presenter = route.presenter.get();
    m_routes.append(std::move(route));
    Q_EMIT depthChanged();
    Q_EMIT pushed(page, presenter);
    m_navigation.didPush();
}

void PageStack::replaceAll(PageRoute route) {
    qCDebug(lcPages).noquote() << "Replace every page with" << route.name;
    keepForView(route);
    const QUrl page = route.page;
    QObject* presenter = route.presenter.get();
    // The new list is in place before any signal, so a handler reading depth sees 1, while removed
    // keeps the old presenters alive.
    QList<PageRoute> removed = std::exchange(m_routes, {std::move(route)});
    Q_EMIT depthChanged();
    Q_EMIT replacedAll(page, presenter);
    retire(std::move(removed));
    m_navigation.didReplace();
}

void PageStack::pop() {
    // The last page stays, so popping a stack of one or none changes and signals nothing.
    if (!canPop()) {
        return;
    }
    PageRoute removed = m_routes.takeLast();
    qCDebug(lcPages).noquote() << "Pop" << removed.name;
    Q_EMIT depthChanged();
    Q_EMIT popped();
    retire({std::move(removed)});
    m_navigation.didPop();
}

QStringList PageStack::names() const {
    QStringList names;
    for (const PageRoute& route : m_routes) {
        names.append(route.name);
    }
    return names;
}

QObject* PageStack::topPresenter() const {
    return m_routes.isEmpty() ? nullptr : m_routes.constLast().presenter.get();
}

bool PageStack::holds(const QObject* presenter) const {
    // A null argument never matches, even when a route has no presenter.
    return presenter != nullptr && std::any_of(m_routes.cbegin(), m_routes.cend(), [presenter](const PageRoute& route) {
               return route.presenter.get() == presenter;
           });
}

QVariantList PageStack::pagesForQml() const {
    QVariantList pages;
    for (const PageRoute& route : m_routes) {
        pages.append(QVariantMap{{QStringLiteral("page"), route.page},
                                 {QStringLiteral("presenter"), QVariant::fromValue(route.presenter.get())}});
    }
    return pages;
}

void PageStack::retire(QList<PageRoute> routes) {
    // The view lets go of the removed pages as it hears of the move; the presenters go
    // after that, on a later turn.
    QMetaObject::invokeMethod(
        this, [routes = std::move(routes)] { Q_UNUSED(routes) }, Qt::QueuedConnection);
}

}  // namespace kds
