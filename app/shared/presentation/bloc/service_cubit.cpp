#include "shared/presentation/bloc/service_cubit.h"

#include "shared/domain/usecases/get_services.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcServiceCubit, "kds.services")

}  // namespace

ServiceCubit::ServiceCubit(std::shared_ptr<GetServices> getServices, QObject* parent)
    : Cubit(ServiceInitial{}, parent), m_getServices(std::move(getServices)) {
    if (!m_getServices) {
        throw std::invalid_argument("ServiceCubit needs GetServices");
    }
}

QCoro::Task<void> ServiceCubit::fetchServices(bool force) {
    if (!force && std::holds_alternative<ServiceLoaded>(state())) {
        co_return;
    }
    const Liveness live = liveness();
    emit(ServiceLoading{});
    const std::shared_ptr<GetServices> getServices = m_getServices;
    Result<QList<ServiceEntity>> result;
    try {
        auto fetched = co_await getServices->call();
        result = std::move(fetched);
    } catch (const std::exception& error) {
        // The repository maps every error; this only guards against one that slips through,
        // which must not leave the holder loading for ever.
        qCWarning(lcServiceCubit).noquote() << "Fetching the services failed:" << error.what();
        result = std::unexpected(Failure::unknown(QString::fromUtf8(error.what())));
    } catch (...) {
        result = std::unexpected(Failure::unknown(QStringLiteral("Failed to fetch services")));
    }
    if (!live.isLive()) {
        co_return;
    }
    if (result) {
        emit(ServiceLoaded{*result});
    } else {
        emit(ServiceError{result.error().message});
    }
}

QList<ServiceEntity> ServiceCubit::services() const {
    const ServiceState current = state();
    if (const auto* loaded = std::get_if<ServiceLoaded>(&current)) {
        return loaded->services;
    }
    return {};
}

}  // namespace kds
