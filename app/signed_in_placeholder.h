#pragma once

// SignedInPlaceholder: the page a signed-in session shows until the ticket board exists,
// in the board's place (SignedInPlaceholderPage.qml). It says who is signed in at which
// branch, and it carries the board menu's "Log out", so a device can be signed out and the
// sign-in pages (the offline sign-in among them) used again: "Log out" ends the session
// (UserInformationCubit::logOut, which saves it for offline use first), and once the
// session is signed out the page goes back to the login page, every other page removed,
// with the selected branch cleared. A session that ended because the refresh token was
// refused first says so ("Your session has expired" / "Please login again!").
//
// QML reads title, detail, note, logOutLabel and loggingOut, and calls logOut.

#include "core/state/state_holder.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kds {

class SelectedBranchCubit;
class UserInformationCubit;

class SignedInPlaceholder final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail NOTIFY sessionChanged)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString logOutLabel READ logOutLabel CONSTANT)
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY loggingOutChanged)

public:
    struct Dependencies {
        std::shared_ptr<UserInformationCubit> userInformation;
        std::shared_ptr<SelectedBranchCubit> selectedBranch;
        // Replaces every page with the login page.
        std::function<void()> openLogin;
        // Shows the expired-session dialog; its "Ok" runs the callback.
        std::function<void(std::function<void()>)> showExpiredSession;
    };

    explicit SignedInPlaceholder(Dependencies dependencies, QObject* parent = nullptr);

    [[nodiscard]] static QString title() { return QStringLiteral("Signed in"); }
    // "<user name> at <branch name>".
    [[nodiscard]] QString detail() const;
    [[nodiscard]] static QString note() { return QStringLiteral("The ticket board will be shown here."); }
    [[nodiscard]] static QString logOutLabel() { return QStringLiteral("Log out"); }
    [[nodiscard]] bool loggingOut() const { return m_loggingOut; }

    Q_INVOKABLE void logOut();

Q_SIGNALS:
    void sessionChanged();
    void loggingOutChanged();

private:
    void onSession(const UserInformationState& state);
    void returnToLogin();
    void setLoggingOut(bool on);
    QCoro::Task<void> runLogOut();

    Dependencies m_deps;
    bool m_loggingOut = false;
    Subscription m_session;
};

} // namespace kds
