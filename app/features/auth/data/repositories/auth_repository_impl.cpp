/*
 * Turns the remote data source's exceptions into Result values and keeps the session's preferences
 * in step with it. A sign-in decrypts the password, awaits the remote call with its whole preload,
 * and only then stores tokens and branch, so a failed preload leaves the stored session as it was.
 * reloadData and broadcastAuthentication later read the tokens back from the preferences. Writes
 * and removals run detached: their failures are logged and do not change the result.
 */
#include "features/auth/data/repositories/auth_repository_impl.h"

#include "core/errors/failure_mapping.h"
#include "core/extensions/date_extension.h"
#include "core/services/shared_preferences_service.h"
#include "core/services/socket_service.h"
#include "core/state/detached.h"
#include "core/utils/password_encryptor_util.h"

#include <QLoggingCategory>

#include <exception>
#include <optional>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcAuthRepository, "kds.auth.repository")

QCoro::Task<void> writeText(std::shared_ptr<SharedPreferencesService> preferences, QString key, QString value) {
    // Runs detached, after its caller has returned, so the service, key and value are taken by
    // value and live in the coroutine. Nobody awaits the outcome, which leaves the log as the only
    // place a failed write shows.
    auto written = co_await preferences->setValue(key, value);
    if (!written) {
        // The key is safe to name; the value is a token or an id and stays out of the log.
        qCWarning(lcAuthRepository).noquote() << "Could not store" << key << ":" << written.error().message;
    }
}

QCoro::Task<void> removeKey(std::shared_ptr<SharedPreferencesService> preferences, QString key) {
    // As with writeText, a failure ends in the log; logout still reports success when a key could
    // not be removed.
    auto removed = co_await preferences->remove(key);
    if (!removed) {
        qCWarning(lcAuthRepository).noquote() << "Could not remove" << key << ":" << removed.error().message;
    }
}

QCoro::Task<void> stopSharedSocketForAuth() {
    // Looks the shared client up when the stop is asked for, not when the repository is built.
    co_await SocketService::shared().stop();
}

}  // namespace

// An empty stopSocket is replaced here, so logout can call m_stopSocket without testing it;
// calling an empty std::function would throw.
AuthRepositoryImpl::AuthRepositoryImpl(AuthRemoteDataSourcePtr remote, std::shared_ptr<PasswordEncryptorUtil> encryptor,
                                       std::shared_ptr<SharedPreferencesService> preferences, SocketStopper stopSocket)
    : m_remote(std::move(remote)),
      m_encryptor(std::move(encryptor)),
      m_preferences(std::move(preferences)),
      m_stopSocket(stopSocket ? std::move(stopSocket) : SocketStopper(&stopSharedSocketForAuth)) {}

std::shared_ptr<SharedPreferencesService> AuthRepositoryImpl::preferences() const {
    // Returned as a shared_ptr so that the detached writes can hold the service for as long as
    // they run.
    return m_preferences ? m_preferences : SharedPreferencesService::sharedInstance();
}

void AuthRepositoryImpl::storeTokens(const UserEntity& user) const {
    const auto prefs = preferences();
    // A missing token is stored as an empty text, which also overwrites the one of an earlier
    // session. reloadData treats an empty token like an absent one.
    runDetached(writeText(prefs, QString::fromLatin1(kAccessTokenKey), user.accessToken.value_or(QString())),
                QStringLiteral("Storing the access token"));
    runDetached(writeText(prefs, QString::fromLatin1(kRefreshTokenKey), user.refreshToken.value_or(QString())),
                QStringLiteral("Storing the refresh token"));
}

void AuthRepositoryImpl::storeSelectedBranch(const QString& branchId) const {
    runDetached(writeText(preferences(), QString::fromLatin1(kSelectedBranchKey), branchId),
                QStringLiteral("Storing the selected branch"));
}

QCoro::Task<Result<SignInAnswer>> AuthRepositoryImpl::handleMultiBranchLogin(QString userName,
                                                                             QString encryptedPassword) {
    std::optional<Failure> failure;
    try {
        auto password = co_await m_encryptor->decryptPassword(std::move(encryptedPassword));
        // A failed decryption comes back as an error value, not an exception, and is returned
        // before any request is sent.
        if (!password) {
            co_return std::unexpected(password.error());
        }
        auto answer = co_await m_remote->handleMultiBranchLogin(std::move(userName), std::move(*password));
        if (answer.isBranchList()) {
            // The user has not chosen yet: nothing is stored.
            QList<BranchEntity> branches(answer.branches().cbegin(), answer.branches().cend());
            co_return Result<SignInAnswer>(SignInAnswer(std::move(branches)));
        }
        // A reference into answer, which lives until the coroutine returns; convertToEntity makes
        // the returned data from it before that. Reached only with tokens in hand and the preload
        // complete.
        const LoginDataModel& loginData = answer.loginData();
        storeTokens(loginData.user);
        storeSelectedBranch(loginData.branch.id);
        DateExtension::checkBranchTimeZone(loginData.branch.timezone);
        co_return Result<SignInAnswer>(SignInAnswer(loginData.convertToEntity()));
    } catch (...) {
        // Must be called inside the handler, since it inspects the exception in flight. The signIn
        // mapping is the one that can give a NetworkFailure for an HttpClientError, which the
        // offline road depends on.
        failure = failureOfCurrentException(FailureMapping::signIn);
    }
    co_return std::unexpected(*failure);
}

