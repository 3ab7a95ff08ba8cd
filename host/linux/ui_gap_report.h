#pragma once
// A benchmarks' aid of the launcher: how long the UI thread, on which the engine and the
// application run, goes without turning its event loop. A timer of 1 ms ticks on it, and
// every gap between two ticks longer than the threshold is printed as a line
// "ui-gap END_NS LENGTH_NS" on stdout (END_NS the monotonic clock in nanoseconds when the
// gap ended, as --watch reports frames), so that a parent process can tell what kept the
// thread and when. Off unless --report-ui-gaps is given.

#include <QObject>
#include <QTimer>

namespace kds::host {

class UiGapReport final : public QObject {
    Q_OBJECT
public:
    explicit UiGapReport(int thresholdMs, QObject* parent = nullptr);

private:
    void onTick();

    QTimer m_timer;
    qint64 m_thresholdNs;
    qint64 m_lastNs;
};

}  // namespace kds::host
