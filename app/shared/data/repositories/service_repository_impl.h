#pragma once

#include "shared/domain/repositories/service_repository.h"

#include <memory>

namespace kds {

class ServiceRemoteDataSource;
class SharedPreferencesService;

// Fetches with the stored access token and turns every error into a failure: a
// ServerException into a server failure, an UnknownException (a NetworkException
// included) through UnknownFailure::fromException, an HTTP client error into a token
// failure, and anything else (a payload of the wrong shape) into an unknown failure.
class ServiceRepositoryImpl final : public ServiceRepository {
public:
    // preferences null: SharedPreferencesService::instance() at each call.
    explicit ServiceRepositoryImpl(std::shared_ptr<ServiceRemoteDataSource> remoteDataSource,
                                   std::shared_ptr<SharedPreferencesService> preferences = nullptr);

    QCoro::Task<Result<QList<ServiceEntity>>> getServices() override;

private:
    std::shared_ptr<ServiceRemoteDataSource> m_remoteDataSource;
    std::shared_ptr<SharedPreferencesService> m_preferences;
};

}  // namespace kds
