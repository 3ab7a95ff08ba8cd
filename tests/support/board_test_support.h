#pragma once

// What the board tests share: small ticket builders; the board's collaborators as the
// tests drive them (fetches and write use cases that answer at once or wait for the test, a
// saved board, a session holder the test sets, a tone that counts); and BoardFixture, an
// OrderBloc over all of them on fake time.

#include "core/services/audio_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/state/cubit.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/usecases/saved_board_reader.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_bloc_usecases.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/user_information_state.h"

#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/gate.h"
#include "support/task_runner.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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
        Result<QList<OrderEntity>> result =
            failure ? Result<QList<OrderEntity>>(std::unexpected(*failure)) : Result<QList<OrderEntity>>(tickets);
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

// A use case answering `answer`, or `failure`; failOnCall fails only that call (1-based).
// While `waiting` is set it answers once the test opens `gate`.
template <class T, class P>
class FakeUsecase final : public Usecase<T, P> {
public:
    QCoro::Task<Result<T>> call(P params) override {
        calls.push_back(params);
        const int call = static_cast<int>(calls.size());
        if (waiting) {
            co_await gate.wait();
        }
        if (failure && (failOnCall == 0 || failOnCall == call)) {
            co_return Result<T>(std::unexpected(*failure));
        }
        co_return Result<T>(answer);
    }

    std::vector<P> calls;
    T answer{};
    std::optional<Failure> failure;
    int failOnCall = 0;
    bool waiting = false;
    Gate<> gate;
};

using TicketFake = FakeUsecase<OrderEntity, qint64>;
using ItemsFake = FakeUsecase<QList<OrderEntity>, QList<qint64>>;
using GroupFake = FakeUsecase<QList<OrderEntity>, qint64>;

// "loading", "loaded" or "failure".
std::string boardKindOf(const OrderState& state);

// OrderBloc as the board tests drive it, on a fake clock and scheduler: its three fetches,
// its write use cases, the saved board, the session, the selected category and the
// selection are the fakes and holders below; the offline queue is the real one over a store
// in memory and a sender the test releases (its own timers sit on a scheduler of their own
// that the tests never advance); the tone counts its plays. A test sets what they answer,
// then makes the bloc; everything the bloc publishes, and the failures it reports itself,
// are recorded.
class BoardFixture : public testing::Test {
protected:
    BoardFixture();
    ~BoardFixture() override;

    // The bloc's dependencies over the collaborators below.
    [[nodiscard]] OrderBlocDependencies dependencies();
    // A new bloc over dependencies(), recorded from its start.
    void makeBloc();
    // makeBloc, then the first fetch answered at once: the board of the three fetches' tickets
    // (or of the given ones). Asserts that it shows, and forgets what was published so far.
    void loadBoard();
    void loadBoard(QList<OrderEntity> currentTickets, QList<OrderEntity> holdTickets = {},
                   QList<OrderEntity> recentTickets = {});
    // Closes the bloc and opens every gate of the fetches and the queue, letting what that
    // wakes finish.
    void closeBoard();

    // The event added and handled, with what it started up to its first wait.
    template <typename E>
    void add(E event) {
        bloc->add(std::move(event));
        processPostedEvents();
    }
    void fetch(OrderInitialFetchEvent event) { add(std::move(event)); }
    void push(QList<OrderEntity> tickets, std::function<void()> onNewTickets = {});
    void advance(qint64 ms);

    // While set, the three fetches answer only once answerFetches() opens their gates.
    void waitFetches(bool waiting);
    void answerFetches();
    void failFetches();
    void goOffline();

    // The queue the board writes to: over the store in memory, or over `store` once
    // useQueueOver() has run (before the bloc is made).
    OfflineRequestQueue* boardQueue() { return otherQueue ? otherQueue.get() : &queue; }
    void useQueueOver(std::shared_ptr<QueuedRequestStore> store);
    [[nodiscard]] const QList<QueuedRequest>& queued() { return boardQueue()->items(); }
    void queueOneRequest();

    // Records the failure the callback is given in `failures`.
    OrderFailedCallback recordFailure();

