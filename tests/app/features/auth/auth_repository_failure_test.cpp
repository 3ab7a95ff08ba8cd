// Which failure each error of the data source becomes, for the sign-in operations and for
// the others: only a server that gave no answer may read as NetworkFailure on sign-in.

#include "auth_test_support.h"

#include "core/errors/exceptions.h"
#include "core/errors/http_client_error.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "shared/data/models/model_read_error.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>

namespace kds::test {
namespace {

// Throws what the test set from every operation.
class ThrowingRemote final : public AuthRemoteDataSource {
public:
    // The rethrow leaves the body before co_return is reached, but co_return is what makes the
    // function a coroutine. The exception is therefore kept in the task and comes out where the
    // repository awaits it; without that line it would escape from the call itself.
    QCoro::Task<SignInAnswerModel> handleMultiBranchLogin(QString, QString) override {
        std::rethrow_exception(error);
        co_return SignInAnswerModel(QList<BranchModel>());
    }
    QCoro::Task<LoginDataModel> login(QString, QString, qint64) override {
        std::rethrow_exception(error);
        co_return LoginDataModel();
    }
    QCoro::Task<LoginDataModel> buildLoginData(QString, QString, QString) override {
        std::rethrow_exception(error);
        co_return LoginDataModel();
    }
    QCoro::Task<QString> broadcastAuthentication(QString, QString, QString) override {
        std::rethrow_exception(error);
        co_return QString();
    }

    // Must be set before an operation runs, because rethrowing a null exception_ptr is undefined.
    // Rethrowing does not use it up, so one value can drive all four operations in turn.
    std::exception_ptr error;
};

// Fills the repository's socket-stopping argument with a task that finishes at once, as no test
// here looks at the socket.
QCoro::Task<void> noSocket() {
    co_return;
}

// Throws each row's error through four operations. The two sign-in calls are compared with the
// signIn column, reload and channel signature with the other column. The columns differ only for a
// client error that brought no answer: a timeout saying "slow" is a network failure on sign-in and
// a token failure elsewhere.
TEST(AuthRepositoryFailureTest, EveryErrorBecomesItsFailure) {
    // Attached to the refused row only. Its own text, "Unauthenticated.", must not surface: the
    // expected failure carries the message of the error, "401".
    const HttpErrorResponse refusedAnswer{401, QStringLiteral(R"({"message":"Unauthenticated."})")};
    // A server exception keeps its status (204 stays 204), while the 500 of the unknown exception
    // does not appear in the failure expected for it. An error without a message has to give an
    // empty one.
    const struct {
        const char* name;
        std::exception_ptr error;
        Failure signIn;
        Failure other;
    } rows[] = {
        {"server exception", std::make_exception_ptr(ServerException(QStringLiteral("Failed to fetch notes"), 204)),
         Failure::server(QStringLiteral("Failed to fetch notes"), 204),
         Failure::server(QStringLiteral("Failed to fetch notes"), 204)},
        {"network exception", std::make_exception_ptr(NetworkException(QStringLiteral("gone"))),
         Failure::network(QStringLiteral("gone")), Failure::network(QStringLiteral("gone"))},
        {"unknown exception", std::make_exception_ptr(UnknownException(QStringLiteral("odd"), 500)),
         Failure::unknown(QStringLiteral("odd")), Failure::unknown(QStringLiteral("odd"))},
        {"no answer",
         std::make_exception_ptr(HttpClientError(HttpClientErrorKind::connectionTimeout, QStringLiteral("slow"))),
         Failure::network(QStringLiteral("slow")), Failure::token(QStringLiteral("slow"))},
        {"no answer, no message",
         std::make_exception_ptr(HttpClientError(HttpClientErrorKind::connectionError, std::nullopt)),
         Failure::network(QString()), Failure::token(QString())},
        {"a refused status",
         std::make_exception_ptr(
             HttpClientError(HttpClientErrorKind::badResponse, QStringLiteral("401"), refusedAnswer)),
         Failure::token(QStringLiteral("401")), Failure::token(QStringLiteral("401"))},
        {"a cancelled call",
         std::make_exception_ptr(HttpClientError(HttpClientErrorKind::cancel, QStringLiteral("cancelled"))),
         Failure::token(QStringLiteral("cancelled")), Failure::token(QStringLiteral("cancelled"))},
        {"a payload of the wrong shape", std::make_exception_ptr(ModelReadError(QStringLiteral("not a map"))),
         Failure::unknown(QStringLiteral("not a map")), Failure::unknown(QStringLiteral("not a map"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // New objects for each row, so the write count at the end belongs to this row alone.
        auto remote = std::make_shared<ThrowingRemote>();
        remote->error = row.error;
        auto preferences = std::make_shared<FakePreferences>();
        // Without both tokens reloadData fails before it asks the remote, and the row's error
        // would never be reached. The zero write count below relies on seed not counting as a
        // write.
        preferences->seed("accessToken", QStringLiteral("at-1"));
        preferences->seed("refreshToken", QStringLiteral("rt-1"));
        auto encryptor = memoryEncryptor();
        AuthRepositoryImpl repository(remote, encryptor, preferences, &noSocket);
        // The repository accepts only the encrypted form and turns down anything else before
        // asking the remote, so a plain "pw" would hide the row's error. The encryptor is the one
        // the repository holds.
        const QString password = finished(encryptor->encryptPassword(QStringLiteral("pw"))).value_or(QString());

        // All four operations run before the first check, so the write count covers the reload and
        // the signature as well as the sign-ins.
        const auto first = finished(repository.handleMultiBranchLogin(QStringLiteral("anna"), password));
        const auto atBranch = finished(repository.login(QStringLiteral("anna"), password, 3));
        const auto reload = finished(repository.reloadData(QStringLiteral("anna")));
        const auto signature =
            finished(repository.broadcastAuthentication(QStringLiteral("private-x"), QStringLiteral("1.2")));

        ASSERT_FALSE(first.has_value());
        EXPECT_EQ(first.error(), row.signIn) << first.error().displayMessage().toStdString();
        ASSERT_FALSE(atBranch.has_value());
        EXPECT_EQ(atBranch.error(), row.signIn) << atBranch.error().displayMessage().toStdString();
        ASSERT_FALSE(reload.has_value());
        EXPECT_EQ(reload.error(), row.other) << reload.error().displayMessage().toStdString();
        ASSERT_FALSE(signature.has_value());
        EXPECT_EQ(signature.error(), row.other) << signature.error().displayMessage().toStdString();
        // Nothing is stored for a sign-in that failed.
        EXPECT_EQ(preferences->writeCount(), 0);
    }
}

// The remote is set to throw a network error. Had the repository asked it, the failure would be of
// kind Network with the text "must not be asked", and both checks on the failure would catch that.
TEST(AuthRepositoryFailureTest, APasswordNotInTheEncryptedFormFailsWithoutAskingTheServer) {
    auto remote = std::make_shared<ThrowingRemote>();
    remote->error = std::make_exception_ptr(NetworkException(QStringLiteral("must not be asked")));
    AuthRepositoryImpl repository(remote, memoryEncryptor(), std::make_shared<FakePreferences>(), &noSocket);

    const auto result = finished(repository.handleMultiBranchLogin(QStringLiteral("anna"), QStringLiteral("plain")));

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, QStringLiteral("Invalid encrypted password format"));
    EXPECT_NE(result.error().kind, FailureKind::Network);
}

}  // namespace
}  // namespace kds::test
