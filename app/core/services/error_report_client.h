#pragma once

// The error-reporting client: carries one report at a time to the remote error-reporting
// service as an event envelope over HTTP.
//
// The address comes from the environment key SENTRY_URL. A key-carrying address of the
// form scheme://KEY@host[:port][/prefix]/PROJECT is read as the service's project address:
// reports go to scheme://host[:port][/prefix]/api/PROJECT/envelope/ with the key in an
// auth header. Any other http(s) address receives the envelope as given. An empty or
// unusable address turns reporting off; start-up refuses an unusable one, and a plain
// http one of another machine unless the environment allows it (AppEnvironment::checked).
// A redirect is followed only on the same server, and the answer's body is dropped as it
// arrives. The key and the address are never logged.
//
// ErrorReportService (error_report_service.h) decides what to report; this client only
// sends, and never lets a sending problem reach its caller.

#include "core/time/scheduler.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace kds {

Q_DECLARE_LOGGING_CATEGORY(lcErrorReport)

// What went wrong, as the report names it: the error's kind ("ServerException",
// "std::runtime_error", "StateError") and its message.
struct ReportedError {
    QString type;
    QString message;

    // The kind and message of a caught error; an error that is no std::exception, or no
    // error at all, still gives a usable value.
    [[nodiscard]] static ReportedError from(const std::exception_ptr& error);
    // A fault found by a check rather than thrown ("websocket subscribe was never confirmed").
    [[nodiscard]] static ReportedError stateError(QString message);

    bool operator==(const ReportedError&) const = default;
};

// One entry of a report's extra data. Values may be null (QVariant()), truth values,
// numbers, texts, lists (QStringList, QVariantList) or maps; anything else is written as
// its text form, or null when it has none.
struct ReportField {
    QString key;
    QVariant value;

    bool operator==(const ReportField&) const = default;
};

// The caller's extra data, in the order the keys are to be sent.
using ErrorReportExtra = QList<ReportField>;

struct ReportTag {
    QString key;
    QString value;

    bool operator==(const ReportTag&) const = default;
};

struct ErrorReport {
    ReportedError error;
    QString stackTrace;              // empty when the caller had none
    QStringList fingerprint;         // empty: the service groups by its own rules
    QList<ReportTag> tags;           // in the order sent
    ErrorReportExtra reportContext;  // sent as the context "report" unless empty

    bool operator==(const ErrorReport&) const = default;
};

class ErrorReportClient {
public:
    virtual ~ErrorReportClient() = default;

    // Completes when the report was delivered, refused, dropped or given up on; never throws.
    virtual QCoro::Task<void> capture(ErrorReport report) = 0;
};

using ErrorReportClientPtr = std::shared_ptr<ErrorReportClient>;

// Where reports go, read from the configured address.
struct ErrorReportTarget {
    QUrl endpoint;
    QString publicKey;  // empty for an address used as given

    // None when the address is empty or cannot be used (not http(s), no host, or a
    // key-carrying address without a project).
    [[nodiscard]] static std::optional<ErrorReportTarget> fromAddress(const QString& address);

    bool operator==(const ErrorReportTarget&) const = default;
};

struct ErrorReportClientOptions {
    // A dead reporting server costs at most this long per report.
    qint64 timeoutMs = 10'000;
    // Reports beyond this many unanswered ones are dropped rather than queued, so that a
    // slow server never piles up requests.
    int maxInFlight = 4;
};

class HttpErrorReportClient final : public ErrorReportClient {
public:
    HttpErrorReportClient(const QString& address, SchedulerPtr scheduler, ClockPtr clock,
                          ErrorReportClientOptions options = {});
    ~HttpErrorReportClient() override;

    HttpErrorReportClient(const HttpErrorReportClient&) = delete;
    HttpErrorReportClient& operator=(const HttpErrorReportClient&) = delete;

    QCoro::Task<void> capture(ErrorReport report) override;

    // False when the address turned reporting off.
    [[nodiscard]] bool isEnabled() const;
    [[nodiscard]] int inFlight() const;

    // The three lines of one envelope: its header, the item header and the event.
    [[nodiscard]] static QByteArray envelope(const ErrorReport& report, const QString& eventId, const DateTime& now);
    // A fresh random (version 4) identifier as 32 lowercase hex digits.
    [[nodiscard]] static QString newEventId();

private:
    struct Shared;
    // Holds its own share of the client's state, so that requests still in flight when
    // the client goes finish (or time out) without touching a destroyed object.
    static QCoro::Task<void> send(std::shared_ptr<Shared> shared, ErrorReport report);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace kds
