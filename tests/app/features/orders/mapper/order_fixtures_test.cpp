// Hand-written server payloads read through the mapper and compared with tickets written out
// by hand: the oracle for the whole reading path (ordinals, readers, status rules, decoding,
// kinds).

#include <gtest/gtest.h>

#include <QFile>

#include "features/orders/data/mappers/order_mapper.h"
#include "support/fake_clock.h"
#include "support/printers.h"

namespace kds {
namespace {

using test::FakeClock;

constexpr auto M = ValueKind::model;

JsonDocument fixture(const char* name) {
    QFile file(QStringLiteral(KDS_ORDER_FIXTURES_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    auto document = parseJson(QByteArrayView(file.readAll()));
    EXPECT_TRUE(document.has_value()) << name;
    return std::move(*document);
}

DateTime localMs(qint64 ms) {
    return *DateTime::fromMsSinceEpoch(ms, DateTime::Spec::Local);
}

DateTime at(int hour, int minute, int second = 0) {
    return DateTime::local(2024, 5, 1, hour, minute, second);
}

const TicketUserEntity kMia{
    .id = 8, .fkDevice = 2, .username = "mia", .name = "Mia R.", .type = "waiter", .isActive = true, .kind = M};

OrderEntity dineInTicket() {
    return OrderEntity(
        {.id = 9001,
         .fkTable = 41,
         .fkCustomer = 77,
         .note = QStringLiteral("Birthday \u2013 bring candles & a knife"),
         .barcode = "T-9001",
         .dailyNumber = "0042",
         .orderItems =
             {
                 OrderItemEntity{.id = 501,
                                 .quantity = 2,
                                 .information = QString(""),
                                 .course = 1,
                                 .menuName = "Garlic Bread",
                                 .status = OrderItemStatus::cook,
                                 .preparing = localMs(1714586580000),  // 18:03 UTC
                                 .cookingAt = localMs(1714586700000),  // 18:05 UTC
                                 .fkPrinterGroup = QString("2"),
                                 .fkCategoryKds = QString("11"),
                                 .fkCategoryKdsMany = {"11", "12"},
                                 .fkCategoryMany = {"4"},
                                 .selectedFkCategoryId = QString("4"),
                                 .estimatedCookTime = 5,
                                 .ordinal = 1,
                                 .kind = M},
                 OrderItemEntity{.id = 502,
                                 .quantity = 1,
                                 .note = QString("Medium rare, sauce \"on the side\""),
                                 .course = 2,
                                 .menuName = "Steak & Chips",
                                 .status = OrderItemStatus::preparing,
                                 .preparing = localMs(1714586580000),
                                 .fkCategoryKds = QString("11"),
                                 .fkCategoryMany = {"5"},
                                 .selectedFkCategoryId = QString("5"),
                                 .choices = {OrderItemChoiceEntity{.id = 7001,
                                                                   .fkChoiceGroup = 30,
                                                                   .fkChoice = 301,
                                                                   .choiceGroupName = "Sauce",
                                                                   .choiceName = "Pepper",
                                                                   .choicePrintName = QString("PEPPER"),
                                                                   .choicePrice = 2.5,
                                                                   .choiceDefaultQty = 0,
                                                                   .qty = 1,
                                                                   .total = 2.5,
                                                                   .gst = 0.23,
                                                                   .created = at(18, 2, 11),
                                                                   .kind = M},
                                             OrderItemChoiceEntity{.id = 7002,
                                                                   .fkChoiceGroup = 31,
                                                                   .fkChoice = 311,
                                                                   .choiceGroupName = "Sides",
                                                                   .choiceName = "Chips",
                                                                   .choiceDefaultQty = 1,
                                                                   .created = at(18, 2, 11),
                                                                   .updated = at(18, 4),
                                                                   .kind = M}},
                                 .estimatedCookTime = 18,
                                 .ordinal = 2,
                                 .kind = M},
                 OrderItemEntity{.id = 503,
                                 .quantity = 1,
                                 .information = QString("Oat milk"),
                                 .menuName = QStringLiteral("Caf\u00e9 Latte"),
                                 .fkCategoryKds = QString("13"),
                                 .ordinal = 3,
                                 .kind = M},
             },
         .type = OrderType::dinein,
         .status = OrderStatus::cook,
         .created = at(18, 2, 11),
         .updated = at(18, 5),
         .eta = DateTime::local(0, 1, 1, 18, 45),
         .preparing = at(18, 3),
         .cooking = localMs(1714586700000),
         .customer = CustomerEntity{.id = QString("77"),
                                    .branchId = QString("3"),
                                    .title = "Ms",
                                    .firstName = "Zoe Anne",
                                    .lastName = QString("O'Neil"),
                                    .type = "member",
                                    .kind = M},
         .table = TableEntity{.id = QString("41"),
                              .branchId = QString("3"),
                              .areaId = QString("5"),
                              .name = "T12",
                              .areaName = QString("Main Hall"),
                              .capacity = 4,
                              .shape = QString("round"),
                              .width = NumberValue(80),
                              .length = NumberValue(80),
                              .positionX = NumberValue(120.5),
                              .positionY = NumberValue(40),
                              .rotation = NumberValue(0),
                              .ordinal = 12,
                              .active = true,
                              .kind = M},
         .statusTicket = "PROCESSING",
         .ticketTables = {TicketTableEntity{
                              .id = 41, .name = "T12", .fkArea = 5, .areaName = QString("Main Hall"), .kind = M},
                          TicketTableEntity{
                              .id = 42, .name = "T13", .fkArea = 5, .areaName = QString("Main Hall"), .kind = M}},
         .userAlias =
             TicketUserEntity{.id = 9, .username = "host", .name = " Front & Host ", .isActive = true, .kind = M},
         .user = kMia,
         .deviceLabel = QString(" POS 2 "),
         .kind = M});
}

OrderEntity packageTicket() {
    const OrderItemEntity burger{.id = 602,
                                 .quantity = 1,
                                 .course = 1,
                                 .menuName = "Kids Burger",
                                 .status = OrderItemStatus::cook,
                                 .cookingAt = DateTime::utc(2024, 5, 1, 8, 10),
                                 .fkCategoryKds = QString("14"),
                                 .parentId = 601,
                                 .choices = {OrderItemChoiceEntity{.id = 7101,
                                                                   .fkChoiceGroup = 41,
                                                                   .fkChoice = 411,
                                                                   .choiceGroupName = "Remove",
                                                                   .choiceName = "Pickles",
                                                                   .choiceDefaultQty = 1,
                                                                   .created = at(18, 6, 40),
                                                                   .kind = M}},
                                 .ordinal = 1,
                                 .kind = M};
    const OrderItemEntity iceCream{.id = 603,
                                   .quantity = 1,
                                   .course = 3,
                                   .menuName = QStringLiteral("Ice Cream \u2013 Vanilla"),
                                   .fkCategoryKds = QString("15"),
                                   .parentId = 601,
                                   .ordinal = 2,
                                   .kind = M};
    return OrderEntity(
        {.id = 9002,
         .barcode = "TA-9002",
         .dailyNumber = "0043",
         .orderItems =
             {
                 OrderItemEntity{
                     .id = 601,
                     .quantity = 1,
                     .menuName = "Kids Meal Deal",
                     .status = OrderItemStatus::preparing,
                     .preparing = localMs(1714586820000),  // 18:07 UTC
                     .menuPackage = 2,
                     .fkPrinterGroup = QString("2"),
                     .fkCategoryKds = QString("14"),
                     .fkCategoryKdsMany = {"14"},
                     .fkCategoryMany = {"6"},
                     .selectedFkCategoryId = QString("6"),
                     .choices = {OrderItemChoiceEntity{.id = 7100,
                                                       .fkChoiceGroup = 40,
                                                       .fkChoice = 401,
                                                       .choiceGroupName = "Drink",
                                                       .choiceName = "Apple Juice",
                                                       .choicePrintName = QString("APPLE J"),
                                                       .choiceDefaultQty = 0,
                                                       .qty = 1,
                                                       .created = at(18, 6, 40),
                                                       .kind = M}},
                     .package =
                         OrderItemPackageEntity{
                             .courses = {OrderItemCourseEntity{
                                             .name = "Main", .courseNumber = 1, .items = {burger}, .kind = M},
                                         OrderItemCourseEntity{
                                             .name = "Dessert", .courseNumber = 3, .items = {iceCream}, .kind = M}},
                             .kind = M},
                     .ordinal = 1,
                     .kind = M},
                 OrderItemEntity{.id = 604,
                                 .quantity = 3,
                                 .note = QString("Lemon & tartare <b>separately</b>"),
                                 .menuName = "Fish & Chips",
                                 .status = OrderItemStatus::ready,
                                 .cookingAt = at(18, 10),
                                 .readyAt = at(18, 20),
                                 .fkCategoryKds = QString("14"),
                                 .fkCategoryKdsMany = {"14"},
                                 .ordinal = 2,
                                 .menuWeightable = true,
                                 .menuPerWeight = 0.25,
                                 .menuWeightUnit = QString("kg"),
                                 .weight = 0.75,
                                 .kind = M},
             },
         .type = OrderType::takeaway,
         .status = OrderStatus::process,
         .created = at(18, 6, 40),
         .updated = at(18, 20),
         .eta = DateTime::local(0, 1, 1, 19, 0),
         .preparing = at(18, 7),
         .pickUpPreparingAt = localMs(1714588800000),  // 18:40 UTC
         .pickupAt = at(19, 0),
         .guest = QString("Lena"),
         .statusTicket = "PROCESSING",
         .user = kMia,
         .userUpdate = TicketUserEntity{.id = 11,
                                        .fkDevice = 4,
                                        .username = "kitchen1",
                                        .name = "Kitchen",
                                        .type = QString("kds"),
                                        .isActive = false,
                                        .kind = M},
         .kind = M});
}

OrderEntity voidedTicket() {
    return OrderEntity({.id = 9003,
                        .fkCustomer = 78,
                        .note = QStringLiteral("Customer cancelled \u2013 refund issued"),
                        .barcode = "ON-55",
                        .dailyNumber = "0044",
                        .orderItems = {OrderItemEntity{.id = 701,
                                                       .quantity = 1,
                                                       .menuName = "Margherita",
                                                       .status = OrderItemStatus::voidNoticed,
                                                       .isVoid = true,
                                                       .isOrderVoided = true,
                                                       .doneAt = localMs(1714586900000),         // 18:08:20 UTC
                                                       .voidNoticedAt = localMs(1714587000000),  // 18:10 UTC
                                                       .ordinal = 1,
                                                       .kind = M},
                                       OrderItemEntity{.id = 702,
                                                       .quantity = 2,
                                                       .note = QString("Extra <dip>"),
                                                       .menuName = "Garlic Knots",
                                                       .status = OrderItemStatus::cook,
                                                       .isOrderVoided = true,
                                                       .cookingAt = at(18, 1),
                                                       .ordinal = 2,
                                                       .kind = M}},
                        .type = OrderType::deliveryOnline,
                        .status = OrderStatus::voided,
                        .created = DateTime::utc(2024, 5, 1, 7, 55),
                        .updated = DateTime::utc(2024, 5, 1, 8, 12, 30),
                        .preparing = DateTime::utc(2024, 5, 1, 7, 56),
                        .cooking = DateTime::utc(2024, 5, 1, 8, 0),
                        .fkBistroGroup = 6,
                        .bistroGroup = OrderBistroGroupEntity{.id = 6,
                                                              .fkBranch = 3,
                                                              .code = "BG6",
                                                              .person = 4,
                                                              .status = OrderBistroGroupStatus::cook,
                                                              .preparing = at(17, 56),
                                                              .created = at(17, 55),
                                                              .updated = at(18, 0),
                                                              .kind = M},
                        .customer = CustomerEntity{.id = QString("78"),
                                                   .branchId = QString("3"),
                                                   .title = "null",
                                                   .firstName = "Raj",
                                                   .lastName = QString(""),
                                                   .type = "guest",
                                                   .kind = M},
                        .statusTicket = "VOID",
                        .deviceLabel = QString("Online"),
                        .kind = M});
}

// Item by item first, so that a mismatch names the line.
void expectTicket(const OrderEntity& actual, const OrderEntity& expected) {
    ASSERT_EQ(actual->orderItems.size(), expected->orderItems.size()) << "ticket " << *expected->id;
    for (qsizetype i = 0; i < expected->orderItems.size(); ++i) {
        const auto& a = actual->orderItems[i];
        const auto& e = expected->orderItems[i];
        EXPECT_EQ(a.choices, e.choices) << "choices of item " << *e.id;
        EXPECT_EQ(a.package, e.package) << "package of item " << *e.id;
        EXPECT_EQ(a, e) << "item " << *e.id;
    }
    EXPECT_EQ(actual->customer, expected->customer) << "ticket " << *expected->id;
    EXPECT_EQ(actual->table, expected->table) << "ticket " << *expected->id;
    EXPECT_EQ(actual->bistroGroup, expected->bistroGroup) << "ticket " << *expected->id;
    EXPECT_EQ(actual, expected) << "ticket " << *expected->id;
}

TEST(OrderFixturesTest, CurrentTicketsReadAsWrittenByHand) {
    const auto document = fixture("current_tickets.json");
    std::vector<TicketSkipReport> reports;
    const OrderMapper mapper([&](const TicketSkipReport& r) { reports.push_back(r); }, std::make_shared<FakeClock>());
    const auto orders = mapper.parseOrders(*jsonField(document.root(), "result"));
    ASSERT_EQ(orders.size(), 2);
    expectTicket(orders[0], dineInTicket());
    expectTicket(orders[1], packageTicket());
    EXPECT_TRUE(reports.empty());

    EXPECT_EQ(orders[0].getUniqueIndentifier(), QStringLiteral("T12, T13"));
    EXPECT_EQ(orders[0].handledByAndDeviceLabel(), QStringLiteral("Front & Host | POS 2"));
    EXPECT_EQ(orders[1].getUniqueIndentifier(), QStringLiteral("Lena"));
    EXPECT_TRUE(orders[1].matchesSearch(QStringLiteral("meal deal - kids burger")));
    EXPECT_EQ(OrderItemChoiceEntity::getConcatenatedChoicesString(orders[0]->orderItems[1].choices),
              QStringLiteral("\u2022 Pepper, -1x Chips"));
}

TEST(OrderFixturesTest, VoidedTicketOfAnActionResult) {
    const auto document = fixture("voided_ticket.json");
    const OrderMapper mapper([](const TicketSkipReport& r) { ADD_FAILURE() << r.reason.toStdString(); });
    const auto result = *jsonField(document.root(), "result");
    const auto order = mapper.parseOrder(result);
    ASSERT_TRUE(order);
    expectTicket(*order, voidedTicket());
    EXPECT_FALSE(order->isSettled());
    EXPECT_FALSE(order->hasUnnoticedVoidItem()) << "the ticket's own void is not an item void";
    EXPECT_EQ(order->getUniqueIndentifier(), QStringLiteral("Raj"));

    const auto bistro = mapper.parseBistroOrders(result);
    ASSERT_EQ(bistro.size(), 1);
    EXPECT_EQ(bistro[0], *order);
}

}  // namespace
}  // namespace kds
