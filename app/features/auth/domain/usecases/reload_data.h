#pragma once

#include "core/usecase/usecase.h"
#include "features/auth/domain/repositories/auth_repository.h"

#include <utility>

namespace kds {

// The branch's reference data again, for the signed-in user name.
class ReloadData : public Usecase<LoginDataEntity, QString> {
public:
    explicit ReloadData(AuthRepositoryPtr repository) : m_repository(std::move(repository)) {}

    QCoro::Task<Result<LoginDataEntity>> call(QString userName) override {
        return m_repository->reloadData(std::move(userName));
    }

private:
    AuthRepositoryPtr m_repository;
};

}  // namespace kds
