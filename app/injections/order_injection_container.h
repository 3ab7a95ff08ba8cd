#pragma once

namespace kds {

// The order group: ticket data source, order repository, order use cases and the board's holders.
class OrderInjectionContainer {
public:
    OrderInjectionContainer() = delete;
    static void setup();
};

} // namespace kds
