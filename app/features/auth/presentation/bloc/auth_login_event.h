#pragma once

// What the login and branch pages ask of AuthLoginBloc. Passwords here are plain, as typed;
// the bloc encrypts them before they go further.

#include <QString>

#include <utility>

namespace kds {

// The login page's "Login": the first step, with the trimmed user name.
struct AuthInitiateLoginWithMultiBranchEvent {
    AuthInitiateLoginWithMultiBranchEvent(QString userName, QString password)
        : userName(std::move(userName)), password(std::move(password)) {}

    QString userName;
    QString password;

    bool operator==(const AuthInitiateLoginWithMultiBranchEvent&) const = default;
};

// The branch page, online: sign in at the chosen branch.
struct AuthInitiateLoginEvent {
    AuthInitiateLoginEvent(QString userName, QString password, qint64 branchId)
        : userName(std::move(userName)), password(std::move(password)), branchId(branchId) {}

    QString userName;
    QString password;
    qint64 branchId = 0;

    bool operator==(const AuthInitiateLoginEvent&) const = default;
};

// The branch page, offline: open the saved session of the chosen branch.
struct AuthInitiateOfflineLoginEvent {
    AuthInitiateOfflineLoginEvent(QString userName, QString password, QString branchId)
        : userName(std::move(userName)), password(std::move(password)), branchId(std::move(branchId)) {}

    QString userName;
    QString password;
    QString branchId;

    bool operator==(const AuthInitiateOfflineLoginEvent&) const = default;
};

// Back to idle: after the login page's error dialog, and the branch page's back button.
struct AuthResetEvent {
    bool operator==(const AuthResetEvent&) const = default;
};

}  // namespace kds
