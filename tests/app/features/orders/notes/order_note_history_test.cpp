// The one-step note history on a real box file: keys, remember/recall/forget, surviving a
// reopen of the storage, and storage failures that must never fail the caller.

#include "core/services/local_hive_service.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kds {
namespace {

using test::runTask;

// Only the test that stores a value which is not a text needs the box by name, because it writes
// past OrderNoteHistory.
const QString kNotesBox = QString::fromLatin1(LocalHiveService::orderItemNotesBox);

// The real box storage with switches that make its calls fail the two ways box storage
// can: by answering false (a refused write) or by raising.
class FaultyHive final : public LocalHiveService {
public:
    explicit FaultyHive(std::shared_ptr<LocalHiveService> real) : m_real(std::move(real)) {}

    // Each switch is read at the moment of a call, so a test can turn one on for a single step and
    // off again while the storage underneath keeps its contents.
    bool refuseWrites = false;
    bool refuseDeletes = false;
    bool throwOnHasKey = false;
    bool throwOnRead = false;

    QCoro::Task<void> initService() override { return m_real->initService(); }
    QCoro::Task<bool> hasKey(QString key) override {
        if (throwOnHasKey) {
            // The overrides are plain functions, not coroutines, so this leaves the call itself
            // before there is a task to await. A caller that guarded only the awaiting would let
            // it through.
            throw std::runtime_error("disk gone");
        }
        return m_real->hasKey(std::move(key));
    }
    QCoro::Task<bool> deleteValueByKey(QString key) override {
        if (refuseDeletes) {
            return refused();
        }
        return m_real->deleteValueByKey(std::move(key));
    }
    QCoro::Task<std::optional<BoxValue>> readValue(QString box, QString key) override {
        if (throwOnRead) {
            throw std::runtime_error("disk gone");
        }
        return m_real->readValue(std::move(box), std::move(key));
    }
    QCoro::Task<bool> writeValue(QString box, QString key, std::optional<BoxValue> value) override {
        if (refuseWrites) {
            return refused();
        }
        return m_real->writeValue(std::move(box), std::move(key), std::move(value));
    }

private:
    // One function cannot mix return and co_return, so the overrides that hand on the real
    // storage's task take their false answer from this small coroutine.
    static QCoro::Task<bool> refused() { co_return false; }

    std::shared_ptr<LocalHiveService> m_real;
};

class OrderNoteHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A fatal failure in open() counts as one of SetUp(), and GoogleTest then skips the test
        // body, so the tests can rely on an open storage.
        open();
    }
    void TearDown() override { LocalHiveService::setInstance(nullptr); }

    // A fresh storage on the test's folder, as after a restart of the application.
    void open() {
        LocalHiveService::setInstance(nullptr);
        auto hive = std::make_shared<SqliteLocalHiveService>(m_dir.path());
        ASSERT_TRUE(runTask(hive->initService()));
        // The same object is kept here and installed as the instance: the test flips the switches
        // on it, and the history's calls run into them.
        m_faulty = std::make_shared<FaultyHive>(hive);
        LocalHiveService::setInstance(m_faulty);
    }

    static void remember(const QString& key, std::optional<QString> note) {
        // The assertion is about the call having run to its end, not about the note being stored:
        // it has to hold for a refused write as well.
        ASSERT_TRUE(runTask(OrderNoteHistory::remember(key, std::move(note))));
    }
    static OrderNoteRecall recall(const QString& key) {
        // A recall that did not finish becomes a value no test expects. Falling back to {false,
        // nullopt} would pass for "nothing remembered" and hide the failure.
        return runTask(OrderNoteHistory::recall(key)).value_or(OrderNoteRecall{true, QStringLiteral("not run")});
    }
    static void forget(const QString& key) { ASSERT_TRUE(runTask(OrderNoteHistory::forget(key))); }

    // Declared before the storage so that it is destroyed after it: the folder is removed once the
    // fixture has let go of the box.
    QTemporaryDir m_dir;
    std::shared_ptr<FaultyHive> m_faulty;
};

TEST(OrderNoteHistoryKeys, TicketAndItemKeysAreSeparateAndSpellAnAbsentIdAsNull) {
    EXPECT_EQ(OrderNoteHistory::orderKey(42), QStringLiteral("order_42_previous"));
    EXPECT_EQ(OrderNoteHistory::itemKey(42), QStringLiteral("order_item_42_previous"));
    EXPECT_EQ(OrderNoteHistory::orderKey(std::nullopt), QStringLiteral("order_null_previous"));
    EXPECT_EQ(OrderNoteHistory::itemKey(std::nullopt), QStringLiteral("order_item_null_previous"));
    EXPECT_EQ(OrderNoteHistory::itemKey(-7), QStringLiteral("order_item_-7_previous"));
    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so an id that went
    // through floating point would give another key.
    EXPECT_EQ(OrderNoteHistory::orderKey(9007199254740993LL), QStringLiteral("order_9007199254740993_previous"));
}

