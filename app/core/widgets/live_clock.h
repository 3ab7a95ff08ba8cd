#pragma once

// LiveClock: the top bar's clock, the device's local time (not the branch's zone) as
// "HH:mm". It takes the time when it is made and, once shown (start()), redraws on the next
// whole minute and then every 60 seconds, on the injected clock and scheduler.
//
// QML reads `text` and draws each of its characters in a cell of its own width, so a
// ticking digit never moves its neighbours (the bundled Inter has no tabular-figure switch
// that Qt 6.4 can turn on).

#include "core/time/scheduler.h"

#include <QObject>
#include <QString>

namespace kds {

// Milliseconds from `localNow` to the next whole minute: a full minute at a whole minute.
// Microseconds are ignored, so the tick lands within a millisecond of the minute.
[[nodiscard]] qint64 liveClockFirstDelayMs(const DateTime& localNow);
// "HH:mm" of the instant in the device's local time.
[[nodiscard]] QString liveClockText(const DateTime& now);

class LiveClockPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    LiveClockPresenter(ClockPtr clock, SchedulerPtr scheduler, QObject* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }

    // The first showing: arms the tick to the next whole minute of the creation time. Later
    // calls change nothing.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void textChanged();

private:
    void tick();

    ClockPtr m_clock;
    SchedulerPtr m_scheduler;
    DateTime m_createdAt;
    QString m_text;
    ScopedTimer m_timer;
    bool m_started = false;
};

}  // namespace kds
