#include "core/errors/exceptions.h"
#include "core/errors/failures.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kds {

// Readable failures in test output.
void PrintTo(const Failure& failure, std::ostream* os) {
    *os << "kind " << static_cast<int>(failure.kind) << ", " << failure.displayMessage().toStdString();
}

namespace {

TEST(Failure, KindHierarchy) {
    struct Case {
        Failure failure;
        bool server, apiMessage, token, unknown, network;
    };
    const Case cases[] = {
        {Failure::server(QStringLiteral("m"), 400), true, false, false, false, false},
        {Failure::apiMessage(QStringLiteral("m"), 422), true, true, false, false, false},
        {Failure::token(QStringLiteral("m")), false, false, true, false, false},
        {Failure::unknown(QStringLiteral("m")), false, false, false, true, false},
        {Failure::network(QStringLiteral("m")), false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.displayMessage().toStdString() + " kind " + std::to_string(int(c.failure.kind)));
        EXPECT_EQ(c.failure.isServerFailure(), c.server);
        EXPECT_EQ(c.failure.isAPIMessageFailure(), c.apiMessage);
        EXPECT_EQ(c.failure.isTokenFailure(), c.token);
        EXPECT_EQ(c.failure.isUnknownFailure(), c.unknown);
        EXPECT_EQ(c.failure.isNetworkFailure(), c.network);
    }
}

TEST(Failure, DisplayMessage) {
    EXPECT_EQ(Failure::server(QStringLiteral("Not found"), 404).displayMessage(),
              QStringLiteral("404 Error: Not found"));
    EXPECT_EQ(Failure::network(QStringLiteral("offline")).displayMessage(), QStringLiteral("null Error: offline"));
    EXPECT_EQ(Failure::server(QStringLiteral("No returned order")).displayMessage(),
              QStringLiteral("null Error: No returned order"));
    EXPECT_EQ(Failure::token(QString()).displayMessage(), QStringLiteral("null Error: "));
}

TEST(Failure, EqualityNeedsSameKindMessageAndStatus) {
    struct Case {
        const char* name;
        Failure a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same server", Failure::server(QStringLiteral("m"), 404), Failure::server(QStringLiteral("m"), 404), true},
        {"server status differs", Failure::server(QStringLiteral("m"), 404), Failure::server(QStringLiteral("m"), 500),
         false},
        {"server status absent on one", Failure::server(QStringLiteral("m"), 404), Failure::server(QStringLiteral("m")),
         false},
        {"server message differs", Failure::server(QStringLiteral("m"), 404), Failure::server(QStringLiteral("n"), 404),
         false},
        {"server vs api message", Failure::server(QStringLiteral("m"), 404),
         Failure::apiMessage(QStringLiteral("m"), 404), false},
        {"same token", Failure::token(QStringLiteral("m")), Failure::token(QStringLiteral("m")), true},
        {"token message differs", Failure::token(QStringLiteral("m")), Failure::token(QStringLiteral("n")), false},
        {"same network", Failure::network(QStringLiteral("m")), Failure::network(QStringLiteral("m")), true},
        {"unknown vs network", Failure::unknown(QStringLiteral("m")), Failure::network(QStringLiteral("m")), false},
        {"token vs unknown", Failure::token(QStringLiteral("m")), Failure::unknown(QStringLiteral("m")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(FailureFromException, ServerAndApiMessageKeepMessageAndStatus) {
    EXPECT_EQ(ServerFailure::fromException(ServerException(QStringLiteral("Bad request"), 400)),
              Failure::server(QStringLiteral("Bad request"), 400));
    EXPECT_EQ(ServerFailure::fromException(ServerException(QStringLiteral("No returned order"))),
              Failure::server(QStringLiteral("No returned order")));
    // An API message met where only server errors are expected is a plain server failure.
    EXPECT_EQ(ServerFailure::fromException(APIMessageException(QStringLiteral("Table taken"), 422)),
              Failure::server(QStringLiteral("Table taken"), 422));
    EXPECT_EQ(APIMessageFailure::fromException(APIMessageException(QStringLiteral("Table taken"), 422)),
              Failure::apiMessage(QStringLiteral("Table taken"), 422));
}

TEST(FailureFromException, UnknownFamilyDropsTheStatusCode) {
    EXPECT_EQ(UnknownFailure::fromException(NetworkException(QStringLiteral("offline"))),
              Failure::network(QStringLiteral("offline")));
    EXPECT_EQ(UnknownFailure::fromException(UnknownException(QStringLiteral("odd"), 500)),
              Failure::unknown(QStringLiteral("odd")));

    // Caught through the base, the concrete kind still decides.
    try {
        throw NetworkException(QStringLiteral("offline"));
    } catch (const UnknownException& e) {
        EXPECT_TRUE(UnknownFailure::fromException(e).isNetworkFailure());
    }
}

}  // namespace
}  // namespace kds
