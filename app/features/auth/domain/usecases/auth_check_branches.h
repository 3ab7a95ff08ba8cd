#pragma once

#include "core/usecase/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/auth/domain/usecases/login_params.h"

#include <utility>

namespace kds {

// The first sign-in step: the user's branches, or the signed-in session for one branch.
class AuthCheckBranches : public Usecase<SignInAnswer, MultiBranchLoginParams> {
public:
    explicit AuthCheckBranches(AuthRepositoryPtr repository) : m_repository(std::move(repository)) {}

    QCoro::Task<Result<SignInAnswer>> call(MultiBranchLoginParams params) override {
        return m_repository->handleMultiBranchLogin(std::move(params.userName), std::move(params.password));
    }

private:
    AuthRepositoryPtr m_repository;
};

}  // namespace kds
