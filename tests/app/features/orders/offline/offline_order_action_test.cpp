// The board's writes as offline actions: the request each one queues (path, method, body
// byte for byte), the label the queue shows, and the queued request itself.

#include "features/orders/presentation/helpers/offline_order_action.h"

#include "app/features/orders/presentation/board_fixtures.h"
#include "support/printers.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kds::test {
namespace {

// Ticket 12 ("#12") with a soup and a set menu whose second course holds the lamb, in
// bistro group B7.
OrderEntity labelTicket() {
    OrderEntity ticket = ticketOf(
        5012, {lineItem(81, QStringLiteral("Soup")),
               setMenu(82, QStringLiteral("Tasting"),
                       {{lineItem(821, QStringLiteral("Kingfish"))}, {lineItem(822, QStringLiteral("Lamb"))}})});
    // The labels show this daily number, while the request bodies name the ticket by its id, 5012.
    // The two differ so that a mix-up shows in the expected text.
    ticket.edit().dailyNumber = QStringLiteral("12");
    // In the same way the group's id 7 belongs in a body and its name B7 in a label.
    return inGroup(ticket, bistroGroup(7, QStringLiteral("B7")));
}

// The entity's id is text, while OfflineTableAction carries the table's number on its own. The
// body takes the number and the label takes the name from here.
TableEntity tableNamed(const char* id, const char* name) {
    TableEntity table;
    table.id = QString::fromLatin1(id);
    table.name = QString::fromLatin1(name);
    return table;
}

// One row is an action with the request it must queue. The body is compared as bytes, so the order
// of the keys, the missing blanks and a written null all count. An id list stays a list even for
// one id, while notes and table changes send a single number.
struct RequestCase {
    std::string name;
    OfflineOrderAction action;
    const char* endpoint;
    const char* body;
    const char* label;  // for labelTicket()
};

// The table actions are built first because they differ in the fields they leave unset: an unset
// tableId, areaId or tableName is sent as null, not dropped from the body.
std::vector<RequestCase> requestCases() {
    OfflineTableAction toT4{.id = 5012, .tableId = 4, .areaId = 2, .table = tableNamed("4", "T4")};
    OfflineTableAction offTable{.id = 5012, .areaId = 2};
    // The table has a number but no entity, as when the board does not know it. The body still
    // sends 9, and the label falls back to "table 9".
    OfflineTableAction unknownTable{.id = 5012, .tableId = 9};
    // The text is used as typed after the prefix: " 5" gives "TABLE STICK  5" with two blanks, and
    // the label keeps the extra blank too.
    OfflineTableAction stick{.id = 5012, .isStick = true, .areaId = 3, .tableName = QStringLiteral(" 5")};
    // A name of blanks counts as no name. The body sends null without the prefix, and the label
    // turns from "Change stick" into "Remove stick".
    OfflineTableAction blankStick{.id = 5012, .isStick = true, .tableName = QStringLiteral("   ")};
    // With isBistroGroup set, id is the group's and no longer a ticket's, which changes both the
    // path and the body's first key.
    OfflineTableAction groupTable{.id = 7, .isBistroGroup = true, .tableId = 4, .table = tableNamed("4", "T4")};
    OfflineTableAction groupStick{
        .id = 7, .isBistroGroup = true, .isStick = true, .areaId = 3, .tableName = QStringLiteral("5")};
    // An unset tableName must end in the same request as a blank one.
    OfflineTableAction groupOffStick{.id = 7, .isBistroGroup = true, .isStick = true};
    return {
        {"ticket stage", OfflineStageAction::ticket(OrderStage::done, 5012), "ticket/mark-as-done",
         R"({"ticket_id_":[5012]})", "Mark done #12"},
        {"ticket revert", OfflineStageAction::ticket(OrderStage::voidNotice, 5012, true), "ticket/revert-void-notice",
         R"({"ticket_id_":[5012]})", "Revert notice #12"},
        {"one item", OfflineStageAction::items(OrderStage::ready, {81}), "ticket-item/mark-as-ready",
         R"({"ticket_item_id_":[81]})", "Mark ready Soup (#12)"},
        {"a course line", OfflineStageAction::items(OrderStage::cook, {822}), "ticket-item/mark-as-cooking",
         R"({"ticket_item_id_":[822]})", "Mark cook Lamb (#12)"},
        {"an item not on the ticket", OfflineStageAction::items(OrderStage::hold, {99}, true),
         "ticket-item/revert-hold", R"({"ticket_item_id_":[99]})", "Revert hold item (#12)"},
        {"several items", OfflineStageAction::items(OrderStage::done, {81, 821}), "ticket-item/mark-as-done",
         R"({"ticket_item_id_":[81,821]})", "Mark done 2 items"},
        {"bistro group", OfflineStageAction::group(OrderStage::hold, 7, true), "bistro-group/revert-hold",
         R"({"bistro_group_id_":[7]})", "Revert hold B7"},
        {"pick-up preparing", OfflinePickUpAction{PickUpStage::preparing, 5012}, "ticket/mark-preparing-at",
         R"({"ticket_id_":[5012]})", "Mark preparing #12"},
        {"pick-up ready", OfflinePickUpAction{PickUpStage::ready, 5012}, "ticket/mark-ready-at",
         R"({"ticket_id_":[5012]})", "Mark ready to pick up #12"},
        {"pick-up closed", OfflinePickUpAction{PickUpStage::closed, 5012}, "ticket/mark-closed-at",
         R"({"ticket_id_":[5012]})", "Mark closed #12"},
        {"ticket note", OfflineNoteAction{false, 5012, QStringLiteral("No \"nuts\"")}, "ticket/edit-text",
         R"({"ticket_id":5012,"text":"No \"nuts\""})", "Edit text #12"},
        {"item note of a course line", OfflineNoteAction{true, 821, QStringLiteral("Well done")},
         "ticket-item/edit-text", R"({"ticket_item_id":821,"text":"Well done"})", "Edit text Kingfish (#12)"},
        {"note without text", OfflineNoteAction{true, 81, std::nullopt}, "ticket-item/edit-text",
         R"({"ticket_item_id":81,"text":null})", "Edit text Soup (#12)"},
        {"table", toT4, "ticket/edit-table", R"({"ticket_id":5012,"fk_table":4,"fk_area":2})",
         "Change table #12 \u2192 T4"},
        {"table not known to the board", unknownTable, "ticket/edit-table",
         R"({"ticket_id":5012,"fk_table":9,"fk_area":null})", "Change table #12 \u2192 table 9"},
        {"off the table", offTable, "ticket/edit-table", R"({"ticket_id":5012,"fk_table":null,"fk_area":2})",
         "Remove table #12"},
        {"stick keeps a leading blank", stick, "ticket/edit-table-stick",
         R"({"ticket_id":5012,"fk_area":3,"table_name":"TABLE STICK  5"})", "Change stick #12 \u2192  5"},
        {"blank stick", blankStick, "ticket/edit-table-stick", R"({"ticket_id":5012,"fk_area":null,"table_name":null})",
         "Remove stick #12"},
        {"group table", groupTable, "bistro-group/edit-table", R"({"bistro_group_id":7,"fk_table":4,"fk_area":null})",
         "Change table B7 \u2192 T4"},
        {"group stick", groupStick, "bistro-group/edit-table-stick",
         R"({"bistro_group_id":7,"fk_area":3,"table_name":"TABLE STICK 5"})", "Change stick B7 \u2192 5"},
        {"group off its stick", groupOffStick, "bistro-group/edit-table-stick",
         R"({"bistro_group_id":7,"fk_area":null,"table_name":null})", "Remove stick B7"},
    };
}

