#pragma once

#include "core/usecase/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/auth/domain/usecases/login_params.h"

#include <utility>

namespace kds {

// Sign-in at a chosen branch.
class AuthLogin : public Usecase<LoginDataEntity, LoginParams> {
public:
    explicit AuthLogin(AuthRepositoryPtr repository) : m_repository(std::move(repository)) {}

    QCoro::Task<Result<LoginDataEntity>> call(LoginParams params) override {
        return m_repository->login(std::move(params.userName), std::move(params.password), params.branchId);
    }

private:
    AuthRepositoryPtr m_repository;
};

}  // namespace kds
