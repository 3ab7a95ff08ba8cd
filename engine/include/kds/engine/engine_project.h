#pragma once
// Where the engine finds the application module and its assets. Relative paths are
// resolved against the running program's folder, never the working directory, so a
// kitchen PC started from a shortcut behaves like one started from a shell.

#include <filesystem>
#include <string>
#include <vector>

namespace kds::engine {

class EngineProject {
public:
    // The standard layout, the same on every system: <dir>/app.so and <dir>/app_assets.
    // A relative dir is taken from the program's folder; the default is "data".
    explicit EngineProject(const std::filesystem::path& dataDir = "data");
    // The same with a relative dir taken from programDirectory. When that is not an
    // absolute path (empty: the program's own path could not be read) a relative dir
    // gives no folder at all: every path is empty and the engine finds no module,
    // rather than one that the working directory happens to hold.
    EngineProject(const std::filesystem::path& dataDir, const std::filesystem::path& programDirectory);

    // Empty when the folder could not be resolved.
    [[nodiscard]] const std::filesystem::path& dataPath() const { return m_dataPath; }
    [[nodiscard]] std::filesystem::path modulePath() const;
    [[nodiscard]] std::filesystem::path assetsPath() const;

    // Handed to the module's entry point as they are; the module does not read them.
    void setEntrypointArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    [[nodiscard]] const std::vector<std::string>& entrypointArguments() const { return m_arguments; }

    // The folder of the running program; empty when its path cannot be read.
    [[nodiscard]] static std::filesystem::path executableDirectory();

private:
    std::filesystem::path m_dataPath;
    std::vector<std::string> m_arguments;
};

}  // namespace kds::engine
