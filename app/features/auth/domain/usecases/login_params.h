#pragma once

#include <QString>

#include <utility>

namespace kds {

// Parameters of the sign-in use cases. The password is in the encrypted form of
// PasswordEncryptorUtil, never plain. (Real constructors rather than aggregates: GCC 12
// destroys a brace-built aggregate inside a co_await expression twice.)

// The first step, before a branch is known.
struct MultiBranchLoginParams {
    MultiBranchLoginParams(QString userName, QString password)
        : userName(std::move(userName)), password(std::move(password)) {}

    QString userName;  // already trimmed by the login page
    QString password;

    bool operator==(const MultiBranchLoginParams&) const = default;
};

// Sign-in at a chosen branch.
struct LoginParams {
    LoginParams(QString userName, QString password, qint64 branchId)
        : userName(std::move(userName)), password(std::move(password)), branchId(branchId) {}

    QString userName;
    QString password;
    qint64 branchId = 0;

    bool operator==(const LoginParams&) const = default;
};

}  // namespace kds
