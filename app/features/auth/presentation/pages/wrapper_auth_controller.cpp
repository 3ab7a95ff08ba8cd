#include "features/auth/presentation/pages/wrapper_auth_controller.h"

#include "shared/presentation/bloc/user_information_cubit.h"

#include <QMetaObject>
#include <QQmlEngine>

namespace kds {

WrapperAuthController::WrapperAuthController(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    m_deps.userInformation->getUserData();
    follow(m_deps.userInformation->isSignedIn());
    m_session = m_deps.userInformation->listen(
        [this](const UserInformationState& state) { followLater(definedSession(state) != nullptr); });
}

WrapperAuthController::~WrapperAuthController() = default;

void WrapperAuthController::followLater(bool signedIn) {
    QMetaObject::invokeMethod(
        this,
        [this, signedIn] {
            if (!m_deps.isOnStack || m_deps.isOnStack(this)) {
                follow(signedIn);
            }
        },
        Qt::QueuedConnection);
}

void WrapperAuthController::follow(bool signedIn) {
    // A board ends its session itself: its top bar replaces every page and dialog with the
    // login page, after the expired-session dialog's "Ok" when the refresh token was
    // refused. Swapped here, the login page would stand under that dialog and under what
    // else was open over the board.
    if (!signedIn && m_content.name == QLatin1StringView("dashboard")) {
        return;
    }
    const std::function<PageRoute()>& make = signedIn ? m_deps.makeDashboardPage : m_deps.makeLoginPage;
    const QString wanted = signedIn ? QStringLiteral("dashboard") : QStringLiteral("login");
    if (m_content.presenter && m_content.name == wanted) {
        return;
    }
    PageRoute previous = std::exchange(m_content, make ? make() : PageRoute{});
    m_content.name = wanted;
    if (m_content.presenter) {
        QQmlEngine::setObjectOwnership(m_content.presenter.get(), QQmlEngine::CppOwnership);
    }
    Q_EMIT pageChanged();
    // The page that was shown may be the one acting right now (the login page on the
    // session it just set up); it goes once the view has let go of it.
    QMetaObject::invokeMethod(
        this, [previous = std::move(previous)] { Q_UNUSED(previous) }, Qt::QueuedConnection);
}

}  // namespace kds
