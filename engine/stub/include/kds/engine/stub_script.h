#pragma once
// Test control of the stub engine. A test scripts what ViewController::create
// gives, which top-level messages the engine takes and what dpiForMonitor answers,
// then drives the engine by hand (pump() runs queued channel traffic, drawFrame()
// draws a frame) and reads back what the host asked of it.
//
// Everything here is process-wide and single-threaded. Call reset() before each
// test; it leaves a live controller working but forgets every script and record.

#include "kds/engine/binary_messenger.h"
#include "kds/engine/standard_method_codec.h"
#include "kds/engine/view_controller.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace kds::engine::stub {

void reset();

// ---- What ViewController::create gives (read each time it runs) ----

// No engine and no view, as when the application module or its entry is missing.
void setEngineFails(bool fails);
// An engine but no view.
void setViewFails(bool fails);
inline constexpr NativeWindow kDefaultViewWindow = 0x5157;
void setViewWindow(NativeWindow window);

// ---- dpiForMonitor ----

void setMonitorDpi(NativeMonitor monitor, unsigned dpi);
// For monitors without a value of their own; 96 after reset().
void setDefaultDpi(unsigned dpi);
// The monitors asked about, in order.
[[nodiscard]] std::vector<NativeMonitor> dpiQueries();

// ---- Top-level window messages ----

// From now on the engine handles this message number and returns result.
void handleMessage(unsigned message, std::intptr_t result);
// The engine declines this message number again (the default for every number).
void declineMessage(unsigned message);

struct OfferedMessage {
    NativeWindow window = 0;
    unsigned message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    bool operator==(const OfferedMessage&) const = default;
};
// Every message offered to any controller, in order.
[[nodiscard]] std::vector<OfferedMessage> offeredMessages();

// The engine sends a message back to the top-level window through the host's
// poster. False when the current controller has no poster.
bool postToTopLevel(unsigned message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);

// ---- What the host did ----

struct CreateCall {
    int width = 0;
    int height = 0;
    std::filesystem::path dataPath;
    std::filesystem::path modulePath;
    std::filesystem::path assetsPath;
    std::vector<std::string> arguments;
    bool operator==(const CreateCall&) const = default;
};
[[nodiscard]] std::vector<CreateCall> createCalls();
[[nodiscard]] int liveControllers();
// The engine of the most recently created controller while it lives, else null.
[[nodiscard]] Engine* engine();
// Names passed to registrarForPlugin, one entry per call, in order.
[[nodiscard]] std::vector<std::string> registrarRequests();
[[nodiscard]] int forceRedrawCount();
[[nodiscard]] int reloadSystemFontsCount();

[[nodiscard]] bool hasNextFrameCallback();
// Draws a frame of the current engine: runs its next-frame callback once and
// forgets it. False when none was set.
bool drawFrame();

// Channels of the current engine that have a handler, sorted.
[[nodiscard]] std::vector<std::string> handledChannels();
// For each engine destroyed since reset(), in order: the channels that still had
// a handler when it went (a host must release its channels first).
[[nodiscard]] std::vector<std::vector<std::string>> channelsHandledAtEngineEnd();

// ---- The engine's event loop ----

// Runs queued messenger tasks, including those they queue, until none is left.
// Returns how many ran.
std::size_t pump();
[[nodiscard]] std::size_t pendingTasks();

struct CallOutcome {
    // How often the reply callback ran: exactly once for a sound handler.
    int replyCount = 0;
    // The last reply decoded; an error when none came or it could not be read.
    std::expected<MethodReply, CodecError> reply = std::unexpected(CodecError{"no reply"});
};
// Calls a method on a channel of the current engine as the application does
// (standard codec over the messenger) and pumps until the traffic settles.
CallOutcome invokeMethod(const std::string& channel, const std::string& method, const Value& arguments = {});
// Sends raw bytes and pumps; returns every reply, in order.
std::vector<Bytes> sendMessage(const std::string& channel, Bytes message);

}  // namespace kds::engine::stub
