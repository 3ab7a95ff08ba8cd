/*
 * Checks how an order names itself on screen, how it answers a search, and how it compares and
 * hashes. Orders are built directly from entity fields, without any JSON. The name tests put
 * several sources on one ticket, so the expected text shows which source wins; the search test
 * fills many sources at once to fix their order. The last test changes copies of one order through
 * edit() and relies on those changes not reaching the original.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "support/printers.h"

namespace kds {
namespace {

// Leaves other table fields at their defaults; without an area the table has no areaName at all,
// which differs from a blank one.
TableEntity table(const QString& name, std::optional<QString> area = std::nullopt) {
    return TableEntity{.name = name, .areaName = std::move(area)};
}

// board is the expected text for a call with default arguments, customerDisplay the one for a call
// with true. They differ only where a table stick has a usable area.
struct IdentifierCase {
    const char* what;
    OrderEntity order;
    QString board;
    QString customerDisplay;
};

// The cases show the precedence: attached tables beat the table, a customer beats a guest, and a
// guest or a bistro code beats the daily number. A "TABLE STICK 12" table is cut to "12", and the
// board adds the trimmed area, so " Patio " gives "12 Patio". With no source left, the bare "#"
// remains.
TEST(OrderEntityIdentifierTest, UniqueIdentifierNamesTheTicket) {
    const CustomerEntity ann{.firstName = QStringLiteral("Ann Marie"), .lastName = QStringLiteral("Lee")};
    const std::vector<IdentifierCase> cases{
        {"daily number", OrderEntity({.dailyNumber = QStringLiteral("17")}), "#17", "#17"},
        {"nothing at all", OrderEntity{}, "#", "#"},
        {"bistro code", OrderEntity({.dailyNumber = "17", .bistroGroup = OrderBistroGroupEntity{.code = "B4"}}), "#B4",
         "#B4"},
        {"guest", OrderEntity({.dailyNumber = "17", .guest = QStringLiteral("Abby")}), "Abby", "Abby"},
        {"customer", OrderEntity({.guest = QStringLiteral("Abby"), .customer = ann}), "Ann Marie", "Ann Marie"},
        {"table", OrderEntity({.fkTable = 4, .table = table("T4")}), "T4", "T4"},
        {"attached tables",
         OrderEntity({.table = table("T4"), .ticketTables = {TicketTableEntity{.name = "T1"}, {.name = "T2"}}}),
         "T1, T2", "T1, T2"},
        {"stick with area", OrderEntity({.table = table("TABLE STICK 12", QStringLiteral(" Patio "))}), "12 Patio",
         "12"},
        {"stick without area", OrderEntity({.table = table("TABLE STICK 12")}), "12", "12"},
        {"stick with blank area", OrderEntity({.table = table("TABLE STICK 12", QStringLiteral("  "))}), "12", "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.order.getUniqueIndentifier(), c.board) << c.what;
        EXPECT_EQ(c.order.getUniqueIndentifier(true), c.customerDisplay) << c.what;
    }
    // Passing false as the second argument cuts the first name to its first word, so "Ann Marie"
    // becomes "Ann".
    const OrderEntity withCustomer({.customer = ann});
    EXPECT_EQ(withCustomer.getUniqueIndentifier(false, false), QStringLiteral("Ann"));
}

TEST(OrderEntityIdentifierTest, SearchLooksInIdentifiersThenMenuNames) {
    // The child sits in a course of the set and points back to it by parentId 10.
    OrderItemEntity child{.menuName = QStringLiteral("Kids Burger"), .parentId = 10};
    OrderItemEntity set{.id = 10,
                        .menuName = QStringLiteral("Kids Set"),
                        .package = OrderItemPackageEntity{.courses = {{.name = "Main", .items = {child}}}}};
    const OrderEntity ticket({.dailyNumber = QStringLiteral("A17"),
                              .orderItems = {set},
                              .bistroGroup = OrderBistroGroupEntity{.code = QStringLiteral("ZED")},
                              .guest = QStringLiteral("Abby"),
                              .customer = CustomerEntity{.firstName = "Ann", .lastName = QStringLiteral("Lee")},
                              .table = table("TABLE STICK 12", QStringLiteral("Patio"))});
    // The order is fixed: table name, stick number, area, customer names, guest. The stick number
    // keeps the space that followed "TABLE STICK". The daily number and bistro code are not in
    // this list, though the searches below still find them.
    EXPECT_EQ(ticket.getSearchableIdentifiers(),
              (QList<QString>{"TABLE STICK 12", " 12", "Patio", "Ann", "Lee", "Abby"}));
    // A package adds its own name, the child's name, and then both joined by " - ", which lets one
    // query span the two.
    EXPECT_EQ(ticket.getSearchableMenuNames(), (QList<QString>{"Kids Set", "Kids Burger", "Kids Set - Kids Burger"}));

    // Blank queries match, and others are trimmed and compared without case, so " ab " finds
    // "Abby". "et - ki" is found only in the joined name "Kids Set - Kids Burger".
    for (const QString query :
         {"", "   ", " ab ", "LEE", "patio", "a17", "zed", "burger", "set - kids", "12", "et - ki"})
        EXPECT_TRUE(ticket.matchesSearch(query)) << query.toStdString();
    // Inner spaces count, so "set-kids" misses "Set - Kids". The "#" belongs to the displayed
    // identifier and is not part of the searched daily number.
    for (const QString query : {"pizza", "set-kids", "#A17"})
        EXPECT_FALSE(ticket.matchesSearch(query)) << query.toStdString();
    // The identifier search leaves menu names out, though matchesSearch finds the same word on
    // this ticket.
    EXPECT_FALSE(ticket.matchesIdentifierSearch(QStringLiteral("burger")));
    EXPECT_TRUE(ticket.matchesIdentifierSearch(QStringLiteral(" ab ")));

    // Letters beyond ASCII are lower-cased as Qt does it, in the text and in the query.
    const OrderEntity dessert({.orderItems = {OrderItemEntity{.menuName = QStringLiteral("CRÈME Brûlée")}}});
    for (const QString query : {"crème", "CRÈME BRÛ", "brûlée"})
        EXPECT_TRUE(dessert.matchesSearch(query)) << query.toStdString();
    // Case is folded but accents are not, so a plain "e" does not stand for "è".
    EXPECT_FALSE(dessert.matchesSearch(QStringLiteral("creme")));
    // The one letter whose lower case is two characters, and a letter beyond the basic plane.
    const OrderEntity istanbul({.orderItems = {OrderItemEntity{.menuName = QStringLiteral("İSKENDER 𐐀")}}});
    EXPECT_TRUE(istanbul.matchesSearch(QStringLiteral("İskender")));
    // The query is the lower case of the menu's letter. Either one takes two UTF-16 units in a
    // QString, so lower-casing unit by unit would miss the match.
    EXPECT_TRUE(istanbul.matchesSearch(QStringLiteral("𐐨")));

    // Attached tables are added after the ticket's own table here, whereas in the unique
    // identifier they replace it. A name that is not a stick adds no number entry.
    const OrderEntity tableTicket({.table = table("T4"), .ticketTables = {{.name = "Window"}}});
    EXPECT_EQ(tableTicket.getSearchableIdentifiers(), (QList<QString>{"T4", "Window"}));
}

// An eta is added to the type text as " | " and hours and minutes, and the separator stays even
// when there is no type. A bistro group without any stage replaces the whole header with "Held".
TEST(OrderEntityIdentifierTest, HeaderAndCustomerNames) {
    EXPECT_EQ((OrderEntity({.type = OrderType::dinein}).getHeaderInfo()),
              OrderTypeString::getOrderTypeShortString(OrderType::dinein));
    EXPECT_EQ((OrderEntity({.type = OrderType::takeaway, .eta = DateTime::local(0, 1, 1, 18, 5)}).getHeaderInfo()),
              OrderTypeString::getOrderTypeShortString(OrderType::takeaway) + " | 18:05");
    EXPECT_EQ((OrderEntity({.type = OrderType::takeaway, .bistroGroup = OrderBistroGroupEntity{}}).getHeaderInfo()),
              QStringLiteral("Held"));
    EXPECT_EQ((OrderEntity({.eta = DateTime::local(0, 1, 1, 7, 0)}).getHeaderInfo()), QStringLiteral(" | 07:00"));

    const CustomerEntity ann{.firstName = QStringLiteral(" Ann Marie")};
    // The index counts from zero and the label from one, so index 0 gives "Person 1" and index 2
    // gives "Person 3".
    EXPECT_EQ(OrderEntity{}.getBistroCustomerName(0), QStringLiteral("Person 1"));
    EXPECT_EQ((OrderEntity({.customer = ann}).getBistroCustomerName(2)), QStringLiteral("Person 3"))
        << "a customer without fkCustomer does not count";
    // With fkCustomer set, the customer's name is used instead of the numbered label: " Ann Marie"
    // is trimmed and cut to "Ann".
    EXPECT_EQ((OrderEntity({.fkCustomer = 8, .customer = ann}).getBistroCustomerName(2)), QStringLiteral("Ann"));
    // Here the guest wins over the customer, the reverse of the order in getUniqueIndentifier.
    EXPECT_EQ((OrderEntity({.fkCustomer = 8, .guest = "Bo", .customer = ann}).getCustomerName()), QStringLiteral("Bo"));
    EXPECT_EQ((OrderEntity({.fkCustomer = 8, .customer = ann}).getCustomerName()), QStringLiteral("Ann"));
    EXPECT_EQ((OrderEntity({.customer = ann}).getCustomerName()), QString());
}

// QSet needs equal values to have equal hashes; if they did not, b could be missed in a set that
// holds a.
TEST(OrderEntityIdentifierTest, EqualEntitiesHashAlikeAndServeAsKeys) {
    const OrderItemEntity item{.id = 1, .menuName = "Soup", .choices = {{.choiceName = "Bread"}}};
    const OrderEntity a({.id = 7,
                         .orderItems = {item},
                         .customer = CustomerEntity{.firstName = "Ann"},
                         .table = TableEntity{.name = "T1", .width = NumberValue(qint64{3})}});
    OrderEntity b = a;
    // The width changes from the integer 3 to the real 3.0, so the hash has to treat both number
    // forms alike, with or without a seed.
    b.edit().table->width = NumberValue(3.0);
    ASSERT_EQ(a, b) << "numbers compare by value";
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, 5), qHash(b, 5));

    OrderEntity model = a;
    model.edit().kind = ValueKind::model;
    OrderEntity otherItem = a;
    // The change sits two levels down, in a choice of an item, to show that equality reaches
    // nested values.
    otherItem.edit().orderItems[0].choices[0].qty = 2;
    const QSet<OrderEntity> set{a, b, model, otherItem};
    // Four orders go in and three stay: b falls together with a, while the other kind and the
    // other quantity remain distinct. A change leaking from a copy back into a would lower this
    // count.
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains(b));

    const OrderGroupEntity g1{.bistroGroupId = 1, .code = "A", .orders = {a}};
    const OrderGroupEntity g2{.bistroGroupId = 1, .code = "B", .orders = {b}};
    // The codes differ and yet the hashes agree, so code takes no part in the hash. Equal hashes
    // do not by themselves make the groups equal.
    EXPECT_EQ(qHash(g1), qHash(g2));
    EXPECT_EQ((QSet<TicketUserEntity>{{.name = "Sam"}, {.name = "Sam"}}.size()), 1);
}

}  // namespace
}  // namespace kds
