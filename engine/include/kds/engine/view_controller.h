#pragma once
// The UI engine's embedding interface, the same for the Qt engine and the stub.
// A host creates one ViewController, registers plugins through the engine, adopts
// the view's native window and feeds its top-level window messages in.

#include "kds/engine/binary_messenger.h"
#include "kds/engine/engine_project.h"
#include "kds/engine/plugin_registrar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kds::engine {

using NativeWindow = std::uintptr_t;
using NativeMonitor = void*;

// Top-level window messages the engine looks at. The numbers are the ones the
// Windows host receives; the Linux launcher translates its window events to them.
namespace message {
inline constexpr unsigned kSize = 0x0005;      // wparam 1: minimised
inline constexpr unsigned kActivate = 0x0006;  // wparam 0: inactive
inline constexpr unsigned kClose = 0x0010;
inline constexpr unsigned kShowWindow = 0x0018;  // wparam 0: hidden
inline constexpr unsigned kFontChange = 0x001D;
}  // namespace message

enum class LifecycleState { Resumed, Inactive, Hidden, Paused };

class Engine {
public:
    virtual ~Engine() = default;
    [[nodiscard]] virtual BinaryMessenger* messenger() = 0;
    // One registrar per plugin name, valid as long as the engine.
    [[nodiscard]] virtual PluginRegistrar* registrarForPlugin(const std::string& pluginName) = 0;
    [[nodiscard]] virtual ServiceRegistry& services() = 0;
    // Runs once, after the next frame is drawn (see the engine for the hidden-window rule).
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;

    // For the application module.
    using LifecycleListener = std::function<void(LifecycleState)>;
    virtual int addLifecycleListener(LifecycleListener listener) = 0;
    virtual void removeLifecycleListener(int token) = 0;
    // Asked when the window is about to close; call allow(true) to let it close,
    // allow(false) to keep it. Without a handler the window closes at once.
    using ExitRequestHandler = std::function<void(std::function<void(bool allow)> decide)>;
    virtual void setExitRequestHandler(ExitRequestHandler handler) = 0;
};

class View {
public:
    virtual ~View() = default;
    [[nodiscard]] virtual NativeWindow nativeWindow() const = 0;
};

class ViewController {
public:
    virtual ~ViewController() = default;

    // Starts the engine on the project. engine() is null when the module or its
    // entry point is missing; view() is null when the view could not be made.
    static std::unique_ptr<ViewController> create(int width, int height, const EngineProject& project);

    [[nodiscard]] virtual Engine* engine() = 0;
    [[nodiscard]] virtual View* view() = 0;
    virtual void forceRedraw() = 0;

    // Offered every top-level window message. Returns the result when the engine
    // handled it; nullopt lets the host's own handling run.
    virtual std::optional<std::intptr_t> handleTopLevelWindowProc(NativeWindow window, unsigned message,
                                                                  std::uintptr_t wparam, std::intptr_t lparam) = 0;

    // How the engine sends a message back to the top-level window (a close the
    // application has allowed goes back through the host's own close handling).
    using MessagePoster = std::function<void(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)>;
    virtual void setTopLevelMessagePoster(MessagePoster poster) = 0;
};

// Dots per inch of a monitor (96 at 100 % scale).
unsigned dpiForMonitor(NativeMonitor monitor);

}  // namespace kds::engine
