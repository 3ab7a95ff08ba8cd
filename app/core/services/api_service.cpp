#include "core/services/api_service.h"

#include "core/interceptors/access_token_refresher_interceptor.h"
#include "core/interceptors/token_util.h"
#include "core/json/json.h"
#include "core/services/device_id_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/navigation_service.h"
#include "core/services/shared_preferences_service.h"
#include "core/state/detached.h"
#include "core/theme/app_color.h"
#include "core/widgets/snack_bar_service.h"
#include "injections/service_locator.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>

#include <exception>
#include <stdexcept>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcApi, "kds.api")

// Error answers are logged with their body; a runaway one is cut short.
constexpr qsizetype kLoggedBodyChars = 1000;

std::shared_ptr<APIService>& apiServiceSlot() {
    static std::shared_ptr<APIService> slot;
    return slot;
}

// The base address, which holds no credential (the start-up check refuses user info in it).
QString loggedAddress(const AppEnvironment& environment) {
    try {
        return environment.productionUrl();
    } catch (const EnvironmentError&) {
        return QStringLiteral("(no address)");
    }
}

QString queryText(const JsonValue& value) {
    if (auto text = asString(value)) {
        return *text;
    }
    return jsonTextForm(value);
}

}  // namespace

ApiParam ApiParam::fromWriter(const JsonWriter& writer) {
    return ApiParam{writer.toByteArray()};
}

ApiParam ApiParam::object(std::initializer_list<std::pair<const char*, QString>> members) {
    JsonWriter writer;
    writer.startObject();
    for (const auto& [key, value] : members) {
        writer.field(key, value);
    }
    writer.endObject();
    return fromWriter(writer);
}

QList<std::pair<QString, QString>> queryOfParam(const ApiParam& param) {
    QList<std::pair<QString, QString>> query;
    const auto document = parseJson(QByteArrayView(param.json));
    if (!document) {
        return query;
    }
    const auto object = asObject(document->root());
    if (!object) {
        return query;
    }
    for (const auto member : *object) {
        const QString key = toQString(member.key);
        if (member.value.is_null()) {
            query.append({key, QString()});
        } else if (const auto list = asArray(member.value)) {
            for (const auto element : *list) {
                query.append({key, element.is_null() ? QString() : queryText(element)});
            }
        } else {
            query.append({key, queryText(member.value)});
        }
    }
    return query;
}

APIService::APIService(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)), m_network(std::make_unique<QNetworkAccessManager>()) {
    if (!m_dependencies.scheduler || !m_dependencies.environment || !m_dependencies.preferences) {
        throw std::invalid_argument("APIService needs a scheduler, the environment and the preferences");
    }
    HttpClient::configureNetwork(*m_network);
    m_refresher = std::make_shared<TokenRefresher>(*m_network, *m_dependencies.scheduler, m_dependencies.preferences,
                                                   m_dependencies.timeoutMs, m_dependencies.reportFailure);
}

APIService::~APIService() = default;

APIService::Dependencies APIService::applicationDependencies() {
    Dependencies dependencies;
    dependencies.scheduler = std::make_shared<QtScheduler>();
    dependencies.environment = AppEnvironment::sharedInstance();
    dependencies.preferences = SharedPreferencesService::sharedInstance();
    dependencies.deviceIdService = [] { return serviceLocator().get<DeviceIdService>(); };
    dependencies.connectionStatus = &InternetConnectionStatusService::instance();
    dependencies.navigatorContext = [] { return NavigationService::instance().context(); };
    dependencies.logOutExpiredSession = [] {
        runDetached(serviceLocator().get<UserInformationCubit>()->logOut(true),
                    QStringLiteral("logging out the expired session"));
    };
    dependencies.reportFailure = [](const QString& message) { MySnackBar::show(message, AppColor::redColor()); };
    return dependencies;
}

APIService& APIService::instance() {
    auto& slot = apiServiceSlot();
    if (!slot) {
        slot = std::make_shared<APIService>(applicationDependencies());
    }
    return *slot;
}

void APIService::setInstance(std::shared_ptr<APIService> service) {
    apiServiceSlot() = std::move(service);
}

QString APIService::baseUrl() const {
    return m_dependencies.environment->productionUrl();
}

QString APIService::websocketUrl() const {
    return m_dependencies.environment->productionWebsocketUrl();
}

int APIService::callsAwaitingRefresh() const {
    return m_refresher->waitingCount();
}

QCoro::Task<std::optional<ApiResponse>> APIService::request(QString endpoint, APIMethodType method,
                                                            ApiRequestOptions options) {
    if (options.shouldBeCancelledEndpoint) {
        if (const CancelTokenPtr earlier = m_cancelTokens.value(*options.shouldBeCancelledEndpoint)) {
            earlier->cancel();
        }
    }
    // A token stored under the endpoint before is replaced, not cancelled.
    const auto cancelToken = std::make_shared<CancelToken>();
    m_cancelTokens.insert(endpoint, cancelToken);

    std::optional<ApiResponse> response;
    std::exception_ptr failure;
    try {
        auto answered = co_await send(endpoint, method, std::move(options), cancelToken);
        response = std::move(answered);
    } catch (...) {
        failure = std::current_exception();
    }
    if (response) {
        noteServerAnswered();
        setServerReachable(true);
        forget(endpoint, cancelToken);
        co_return response;
    }

    try {
        std::rethrow_exception(failure);
    } catch (const HttpClientError& error) {
        // The error's text and its response body, never the request's headers.
        qCWarning(lcApi).noquote() << error.textForm();
        qCWarning(lcApi).noquote() << "kind:" << httpClientErrorKindName(error.kind());
        qCWarning(lcApi).noquote() << endpoint + QStringLiteral(" - ")
                                          + (error.response() ? error.response()->body.left(kLoggedBodyChars)
                                                              : QStringLiteral("null"));
        forget(endpoint, cancelToken);
        if (!error.isCancellation()) {
            noteServerFailure(error);
            setServerReachable(error.hasResponse());
            throw;
        }
    } catch (const std::exception& error) {
        qCWarning(lcApi) << error.what();
        forget(endpoint, cancelToken);
        throw;
    } catch (...) {
        forget(endpoint, cancelToken);
        throw;
    }
    co_return std::nullopt;
}

