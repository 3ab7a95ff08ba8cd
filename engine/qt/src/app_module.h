#pragma once
// Loading the application module and finding its entry point.

#include "kds/engine/app_entry.h"

#include <QString>

#include <filesystem>

namespace kds::engine::qtimpl {

// Null, with the reason logged, when the module is missing, cannot be loaded or
// lacks the entry point.
[[nodiscard]] AppEntryPoint loadAppModule(const std::filesystem::path& modulePath);

// A project path as Qt text. Through UTF-16 because a path holds wchar_t on Windows.
[[nodiscard]] inline QString pathText(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

}  // namespace kds::engine::qtimpl
