#pragma once

// The branch's services, fetched from the server when a view first needs them and kept
// until a data reload fetches them again. The customer pick-up display and its service
// filter read them.

#include "core/state/cubit.h"
#include "shared/domain/entities/service_entity.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <variant>

namespace kds {

class GetServices;

struct ServiceInitial {
    bool operator==(const ServiceInitial&) const = default;
};
struct ServiceLoading {
    bool operator==(const ServiceLoading&) const = default;
};
struct ServiceLoaded {
    QList<ServiceEntity> services;  // in the server's ordinal order

    bool operator==(const ServiceLoaded&) const = default;
};
struct ServiceError {
    QString message;  // the failure's own message, without a status code

    bool operator==(const ServiceError&) const = default;
};

using ServiceState = std::variant<ServiceInitial, ServiceLoading, ServiceLoaded, ServiceError>;

class ServiceCubit final : public Cubit<ServiceState> {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)

public:
    explicit ServiceCubit(std::shared_ptr<GetServices> getServices, QObject* parent = nullptr);

    // Fetches the services, unless they are loaded already and force is false. Every
    // failure, also an error the repository did not expect, ends in ServiceError.
    QCoro::Task<void> fetchServices(bool force = false);

    [[nodiscard]] bool isLoading() const { return std::holds_alternative<ServiceLoading>(state()); }
    // The loaded services; empty in any other state.
    [[nodiscard]] QList<ServiceEntity> services() const;

private:
    std::shared_ptr<GetServices> m_getServices;
};

}  // namespace kds
