#pragma once
// What the engine tests' stand-in module records about how it was started,
// published into the engine's services so the test can read it.

#include <string>
#include <vector>

namespace kds::engine::testing {

struct TestAppRecord {
    static constexpr const char* kServiceName = "test.app.record";
    std::vector<std::string> arguments;
    // A service a test published through a registrar right after create.
    bool hostServiceSeen = false;
};

inline constexpr const char* kHostServiceName = "test.host.service";
// Given as an entry-point argument: the module puts a root item into the view.
inline constexpr const char* kWithRootArgument = "--with-root";

}  // namespace kds::engine::testing
