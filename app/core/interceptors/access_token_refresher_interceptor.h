#pragma once

// Renews the access token when the server turns a call away with 401 or 498, and repeats
// the call with the new one.
//
// All calls that fail so while a refresh runs share that one refresh: the TokenRefresher
// holds it, and each call, when it succeeds, repeats its own request with the new token.
// A refresh the server refuses (401, 403 or 498), or no refresh token at all, ends the
// session; any other failure of the refresh fails only the calls that waited for it.
// The refresh request has the same time-outs as every call: a hung refresh ends as a
// time-out (a transient failure) instead of holding every later 401 for ever.

#include "core/interceptors/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kds {

class Scheduler;
class SharedPreferencesService;

class TokenRefresher : public std::enable_shared_from_this<TokenRefresher> {
public:
    static constexpr const char* kAccessTokenKey = "accessToken";
    static constexpr const char* kRefreshTokenKey = "refreshToken";
    static constexpr qint64 kDefaultTimeoutMs = 10000;

    enum class Outcome { success, rejected, transient };

    // Tells the person what went wrong, in the red snack bar.
    using FailureReporter = std::function<void(const QString& message)>;
    // New tokens the preferences could not keep: the server has replaced the ones the
    // display still holds, and the session will end at the next refresh.
    static inline const QString kNotSavedMessage =
        QStringLiteral("The renewed sign-in could not be saved on this device: the disk is full or not writable.");

    // The network access manager and the scheduler must outlive every refresh. A refresh
    // whose tokens the preferences refuse is told through reportFailure once, not again at
    // every later refresh while the disk keeps refusing, but again after a refresh's
    // tokens were kept; empty: only logged.
    TokenRefresher(QNetworkAccessManager& network, Scheduler& scheduler,
                   std::shared_ptr<SharedPreferencesService> preferences, qint64 timeoutMs = kDefaultTimeoutMs,
                   FailureReporter reportFailure = {});

    // Waits for the refresh in flight, or starts one: POST "auth/refresh" under baseUrl,
    // with the device headers of failedHeaders. None when cancelToken is cancelled before
    // the refresh ends: only that waiter stops, the refresh goes on for the others.
    QCoro::Task<std::optional<Outcome>> ensureRefreshed(QString baseUrl, HttpHeaders failedHeaders,
                                                        CancelTokenPtr cancelToken);

    [[nodiscard]] bool isRefreshing() const { return m_current != nullptr; }
    // Calls waiting for the refresh in flight.
    [[nodiscard]] int waitingCount() const;

    // The stored token under key; none when missing, empty or not a text.
    [[nodiscard]] std::optional<QString> storedToken(const char* key) const;

    [[nodiscard]] QNetworkAccessManager& network() const { return m_network; }
    [[nodiscard]] Scheduler& scheduler() const { return m_scheduler; }

    struct Flight;

private:
    static QCoro::Task<void> fly(std::shared_ptr<TokenRefresher> self, std::shared_ptr<Flight> flight, QString baseUrl,
                                 HttpHeaders failedHeaders);
    // Never throws.
    QCoro::Task<Outcome> performRefresh(QString baseUrl, HttpHeaders failedHeaders);
    // Stores the new tokens; false when the preferences refused either, which is told.
    QCoro::Task<bool> keep(QString accessToken, std::optional<QString> refreshToken);

    QNetworkAccessManager& m_network;
    Scheduler& m_scheduler;
    std::shared_ptr<SharedPreferencesService> m_preferences;
    qint64 m_timeoutMs;
    FailureReporter m_reportFailure;
    // Whether the person has been told of the refused tokens since tokens were last kept.
    bool m_refusalTold = false;
    std::shared_ptr<Flight> m_current;
};

class AccessTokenRefresherInterceptor final : public HttpErrorInterceptor {
public:
    using ExpiredCallback = std::function<void()>;

    AccessTokenRefresherInterceptor(std::shared_ptr<TokenRefresher> refresher, QString baseUrl,
                                    ExpiredCallback onExpired);

    // Passes on every error but 401 and 498 with a response. For those: without a refresh
    // token, ends the session and fails with the error; otherwise joins the shared refresh
    // and then repeats the request (success), ends the session and fails (rejected), or
    // fails (transient), always with the error received. A cancel while waiting ends this
    // call as cancelled.
    QCoro::Task<ApiResponse> onError(HttpClientError error, HttpRequest request) override;

private:
    // The failed request again, as it was but for the new bearer token, on a client with
    // only the base address and no interceptor: a repeat is never refreshed again.
    QCoro::Task<ApiResponse> retry(HttpRequest request, HttpClientError original);
    void expire() const;

    std::shared_ptr<TokenRefresher> m_refresher;
    QString m_baseUrl;
    ExpiredCallback m_onExpired;
};

}  // namespace kds
