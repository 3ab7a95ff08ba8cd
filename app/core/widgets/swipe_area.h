#pragma once

// SwipeArea (QML: Kds.Widgets SwipeArea): notices a sideways swipe over whatever it holds
// without keeping a single tap from it. A press goes on to the card, row or list under it as
// before; once the pointer has gone further sideways than the drag distance, and further
// sideways than up or down, the area takes the pointer from them (their tap is cancelled)
// and, when it lifts, tells how fast it went. A drag that goes up or down first stays theirs
// (a list scrolls). A mouse and a finger alike: an item that takes the mouse press, as a
// MouseArea does, hides it from a pointer handler below it, but not from a parent that
// watches its children's events.
//   swiped(velocity)   at the end of a swipe: px/s along x over its last 100 ms, negative to
//                      the left; 0 when the pointer stood still that long before it lifted
//   swiping            while it holds the pointer

#include <QList>
#include <QPointF>
#include <QQuickItem>

class QPointerEvent;

namespace kds {

struct SwipeSample {
    qreal x = 0;
    quint64 timestampMs = 0;
};

// The speed along x (px/s) over the samples of the last 100 ms up to endMs, the last sample
// being where the pointer lifted; 0 without two samples in that time.
[[nodiscard]] qreal swipeVelocity(const QList<SwipeSample>& samples, quint64 endMs);

class SwipeArea : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool swiping READ swiping NOTIFY swipingChanged)

public:
    explicit SwipeArea(QQuickItem* parent = nullptr);

    [[nodiscard]] bool swiping() const { return m_phase == Phase::swiping; }

Q_SIGNALS:
    void swiped(qreal velocity);
    void swipingChanged();

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;

private:
    // idle: no pointer down; watching: a pointer down on a child, not yet gone far enough to
    // tell; swiping: the area holds the pointer.
    enum class Phase { idle, watching, swiping };

    // Follows the pointer through one event; true when the area takes it.
    bool follow(QPointerEvent* event);
    void setPhase(Phase phase);

    Phase m_phase = Phase::idle;
    int m_pointId = -1;
    QPointF m_pressAt;
    QList<SwipeSample> m_samples;
};

}  // namespace kds
