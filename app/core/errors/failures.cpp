/*
 * Builds failure values in two steps: the fromException functions read an exception's message and,
 * where it is kept, its status code, and the static factories of Failure pair them with a kind.
 * The kind queries group those kinds for callers.
 */
#include "core/errors/failures.h"

#include "core/errors/exceptions.h"

namespace kds {

Failure Failure::server(QString message, std::optional<int> statusCode) {
    return {FailureKind::Server, std::move(message), statusCode};
}

Failure Failure::apiMessage(QString message, std::optional<int> statusCode) {
    return {FailureKind::APIMessage, std::move(message), statusCode};
}

Failure Failure::token(QString message) {
    return {FailureKind::Token, std::move(message), std::nullopt};
}

Failure Failure::unknown(QString message) {
    return {FailureKind::Unknown, std::move(message), std::nullopt};
}

Failure Failure::network(QString message) {
    return {FailureKind::Network, std::move(message), std::nullopt};
}

bool Failure::isServerFailure() const {
    return kind == FailureKind::Server || kind == FailureKind::APIMessage;
}

bool Failure::isUnknownFailure() const {
    return kind == FailureKind::Unknown || kind == FailureKind::Network;
}

// Status 404 with the message Not found gives "404 Error: Not found"; without a status code it
// gives "null Error: Not found".
QString Failure::displayMessage() const {
    const QString code = statusCode ? QString::number(*statusCode) : QStringLiteral("null");
    return code + QStringLiteral(" Error: ") + message;
}

Failure ServerFailure::fromException(const ServerException& exception) {
    return Failure::server(exception.message(), exception.statusCode());
}

Failure APIMessageFailure::fromException(const APIMessageException& exception) {
    return Failure::apiMessage(exception.message(), exception.statusCode());
}

Failure UnknownFailure::fromException(const UnknownException& exception) {
    // The reference keeps the exception's run-time type; taken by value, a NetworkException would
    // be cut down to its base and end as Unknown.
    if (dynamic_cast<const NetworkException*>(&exception))
        return Failure::network(exception.message());
    return Failure::unknown(exception.message());
}

}  // namespace kds
