#include "shared/data/repositories/service_repository_impl.h"

#include "core/errors/exceptions.h"
#include "core/errors/http_client_error.h"
#include "core/services/shared_preferences_service.h"
#include "shared/data/datasources/service_remote_data_source.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcServices, "kds.services")

}  // namespace

ServiceRepositoryImpl::ServiceRepositoryImpl(std::shared_ptr<ServiceRemoteDataSource> remoteDataSource,
                                             std::shared_ptr<SharedPreferencesService> preferences)
    : m_remoteDataSource(std::move(remoteDataSource)), m_preferences(std::move(preferences)) {
    if (!m_remoteDataSource) {
        throw std::invalid_argument("ServiceRepositoryImpl needs a data source");
    }
}

QCoro::Task<Result<QList<ServiceEntity>>> ServiceRepositoryImpl::getServices() {
    const std::shared_ptr<ServiceRemoteDataSource> remote = m_remoteDataSource;
    const std::shared_ptr<SharedPreferencesService> preferences =
        m_preferences ? m_preferences : SharedPreferencesService::sharedInstance();
    try {
        const std::optional<QString> accessToken = preferences->getValue<QString>(QStringLiteral("accessToken"));
        auto models = co_await remote->getServices(accessToken);
        QList<ServiceEntity> services(models.cbegin(), models.cend());
        co_return services;
    } catch (const ServerException& error) {
        co_return std::unexpected(ServerFailure::fromException(error));
    } catch (const UnknownException& error) {
        co_return std::unexpected(UnknownFailure::fromException(error));
    } catch (const HttpClientError& error) {
        co_return std::unexpected(Failure::token(error.message().value_or(QString())));
    } catch (const std::exception& error) {
        // A payload of the wrong shape, a stored token of the wrong kind: a failure like any
        // other, so no caller waits for ever on a fetch that threw.
        qCWarning(lcServices).noquote() << "Fetching the services failed:" << error.what();
        co_return std::unexpected(Failure::unknown(QString::fromUtf8(error.what())));
    }
}

}  // namespace kds
