#pragma once
// The launcher's command line. Its own options are taken out; an argument that does not
// begin with '-', and every argument after "--", goes to the application's entry point as
// it is, in order. Any other option is an error.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kds::host {

// An item of the scene to report once it is drawn, by objectName ('*' at the end: any
// name that begins so), with a screenshot of the window then when a file is given.
struct WatchOption {
    std::string objectName;
    std::optional<std::filesystem::path> screenshot;
};

struct LaunchOptions {
    std::filesystem::path projectDir = "data";  // relative: next to the program
    std::optional<std::filesystem::path> screenshot;
    std::optional<int> exitAfterMs;
    std::vector<WatchOption> watches;
    bool quitWhenWatched = false;
    // The demo account to sign in with once the login form is drawn.
    std::optional<std::filesystem::path> signInFrom;
    // Report every gap of the UI thread longer than this many milliseconds (for benchmarks).
    std::optional<int> reportUiGapsMs;
    // A window rather than the whole screen (for development).
    bool windowed = false;
    // --help: print the usage and do nothing else.
    bool help = false;
    std::vector<std::string> entrypointArguments;
};

// arguments without the program name. The error is a sentence for stderr.
[[nodiscard]] std::expected<LaunchOptions, std::string> parseLaunchOptions(const std::vector<std::string>& arguments);

[[nodiscard]] const char* launchUsage();

}  // namespace kds::host