QCoro::Task<Result<LoginDataEntity>> AuthRepositoryImpl::login(QString userName, QString encryptedPassword,
                                                               qint64 branchId) {
    std::optional<Failure> failure;
    try {
        auto password = co_await m_encryptor->decryptPassword(std::move(encryptedPassword));
        if (!password) {
            co_return std::unexpected(password.error());
        }
        auto loginData = co_await m_remote->login(std::move(userName), std::move(*password), branchId);
        // Skipped when the remote call throws: a wrong password or a failed preload stores
        // nothing, and the mapping below makes the Failure.
        storeTokens(loginData.user);
        storeSelectedBranch(loginData.branch.id);
        DateExtension::checkBranchTimeZone(loginData.branch.timezone);
        co_return Result<LoginDataEntity>(loginData.convertToEntity());
    } catch (...) {
        failure = failureOfCurrentException(FailureMapping::signIn);
    }
    co_return std::unexpected(*failure);
}

QCoro::Task<Result<void>> AuthRepositoryImpl::logout() {
    std::optional<Failure> failure;
    try {
        const auto prefs = preferences();
        // The removals are issued before the stop is awaited, so a stop that throws still leaves
        // the session's keys on their way out. Each key becomes a QString of its own before its
        // detached task starts.
        for (const char* key : {kAccessTokenKey, kRefreshTokenKey, kSelectedBranchKey}) {
            runDetached(removeKey(prefs, QString::fromLatin1(key)), QStringLiteral("Removing a session preference"));
        }
        co_await m_stopSocket();
        co_return Result<void>();
    } catch (const std::exception& error) {
        failure = Failure::unknown(QString::fromUtf8(error.what()));
    } catch (...) {
        failure = Failure::unknown(QStringLiteral("Unknown error"));
    }
    co_return std::unexpected(*failure);
}

QCoro::Task<Result<LoginDataEntity>> AuthRepositoryImpl::reloadData(QString userName) {
    std::optional<Failure> failure;
    try {
        const auto prefs = preferences();
        const auto accessToken = prefs->getValue<QString>(QString::fromLatin1(kAccessTokenKey));
        const auto refreshToken = prefs->getValue<QString>(QString::fromLatin1(kRefreshTokenKey));
        // Both tokens are needed although the fetches send only the access token: the rebuilt user
        // carries the pair. The empty check matches storeTokens, which writes an empty text for a
        // missing token.
        if (!accessToken || accessToken->isEmpty() || !refreshToken || refreshToken->isEmpty()) {
            co_return std::unexpected(Failure::unknown(QStringLiteral("Missing session tokens")));
        }
        auto loginData = co_await m_remote->buildLoginData(*accessToken, *refreshToken, std::move(userName));
        storeSelectedBranch(loginData.branch.id);
        DateExtension::checkBranchTimeZone(loginData.branch.timezone);
        co_return Result<LoginDataEntity>(loginData.convertToEntity());
    } catch (...) {
        // The standard mapping, unlike signIn, turns an HttpClientError into a TokenFailure even
        // when no answer came, so a reload does not lead to the offline road that way.
        failure = failureOfCurrentException(FailureMapping::standard);
    }
    co_return std::unexpected(*failure);
}

QCoro::Task<Result<QString>> AuthRepositoryImpl::broadcastAuthentication(QString channelName, QString socketId) {
    std::optional<Failure> failure;
    try {
        const auto accessToken = preferences()->getValue<QString>(QString::fromLatin1(kAccessTokenKey));
        // Without a stored token the call still goes out, with an empty one, and the server's
        // answer decides; reloadData stops before any request in that case.
        auto signature = co_await m_remote->broadcastAuthentication(accessToken.value_or(QString()),
                                                                    std::move(channelName), std::move(socketId));
        co_return Result<QString>(std::move(signature));
    } catch (...) {
        failure = failureOfCurrentException(FailureMapping::standard);
    }
    co_return std::unexpected(*failure);
}

}  // namespace kds
