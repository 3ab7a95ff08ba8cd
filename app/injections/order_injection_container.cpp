#include "injections/order_injection_container.h"

#include "injections/service_locator.h"

namespace kds {

void OrderInjectionContainer::setup()
{
    [[maybe_unused]] ServiceLocator& locator = serviceLocator();
}

} // namespace kds
