// The board saved with an offline session, through the real store on a real box file: a
// save with a board writes its tickets in the snapshot form, a later run reads them back.

#include "app/shared/session/session_test_support.h"
#include "core/services/local_hive_service.h"
#include "features/orders/data/snapshot/order_snapshot_board_codec.h"
#include "features/orders/domain/entities/order_entity.h"
#include "injections/auth_injection_container.h"
#include "injections/injection_container.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/offline_session_storage.h"
#include "shared/data/datasources/offline_session_store.h"
#include "support/fake_preferences.h"
#include "support/local_time_zone.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

using test::runTask;

// Every field comes from the two arguments or is a constant, so two calls with the same arguments
// build equal tickets, and a test can compare a loaded ticket with a freshly built one. For id
// 5001 the daily number is "1" (5001 % 100) and the item id is 50010.
OrderEntity ticket(qint64 id, const QString& note) {
    OrderEntity order;
    order.edit().id = id;
    order.edit().note = note;
    order.edit().dailyNumber = QString::number(id % 100);
    order.edit().type = OrderType::dinein;
    order.edit().status = OrderStatus::process;
    // One time is local and the next is UTC, so the round trip has to preserve both kinds. In the
    // fixture's Melbourne zone, ten hours ahead of UTC in May, 18:30 local is 08:30 UTC, which
    // puts cooking one minute after creation.
    order.edit().created = DateTime::local(2024, 5, 3, 18, 30, 0, 1500);
    order.edit().cooking = DateTime::utc(2024, 5, 3, 8, 31);
    OrderItemEntity item;
    item.id = id * 10;
    item.quantity = 2;
    item.menuName = QStringLiteral("Burger");
    item.status = OrderItemStatus::cook;
    OrderItemChoiceEntity cheese;
    cheese.choiceName = QStringLiteral("Cheese");
    // The quantity differs from the default quantity so that swapping the two fields would show up
    // as a different ticket.
    cheese.qty = 2;
    cheese.choiceDefaultQty = 1;
    cheese.created = DateTime::local(2024, 5, 3, 18, 29);
    item.choices = {cheese};
    order.edit().orderItems = {item};
    return order;
}

OfflineBoard board(const QList<OrderEntity>& current, const QList<OrderEntity>& hold,
                   const QList<OrderEntity>& recent) {
    const auto share = [](const QList<OrderEntity>& tickets) {
        QList<OfflineTicket> shared;
        for (const OrderEntity& order : tickets) {
            // Each ticket gets a holder of its own, so nothing in the board points into the lists
            // passed in.
            shared.append(std::make_shared<const OrderEntity>(order));
        }
        return shared;
    };
    return OfflineBoard{share(current), share(hold), share(recent)};
}

// The tickets themselves: a board compares its tickets by identity.
QList<OrderEntity> tickets(const QList<OfflineTicket>& shared) {
    QList<OrderEntity> values;
    for (const OfflineTicket& order : shared) {
        // A null entry becomes a default ticket: the list keeps its length, and the comparison
        // fails instead of dereferencing null.
        values.append(order ? *order : OrderEntity{});
    }
    return values;
}

class SavedBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        reopen();
    }
    // The instance is process-wide, so it is cleared before the members go and the temporary
    // directory is deleted with them.
    void TearDown() override { LocalHiveService::setInstance(nullptr); }

    // Box storage and store as a new run of the application finds them.
    void reopen() {
        LocalHiveService::setInstance(nullptr);
        auto hive = std::make_shared<SqliteLocalHiveService>(m_dir.path());
        // A fatal assertion leaves only this helper. When a test body calls it, the test carries
        // on with no service installed and with the previous store.
        ASSERT_TRUE(runTask(hive->initService()));
        LocalHiveService::setInstance(hive);
        // Each store is new but gets the same preferences object, so preferences carry over
        // between runs just as the directory does.
        m_store = std::make_shared<OfflineSessionStore>(
            OfflineSessionStore::kIterations, std::make_shared<HiveOfflineSessionStorage>(),
            std::make_shared<const OrderSnapshotBoardCodec>(), m_preferences);
    }

    // Everything except the board is the same on each call, so a second save in a test replaces
    // the first session's record. Passing nullopt saves a session without a board.
    void save(std::optional<OfflineBoard> saved) {
        OfflineSession session;
        session.userInformation = test::sampleSession(QStringLiteral("3"));
        session.accessToken = QStringLiteral("at-3");
        session.savedAt = DateTime::local(2024, 5, 3, 19, 0);
        session.board = std::move(saved);
        ASSERT_TRUE(runTask(m_store->saveSession(session)).value_or(Result<void>()).has_value());
    }

    std::optional<OfflineSession> load() {
        auto loaded = runTask(m_store->loadSession(QStringLiteral("Anna"), QStringLiteral("3")));
        // Two empty cases fold into one nullopt here: the task gave no result, or the store found
        // no readable session.
        return loaded ? *loaded : std::nullopt;
    }

    QString storedSession() {
        // The record's key holds the user name in lower case, although load() asks for "Anna".
        auto text = runTask(HiveOfflineSessionStorage().read(QStringLiteral("session:anna@3")));
        return text && *text ? **text : QString();
    }
    // Writes past the store and its codec, so a test can plant text that a save would not produce.
    void storeSession(const QString& text) {
        runTask(HiveOfflineSessionStorage().write(QStringLiteral("session:anna@3"), text));
    }

    // Declared first, so the zone is in place before the other members are built and stays until
    // they are destroyed.
    test::ScopedLocalTimeZone m_zone{"Australia/Melbourne"};
    QTemporaryDir m_dir;
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
    std::shared_ptr<OfflineSessionStore> m_store;
};

