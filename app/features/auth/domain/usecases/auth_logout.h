#pragma once

#include "core/usecase/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

#include <utility>

namespace kds {

// Local sign-out: the stored tokens and branch go, the realtime client stops.
class AuthLogout : public UsecaseNoParams<void> {
public:
    explicit AuthLogout(AuthRepositoryPtr repository) : m_repository(std::move(repository)) {}

    QCoro::Task<Result<void>> call() override { return m_repository->logout(); }

private:
    AuthRepositoryPtr m_repository;
};

}  // namespace kds
