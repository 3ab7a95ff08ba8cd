#include "injections/injection_container.h"

#include "core/services/device_id_service.h"
#include "injections/auth_injection_container.h"
#include "injections/order_injection_container.h"
#include "injections/service_locator.h"

#include <stdexcept>

namespace kds {

namespace {

bool s_containerSetUp = false;

} // namespace

void InjectionContainer::setupContainer()
{
    if (s_containerSetUp)
        throw std::logic_error("InjectionContainer::setupContainer runs once per process");
    s_containerSetUp = true;

    setupGlobalDependencies();
    AuthInjectionContainer::setup();
    OrderInjectionContainer::setup();
}

void InjectionContainer::setupGlobalDependencies()
{
    // The group, in order, as its types are added to the application:
    //   SelectedBranchCubit, SelectedPrinterGroupCubit, SelectedCategoryKdsCubit,
    //   TicketTextScaleCubit, MenuSummaryVisibilityCubit, MenuSummaryLayoutCubit,
    //   KdsSettingsCubit (the four restore their first state from preferences in the factory),
    //   EditModeCubit, DeviceIdService,
    //   ServiceRemoteDataSource -> ServiceRemoteDataSourceImpl,
    //   ServiceRepository -> ServiceRepositoryImpl, GetServices, ServiceCubit.
    ServiceLocator& locator = serviceLocator();
    locator.registerLazySingleton<DeviceIdService>([](ServiceLocator&) { return std::make_shared<DeviceIdService>(); });
}

void InjectionContainer::resetForTesting()
{
    serviceLocator().resetForTesting();
    s_containerSetUp = false;
}

} // namespace kds
