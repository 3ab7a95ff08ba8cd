#pragma once

#include <QString>

#include <optional>

namespace kds {

class ServerException;
class APIMessageException;
class UnknownException;

// The concrete kind of a failure. APIMessage is a kind of Server, Network a kind of Unknown.
enum class FailureKind {
    Server,
    APIMessage,
    Token,
    Unknown,
    Network,
};

// The failure side of every repository result. One value type for the whole family: the
// kind tells callers what happened, the message is what a screen may show.
//
// Only Server and APIMessage failures carry a status code. Two failures are equal when they
// are of the same kind and have the same message and status code, which is what comparing
// display messages and status codes amounts to for every kind.
struct Failure {
    FailureKind kind = FailureKind::Unknown;
    QString message;
    std::optional<int> statusCode;

    [[nodiscard]] static Failure server(QString message, std::optional<int> statusCode = std::nullopt);
    [[nodiscard]] static Failure apiMessage(QString message, std::optional<int> statusCode = std::nullopt);
    [[nodiscard]] static Failure token(QString message);
    [[nodiscard]] static Failure unknown(QString message);
    [[nodiscard]] static Failure network(QString message);

    // Server and APIMessage.
    [[nodiscard]] bool isServerFailure() const;
    [[nodiscard]] bool isAPIMessageFailure() const { return kind == FailureKind::APIMessage; }
    [[nodiscard]] bool isTokenFailure() const { return kind == FailureKind::Token; }
    // Unknown and Network.
    [[nodiscard]] bool isUnknownFailure() const;
    // The one failure that means the server could not be reached.
    [[nodiscard]] bool isNetworkFailure() const { return kind == FailureKind::Network; }

    // The status code (or "null"), " Error: ", the message. For logs and equality; screens
    // show the plain message.
    [[nodiscard]] QString displayMessage() const;

    bool operator==(const Failure&) const = default;
};

struct ServerFailure {
    ServerFailure() = delete;
    // A Server failure with the exception's message and status code (an APIMessageException
    // included: it is a ServerException).
    [[nodiscard]] static Failure fromException(const ServerException& exception);
};

struct APIMessageFailure {
    APIMessageFailure() = delete;
    // An APIMessage failure with the exception's message and status code.
    [[nodiscard]] static Failure fromException(const APIMessageException& exception);
};

struct UnknownFailure {
    UnknownFailure() = delete;
    // A Network failure for a NetworkException, otherwise an Unknown failure; only the
    // message is carried over, never the status code.
    [[nodiscard]] static Failure fromException(const UnknownException& exception);
};

}  // namespace kds
