/*
 * Recovers calls that fail with status 401 or 498 by renewing the stored tokens and repeating the
 * call. onError decides between an immediate repeat, a refresh and ending the session.
 * ensureRefreshed lets calls that fail together share one refresh, held as a Flight in m_current;
 * fly runs it and wakes the waiting calls, and retry sends each again. New tokens must be saved
 * before the waiters wake, because retry reads them from the preferences. Nothing is locked, and
 * cancelled waiters resume on the application object's thread, so the calls belong on that thread.
 */
#include "core/interceptors/access_token_refresher_interceptor.h"

#include "core/services/shared_preferences_service.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <vector>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcTokenRefresh, "kds.api.refresh")

constexpr std::array<const char*, 3> kDeviceHeaders{"Device-App", "Device-Id", "Device-Type"};

// One call waiting for a refresh. Resumed once: by the refresh ending or by its cancel,
// whichever comes first.
struct FlightWaiter {
    std::coroutine_handle<> handle;
    bool resumed = false;
    bool cancelled = false;

    void resume() {
        if (resumed) {
            return;
        }
        // Marked before resuming, because the coroutine may run on and cause another resume() of
        // this waiter before handle.resume() returns; resuming the handle twice would be undefined
        // behaviour.
        resumed = true;
        handle.resume();
    }
};

}  // namespace

// One refresh and the calls waiting for it. outcome stays empty until fly sets it; the flight is
// shared, so an awaiter can still read it after m_current has moved on.
struct TokenRefresher::Flight {
    std::optional<Outcome> outcome;
    std::vector<std::shared_ptr<FlightWaiter>> waiters;
};

namespace {

// Yields the flight's outcome, or none for a cancelled call. A cancel ends this one wait only; the
// refresh goes on for the others.
class FlightAwaiter {
public:
    FlightAwaiter(std::shared_ptr<TokenRefresher::Flight> flight, CancelTokenPtr cancelToken)
        : m_flight(std::move(flight)), m_cancelToken(std::move(cancelToken)) {}

    [[nodiscard]] bool await_ready() const noexcept {
        // fly can end without suspending, for instance when no refresh token is stored; a call
        // that suspended after that would never be woken.
        return m_flight->outcome.has_value() || (m_cancelToken && m_cancelToken->isCancelled());
    }

    void await_suspend(std::coroutine_handle<> waiting) {
        m_waiter = std::make_shared<FlightWaiter>();
        m_waiter->handle = waiting;
        m_flight->waiters.push_back(m_waiter);
        if (m_cancelToken) {
            // Weak, so that the listener does not keep the waiter alive; a late cancel finds it
            // gone or already resumed and does nothing.
            const std::weak_ptr<FlightWaiter> weak = m_waiter;
            m_listener = m_cancelToken->addListener([weak] {
                const auto waiter = weak.lock();
                if (!waiter || waiter->resumed) {
                    return;
                }
                waiter->cancelled = true;
                // Resumed on a later turn, not inside whoever called cancel().
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [waiter] { waiter->resume(); }, Qt::QueuedConnection);
            });
        }
    }

    std::optional<TokenRefresher::Outcome> await_resume() {
        if (m_cancelToken && m_listener) {
            m_cancelToken->removeListener(*m_listener);
        }
        if (m_waiter) {
            std::erase(m_flight->waiters, m_waiter);
            // Tested before the outcome: a call cancelled just before the refresh ended still
            // counts as cancelled, even if fly woke it first.
            if (m_waiter->cancelled) {
                return std::nullopt;
            }
        }
        return m_flight->outcome;
    }

private:
    std::shared_ptr<TokenRefresher::Flight> m_flight;
    CancelTokenPtr m_cancelToken;
    std::shared_ptr<FlightWaiter> m_waiter;
    std::optional<quint64> m_listener;
};

const char* outcomeName(TokenRefresher::Outcome outcome) {
    switch (outcome) {
    case TokenRefresher::Outcome::success:
        return "success";
    case TokenRefresher::Outcome::rejected:
        return "rejected";
    case TokenRefresher::Outcome::transient:
        return "transient";
    }
    return "?";
}

}  // namespace

TokenRefresher::TokenRefresher(QNetworkAccessManager& network, Scheduler& scheduler,
                               std::shared_ptr<SharedPreferencesService> preferences, qint64 timeoutMs,
                               FailureReporter reportFailure)
    : m_network(network),
      m_scheduler(scheduler),
      m_preferences(std::move(preferences)),
      m_timeoutMs(timeoutMs),
      m_reportFailure(std::move(reportFailure)) {}

int TokenRefresher::waitingCount() const {
    return m_current ? static_cast<int>(m_current->waiters.size()) : 0;
}

std::optional<QString> TokenRefresher::storedToken(const char* key) const {
    try {
        auto token = m_preferences->getValue<QString>(QString::fromLatin1(key));
        if (!token || token->isEmpty()) {
            return std::nullopt;
        }
        return token;
    } catch (const std::exception&) {
        qCWarning(lcTokenRefresh) << "the stored" << key << "is not a text; treated as missing";
        return std::nullopt;
    }
}

