/*
 * Keeps an "HH:mm" text current by waiting once for the next whole minute and then repeating every
 * 60 seconds, with both timers ending in tick().
 */
#include "core/widgets/live_clock.h"

namespace kds {

qint64 liveClockFirstDelayMs(const DateTime& localNow) {
    // At 20 seconds and 250 milliseconds past the minute this gives 60000 - 20000 - 250 = 39750.
    return 60'000 - qint64{localNow.second()} * 1'000 - localNow.millisecond();
}

QString liveClockText(const DateTime& now) {
    const DateTime local = now.toLocal();
    return QStringLiteral("%1:%2")
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

LiveClockPresenter::LiveClockPresenter(ClockPtr clock, SchedulerPtr scheduler, QObject* parent)
    : QObject(parent),
      m_clock(std::move(clock)),
      m_scheduler(std::move(scheduler)),
      m_createdAt(m_clock->now().toLocal()),
      m_text(liveClockText(m_createdAt)) {}

void LiveClockPresenter::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_timer = ScopedTimer(*m_scheduler, m_scheduler->schedule(liveClockFirstDelayMs(m_createdAt), [this] {
        tick();
        m_timer = ScopedTimer(*m_scheduler, m_scheduler->scheduleRepeating(60'000, [this] { tick(); }));
    }));
}

void LiveClockPresenter::tick() {
    QString text = liveClockText(m_clock->now());
    if (text != m_text) {
        m_text = std::move(text);
        Q_EMIT textChanged();
    }
}

}  // namespace kds
