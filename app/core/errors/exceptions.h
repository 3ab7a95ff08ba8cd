#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kds {

// The exceptions that data sources and services throw. Repositories catch them and turn
// them into failures (core/errors/failures.h); they never cross a repository.
//
// Every member carries a message and, where its thrower has one, a status code. The
// message is also the exception's text form (what()).
class CommonException : public std::exception {
public:
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] std::optional<int> statusCode() const { return m_statusCode; }
    [[nodiscard]] const char* what() const noexcept override;

protected:
    CommonException(QString message, std::optional<int> statusCode);

private:
    QString m_message;
    std::optional<int> m_statusCode;
    QByteArray m_what;
};

// The server answered with an error envelope or an unusable status, or the answer lacked
// what was asked for (the data source's own message, e.g. "No returned order").
class ServerException : public CommonException {
public:
    explicit ServerException(QString message, std::optional<int> statusCode = std::nullopt);
};

// The server answered with a message of its own meant for the user.
class APIMessageException : public ServerException {
public:
    explicit APIMessageException(QString message, std::optional<int> statusCode = std::nullopt);
};

// Any other error.
class UnknownException : public CommonException {
public:
    explicit UnknownException(QString message, std::optional<int> statusCode = std::nullopt);

    // Turns any caught error into a member of this family; the first rule that matches wins:
    // 1. a NetworkException comes back unchanged (the very same exception object);
    // 2. an HttpClientError that is not a cancellation and carries no response (no connection,
    //    a time-out) becomes a NetworkException with the error's text form as message;
    // 3. anything else becomes a new UnknownException with the error's text form as message
    //    and status code 500.
    // The result is an exception_ptr so that it can be rethrown without losing its concrete
    // kind: `std::rethrow_exception(UnknownException::from(std::current_exception()));`
    [[nodiscard]] static std::exception_ptr from(std::exception_ptr error);
};

// No response came from the server: no connection or a time-out.
class NetworkException : public UnknownException {
public:
    explicit NetworkException(QString message);
};

}  // namespace kds
