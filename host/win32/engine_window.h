#pragma once
// The host's top-level window with the UI engine in it. When its window exists it
// starts the engine's view on the project, registers the plugins, adopts the view
// as its child, opens the "brasslane/window" channel and shows itself after the
// engine's first frame. Every window message goes to the engine first. The
// channel switches the window in and out of a borderless fullscreen on its monitor.
//
// The channel is always released before the view controller (which owns the
// engine whose messenger the channel is on).

#include "win32_window.h"
#include "window_channel.h"

#include "kds/engine/engine_project.h"
#include "kds/engine/method_channel.h"
#include "kds/engine/view_controller.h"

#include <memory>

namespace kds::win32 {

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const engine::EngineProject& project);
    ~EngineWindow() override;

    w32::LResult HandleMessage(w32::Hwnd window, w32::Uint message, w32::WParam wparam, w32::LParam lparam) override;

    // Answers one call of the window channel; exactly one reply is sent.
    void HandleWindowCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
    // Switches to the wanted state; nothing when it is the current one or there is
    // no window.
    void ApplyFullscreen(bool wanted);

    [[nodiscard]] bool IsFullscreen() const { return m_fullscreen; }

    [[nodiscard]] engine::ViewController* viewController() const { return m_controller.get(); }

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    // What the shared protocol answer switches.
    class Target final : public host::FullscreenTarget {
    public:
        explicit Target(EngineWindow& window) : m_window(window) {}
        [[nodiscard]] bool isFullscreen() const override { return m_window.IsFullscreen(); }
        void applyFullscreen(bool wanted) override { m_window.ApplyFullscreen(wanted); }

    private:
        EngineWindow& m_window;
    };

    void releaseEngine();

    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_controller;
    std::unique_ptr<engine::MethodChannel> m_channel;
    bool m_fullscreen = false;
    w32::Long m_savedStyle = 0;
    w32::Long m_savedExStyle = 0;
    w32::Rect m_savedRect;
    bool m_wasMaximised = false;
};

}  // namespace kds::win32
