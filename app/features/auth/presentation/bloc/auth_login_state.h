#pragma once

// The states of AuthLoginBloc. AuthLoginSuccess, AuthOfflineLoginSuccess and
// AuthRequireBranchSelection are the one-shot results (isAuthLoginActionState): the pages
// act on them in listeners and do not rebuild for them.

#include "core/time/date_time.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/domain/entities/branch_entity.h"
#include "shared/domain/entities/login_data_entity.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kds {

// Idle; the first state.
struct AuthLoginInitial {
    bool operator==(const AuthLoginInitial&) const = default;
};

// A sign-in is running.
struct AuthLoginLoading {
    bool operator==(const AuthLoginLoading&) const = default;
};

// The sign-in failed; the message is shown as it is.
struct AuthLoginError {
    explicit AuthLoginError(QString message) : message(std::move(message)) {}

    QString message;

    bool operator==(const AuthLoginError&) const = default;
};

// Signed in online.
struct AuthLoginSuccess {
    explicit AuthLoginSuccess(LoginDataEntity loginData) : loginData(std::move(loginData)) {}

    LoginDataEntity loginData;

    bool operator==(const AuthLoginSuccess&) const = default;
};

// Signed in offline with a session saved on this device.
struct AuthOfflineLoginSuccess {
    explicit AuthOfflineLoginSuccess(OfflineSession session) : session(std::move(session)) {}

    OfflineSession session;

    bool operator==(const AuthOfflineLoginSuccess&) const = default;
};

// The user must choose a branch: online from the server's list (no saved times), offline
// from the branches saved on this device, each with the time it was saved (by branch id).
struct AuthRequireBranchSelection {
    AuthRequireBranchSelection(QList<BranchEntity> branches, std::optional<QMap<QString, DateTime>> savedTimes)
        : branches(std::move(branches)), savedTimes(std::move(savedTimes)) {}

    QList<BranchEntity> branches;
    std::optional<QMap<QString, DateTime>> savedTimes;

    [[nodiscard]] bool isOffline() const { return savedTimes.has_value(); }

    bool operator==(const AuthRequireBranchSelection&) const = default;
};

using AuthLoginState = std::variant<AuthLoginInitial, AuthLoginLoading, AuthLoginError, AuthLoginSuccess,
                                    AuthOfflineLoginSuccess, AuthRequireBranchSelection>;

// The one-shot results.
[[nodiscard]] inline bool isAuthLoginActionState(const AuthLoginState& state) {
    return std::holds_alternative<AuthLoginSuccess>(state) || std::holds_alternative<AuthOfflineLoginSuccess>(state)
           || std::holds_alternative<AuthRequireBranchSelection>(state);
}

}  // namespace kds
