#pragma once

// What the board tests share: small ticket builders, and the board's collaborators as the
// tests drive them (fetches that answer at once or wait for the test, a saved board, a
// session holder the test sets, a tone that counts).

#include "core/services/audio_service.h"
#include "core/services/offline_request_queue.h"
#include "core/state/cubit.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/usecases/saved_board_reader.h"
#include "features/orders/presentation/bloc/order_bloc_usecases.h"
#include "shared/presentation/bloc/user_information_state.h"

#include "support/gate.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kds::test {

// Noon on the day the board tests run, in UTC.
inline const DateTime kBoardNow = DateTime::utc(2024, 5, 1, 12, 0, 0);

inline DateTime minutesAgo(qint64 minutes) {
    return kBoardNow.addSecs(-60 * minutes);
}

inline OrderItemEntity line(std::optional<qint64> id, OrderItemStatus status = OrderItemStatus::notdone,
                            QList<QString> categories = {}) {
    OrderItemEntity item;
    item.id = id;
    item.quantity = 1;
    item.menuName = id ? QStringLiteral("Item %1").arg(*id) : QStringLiteral("Item");
    item.status = status;
    item.fkCategoryKdsMany = std::move(categories);
    return item;
}

inline OrderItemEntity voidLine(qint64 id, OrderItemStatus status) {
    OrderItemEntity item = line(id, status);
    item.isVoid = true;
    return item;
}

// A set menu whose courses hold the given lines.
inline OrderItemEntity setMenu(qint64 id, QList<QList<OrderItemEntity>> courses,
                               OrderItemStatus status = OrderItemStatus::notdone) {
    OrderItemEntity item = line(id, status);
    item.menuPackage = 2;
    OrderItemPackageEntity package;
    qint64 number = 1;
    for (QList<OrderItemEntity>& lines : courses) {
        OrderItemCourseEntity course;
        course.courseNumber = number++;
        course.items = std::move(lines);
        package.courses.append(std::move(course));
    }
    item.package = std::move(package);
    return item;
}

// A ticket preparing for ten minutes; with no items given, one open line of id × 100.
inline OrderEntity ticket(std::optional<qint64> id, std::optional<OrderStatus> status = OrderStatus::process,
                          QList<OrderItemEntity> items = {}) {
    OrderEntity order;
    order.edit().id = id;
    order.edit().dailyNumber = id ? QString::number(*id) : QString();
    order.edit().status = status;
    order.edit().type = OrderType::takeaway;
    order.edit().preparing = minutesAgo(10);
    order.edit().orderItems = items.isEmpty() && id ? QList<OrderItemEntity>{line(*id * 100)} : std::move(items);
    return order;
}

inline OrderEntity preparedAt(OrderEntity order, std::optional<DateTime> preparing) {
    order.edit().preparing = preparing;
    return order;
}

inline OrderEntity inGroup(OrderEntity order, qint64 groupId,
                           std::optional<OrderBistroGroupStatus> status = OrderBistroGroupStatus::process) {
    OrderBistroGroupEntity group;
    group.id = groupId;
    group.code = QStringLiteral("B%1").arg(groupId);
    group.status = status;
    order.edit().fkBistroGroup = groupId;
    order.edit().bistroGroup = group;
    return order;
}

inline OrderEntity dineIn(OrderEntity order) {
    order.edit().type = OrderType::dinein;
    return order;
}

// The ids of tickets in order; 0 stands for a ticket without id.
inline std::vector<qint64> idsOf(const QList<OrderEntity>& orders) {
    std::vector<qint64> ids;
    for (const OrderEntity& order : orders) {
        ids.push_back(order->id.value_or(0));
    }
    return ids;
}

inline CategoryKdsEntity category(QString id, QList<CategoryKdsEntity> subCategories = {},
                                  std::optional<QString> parentId = std::nullopt) {
    CategoryKdsEntity entry;
    entry.id = id;
    entry.name = QStringLiteral("Station ") + id;
    entry.parentId = std::move(parentId);
    entry.isSubCategory = entry.parentId.has_value();
    entry.subCategories = std::move(subCategories);
    return entry;
}

inline UserInformationDefinedState signedInSession(const QString& userName = QStringLiteral("Anna"),
                                                   const QString& branchId = QStringLiteral("3")) {
    UserInformationDefinedState session;
    session.user.username = userName;
    BranchEntity branch;
    branch.id = branchId;
    branch.timezone = QStringLiteral("Australia/Sydney");
    session.branch = branch;
    return session;
}

// The session holder, set by the test.
class TestSession final : public Cubit<UserInformationState> {
public:
    explicit TestSession(UserInformationState initial) : Cubit(std::move(initial)) {}
    void set(UserInformationState next) { emit(std::move(next)); }
};

// One of the board's three fetches. Answers with `tickets` (or `failure`) at once, or,
// while `waiting` is set, once the test opens `gate`.
class FakeListFetch final : public OrderListFetch {
public:
    QCoro::Task<Result<QList<OrderEntity>>> call() override {
        ++calls;
        if (throws) {
            throw std::runtime_error("fetch blew up");
        }
        if (waiting) {
            co_await gate.wait();
        }
        Result<QList<OrderEntity>> result = failure ? Result<QList<OrderEntity>>(std::unexpected(*failure))
                                                    : Result<QList<OrderEntity>>(tickets);
        co_return result;
    }

    QList<OrderEntity> tickets;
    std::optional<Failure> failure;
    bool throws = false;
    bool waiting = false;
    Gate<> gate;
    int calls = 0;
};

// The saved-board reader: `board` as given, or an error; while `waiting` is set, once the
// test opens `gate`, as a slow disk would answer.
class FakeSavedBoard {
public:
    QCoro::Task<std::optional<SavedBoard>> read() {
        ++reads;
        if (waiting) {
            co_await gate.wait();
        }
        if (throws) {
            throw std::runtime_error("saved board unreadable");
        }
        std::optional<SavedBoard> result = board;
        co_return result;
    }

    SavedBoardReader reader() {
        return [this] { return read(); };
    }

    std::optional<SavedBoard> board;
    bool throws = false;
    bool waiting = false;
    Gate<> gate;
    int reads = 0;
};

// The offline queue's store in memory. While `waiting` is set a save completes only once
// the test opens `gate`, as a slow disk would; while `refusing` is set it stores nothing and
// says so, as a full disk would.
class MemoryQueueStore final : public QueuedRequestStore {
public:
    QCoro::Task<QList<QueuedRequest>> load() override {
        QList<QueuedRequest> requests = saved;
        co_return requests;
    }
    QCoro::Task<bool> save(QList<QueuedRequest> requests) override {
        if (waiting) {
            co_await gate.wait();
        }
        if (refusing) {
            co_return false;
        }
        saved = std::move(requests);
        co_return true;
    }
    QList<QueuedRequest> saved;
    bool waiting = false;
    bool refusing = false;
    Gate<> gate;
};

// Every send waits until the test opens the gate, then is taken by the server.
class GatedSender final : public QueuedRequestSender {
public:
    QCoro::Task<QueuedSendResult> send(QueuedRequest) override {
        ++sends;
        co_await gate.wait();
        co_return QueuedSendResult(QueuedSendOutcome::sent);
    }
    Gate<> gate;
    int sends = 0;
};

class CountingAudio final : public AudioService {
public:
    CountingAudio() : AudioService([] { return nullptr; }) {}
    QCoro::Task<void> playOneTickAudio() override {
        ++plays;
        co_return;
    }
    int plays = 0;
};

}  // namespace kds::test
