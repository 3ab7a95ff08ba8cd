/*
 * Checks the value rules of the order entities without a board or server: equality, copying with
 * changes, the settled answer, and the texts built from tickets, items and choices. The ticket
 * tests start from the same sample ticket and change it through edit(), so each one states only
 * the fields its rule depends on. The item and choice tests build their values directly, since
 * those rules need no ticket around them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"

namespace kds {
namespace {

// Builds a new ticket on each call, so two calls give equal but separately made values. It has a
// table id, a table, a ticket table and a set menu with one course line, so a test can clear or
// change a field at any of these depths.
OrderEntity tableTicket() {
    OrderItemEntity child{.id = 11, .quantity = 1, .menuName = QStringLiteral("Kids Burger"), .parentId = 10};
    OrderItemEntity parent{
        .id = 10,
        .quantity = 1,
        .menuName = QStringLiteral("Kids Set"),
        .package = OrderItemPackageEntity{
            .courses = {OrderItemCourseEntity{.name = QStringLiteral("Main"), .courseNumber = 1, .items = {child}}}}};
    return OrderEntity({.id = 1,
                        .fkTable = 4,
                        .dailyNumber = QStringLiteral("17"),
                        .orderItems = {parent},
                        .status = OrderStatus::process,
                        .table = TableEntity{.name = QStringLiteral("T4")},
                        .ticketTables = {TicketTableEntity{.id = 5, .name = QStringLiteral("T5")}}});
}

TEST(OrderEntityTest, EqualityCoversNestedFieldsAndKind) {
    const OrderEntity a = tableTicket();
    EXPECT_EQ(a, tableTicket());

    OrderEntity deepChange = tableTicket();
    // The changed name sits four levels down (ticket, item, course, course line), so an equality
    // that stopped at the set menu's own fields would miss it.
    deepChange.edit().orderItems[0].package->courses[0].items[0].menuName = QStringLiteral("Other");
    EXPECT_NE(a, deepChange);

    OrderEntity asModel = tableTicket();
    asModel.edit().kind = ValueKind::model;
    EXPECT_NE(a, asModel);

    OrderGroupEntity g1{.bistroGroupId = 3, .code = QStringLiteral("A"), .orders = {a}};
    OrderGroupEntity g2{.bistroGroupId = 3, .code = QStringLiteral("B"), .orders = {a}};
    EXPECT_EQ(g1, g2) << "the code is a label only";

    // No status is set here and none is passed below, so what sets the result apart is its kind:
    // withStatus gives an entity even when it starts from a model.
    OrderBistroGroupEntity server{.id = 2, .code = QStringLiteral("X"), .kind = ValueKind::model};
    EXPECT_NE(server.withStatus(std::nullopt, std::nullopt), server);
    EXPECT_EQ(server.withStatus(std::nullopt, std::nullopt).kind, ValueKind::entity);
}

TEST(OrderEntityTest, CopyWithKeepsLeftOutFieldsAndWithTableClears) {
    OrderEntity ticket = tableTicket();
    ticket.edit().note = QStringLiteral("no salt");
    ticket.edit().kind = ValueKind::model;

    // An empty optional means "left out" to copyWith, so the note "no salt" stays. A field can't
    // be cleared this way.
    const OrderEntity same = ticket.copyWith({.note = std::nullopt});
    EXPECT_EQ(same, ticket);
    EXPECT_EQ(ticket.copyWith({.note = QStringLiteral("extra")})->note, QStringLiteral("extra"));

    // Here empty arguments do clear: the table id, the table and the ticket tables go together,
    // while the note and the kind carry over.
    const OrderEntity cleared = ticket.withTable(std::nullopt, std::nullopt, {});
    EXPECT_FALSE(cleared->fkTable);
    EXPECT_FALSE(cleared->table);
    EXPECT_TRUE(cleared->ticketTables.isEmpty());
    EXPECT_EQ(cleared->note, ticket->note);
    EXPECT_EQ(cleared->kind, ValueKind::model);
}

TEST(OrderEntityTest, WithStageStampsClearsStampsButKeepsPreparing) {
    OrderEntity ticket = tableTicket();
    ticket.edit().preparing = DateTime::utc(2026, 1, 1, 10);
    ticket.edit().cooking = DateTime::utc(2026, 1, 1, 10, 5);
    // Empty stamps overwrite, unlike in copyWith: cooking at 10:05 is dropped, while preparing at
    // 10:00 stays.
    const OrderEntity reset = ticket.withStageStamps(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                     OrderStatus::process, std::nullopt);
    EXPECT_FALSE(reset->cooking);
    EXPECT_EQ(reset->preparing, ticket->preparing);
}

TEST(OrderEntityTest, SettledWaitsForVoidedItems) {
    OrderEntity ticket = tableTicket();
    ticket.edit().status = OrderStatus::done;
    // A done ticket is still unsettled while its voided item is only ready; noticing the void
    // settles it.
    ticket.edit().orderItems[0].isVoid = true;
    ticket.edit().orderItems[0].status = OrderItemStatus::ready;
    EXPECT_FALSE(ticket.isSettled());
    ticket.edit().orderItems[0].status = OrderItemStatus::voidNoticed;
    EXPECT_TRUE(ticket.isSettled());

    // Asked of shared fields, the answer is kept; an edited copy answers for its own fields.
    const OrderEntity shown = ticket;
    // Asked before the copy is made, so that an answer is already kept when the copy changes. The
    // copy must not reuse it, nor may its edit alter the answer of the original.
    EXPECT_TRUE(shown.isSettled());
    OrderEntity edited = shown;
    edited.edit().orderItems[0].status = OrderItemStatus::ready;
    EXPECT_FALSE(edited.isSettled());
    EXPECT_TRUE(shown.isSettled());
    // Written through the reference edit() gave, an unshared ticket answers afresh.
    OrderFields& fields = edited.edit();
    // Asked between taking the reference and writing through it: an answer kept here would be
    // stale two lines down, as that write doesn't go through edit() again.
    EXPECT_FALSE(edited.isSettled());
    fields.orderItems[0].status = OrderItemStatus::voidNoticed;
    EXPECT_TRUE(edited.isSettled());
}

TEST(OrderEntityTest, TableStickNeedsNoTableId) {
    OrderEntity ticket = tableTicket();
    // The name alone isn't enough: with table id 4 still set, the ticket counts as seated at a
    // table.
    ticket.edit().table->name = QStringLiteral("TABLE STICK 12");
    EXPECT_FALSE(ticket.isTableStick());
    ticket.edit().fkTable.reset();
    EXPECT_TRUE(ticket.isTableStick());
}

TEST(OrderEntityTest, HandledByAndDeviceLabel) {
    OrderEntity ticket = tableTicket();
    EXPECT_FALSE(ticket.handledByAndDeviceLabel());
    ticket.edit().deviceLabel = QStringLiteral("  ");
    EXPECT_FALSE(ticket.handledByAndDeviceLabel());
    ticket.edit().user = TicketUserEntity{.name = QStringLiteral(" Sam ")};
    ticket.edit().deviceLabel = QStringLiteral("Bar");
    EXPECT_EQ(ticket.handledByAndDeviceLabel(), QStringLiteral("Sam | Bar"));
    // The alias is chosen over the user because it is present, before its text is trimmed. " "
    // then trims to nothing, leaving just the device, not "Sam | Bar".
    ticket.edit().userAlias = TicketUserEntity{.name = QStringLiteral(" ")};
    EXPECT_EQ(ticket.handledByAndDeviceLabel(), QStringLiteral("Bar")) << "a blank alias hides the user";
}

TEST(OrderItemEntityTest, WeightAndCategories) {
    OrderItemEntity item;
    EXPECT_FALSE(item.formattedWeight());
    // Zero and negative weights give no text, the same as an absent one; a positive weight is
    // written with two decimals.
    item.weight = 0.0;
    EXPECT_FALSE(item.formattedWeight());
    item.weight = -1.0;
    EXPECT_FALSE(item.formattedWeight());
    item.weight = 1.5;
    EXPECT_EQ(item.formattedWeight(), QStringLiteral("1.50"));

    EXPECT_TRUE(item.categoryKdsIds().isEmpty());
    item.fkCategoryKds = QStringLiteral("a");
    EXPECT_EQ(item.categoryKdsIds(), QList<QString>{QStringLiteral("a")});
    // The list replaces the single id instead of adding to it: "a" is no longer in the result.
    item.fkCategoryKdsMany = {QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(item.categoryKdsIds(), item.fkCategoryKdsMany);
}

TEST(OrderItemChoiceEntityTest, ChoiceTextsAgainstDefaultQuantity) {
    const auto choice = [](qint64 qty, std::optional<qint64> defaultQty, const char* name) {
        return OrderItemChoiceEntity{.choiceName = QString::fromUtf8(name), .choiceDefaultQty = defaultQty, .qty = qty};
    };
    // The text shows quantity minus default. Cheese has no default and a quantity of 1, so it
    // shows its name alone; Bacon is 3 - 1 = 2, Onion is 1 - 1 = 0 and is left out, and Pickles is
    // 0 - 1 = -1, shown without a bullet.
    const QList<OrderItemChoiceEntity> choices{choice(1, std::nullopt, "Cheese"), choice(3, 1, "Bacon"),
                                               choice(1, 1, "Onion"), choice(0, 1, "Pickles")};
    EXPECT_EQ(OrderItemChoiceEntity::getConcatenatedChoicesString(choices),
              QStringLiteral("\u2022 Cheese, \u2022 2x Bacon, -1x Pickles"));
    EXPECT_EQ(OrderItemChoiceEntity::getMultilineChoicesString(choices),
              QStringLiteral("\u2022 Cheese\n\u2022 2x Bacon\n-1x Pickles"));
    EXPECT_EQ(OrderItemChoiceEntity::getConcatenatedChoicesString({choice(1, 1, "Onion")}), QString());

    // Quantities straight from the server, at the ends of the 64-bit range: the difference
    // is shown in full instead of overflowing.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // The maximum minus -1 is 2^63, one more than a signed 64-bit value holds.
    EXPECT_EQ(OrderItemChoiceEntity::getConcatenatedChoicesString({choice(kMax, -1, "Salt")}),
              QStringLiteral("\u2022 9223372036854775808x Salt"));
    // The minimum minus the maximum is -(2^64 - 1), the widest difference two such quantities can
    // have; its size still fits an unsigned 64-bit value, but the sign has to be carried
    // separately.
    EXPECT_EQ(OrderItemChoiceEntity::getConcatenatedChoicesString({choice(kMin, kMax, "Salt")}),
              QStringLiteral("-18446744073709551615x Salt"));
}

}  // namespace
}  // namespace kds