TEST(OfflineOrderActionTest, EachActionQueuesTheDataSourcesRequestUnderItsLabel) {
    const DateTime queuedAt = DateTime::local(2024, 5, 3, 19, 30, 5, 250000);
    for (const RequestCase& c : requestCases()) {
        SCOPED_TRACE(c.name);
        const QueuedRequest request = c.action.toQueuedRequest({labelTicket()}, queuedAt);
        EXPECT_EQ(request.endpoint(), QString::fromLatin1(c.endpoint));
        EXPECT_EQ(request.method(), APIMethodType::put);
        EXPECT_EQ(request.body(), QByteArray(c.body));
        // The labels hold an arrow outside Latin-1, so they are read as UTF-8, unlike the plain
        // paths above.
        EXPECT_EQ(request.label(), QString::fromUtf8(c.label));
        EXPECT_EQ(request.queuedAt(), queuedAt);
        EXPECT_EQ(request.attempts(), 0);
        // A new request belongs to no session yet; a scope is put on it separately, with
        // withScope().
        EXPECT_FALSE(request.scope());
        // The id is random, so no fixed value can be expected; the test checks its kind instead.
        // Text that is not a UUID parses to a null one and fails here as well.
        EXPECT_EQ(QUuid::fromString(request.id()).version(), QUuid::Random) << request.id().toStdString();
    }
}