QCoro::Task<ApiResponse> APIService::send(QString endpoint, APIMethodType method, ApiRequestOptions options,
                                          CancelTokenPtr cancelToken) {
    const AppEnvironment& environment = *m_dependencies.environment;
    const QString base = environment.productionUrl();
    const auto deviceApp = environment.deviceApp();
    const auto deviceType = environment.deviceType();

    const auto deviceIdService = m_dependencies.deviceIdService ? m_dependencies.deviceIdService() : nullptr;
    if (!deviceIdService) {
        throw std::logic_error("APIService has no device identity service");
    }
    auto deviceId = co_await deviceIdService->getDeviceId();
    if (cancelToken->isCancelled()) {
        throw HttpClientError(HttpClientErrorKind::cancel, QStringLiteral("The request was cancelled."));
    }

    HttpHeaders headers;
    if (options.token) {
        headers.set("authorization", "Bearer " + options.token->toUtf8());
    } else if (options.authorizationBase) {
        headers.set("authorization", options.authorizationBase->toUtf8());
    }
    if (deviceApp) {
        headers.set("Device-App", deviceApp->trimmed().toUtf8());
    }
    headers.set("Device-Id", deviceId.trimmed().toUtf8());
    if (deviceType) {
        headers.set("Device-Type", deviceType->trimmed().toUtf8());
    }

    HttpClientSettings settings;
    settings.baseUrl = base;
    settings.connectTimeoutMs = m_dependencies.timeoutMs;
    settings.receiveTimeoutMs = m_dependencies.timeoutMs;
    settings.maxBodyBytes = m_dependencies.maxBodyBytes;
    settings.contentType = QByteArrayLiteral("application/json");
    settings.headers = std::move(headers);
    HttpClient client(*m_network, *m_dependencies.scheduler, std::move(settings));
    if (options.token) {
        client.setErrorInterceptor(
            std::make_shared<AccessTokenRefresherInterceptor>(m_refresher, base, [this] { onSessionExpired(); }));
    }

    HttpRequest request;
    request.method = method;
    request.path = endpoint;
    request.cancelToken = std::move(cancelToken);
    if (options.param) {
        if (method == APIMethodType::get) {
            request.query = queryOfParam(*options.param);
        } else {
            request.body = options.param->json;
        }
    }
    auto response = co_await client.send(std::move(request));
    co_return response;
}

void APIService::onSessionExpired() const {
    QObject* const context = m_dependencies.navigatorContext ? m_dependencies.navigatorContext() : nullptr;
    if (!context) {
        return;
    }
    TokenUtil::expiredRefreshTokenHandler(m_dependencies.logOutExpiredSession);
}

void APIService::setServerReachable(bool reachable) const {
    if (m_dependencies.connectionStatus) {
        m_dependencies.connectionStatus->serverReachable().set(reachable);
    }
}

void APIService::noteServerFailure(const HttpClientError& error) {
    const std::optional<int> status = error.statusCode();
    if (status && *status < 500) {
        // An answer about this call (a refused password, a ticket not found) says nothing of
        // the server as a whole; it is logged with the call.
        noteServerAnswered();
        return;
    }
    const QString cause = error.message().value_or(httpClientErrorKindName(error.kind()));
    const QString address = loggedAddress(*m_dependencies.environment);
    QString line;
    if (status) {
        line = QStringLiteral("The back office at %1 answers with status %2: %3")
                   .arg(address, QString::number(*status), cause);
    } else {
        // Whether the device itself is online, as the platform reports it: a refused or
        // unknown address on a working network is a setting to look at, not the network.
        const bool online = !m_dependencies.connectionStatus || m_dependencies.connectionStatus->hasInternet();
        line = QStringLiteral("The back office at %1 cannot be reached %2: %3")
                   .arg(address,
                        online ? QStringLiteral("although this device is on a network")
                               : QStringLiteral("and this device reports no network"),
                        cause);
    }
    if (m_failureLogged != line) {
        m_failureLogged = line;
        qCWarning(lcApi).noquote() << line;
    }
}

void APIService::noteServerAnswered() {
    if (!m_failureLogged) {
        return;
    }
    m_failureLogged.reset();
    qCInfo(lcApi).noquote()
        << QStringLiteral("The back office at %1 answers again").arg(loggedAddress(*m_dependencies.environment));
}

void APIService::forget(const QString& endpoint, const CancelTokenPtr& token) {
    // Only this call's own entry: a later call to the same endpoint stays cancellable.
    const auto found = m_cancelTokens.constFind(endpoint);
    if (found != m_cancelTokens.cend() && *found == token) {
        m_cancelTokens.erase(found);
    }
}

}  // namespace kds