QCoro::Task<std::optional<TokenRefresher::Outcome>> TokenRefresher::ensureRefreshed(QString baseUrl,
                                                                                    HttpHeaders failedHeaders,
                                                                                    CancelTokenPtr cancelToken) {
    if (cancelToken && cancelToken->isCancelled()) {
        co_return std::nullopt;
    }
    std::shared_ptr<Flight> flight = m_current;
    if (!flight) {
        flight = std::make_shared<Flight>();
        // Set before fly starts, because a QCoro task runs at once up to its first suspension. A
        // refresh that ends right there clears m_current; setting it afterwards would leave a
        // finished flight for later calls to join.
        m_current = flight;
        fly(shared_from_this(), flight, std::move(baseUrl), std::move(failedHeaders));
    }
    auto outcome = co_await FlightAwaiter(flight, cancelToken);
    co_return outcome;
}

// Its caller does not await it, so the coroutine holds shared pointers to the refresher and the
// flight. Any exception becomes transient, since one that escaped would leave the waiters
// suspended.
QCoro::Task<void> TokenRefresher::fly(std::shared_ptr<TokenRefresher> self, std::shared_ptr<Flight> flight,
                                      QString baseUrl, HttpHeaders failedHeaders) {
    Outcome outcome = Outcome::transient;
    try {
        auto performed = co_await self->performRefresh(std::move(baseUrl), std::move(failedHeaders));
        outcome = performed;
    } catch (...) {
        outcome = Outcome::transient;
    }
    qCInfo(lcTokenRefresh) << "token refresh ended:" << outcomeName(outcome);
    flight->outcome = outcome;
    // Cleared before the waiters wake, so that a call failing again starts a new refresh instead
    // of joining this ended one.
    if (self->m_current == flight) {
        self->m_current.reset();
    }
    // Taken out first: a waiter that resumes may start the next refresh.
    const auto waiters = std::exchange(flight->waiters, {});
    for (const auto& waiter : waiters) {
        waiter->resume();
    }
}

// Sorts the server's answer into an outcome. Only a missing refresh token or a clear refusal is
// rejected, which makes onError end the session: 401 is rejected, while 500, a time-out or a body
// without the expected fields is transient and leaves the session alone.
QCoro::Task<TokenRefresher::Outcome> TokenRefresher::performRefresh(QString baseUrl, HttpHeaders failedHeaders) {
    const auto refreshToken = storedToken(kRefreshTokenKey);
    if (!refreshToken) {
        co_return Outcome::rejected;
    }

    HttpClientSettings settings;
    settings.baseUrl = std::move(baseUrl);
    settings.connectTimeoutMs = m_timeoutMs;
    settings.receiveTimeoutMs = m_timeoutMs;
    // Lets a refusal come back as a response whose status is sorted below; as an exception it
    // would count as transient.
    settings.acceptEveryStatus = true;
    for (const char* name : kDeviceHeaders) {
        if (const auto value = failedHeaders.value(name)) {
            settings.headers.set(name, *value);
        }
    }
    settings.headers.set("authorization", "Bearer " + refreshToken->toUtf8());
    HttpClient client(m_network, m_scheduler, std::move(settings));

    HttpRequest request;
    request.method = APIMethodType::post;
    request.path = QStringLiteral("auth/refresh");

    std::optional<ApiResponse> response;
    try {
        auto answered = co_await client.send(std::move(request));
        response = std::move(answered);
    } catch (const HttpClientError& error) {
        qCWarning(lcTokenRefresh) << "token refresh failed:" << error.textForm();
    } catch (const std::exception& error) {
        qCWarning(lcTokenRefresh) << "token refresh failed:" << error.what();
    } catch (...) {
        qCWarning(lcTokenRefresh) << "token refresh failed";
    }
    if (!response) {
        co_return Outcome::transient;
    }

    const int status = response->statusCode;
    if (status == 401 || status == 403 || status == 498) {
        co_return Outcome::rejected;
    }
    if (status < 200 || status > 299) {
        co_return Outcome::transient;
    }

    const auto body = response->data();
    const auto result = body ? jsonField(*body, "result") : std::nullopt;
    if (!result || !asObject(*result)) {
        co_return Outcome::transient;
    }
    const auto accessValue = jsonField(*result, "access_token");
    const auto refreshValue = jsonField(*result, "refresh_token");
    const auto accessToken = accessValue ? asString(*accessValue) : std::nullopt;
    const auto newRefreshToken = refreshValue ? asString(*refreshValue) : std::nullopt;
    // refresh_token may be absent, and the stored one then stays in use; present but not a text,
    // it spoils the whole answer and neither token is saved.
    if ((refreshValue && !newRefreshToken) || !accessToken || accessToken->isEmpty()) {
        co_return Outcome::transient;
    }

    auto kept = co_await keep(*accessToken, newRefreshToken);
    co_return kept ? Outcome::success : Outcome::transient;
}

