#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kds {

// How an HTTP call went wrong, as the HTTP client reports it.
enum class HttpClientErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

[[nodiscard]] QString httpClientErrorKindName(HttpClientErrorKind kind);

// The part of a server answer that an HTTP client error keeps.
struct HttpErrorResponse {
    int statusCode = 0;
    QString body;

    bool operator==(const HttpErrorResponse&) const = default;
};

// The HTTP client's own error. The HTTP service throws it for a call that got no usable
// answer: a status outside 200 to 299 (carrying the response), a time-out or a lost
// connection (no response), or a cancellation. Data sources and repositories turn it into
// the project's exceptions and failures.
//
// The message is the client's description of what happened; it must never contain request
// headers, so the text form is safe for log lines.
class HttpClientError : public std::exception {
public:
    HttpClientError(HttpClientErrorKind kind, std::optional<QString> message,
                    std::optional<HttpErrorResponse> response = std::nullopt);

    [[nodiscard]] HttpClientErrorKind kind() const { return m_kind; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    [[nodiscard]] const std::optional<HttpErrorResponse>& response() const { return m_response; }
    [[nodiscard]] bool hasResponse() const { return m_response.has_value(); }
    [[nodiscard]] bool isCancellation() const { return m_kind == HttpClientErrorKind::cancel; }
    [[nodiscard]] std::optional<int> statusCode() const;

    // "HttpClientError [kind]: message", with " (status N)" when a response came.
    [[nodiscard]] QString textForm() const;
    [[nodiscard]] const char* what() const noexcept override;

private:
    HttpClientErrorKind m_kind;
    std::optional<QString> m_message;
    std::optional<HttpErrorResponse> m_response;
    QByteArray m_what;
};

}  // namespace kds
