#include "core/services/queued_request_sender.h"

#include "core/errors/http_client_error.h"
#include "core/services/api_service.h"
#include "core/services/shared_preferences_service.h"
#include "core/utils/response_util.h"

#include <exception>
#include <utility>

namespace kds {

QueuedRequestSender::~QueuedRequestSender() = default;

HttpQueuedRequestSender::HttpQueuedRequestSender(ApiSource api, PreferencesSource preferences)
    : m_api(std::move(api)), m_preferences(std::move(preferences)) {}

QCoro::Task<QueuedSendResult> HttpQueuedRequestSender::send(QueuedRequest request) {
    QueuedSendResult result(QueuedSendOutcome::retryLater);
    try {
        ApiRequestOptions options;
        options.param = ApiParam{request.body()};
        // The token stored now: it may have been refreshed since the action was queued.
        options.token = m_preferences().getValue<QString>(QString::fromLatin1(kAccessTokenKey));
        APIService& api = m_api();
        auto response = co_await api.request(request.endpoint(), request.method(), std::move(options));
        if (!response) {
            result = QueuedSendResult(QueuedSendOutcome::unreachable);
        } else {
            const auto data = response->data();
            if (ResponseUtil::isErrorEnvelope(data)) {
                result = QueuedSendResult(QueuedSendOutcome::rejected, ResponseUtil::apiErrorMessage(data));
            } else {
                result = QueuedSendResult(QueuedSendOutcome::sent);
            }
        }
    } catch (const HttpClientError& error) {
        const auto status = error.statusCode();
        if (!status || *status <= 0) {
            result = QueuedSendResult(QueuedSendOutcome::unreachable);
        } else {
            result = QueuedSendResult(QueuedSendOutcome::retryLater, ResponseUtil::apiErrorMessage(error));
        }
    } catch (const std::exception& error) {
        result = QueuedSendResult(QueuedSendOutcome::retryLater, QString::fromUtf8(error.what()));
    } catch (...) {
        result = QueuedSendResult(QueuedSendOutcome::retryLater, QStringLiteral("unknown error"));
    }
    co_return result;
}

}  // namespace kds
