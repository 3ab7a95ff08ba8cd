// The note edits and their one-step undo over the real "order_item_notes_box": the history
// moves only once the server has taken a call, and it survives a restart.

#include "order_repository_fixture.h"

#include "core/errors/exceptions.h"
#include "features/orders/data/datasources/order_note_history.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kds::test {
namespace {

class OrderRepositoryNotesTest : public OrderRepositoryFixture {
protected:
    // The ticket as the board shows it, with its note.
    static OrderEntity ticketWithNote(const std::optional<QString>& note) {
        OrderEntity ticket = serverTicket(42);
        ticket.edit().note = note;
        return ticket;
    }

    static OrderNoteRecall recalled(const QString& key) {
        return runTask(OrderNoteHistory::recall(key)).value_or(OrderNoteRecall{});
    }
};

TEST_F(OrderRepositoryNotesTest, AnUndoAfterARestartSendsTheNoteBeforeTheEdit) {
    m_remote->ticket = serverTicket(42, QStringLiteral("B"));
    const auto edited = runTask(repository().orderEditText(ticketWithNote(QStringLiteral("A")), QStringLiteral("B")));
    ASSERT_TRUE(edited && edited->has_value());
    EXPECT_EQ((*edited)->fields().note, QStringLiteral("B"));

    // The application stops and starts again: a new box storage on the same file.
    openBoxes();
    m_remote->calls.clear();
    m_remote->ticket = serverTicket(42, QStringLiteral("A"));
    const auto undone = runTask(repository().orderUndoText(ticketWithNote(QStringLiteral("B"))));

    ASSERT_TRUE(undone && undone->has_value());
    EXPECT_EQ(**undone, OrderEntity(serverTicket(42, QStringLiteral("A"))));
    EXPECT_EQ(m_remote->calls, (QList<DataSourceCall>{{"orderEditText", {"42", "\"A\""}, QString()}}));
    EXPECT_FALSE(recalled(QStringLiteral("order_42_previous")).found);

    // Nothing is left to undo: the ticket handed in comes back, and the server is not asked.
    m_remote->calls.clear();
    const OrderEntity shown = ticketWithNote(QStringLiteral("A"));
    const auto again = runTask(repository().orderUndoText(shown));
    ASSERT_TRUE(again && again->has_value());
    EXPECT_EQ(**again, shown);
    EXPECT_TRUE(m_remote->calls.isEmpty());
}

TEST_F(OrderRepositoryNotesTest, OnlyTheNoteBeforeTheLatestEditIsKept) {
    runTask(repository().orderEditText(ticketWithNote(QStringLiteral("A")), QStringLiteral("B")));
    runTask(repository().orderEditText(ticketWithNote(QStringLiteral("B")), QStringLiteral("C")));
    m_remote->calls.clear();

    runTask(repository().orderUndoText(ticketWithNote(QStringLiteral("C"))));

    EXPECT_EQ(m_remote->lastCall().arguments, (QStringList{"42", "\"B\""}));
}

TEST_F(OrderRepositoryNotesTest, AnItemThatHadNoNoteIsUndoneToNoNote) {
    OrderItemEntity item = serverTicket(42)->orderItems.first();
    item.note.reset();
    runTask(repository().orderItemEditText(item, QStringLiteral("extra cheese")));
    EXPECT_EQ(recalled(QStringLiteral("order_item_7_previous")), (OrderNoteRecall{true, std::nullopt}));
    // The ticket's key is another one.
    EXPECT_FALSE(recalled(QStringLiteral("order_42_previous")).found);
    m_remote->calls.clear();

    const OrderEntity ticket = serverTicket(42);
    const auto undone = runTask(repository().orderItemUndoText(ticket, item));

    ASSERT_TRUE(undone && undone->has_value());
    EXPECT_EQ(m_remote->calls, (QList<DataSourceCall>{{"orderItemEditText", {"7", "null"}, QString()}}));
    EXPECT_FALSE(recalled(QStringLiteral("order_item_7_previous")).found);
}

// The board relies on this order: after a NetworkFailure nothing has moved, so it can
// remember (edit) or recall and forget (undo) the note itself when it queues the call.
TEST_F(OrderRepositoryNotesTest, AFailedCallLeavesTheHistoryAsItWas) {
    runTask(repository().orderEditText(ticketWithNote(QStringLiteral("A")), QStringLiteral("B")));

    m_remote->error = std::make_exception_ptr(NetworkException(QStringLiteral("no answer")));
    const auto edit = runTask(repository().orderEditText(ticketWithNote(QStringLiteral("B")), QStringLiteral("C")));
    const auto undo = runTask(repository().orderUndoText(ticketWithNote(QStringLiteral("B"))));
    OrderItemEntity item = serverTicket(42)->orderItems.first();
    const auto itemEdit = runTask(repository().orderItemEditText(item, QStringLiteral("D")));

    EXPECT_EQ(failureOf(edit), Failure::network(QStringLiteral("no answer")));
    EXPECT_EQ(failureOf(undo), Failure::network(QStringLiteral("no answer")));
    EXPECT_EQ(failureOf(itemEdit), Failure::network(QStringLiteral("no answer")));
    EXPECT_EQ(recalled(QStringLiteral("order_42_previous")), (OrderNoteRecall{true, QStringLiteral("A")}));
    EXPECT_FALSE(recalled(QStringLiteral("order_item_7_previous")).found);

    // Once the server answers again the same undo goes through.
    m_remote->error = nullptr;
    m_remote->calls.clear();
    runTask(repository().orderUndoText(ticketWithNote(QStringLiteral("B"))));
    EXPECT_EQ(m_remote->lastCall().arguments, (QStringList{"42", "\"A\""}));
    EXPECT_FALSE(recalled(QStringLiteral("order_42_previous")).found);
}

TEST_F(OrderRepositoryNotesTest, UndoOfATicketWithoutAnIdReadsNothing) {
    runTask(OrderNoteHistory::remember(QStringLiteral("order_null_previous"), QStringLiteral("A")));
    std::atomic<int> fileWork = 0;
    m_hive->setFileWorkObserver([&fileWork] { ++fileWork; });
    OrderEntity withoutId = ticketWithNote(QStringLiteral("B"));
    withoutId.edit().id.reset();

    const auto undone = runTask(repository().orderUndoText(withoutId));

    m_hive->setFileWorkObserver({});
    ASSERT_TRUE(undone && undone->has_value());
    EXPECT_EQ(**undone, withoutId);
    EXPECT_EQ(fileWork.load(), 0);
    EXPECT_TRUE(m_remote->calls.isEmpty());
}

TEST_F(OrderRepositoryNotesTest, UndoOfAnItemWithNothingRememberedGivesTheTicketHandedIn) {
    const OrderEntity shown = ticketWithNote(QStringLiteral("as shown"));

    const auto undone = runTask(repository().orderItemUndoText(shown, shown->orderItems.first()));

    ASSERT_TRUE(undone && undone->has_value());
    EXPECT_EQ(**undone, shown);
    EXPECT_EQ((*undone)->fields().kind, shown->kind);
    EXPECT_TRUE(m_remote->calls.isEmpty());
}

}  // namespace
}  // namespace kds::test
