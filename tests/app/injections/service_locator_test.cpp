/*
 * Exercises the locator's contract: a factory is stored under the type it is registered for, runs
 * at the first lookup, and its result is shared by later ones. Factories receive the locator and
 * look up their own dependencies, so one request can build a whole chain. The remaining tests
 * cover the failures: an unregistered type, a second registration, and a factory that throws, asks
 * for itself or returns null. The locator is one per process, hence the reset around each test.
 */
#include "injections/service_locator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kds {
namespace {

// A small chain in the shape of the services list: cubit -> use case -> repository
// interface -> data source interface, each counted as it is built.
struct BuildCounts {
    int dataSource = 0;
    int repository = 0;
    int useCase = 0;
    int cubit = 0;
};

class DataSource {
public:
    virtual ~DataSource() = default;
    [[nodiscard]] virtual int answer() const = 0;
};

class DataSourceImpl : public DataSource {
public:
    [[nodiscard]] int answer() const override { return 42; }
};

class Repository {
public:
    virtual ~Repository() = default;
    [[nodiscard]] virtual std::shared_ptr<DataSource> dataSource() const = 0;
};

class RepositoryImpl : public Repository {
public:
    explicit RepositoryImpl(std::shared_ptr<DataSource> dataSource) : m_dataSource(std::move(dataSource)) {}
    // Exposes the injected pointer so a test can compare it with what the locator returns.
    [[nodiscard]] std::shared_ptr<DataSource> dataSource() const override { return m_dataSource; }

private:
    std::shared_ptr<DataSource> m_dataSource;
};

struct UseCase {
    std::shared_ptr<Repository> repository;
};

struct Cubit {
    std::shared_ptr<UseCase> useCase;
};

class ServiceLocatorTest : public ::testing::Test {
protected:
    void SetUp() override { locator.resetForTesting(); }
    void TearDown() override { locator.resetForTesting(); }

    // Registers the four-step chain by interface where there is one. Looking up Cubit runs its
    // factory, which asks for UseCase, which asks for Repository, which asks for DataSource, and
    // each factory raises its own counter.
    void registerChain() {
        locator.registerLazySingleton<DataSource>([this](ServiceLocator&) {
            ++counts.dataSource;
            return std::make_shared<DataSourceImpl>();
        });
        locator.registerLazySingleton<Repository>([this](ServiceLocator& l) {
            ++counts.repository;
            return std::make_shared<RepositoryImpl>(l.get<DataSource>());
        });
        locator.registerLazySingleton<UseCase>([this](ServiceLocator& l) {
            ++counts.useCase;
            return std::make_shared<UseCase>(UseCase{l.get<Repository>()});
        });
        locator.registerLazySingleton<Cubit>([this](ServiceLocator& l) {
            ++counts.cubit;
            return std::make_shared<Cubit>(Cubit{l.get<UseCase>()});
        });
    }

