#include "features/auth/presentation/bloc/auth_login_bloc.h"

#include "core/utils/password_encryptor_util.h"
#include "shared/data/datasources/offline_session_store.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcAuthLogin, "kds.auth.login")

AuthLoginError errorState(const char* message) {
    return AuthLoginError(QString::fromUtf8(message));
}

// Only a server that could not be reached sends the sign-in offline; a refusal never does.
bool isUnanswered(const Failure& failure) {
    return failure.kind == FailureKind::Network;
}

}  // namespace

AuthLoginBloc::AuthLoginBloc(std::shared_ptr<LoginUsecase> authLogin,
                             std::shared_ptr<CheckBranchesUsecase> authCheckBranches,
                             std::shared_ptr<OfflineSessionStore> offlineSessions,
                             std::shared_ptr<PasswordEncryptorUtil> encryptor, QObject* parent)
    : Bloc(AuthLoginInitial{}, parent),
      m_authLogin(std::move(authLogin)),
      m_authCheckBranches(std::move(authCheckBranches)),
      m_offlineSessions(std::move(offlineSessions)),
      m_encryptor(std::move(encryptor)) {
    on(&AuthLoginBloc::onAuthInitiateLoginWithMultiBranch);
    on(&AuthLoginBloc::onAuthInitiateLogin);
    on(&AuthLoginBloc::onAuthInitiateOfflineLogin);
    on(&AuthLoginBloc::onAuthReset);
}

bool AuthLoginBloc::isLoading() const {
    return std::holds_alternative<AuthLoginLoading>(state());
}

QString AuthLoginBloc::errorMessage() const {
    const AuthLoginState current = state();
    const auto* error = std::get_if<AuthLoginError>(&current);
    return error ? error->message : QString();
}

QCoro::Task<void> AuthLoginBloc::onAuthInitiateLoginWithMultiBranch(const AuthInitiateLoginWithMultiBranchEvent& event,
                                                                    Emit emit) {
    emit(AuthLoginLoading{});
    auto attempt = checkBranches(emit, event.userName, event.password);
    co_await showUnexpectedError(std::move(attempt), emit, "Sign-in");
}

QCoro::Task<void> AuthLoginBloc::onAuthInitiateLogin(const AuthInitiateLoginEvent& event, Emit emit) {
    emit(AuthLoginLoading{});
    auto attempt = logInToBranch(emit, event.userName, event.password, event.branchId);
    co_await showUnexpectedError(std::move(attempt), emit, "Branch sign-in");
}

QCoro::Task<void> AuthLoginBloc::onAuthInitiateOfflineLogin(const AuthInitiateOfflineLoginEvent& event, Emit emit) {
    emit(AuthLoginLoading{});
    auto attempt = openOffline(emit, event.userName, event.password, event.branchId);
    co_await showUnexpectedError(std::move(attempt), emit, "Offline sign-in");
}