// Ten endings on three targets make thirty paths. The endings are spelled out because they follow
// no single pattern: cook gives "cooking", and the void notice has no "as" in "mark-void-notice".
TEST(OfflineOrderActionTest, EveryStageOnEveryTargetHasItsOwnPath) {
    const struct {
        OrderStage stage;
        bool revert;
        const char* ending;
    } stages[] = {
        {OrderStage::cook, false, "mark-as-cooking"},        {OrderStage::cook, true, "revert-cooking"},
        {OrderStage::ready, false, "mark-as-ready"},         {OrderStage::ready, true, "revert-ready"},
        {OrderStage::hold, false, "mark-as-hold"},           {OrderStage::hold, true, "revert-hold"},
        {OrderStage::done, false, "mark-as-done"},           {OrderStage::done, true, "revert-done"},
        {OrderStage::voidNotice, false, "mark-void-notice"}, {OrderStage::voidNotice, true, "revert-void-notice"},
    };
    for (const auto& s : stages) {
        SCOPED_TRACE(s.ending);
        const QString ending = QString::fromLatin1(s.ending);
        EXPECT_EQ(OfflineOrderAction(OfflineStageAction::ticket(s.stage, 1, s.revert)).endpoint(),
                  QStringLiteral("ticket/") + ending);
        // Two ids here and one in the request cases: the number of lines changes the body and the
        // label, but not the path.
        EXPECT_EQ(OfflineOrderAction(OfflineStageAction::items(s.stage, {1, 2}, s.revert)).endpoint(),
                  QStringLiteral("ticket-item/") + ending);
        EXPECT_EQ(OfflineOrderAction(OfflineStageAction::group(s.stage, 1, s.revert)).endpoint(),
                  QStringLiteral("bistro-group/") + ending);
    }
}

TEST(OfflineOrderActionTest, LabelsFallBackWhenTheTicketSaysLittle) {
    OrderEntity bare = ticketOf(5, {lineItem(1, QStringLiteral("Soup"))});  // no daily number, no group
    // The "#" stays even with no number to follow it.
    EXPECT_EQ(OfflineOrderAction(OfflineStageAction::ticket(OrderStage::cook, 5)).describe({bare}), "Mark cook #");
    // Group 3 is on no ticket given, so the word "group" stands in for its name.
    EXPECT_EQ(OfflineOrderAction(OfflineStageAction::group(OrderStage::done, 3)).describe({bare}), "Mark done group");
    // With no tickets at all, both the line's name and the ticket's number fall back.
    EXPECT_EQ(OfflineOrderAction(OfflineNoteAction{true, 1, QStringLiteral("x")}).describe({}), "Edit text item (#)");
}

TEST(OfflineOrderActionTest, TheStickDestinationIsATableWithoutIdInItsArea) {
    // The area comes as a name and a number, and the table entity holds the number as text: 3
    // becomes "3". The name gets the same prefix as in the request, so the predicted table reads
    // like the one sent.
    const auto stick = OfflineTableAction::stickDestination(QStringLiteral("Terrace"), 3, QStringLiteral("12"));
    ASSERT_TRUE(stick);
    EXPECT_FALSE(stick->id);
    EXPECT_EQ(stick->name, "TABLE STICK 12");
    EXPECT_EQ(stick->areaId, QStringLiteral("3"));
    EXPECT_EQ(stick->areaName, QStringLiteral("Terrace"));
    // The area is optional; the text alone is enough for a destination.
    const auto noArea = OfflineTableAction::stickDestination(std::nullopt, std::nullopt, QStringLiteral("12"));
    ASSERT_TRUE(noArea);
    EXPECT_FALSE(noArea->areaId);
    // Without text there is no destination even when the area is known, which matches the null
    // table_name that a blank stick sends.
    EXPECT_FALSE(OfflineTableAction::stickDestination(QStringLiteral("Terrace"), 3, QStringLiteral(" ")));
    EXPECT_FALSE(OfflineTableAction::stickDestination(QStringLiteral("Terrace"), 3, std::nullopt));
}

}  // namespace
}  // namespace kds::test
