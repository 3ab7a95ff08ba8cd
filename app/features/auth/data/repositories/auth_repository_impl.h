#pragma once

// Signing in as the state holders need it: decrypts the password handed over by the sign-in
// state machine, calls the remote data source, keeps the session's tokens ("accessToken",
// "refreshToken") and branch ("selectedBranch") in the preferences, and answers every
// failure as a Failure:
//
//   ServerException               ServerFailure with its message and status code;
//   UnknownException, Network...  UnknownFailure::fromException (NetworkFailure for no answer);
//   HttpClientError               sign-in: NetworkFailure when no answer came (not a cancel),
//                                 else TokenFailure; reload and channel signature: TokenFailure;
//                                 the message is the client's, or empty;
//   anything else                 UnknownFailure with its text (a payload of the wrong shape,
//                                 a password that does not decrypt, an unreadable preference).
//
// Only NetworkFailure means "the server could not be reached": it is what sends the sign-in
// to the offline road, so nothing else may turn into it.

#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/domain/repositories/auth_repository.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kds {

class PasswordEncryptorUtil;
class SharedPreferencesService;

class AuthRepositoryImpl final : public AuthRepository {
public:
    static constexpr const char* kAccessTokenKey = "accessToken";
    static constexpr const char* kRefreshTokenKey = "refreshToken";
    static constexpr const char* kSelectedBranchKey = "selectedBranch";

    // Stops the realtime client at sign-out; completes once it has stopped.
    using SocketStopper = std::function<QCoro::Task<void>()>;

    // preferences null: SharedPreferencesService::instance() at each call; stopSocket
    // empty: SocketService::shared().stop().
    AuthRepositoryImpl(AuthRemoteDataSourcePtr remote, std::shared_ptr<PasswordEncryptorUtil> encryptor,
                       std::shared_ptr<SharedPreferencesService> preferences = nullptr, SocketStopper stopSocket = {});

    // The token answer of the first step stores the session like a branch sign-in and has
    // the branch's zone checked; a branch list stores nothing.
    QCoro::Task<Result<SignInAnswer>> handleMultiBranchLogin(QString userName, QString encryptedPassword) override;
    QCoro::Task<Result<LoginDataEntity>> login(QString userName, QString encryptedPassword, qint64 branchId) override;
    // Removes the three preferences (issued, not awaited), then stops the realtime client.
    QCoro::Task<Result<void>> logout() override;
    // "Missing session tokens" (UnknownFailure) without a request when a token is not stored.
    // Stores the branch again, never the tokens (the token refresh keeps those).
    QCoro::Task<Result<LoginDataEntity>> reloadData(QString userName) override;
    QCoro::Task<Result<QString>> broadcastAuthentication(QString channelName, QString socketId) override;

private:
    [[nodiscard]] std::shared_ptr<SharedPreferencesService> preferences() const;
    // The session's writes at sign-in: issued, not awaited; reads see them at once.
    void storeTokens(const UserEntity& user) const;
    void storeSelectedBranch(const QString& branchId) const;

    AuthRemoteDataSourcePtr m_remote;
    std::shared_ptr<PasswordEncryptorUtil> m_encryptor;
    std::shared_ptr<SharedPreferencesService> m_preferences;
    SocketStopper m_stopSocket;
};

}  // namespace kds