TEST_F(SavedBoardTest, ABoardSavedInOneRunIsReadBackInTheNext) {
    const QList<OrderEntity> current = {ticket(5001, QStringLiteral("no nuts")), ticket(5002, QString())};
    const QList<OrderEntity> hold = {ticket(5003, QStringLiteral("held"))};
    save(board(current, hold, {}));

    reopen();
    const std::optional<OfflineSession> loaded = load();

    ASSERT_TRUE(loaded && loaded->board);
    EXPECT_EQ(tickets(loaded->board->current), current);
    EXPECT_EQ(tickets(loaded->board->hold), hold);
    EXPECT_TRUE(loaded->board->recent.isEmpty());
    const QString text = storedSession();
    // Pins the stored form itself: the key order, the id as a number, and an unset table written
    // as null rather than left out.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("board":{"current":[{"id":5001,"fk_table":null,)")))
        << text.toStdString();

    // A save while no board is loaded keeps the board saved before.
    save(std::nullopt);
    reopen();
    const std::optional<OfflineSession> again = load();
    ASSERT_TRUE(again && again->board);
    EXPECT_EQ(tickets(again->board->current), current);
    EXPECT_EQ(tickets(again->board->hold), hold);
    // Boards compare by their tickets, not by who holds them.
    EXPECT_EQ(*again->board, *loaded->board);
}

// The board's lists are shared with the saved board, not copied for it: what the save
// writes is the board as it was taken, whatever the board does with its lists meanwhile.
TEST_F(SavedBoardTest, TheBoardTakenForASaveOutlivesTheBoardsOwnLists) {
    // Held by pointer so that the test can destroy the list before the save.
    auto current = std::make_unique<QList<OrderEntity>>(
        QList<OrderEntity>{ticket(5001, QStringLiteral("no nuts")), ticket(5002, QString())});
    QList<OrderEntity> hold = {ticket(5003, QStringLiteral("held"))};
    OfflineBoard taken = offlineBoardOf(*current, hold, {});

    (*current)[0].edit().note = QStringLiteral("changed on the board");
    // From here on, a board that merely referred to the list would be left dangling.
    current.reset();
    hold = {};
    save(std::move(taken));

    reopen();
    const std::optional<OfflineSession> loaded = load();
    ASSERT_TRUE(loaded && loaded->board);
    // The expected tickets are built anew because the source list is gone; the first must still
    // carry the note it had when the board was taken.
    EXPECT_EQ(tickets(loaded->board->current),
              (QList<OrderEntity>{ticket(5001, QStringLiteral("no nuts")), ticket(5002, QString())}));
    EXPECT_EQ(tickets(loaded->board->hold), QList<OrderEntity>{ticket(5003, QStringLiteral("held"))});
    EXPECT_TRUE(loaded->board->recent.isEmpty());
}

TEST_F(SavedBoardTest, ElementsThatAreNotTicketsAreSkipped) {
    save(board({}, {ticket(5003, QStringLiteral("held"))}, {}));
    QString text = storedSession();
    // Replacing text that is not found changes nothing, so this check makes sure the damage below
    // really lands.
    ASSERT_TRUE(text.contains(QStringLiteral(R"("hold":[{)")));
    // The hold list becomes a number, a string and the real ticket, and the recent list becomes an
    // object. Of the three hold elements one is read back, and the object reads as an empty list.
    storeSession(text.replace(QStringLiteral(R"("hold":[{)"), QStringLiteral(R"("hold":[3,"x",{)"))
                     .replace(QStringLiteral(R"("recent":[])"), QStringLiteral(R"("recent":{"id":1})")));

    const std::optional<OfflineSession> loaded = load();

    ASSERT_TRUE(loaded && loaded->board);
    EXPECT_EQ(tickets(loaded->board->hold), (QList<OrderEntity>{ticket(5003, QStringLiteral("held"))}));
    EXPECT_TRUE(loaded->board->recent.isEmpty());
}

// Unlike a stray element, which is skipped, an object with a field of the wrong type fails the
// load: not just that ticket or the board is lost, but the session too.
TEST_F(SavedBoardTest, ATicketThatDoesNotReadMakesTheWholeSessionUnreadable) {
    save(board({ticket(5001, QStringLiteral("MARKER"))}, {}, {}));
    QString text = storedSession();
    ASSERT_TRUE(text.contains(QStringLiteral(R"("note":"MARKER")")));
    storeSession(text.replace(QStringLiteral(R"("note":"MARKER")"), QStringLiteral(R"("note":5)")));

    EXPECT_FALSE(load());
}

// The store the session wiring registers writes and reads boards; before the codec was
// handed to it, every save kept whatever board had been saved before (none at all).
TEST_F(SavedBoardTest, TheRegisteredStoreKeepsBoards) {
    InjectionContainer::resetForTesting();
    AuthInjectionContainer::setup();
    // Takes the place of the store built in reopen(). Calling reopen() later in this test would
    // put the hand-built one back, so the load below runs without it.
    m_store = serviceLocator().get<OfflineSessionStore>();
    const QList<OrderEntity> current = {ticket(5001, QStringLiteral("no nuts"))};

    save(board(current, {}, {}));
    const std::optional<OfflineSession> loaded = load();
    // Reset before the assertions, since a failing ASSERT returns at once and would leave the
    // registrations to later tests.
    InjectionContainer::resetForTesting();

    ASSERT_TRUE(loaded && loaded->board);
    EXPECT_EQ(tickets(loaded->board->current), current);
}

}  // namespace
}  // namespace kds
