#include "injections/injection_container.h"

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
    // Registered here, in this order, as their types are added to the application:
    //   SelectedBranchCubit, SelectedPrinterGroupCubit, SelectedCategoryKdsCubit,
    //   TicketTextScaleCubit, MenuSummaryVisibilityCubit, MenuSummaryLayoutCubit,
    //   KdsSettingsCubit (the four restore their first state from preferences in the factory),
    //   EditModeCubit, DeviceIdService,
    //   ServiceRemoteDataSource -> ServiceRemoteDataSourceImpl,
    //   ServiceRepository -> ServiceRepositoryImpl, GetServices, ServiceCubit.
    [[maybe_unused]] ServiceLocator& locator = serviceLocator();
}

void InjectionContainer::resetForTesting()
{
    serviceLocator().resetForTesting();
    s_containerSetUp = false;
}

} // namespace kds
