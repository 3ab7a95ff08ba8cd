#include "launcher_window.h"

#include <QEvent>
#include <QMetaObject>
#include <QQuickView>
#include <QScreen>

#include <algorithm>

namespace kds::host {

namespace message = engine::message;

LauncherWindow::LauncherWindow(engine::ViewController& controller, QQuickView* view, const QString& title,
                               QPoint origin)
    : m_controller(controller), m_view(view) {
    m_view->setTitle(title);
    // The origin is the outer corner, as on Windows, not the corner of the content.
    m_view->setFramePosition(origin);
    m_savedGeometry = m_view->geometry();
    m_view->installEventFilter(this);

    connect(m_view, &QWindow::activeChanged, this, [this] { forward(message::kActivate, m_view->isActive() ? 1 : 0); });
    connect(m_view, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        // Windows' size kinds: 0 restored, 1 minimised, 2 maximised.
        const std::uintptr_t kind = state == Qt::WindowMinimized ? 1 : state == Qt::WindowMaximized ? 2 : 0;
        forward(message::kSize, kind);
    });
    connect(m_view, &QWindow::visibleChanged, this,
            [this](bool visible) { forward(message::kShowWindow, visible ? 1 : 0); });
    connect(m_view, &QQuickWindow::frameSwapped, this, &LauncherWindow::onFrameSwapped);
}

LauncherWindow::~LauncherWindow() {
    m_view->removeEventFilter(this);
}

void LauncherWindow::reveal() {
    if (m_revealed)
        return;
    m_revealed = true;
    m_view->setVisible(true);
    m_view->requestActivate();
}

void LauncherWindow::onFrameSwapped() {
    if (!m_revealed || m_drawn)
        return;
    m_drawn = true;
    Q_EMIT firstFrameDrawn();
}

std::optional<std::intptr_t> LauncherWindow::forward(unsigned msg, std::uintptr_t wparam) {
    return m_controller.handleTopLevelWindowProc(reinterpret_cast<engine::NativeWindow>(static_cast<QWindow*>(m_view)),
                                                 msg, wparam, 0);
}

void LauncherWindow::post(unsigned msg, std::uintptr_t, std::intptr_t) {
    if (msg != message::kClose)
        return;  // nothing else is ever posted back
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_view->handle()) {
                m_view->close();  // back through the engine, which now lets it pass
                return;
            }
            // Never shown, so Qt has no platform window to send a close to.
            Q_EMIT closing();
            Q_EMIT closed();
        },
        Qt::QueuedConnection);
}

bool LauncherWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::Close: {
        if (m_closeInFlight)
            return false;
        if (forward(message::kClose, 0)) {
            event->ignore();  // the engine asks the application first
            return true;
        }
        Q_EMIT closing();
        m_closeInFlight = true;
        // Whether the window really went is known once its own handling is done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_closeInFlight = false;
                if (!m_view->isVisible())
                    Q_EMIT closed();
            },
            Qt::QueuedConnection);
        return false;
    }
    case QEvent::Expose:
        // Qt tells a minimised or covered window by un-exposing it: reported as
        // hidden, and a window exposed again as restored, like the pair of messages
        // Windows sends.
        if (!m_view->isVisible())
            break;
        if (!m_view->isExposed() && !m_reportedUnexposed) {
            m_reportedUnexposed = true;
            forward(message::kShowWindow, 0);
        } else if (m_view->isExposed() && m_reportedUnexposed) {
            m_reportedUnexposed = false;
            forward(message::kSize, 0);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (!m_fullscreen && m_view->windowStates() == Qt::WindowNoState)
            m_savedGeometry = m_view->geometry();
        break;
    default:
        break;
    }
    return false;
}

void LauncherWindow::fitToScreen() {
    const QScreen* screen = m_view->screen();
    if (screen == nullptr)
        return;
    const QRect free = screen->availableGeometry();
    QRect fitted = m_view->geometry();
    fitted.setSize(fitted.size().boundedTo(free.size()));
    fitted.moveLeft(std::clamp(fitted.left(), free.left(), free.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), free.top(), free.bottom() + 1 - fitted.height()));
    if (fitted == m_view->geometry())
        return;
    m_view->setGeometry(fitted);
    if (!m_fullscreen)
        m_savedGeometry = fitted;
}

void LauncherWindow::applyFullscreen(bool wanted) {
    if (wanted == m_fullscreen)
        return;
    // The flag first: the geometry changes below are not the normal window's.
    m_fullscreen = wanted;
    // Window states rather than showFullScreen()/showNormal(): those would also show
    // a window that is still waiting for the engine's first frame.
    if (wanted) {
        m_wasMaximised = m_view->windowStates().testFlag(Qt::WindowMaximized);
        // A normal window is saved as it is now; a maximised one keeps the normal
        // geometry it had before it was maximised (followed by the event filter), so
        // what is restored later is always the normal window.
        if (m_view->windowStates() == Qt::WindowNoState)
            m_savedGeometry = m_view->geometry();
        m_view->setWindowStates(Qt::WindowFullScreen);
        if (const QScreen* screen = m_view->screen())
            m_view->setGeometry(screen->geometry());
    } else {
        m_view->setWindowStates(Qt::WindowNoState);
        m_view->setGeometry(m_savedGeometry);
        if (m_wasMaximised)
            m_view->setWindowStates(Qt::WindowMaximized);
    }
}

}  // namespace kds::host
