#pragma once

#include "core/usecase/usecase.h"
#include "shared/domain/repositories/service_repository.h"

#include <QList>

#include <memory>
#include <utility>

namespace kds {

class GetServices final : public UsecaseNoParams<QList<ServiceEntity>> {
public:
    explicit GetServices(std::shared_ptr<ServiceRepository> repository) : m_repository(std::move(repository)) {}

    QCoro::Task<Result<QList<ServiceEntity>>> call() override { return m_repository->getServices(); }

private:
    std::shared_ptr<ServiceRepository> m_repository;
};

}  // namespace kds
