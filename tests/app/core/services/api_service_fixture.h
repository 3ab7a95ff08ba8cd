#pragma once

// An APIService over the in-process back office, with a fake scheduler for its time-outs,
// in-memory preferences holding a stale access token and the back office's refresh token,
// a fixed device identity and a connectivity status of its own.

#include "core/constants/app_environment.h"
#include "core/errors/http_client_error.h"
#include "core/services/api_service.h"
#include "core/services/device_id_service.h"
#include "core/services/internet_connection_status_service.h"
#include "support/fake_preferences.h"
#include "support/fake_scheduler.h"
#include "support/printers.h"

#include "back_office.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kds::test {

inline constexpr const char* kFixtureRefreshToken = "rt-fixture";
inline constexpr const char* kStaleAccessToken = "at-stale";

// Spins the event loop until done() holds or guardMs of real time pass (a hung test, not a
// timing rule of the code under test).
inline bool spinUntil(const std::function<bool()>& done, int guardMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < guardMs) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Lets the event loop run for ms of real time, to show that nothing happens meanwhile.
inline void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class FixedDeviceIdService final : public DeviceIdService {
public:
    explicit FixedDeviceIdService(std::shared_ptr<SharedPreferencesService> preferences, QString id)
        : DeviceIdService(std::move(preferences), nullptr), m_id(std::move(id)) {}

    QCoro::Task<QString> getDeviceId() override {
        // A copy first: GCC 12 moves a member named in co_return, emptying it.
        QString id = m_id;
        co_return id;
    }

private:
    QString m_id;
};

// The end of one request: its response, its HTTP client error or another error's text.
struct CallOutcome {
    bool finished = false;
    std::optional<ApiResponse> response;
    std::optional<HttpClientError> httpError;
    std::string otherError;

    [[nodiscard]] bool cancelled() const { return finished && !response && !httpError && otherError.empty(); }
    [[nodiscard]] std::optional<int> errorStatus() const { return httpError ? httpError->statusCode() : std::nullopt; }
};

using Call = std::shared_ptr<CallOutcome>;

class ApiServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_backOffice.listen());
        m_preferences->seed("accessToken", QString::fromLatin1(kStaleAccessToken));
        m_preferences->seed("refreshToken", QString::fromLatin1(kFixtureRefreshToken));
        m_environment->load({
            {QStringLiteral("PRODUCTION_URL"), m_backOffice.baseUrl().toString()},
            {QStringLiteral("PRODUCTION_WEBSOCKET_URL"), QStringLiteral("ws://127.0.0.1:1/app")},
            {QStringLiteral("DEVICE_APP"), QStringLiteral(" kds-app ")},
            {QStringLiteral("DEVICE_TYPE"), QStringLiteral("kitchen\t")},
        });
        m_api = makeService(m_environment);
    }

    std::unique_ptr<APIService> makeService(std::shared_ptr<const AppEnvironment> environment,
                                            qint64 maxBodyBytes = kMaxResponseBodyBytes) {
        APIService::Dependencies dependencies;
        dependencies.maxBodyBytes = maxBodyBytes;
        dependencies.scheduler = m_scheduler;
        dependencies.environment = std::move(environment);
        dependencies.preferences = m_preferences;
        dependencies.deviceIdService = [this] { return m_deviceId; };
        dependencies.connectionStatus = &m_status;
        dependencies.navigatorContext = [this] { return m_navigatorPresent ? &m_navigator : nullptr; };
        dependencies.logOutExpiredSession = [this] { ++m_expiredLogOuts; };
        return std::make_unique<APIService>(std::move(dependencies));
    }

    // Starts a request; its outcome fills in when it ends.
    Call start(const QString& endpoint, APIMethodType method, ApiRequestOptions options = {}) {
        auto outcome = std::make_shared<CallOutcome>();
        drive(m_api->request(endpoint, method, std::move(options)), outcome);
        return outcome;
    }

    Call startWithToken(const QString& endpoint, const QString& token = QString::fromLatin1(kStaleAccessToken)) {
        ApiRequestOptions options;
        options.token = token;
        return start(endpoint, APIMethodType::get, options);
    }

    // Waits (real time, guarded) for a call to end.
    static void finish(const Call& call) {
        ASSERT_TRUE(spinUntil([&] { return call->finished; })) << "call did not end";
    }

    Call run(const QString& endpoint, APIMethodType method, ApiRequestOptions options = {}) {
        Call call = start(endpoint, method, std::move(options));
        finish(call);
        return call;
    }

    // A GET route that answers 200 to an access token the back office handed out and 401
    // to any other.
    void protect(const QString& path) {
        m_backOffice.routes().add("GET", path, [this, path](const backoffice::RecordedRequest& request) {
            const auto token = backoffice::bearerToken(request.header("authorization").value_or(QByteArray()));
            if (!token || !m_backOffice.auth().acceptsAccessToken(*token)) {
                return backoffice::HttpAnswer::error(401, QStringLiteral("Unauthenticated"));
            }
            return backoffice::HttpAnswer::success("{\"path\":\"" + path.toUtf8() + "\"}");
        });
    }

    [[nodiscard]] std::optional<QString> storedText(const char* key) const {
        return m_preferences->getValue<QString>(QString::fromLatin1(key));
    }

    backoffice::BackOffice m_backOffice{backoffice::BackOfficeConfig{{QString::fromLatin1(kFixtureRefreshToken)}}};
    std::shared_ptr<FakeScheduler> m_scheduler = std::make_shared<FakeScheduler>();
    std::shared_ptr<FakePreferences> m_preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<AppEnvironment> m_environment = std::make_shared<AppEnvironment>();
    std::shared_ptr<DeviceIdService> m_deviceId =
        std::make_shared<FixedDeviceIdService>(m_preferences, QStringLiteral("  device-1 "));
    InternetConnectionStatusService m_status{[] { return std::shared_ptr<engine::ConnectivityMonitor>(); }};
    QObject m_navigator;
    bool m_navigatorPresent = true;
    int m_expiredLogOuts = 0;
    std::unique_ptr<APIService> m_api;

private:
    static QCoro::Task<void> drive(QCoro::Task<std::optional<ApiResponse>> task, Call outcome) {
        try {
            auto response = co_await task;
            outcome->response = std::move(response);
        } catch (const HttpClientError& error) {
            outcome->httpError = error;
        } catch (const std::exception& error) {
            outcome->otherError = error.what();
        } catch (...) {
            outcome->otherError = "unknown exception";
        }
        outcome->finished = true;
    }
};

}  // namespace kds::test
