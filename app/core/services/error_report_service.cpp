#include "core/services/error_report_service.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace kds {

namespace {

const QString kUnknown = QStringLiteral("unknown");

}  // namespace

struct ErrorReportService::State {
    State(ClockPtr clock, ErrorReportClientPtr client, ErrorReportOrigin origin)
        : clock(std::move(clock)), client(std::move(client)), origin(std::move(origin)) {
        // The shared instance may first be asked for by a background worker.
        if (auto* app = QCoreApplication::instance(); app != nullptr && context.thread() != app->thread()) {
            context.moveToThread(app->thread());
        }
    }

    ClockPtr clock;
    ErrorReportClientPtr client;
    ErrorReportOrigin origin;
    // Monotonic milliseconds of each reason's last attempt: setting the wall clock back
    // must not silence a reason for longer than the throttle.
    QHash<QString, qint64> lastSentMs;
    std::optional<QString> deviceId;
    // Lives on the thread that owns the throttle; captures from other threads are posted to it.
    QObject context;
};

ErrorReportService::ErrorReportService(ClockPtr clock, ErrorReportClientPtr client, ErrorReportOrigin origin)
    : m_state(std::make_shared<State>(std::move(clock), std::move(client), std::move(origin))) {}

ErrorReportService::~ErrorReportService() = default;

ErrorReportService& ErrorReportService::shared() {
    static auto* instance = new ErrorReportService(std::make_shared<SystemClock>());
    return *instance;
}

void ErrorReportService::setClient(ErrorReportClientPtr client) {
    m_state->client = std::move(client);
}

void ErrorReportService::setOrigin(ErrorReportOrigin origin) {
    m_state->origin = std::move(origin);
    m_state->deviceId.reset();
}

void ErrorReportService::capture(const std::exception_ptr& error, const QString& reason, const QString& stackTrace,
                                 const ErrorReportExtra& extra) {
    capture(ReportedError::from(error), reason, stackTrace, extra);
}

void ErrorReportService::capture(const ReportedError& error, const QString& reason, const QString& stackTrace,
                                 const ErrorReportExtra& extra) {
    try {
        if (QThread::currentThread() != m_state->context.thread()) {
            QMetaObject::invokeMethod(
                &m_state->context,
                [state = m_state, error, reason, stackTrace, extra] {
                    // The task runs on by itself; it ends itself and catches everything.
                    report(state, error, reason, stackTrace, extra);
                },
                Qt::QueuedConnection);
            return;
        }
        report(m_state, error, reason, stackTrace, extra);
    } catch (...) {
        qCDebug(lcErrorReport) << "error report for" << reason << "could not be started";
    }
}

QCoro::Task<void> ErrorReportService::captureAndWait(ReportedError error, QString reason, QString stackTrace,
                                                     ErrorReportExtra extra) {
    return report(m_state, std::move(error), std::move(reason), std::move(stackTrace), std::move(extra));
}

QCoro::Task<void> ErrorReportService::report(std::shared_ptr<State> state, ReportedError error, QString reason,
                                             QString stackTrace, ErrorReportExtra extra) {
    try {
        // Checked and stored before the first wait, so that two reports of one reason made
        // back to back send once.
        const qint64 nowMs = state->clock->elapsedMs();
        const auto last = state->lastSentMs.constFind(reason);
        if (last != state->lastSentMs.cend() && nowMs - *last < kThrottleMs) {
            co_return;
        }
        state->lastSentMs.insert(reason, nowMs);

        const QString deviceId = co_await findDeviceId(state);
        const QString branchId = findBranchId(*state);

        const ErrorReportClientPtr client = state->client;
        if (!client) {
            co_return;
        }
        ErrorReport outgoing;
        outgoing.error = std::move(error);
        outgoing.stackTrace = std::move(stackTrace);
        outgoing.fingerprint = QStringList{reason};
        outgoing.tags = {
            {QStringLiteral("area"), QStringLiteral("realtime")},
            {QStringLiteral("device_id"), deviceId},
            {QStringLiteral("branch_id"), branchId},
        };
        outgoing.reportContext = std::move(extra);
        co_await client->capture(std::move(outgoing));
    } catch (const std::exception& caught) {
        qCDebug(lcErrorReport) << "error report for" << reason << "failed:" << caught.what();
    } catch (...) {
        qCDebug(lcErrorReport) << "error report for" << reason << "failed";
    }
}

QCoro::Task<QString> ErrorReportService::findDeviceId(std::shared_ptr<State> state) {
    if (state->deviceId) {
        co_return std::as_const(*state->deviceId);
    }
    try {
        if (state->origin.deviceId) {
            const QString found = co_await state->origin.deviceId();
            const QString trimmed = found.trimmed();
            if (!trimmed.isEmpty()) {
                state->deviceId = trimmed;
                co_return trimmed;
            }
        }
    } catch (...) {
        // Not found this time; the next report asks again.
    }
    co_return kUnknown;
}

QString ErrorReportService::findBranchId(const State& state) {
    try {
        if (state.origin.branchId) {
            const std::optional<QString> found = state.origin.branchId();
            if (found && !found->trimmed().isEmpty()) {
                return *found;
            }
        }
    } catch (...) {
        // No branch to name.
    }
    return kUnknown;
}

void captureException(const QString& reason, const QString& what, const ErrorReportExtra& extra) {
    ErrorReportService::shared().capture(ReportedError{QStringLiteral("UncaughtException"), what}, reason, {}, extra);
}

}  // namespace kds