    // A copy of the shown board, none without one.
    [[nodiscard]] std::optional<OrderLoaded> board() const;
    [[nodiscard]] std::vector<qint64> currentIds() const { return idsOf(board()->loadedInitialOrders()); }
    [[nodiscard]] std::vector<qint64> holdIds() const { return idsOf(board()->loadedInitialHoldOrders()); }
    [[nodiscard]] std::vector<qint64> recentIds() const { return idsOf(board()->loadedInitialRecentOrders()); }
    // The kinds of the states published, in order.
    [[nodiscard]] std::vector<std::string> kinds() const;
    [[nodiscard]] int fetchCalls() const { return current->calls; }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kBoardNow);
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>(clock.get());
    // Where fetched boards are sorted into their lists: on the bloc's thread unless set.
    QThreadPool* listsPool = nullptr;
    InternetConnectionStatusService connectivity{[] { return nullptr; }};
    std::shared_ptr<MemoryQueueStore> store = std::make_shared<MemoryQueueStore>();
    std::shared_ptr<GatedSender> sender = std::make_shared<GatedSender>();
    OfflineRequestQueue queue;
    std::unique_ptr<OfflineRequestQueue> otherQueue;
    CountingAudio audio;
    std::shared_ptr<TestSession> session = std::make_shared<TestSession>(signedInSession());
    std::shared_ptr<SelectedCategoryKdsCubit> selectedCategory = std::make_shared<SelectedCategoryKdsCubit>();
    std::shared_ptr<OrderSelectionManagerCubit> selection = std::make_shared<OrderSelectionManagerCubit>();
    FakeSavedBoard saved;
    QThreadPool releasePool;
    std::shared_ptr<ListReleaser<OrderEntity>> releaser = std::make_shared<ListReleaser<OrderEntity>>(&releasePool);

    std::shared_ptr<FakeListFetch> current = std::make_shared<FakeListFetch>();
    std::shared_ptr<FakeListFetch> hold = std::make_shared<FakeListFetch>();
    std::shared_ptr<FakeListFetch> recent = std::make_shared<FakeListFetch>();
    // By StageAction.
    std::array<std::shared_ptr<TicketFake>, kStageActionCount> orderFakes;
    std::array<std::shared_ptr<TicketFake>, kStageActionCount> itemFakes;
    std::array<std::shared_ptr<ItemsFake>, kStageActionCount> itemsFakes;
    std::array<std::shared_ptr<GroupFake>, kStageActionCount> groupFakes;
    // Preparing, ready, closed.
    std::array<std::shared_ptr<TicketFake>, 3> pickUpFakes;
    std::shared_ptr<FakeUsecase<OrderEntity, OrderEditTextParams>> editText =
        std::make_shared<FakeUsecase<OrderEntity, OrderEditTextParams>>();
    std::shared_ptr<FakeUsecase<OrderEntity, OrderItemEditTextParams>> itemEditText =
        std::make_shared<FakeUsecase<OrderEntity, OrderItemEditTextParams>>();
    std::shared_ptr<FakeUsecase<OrderEntity, OrderEntity>> undoText =
        std::make_shared<FakeUsecase<OrderEntity, OrderEntity>>();
    std::shared_ptr<FakeUsecase<OrderEntity, OrderItemUndoTextParams>> itemUndoText =
        std::make_shared<FakeUsecase<OrderEntity, OrderItemUndoTextParams>>();
    std::shared_ptr<FakeUsecase<OrderEntity, OrderChangeTableParams>> changeTable =
        std::make_shared<FakeUsecase<OrderEntity, OrderChangeTableParams>>();
    std::shared_ptr<FakeUsecase<OrderEntity, OrderChangeTableStickParams>> changeTableStick =
        std::make_shared<FakeUsecase<OrderEntity, OrderChangeTableStickParams>>();
    std::shared_ptr<FakeUsecase<QList<OrderEntity>, OrderChangeTableBistroGroupParams>> changeTableGroup =
        std::make_shared<FakeUsecase<QList<OrderEntity>, OrderChangeTableBistroGroupParams>>();
    std::shared_ptr<FakeUsecase<QList<OrderEntity>, OrderChangeTableStickBistroGroupParams>> changeStickGroup =
        std::make_shared<FakeUsecase<QList<OrderEntity>, OrderChangeTableStickBistroGroupParams>>();

    std::unique_ptr<OrderBloc> bloc;
    // What the bloc published, and how many.
    std::vector<OrderState> published;
    int emissions = 0;
    Subscription subscription;
    // The texts given to recordFailure()'s callbacks, and the bloc's own failure snack bars.
    std::vector<std::string> failures;
    std::vector<std::string> snackbars;
};

}  // namespace kds::test
