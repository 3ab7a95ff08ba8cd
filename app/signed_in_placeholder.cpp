/*
 * Shows the signed-in user until the session ends, then leads back to the login page. Logging out
 * and navigating are separate: the coroutine only waits for the cubit and keeps the busy flag,
 * while the session listener reacts to the signed-out state, whatever caused it.
 */
#include "signed_in_placeholder.h"

#include "core/state/detached.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QPointer>

namespace kds {

SignedInPlaceholder::SignedInPlaceholder(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    m_session = m_deps.userInformation->listen([this](const UserInformationState& state) { onSession(state); });
}

QString SignedInPlaceholder::detail() const
{
    const UserInformationState state = m_deps.userInformation->state();
    const UserInformationDefinedState* session = definedSession(state);
    if (session == nullptr) {
        return {};
    }
    const QString user = session->user.username.value_or(QString());
    // User "ana" at branch "North" gives "ana at North"; without a branch it is just "ana".
    return session->branch ? QStringLiteral("%1 at %2").arg(user, session->branch->name) : user;
}

void SignedInPlaceholder::logOut()
{
    if (m_loggingOut) {
        return;
    }
    runDetached(runLogOut(), QStringLiteral("Log out"));
}

QCoro::Task<void> SignedInPlaceholder::runLogOut()
{
    const QPointer<SignedInPlaceholder> self(this);
    // A copy held by the coroutine, since m_deps goes with the page if that is destroyed during
    // the wait.
    const std::shared_ptr<UserInformationCubit> session = m_deps.userInformation;
    setLoggingOut(true);
    co_await session->logOut();
    // A failed logout leaves the session as it was.
    if (self) {
        setLoggingOut(false);
    }
}

void SignedInPlaceholder::setLoggingOut(bool on)
{
    // Signals only a real change, so QML bindings are not run again for nothing.
    if (m_loggingOut != on) {
        m_loggingOut = on;
        Q_EMIT loggingOutChanged();
    }
}

void SignedInPlaceholder::onSession(const UserInformationState& state)
{
    const auto* signedOut = std::get_if<UserInformationNotDefinedState>(&state);
    if (signedOut == nullptr) {
        Q_EMIT sessionChanged();
        return;
    }
    if (signedOut->isRefreshTokenExpired.value_or(false) && m_deps.showExpiredSession) {
        // The dialog may outlast this page; its callback then does nothing.
        const QPointer<SignedInPlaceholder> self(this);
        m_deps.showExpiredSession([self] {
            if (self) {
                self->returnToLogin();
            }
        });
        // Navigation now waits for the dialog's callback; falling through would open the login
        // page at once.
        return;
    }
    returnToLogin();
}

void SignedInPlaceholder::returnToLogin()
{
    // Without an openLogin callback the branch is still cleared.
    if (m_deps.openLogin) {
        m_deps.openLogin();
    }
    m_deps.selectedBranch->reset();
}

} // namespace kds
