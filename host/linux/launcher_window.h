#pragma once
// The launcher's top-level window: the engine's own QQuickView, dressed with the
// title and origin and kept hidden until the engine has its first frame. It feeds
// the window's events to the engine as the top-level messages the Windows host
// gets, carries out the close the engine posts back, and switches fullscreen for
// the "brasslane/window" channel.
//
// The view is the top-level window itself rather than a child of a window of
// ours: a child QWindow inside another is unreliable under the offscreen platform
// and Xvfb (it may never be exposed or drawn), and headless runs are what this
// program is mostly used for.

#include "kds/engine/view_controller.h"
#include "window_channel.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class QQuickView;

namespace kds::host {

class LauncherWindow final : public QObject, public FullscreenTarget {
    Q_OBJECT
public:
    LauncherWindow(engine::ViewController& controller, QQuickView* view, const QString& title, QPoint origin);
    ~LauncherWindow() override;

    [[nodiscard]] QQuickView* view() const { return m_view; }
    // Shows the window once; later calls do nothing.
    void reveal();
    [[nodiscard]] bool revealed() const { return m_revealed; }
    // Whether a frame has been swapped since the window was shown.
    [[nodiscard]] bool drawn() const { return m_drawn; }

    // The top-level message poster: carried out on the next event-loop turn.
    void post(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

    // A window too large for its screen's free area is made to fit it (and moved into it).
    void fitToScreen();

    [[nodiscard]] bool isFullscreen() const override { return m_fullscreen; }
    // Full screen is the window state and the screen's own geometry: without a window
    // manager (a kiosk PC's bare X server) nobody applies the state, so the launcher sets
    // the geometry itself; leaving it brings the normal window back.
    void applyFullscreen(bool wanted) override;

Q_SIGNALS:
    // The first frame after reveal().
    void firstFrameDrawn();
    // The close went through; the window is about to go.
    void closing();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::intptr_t> forward(unsigned message, std::uintptr_t wparam);
    void onFrameSwapped();

    engine::ViewController& m_controller;
    QQuickView* m_view;
    bool m_revealed = false;
    bool m_drawn = false;
    bool m_reportedUnexposed = false;
    bool m_closeInFlight = false;

    bool m_fullscreen = false;
    bool m_wasMaximised = false;
    QRect m_savedGeometry;
};

}  // namespace kds::host
