#include "core/interceptors/http_client.h"

#include "core/time/scheduler.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace kds {

namespace {

// A jar that never keeps a cookie and never offers one: the server's session is the
// bearer token, and a cookie would outlive a sign-out.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

QByteArray verbOf(APIMethodType method) {
    switch (method) {
    case APIMethodType::get:
        return "GET";
    case APIMethodType::post:
        return "POST";
    case APIMethodType::put:
        return "PUT";
    case APIMethodType::delete_:
        return "DELETE";
    }
    return "GET";
}

bool isJsonContentType(const QByteArray& contentType) {
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

QString describeNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the host was not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the connection timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the TLS handshake failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("the network is not available");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("the proxy could not be reached");
    default:
        return QStringLiteral("network error %1").arg(static_cast<int>(error));
    }
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

HttpClientErrorKind kindOfNetworkError(QNetworkReply::NetworkError error) {
    // The codes below 100 are those of the connection itself (Qt's numbering).
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::NoError) {
        return HttpClientErrorKind::unknown;
    }
    if (error < 100 || (error >= 101 && error < 200)) {
        return HttpClientErrorKind::connectionError;
    }
    return HttpClientErrorKind::unknown;
}

// Qt's own buffer for a reply: what the server sends beyond it waits in the socket, so a
// body that never ends cannot pile up inside Qt faster than the call reads and counts it.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

// Of an error answer only the start is kept: it is logged cut short and read only for the
// server's error envelope, and a runaway one must not be held whole.
constexpr qsizetype kKeptErrorBodyBytes = 16 * 1024;

// A transfer that stopped before its end: the connection's or the proxy's own errors. Qt's
// refusals of a redirect (too many, insecure) are answers, told by their 3xx status.
bool brokeOff(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError) {
        return false;
    }
    return (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError)
           || (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::ProxyTimeoutError)
           || error == QNetworkReply::UnknownProxyError;
}

// Whether Qt inflated the body, so that its length no longer matches the one announced for
// the bytes on the wire. Any other coding ("identity", one Qt does not know) leaves the
// body as it came, and a short one is then a broken transfer as without a coding.
bool decodedByQt(const QByteArray& contentEncoding) {
    const QByteArray coding = contentEncoding.trimmed().toLower();
    return coding == "gzip" || coding == "x-gzip" || coding == "deflate" || coding == "br" || coding == "zstd";
}

// One call's watch over its reply: which time-outs are armed, the body read so far and
// why, if at all, the client aborted it. Its timers and connections end with it.
struct CallWatch {
    explicit CallWatch(Scheduler& scheduler) : scheduler(scheduler) {}

    void abortFor(HttpClientErrorKind kind) {
        if (abortReason) {
            return;
        }
        abortReason = kind;
        connectTimer.cancel();
        receiveTimer.cancel();
        deadlineTimer.cancel();
        // Aborting finishes the reply inside the call; queued, the waiting coroutine never
        // resumes inside a timer callback or inside someone else's cancel().
        if (reply) {
            QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
        }
    }

    // The request is out or the answer's head came: the connect phase is over and the
    // receive time-out starts. A body announced past the limit ends the call here.
    void onProgress() {
        if (!reply || abortReason) {
            return;
        }
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBodyBytes) {
            bodyTooLarge = true;
            abortFor(HttpClientErrorKind::unknown);
            return;
        }
        rearmReceive();
    }

    // Reads what arrived, counts it against the limit and keeps what the call returns; only
    // bytes that came re-arm the receive time-out.
    void onData() {
        if (!reply || abortReason) {
            return;
        }
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty()) {
            return;
        }
        bodyBytes += piece.size();
        if (bodyBytes > maxBodyBytes) {
            bodyTooLarge = true;
            body.clear();
            abortFor(HttpClientErrorKind::unknown);
            return;
        }
        if (keepsWholeBody()) {
            if (body.isEmpty()) {
                const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                if (announced > piece.size() && announced <= maxBodyBytes) {
                    body.reserve(announced);
                }
            }
            body += piece;
        } else if (body.size() < kKeptErrorBodyBytes) {
            body += piece.left(kKeptErrorBodyBytes - body.size());
        }
        rearmReceive();
    }

    // An answer the call returns is read whole; one it fails with only in its start.
    [[nodiscard]] bool keepsWholeBody() const {
        if (acceptEveryStatus) {
            return true;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return !status.isValid() || (status.toInt() >= 200 && status.toInt() <= 299);
    }

    void rearmReceive() {
        connectTimer.cancel();
        if (!receiveTimeoutMs || abortReason) {
            return;
        }
        receiveTimer = ScopedTimer(scheduler, scheduler.schedule(*receiveTimeoutMs, [this] {
            abortFor(HttpClientErrorKind::receiveTimeout);
        }));
    }

    Scheduler& scheduler;
    QPointer<QNetworkReply> reply;
    std::optional<qint64> connectTimeoutMs;
    std::optional<qint64> receiveTimeoutMs;
    std::optional<qint64> deadlineMs;
    qint64 maxBodyBytes = kMaxResponseBodyBytes;
    bool acceptEveryStatus = false;
    std::optional<HttpClientErrorKind> abortReason;
    bool bodyTooLarge = false;
    bool pastDeadline = false;
    QByteArray body;
    qint64 bodyBytes = 0;
    ScopedTimer connectTimer;
    ScopedTimer receiveTimer;
    ScopedTimer deadlineTimer;
    QObject context;
};

