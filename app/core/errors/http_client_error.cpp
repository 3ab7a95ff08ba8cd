/*
 * Builds the text of an HTTP client error once, in the constructor, and serves it from what() for
 * as long as the error object lives.
 */
#include "core/errors/http_client_error.h"

#include <array>

namespace kds {

namespace {

// In the order of HttpClientErrorKind, since the enum value is the index; the assert below checks
// the number of names, not their order.
constexpr std::array<const char*, 7> kKindNames{
    "connectionTimeout", "sendTimeout", "receiveTimeout", "badResponse", "cancel", "connectionError", "unknown",
};
static_assert(kKindNames.size() == static_cast<std::size_t>(HttpClientErrorKind::unknown) + 1);

}  // namespace

QString httpClientErrorKindName(HttpClientErrorKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < kKindNames.size() ? QString::fromLatin1(kKindNames[index]) : QString();
}

// textForm() reads the other members, so m_what must stay declared last in the class: members are
// initialised in that order.
HttpClientError::HttpClientError(HttpClientErrorKind kind, std::optional<QString> message,
                                 std::optional<HttpErrorResponse> response)
    : m_kind(kind), m_message(std::move(message)), m_response(std::move(response)), m_what(textForm().toUtf8()) {}

std::optional<int> HttpClientError::statusCode() const {
    if (!m_response)
        return std::nullopt;
    return m_response->statusCode;
}

// Kind badResponse, message Bad gateway and status 502 give "HttpClientError [badResponse]: Bad
// gateway (status 502)"; the body is left out.
QString HttpClientError::textForm() const {
    QString text = QStringLiteral("HttpClientError [%1]").arg(httpClientErrorKindName(m_kind));
    if (m_message && !m_message->isEmpty())
        text += QStringLiteral(": ") + *m_message;
    if (m_response)
        text += QStringLiteral(" (status %1)").arg(m_response->statusCode);
    return text;
}

const char* HttpClientError::what() const noexcept {
    return m_what.constData();
}

}  // namespace kds
