/*
 * Maps the exception being handled to a Failure, rethrowing it so that the handlers can pick by
 * type. Derived types come before their bases, otherwise the ServerException handler would take
 * every APIMessageException.
 */
#include "core/errors/failure_mapping.h"

#include "core/errors/exceptions.h"
#include "core/errors/http_client_error.h"

#include <exception>

namespace kds {

// Call it only from inside a catch block: with no exception in flight, the bare throw ends the
// program.
Failure failureOfCurrentException(FailureMapping mapping) {
    try {
        throw;
    } catch (const APIMessageException& error) {
        if (mapping == FailureMapping::apiMessage) {
            return APIMessageFailure::fromException(error);
        }
        return ServerFailure::fromException(error);
    } catch (const ServerException& error) {
        return ServerFailure::fromException(error);
    } catch (const UnknownException& error) {
        return UnknownFailure::fromException(error);
    } catch (const HttpClientError& error) {
        const QString message = error.message().value_or(QString());
        if (mapping == FailureMapping::signIn) {
            try {
                // UnknownException::from() decides whether the server was reached: an error
                // without a response that is not a cancellation gives a network failure, any other
                // a token failure.
                std::rethrow_exception(UnknownException::from(std::current_exception()));
            } catch (const NetworkException&) {
                return Failure::network(message);
            } catch (...) {
                return Failure::token(message);
            }
        }
        return Failure::token(message);
    } catch (const std::exception& error) {
        return Failure::unknown(QString::fromUtf8(error.what()));
    } catch (...) {
        return Failure::unknown(QStringLiteral("Unknown error"));
    }
}

}  // namespace kds
