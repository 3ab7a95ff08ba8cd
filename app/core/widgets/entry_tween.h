#pragma once

// EntryTween (QML: Kds.Widgets EntryTween): a number property of an item that has just been
// made, taken from `from` to `to` over `duration` ms along `easing`, timed from the moment
// the tween was made rather than from the animation timer's next tick. A QML animation
// starts at its from-value and moves only at the timer's first tick, about 16 ms later, so
// the first frame that holds a new item (drawn a few ms after it was made) still draws it at
// the start, fully transparent for a fade-in; this tween sets its property for that frame's
// age just before the frame is drawn (QQuickWindow::afterAnimating), and from then on at
// every tick of Qt's animation timer, as any animation. The curve and its length are the
// same: only the moment its time is read from differs.
//
//     Component {
//         id: fadeIn
//         EntryTween { property: "opacity"; from: 0; to: 1; duration: 250 }
//     }
//     ... fadeIn.createObject(item, {target: item})
//
//   target      the object whose property it drives (set before it completes)
//   property    that property's name
//   from, to    the values at the start and at the end (to is written exactly at the end)
//   duration    in ms; 0 or less writes `to` at once
//   easing      the curve, as a QML animation's (linear unless told)
//   running     read-only: until the end is written
//
// Its time is the view kit's clock (appClock(), or the one a test hands to useClock()); the
// ticks that keep the property moving are those of Qt's animation timer.

#include "core/time/scheduler.h"

#include <QEasingCurve>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQmlProperty>
#include <QString>

#include <memory>

class QAbstractAnimation;
class QQuickItem;

namespace kds {

class EntryTween : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString property READ property WRITE setProperty NOTIFY propertyChanged)
    Q_PROPERTY(qreal from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(qreal to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QEasingCurve easing READ easing WRITE setEasing NOTIFY easingChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit EntryTween(QObject* parent = nullptr);
    ~EntryTween() override;

    // The clock every tween made from now on reads; none goes back to appClock().
    static void useClock(ClockPtr clock);

    [[nodiscard]] QObject* target() const { return m_target; }
    void setTarget(QObject* target);
    [[nodiscard]] QString property() const { return m_property; }
    void setProperty(const QString& property);
    [[nodiscard]] qreal from() const { return m_from; }
    void setFrom(qreal from);
    [[nodiscard]] qreal to() const { return m_to; }
    void setTo(qreal to);
    [[nodiscard]] int duration() const { return m_duration; }
    void setDuration(int duration);
    [[nodiscard]] QEasingCurve easing() const { return m_easing; }
    void setEasing(const QEasingCurve& easing);
    [[nodiscard]] bool running() const { return m_running; }

    // The value at this age (ms since the tween was made).
    [[nodiscard]] qreal valueAt(qint64 ageMs) const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void targetChanged();
    void propertyChanged();
    void fromChanged();
    void toChanged();
    void durationChanged();
    void easingChanged();
    void runningChanged();

private:
    class Ticks;

    void start();
    // Writes the value of the tween's present age (at least m_leastAgeMs); at the end, the
    // end value, and stops.
    void advance();
    void finish();
    void watchFirstFrame();

    ClockPtr m_clock;
    qint64 m_madeAtMs = 0;
    // 1 once a frame has drawn the item, so that no later write goes back before it.
    qint64 m_leastAgeMs = 0;
    QPointer<QObject> m_target;
    QString m_property;
    qreal m_from = 0;
    qreal m_to = 1;
    int m_duration = 250;
    QEasingCurve m_easing;
    bool m_complete = false;
    bool m_started = false;
    bool m_running = false;
    QQmlProperty m_written;
    std::unique_ptr<Ticks> m_ticks;
    QPointer<QQuickItem> m_item;
    QMetaObject::Connection m_firstFrame;
    QMetaObject::Connection m_windowChange;
};

}  // namespace kds
