#pragma once

// The root navigator as the kit's QML sees it (the Navigator singleton of Kds.Widgets):
// popping the topmost route, as DialogCloseButton does when it has no action of its own.

#include "core/services/navigation_service.h"

#include <QObject>

namespace kds {

class NavigatorQml final : public QObject {
    Q_OBJECT

public:
    explicit NavigatorQml(NavigationService& navigation, QObject* parent = nullptr)
        : QObject(parent), m_navigation(navigation) {}

    Q_INVOKABLE [[nodiscard]] bool canPop() const { return m_navigation.canPop(); }
    // Pops the top dialog, else the top page; does nothing (false) when neither can go.
    Q_INVOKABLE bool maybePop() { return m_navigation.maybePop(); }

private:
    NavigationService& m_navigation;
};

}  // namespace kds
