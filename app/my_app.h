#pragma once

// The root view's logic: what MyApp.qml does not draw. It provides the application's state
// holders to every screen (AppProviders, taken from the container on first read), owns the
// root navigator's page stack with the home page, WrapperAuthPage, at its bottom, and
// makes it the navigator NavigationService holds. It sets the display locale (en_US, so
// every text and date is English), starts connectivity watching when the root view starts
// and nudges the realtime socket each time the application is resumed; it stops watching
// when the root view ends.
//
// MyApp.qml lays the pages out inside the on-screen keyboard's host, with the snack bars
// and dialogs over them. QML reads `title`, `pages` (the PageStack) and `providers`.

#include "app_providers.h"
#include "app_routes.h"
#include "core/widgets/page_stack.h"

#include "kds/engine/view_controller.h"

#include <QObject>
#include <QString>

class QQuickView;

#include <functional>

namespace kds {

class MyApp final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(kds::PageStack* pages READ pages CONSTANT)
    Q_PROPERTY(kds::AppProviders* providers READ providers CONSTANT)

public:
    // engine may be null (tests); onResumed runs on every resume.
    MyApp(engine::Engine* engine, std::function<void()> onResumed, QObject* parent = nullptr);
    ~MyApp() override;

    // Makes the root view in this window: a MyApp owned by the window, MyApp.qml as the
    // window's content, then start(). The QML engine must have the theme and the view
    // kit installed. Returns the root view, or null (logged) when MyApp.qml does not load.
    static MyApp* showIn(QQuickView& view, engine::Engine* engine, std::function<void()> onResumed);

    [[nodiscard]] QString title() const;
    [[nodiscard]] PageStack* pages() { return &m_pages; }
    [[nodiscard]] AppProviders* providers() { return &m_providers; }
    [[nodiscard]] const AppRoutes& routes() const { return m_routes; }

    // Once, when the root view's state starts: the locale, connectivity watching, the
    // life-cycle listener and the home page.
    void start();
    // Test seam and engine callback: the application's life cycle changed.
    void lifecycleChanged(engine::LifecycleState state);

private:
    void handleNetwork();

    engine::Engine* m_engine;
    std::function<void()> m_onResumed;
    int m_lifecycleToken = -1;
    bool m_started = false;
    AppProviders m_providers;
    PageStack m_pages;
    AppRoutes m_routes;
};

}  // namespace kds
