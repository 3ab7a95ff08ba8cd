#pragma once

// The branch's services (dine-in, take-away and the like) from the back office's "service"
// endpoint.

#include "shared/data/models/service_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kds {

class ServiceRemoteDataSource {
public:
    virtual ~ServiceRemoteDataSource() = default;

    // The services in the server's ordinal order. Throws ServerException for a cancelled
    // call, a status outside 200..300 or an answer without a body, ModelReadError for a
    // "result" that is neither null nor a map, and whatever APIService raises.
    virtual QCoro::Task<QList<ServiceModel>> getServices(std::optional<QString> accessToken) = 0;
};

// GET "service" through APIService::instance(), with the token as bearer.
class ServiceRemoteDataSourceImpl final : public ServiceRemoteDataSource {
public:
    QCoro::Task<QList<ServiceModel>> getServices(std::optional<QString> accessToken) override;
};

}  // namespace kds
