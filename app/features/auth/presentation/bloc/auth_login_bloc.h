#pragma once

// The sign-in state machine behind the login page and the branch selection page.
//
// It runs the whole road of a sign-in: the first step with user name and password, which
// either signs in at once or asks for a branch; the sign-in at a chosen branch; and, when
// the server cannot be reached (a NetworkFailure, nothing else), the offline sign-in against
// the credential and the sessions saved on this device (OfflineSessionStore). After every
// answer from the server it remembers the offline credential, before it reports success,
// so the password that worked last is the one an offline sign-in accepts.
//
// Plain passwords stay inside this holder and the offline store; what goes to the use cases
// is the encrypted form of PasswordEncryptorUtil. It never touches the session holder or the
// navigation: the pages react to its states.

#include "core/state/bloc.h"
#include "core/usecase/usecase.h"
#include "features/auth/domain/repositories/sign_in_answer.h"
#include "features/auth/domain/usecases/login_params.h"
#include "features/auth/presentation/bloc/auth_login_event.h"
#include "features/auth/presentation/bloc/auth_login_state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace kds {

class OfflineSessionStore;
class PasswordEncryptorUtil;

class AuthLoginBloc final : public Bloc<AuthLoginState> {
    Q_OBJECT
    // True while a sign-in runs; both pages show a progress indicator instead of controls.
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    // The message of AuthLoginError, "" in any other state.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    // The use cases AuthLogin and AuthCheckBranches, as their bases.
    using LoginUsecase = Usecase<LoginDataEntity, LoginParams>;
    using CheckBranchesUsecase = Usecase<SignInAnswer, MultiBranchLoginParams>;

    // Every failure of the server road, an empty branch list and any error on the way.
    static constexpr const char* kGeneralError = "Failed to login to the application";
    static constexpr const char* kOfflineNoCredential =
        "You're offline, and this account hasn't signed in on this device before. Connect to the internet to sign "
        "in.";
    static constexpr const char* kOfflineWrongPassword =
        "Incorrect password. While offline, use the password this account last signed in with on this device.";
    static constexpr const char* kOfflineNoSavedBranch =
        "You're offline, and no branch data is saved on this device for this account. A branch's data is saved when "
        "you log out of it.";
    static constexpr const char* kOfflineNoSavedSession =
        "You're offline, and this branch's data isn't saved on this device. A branch's data is saved when you log "
        "out of it.";

    AuthLoginBloc(std::shared_ptr<LoginUsecase> authLogin, std::shared_ptr<CheckBranchesUsecase> authCheckBranches,
                  std::shared_ptr<OfflineSessionStore> offlineSessions,
                  std::shared_ptr<PasswordEncryptorUtil> encryptor, QObject* parent = nullptr);

    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] QString errorMessage() const;

private:
    using Emit = Emitter<AuthLoginState>;

    QCoro::Task<void> onAuthInitiateLoginWithMultiBranch(const AuthInitiateLoginWithMultiBranchEvent& event, Emit emit);
    QCoro::Task<void> onAuthInitiateLogin(const AuthInitiateLoginEvent& event, Emit emit);
    QCoro::Task<void> onAuthInitiateOfflineLogin(const AuthInitiateOfflineLoginEvent& event, Emit emit);
    QCoro::Task<void> onAuthReset(const AuthResetEvent& event, Emit emit);

    // The offline road after the first step found no server: the user's saved branches.
    // Runs a sign-in attempt; anything it throws ends in the general error.
    QCoro::Task<void> showUnexpectedError(QCoro::Task<void> attempt, Emit emit, const char* what);
    // The password in its stored form; none once the failure is shown.
    QCoro::Task<std::optional<QString>> encryptForSignIn(Emit emit, QString password);
    QCoro::Task<void> checkBranches(Emit emit, QString userName, QString password);
    QCoro::Task<void> logInToBranch(Emit emit, QString userName, QString password, qint64 branchId);
    QCoro::Task<void> logInOffline(Emit emit, QString userName, QString password);
    // The offline road for one branch.
    QCoro::Task<void> openOffline(Emit emit, QString userName, QString password, QString branchId);
    // Loads the saved session of the branch and makes it the current one.
    QCoro::Task<void> resume(Emit emit, QString userName, QString branchId);
    // The message that refuses the password offline; "" when it is accepted.
    QCoro::Task<QString> checkOfflinePassword(QString userName, QString password);
    // Never fails: a credential that cannot be remembered does not stop a sign-in.
    QCoro::Task<void> rememberCredentials(QString userName, QString password);

    std::shared_ptr<LoginUsecase> m_authLogin;
    std::shared_ptr<CheckBranchesUsecase> m_authCheckBranches;
    std::shared_ptr<OfflineSessionStore> m_offlineSessions;
    std::shared_ptr<PasswordEncryptorUtil> m_encryptor;
};

}  // namespace kds
