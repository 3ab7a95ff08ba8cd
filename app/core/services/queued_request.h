#pragma once

// A request of the offline queue (offline_request_queue.h): one server call the board could
// not send yet, as the queue keeps it in memory and as its store writes it to the disk.

#include "core/enums/enums.h"
#include "core/json/json.h"
#include "core/time/date_time.h"
#include "core/time/scheduler.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace kds {

// The queue's log: the queue, its requests and its store write to it.
Q_DECLARE_LOGGING_CATEGORY(lcOfflineQueue)

// The optional parts of a queued request.
struct QueuedRequestOptions {
    // None: a new random (version 4) UUID.
    std::optional<QString> id;
    APIMethodType method = APIMethodType::put;
    int attempts = 0;
    std::optional<QString> scope;
};

// When a request was made: its wall-clock time, and for one made in this run the clock's
// monotonic milliseconds at that moment. The queue orders this run's requests by the stamp,
// which a step of the wall clock (a time-server correction on reconnect) cannot move. A time
// alone (a request read back from the store) is a moment without a stamp.
struct QueuedMoment {
    QueuedMoment(DateTime at, std::optional<qint64> runStampMs = std::nullopt)  // NOLINT: implicit on purpose
        : at(at), runStampMs(runStampMs) {}
    // Both read from clock at once.
    [[nodiscard]] static QueuedMoment now(const Clock& clock) { return {clock.now(), clock.elapsedMs()}; }

    DateTime at;
    std::optional<qint64> runStampMs;
};

// One queued server call. Immutable: the queue replaces a request by a copy when its
// attempts or scope change.
class QueuedRequest {
public:
    // body: the JSON text of an object; anything else counts as the empty object.
    // queuedAt: when the cook made the action; its time is kept as a local time.
    QueuedRequest(QString endpoint, QByteArray body, QString label, QueuedMoment queuedAt,
                  QueuedRequestOptions options = {});
    // A request made now: QueuedMoment::now(clock).
    QueuedRequest(QString endpoint, QByteArray body, QString label, const Clock& clock,
                  QueuedRequestOptions options = {});

    [[nodiscard]] const QString& id() const { return m_id; }
    // Relative to the server's base address, e.g. "ticket-item/mark-as-ready".
    [[nodiscard]] const QString& endpoint() const { return m_endpoint; }
    [[nodiscard]] APIMethodType method() const { return m_method; }
    [[nodiscard]] const QByteArray& body() const { return m_body; }
    // What the action was, for developers' log lines.
    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] const DateTime& queuedAt() const { return m_queuedAt; }
    // The clock's monotonic milliseconds when it was made in this run; none for a request
    // read back from the store or made with a time alone. Never stored.
    [[nodiscard]] std::optional<qint64> runStampMs() const { return m_runStampMs; }
    // Sends that ended in "retry later".
    [[nodiscard]] int attempts() const { return m_attempts; }
    // The OfflineSessionKey of the session that made it; none: any session sends it.
    [[nodiscard]] const std::optional<QString>& scope() const { return m_scope; }

    // The same request (same id) with other attempts or scope.
    [[nodiscard]] QueuedRequest withAttempts(int attempts) const;
    [[nodiscard]] QueuedRequest withScope(std::optional<QString> scope) const;

    // "\"<label>\" → PUT <endpoint> <body>", for log lines.
    [[nodiscard]] QString summary() const;

    // The stored record: {"id", "endpoint", "method" (lower-case name), "body", "label",
    // "queued_at" (ISO-8601 local time without zone, with fractional seconds), "attempts",
    // "scope" (text or null)}, keys in this order.
    void writeMap(JsonWriter& writer) const;
    [[nodiscard]] QByteArray toMap() const;
    // None when the record cannot be a request: not an object; "id", "endpoint", "method"
    // or "queued_at" missing or not text; a method other than the four names; a time that
    // does not parse; "attempts" not an integer or "scope" not text (null counts as
    // absent); an endpoint that carries a scheme, a host or a dot segment (isServerPath),
    // which is logged. A "body" that is not an object reads as the empty object; "label" is read
    // in its text form, empty when absent.
    [[nodiscard]] static std::optional<QueuedRequest> fromMap(const JsonValue& record);

    bool operator==(const QueuedRequest&) const = default;

private:
    QString m_id;
    QString m_endpoint;
    APIMethodType m_method = APIMethodType::put;
    QByteArray m_body;
    QString m_label;
    DateTime m_queuedAt;
    std::optional<qint64> m_runStampMs;
    int m_attempts = 0;
    std::optional<QString> m_scope;
};

}  // namespace kds
