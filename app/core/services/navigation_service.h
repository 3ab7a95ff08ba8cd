#pragma once

// Holds the root navigator, so that services (the HTTP layer on an expired session, the
// app menu) can reach the root view without being handed it. The root view registers its
// navigator object when it is built; until then, and after that object is destroyed,
// context() is null.

#include <QObject>
#include <QPointer>

namespace kds {

class NavigationService {
public:
    NavigationService() = default;

    static NavigationService& instance();

    void setNavigator(QObject* navigator) { m_navigator = navigator; }
    // The root navigator, or null before it exists or once it is gone.
    [[nodiscard]] QObject* context() const { return m_navigator.data(); }

private:
    QPointer<QObject> m_navigator;
};

} // namespace kds
