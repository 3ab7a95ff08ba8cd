#pragma once
// The application module's entry point, looked up by name in data/app.so. The
// engine calls it once, on the event-loop turn after the host registered its
// plugins, with the host's command-line arguments (which the module ignores).

#include "kds/engine/view_controller.h"

namespace kds::engine {
using AppEntryPoint = int (*)(Engine* engine, int argc, const char* const* argv);
inline constexpr const char* kAppEntrySymbol = "kdsAppMain";
}  // namespace kds::engine

#if defined(_WIN32)
#define KDS_APP_EXPORT extern "C" __declspec(dllexport)
#else
#define KDS_APP_EXPORT extern "C" __attribute__((visibility("default")))
#endif
