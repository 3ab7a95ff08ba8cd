#include "core/usecase/usecase.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace kds {
namespace {

// The shape every concrete use case has: one repository, one forwarded call.
class NameRepository {
public:
    QCoro::Task<Result<QString>> lookUp(int id) {
        lastId = id;
        if (id < 0)
            co_return std::unexpected(Failure::server(QStringLiteral("No such name"), 404));
        co_return QStringLiteral("name %1").arg(id);
    }

    QCoro::Task<Result<void>> clear() {
        ++clears;
        co_return std::unexpected(Failure::network(QStringLiteral("offline")));
    }

    int lastId = 0;
    int clears = 0;
};

class LookUpName : public Usecase<QString, int> {
public:
    explicit LookUpName(NameRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<QString>> call(int id) override {
        auto result = co_await m_repository.lookUp(id);
        co_return result;
    }

private:
    NameRepository& m_repository;
};

class ClearNames : public UsecaseNoParams<void> {
public:
    explicit ClearNames(NameRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<void>> call() override {
        auto result = co_await m_repository.clear();
        co_return result;
    }

private:
    NameRepository& m_repository;
};

TEST(Usecase, PassesTheRepositoryResultThroughTheBase) {
    NameRepository repository;
    LookUpName lookUp(repository);
    Usecase<QString, int>& base = lookUp;

    const Result<QString> found = QCoro::waitFor(base.call(7));
    EXPECT_EQ(repository.lastId, 7);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, QStringLiteral("name 7"));

    const Result<QString> missing = QCoro::waitFor(base.call(-1));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), Failure::server(QStringLiteral("No such name"), 404));
}

TEST(UsecaseNoParams, PassesTheFailureOn) {
    NameRepository repository;
    ClearNames clear(repository);
    UsecaseNoParams<void>& base = clear;

    const Result<void> result = QCoro::waitFor(base.call());
    EXPECT_EQ(repository.clears, 1);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().isNetworkFailure());
}

}  // namespace
}  // namespace kds
