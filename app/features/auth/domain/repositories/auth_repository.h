#pragma once

// The session side of the back office as the state holders see it: sign-in, data reload,
// sign-out and the private channel's signature. Every operation answers with a failure
// instead of throwing.
//
// Passwords arrive here in the encrypted form of PasswordEncryptorUtil; the repository alone
// turns them back into the plain text the server needs.

#include "core/errors/result.h"
#include "features/auth/domain/repositories/sign_in_answer.h"
#include "shared/domain/entities/login_data_entity.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace kds {

class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // The first sign-in step: the user's branches, or the session's data for a user with
    // one branch (its tokens then stored).
    virtual QCoro::Task<Result<SignInAnswer>> handleMultiBranchLogin(QString userName, QString encryptedPassword) = 0;
    // Sign-in at one branch; stores the tokens and the branch.
    virtual QCoro::Task<Result<LoginDataEntity>> login(QString userName, QString encryptedPassword,
                                                       qint64 branchId) = 0;
    // Forgets the stored tokens and branch and stops the realtime client. No server call.
    virtual QCoro::Task<Result<void>> logout() = 0;
    // Fetches the branch's reference data again with the stored tokens.
    virtual QCoro::Task<Result<LoginDataEntity>> reloadData(QString userName) = 0;
    // The signature of a private channel for the socket, with the stored access token.
    virtual QCoro::Task<Result<QString>> broadcastAuthentication(QString channelName, QString socketId) = 0;
};

using AuthRepositoryPtr = std::shared_ptr<AuthRepository>;

}  // namespace kds
