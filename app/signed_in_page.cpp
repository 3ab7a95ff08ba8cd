/*
 * Turns session states into the bar's text and the way back to login. The listener set up in the
 * constructor sorts them: a signed-out state leads to the login page, directly or through the
 * expired-session dialog, and any other state only refreshes the text. Logging out does no
 * navigation itself; that follows from the state the cubit publishes.
 */
#include "signed_in_page.h"

#include "core/state/detached.h"
#include "features/orders/presentation/pages/dashboard_controller.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QPointer>

namespace kds {

SessionBar::SessionBar(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    m_session = m_deps.userInformation->listen([this](const UserInformationState& state) { onSession(state); });
}

QString SessionBar::detail() const
{
    const UserInformationState state = m_deps.userInformation->state();
    const UserInformationDefinedState* session = definedSession(state);
    if (session == nullptr) {
        return {};
    }
    const QString user = session->user.username.value_or(QString());
    // The two-argument arg fills both places in one pass, so a "%2" inside a user name stays as
    // typed.
    return session->branch ? QStringLiteral("%1 at %2").arg(user, session->branch->name) : user;
}

void SessionBar::logOut()
{
    // The task runs up to its first wait before logOut returns, so the flag is already set when a
    // second click arrives.
    if (m_loggingOut) {
        return;
    }
    runDetached(runLogOut(), QStringLiteral("Log out"));
}

QCoro::Task<void> SessionBar::runLogOut()
{
    // The bar may be destroyed during the wait: the guarded pointer then reads null, and the local
    // share keeps the cubit alive.
    const QPointer<SessionBar> self(this);
    const std::shared_ptr<UserInformationCubit> session = m_deps.userInformation;
    setLoggingOut(true);
    co_await session->logOut();
    // A failed logout leaves the session as it was.
    if (self) {
        setLoggingOut(false);
    }
}

void SessionBar::setLoggingOut(bool on)
{
    if (m_loggingOut != on) {
        m_loggingOut = on;
        Q_EMIT loggingOutChanged();
    }
}

void SessionBar::onSession(const UserInformationState& state)
{
    const auto* signedOut = std::get_if<UserInformationNotDefinedState>(&state);
    if (signedOut == nullptr) {
        Q_EMIT sessionChanged();
        return;
    }
    // An unset flag counts as an ordinary logout.
    if (signedOut->isRefreshTokenExpired.value_or(false) && m_deps.showExpiredSession) {
        const QPointer<SessionBar> self(this);
        m_deps.showExpiredSession([self] {
            if (self) {
                self->returnToLogin();
            }
        });
        return;
    }
    returnToLogin();
}

void SessionBar::returnToLogin()
{
    if (m_deps.openLogin) {
        m_deps.openLogin();
    }
    m_deps.selectedBranch->reset();
}

SignedInPage::SignedInPage(std::unique_ptr<DashboardController> dashboard, std::unique_ptr<SessionBar> session)
    : m_dashboard(std::move(dashboard))
    , m_session(std::move(session))
{
}

// Defined here because the header only forward-declares DashboardController, and unique_ptr needs
// the complete type to delete it.
SignedInPage::~SignedInPage() = default;

QObject* SignedInPage::dashboard() const
{
    return m_dashboard.get();
}

QObject* SignedInPage::session() const
{
    return m_session.get();
}

} // namespace kds
