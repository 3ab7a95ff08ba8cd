#pragma once

// Fullscreen for the host window, asked for over the host's "brasslane/window" channel and
// bound to F11. The state kept here is what the app menu and the customer display read: it
// is learnt from the host at start-up (a host may open its window full screen by itself), it
// changes at once when fullscreen is asked for (so a menu opened right after shows it), then
// follows the host's answer, and goes back when the host could not do it.

#include "kds/engine/binary_messenger.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;

namespace kds {

inline constexpr const char* kWindowChannel = "brasslane/window";

class FullscreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool fullscreen READ isFullscreen NOTIFY fullscreenChanged)

public:
    // Asked on every request; a null messenger means no host to ask.
    using MessengerSource = std::function<engine::BinaryMessenger*()>;

    explicit FullscreenController(MessengerSource messengerSource, QObject* parent = nullptr);

    // Over the engine's messenger (EngineServices), made on first use. Windowed until
    // learnFromHost() says otherwise.
    static FullscreenController& instance();

    [[nodiscard]] bool isFullscreen() const { return m_fullscreen; }

    // Asks for the opposite of the current state; the answer comes later.
    Q_INVOKABLE void toggleFullscreen();
    // Records wanted now and asks the host for it. A failed request writes a debug line
    // and records the opposite of wanted.
    void setFullscreen(bool wanted);
    // Asks the host whether its window is full screen now ("isFullscreen") and records the
    // answer; completes once the host has answered. No host, and a host that cannot tell,
    // leave the record as it is (with a debug line).
    QCoro::Task<void> learnFromHost();

Q_SIGNALS:
    // Once for every change of the state.
    void fullscreenChanged();

private:
    void record(bool state);

    MessengerSource m_messengerSource;
    bool m_fullscreen = false;
};

// Toggles its controller on every F11 press anywhere in the application. Auto-repeats of a
// held key and key releases pass on untouched, so holding F11 toggles once.
class FullscreenShortcutFilter : public QObject {
    Q_OBJECT

public:
    explicit FullscreenShortcutFilter(FullscreenController& controller, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<FullscreenController> m_controller;
};

// Installs the F11 filter for the shared controller on the application, once.
void listenForFullscreenShortcut();
// The shared controller's toggle.
void toggleFullscreen();
[[nodiscard]] bool isFullscreen();

}  // namespace kds