// Deletes the reply on a later turn, unless it is gone already (with its manager).
struct ReplyOwner {
    explicit ReplyOwner(QNetworkReply* reply) : reply(reply) {}
    ReplyOwner(const ReplyOwner&) = delete;
    ReplyOwner& operator=(const ReplyOwner&) = delete;
    ~ReplyOwner() {
        if (reply) {
            reply->deleteLater();
        }
    }

    QPointer<QNetworkReply> reply;
};

HttpClientError abortedError(HttpClientErrorKind kind, const CallWatch& watch) {
    switch (kind) {
    case HttpClientErrorKind::connectionTimeout:
        return HttpClientError(kind, QStringLiteral("The request connection took longer than %1 ms and it was aborted.")
                                         .arg(watch.connectTimeoutMs.value_or(0)));
    case HttpClientErrorKind::receiveTimeout:
        if (watch.pastDeadline) {
            return HttpClientError(kind, QStringLiteral("The request took longer than %1 ms in all and it was aborted.")
                                             .arg(watch.deadlineMs.value_or(0)));
        }
        return HttpClientError(kind, QStringLiteral("The request receiving took longer than %1 ms and it was aborted.")
                                         .arg(watch.receiveTimeoutMs.value_or(0)));
    case HttpClientErrorKind::cancel:
        return HttpClientError(kind, QStringLiteral("The request was cancelled."));
    default:
        return HttpClientError(kind, QStringLiteral("The request was aborted."));
    }
}

