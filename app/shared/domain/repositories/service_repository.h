#pragma once

#include "core/errors/result.h"
#include "shared/domain/entities/service_entity.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace kds {

// The branch's services, as a failure or the list.
class ServiceRepository {
public:
    virtual ~ServiceRepository() = default;

    virtual QCoro::Task<Result<QList<ServiceEntity>>> getServices() = 0;
};

}  // namespace kds
