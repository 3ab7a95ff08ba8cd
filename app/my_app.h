#pragma once

// The root view's logic: what MyApp.qml does not draw. It starts connectivity watching
// when the root view starts and nudges the realtime socket each time the application is
// resumed; it stops watching when the root view ends.

#include "kds/engine/view_controller.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kds {

class MyApp final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    // engine may be null (tests); onResumed runs on every resume.
    MyApp(engine::Engine* engine, std::function<void()> onResumed, QObject* parent = nullptr);
    ~MyApp() override;

    [[nodiscard]] QString title() const;

    // Once, when the root view's state starts.
    void start();
    // Test seam and engine callback: the application's life cycle changed.
    void lifecycleChanged(engine::LifecycleState state);

private:
    void handleNetwork();

    engine::Engine* m_engine;
    std::function<void()> m_onResumed;
    int m_lifecycleToken = -1;
    bool m_started = false;
};

} // namespace kds