// The server answered, so the call fails as one with an unreadable body does: with the
// answer's status and without its body.
HttpClientError bodyTooLargeError(const CallWatch& watch, const QVariant& status) {
    return HttpClientError(
        HttpClientErrorKind::unknown,
        QStringLiteral("The response body is larger than %1 bytes and was not read.").arg(watch.maxBodyBytes),
        status.isValid() ? std::optional(HttpErrorResponse{status.toInt(), QString()}) : std::nullopt);
}

}  // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) {
    for (const auto& [name, value] : entries) {
        set(name, value);
    }
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value) {
    for (Entry& entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({name, value});
}

void HttpHeaders::remove(const QByteArray& name) {
    m_entries.removeIf([&](const Entry& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray& name) const {
    for (const Entry& entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return entry.second;
        }
    }
    return std::nullopt;
}

void CancelToken::cancel() {
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    // A listener may remove others; run from a copy.
    const auto listeners = std::exchange(m_listeners, {});
    for (const auto& [id, listener] : listeners) {
        listener();
    }
}

quint64 CancelToken::addListener(Listener listener) {
    const quint64 id = m_nextId++;
    if (m_cancelled) {
        listener();
        return id;
    }
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void CancelToken::removeListener(quint64 id) {
    m_listeners.erase(id);
}

CancelListenerGuard::CancelListenerGuard(CancelTokenPtr token, CancelToken::Listener listener)
    : m_token(std::move(token)) {
    if (m_token) {
        m_id = m_token->addListener(std::move(listener));
    }
}

CancelListenerGuard::~CancelListenerGuard() {
    if (m_token) {
        m_token->removeListener(m_id);
    }
}

std::optional<JsonValue> ApiResponse::data() const {
    if (!jsonContent) {
        return std::nullopt;
    }
    if (!m_decoded) {
        auto decoded = std::make_shared<Decoded>();
        if (auto parsed = parseJson(QByteArrayView(body))) {
            decoded->document.emplace(std::move(*parsed));
        }
        m_decoded = std::move(decoded);
    }
    if (!m_decoded->document) {
        return std::nullopt;
    }
    return m_decoded->document->root();
}

HttpErrorInterceptor::~HttpErrorInterceptor() = default;

QString joinUrl(const QString& baseUrl, const QString& path) {
    QString url = baseUrl + path;
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype from = scheme < 0 ? 0 : scheme + 3;
    QString rest = url.mid(from);
    while (rest.contains(QLatin1String("//"))) {
        rest.replace(QLatin1String("//"), QLatin1String("/"));
    }
    return url.left(from) + rest;
}

bool isServerPath(const QString& path) {
    const QUrl url(path);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.authority().isEmpty()) {
        return false;
    }
    // Decoded first: the server resolves "%2e%2e" as it does "..". Some servers also take a
    // backslash for a slash.
    const QString decoded = url.path(QUrl::FullyDecoded);
    for (const QStringView segment : QStringView(decoded).tokenize(u'/')) {
        for (const QStringView part : segment.tokenize(u'\\')) {
            if (part == u"." || part == u"..") {
                return false;
            }
        }
    }
    return true;
}

HttpClient::HttpClient(QNetworkAccessManager& network, Scheduler& scheduler, HttpClientSettings settings)
    : m_network(network), m_scheduler(scheduler), m_settings(std::move(settings)) {}

void HttpClient::configureNetwork(QNetworkAccessManager& network) {
    network.setCookieJar(new NoCookieJar(&network));
    network.setCache(nullptr);
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    network.setAutoDeleteReplies(false);
}

HttpRequest HttpClient::merged(HttpRequest request) const {
    HttpHeaders headers = m_settings.headers;
    if (m_settings.contentType && !headers.contains("content-type")) {
        headers.set("content-type", *m_settings.contentType);
    }
    for (const auto& [name, value] : request.headers.entries()) {
        headers.set(name, value);
    }
    request.headers = std::move(headers);
    if (!request.connectTimeoutMs) {
        request.connectTimeoutMs = m_settings.connectTimeoutMs;
    }
    if (!request.receiveTimeoutMs) {
        request.receiveTimeoutMs = m_settings.receiveTimeoutMs;
    }
    request.acceptEveryStatus = request.acceptEveryStatus || m_settings.acceptEveryStatus;
    return request;
}

QCoro::Task<ApiResponse> HttpClient::send(HttpRequest request) {
    const HttpRequest full = merged(std::move(request));
    std::optional<HttpClientError> failure;
    try {
        auto response = co_await fetch(full);
        co_return response;
    } catch (const HttpClientError& error) {
        if (!m_interceptor) {
            throw;
        }
        failure = error;
    }
    const auto interceptor = m_interceptor;
    auto response = co_await interceptor->onError(*failure, full);
    co_return response;
}

QCoro::Task<ApiResponse> HttpClient::fetch(HttpRequest request) {
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        throw HttpClientError(HttpClientErrorKind::cancel, QStringLiteral("The request was cancelled."));
    }
    // Every request goes to the base address's server, whatever its path says: the path
    // may come from a file on the device (the offline queue).
    const QUrl base(m_settings.baseUrl);
    QUrl url(joinUrl(m_settings.baseUrl, request.path));
    if (!url.isValid() || url.isRelative()) {
        throw HttpClientError(HttpClientErrorKind::unknown, QStringLiteral("The request address is not valid."));
    }
    if (!isServerPath(request.path) || !sameOrigin(url, base)) {
        throw HttpClientError(HttpClientErrorKind::unknown,
                              QStringLiteral("The request address is not on the configured server."));
    }
    if (!request.query.isEmpty()) {
        QUrlQuery query(url);
        for (const auto& [key, value] : request.query) {
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                               value.isNull() ? QString() : QString::fromUtf8(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(query);
    }

    QNetworkRequest networkRequest(url);
    for (const auto& [name, value] : request.headers.entries()) {
        networkRequest.setRawHeader(name, value);
    }
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (request.method != APIMethodType::get) {
        // A write is never repeated against an address the server points to.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    } else if (request.headers.contains("authorization")) {
        // Qt copies the authorization header into the redirected request.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::SameOriginRedirectPolicy);
    }

    QNetworkReply* sent =
        request.method == APIMethodType::get
            ? m_network.get(networkRequest)
            : m_network.sendCustomRequest(networkRequest, verbOf(request.method), request.body.value_or(QByteArray()));
    const ReplyOwner owner(sent);
    // Qt 6.4 passes a read buffer size set now to the transfer of a GET, but loses it for a
    // request with a body, whose transfer it starts only on the next turn: set it then too.
    sent->setReadBufferSize(kReadBufferBytes);
    QMetaObject::invokeMethod(
        sent,
        [reply = QPointer<QNetworkReply>(sent)] {
            if (reply) {
                reply->setReadBufferSize(kReadBufferBytes);
            }
        },
        Qt::QueuedConnection);
    CallWatch watch(m_scheduler);
    watch.reply = sent;
    watch.connectTimeoutMs = request.connectTimeoutMs;
    watch.receiveTimeoutMs = request.receiveTimeoutMs;
    watch.deadlineMs = request.deadlineMs;
    if (!watch.deadlineMs && watch.receiveTimeoutMs) {
        watch.deadlineMs = *watch.receiveTimeoutMs * kDeadlineInReceiveTimeouts;
    }
    watch.maxBodyBytes = m_settings.maxBodyBytes;
    watch.acceptEveryStatus = request.acceptEveryStatus;
    if (watch.connectTimeoutMs) {
        watch.connectTimer = ScopedTimer(m_scheduler, m_scheduler.schedule(*watch.connectTimeoutMs, [&watch] {
            watch.abortFor(HttpClientErrorKind::connectionTimeout);
        }));
    }
    if (watch.deadlineMs) {
        watch.deadlineTimer = ScopedTimer(m_scheduler, m_scheduler.schedule(*watch.deadlineMs, [&watch] {
            if (!watch.abortReason) {
                watch.pastDeadline = true;
            }
            watch.abortFor(HttpClientErrorKind::receiveTimeout);
        }));
    }
    QObject::connect(sent, &QNetworkReply::requestSent, &watch.context, [&watch] { watch.onProgress(); });
    QObject::connect(sent, &QNetworkReply::metaDataChanged, &watch.context, [&watch] { watch.onProgress(); });
    QObject::connect(sent, &QNetworkReply::readyRead, &watch.context, [&watch] { watch.onData(); });
    const CancelListenerGuard cancelGuard(request.cancelToken,
                                          [&watch] { watch.abortFor(HttpClientErrorKind::cancel); });

    QNetworkReply* reply = co_await sent;
    watch.onData();
    watch.connectTimer.cancel();
    watch.receiveTimer.cancel();
    watch.deadlineTimer.cancel();
    if (!reply) {
        throw HttpClientError(HttpClientErrorKind::unknown, QStringLiteral("The request ended without a reply."));
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watch.bodyTooLarge) {
        throw bodyTooLargeError(watch, status);
    }
    if (error == QNetworkReply::OperationCanceledError && watch.abortReason) {
        throw abortedError(*watch.abortReason, watch);
    }
    if (!status.isValid()) {
        throw HttpClientError(kindOfNetworkError(error),
                              QStringLiteral("The connection errored: %1.").arg(describeNetworkError(error)));
    }
    const int statusCode = status.toInt();
    // Qt names an error status by an error of its own; any other error, and a body shorter
    // than announced, is a transfer that did not complete: its status says nothing of it.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool decoded = decodedByQt(reply->rawHeader("Content-Encoding"));
    if ((error != QNetworkReply::NoError && (brokeOff(error) || statusCode < 300))
        || (announced.isValid() && !decoded && watch.bodyBytes < announced.toLongLong())) {
        throw HttpClientError(
            HttpClientErrorKind::connectionError,
            QStringLiteral("The connection errored: the answer broke off (%1).")
                .arg(error != QNetworkReply::NoError ? describeNetworkError(error) : QStringLiteral("a short body")));
    }

    ApiResponse response;
    response.statusCode = statusCode;
    response.body = std::move(watch.body);
    response.jsonContent =
        !response.body.isEmpty() && isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    if (!request.acceptEveryStatus && (response.statusCode < 200 || response.statusCode > 299)) {
        throw HttpClientError(
            HttpClientErrorKind::badResponse,
            QStringLiteral("The request returned an invalid status code of %1.").arg(response.statusCode),
            HttpErrorResponse{response.statusCode, response.text()});
    }
    co_return response;
}

}  // namespace kds
