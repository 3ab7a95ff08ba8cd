#pragma once

namespace kds {

// Fills the process-wide container (injections/service_locator.h) at start-up, in three
// groups: the global one, then the session group, then the order group. Only registrations
// happen here; every instance is built at its first lookup.
class InjectionContainer {
public:
    InjectionContainer() = delete;

    // Runs once per process; a second call throws std::logic_error, since registering the
    // same types twice is an error of the container.
    static void setupContainer();

    // The global group: view settings and selections, the device identity and the services list.
    static void setupGlobalDependencies();

    // Empties the container and allows setupContainer again. Tests only.
    static void resetForTesting();
};

}  // namespace kds
