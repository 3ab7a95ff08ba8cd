#include "window_channel.h"

namespace kds::host {

void answerWindowCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result,
                      FullscreenTarget& target) {
    // A null result means the caller wants no answer; what it asked for still happens.
    if (call.method == "setFullscreen") {
        const bool* wanted = call.arguments.get<bool>();
        if (!wanted) {
            if (result) {
                result->error("bad-arguments", "setFullscreen expects a bool");
            }
            return;
        }
        target.applyFullscreen(*wanted);
        if (result) {
            result->success(target.isFullscreen());
        }
    } else if (call.method == "isFullscreen") {
        if (result) {
            result->success(target.isFullscreen());
        }
    } else if (result) {
        result->notImplemented();
    }
}

}  // namespace kds::host
