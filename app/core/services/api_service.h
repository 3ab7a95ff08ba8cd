#pragma once

// The one way the application calls the back office's REST interface.
//
//     auto response = co_await APIService::instance().request(
//         QStringLiteral("ticket/by-order"), APIMethodType::get,
//         {.param = ApiParam::object({{"branch", branchId}}), .token = accessToken});
//     if (!response) co_return ...;          // cancelled: no data
//     auto body = response->data();          // the decoded JSON body
//
// Each call goes out on a client of its own with the environment's base address, 10-second
// connect and receive time-outs and the device headers. A later call can cancel an earlier
// one in flight by naming its endpoint (shouldBeCancelledEndpoint). With a token, a 401 or
// 498 answer refreshes the token once for all calls failing together and repeats the call
// (core/interceptors/access_token_refresher_interceptor.h); a refused refresh ends the
// session. After every call the server-reachable flag of InternetConnectionStatusService
// says whether the server answered.
//
// Errors: HttpClientError, rethrown as the client raised it (core/errors/exceptions.h turns
// it into the project's exceptions); EnvironmentError when the environment is not loaded;
// an error of the device identity. Nothing about tokens or authorisation is logged.

#include "core/constants/app_environment.h"
#include "core/enums/enums.h"
#include "core/interceptors/http_client.h"
#include "core/time/scheduler.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QNetworkAccessManager;
class QObject;

namespace kds {

class DeviceIdService;
class InternetConnectionStatusService;
class JsonWriter;
class SharedPreferencesService;
class TokenRefresher;

// A call's parameters as one JSON value. A GET sends the members of an object as query
// parameters (and drops anything else); the other methods send it as the JSON body.
struct ApiParam {
    QByteArray json;

    [[nodiscard]] static ApiParam fromWriter(const JsonWriter& writer);
    // An object of text members, in the order given.
    [[nodiscard]] static ApiParam object(std::initializer_list<std::pair<const char*, QString>> members);

    bool operator==(const ApiParam&) const = default;
};

// The optional arguments of APIService::request.
struct ApiRequestOptions {
    // Declared, so that the options are not an aggregate: GCC 12 destroys the members of a
    // braced aggregate temporary twice when it is made inside a co_await expression (a default
    // argument `= {}` or `request(..., {.token = t})`), which would free a token or a body twice.
    // A class with a constructor of its own is destroyed once there.
    ApiRequestOptions() = default;

    std::optional<ApiParam> param;
    // The access token; sent as "Bearer <token>" and refreshed on 401 or 498.
    std::optional<QString> token;
    // An authorisation value of the caller's own, used when no token is given.
    std::optional<QString> authorizationBase;
    // The endpoint whose call in flight is cancelled before this one starts.
    std::optional<QString> shouldBeCancelledEndpoint;
};
static_assert(!std::is_aggregate_v<ApiRequestOptions>, "see ApiRequestOptions()");

class APIService {
public:
    // Ten seconds to connect, and ten between answer bytes; a whole call (its repeat after a
    // token refresh too) has kDeadlineInReceiveTimeouts times that, 60 s, however its bytes come.
    static constexpr qint64 kTimeoutMs = 10000;

    struct Dependencies {
        SchedulerPtr scheduler;
        std::shared_ptr<const AppEnvironment> environment;
        std::shared_ptr<SharedPreferencesService> preferences;
        // Asked at each call, as the device identity lives in the container.
        std::function<std::shared_ptr<DeviceIdService>()> deviceIdService;
        // Must outlive the service.
        InternetConnectionStatusService* connectionStatus = nullptr;
        // The root navigator; null before it exists or once it is gone.
        std::function<QObject*()> navigatorContext;
        // Signs the device out with the session marked as expired.
        std::function<void()> logOutExpiredSession;
        // Tells the person what the display could not keep (a refresh's tokens the disk
        // refused), in the red snack bar; empty: only logged.
        std::function<void(const QString& message)> reportFailure;
        qint64 timeoutMs = kTimeoutMs;
        // The longest answer body a call reads; a longer one fails the call.
        qint64 maxBodyBytes = kMaxResponseBodyBytes;
    };

    explicit APIService(Dependencies dependencies);
    ~APIService();
    APIService(const APIService&) = delete;
    APIService& operator=(const APIService&) = delete;

    // The process-wide service, made on first use with applicationDependencies().
    // setInstance replaces it (null: the default again on next use).
    [[nodiscard]] static APIService& instance();
    static void setInstance(std::shared_ptr<APIService> service);
    // What the application's service is made with: the process-wide environment,
    // preferences, connectivity status, navigation and container, time-outs on Qt's
    // timers, an expired session signed out and failures told in the red snack bar.
    [[nodiscard]] static Dependencies applicationDependencies();

    // Sends one request to endpoint (a path under the base address). The response, or
    // none when the call was cancelled.
    QCoro::Task<std::optional<ApiResponse>> request(QString endpoint, APIMethodType method,
                                                    ApiRequestOptions options = {});

    // The environment's PRODUCTION_URL and PRODUCTION_WEBSOCKET_URL; throw EnvironmentError.
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] QString websocketUrl() const;

    // The endpoints with a call in flight that can still be cancelled through them.
    [[nodiscard]] QStringList cancellableEndpoints() const { return m_cancelTokens.keys(); }
    // Calls waiting for the shared token refresh.
    [[nodiscard]] int callsAwaitingRefresh() const;

private:
    QCoro::Task<ApiResponse> send(QString endpoint, APIMethodType method, ApiRequestOptions options,
                                  CancelTokenPtr cancelToken);
    void onSessionExpired() const;
    void setServerReachable(bool reachable) const;
    // The log of a server that stopped answering: one line when a streak of failed calls
    // begins (or its cause changes), with the address and the cause, and one when it ends.
    void noteServerFailure(const HttpClientError& error);
    void noteServerAnswered();
    void forget(const QString& endpoint, const CancelTokenPtr& token);

    Dependencies m_dependencies;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<TokenRefresher> m_refresher;
    QHash<QString, CancelTokenPtr> m_cancelTokens;
    // What the current streak of failed calls was logged with; none while the server answers.
    std::optional<QString> m_failureLogged;
};

// The query parameters a GET sends for param: the members of an object in their order,
// texts as they are, other values in their text form, lists as one parameter per element,
// null as the bare key. Nothing for anything but an object.
[[nodiscard]] QList<std::pair<QString, QString>> queryOfParam(const ApiParam& param);

}  // namespace kds