// Writes the access token first, and the refresh token only if that worked. A failure is reported
// once, and again only after a later save has succeeded and reset m_refusalTold.
QCoro::Task<bool> TokenRefresher::keep(QString accessToken, std::optional<QString> refreshToken) {
    bool kept = false;
    try {
        auto storedAccess = co_await m_preferences->setValue(QString::fromLatin1(kAccessTokenKey), accessToken);
        kept = storedAccess.has_value();
        if (kept && refreshToken) {
            auto storedRefresh = co_await m_preferences->setValue(QString::fromLatin1(kRefreshTokenKey), *refreshToken);
            kept = storedRefresh.has_value();
        }
    } catch (...) {
        kept = false;
    }
    if (kept) {
        m_refusalTold = false;
        co_return true;
    }
    // The preferences logged why; the cook learns why the session is about to end.
    if (!m_refusalTold && m_reportFailure) {
        m_refusalTold = true;
        try {
            m_reportFailure(kNotSavedMessage);
        } catch (const std::exception& error) {
            qCWarning(lcTokenRefresh) << "telling of the unsaved tokens failed:" << error.what();
        } catch (...) {
            qCWarning(lcTokenRefresh) << "telling of the unsaved tokens failed";
        }
    }
    co_return false;
}

AccessTokenRefresherInterceptor::AccessTokenRefresherInterceptor(std::shared_ptr<TokenRefresher> refresher,
                                                                 QString baseUrl, ExpiredCallback onExpired)
    : m_refresher(std::move(refresher)), m_baseUrl(std::move(baseUrl)), m_onExpired(std::move(onExpired)) {}

// Exceptions of the callback stop here, so that the call still fails with its own HTTP error. The
// callback must bear repeats: three calls waiting on one rejected refresh run it three times.
void AccessTokenRefresherInterceptor::expire() const {
    if (!m_onExpired) {
        return;
    }
    try {
        m_onExpired();
    } catch (const std::exception& error) {
        qCWarning(lcTokenRefresh) << "ending the expired session failed:" << error.what();
    } catch (...) {
        qCWarning(lcTokenRefresh) << "ending the expired session failed";
    }
}

QCoro::Task<ApiResponse> AccessTokenRefresherInterceptor::onError(HttpClientError error, HttpRequest request) {
    const auto status = error.statusCode();
    // Errors without a response have no status and pass through unchanged. So does a 403, although
    // as an answer to the refresh itself it means rejected.
    if (!status || (*status != 401 && *status != 498)) {
        throw error;
    }
    // A call sent before a refresh that has since ended fails late with the token it
    // replaced: the stored token is already the answer, another refresh would only rotate
    // the tokens again (and turn away the calls now carrying the new one).
    if (!m_refresher->isRefreshing()) {
        const auto stored = m_refresher->storedToken(TokenRefresher::kAccessTokenKey);
        if (stored && request.headers.value("authorization") != "Bearer " + stored->toUtf8()) {
            auto repeated = co_await retry(std::move(request), error);
            co_return repeated;
        }
    }
    if (!m_refresher->storedToken(TokenRefresher::kRefreshTokenKey)) {
        expire();
        throw error;
    }

    // This copy keeps the refresher alive while the call is suspended in it.
    const auto refresher = m_refresher;
    auto outcome = co_await refresher->ensureRefreshed(m_baseUrl, request.headers, request.cancelToken);
    if (!outcome) {
        throw HttpClientError(HttpClientErrorKind::cancel, QStringLiteral("The request was cancelled."));
    }
    switch (*outcome) {
    case TokenRefresher::Outcome::success: {
        auto repeated = co_await retry(std::move(request), error);
        co_return repeated;
    }
    case TokenRefresher::Outcome::rejected:
        expire();
        throw error;
    case TokenRefresher::Outcome::transient:
        break;
    }
    throw error;
}

// Reads the stored token anew, so it sends the one a refresh has just saved. The repeat's own HTTP
// error replaces the first: a call that failed with 401 and is then answered 404 fails with 404.
QCoro::Task<ApiResponse> AccessTokenRefresherInterceptor::retry(HttpRequest request, HttpClientError original) {
    const QString accessToken = m_refresher->storedToken(TokenRefresher::kAccessTokenKey).value_or(QString());
    request.headers.set("authorization", "Bearer " + accessToken.toUtf8());
    HttpClientSettings settings;
    settings.baseUrl = m_baseUrl;
    HttpClient client(m_refresher->network(), m_refresher->scheduler(), std::move(settings));

    std::optional<ApiResponse> response;
    std::optional<HttpClientError> repeatError;
    try {
        auto answered = co_await client.fetch(std::move(request));
        response = std::move(answered);
    } catch (const HttpClientError& error) {
        repeatError = error;
    } catch (...) {
        // Any other failure of the repeat fails the call with what it first received.
    }
    if (response) {
        co_return std::move(*response);
    }
    if (repeatError) {
        throw *repeatError;
    }
    throw original;
}

}  // namespace kds
