#pragma once

// What a signed-in session shows (SignedInPage.qml): the kitchen board (DashboardPage with
// its DashboardController) under a top bar that, until the board's own top bar with its app
// menu exists, carries the app menu's session side (SessionBar):
//   - who is signed in at which branch;
//   - "Log out", which ends the session (UserInformationCubit::logOut, which saves it for
//     offline use first);
//   - the session listener: once the session is signed out, every page is replaced by the
//     login page and the selected branch is cleared; a session that ended because the
//     refresh token was refused first says so ("Your session has expired" / "Please login
//     again!") and goes on only after "Ok".
//
// SessionBar's QML reads detail, logOutLabel and loggingOut, and calls logOut.

#include "core/state/state_holder.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kds {

class DashboardController;
class SelectedBranchCubit;
class UserInformationCubit;

class SessionBar final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString detail READ detail NOTIFY sessionChanged)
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

    explicit SessionBar(Dependencies dependencies, QObject* parent = nullptr);

    // "<user name> at <branch name>".
    [[nodiscard]] QString detail() const;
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

// The route's presenter: the board's and the bar's, which live and go with the page.
class SignedInPage final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* dashboard READ dashboard CONSTANT)
    Q_PROPERTY(QObject* session READ session CONSTANT)

public:
    SignedInPage(std::unique_ptr<DashboardController> dashboard, std::unique_ptr<SessionBar> session);
    ~SignedInPage() override;

    [[nodiscard]] QObject* dashboard() const;
    [[nodiscard]] QObject* session() const;

private:
    // Declared in this order so that the bar, whose session listener navigates away from
    // the board, goes first.
    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<SessionBar> m_session;
};

} // namespace kds
