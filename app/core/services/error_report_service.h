#pragma once

// The one sender of error reports: faults the kitchen staff cannot see (unreadable socket
// frames, tickets skipped while reading the server's JSON, a realtime channel that stays
// down) go through capture() to the error-reporting client, so that they can be followed
// up remotely.
//
// Each reason is sent at most once every 300 seconds: a fault that repeats every second
// makes one report every five minutes. The time of a reason's last attempt is taken
// before sending, so a report that then fails still blocks its reason. Every report is
// grouped by its reason (fingerprint [reason]) and tagged "area" = "realtime",
// "device_id" and "branch_id" ("unknown" when not found); the caller's extra data goes
// as the context "report", left out when empty.
//
// Nothing inside capture reaches the caller: a missing client, a failing identifier
// lookup or a failing send all end silently. The throttle belongs to the thread the
// service was made on (the UI thread); capture called on another thread is handed over
// to it, so reports from background workers are safe to make.

#include "core/services/error_report_client.h"
#include "core/time/scheduler.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kds {

// Where a report comes from. The functions are supplied by the start-up wiring; an empty
// function, one that throws or one that gives an empty text counts as not found.
struct ErrorReportOrigin {
    // The device's identifier; asked for until it has been found once, then kept.
    std::function<QCoro::Task<QString>()> deviceId;
    // The signed-in branch's id, none without a session; asked for on every report, so
    // that reports follow a change of branch or a sign-out at once.
    std::function<std::optional<QString>()> branchId;
};

class ErrorReportService {
public:
    static constexpr qint64 kThrottleMs = 300'000;

    explicit ErrorReportService(ClockPtr clock, ErrorReportClientPtr client = {}, ErrorReportOrigin origin = {});
    ~ErrorReportService();

    ErrorReportService(const ErrorReportService&) = delete;
    ErrorReportService& operator=(const ErrorReportService&) = delete;

    // The process-wide instance, made on first use and never freed. It has no client
    // until start-up gives it one; reports made before that are throttled and lost.
    [[nodiscard]] static ErrorReportService& shared();

    void setClient(ErrorReportClientPtr client);
    void setOrigin(ErrorReportOrigin origin);

    // Reports error under reason without making the caller wait; never throws.
    void capture(const std::exception_ptr& error, const QString& reason, const QString& stackTrace = {},
                 const ErrorReportExtra& extra = {});
    void capture(const ReportedError& error, const QString& reason, const QString& stackTrace = {},
                 const ErrorReportExtra& extra = {});

    // The same, completing once the client is done with the report (or it was dropped).
    // On the service's own thread only.
    QCoro::Task<void> captureAndWait(ReportedError error, QString reason, QString stackTrace = {},
                                     ErrorReportExtra extra = {});

private:
    struct State;
    static QCoro::Task<void> report(std::shared_ptr<State> state, ReportedError error, QString reason,
                                    QString stackTrace, ErrorReportExtra extra);
    static QCoro::Task<QString> findDeviceId(std::shared_ptr<State> state);
    [[nodiscard]] static QString findBranchId(const State& state);

    std::shared_ptr<State> m_state;
};

// For the application's catch-all points (a failed slot, a detached task that ended in an
// error nobody handled): reports what went wrong through the shared service.
void captureException(const QString& reason, const QString& what, const ErrorReportExtra& extra = {});

}  // namespace kds
