#include "core/services/navigation_service.h"

namespace kds {

NavigationService& NavigationService::instance()
{
    static auto* const shared = new NavigationService();
    return *shared;
}

} // namespace kds