TEST_F(OrderNoteHistoryTest, KeepsOneStepPerKeyAcrossARestart) {
    const QString ticket = OrderNoteHistory::orderKey(42);
    const QString item = OrderNoteHistory::itemKey(42);
    // The first field tells whether the key was found, the second holds the note. A key never
    // written gives {false, nullopt}, a remembered "no note" gives {true, nullopt}.
    EXPECT_EQ(recall(ticket), (OrderNoteRecall{false, std::nullopt}));

    remember(ticket, QStringLiteral("A"));
    remember(ticket, QStringLiteral("B"));  // only the note before the latest edit is kept
    remember(item, std::nullopt);           // the item had no note
    EXPECT_EQ(recall(ticket), (OrderNoteRecall{true, QStringLiteral("B")}));

    // From here the answers come from a new storage object, so they show what reached the disk.
    open();

    EXPECT_EQ(recall(ticket), (OrderNoteRecall{true, QStringLiteral("B")}));
    // Remembered "no note" is still remembered: undoing it clears the note.
    EXPECT_EQ(recall(item), (OrderNoteRecall{true, std::nullopt}));
    // The action rows find the same keys through the box storage itself.
    EXPECT_TRUE(*runTask(LocalHiveService::instance().hasKey(item)));

    // The item has the same id, 42, and must keep its entry when the ticket's is dropped.
    forget(ticket);
    EXPECT_EQ(recall(ticket), (OrderNoteRecall{false, std::nullopt}));
    EXPECT_EQ(recall(item), (OrderNoteRecall{true, std::nullopt}));
    forget(ticket);  // forgetting what is not there is no error

    // Reopening once more shows that the removal was stored too, not just the writes.
    open();
    EXPECT_EQ(recall(ticket), (OrderNoteRecall{false, std::nullopt}));
    EXPECT_EQ(recall(item), (OrderNoteRecall{true, std::nullopt}));
}

TEST_F(OrderNoteHistoryTest, TellsOfEachWriteThatWentThrough) {
    QStringList told;
    // The connection has no receiver object to end it, and the lambda refers to a local list, so
    // it must be disconnected before the test returns.
    const QMetaObject::Connection listening =
        QObject::connect(&OrderNoteHistoryChanges::instance(), &OrderNoteHistoryChanges::changed,
                         [&](const QString& key) { told.append(key); });
    const QString key = OrderNoteHistory::itemKey(4);

    remember(key, QStringLiteral("A"));
    m_faulty->refuseWrites = true;
    remember(key, QStringLiteral("lost"));
    m_faulty->refuseWrites = false;
    forget(key);
    QObject::disconnect(listening);

    // Two entries for three calls: the write of "A" and the removal are told, the refused write
    // between them is not.
    EXPECT_EQ(told, (QStringList{key, key}));
}

TEST_F(OrderNoteHistoryTest, TextsComeBackExactly) {
    const QString key = OrderNoteHistory::itemKey(5);
    // The default-constructed text must come back as a note that is held, which does not equal
    // nullopt. The second text covers outer spaces, a line break, quotes, a backslash and
    // characters beyond Latin-1.
    for (const QString& note : {QString(), QStringLiteral("  no onion \n\"well done\" \\ ½ 🍔  ")}) {
        remember(key, note);
        EXPECT_EQ(recall(key), (OrderNoteRecall{true, note}));
    }
}

TEST_F(OrderNoteHistoryTest, AValueThatIsNotATextIsFoundWithoutANote) {
    const QString key = OrderNoteHistory::orderKey(8);
    ASSERT_TRUE(*runTask(LocalHiveService::instance().putValueByKey(kNotesBox, key, qint64{5})));

    EXPECT_EQ(recall(key), (OrderNoteRecall{true, std::nullopt}));
}

TEST_F(OrderNoteHistoryTest, StorageFailuresNeverFailACallAndLeaveTheHistoryAsItWas) {
    const QString key = OrderNoteHistory::orderKey(3);
    remember(key, QStringLiteral("before"));

    m_faulty->refuseWrites = true;
    remember(key, QStringLiteral("lost"));
    m_faulty->refuseWrites = false;
    EXPECT_EQ(recall(key), (OrderNoteRecall{true, QStringLiteral("before")}));

    m_faulty->refuseDeletes = true;
    forget(key);
    m_faulty->refuseDeletes = false;
    EXPECT_EQ(recall(key), (OrderNoteRecall{true, QStringLiteral("before")}));

    // A lookup that fails reads as nothing remembered; a read that fails after the key was
    // found is found without a note.
    m_faulty->throwOnHasKey = true;
    EXPECT_EQ(recall(key), (OrderNoteRecall{false, std::nullopt}));
    m_faulty->throwOnHasKey = false;
    m_faulty->throwOnRead = true;
    EXPECT_EQ(recall(key), (OrderNoteRecall{true, std::nullopt}));
    m_faulty->throwOnRead = false;

    // The raised errors only spoiled the answers given meanwhile; the stored note is still the
    // first one.
    EXPECT_EQ(recall(key), (OrderNoteRecall{true, QStringLiteral("before")}));
}

TEST_F(OrderNoteHistoryTest, StorageThatNeverOpenedRemembersNothingAndRaisesNothing) {
    // This storage replaces the one from SetUp() as the instance and never gets initService(), so
    // the calls below meet a box that is not open.
    LocalHiveService::setInstance(std::make_shared<SqliteLocalHiveService>(m_dir.path()));
    const QString key = OrderNoteHistory::orderKey(1);

    remember(key, QStringLiteral("A"));
    EXPECT_EQ(recall(key), (OrderNoteRecall{false, std::nullopt}));
    forget(key);
}

}  // namespace
}  // namespace kds
