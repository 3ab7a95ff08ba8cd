#include "core/widgets/entry_tween.h"

#include "core/time/app_time.h"

#include <QAbstractAnimation>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcEntryTween, "kds.widgets.tween")

ClockPtr& tweenClock() {
    static ClockPtr clock;
    return clock;
}

}  // namespace

// Qt's animation timer, as the tween's pace: each tick writes the value of the tween's age.
// It runs until the tween stops it.
class EntryTween::Ticks final : public QAbstractAnimation {
public:
    explicit Ticks(EntryTween& tween) : m_tween(tween) {}

    [[nodiscard]] int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_tween.advance(); }

private:
    EntryTween& m_tween;
};

EntryTween::EntryTween(QObject* parent)
    : QObject(parent), m_clock(tweenClock() ? tweenClock() : appClock()), m_madeAtMs(m_clock->elapsedMs()) {}

EntryTween::~EntryTween() {
    disconnect(m_firstFrame);
    disconnect(m_windowChange);
}

void EntryTween::useClock(ClockPtr clock) {
    tweenClock() = std::move(clock);
}

void EntryTween::setTarget(QObject* target) {
    if (target == m_target) {
        return;
    }
    m_target = target;
    Q_EMIT targetChanged();
    start();
}

void EntryTween::setProperty(const QString& property) {
    if (property == m_property) {
        return;
    }
    m_property = property;
    Q_EMIT propertyChanged();
    start();
}

void EntryTween::setFrom(qreal from) {
    if (from == m_from) {
        return;
    }
    m_from = from;
    Q_EMIT fromChanged();
}

void EntryTween::setTo(qreal to) {
    if (to == m_to) {
        return;
    }
    m_to = to;
    Q_EMIT toChanged();
}

void EntryTween::setDuration(int duration) {
    if (duration == m_duration) {
        return;
    }
    m_duration = duration;
    Q_EMIT durationChanged();
}

void EntryTween::setEasing(const QEasingCurve& easing) {
    if (easing == m_easing) {
        return;
    }
    m_easing = easing;
    Q_EMIT easingChanged();
}

qreal EntryTween::valueAt(qint64 ageMs) const {
    if (m_duration <= 0 || ageMs >= m_duration) {
        return m_to;
    }
    const qreal progress = std::clamp(qreal(ageMs) / qreal(m_duration), qreal(0), qreal(1));
    return m_from + (m_to - m_from) * m_easing.valueForProgress(progress);
}

void EntryTween::componentComplete() {
    m_complete = true;
    start();
}

// Once complete with a target and a property: the value of the present age (the start, as a
// rule), then the first frame and the timer's ticks.
void EntryTween::start() {
    if (!m_complete || m_started || !m_target || m_property.isEmpty()) {
        return;
    }
    m_written = QQmlProperty(m_target, m_property);
    if (!m_written.isValid() || !m_written.isWritable()) {
        qCWarning(lcEntryTween).noquote() << "EntryTween: no writable property" << m_property << "on" << m_target;
        return;
    }
    m_started = true;
    m_running = true;
    Q_EMIT runningChanged();
    advance();
    if (!m_running) {
        return;
    }
    watchFirstFrame();
    m_ticks = std::make_unique<Ticks>(*this);
    m_ticks->start();
}

void EntryTween::watchFirstFrame() {
    if (!m_item) {
        m_item = qobject_cast<QQuickItem*>(m_target);
        if (!m_item) {
            m_item = qobject_cast<QQuickItem*>(parent());
        }
    }
    if (!m_item) {
        return;
    }
    if (QQuickWindow* window = m_item->window()) {
        // The frame prepared next is the first that can hold the item: it draws the value of
        // its own moment. Later frames draw what the timer's ticks wrote, as for any
        // animation (writing at every frame would ask for the next frame at once). The clock
        // counts whole ms and the frame is seen only once drawn, so it is at least 1 ms in:
        // a frame drawn in the millisecond the item was made would otherwise draw the start.
        m_firstFrame = connect(window, &QQuickWindow::afterAnimating, this, [this] {
            disconnect(m_firstFrame);
            m_leastAgeMs = 1;
            advance();
        });
        return;
    }
    m_windowChange = connect(m_item, &QQuickItem::windowChanged, this, [this](QQuickWindow* window) {
        if (window != nullptr) {
            disconnect(m_windowChange);
            watchFirstFrame();
        }
    });
}

void EntryTween::advance() {
    if (!m_running) {
        return;
    }
    const qint64 age = std::max(m_clock->elapsedMs() - m_madeAtMs, m_leastAgeMs);
    if (m_duration <= 0 || age >= m_duration) {
        finish();
        return;
    }
    m_written.write(valueAt(age));
}

void EntryTween::finish() {
    m_written.write(m_to);
    m_running = false;
    disconnect(m_firstFrame);
    disconnect(m_windowChange);
    if (m_ticks) {
        m_ticks->stop();
    }
    Q_EMIT runningChanged();
}

}  // namespace kds
