/*
 * Builds the exception family and folds foreign errors into it. The constructors pass message and
 * status code up to CommonException, which also keeps the UTF-8 bytes that what() hands out.
 */
#include "core/errors/exceptions.h"

#include "core/errors/http_client_error.h"

namespace kds {

// m_what is made from m_message because the parameter has been moved from by then; this relies on
// m_message being declared before m_what.
CommonException::CommonException(QString message, std::optional<int> statusCode)
    : m_message(std::move(message)), m_statusCode(statusCode), m_what(m_message.toUtf8()) {}

// The pointer is valid only as long as this exception object lives.
const char* CommonException::what() const noexcept {
    return m_what.constData();
}

ServerException::ServerException(QString message, std::optional<int> statusCode)
    : CommonException(std::move(message), statusCode) {}

APIMessageException::APIMessageException(QString message, std::optional<int> statusCode)
    : ServerException(std::move(message), statusCode) {}

UnknownException::UnknownException(QString message, std::optional<int> statusCode)
    : CommonException(std::move(message), statusCode) {}

NetworkException::NetworkException(QString message) : UnknownException(std::move(message), std::nullopt) {}

std::exception_ptr UnknownException::from(std::exception_ptr error) {
    constexpr int kStatusCode = 500;
    // Rethrowing a null pointer is undefined, so it is answered before the try.
    if (!error)
        return std::make_exception_ptr(UnknownException(QStringLiteral("Unknown error"), kStatusCode));

    try {
        // Rethrowing lets the handlers sort the error by type. NetworkException has to precede
        // std::exception, its base, or it would be wrapped as a 500.
        std::rethrow_exception(error);
    } catch (const NetworkException&) {
        return error;
    } catch (const HttpClientError& httpError) {
        if (!httpError.isCancellation() && !httpError.hasResponse())
            return std::make_exception_ptr(NetworkException(httpError.textForm()));
        return std::make_exception_ptr(UnknownException(httpError.textForm(), kStatusCode));
    } catch (const std::exception& other) {
        return std::make_exception_ptr(UnknownException(QString::fromUtf8(other.what()), kStatusCode));
    } catch (...) {
        return std::make_exception_ptr(UnknownException(QStringLiteral("Unknown error"), kStatusCode));
    }
}

}  // namespace kds
