#include "core/errors/exceptions.h"
#include "core/errors/http_client_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kds {
namespace {

struct Converted {
    bool isNetwork = false;
    bool isUnknown = false;
    QString message;
    std::optional<int> statusCode;
    const void* address = nullptr;
};

Converted convert(std::exception_ptr error) {
    Converted result;
    try {
        std::rethrow_exception(UnknownException::from(std::move(error)));
    } catch (const NetworkException& e) {
        result = {true, true, e.message(), e.statusCode(), &e};
    } catch (const UnknownException& e) {
        result = {false, true, e.message(), e.statusCode(), &e};
    } catch (...) {
    }
    return result;
}

TEST(UnknownExceptionFrom, NetworkExceptionComesBackAsTheSameObject) {
    const auto original = std::make_exception_ptr(NetworkException(QStringLiteral("offline")));
    const void* originalAddress = nullptr;
    try {
        std::rethrow_exception(original);
    } catch (const NetworkException& e) {
        originalAddress = &e;
    }

    const Converted converted = convert(original);
    EXPECT_TRUE(converted.isNetwork);
    EXPECT_EQ(converted.address, originalAddress);
    EXPECT_EQ(converted.message, QStringLiteral("offline"));
    EXPECT_EQ(converted.statusCode, std::nullopt);
}

struct FromCase {
    const char* name;
    std::exception_ptr error;
    bool expectNetwork;
    QString expectedMessage;
    std::optional<int> expectedStatus;
};

TEST(UnknownExceptionFrom, FollowsTheRulesInOrder) {
    const HttpClientError timeout(HttpClientErrorKind::connectionTimeout, QStringLiteral("timed out"));
    const HttpClientError refused(HttpClientErrorKind::connectionError, std::nullopt);
    const HttpClientError cancelled(HttpClientErrorKind::cancel, QStringLiteral("cancelled"));
    const HttpClientError serverError(HttpClientErrorKind::badResponse, QStringLiteral("bad status"),
                                      HttpErrorResponse{500, QStringLiteral("{\"error\":\"boom\"}")});
    const HttpClientError cancelledAfterResponse(HttpClientErrorKind::cancel, std::nullopt,
                                                 HttpErrorResponse{200, QString()});

    const FromCase cases[] = {
        {"time-out without response", std::make_exception_ptr(timeout), true, timeout.textForm(), std::nullopt},
        {"connection error without message", std::make_exception_ptr(refused), true, refused.textForm(), std::nullopt},
        {"cancelled without response", std::make_exception_ptr(cancelled), false, cancelled.textForm(), 500},
        {"server status 500", std::make_exception_ptr(serverError), false, serverError.textForm(), 500},
        {"cancelled with response", std::make_exception_ptr(cancelledAfterResponse), false,
         cancelledAfterResponse.textForm(), 500},
        {"plain unknown exception gets 500", std::make_exception_ptr(UnknownException(QStringLiteral("odd"), 404)),
         false, QStringLiteral("odd"), 500},
        {"server exception", std::make_exception_ptr(ServerException(QStringLiteral("No returned order"))), false,
         QStringLiteral("No returned order"), 500},
        {"standard error", std::make_exception_ptr(std::runtime_error("type error: \xc3\xa9")), false,
         QStringLiteral("type error: \u00e9"), 500},
        {"not an exception class", std::make_exception_ptr(42), false, QStringLiteral("Unknown error"), 500},
    };

    for (const FromCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = convert(c.error);
        EXPECT_TRUE(converted.isUnknown);
        EXPECT_EQ(converted.isNetwork, c.expectNetwork);
        EXPECT_EQ(converted.message, c.expectedMessage);
        EXPECT_EQ(converted.statusCode, c.expectedStatus);
    }
}

TEST(UnknownExceptionFrom, PlainUnknownExceptionBecomesANewObject) {
    const auto original = std::make_exception_ptr(UnknownException(QStringLiteral("odd"), 500));
    const void* originalAddress = nullptr;
    try {
        std::rethrow_exception(original);
    } catch (const UnknownException& e) {
        originalAddress = &e;
    }
    EXPECT_NE(convert(original).address, originalAddress);
}

TEST(HttpClientError, TextFormNamesKindMessageAndStatus) {
    EXPECT_EQ(HttpClientError(HttpClientErrorKind::receiveTimeout, QStringLiteral("took too long")).textForm(),
              QStringLiteral("HttpClientError [receiveTimeout]: took too long"));
    EXPECT_EQ(HttpClientError(HttpClientErrorKind::connectionError, std::nullopt).textForm(),
              QStringLiteral("HttpClientError [connectionError]"));

    const HttpClientError withResponse(HttpClientErrorKind::badResponse, QStringLiteral("bad status"),
                                       HttpErrorResponse{503, QStringLiteral("down")});
    EXPECT_EQ(withResponse.textForm(), QStringLiteral("HttpClientError [badResponse]: bad status (status 503)"));
    EXPECT_STREQ(withResponse.what(), "HttpClientError [badResponse]: bad status (status 503)");
    EXPECT_EQ(withResponse.statusCode(), 503);
    EXPECT_FALSE(withResponse.isCancellation());
}

TEST(CommonException, WhatIsTheMessageInUtf8) {
    const APIMessageException e(QStringLiteral("Table T\u00e9 is taken"), 422);
    EXPECT_STREQ(e.what(), "Table T\xc3\xa9 is taken");
    EXPECT_EQ(e.statusCode(), 422);
}

}  // namespace
}  // namespace kds
