#pragma once

#include "shared/domain/entities/branch_entity.h"
#include "shared/domain/entities/login_data_entity.h"

#include <QList>

#include <utility>
#include <variant>

namespace kds {

// What the first sign-in step gives: the user's branches to choose from, or, for a user with
// one branch, the signed-in session's data straight away.
class SignInAnswer {
public:
    explicit SignInAnswer(QList<BranchEntity> branches) : m_value(std::move(branches)) {}
    explicit SignInAnswer(LoginDataEntity loginData) : m_value(std::move(loginData)) {}

    [[nodiscard]] bool isBranchList() const { return std::holds_alternative<QList<BranchEntity>>(m_value); }
    [[nodiscard]] bool isLoginData() const { return std::holds_alternative<LoginDataEntity>(m_value); }

    // Only for the side the answer holds.
    [[nodiscard]] const QList<BranchEntity>& branches() const { return std::get<QList<BranchEntity>>(m_value); }
    [[nodiscard]] const LoginDataEntity& loginData() const { return std::get<LoginDataEntity>(m_value); }

    bool operator==(const SignInAnswer&) const = default;

private:
    std::variant<QList<BranchEntity>, LoginDataEntity> m_value;
};

}  // namespace kds
