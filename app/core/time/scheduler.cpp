#include "core/time/scheduler.h"

#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <exception>
#include <utility>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcScheduler, "kds.time.scheduler")
}

ScopedTimer::ScopedTimer(ScopedTimer&& other) noexcept
    : m_scheduler(std::exchange(other.m_scheduler, nullptr)), m_handle(std::exchange(other.m_handle, {})) {}

ScopedTimer& ScopedTimer::operator=(ScopedTimer&& other) noexcept {
    if (this != &other) {
        cancel();
        m_scheduler = std::exchange(other.m_scheduler, nullptr);
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

void ScopedTimer::cancel() {
    if (m_scheduler && m_handle.isValid()) {
        m_scheduler->cancel(m_handle);
    }
    m_handle = {};
}

bool ScopedTimer::isScheduled() const {
    return m_scheduler && m_scheduler->isScheduled(m_handle);
}

SystemClock::SystemClock() {
    m_elapsed.start();
}

DateTime SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
    return DateTime::fromUsSinceEpoch(us).value_or(DateTime());
}

qint64 SystemClock::elapsedMs() const {
    return m_elapsed.elapsed();
}

QtScheduler::QtScheduler() = default;

// The timers are children of m_context and go with it.
QtScheduler::~QtScheduler() = default;

TimerHandle QtScheduler::schedule(qint64 delayMs, Callback callback) {
    return start(delayMs, std::move(callback), false);
}

TimerHandle QtScheduler::scheduleRepeating(qint64 intervalMs, Callback callback) {
    return start(std::max<qint64>(intervalMs, 1), std::move(callback), true);
}

TimerHandle QtScheduler::start(qint64 delayMs, Callback callback, bool repeating) {
    const quint64 id = m_nextId++;
    auto* timer = new QTimer(&m_context);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id] { fire(id); });
    m_entries.insert(id, Entry{timer, std::move(callback), repeating});
    timer->start(std::chrono::milliseconds(std::max<qint64>(delayMs, 0)));
    return TimerHandle{id};
}

void QtScheduler::cancel(TimerHandle handle) {
    const auto found = m_entries.find(handle.id);
    if (found == m_entries.end()) {
        return;
    }
    QTimer* timer = found->timer;
    m_entries.erase(found);
    timer->stop();
    // Later, because cancel may be called from inside this timer's own timeout.
    timer->deleteLater();
}

bool QtScheduler::isScheduled(TimerHandle handle) const {
    return m_entries.contains(handle.id);
}

void QtScheduler::fire(quint64 id) {
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) {
        return;
    }
    // A copy: the callback may cancel itself or schedule others, which changes the table.
    Callback callback = found->callback;
    if (!found->repeating) {
        found->timer->deleteLater();
        m_entries.erase(found);
    }
    try {
        callback();
    } catch (const std::exception& error) {
        qCWarning(lcScheduler) << "scheduled callback failed:" << error.what();
    } catch (...) {
        qCWarning(lcScheduler) << "scheduled callback failed with an unknown error";
    }
}

}  // namespace kds
