#include "launch_options.h"

#include <charconv>

namespace kds::host {

std::expected<LaunchOptions, std::string> parseLaunchOptions(const std::vector<std::string>& arguments)
{
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool ours = argument == "--project" || argument == "--screenshot" || argument == "--exit-after-ms";
        if (!ours) {
            options.entrypointArguments.push_back(argument);
            continue;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            return std::unexpected(argument + " needs a value");
        const std::string& value = arguments[++i];
        if (argument == "--project") {
            // Typed on a command line, so taken from the working directory; only the
            // default is looked up next to the program.
            std::error_code error;
            options.projectDir = std::filesystem::absolute(value, error);
            if (error)
                return std::unexpected("--project: cannot resolve " + value);
        } else if (argument == "--screenshot") {
            std::error_code error;
            options.screenshot = std::filesystem::absolute(value, error);
            if (error)
                return std::unexpected("--screenshot: cannot resolve " + value);
        } else {
            int ms = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
            if (ec != std::errc() || end != value.data() + value.size() || ms <= 0)
                return std::unexpected("--exit-after-ms expects a positive number of milliseconds, not \"" + value +
                                       "\"");
            options.exitAfterMs = ms;
        }
    }
    return options;
}

const char* launchUsage()
{
    return "usage: kds-launch [--project DIR] [--screenshot FILE.png] [--exit-after-ms N] [ARGUMENT...]\n"
           "  --project DIR       the data folder holding app.so and app_assets, relative to the working\n"
           "                      directory (default: data next to the program)\n"
           "  --screenshot FILE   save the window as PNG once it has drawn, or right before the timed exit\n"
           "  --exit-after-ms N   quit after N milliseconds\n"
           "  other arguments are handed to the application as they are\n";
}

} // namespace kds::host
