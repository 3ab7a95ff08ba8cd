/*
 * Turns the command line into a LaunchOptions value or a single error text. One pass goes from
 * left to right: flags are noted at once, options with a value take the argument after them, and
 * words that are no option are collected for the application. The first mistake ends the parse, so
 * the caller gets either the finished options or a message. File and directory values are made
 * absolute on the spot, so a later change of the working directory does not move them.
 */
#include "launch_options.h"

#include <charconv>

namespace kds::host {

// Reading starts at index 0, so a program name left in the list would count as an argument for the
// application. A repeated option overwrites its earlier value, except --watch, which adds one
// entry each time.
std::expected<LaunchOptions, std::string> parseLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // Appended to the words already collected: "a -- -b" hands on "a" and "-b". A "--" at
            // the very end adds nothing.
            options.entrypointArguments.insert(options.entrypointArguments.end(), arguments.begin() + i + 1,
                                               arguments.end());
            break;
        }
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on, so a mistake after --help is still reported as an error.
            options.help = true;
            continue;
        }
        if (argument == "--quit-when-watched") {
            options.quitWhenWatched = true;
            continue;
        }
        if (argument == "--windowed") {
            options.windowed = true;
            continue;
        }
        // The options that take a value. A name added here needs its own branch below, or the last
        // branch will read its value as milliseconds.
        const bool ours = argument == "--project" || argument == "--screenshot" || argument == "--exit-after-ms"
                          || argument == "--watch" || argument == "--sign-in-from" || argument == "--report-ui-gaps";
        // A lone "-" and an empty argument pass the check below and go to the application.
        if (!ours) {
            // A mistyped option must not be handed on unnoticed.
            if (argument.size() > 1 && argument.front() == '-')
                return std::unexpected("unknown option " + argument);
            options.entrypointArguments.push_back(argument);
            continue;
        }
        // An empty value counts as missing. The next argument is taken whatever it looks like, so
        // "--project --windowed" names a directory called --windowed.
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
        } else if (argument == "--watch") {
            // Split at the first '=', so "board=a=b.png" watches board and saves to a=b.png.
            // Without one, find gives npos and substr keeps the whole value as the name.
            const std::size_t eq = value.find('=');
            WatchOption watch{value.substr(0, eq), std::nullopt};
            if (watch.objectName.empty() || watch.objectName == "*")
                return std::unexpected("--watch needs an objectName, not \"" + value + "\"");
            if (eq != std::string::npos) {
                std::error_code error;
                const std::string file = value.substr(eq + 1);
                // "board=" is refused rather than read as a watch without a screenshot.
                if (file.empty())
                    return std::unexpected("--watch " + value + ": the screenshot file is empty");
                watch.screenshot = std::filesystem::absolute(file, error);
                if (error)
                    return std::unexpected("--watch: cannot resolve " + file);
            }
            options.watches.push_back(std::move(watch));
        } else if (argument == "--sign-in-from") {
            std::error_code error;
            options.signInFrom = std::filesystem::absolute(value, error);
            if (error)
                return std::unexpected("--sign-in-from: cannot resolve " + value);
        } else {
            int ms = 0;
            // Reading stops at the first character that is no digit, so the end must be checked
            // too: "500ms" stops at the m and is refused. A number too large for int sets ec, and
            // zero or less fails the last test.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
            if (ec != std::errc() || end != value.data() + value.size() || ms <= 0)
                return std::unexpected(argument + " expects a positive number of milliseconds, not \"" + value + "\"");
            (argument == "--exit-after-ms" ? options.exitAfterMs : options.reportUiGapsMs) = ms;
        }
    }
    // Checked after the loop, so the two options may come in either order.
    if (options.quitWhenWatched && options.watches.empty())
        return std::unexpected("--quit-when-watched needs a --watch");
    return options;
}

// The adjacent literals form one constant string, valid for the whole run and not to be freed.
// Nothing ties it to the parser, so a change to the options there must be repeated here by hand.
const char* launchUsage() {
    return "usage: kds-launch [--windowed] [--project DIR] [--screenshot FILE.png] [--exit-after-ms N]\n"
           "                  [--watch NAME[=FILE.png]]... [--quit-when-watched] [--sign-in-from FILE]\n"
           "                  [--report-ui-gaps MS]\n"
           "                  [ARGUMENT...] [-- ARGUMENT...]\n"
           "  The display opens full screen on its screen.\n"
           "  --windowed          a 1280x720 window instead (smaller when the screen is), for development\n"
           "  --project DIR       the data folder holding app.so and app_assets, relative to the working\n"
           "                      directory (default: data next to the program)\n"
           "  --screenshot FILE   save the window as PNG once it has drawn, or right before the timed exit\n"
           "  --exit-after-ms N   quit after N milliseconds\n"
           "  --watch NAME[=FILE] once the item of this objectName ('*' at the end: any name beginning so)\n"
           "                      is drawn, print \"shown NAME NS\" (NS: the monotonic clock in ns) and save\n"
           "                      the window to FILE; may be repeated\n"
           "  --quit-when-watched quit once every watched item has been drawn\n"
           "  --sign-in-from FILE sign in with the user name and password on FILE's two lines once the\n"
           "                      login form is drawn (for headless demos)\n"
           "  --report-ui-gaps MS print \"ui-gap END_NS LENGTH_NS\" for every time the UI thread went longer\n"
           "                      than MS milliseconds without turning its event loop (for benchmarks)\n"
           "  --help              print this and exit\n"
           "  arguments that are no option, and all after --, are handed to the application as they are\n"
           "  Without a screen (QT_QPA_PLATFORM=offscreen) the window is 1280x720 and not full screen.\n";
}

}  // namespace kds::host
