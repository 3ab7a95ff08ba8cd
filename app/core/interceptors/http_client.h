#pragma once

// The HTTP client under APIService: one request at a time over a shared network access
// manager, with its own time-outs on the injected Scheduler, a cancellation token and an
// error interceptor that may answer for a failed call (the access-token refresher).
//
// A client is cheap and made per call: it holds its settings and borrows the network
// access manager and the scheduler, which must outlive the calls it starts.
//
// Errors are HttpClientError:
//   badResponse        a status outside 200 to 299 (unless every status counts), with the response;
//   connectionTimeout  no connection, or the request not sent, within the connect time-out;
//   receiveTimeout     no answer bytes within the receive time-out after sending or since
//                      the last bytes came, or the whole call past its deadline (by default
//                      six receive time-outs: 60 s for the server's calls), which a trickle
//                      of bytes cannot hold open;
//   cancel             the call's cancellation token was cancelled;
//   connectionError    refused, closed or lost connection, unknown host, TLS failure, and a
//                      transfer that broke off after the answer's head (shorter than it
//                      announced, cut, or a compressed body that would not inflate), whatever
//                      its status;
//   unknown            anything else: among it a path that would leave the base address's
//                      server, and a body over the size limit (with the response's status
//                      and no body), announced or counted as it arrives.
// The body is read in pieces as it comes, through a bounded buffer, so that neither Qt nor the
// call holds more than the limit; of an error answer only its first 16 KB are kept. An ended
// call aborts its reply, which closes the connection: nothing is received after it.
// Qt reports a time-out and a cancel alike (an aborted reply), so the client tells them
// apart by what it aborted for, never by Qt's error code.
//
// Redirects: a write never follows one (its 3xx is a badResponse); a read that carries an
// authorization header follows one only to the same scheme, host and port, so that the
// token never reaches another server; other reads follow one where it is no less safe. A
// redirect that is not followed, a loop of them, or one to an address that is not HTTP
// ends in badResponse with the redirect's status.

#include "core/enums/enums.h"
#include "core/errors/http_client_error.h"
#include "core/json/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace kds {

class Scheduler;

// Request headers in the order they are set; names compare without regard to case.
class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Replaces a header of that name in its place, or appends it.
    void set(const QByteArray& name, const QByteArray& value);
    void remove(const QByteArray& name);
    [[nodiscard]] std::optional<QByteArray> value(const QByteArray& name) const;
    [[nodiscard]] bool contains(const QByteArray& name) const { return value(name).has_value(); }
    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const HttpHeaders&) const = default;

private:
    QList<Entry> m_entries;
};

// Lets a later call end an earlier one. Cancelling is for good: a request sent with a
// cancelled token ends at once as cancelled. Listeners run inside cancel(), once.
class CancelToken {
public:
    using Listener = std::function<void()>;

    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

    // Runs listener when the token is cancelled (at once when it already is); the id
    // removes it again.
    quint64 addListener(Listener listener);
    void removeListener(quint64 id);

private:
    bool m_cancelled = false;
    quint64 m_nextId = 1;
    std::map<quint64, Listener> m_listeners;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;

// Removes a cancellation listener when it goes.
class CancelListenerGuard {
public:
    CancelListenerGuard(CancelTokenPtr token, CancelToken::Listener listener);
    CancelListenerGuard(const CancelListenerGuard&) = delete;
    CancelListenerGuard& operator=(const CancelListenerGuard&) = delete;
    ~CancelListenerGuard();

private:
    CancelTokenPtr m_token;
    quint64 m_id = 0;
};

// A server answer: its status and body, decoded as JSON when the server says it is JSON.
// The body is decoded on the first data() call, not on arrival, so that a caller that
// decodes a large body on a worker thread (the ticket lists) never pays for it on the
// UI thread.
struct ApiResponse {
    int statusCode = 0;
    QByteArray body;
    // The server said the body is JSON and there is one.
    bool jsonContent = false;

