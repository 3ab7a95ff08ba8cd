#include "kds/engine/engine_project.h"

#include <system_error>

#if defined(_WIN32)
// The one Win32 call this library needs, declared here so that the Qt-free engine
// API stays free of <windows.h> (which only the host's win32 layer includes).
// Its C name and calling convention are fixed by kernel32, which every Windows
// program links.
extern "C" __declspec(dllimport) unsigned long __stdcall GetModuleFileNameW(void* module, wchar_t* fileName,
                                                                            unsigned long size);
#endif

namespace kds::engine {

namespace {

std::filesystem::path programPath() {
#if defined(_WIN32)
    // The path may be longer than MAX_PATH; grow until it fits (a full buffer
    // means the name was cut short).
    std::wstring buffer(260, L'\0');
    for (;;) {
        const auto size = static_cast<unsigned long>(buffer.size());
        const unsigned long length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
#endif
}

}  // namespace

EngineProject::EngineProject(const std::filesystem::path& dataDir) : EngineProject(dataDir, executableDirectory()) {}

EngineProject::EngineProject(const std::filesystem::path& dataDir, const std::filesystem::path& programDirectory) {
    if (dataDir.is_absolute()) {
        m_dataPath = dataDir.lexically_normal();
    } else if (programDirectory.is_absolute()) {
        m_dataPath = (programDirectory / dataDir).lexically_normal();
    }
}

std::filesystem::path EngineProject::modulePath() const {
    // The same name on every system, so the staged folder is identical everywhere.
    return m_dataPath.empty() ? m_dataPath : m_dataPath / "app.so";
}

std::filesystem::path EngineProject::assetsPath() const {
    return m_dataPath.empty() ? m_dataPath : m_dataPath / "app_assets";
}

std::filesystem::path EngineProject::executableDirectory() {
    return programPath().parent_path();
}

}  // namespace kds::engine
