// The action bodies as the offline queue is handed them, without a server.

#include "features/orders/data/datasources/order_action_table.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kds {
namespace {

// The expected name includes its own JSON quotes, so that an unquoted null fits in the same field.
struct StickCase {
    std::optional<QString> text;
    QByteArray tableName;  // as it appears in the body
};

// Spaces count only when deciding whether the text is blank. Otherwise the text is kept untrimmed:
// " 7" gives two spaces after STICK.
TEST(OrderActionBodiesTest, TheStickNameIsThePrefixAndTheTextAsGivenOrNullWhenBlank) {
    const std::vector<StickCase> cases = {
        {QStringLiteral("12"), R"("TABLE STICK 12")"},
        {QStringLiteral(" 7"), R"("TABLE STICK  7")"},
        {QStringLiteral("A1 "), R"("TABLE STICK A1 ")"},
        {std::nullopt, "null"},
        {QString(), "null"},
        {QStringLiteral("   "), "null"},
        {QStringLiteral("\t\n"), "null"},
    };
    for (const StickCase& stick : cases) {
        SCOPED_TRACE(stick.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(OrderActionBodies::ticketTableStick(5, 3, stick.text),
                  R"({"ticket_id":5,"fk_area":3,"table_name":)" + stick.tableName + "}");
        EXPECT_EQ(OrderActionBodies::bistroGroupTableStick(4, std::nullopt, stick.text),
                  R"({"bistro_group_id":4,"fk_area":null,"table_name":)" + stick.tableName + "}");
    }
}

TEST(OrderActionBodiesTest, IdsAreExactJsonIntegersInTheOrderGiven) {
    // This is 2^53 + 1, which a double cannot hold; an id passed through one would come out as
    // 9007199254740992.
    EXPECT_EQ(OrderActionBodies::ticketIdList(9007199254740993), R"({"ticket_id_":[9007199254740993]})");
    // Duplicates stay and nothing is sorted.
    EXPECT_EQ(OrderActionBodies::itemIdList({5, 3, 5}), R"({"ticket_item_id_":[5,3,5]})");
    EXPECT_EQ(OrderActionBodies::itemIdList({}), R"({"ticket_item_id_":[]})");
    // Zero and negative ids are written as they are; a table of 0 is not turned into null.
    EXPECT_EQ(OrderActionBodies::ticketTable(-1, 0, std::nullopt), R"({"ticket_id":-1,"fk_table":0,"fk_area":null})");
}

TEST(OrderActionBodiesTest, NoteTextsAreEscapedAndKeptAsTyped) {
    // The dash is sent as its three UTF-8 bytes, unescaped. The space after \x93 ends the hex
    // escape, which would otherwise swallow the b of "bitte".
    EXPECT_EQ(OrderActionBodies::itemNote(7, QStringLiteral("Ohne \"Zwiebel\" \\ – bitte\n")),
              "{\"ticket_item_id\":7,\"text\":\"Ohne \\\"Zwiebel\\\" \\\\ \xE2\x80\x93 bitte\\n\"}");
    // Unlike a stick name, an empty note stays an empty string; null is kept for a missing one.
    EXPECT_EQ(OrderActionBodies::ticketNote(5, QString()), R"({"ticket_id":5,"text":""})");
    EXPECT_EQ(OrderActionBodies::ticketNote(5, std::nullopt), R"({"ticket_id":5,"text":null})");
}

TEST(OrderActionBodiesTest, AnActionOnOneItemSendsItsIdAsAList) {
    // The body has the same list form for one id as for several, so both read alike on the other
    // side.
    const OrderActionRequest one =
        orderActionRequest(OrderActionOperation::markVoidNoticeOrderItem, OrderActionArguments::ofId(7));
    EXPECT_EQ(one.path, QStringLiteral("ticket-item/mark-void-notice"));
    EXPECT_EQ(one.body, R"({"ticket_item_id_":[7]})");

    const OrderActionRequest several =
        orderActionRequest(OrderActionOperation::markDoneOrderItems, OrderActionArguments::ofIds({3, 5}));
    EXPECT_EQ(several.path, QStringLiteral("ticket-item/mark-as-done"));
    EXPECT_EQ(several.body, R"({"ticket_item_id_":[3,5]})");
}

}  // namespace
}  // namespace kds
