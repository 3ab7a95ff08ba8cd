#pragma once

#include <functional>

namespace kds {

// The hook the HTTP layer goes through when a session has expired (no refresh token, or
// the server refused it).
class TokenUtil final {
public:
    TokenUtil() = delete;

    // Runs onExpired at once.
    static void expiredRefreshTokenHandler(const std::function<void()>& onExpired);
};

}  // namespace kds
