#include "core/interceptors/token_util.h"

namespace kds {

void TokenUtil::expiredRefreshTokenHandler(const std::function<void()>& onExpired) {
    if (onExpired) {
        onExpired();
    }
}

}  // namespace kds
