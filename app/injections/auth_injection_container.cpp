#include "injections/auth_injection_container.h"

#include "injections/service_locator.h"

namespace kds {

void AuthInjectionContainer::setup()
{
    [[maybe_unused]] ServiceLocator& locator = serviceLocator();
}

} // namespace kds
