#pragma once

// How the offline queue (offline_request_queue.h) sends a request: the face the queue is
// given, how a send ended, and the sender over APIService that the application gives it.

#include "core/services/queued_request.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace kds {

class APIService;
class SharedPreferencesService;

// How one send ended.
enum class QueuedSendOutcome {
    // The server took it.
    sent,
    // The server answered with its error envelope: the request will never succeed.
    rejected,
    // The server answered with an error status: worth one more try.
    retryLater,
    // No answer: keep it and try again later.
    unreachable,
};

struct QueuedSendResult {
    QueuedSendResult() = default;
    explicit QueuedSendResult(QueuedSendOutcome outcome, std::optional<QString> message = std::nullopt)
        : outcome(outcome), message(std::move(message)) {}

    QueuedSendOutcome outcome = QueuedSendOutcome::unreachable;
    std::optional<QString> message;

    bool operator==(const QueuedSendResult&) const = default;
};

// Sends one queued request and says how it went. Never throws for a failed call: every
// error is an outcome.
class QueuedRequestSender {
public:
    virtual ~QueuedRequestSender();
    virtual QCoro::Task<QueuedSendResult> send(QueuedRequest request) = 0;
};

// The sender over APIService, with the access token stored at the moment of sending (not
// the one of when the action was queued). It names no endpoint to cancel.
class HttpQueuedRequestSender final : public QueuedRequestSender {
public:
    // Asked at each send, so a service replaced meanwhile is the one used.
    using ApiSource = std::function<APIService&()>;
    using PreferencesSource = std::function<SharedPreferencesService&()>;
    // The preference the access token is stored under.
    static constexpr auto kAccessTokenKey = "accessToken";

    HttpQueuedRequestSender(ApiSource api, PreferencesSource preferences);

    QCoro::Task<QueuedSendResult> send(QueuedRequest request) override;

private:
    ApiSource m_api;
    PreferencesSource m_preferences;
};

}  // namespace kds
