#pragma once
// Loading the application module and finding its entry point.

#include "kds/engine/app_entry.h"

#include <filesystem>

namespace kds::engine::qtimpl {

// Null, with the reason logged, when the module is missing, cannot be loaded or
// lacks the entry point.
[[nodiscard]] AppEntryPoint loadAppModule(const std::filesystem::path& modulePath);

} // namespace kds::engine::qtimpl
