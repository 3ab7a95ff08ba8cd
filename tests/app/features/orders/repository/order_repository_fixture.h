#pragma once

// The order repository over a recording data source, with the real preferences and the
// real box storage, each on its own SQLite file in a private temporary folder.

#include "recording_order_data_source.h"

#include "core/services/local_hive_service.h"
#include "core/services/shared_preferences_service.h"
#include "features/orders/data/repositories/order_repository_impl.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kds::test {

inline void PrintTo(const DataSourceCall& call, std::ostream* out) {
    *out << call.operation.toStdString() << '(' << call.arguments.join(QStringLiteral(", ")).toStdString()
         << ") token=" << (call.token ? '"' + call.token->toStdString() + '"' : std::string("none"));
}

}  // namespace kds::test

namespace kds {
inline void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.displayMessage().toStdString() << " (kind " << static_cast<int>(failure.kind) << ')';
}
}  // namespace kds

namespace kds::test {

// The failure of a finished call, none when it succeeded (or did not finish: runTask has
// failed the test then).
template <class T>
[[nodiscard]] std::optional<Failure> failureOf(const std::optional<Result<T>>& outcome) {
    if (!outcome || outcome->has_value()) {
        return std::nullopt;
    }
    return outcome->error();
}

// A ticket as the server sends it: a model, with a note and one item with a note.
[[nodiscard]] inline OrderModel serverTicket(qint64 id, const QString& note = QStringLiteral("A")) {
    OrderEntity entity;
    entity.edit().id = id;
    entity.edit().note = note;
    entity.edit().dailyNumber = QStringLiteral("A12");
    entity.edit().status = OrderStatus::voidNoticed;
    OrderItemEntity item;
    item.id = 7;
    item.note = QStringLiteral("no onions");
    item.menuName = QStringLiteral("Burger");
    entity.edit().orderItems = {item};
    return OrderModel(entity);
}

class OrderRepositoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_preferences = std::make_shared<SqliteSharedPreferencesService>(m_folder.filePath(QStringLiteral("prefs")));
        runTask(m_preferences->init());
        openBoxes();
        m_remote->ticket = serverTicket(42);
    }
    void TearDown() override { LocalHiveService::setInstance(nullptr); }

    // Opens the box storage on the folder's file (again), as a start of the application does.
    void openBoxes() {
        LocalHiveService::setInstance(nullptr);
        m_hive.reset();
        m_hive = std::make_shared<SqliteLocalHiveService>(m_folder.filePath(QStringLiteral("support")));
        runTask(m_hive->initService());
        LocalHiveService::setInstance(m_hive);
    }

    void storeToken(const QString& token) {
        ASSERT_TRUE(runTask(m_preferences->setValue(QStringLiteral("accessToken"), token))->has_value());
    }

    QTemporaryDir m_folder;
    std::shared_ptr<SqliteSharedPreferencesService> m_preferences;
    std::shared_ptr<SqliteLocalHiveService> m_hive;
    std::shared_ptr<RecordingOrderDataSource> m_remote = std::make_shared<RecordingOrderDataSource>();
    std::unique_ptr<OrderRepositoryImpl> m_repository;

    OrderRepositoryImpl& repository() {
        if (!m_repository) {
            m_repository = std::make_unique<OrderRepositoryImpl>(m_remote, m_preferences);
        }
        return *m_repository;
    }
};

}  // namespace kds::test