    ServiceLocator& locator = serviceLocator();
    // Starts at zero in each test because gtest creates a new fixture object every time.
    BuildCounts counts;
};

TEST_F(ServiceLocatorTest, BuildsNothingAtRegistrationAndOnceOnFirstLookup) {
    registerChain();
    EXPECT_TRUE(locator.isRegistered<Cubit>());
    EXPECT_TRUE(locator.isRegistered<DataSource>());
    // Only the type named at registration is known; the implementation behind it cannot be looked
    // up.
    EXPECT_FALSE(locator.isRegistered<DataSourceImpl>());
    EXPECT_EQ(counts.cubit + counts.useCase + counts.repository + counts.dataSource, 0);

    const auto first = locator.get<Cubit>();
    EXPECT_EQ(counts.cubit, 1);
    EXPECT_EQ(counts.useCase, 1);
    EXPECT_EQ(counts.repository, 1);
    EXPECT_EQ(counts.dataSource, 1);

    // The chain was built through the interfaces and is shared with later lookups.
    EXPECT_EQ(locator.get<Cubit>(), first);
    EXPECT_EQ(locator.get<UseCase>(), first->useCase);
    EXPECT_EQ(locator.get<Repository>(), first->useCase->repository);
    EXPECT_EQ(locator.get<DataSource>(), first->useCase->repository->dataSource());
    EXPECT_EQ(locator.get<DataSource>()->answer(), 42);
    // Still one build for each of the four types, so none of the repeated lookups ran a factory
    // again.
    EXPECT_EQ(counts.cubit + counts.useCase + counts.repository + counts.dataSource, 4);
}

TEST_F(ServiceLocatorTest, UnregisteredLookupThrows) {
    EXPECT_FALSE(locator.isRegistered<Cubit>());
    // Written out instead of using EXPECT_THROW so that the message can be inspected.
    try {
        (void)locator.get<Cubit>();
        FAIL() << "an unregistered type must throw";
    } catch (const std::logic_error& e) {
        // The developer is told which type is missing.
        EXPECT_NE(std::string_view(e.what()).find("Cubit"), std::string_view::npos) << e.what();
    }

    // A missing dependency fails the lookup that needed it and leaves that type unbuilt.
    locator.registerLazySingleton<Repository>(
        [](ServiceLocator& l) { return std::make_shared<RepositoryImpl>(l.get<DataSource>()); });
    // Repository is registered here, but its factory fails on the lookup of DataSource, and that
    // error passes through to the caller.
    EXPECT_THROW((void)locator.get<Repository>(), std::logic_error);
    locator.registerLazySingleton<DataSource>([](ServiceLocator&) { return std::make_shared<DataSourceImpl>(); });
    // The same Repository registration now succeeds, so the earlier failure left nothing behind
    // that blocks it. This also shows that a dependency may be registered after the type that
    // needs it.
    EXPECT_EQ(locator.get<Repository>()->dataSource()->answer(), 42);
}

TEST_F(ServiceLocatorTest, DoubleRegistrationThrowsAndKeepsTheFirst) {
    locator.registerLazySingleton<DataSource>([](ServiceLocator&) { return std::make_shared<DataSourceImpl>(); });
    bool secondRan = false;
    // The error comes from the registration itself, before any lookup.
    EXPECT_THROW(locator.registerLazySingleton<DataSource>([&secondRan](ServiceLocator&) {
        secondRan = true;
        return std::make_shared<DataSourceImpl>();
    }),
                 std::logic_error);
    (void)locator.get<DataSource>();
    // Checked after a lookup, since a lazy factory would not have run before one in any case.
    EXPECT_FALSE(secondRan);
}

TEST_F(ServiceLocatorTest, ThrowingFactoryLeavesTypeUnbuiltAndRetryWorks) {
    int attempts = 0;
    locator.registerLazySingleton<DataSource>([&attempts](ServiceLocator&) -> std::shared_ptr<DataSource> {
        // The first call raises attempts to 1 and throws; the second raises it to 2 and builds.
        if (++attempts == 1)
            throw std::runtime_error("storage not open");
        return std::make_shared<DataSourceImpl>();
    });

    try {
        (void)locator.get<DataSource>();
        FAIL() << "the factory's error must reach the caller";
    } catch (const std::runtime_error& e) {
        // The factory's own exception arrives with its type and text intact, not wrapped in the
        // locator's logic_error.
        EXPECT_STREQ(e.what(), "storage not open");
    }

    const auto built = locator.get<DataSource>();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(locator.get<DataSource>(), built);
    // Still 2, because the lookup just above returned the object already built.
    EXPECT_EQ(attempts, 2);
}

TEST_F(ServiceLocatorTest, FactoryAskingForItsOwnTypeThrowsInsteadOfRecursing) {
    // The inner get arrives while the outer one is still building the same type, so the locator
    // has to notice the unfinished build or the two would call each other until the stack ran out.
    locator.registerLazySingleton<UseCase>(
        [](ServiceLocator& l) { return std::make_shared<UseCase>(UseCase{l.get<UseCase>()->repository}); });
    EXPECT_THROW((void)locator.get<UseCase>(), std::logic_error);
}

TEST_F(ServiceLocatorTest, FactoryReturningNothingIsAnError) {
    // A null pointer is refused at the lookup, so callers of get need not check for one.
    locator.registerLazySingleton<UseCase>([](ServiceLocator&) { return std::shared_ptr<UseCase>(); });
    EXPECT_THROW((void)locator.get<UseCase>(), std::logic_error);
}

}  // namespace
}  // namespace kds
