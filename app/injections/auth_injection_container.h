#pragma once

namespace kds {

// The session group: sign-in data source, repository, use cases and their state holders.
class AuthInjectionContainer {
public:
    AuthInjectionContainer() = delete;
    static void setup();
};

}  // namespace kds
