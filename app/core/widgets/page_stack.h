#pragma once

// The pages of the root navigator, bottom to top, and the moves between them: push a page
// over the others, pop the top one, or replace them all (the move to the board after a
// sign-in, and back to the login page after a sign-out). PageStackView (QML) draws the
// top page; the app moves pages only through here.
//
// A page is a QML component and the presenter it is made with (its `presenter` property);
// the stack owns the presenter while the page is on it. A presenter taken off the stack is
// released on a later turn of the event loop, after the view has let go of its page, so no
// page ever reads a presenter that is gone, and a presenter that is acting when its page
// is removed finishes that act first.
//
// PageStack is the navigation's page layer (NavigationService::setPageLayer) for its
// lifetime and reports every move to the route observers: a push as didPush, a pop as
// didPop, a replacement of the whole stack as didReplace (the on-screen keyboard hides for
// the last two).
//
// QML reads the root view's stack as MyApp's `pages`:
//   depth                 the number of pages
//   pushed(page, presenter), popped(), replacedAll(page, presenter)
//   pagesForQml()         the pages as they stand, bottom first ({page, presenter}), for a
//                         view that starts after the first page was pushed

#include "core/services/navigation_service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <memory>

namespace kds {

struct PageRoute {
    // Names the page for logs and tests ("login", "selectBranch", ...).
    QString name{};
    QUrl page{};
    std::shared_ptr<QObject> presenter{};
};

class PageStack final : public QObject, public RouteLayer {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    // Registers itself as the navigation's page layer for its lifetime.
    explicit PageStack(NavigationService& navigation, QObject* parent = nullptr);
    ~PageStack() override;

    void push(PageRoute route);
    // Removes every page and shows this one alone.
    void replaceAll(PageRoute route);

    // RouteLayer: every page but the first can be popped.
    [[nodiscard]] bool canPop() const override { return m_routes.size() > 1; }
    void pop() override;

    [[nodiscard]] int depth() const { return static_cast<int>(m_routes.size()); }
    // The pages' names, bottom first.
    [[nodiscard]] QStringList names() const;
    // The top page's presenter; null on an empty stack.
    [[nodiscard]] QObject* topPresenter() const;
    // Whether a page on the stack has this presenter.
    [[nodiscard]] bool holds(const QObject* presenter) const;

    Q_INVOKABLE [[nodiscard]] QVariantList pagesForQml() const;

Q_SIGNALS:
    void depthChanged();
    void pushed(const QUrl& page, QObject* presenter);
    void popped();
    void replacedAll(const QUrl& page, QObject* presenter);

private:
    void retire(QList<PageRoute> routes);

    NavigationService& m_navigation;
    QList<PageRoute> m_routes;
};

}  // namespace kds