QCoro::Task<void> AuthLoginBloc::showUnexpectedError(QCoro::Task<void> attempt, Emit emit, const char* what) {
    bool failed = false;
    try {
        co_await std::move(attempt);
    } catch (const std::exception& error) {
        qCWarning(lcAuthLogin) << what << "failed:" << error.what();
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (failed) {
        emit(errorState(kGeneralError));
    }
}

QCoro::Task<std::optional<QString>> AuthLoginBloc::encryptForSignIn(Emit emit, QString password) {
    auto encrypted = co_await m_encryptor->encryptPassword(password);
    if (!emit.isLive()) {
        co_return std::nullopt;
    }
    if (!encrypted) {
        qCWarning(lcAuthLogin).noquote() << "Could not encrypt the password:" << encrypted.error().message;
        emit(errorState(kGeneralError));
        co_return std::nullopt;
    }
    const QString stored = *encrypted;
    co_return stored;
}

QCoro::Task<void> AuthLoginBloc::checkBranches(Emit emit, QString userName, QString password) {
    const auto encrypted = co_await encryptForSignIn(emit, password);
    if (!encrypted) {
        co_return;
    }
    MultiBranchLoginParams params(userName, *encrypted);
    auto result = co_await m_authCheckBranches->call(std::move(params));
    if (!emit.isLive()) {
        co_return;
    }
    if (!result) {
        if (isUnanswered(result.error())) {
            co_await logInOffline(emit, userName, password);
            co_return;
        }
        emit(errorState(kGeneralError));
        co_return;
    }
    co_await rememberCredentials(userName, password);
    if (!emit.isLive()) {
        co_return;
    }
    const SignInAnswer& answer = *result;
    if (answer.isLoginData()) {
        emit(AuthLoginSuccess(answer.loginData()));
    } else if (!answer.branches().isEmpty()) {
        emit(AuthRequireBranchSelection(answer.branches(), std::nullopt));
    } else {
        emit(errorState(kGeneralError));
    }
}

QCoro::Task<void> AuthLoginBloc::logInToBranch(Emit emit, QString userName, QString password, qint64 branchId) {
    const auto encrypted = co_await encryptForSignIn(emit, password);
    if (!encrypted) {
        co_return;
    }
    LoginParams params(userName, *encrypted, branchId);
    auto result = co_await m_authLogin->call(std::move(params));
    if (!emit.isLive()) {
        co_return;
    }
    if (!result) {
        if (isUnanswered(result.error())) {
            co_await openOffline(emit, userName, password, QString::number(branchId));
            co_return;
        }
        emit(errorState(kGeneralError));
        co_return;
    }
    co_await rememberCredentials(userName, password);
    if (!emit.isLive()) {
        co_return;
    }
    emit(AuthLoginSuccess(*result));
}

QCoro::Task<void> AuthLoginBloc::onAuthReset(const AuthResetEvent&, Emit emit) {
    emit(AuthLoginInitial{});
    co_return;
}

QCoro::Task<void> AuthLoginBloc::logInOffline(Emit emit, QString userName, QString password) {
    const QString refusal = co_await checkOfflinePassword(userName, password);
    if (!emit.isLive()) {
        co_return;
    }
    if (!refusal.isEmpty()) {
        emit(AuthLoginError(refusal));
        co_return;
    }
    const QList<SavedBranch> saved = co_await m_offlineSessions->savedBranches(userName);
    if (!emit.isLive()) {
        co_return;
    }
    if (saved.isEmpty()) {
        emit(errorState(kOfflineNoSavedBranch));
        co_return;
    }
    if (saved.size() == 1) {
        co_await resume(emit, userName, saved.front().branch.id);
        co_return;
    }
    QList<BranchEntity> branches;
    QMap<QString, DateTime> savedTimes;
    for (const SavedBranch& entry : saved) {
        branches.append(entry.branch);
        savedTimes.insert(entry.branch.id, entry.savedAt);
    }
    emit(AuthRequireBranchSelection(std::move(branches), std::move(savedTimes)));
}

QCoro::Task<void> AuthLoginBloc::openOffline(Emit emit, QString userName, QString password, QString branchId) {
    const QString refusal = co_await checkOfflinePassword(userName, password);
    if (!emit.isLive()) {
        co_return;
    }
    if (!refusal.isEmpty()) {
        emit(AuthLoginError(refusal));
        co_return;
    }
    co_await resume(emit, std::move(userName), std::move(branchId));
}

QCoro::Task<void> AuthLoginBloc::resume(Emit emit, QString userName, QString branchId) {
    auto session = co_await m_offlineSessions->loadSession(userName, branchId);
    if (!emit.isLive()) {
        co_return;
    }
    if (!session) {
        emit(errorState(kOfflineNoSavedSession));
        co_return;
    }
    auto resumed = co_await m_offlineSessions->resumeSession(*session);
    if (!emit.isLive()) {
        co_return;
    }
    if (!resumed) {
        // Without its tokens back in place the session could not talk to the server later.
        qCWarning(lcAuthLogin).noquote() << "Could not resume the saved session:" << resumed.error().message;
        emit(errorState(kGeneralError));
        co_return;
    }
    emit(AuthOfflineLoginSuccess(std::move(*session)));
}

QCoro::Task<QString> AuthLoginBloc::checkOfflinePassword(QString userName, QString password) {
    const std::shared_ptr<OfflineSessionStore> store = m_offlineSessions;
    const bool known = co_await store->hasCredentials(userName);
    if (!known) {
        co_return QString::fromUtf8(kOfflineNoCredential);
    }
    const bool accepted = co_await store->verifyCredentials(userName, password);
    if (!accepted) {
        co_return QString::fromUtf8(kOfflineWrongPassword);
    }
    co_return QString();
}

QCoro::Task<void> AuthLoginBloc::rememberCredentials(QString userName, QString password) {
    const std::shared_ptr<OfflineSessionStore> store = m_offlineSessions;
    try {
        auto remembered = co_await store->rememberCredentials(userName, password);
        if (!remembered) {
            qCWarning(lcAuthLogin).noquote()
                << "Could not remember the offline credential:" << remembered.error().message;
        }
    } catch (const std::exception& error) {
        qCWarning(lcAuthLogin) << "Could not remember the offline credential:" << error.what();
    } catch (...) {
        qCWarning(lcAuthLogin) << "Could not remember the offline credential";
    }
}

}  // namespace kds
