/*
 * Detects stalls of its thread's event loop by reading the steady clock at every timer tick and
 * comparing it with the previous reading; the constructor's own reading is the first.
 */
#include "ui_gap_report.h"

#include <chrono>
#include <cstdio>

namespace kds::host {

namespace {

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

UiGapReport::UiGapReport(int thresholdMs, QObject* parent)
    : QObject(parent), m_thresholdNs(qint64(thresholdMs) * 1'000'000), m_lastNs(monotonicNs()) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &UiGapReport::onTick);
    m_timer.start();
}

void UiGapReport::onTick() {
    const qint64 now = monotonicNs();
    if (now - m_lastNs > m_thresholdNs) {
        std::printf("ui-gap %lld %lld\n", static_cast<long long>(now), static_cast<long long>(now - m_lastNs));
        // Flushed at once, since stdout is usually block-buffered on a pipe and the reader would
        // get the line late.
        std::fflush(stdout);
    }
    m_lastNs = now;
}

}  // namespace kds::host