    // The decoded body's root: none without JSON content or when it does not parse. Valid
    // while this response (or a copy taken after the call) lives.
    [[nodiscard]] std::optional<JsonValue> data() const;
    [[nodiscard]] QString text() const { return QString::fromUtf8(body); }

private:
    struct Decoded {
        std::optional<JsonDocument> document;
    };
    mutable std::shared_ptr<const Decoded> m_decoded;
};

// Everything one request is sent with. After HttpClient::send has merged its settings in,
// it holds the full request, so that a repeat can send it again as it was.
struct HttpRequest {
    APIMethodType method = APIMethodType::get;
    QString path;                              // relative to the base address
    QList<std::pair<QString, QString>> query;  // a null value is sent as the bare key
    std::optional<QByteArray> body;
    HttpHeaders headers;
    CancelTokenPtr cancelToken;
    std::optional<qint64> connectTimeoutMs;
    std::optional<qint64> receiveTimeoutMs;
    // The longest the whole call may take; none: kDeadlineInReceiveTimeouts receive time-outs
    // (no deadline without a receive time-out).
    std::optional<qint64> deadlineMs;
    // Every status counts as a response, none raises badResponse.
    bool acceptEveryStatus = false;
};

inline constexpr qint64 kDeadlineInReceiveTimeouts = 6;

class HttpClient;

// Sees every error of a client's calls and decides: return a response to resolve the call
// with it, or throw (the same error to pass it on, another to fail the call with that).
class HttpErrorInterceptor {
public:
    virtual ~HttpErrorInterceptor();
    virtual QCoro::Task<ApiResponse> onError(HttpClientError error, HttpRequest request) = 0;
};

// The largest response body a client reads: far above the largest ticket history, and
// low enough that a broken or hostile server cannot exhaust the display's memory.
inline constexpr qint64 kMaxResponseBodyBytes = 256LL * 1024 * 1024;

// The settings a client puts on each of its requests (request values win).
struct HttpClientSettings {
    QString baseUrl;
    // A longer body (announced or received) fails the call.
    qint64 maxBodyBytes = kMaxResponseBodyBytes;
    std::optional<qint64> connectTimeoutMs;
    std::optional<qint64> receiveTimeoutMs;
    std::optional<QByteArray> contentType;
    HttpHeaders headers;
    bool acceptEveryStatus = false;
};

class HttpClient {
public:
    HttpClient(QNetworkAccessManager& network, Scheduler& scheduler, HttpClientSettings settings);

    // Sets up a network access manager for the clients: no cookies kept or sent, no
    // cache, redirects followed only where they are no less safe (fetch() narrows that
    // per request, see the redirects above).
    static void configureNetwork(QNetworkAccessManager& network);

    void setErrorInterceptor(std::shared_ptr<HttpErrorInterceptor> interceptor) {
        m_interceptor = std::move(interceptor);
    }

    // Merges the settings into request, sends it and, on an error, lets the interceptor
    // decide. Throws HttpClientError (or what the interceptor throws).
    QCoro::Task<ApiResponse> send(HttpRequest request);

    // Sends request as it is (only the base address and settings missing from it are
    // added), without the interceptor.
    QCoro::Task<ApiResponse> fetch(HttpRequest request);

    [[nodiscard]] HttpRequest merged(HttpRequest request) const;
    [[nodiscard]] const HttpClientSettings& settings() const { return m_settings; }

private:
    QNetworkAccessManager& m_network;
    Scheduler& m_scheduler;
    HttpClientSettings m_settings;
    std::shared_ptr<HttpErrorInterceptor> m_interceptor;
};

// The address of path under baseUrl: joined as text, with a doubled slash after the
// scheme's folded. Whatever path holds, it is joined; fetch() refuses a path that is not a
// server path, and a joined address that leaves the base address's server.
[[nodiscard]] QString joinUrl(const QString& baseUrl, const QString& path);

// Whether path can only name a place under the address it is joined to: it carries neither a
// scheme ("https://elsewhere/x", "data:...") nor a host ("//elsewhere/x"), nor a "." or ".."
// segment, raw or percent-encoded ("../x", "a/%2E%2e/x"), which would step out of the
// address's own path once the server resolves it.
[[nodiscard]] bool isServerPath(const QString& path);

}  // namespace kds
