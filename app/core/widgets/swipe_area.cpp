#include "core/widgets/swipe_area.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTouchEvent>

#include <cmath>

namespace kds {

namespace {

// The stretch of a swipe its speed is taken over: long enough to smooth the steps of a
// mouse, short enough that a pointer that stopped before lifting has no speed left.
constexpr quint64 kVelocityWindowMs = 100;

bool isPointerDelivery(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

}  // namespace

qreal swipeVelocity(const QList<SwipeSample>& samples, quint64 endMs) {
    const quint64 from = endMs > kVelocityWindowMs ? endMs - kVelocityWindowMs : 0;
    const SwipeSample* first = nullptr;
    const SwipeSample* last = nullptr;
    for (const SwipeSample& sample : samples) {
        if (sample.timestampMs < from || sample.timestampMs > endMs) {
            continue;
        }
        if (first == nullptr) {
            first = &sample;
        }
        last = &sample;
    }
    if (first == nullptr || last->timestampMs <= first->timestampMs) {
        return 0;
    }
    return (last->x - first->x) * 1000.0 / qreal(last->timestampMs - first->timestampMs);
}

SwipeArea::SwipeArea(QQuickItem* parent) : QQuickItem(parent) {
    setFiltersChildMouseEvents(true);
    // Only for the pointer it takes over (its release comes only to an item that accepts
    // the button): presses land on its children, which cover it.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
}

bool SwipeArea::childMouseEventFilter(QQuickItem* /*item*/, QEvent* event) {
    if (!isEnabled() || !isPointerDelivery(event)) {
        return false;
    }
    return follow(static_cast<QPointerEvent*>(event));
}

void SwipeArea::mouseMoveEvent(QMouseEvent* event) {
    event->setAccepted(follow(event));
}

void SwipeArea::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(follow(event));
}

void SwipeArea::mouseUngrabEvent() {
    // Taken by something else, or the window let go: no swipe.
    setPhase(Phase::idle);
}

void SwipeArea::touchEvent(QTouchEvent* event) {
    event->setAccepted(follow(event));
}

void SwipeArea::touchUngrabEvent() {
    setPhase(Phase::idle);
}

bool SwipeArea::follow(QPointerEvent* event) {
    const quint64 at = event->timestamp();
    if (event->isBeginEvent() && m_phase != Phase::swiping) {
        const QEventPoint* pressed = nullptr;
        for (const QEventPoint& point : event->points()) {
            if (point.state() == QEventPoint::Pressed) {
                pressed = &point;
                break;
            }
        }
        if (pressed == nullptr) {
            return false;
        }
        if (m_phase == Phase::watching && pressed->id() != m_pointId) {
            // A second finger: two taps or a pinch, not a swipe.
            setPhase(Phase::idle);
            return false;
        }
        m_pointId = pressed->id();
        m_pressAt = pressed->scenePosition();
        m_samples = {{m_pressAt.x(), at}};
        setPhase(Phase::watching);
        return false;
    }
    if (m_phase == Phase::idle) {
        return false;
    }
    const QEventPoint* point = event->pointById(m_pointId);
    if (point == nullptr) {
        return m_phase == Phase::swiping;
    }
    const QPointF scene = point->scenePosition();
    m_samples.append({scene.x(), at});
    while (m_samples.size() > 2 && m_samples.first().timestampMs + kVelocityWindowMs < at) {
        m_samples.removeFirst();
    }

    if (point->state() == QEventPoint::Released) {
        const bool wasSwiping = m_phase == Phase::swiping;
        const qreal velocity = swipeVelocity(m_samples, at);
        setPhase(Phase::idle);
        if (wasSwiping) {
            Q_EMIT swiped(velocity);
        }
        return wasSwiping;
    }
    if (m_phase == Phase::swiping) {
        return true;
    }

    const QPointF moved = scene - m_pressAt;
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    if (std::abs(moved.x()) > threshold && std::abs(moved.x()) > std::abs(moved.y())) {
        // Taking the pointer cancels the child's press, so its tap never fires.
        event->setExclusiveGrabber(*point, this);
        setPhase(Phase::swiping);
        return true;
    }
    if (std::abs(moved.y()) > threshold) {
        // Up or down first: the scroll's, not a swipe.
        setPhase(Phase::idle);
    }
    return false;
}

void SwipeArea::setPhase(Phase phase) {
    if (phase == m_phase) {
        return;
    }
    const bool wasSwiping = swiping();
    m_phase = phase;
    if (phase == Phase::idle) {
        m_pointId = -1;
        m_samples.clear();
    }
    if (wasSwiping != swiping()) {
        Q_EMIT swipingChanged();
    }
}

}  // namespace kds
