#pragma once
// The "brasslane/window" channel through which the application asks its host for
// fullscreen. The answer lives here once so that the Windows host and the Linux
// launcher speak exactly the same protocol.

#include "kds/engine/method_call.h"
#include "kds/engine/method_result.h"

#include <memory>

namespace kds::host {

inline constexpr const char* kWindowChannelName = "brasslane/window";

// What a host window offers the protocol.
class FullscreenTarget {
public:
    virtual ~FullscreenTarget() = default;
    [[nodiscard]] virtual bool isFullscreen() const = 0;
    // Switches when the wanted state differs from the current one.
    virtual void applyFullscreen(bool wanted) = 0;
};

// "setFullscreen" with a bool applies it and answers the resulting state; any
// other argument answers "bad-arguments" / "setFullscreen expects a bool" and
// changes nothing. "isFullscreen" answers the state. Any other name (compared
// exactly) is not implemented. Exactly one reply per call.
void answerWindowCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result,
                      FullscreenTarget& target);

}  // namespace kds::host
