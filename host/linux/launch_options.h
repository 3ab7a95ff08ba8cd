#pragma once
// The launcher's command line. Its own options are taken out; every other argument
// goes to the application's entry point as it is, in order.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kds::host {

struct LaunchOptions {
    std::filesystem::path projectDir = "data"; // relative: next to the program
    std::optional<std::filesystem::path> screenshot;
    std::optional<int> exitAfterMs;
    std::vector<std::string> entrypointArguments;
};

// arguments without the program name. The error is a sentence for stderr.
[[nodiscard]] std::expected<LaunchOptions, std::string> parseLaunchOptions(const std::vector<std::string>& arguments);

[[nodiscard]] const char* launchUsage();

} // namespace kds::host
