#pragma once
#include "kds/engine/view_controller.h"
namespace kds::host {
// Registers the three plugin libraries with the engine, in this order: audio
// playback, network connectivity, device identifier. Both hosts call it as soon as
// the view exists, before the message loop starts.
void registerPlugins(engine::Engine* engine);
}  // namespace kds::host
