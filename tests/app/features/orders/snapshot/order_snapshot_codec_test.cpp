// The snapshot form of tickets: writing and reading back over generated tickets, a golden
// board that must keep reading to the same tickets and writing to the same bytes, and the
// lenient and strict reading rules.

#include "core/extensions/date_extension.h"
#include "core/json/json.h"
#include "features/orders/data/snapshot/order_snapshot_codec.h"
#include "support/local_time_zone.h"
#include "support/printers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

namespace kds {
namespace {

// Uses a fresh writer per call, so two results can be compared byte for byte without anything left
// over from an earlier ticket.
QByteArray encode(const OrderEntity& order) {
    JsonWriter writer;
    OrderSnapshotCodec::encodeOrder(order, writer);
    return writer.toByteArray();
}

// Reads one ticket object from text; a throw reaches the caller.
OrderEntity decode(const QByteArray& json) {
    auto document = parseJson(QByteArrayView(json));
    if (!document) {
        // ADD_FAILURE marks the test as failed but lets it run on, and unlike FAIL it may be used
        // in a function that returns a value. The caller then gets a default ticket.
        ADD_FAILURE() << "not JSON: " << json.toStdString();
        return {};
    }
    return OrderSnapshotCodec::decodeOrder(document->root());
}

// Reads a single item without a ticket around it, so the item rules can be tested on short texts.
// Text that is not JSON is handled as in decode.
OrderItemEntity decodeItem(const QByteArray& json) {
    auto document = parseJson(QByteArrayView(json));
    if (!document) {
        ADD_FAILURE() << "not JSON: " << json.toStdString();
        return {};
    }
    return OrderSnapshotCodec::decodeItem(document->root());
}

// --- A seeded generator of tickets with every field set or unset ------------------------------

class TicketGenerator {
public:
    // The seed fixes the whole stream of draws, so a failing seed can be run again alone. Adding,
    // removing or reordering a draw changes what the existing seeds produce.
    explicit TicketGenerator(unsigned seed) : m_random(seed) {}

    // Draws the fields one after another from the shared random stream. Optional parts are left
    // out about half the time, so both the null form and the filled form of a key turn up across
    // the seeds.
    OrderEntity ticket() {
        OrderEntity order;
        order.edit().id = optInt();
        order.edit().fkTable = optInt();
        order.edit().fkCustomer = optInt();
        order.edit().note = optText();
        order.edit().barcode = text();
        order.edit().dailyNumber = text();
        order.edit().orderItems = items(0);
        order.edit().type = optEnum<OrderType>();
        order.edit().status = optEnum<OrderStatus>();
        order.edit().created = optTime();
        order.edit().updated = optTime();
        order.edit().done = optTime();
        // Uses eta() and not optTime(), because this field holds a time of day on a year 0 date
        // and not a full moment.
        order.edit().eta = coin() ? std::optional<DateTime>() : eta();
        order.edit().preparing = optTime();
        order.edit().cooking = optTime();
        order.edit().ready = optTime();
        order.edit().hold = optTime();
        order.edit().pickUpPreparingAt = optTime();
        order.edit().pickUpReadyAt = optTime();
        order.edit().pickUpClosedAt = optTime();
        order.edit().pickupAt = optTime();
        order.edit().voidNoticed = optTime();
        order.edit().fkBistroGroup = optInt();
        // When the coin says no, the group stays unset, which is different from a group whose
        // fields are all unset.
        if (coin()) {
            OrderBistroGroupEntity group;
            group.id = optInt();
            group.fkBranch = optInt();
            group.code = text();
            group.person = integer();
            group.status = optEnum<OrderBistroGroupStatus>();
            group.preparing = optTime();
            group.created = optTime();
            group.done = optTime();
            group.updated = optTime();
            order.edit().bistroGroup = group;
        }
        order.edit().guest = optText();
        if (coin()) {
            CustomerEntity customer;
            customer.id = optText();
            customer.branchId = optText();
            customer.title = text();
            customer.firstName = text();
            customer.lastName = optText();
            customer.type = text();
            order.edit().customer = customer;
        }
        if (coin()) {
            TableEntity table;
            table.id = optText();
            table.branchId = optText();
            table.areaId = optText();
            table.name = text();
            table.areaName = optText();
            table.capacity = optInt();
            table.shape = optText();
            table.width = optNumber();
            table.length = optNumber();
            table.positionX = optNumber();
            table.positionY = optNumber();
            table.rotation = optNumber();
            table.ordinal = optInt();
            // Three outcomes: unset about half the time, otherwise true or false with equal
            // chance. The second coin() runs only when the first one comes up false.
            table.active = coin() ? std::optional<bool>() : std::optional<bool>(coin());
            order.edit().table = table;
        }
        order.edit().statusTicket = text();
        // pick(3) is evaluated once, before the loop, and gives 0 to 2 extra tables. The braces
        // evaluate their members from left to right, so the draws keep a fixed order.
        for (int n = pick(3); n > 0; --n) {
            order.edit().ticketTables.append(TicketTableEntity{optInt(), text(), optInt(), optText()});
        }
        order.edit().userAlias = optUser();
        order.edit().user = optUser();
        order.edit().userUpdate = optUser();
        order.edit().deviceLabel = optText();
        return order;
    }

private:
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(m_random) == 1; }
    // Gives 0 to below - 1. The argument must be at least 1, since the distribution needs its
    // lower bound not to exceed its upper one.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    qint64 integer() {
        // The limits of the type, the values around zero, and 9007199254740993, which is 2^53 + 1.
        // A double cannot hold that last one and would turn it into 9007199254740992, so a reader
        // that goes through double is caught.
        static const qint64 edges[] = {
            0, 1, -1, 42, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), 9007199254740993LL};
        // Half the draws take an edge value, because a uniform draw over two million numbers would
        // hardly hit one.
        if (coin()) {
            return edges[pick(std::size(edges))];
        }
        return std::uniform_int_distribution<qint64>(-1'000'000, 1'000'000)(m_random);
    }
    std::optional<qint64> optInt() { return coin() ? std::optional<qint64>() : integer(); }

    double real() {
        // Includes a negative zero, a fraction without an exact binary form, and sizes that are
        // often written with an exponent. Since -0.0 == 0.0 holds, a lost sign would show in the
        // bytes written again and not in a plain comparison of numbers.
        static const double edges[] = {0.0, -0.0, 0.1, 1.5, -2.25, 1e-7, 1e21, 123456.789, 2.0};
        if (coin()) {
            return edges[pick(std::size(edges))];
        }
        return std::uniform_real_distribution<double>(-1e6, 1e6)(m_random);
    }
    std::optional<double> optReal() { return coin() ? std::optional<double>() : real(); }
    // Covers the three states of a measure, each about a third of the time: absent, whole number,
    // and real number.
    std::optional<NumberValue> optNumber() {
        switch (pick(3)) {
        case 0:
            return std::nullopt;
        case 1:
            return NumberValue(integer());
        default:
            return NumberValue(real());
        }
    }

    QString text() {
        // Texts that are easy to damage: ones that need escaping in JSON, such as quotes,
        // backslashes, line breaks and the control character 1; outer spaces that must not be
        // trimmed; and an emoji that takes two UTF-16 units. The entries null and 12 look like
        // other JSON kinds and must stay texts.
        static const QString pool[] = {
            QString(),
            QStringLiteral("T1"),
            QStringLiteral("TABLE STICK 12"),
            QStringLiteral("  padded  "),
            QStringLiteral("quote \" backslash \\ slash /"),
            QStringLiteral("line\nbreak\ttab\r"),
            QStringLiteral("Crème brûlée ½ 🍔"),
            QStringLiteral("null"),
            QStringLiteral("12"),
            QString(QChar(0x01)) + QStringLiteral("ctl"),
        };
        return pool[pick(std::size(pool))];
    }
    // May give an empty text as well as no text. The two must stay apart, the first as an empty
    // string and the second as null.
    std::optional<QString> optText() { return coin() ? std::optional<QString>() : text(); }

    template <typename E>
    std::optional<E> optEnum() {
        // Used for the enum fields that may be unset; an item's status has no unset state and is
        // drawn directly in item().
        if (coin()) {
            return std::nullopt;
        }
        // The cast is right as long as the enumerators run from 0 without gaps, so that 0 to
        // enumCount - 1 are all valid values.
        return static_cast<E>(pick(static_cast<int>(enumCount<E>)));
    }

    // Local times within the test zone's settled history (no repeated hours); UTC times
    // anywhere, year 0 and six-digit years included.
    DateTime time() {
        // The upper bound is the start of the year 2100 in microseconds since 1970. It is drawn
        // before the branches, so the fixed dates below use up a draw as well.
        const qint64 us = std::uniform_int_distribution<qint64>(0, 4'102'444'800'000'000LL)(m_random);
        if (coin()) {
            // Half of the local times are cut to whole milliseconds: 1234567 us becomes 1234000 us
            // by the integer division. That mixes stamps with and without a microsecond part.
            return *DateTime::fromUsSinceEpoch(coin() ? us : us / 1000 * 1000, DateTime::Spec::Local);
        }
        // Three of the four cases are fixed dates outside the range above: year 0, a far negative
        // year one microsecond past midnight, and the last microsecond of 29 February in the leap
        // year 123456.
        switch (pick(4)) {
        case 0:
            return DateTime::utc(0, 1, 1, 7, 5);
        case 1:
            return *DateTime::fromParts(DateTime::Spec::Utc, -271820, 9, 1, 0, 0, 0, 1);
        case 2:
            return *DateTime::fromParts(DateTime::Spec::Utc, 123456, 2, 29, 23, 59, 59, 999999);
        default:
            return *DateTime::fromUsSinceEpoch(us);
        }
    }
    std::optional<DateTime> optTime() { return coin() ? std::optional<DateTime>() : time(); }
    // The promised time of day, anchored on year 0 the way the server sends it.
    DateTime eta() { return DateTime::local(0, 1, 1, pick(24), pick(60)); }

    std::optional<TicketUserEntity> optUser() {
        if (coin()) {
            return std::nullopt;
        }
        // The last coin() is the active flag. Both values are needed, because a reader that falls
        // back to true would hide a lost true but not a lost false.
        return TicketUserEntity{optInt(), optInt(), text(), text(), optText(), coin()};
    }

    // Gives 0 to 2 texts, which may be equal or empty; the codec has to keep duplicates and their
    // order.
    QList<QString> texts() {
        QList<QString> list;
        for (int n = pick(3); n > 0; --n) {
            list.append(text());
        }
        return list;
    }

    // Top-level lists hold 0 to 3 items and nested ones 0 to 2, which keeps the generated trees
    // small. The same parentId goes to the whole list.
    QList<OrderItemEntity> items(int depth, std::optional<qint64> parentId = std::nullopt) {
        QList<OrderItemEntity> list;
        for (int n = pick(depth == 0 ? 4 : 3); n > 0; --n) {
            list.append(item(depth, parentId));
        }
        return list;
    }

    // Builds one item and, through its package, the items below it: item() calls items() with
    // depth + 1, which calls item() again.
    OrderItemEntity item(int depth, std::optional<qint64> parentId) {
        OrderItemEntity line;
        line.id = optInt();
        line.quantity = integer();
        line.information = optText();
        line.note = optText();
        line.course = integer();
        line.menuName = text();
        line.status = static_cast<OrderItemStatus>(pick(static_cast<int>(enumCount<OrderItemStatus>)));
        line.isVoid = coin();
        line.isOrderVoided = coin();
        line.doneAt = optTime();
        line.voidNoticedAt = optTime();
        line.preparing = optTime();
        line.cookingAt = optTime();
        line.readyAt = optTime();
        line.holdAt = optTime();
        line.menuPackage = integer();
        line.fkPrinterGroup = optText();
        line.fkCategoryKds = optText();
        line.fkCategoryKdsMany = texts();
        line.fkCategoryMany = texts();
        line.selectedFkCategoryId = optText();
        // A nested item takes the parent it was given; a top-level item gets a random one or none.
        line.parentId = parentId ? parentId : optInt();
        for (int n = pick(3); n > 0; --n) {
            OrderItemChoiceEntity choice;
            choice.id = optInt();
            choice.fkChoiceGroup = optInt();
            choice.fkChoice = optInt();
            choice.choiceGroupName = text();
            choice.choiceName = text();
            choice.choicePrintName = optText();
            choice.choiceGst = real();
            choice.choicePrice = real();
            choice.choiceOpen = integer();
            choice.choiceDefaultQty = optInt();
            choice.qty = integer();
            choice.total = real();
            choice.gst = real();
            choice.note = optText();
            choice.information = optText();
            // A choice's creation time is not optional, so this draws from time() and not
            // optTime().
            choice.created = time();
            choice.updated = optTime();
            line.choices.append(choice);
        }
        // This check ends the recursion. Packages may appear at depths 0 and 1, so items at depth
        // 2 are the deepest and have none.
        if (depth < 2 && coin()) {
            OrderItemPackageEntity package;
            // Each course's items get this item's id as their parent, or 0 when the id is unset,
            // so a nested item has a parentId in either case.
            for (int n = pick(3); n > 0; --n) {
                package.courses.append(OrderItemCourseEntity{text(), integer(), items(depth + 1, line.id.value_or(0))});
            }
            line.package = package;
        }
        line.estimatedCookTime = optInt();
        line.ordinal = optInt();
        line.menuWeightable = coin();
        line.menuPerWeight = optReal();
        line.menuWeightUnit = optText();
        line.weight = optReal();
        return line;
    }

    // One engine feeds all the helpers, which is why none of them is const and why the order of
    // calls decides the result.
    std::mt19937 m_random;
};

// GoogleTest builds a new fixture for each test, so the zone is set up before the test body runs
// and its holder is destroyed afterwards.
class OrderSnapshotCodecTest : public ::testing::Test {
protected:
    // A zone away from UTC without daylight saving since 1945: a local time written as
    // UTC (or the reverse) moves by five and a half hours and shows.
    test::ScopedLocalTimeZone m_zone{"Asia/Kolkata"};
};

// Every field of every generated ticket comes back, and writing what was read gives the
// same bytes again.
TEST_F(OrderSnapshotCodecTest, GeneratedTicketsComeBackFieldForField) {
    // A new generator per seed keeps the tickets independent of each other. The trace names the
    // seed, and the ASSERT checks stop at the first one that fails.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const OrderEntity original = TicketGenerator(seed).ticket();
        const QByteArray written = encode(original);

        const OrderEntity read = decode(written);

        ASSERT_EQ(read, original) << written.toStdString();
        // Writing again catches what equality can miss, such as a zero that lost its sign.
        ASSERT_EQ(encode(read), written);
    }
}

// Fixes the key order and the rule that a key is written even when it has no value: optional
// fields as null, plain texts as an empty string, lists as []. A new or moved key changes this
// text and the golden file with it.
TEST_F(OrderSnapshotCodecTest, AnEmptyTicketIsWrittenWithNullsAndEmptyLists) {
    const QByteArray written = encode(OrderEntity{});

    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(written.toStdString(),
              R"({"id":null,"fk_table":null,"fk_customer":null,"note":null,"barcode":"","daily_number":"",)"
              R"("items":[],"type":null,"status":null,"created_at":null,"updated_at":null,"finished_at":null,)"
              R"("delivery_time":null,"preparing_at":null,"cooking_at":null,"ready_at":null,"hold_at":null,)"
              R"("pick_up_preparing_at":null,"pick_up_ready_at":null,"pick_up_closed_at":null,"pick_up_at":null,)"
              R"("void_notice":null,"fk_bistro_group":null,"bistro_group":null,"guest":null,"customer":null,)"
              R"("table":null,"status_ticket":"","ticket_tables":[],"user_alias":null,"user":null,)"
              R"("user_update":null,"device_label":null})");
    EXPECT_EQ(decode(written), OrderEntity{});
}

// A ticket read from the server is made of models; its snapshot reads back as plain
// entities, which therefore differ from it but equal every later write and read.
TEST_F(OrderSnapshotCodecTest, AServerTicketReadsBackAsPlainEntities) {
    // The generated ticket supplies varied fields. Its group is then replaced by one of kind
    // model, so the change of kind is checked on a nested value as well as on the ticket.
    OrderEntity server = TicketGenerator(7).ticket();
    server.edit().kind = ValueKind::model;
    OrderBistroGroupEntity group;
    group.kind = ValueKind::model;
    group.code = QStringLiteral("B7");
    server.edit().bistroGroup = group;

    // The kind has no key in the snapshot, as the empty ticket's text shows, so reading yields the
    // entity kind.
    const OrderEntity once = decode(encode(server));

    EXPECT_NE(once, server);
    EXPECT_EQ(once->kind, ValueKind::entity);
    ASSERT_TRUE(once->bistroGroup);
    EXPECT_EQ(once->bistroGroup->kind, ValueKind::entity);
    // From here on the ticket is stable: a further write and read gives an equal one.
    EXPECT_EQ(decode(encode(once)), once);
}

// --- Golden board ----------------------------------------------------------------------

DateTime local(int year, int month, int day, int hour, int minute, int second = 0, int microsecond = 0) {
    // Shortens the stamps below. It must run while the fixture's zone is in force, which holds
    // because goldenBoard() is called from inside the test bodies.
    return DateTime::local(year, month, day, hour, minute, second, microsecond);
}

// Builds a choice whose amounts are the same fixed values whatever the quantity, so they are data
// to store and not sums that add up. The fkChoice follows from the id: choice 1 gets 1001.
OrderItemChoiceEntity choice(qint64 id, const QString& name, qint64 qty, std::optional<qint64> defaultQty) {
    OrderItemChoiceEntity c;
    c.id = id;
    c.fkChoiceGroup = 300;
    c.fkChoice = id + 1000;
    c.choiceGroupName = QStringLiteral("Extras");
    c.choiceName = name;
    c.choiceGst = 0.25;
    c.choicePrice = 2.5;
    c.choiceOpen = 0;
    c.choiceDefaultQty = defaultQty;
    c.qty = qty;
    c.total = 5.0;
    c.gst = 0.5;
    c.created = local(2024, 5, 3, 18, 30, 5);
    return c;
}

// The tickets of golden_board.json, written out by hand.
struct GoldenBoard {
    // The names match the three keys in the file, and both golden tests pair them up by hand.
    QList<OrderEntity> current, hold, recent;
};

// Both golden tests compare this data with the file, one in each direction, so a change here needs
// the same change in golden_board.json and the reverse.
GoldenBoard goldenBoard() {
    // A dine-in ticket at a table with an extra table, a set menu with a course and a
    // modified burger.
    OrderEntity dineIn;
    dineIn.edit().id = 5001;
    dineIn.edit().fkTable = 11;
    dineIn.edit().note = QStringLiteral("Birthday \"Sam\"\nno nuts");
    dineIn.edit().barcode = QStringLiteral("B-5001");
    dineIn.edit().dailyNumber = QStringLiteral("17");
    dineIn.edit().type = OrderType::dinein;
    dineIn.edit().status = OrderStatus::cook;
    dineIn.edit().created = local(2024, 5, 3, 18, 30);
    // 250000 microseconds, a quarter of a second past 18:31:02.
    dineIn.edit().updated = local(2024, 5, 3, 18, 31, 2, 250000);
    dineIn.edit().eta = local(0, 1, 1, 19, 15);
    dineIn.edit().preparing = local(2024, 5, 3, 18, 32);
    // A UTC stamp with microseconds among local ones. It reads 23:03 on a Melbourne clock in May,
    // ten hours ahead, so mixing up the two forms would change the value.
    dineIn.edit().cooking = DateTime::utc(2024, 5, 3, 13, 3, 0, 123456);
    // The measures mix whole numbers, spelled with qint64, and the real number 80.5, since
    // NumberValue keeps the two kinds apart.
    dineIn.edit().table = TableEntity{QStringLiteral("11"),
                                      QStringLiteral("3"),
                                      QStringLiteral("4"),
                                      QStringLiteral("T1"),
                                      QStringLiteral("Patio"),
                                      4,
                                      QStringLiteral("round"),
                                      NumberValue(qint64{120}),
                                      NumberValue(80.5),
                                      NumberValue(qint64{10}),
                                      NumberValue(qint64{20}),
                                      NumberValue(qint64{0}),
                                      1,
                                      true};
    dineIn.edit().statusTicket = QStringLiteral("open");
    dineIn.edit().ticketTables = {TicketTableEntity{12, QStringLiteral("T2"), 4, QStringLiteral("Patio")}};
    // The spaces around Sam are part of the value and must come back untrimmed.
    dineIn.edit().user =
        TicketUserEntity{7, 2, QStringLiteral("sam"), QStringLiteral(" Sam "), QStringLiteral("waiter"), true};
    dineIn.edit().deviceLabel = QStringLiteral("Bar iPad");

    OrderItemEntity burger;
    burger.id = 9001;
    burger.quantity = 2;
    burger.note = QStringLiteral("well done");
    burger.course = 1;
    burger.menuName = QStringLiteral("Burger");
    burger.status = OrderItemStatus::cook;
    burger.preparing = local(2024, 5, 3, 18, 32);
    burger.cookingAt = local(2024, 5, 3, 18, 33);
    burger.fkPrinterGroup = QStringLiteral("2");
    burger.fkCategoryKds = QStringLiteral("20");
    burger.fkCategoryKdsMany = {QStringLiteral("20"), QStringLiteral("21")};
    burger.fkCategoryMany = {QStringLiteral("5")};
    burger.selectedFkCategoryId = QStringLiteral("5");
    // Cheese is above its default quantity (2 against 1) and Onion is below it (0 against 1). A
    // quantity of 0 has to be kept, not dropped as empty.
    burger.choices = {choice(1, QStringLiteral("Cheese"), 2, 1), choice(2, QStringLiteral("Onion"), 0, 1)};
    burger.estimatedCookTime = 8;
    burger.ordinal = 1;

    // Built before the set menu because it is copied into that item's package. Its parentId has to
    // match the id given to setMenu below.
    OrderItemEntity soup;
    soup.id = 9003;
    soup.quantity = 1;
    soup.course = 1;
    soup.menuName = QStringLiteral("Soupe à l’oignon");
    soup.status = OrderItemStatus::notdone;
    soup.parentId = 9002;
    soup.ordinal = 3;

    OrderItemEntity setMenu;
    setMenu.id = 9002;
    setMenu.quantity = 1;
    setMenu.course = 1;
    setMenu.menuName = QStringLiteral("Set menu");
    setMenu.status = OrderItemStatus::preparing;
    setMenu.menuPackage = 2;
    // From the outside in: the package, its list of courses, one course with name and number, and
    // that course's list of items.
    setMenu.package = OrderItemPackageEntity{{OrderItemCourseEntity{QStringLiteral("Entree"), 1, {soup}}}};
    setMenu.ordinal = 2;

    // No course is set, so it keeps the default number 0 and the file must show that.
    OrderItemEntity fish;
    fish.id = 9004;
    fish.quantity = 1;
    fish.menuName = QStringLiteral("Fish by weight");
    fish.status = OrderItemStatus::ready;
    fish.readyAt = local(2024, 5, 3, 18, 40);
    fish.menuWeightable = true;
    fish.menuPerWeight = 0.5;
    fish.menuWeightUnit = QStringLiteral("kg");
    fish.weight = 1.25;
    // The soup is missing here on purpose of the structure: it lives inside the set menu and not
    // beside it. The order of the list is part of the expected bytes.
    dineIn.edit().orderItems = {burger, setMenu, fish};

    // A take-away for a customer in a bistro group, voided with one item's void noticed.
    OrderEntity takeAway;
    takeAway.edit().id = 5002;
    takeAway.edit().fkCustomer = 77;
    takeAway.edit().dailyNumber = QStringLiteral("18");
    takeAway.edit().type = OrderType::takeawayOnline;
    takeAway.edit().status = OrderStatus::voided;
    takeAway.edit().created = local(2024, 5, 3, 18, 45);
    // The same id 40 is stored twice, as the reference on the ticket and inside the group object.
    takeAway.edit().fkBistroGroup = 40;
    OrderBistroGroupEntity group;
    group.id = 40;
    group.fkBranch = 3;
    group.code = QStringLiteral("B40");
    group.person = 3;
    group.status = OrderBistroGroupStatus::process;
    group.created = local(2024, 5, 3, 18, 44);
    takeAway.edit().bistroGroup = group;
    takeAway.edit().guest = QStringLiteral("Abby");
    // The customer's id is the text 77, while fkCustomer above is the number 77. The unset member
    // is the last name.
    takeAway.edit().customer =
        CustomerEntity{QStringLiteral("77"),           QStringLiteral("3"), QStringLiteral("Ms"),
                       QStringLiteral("Abigail Rose"), std::nullopt,        QStringLiteral("member")};
    // An inactive user with two unset members, next to an active one with all members filled in
    // below.
    takeAway.edit().userAlias =
        TicketUserEntity{8, std::nullopt, QStringLiteral("kim"), QStringLiteral("Kim"), std::nullopt, false};
    takeAway.edit().userUpdate =
        TicketUserEntity{9, 3, QStringLiteral("lee"), QStringLiteral("Lee"), QStringLiteral("manager"), true};
    OrderItemEntity chips;
    chips.id = 9010;
    chips.quantity = 1;
    chips.menuName = QStringLiteral("Chips");
    chips.status = OrderItemStatus::voidNoticed;
    chips.isVoid = true;
    chips.isOrderVoided = true;
    chips.voidNoticedAt = local(2024, 5, 3, 18, 50);
    takeAway.edit().orderItems = {chips};

    // A held table-stick ticket.
    OrderEntity stick;
    stick.edit().id = 5003;
    stick.edit().dailyNumber = QStringLiteral("19");
    stick.edit().type = OrderType::kioskDineIn;
    stick.edit().status = OrderStatus::hold;
    stick.edit().hold = local(2024, 5, 3, 18, 55);
    // This table has a name and no id, and the ticket's fkTable stays unset too, so a table object
    // must be kept even when its name is the one thing it holds.
    TableEntity stickTable;
    stickTable.name = QStringLiteral("TABLE STICK 12");
    stick.edit().table = stickTable;
    stick.edit().statusTicket = QStringLiteral("hold");

    // A finished pick-up ticket with every pick-up stage stamped.
    OrderEntity pickUp;
    pickUp.edit().id = 4990;
    pickUp.edit().dailyNumber = QStringLiteral("9");
    pickUp.edit().type = OrderType::general;
    pickUp.edit().status = OrderStatus::done;
    pickUp.edit().done = local(2024, 5, 3, 17, 0);
    pickUp.edit().ready = local(2024, 5, 3, 16, 58);
    pickUp.edit().pickUpPreparingAt = local(2024, 5, 3, 16, 50);
    pickUp.edit().pickUpReadyAt = local(2024, 5, 3, 16, 58);
    pickUp.edit().pickUpClosedAt = local(2024, 5, 3, 17, 0);
    // The one UTC stamp on this ticket; 11:00 UTC is 21:00 in Melbourne.
    pickUp.edit().pickupAt = DateTime::utc(2024, 5, 3, 11, 0);
    pickUp.edit().voidNoticed = std::nullopt;

    return GoldenBoard{{dineIn, takeAway}, {stick}, {pickUp}};
}

// Returns the file's bytes without the final line break, or an empty array after recording a
// failure. The file is opened without the text flag, so Qt does not convert line endings.
QByteArray readGoldenFile() {
    QFile file(QStringLiteral(KDS_GOLDEN_BOARD_FILE));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << KDS_GOLDEN_BOARD_FILE;
        return {};
    }
    QByteArray text = file.readAll();
    // The file ends with a line break like any text file; the written board does not.
    if (text.endsWith('\n')) {
        // Takes off one line break at most, so a second one at the end would still show as a
        // difference.
        text.chop(1);
    }
    return text;
}

// Writes one object with three arrays. The order current, hold, recent is part of the expected
// bytes.
QByteArray writeBoard(const GoldenBoard& board) {
    JsonWriter writer;
    writer.startObject();
    // Holds pointers to the lists to avoid copying them, so the board has to outlive this array.
    const std::pair<const char*, const QList<OrderEntity>*> lists[] = {
        {"current", &board.current}, {"hold", &board.hold}, {"recent", &board.recent}};
    for (const auto& [key, tickets] : lists) {
        writer.key(key);
        writer.startArray();
        for (const OrderEntity& ticket : *tickets) {
            OrderSnapshotCodec::encodeOrder(ticket, writer);
        }
        writer.endArray();
    }
    writer.endObject();
    return writer.toByteArray();
}

// Local stamps outside a repeated hour are written without an offset, so the zone decides which
// instant such a stamp means when it is read.
class GoldenBoardTest : public ::testing::Test {
protected:
    test::ScopedLocalTimeZone m_zone{"Australia/Melbourne"};
};

// Checks the reading direction field by field. Spacing in the file would not matter here; the next
// test is the one that pins the bytes.
TEST_F(GoldenBoardTest, TheCheckedInBoardReadsToTheSameTickets) {
    const QByteArray golden = readGoldenFile();
    auto document = parseJson(QByteArrayView(golden));
    ASSERT_TRUE(document);
    const GoldenBoard expected = goldenBoard();

    const std::pair<const char*, const QList<OrderEntity>*> lists[] = {
        {"current", &expected.current}, {"hold", &expected.hold}, {"recent", &expected.recent}};
    for (const auto& [key, tickets] : lists) {
        SCOPED_TRACE(key);
        const std::optional<JsonValue> list = jsonField(document->root(), key);
        // A missing key and a value that is not an array both end as an empty optional, and the
        // ASSERT below stops the test before it is dereferenced.
        const std::optional<JsonArray> array = list ? asArray(*list) : std::nullopt;
        ASSERT_TRUE(array);
        QList<OrderEntity> read;
        for (const JsonValue ticket : *array) {
            read.append(OrderSnapshotCodec::decodeOrder(ticket));
        }
        // Comparing whole lists checks the number and order of the tickets as well as their
        // fields.
        EXPECT_EQ(read, *tickets);
    }
}

TEST_F(GoldenBoardTest, WritingTheTicketsReproducesTheFileByteForByte) {
    EXPECT_EQ(writeBoard(goldenBoard()).toStdString(), readGoldenFile().toStdString());
}

// --- Reading rules ---------------------------------------------------------------------

// Lenient kinds fall back to their defaults, one key at a time.
TEST_F(OrderSnapshotCodecTest, NumbersTimesEnumsAndListsOfTheWrongKindFallBack) {
    // Pairs a text with a check of its own, since the cases look at different fields.
    struct Case {
        const char* json;
        std::function<bool(const OrderEntity&)> holds;
    };
    // Fractions are cut towards zero: 12.9 gives 12 and -12.9 gives -12, where rounding down would
    // give -13. Numbers beyond qint64, such as 1e300 or 18446744073709551615, give no value and
    // are not clamped. Enum names must match in case. Entries of the wrong kind inside a list are
    // skipped and the good ones kept, so [3,{"id":1},"x",null,[]] yields one item.
    const Case cases[] = {
        {R"({"id":12.9})", [](const OrderEntity& o) { return o->id == 12; }},
        {R"({"id":-12.9})", [](const OrderEntity& o) { return o->id == -12; }},
        {R"({"id":"12"})", [](const OrderEntity& o) { return !o->id; }},
        {R"({"id":true})", [](const OrderEntity& o) { return !o->id; }},
        {R"({"id":1e300})", [](const OrderEntity& o) { return !o->id; }},
        {R"({"id":18446744073709551615})", [](const OrderEntity& o) { return !o->id; }},
        {R"({"status":"done","type":"dinein"})",
         [](const OrderEntity& o) { return o->status == OrderStatus::done && o->type == OrderType::dinein; }},
        {R"({"status":"Done","type":"DINEIN"})", [](const OrderEntity& o) { return !o->status && !o->type; }},
        {R"({"status":"finished","type":3})", [](const OrderEntity& o) { return !o->status && !o->type; }},
        {R"({"created_at":"2024-05-03T18:30:00.000"})",
         [](const OrderEntity& o) { return o->created == DateTime::local(2024, 5, 3, 18, 30); }},
        {R"({"created_at":"2024-05-03T13:00:00.000Z"})",
         [](const OrderEntity& o) { return o->created == DateTime::utc(2024, 5, 3, 13, 0); }},
        {R"({"created_at":"yesterday","updated_at":1714739400000,"finished_at":{}})",
         [](const OrderEntity& o) { return !o->created && !o->updated && !o->done; }},
        {R"({"delivery_time":"0000-01-01T07:05:00.000"})",
         [](const OrderEntity& o) { return o->eta && o->eta->hour() == 7 && o->eta->minute() == 5; }},
        {R"({"items":{"1":{"id":1}}})", [](const OrderEntity& o) { return o->orderItems.isEmpty(); }},
        {R"({"items":[3,{"id":1},"x",null,[]]})",
         [](const OrderEntity& o) { return o->orderItems.size() == 1 && o->orderItems[0].id == 1; }},
        {R"({"ticket_tables":[{"name":"T2"},7]})",
         [](const OrderEntity& o) { return o->ticketTables.size() == 1 && o->ticketTables[0].name == "T2"; }},
        {R"({"bistro_group":[],"customer":"Ann","table":5,"user":true})",
         [](const OrderEntity& o) { return !o->bistroGroup && !o->customer && !o->table && !o->user; }},
        {R"({"bistro_group":{"status":"HOLD"}})",
         [](const OrderEntity& o) { return o->bistroGroup && !o->bistroGroup->status && o->bistroGroup->person == 0; }},
        {R"({"table":{"width":120,"length":80.5,"position_x":"10","capacity":4.7,"active":null}})",
         [](const OrderEntity& o) {
             // The whole number 120 stays an integer and 80.5 a real. The text "10" is not turned
             // into a number, a capacity of 4.7 is cut to 4, and a null active flag stays unset.
             return o->table && o->table->width && o->table->width->isInteger() && o->table->width->integer() == 120
                    && o->table->length && !o->table->length->isInteger() && o->table->length->toDouble() == 80.5
                    && !o->table->positionX && o->table->capacity == 4 && !o->table->active && o->table->name.isEmpty();
         }},
        {R"({"user":{},"user_alias":{"is_active":null},"user_update":{"is_active":0}})",
         [](const OrderEntity& o) { return o->user->isActive && o->userAlias->isActive && o->userUpdate->isActive; }},
        {R"({"user":{"is_active":false},"user_alias":{"is_active":"false"}})",
         [](const OrderEntity& o) { return !o->user->isActive && o->userAlias->isActive; }},
        {R"({"note":null,"barcode":null,"status_ticket":null})",
         [](const OrderEntity& o) { return !o->note && o->barcode.isEmpty() && o->statusTicket.isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const OrderEntity read = decode(QByteArray(c.json));
        // A user's active flag falls back to true when it is missing, null, 0 or a text; the JSON
        // value false is what switches it off. EXPECT and not ASSERT, so one failing case does not
        // hide the rest.
        EXPECT_TRUE(c.holds(read));
    }
}

// The same fallback rules one level down, with defaults that differ from the ticket's: an item's
// status falls back to notdone where a ticket's stays unset.
TEST_F(OrderSnapshotCodecTest, ItemsChoicesAndPackagesFallBackToTheirDefaults) {
    struct Case {
        const char* json;
        std::function<bool(const OrderItemEntity&)> holds;
    };
    // Item flags fall back to false, the opposite of a user's active flag, so 1 and "true" do not
    // mark an item as void.
    const Case cases[] = {
        {R"({})",
         [](const OrderItemEntity& i) {
             return i.status == OrderItemStatus::notdone && i.quantity == 0 && i.course == 0 && i.menuPackage == 0
                    && i.menuName.isEmpty() && !i.isVoid && !i.menuWeightable && !i.package;
         }},
        {R"({"status":"DONE"})", [](const OrderItemEntity& i) { return i.status == OrderItemStatus::notdone; }},
        {R"({"status":"voidNoticed"})",
         [](const OrderItemEntity& i) { return i.status == OrderItemStatus::voidNoticed; }},
        {R"({"is_void":1,"is_order_voided":"true","menu_weightable":"1"})",
         [](const OrderItemEntity& i) { return !i.isVoid && !i.isOrderVoided && !i.menuWeightable; }},
        {R"({"quantity":"2","course":2.9,"weight":"1.5","menu_per_weight":2})",
         [](const OrderItemEntity& i) {
             // Texts that look like numbers are not converted: quantity falls back to 0 and weight
             // stays unset. The whole number 2 is accepted for a real field and gives 2.0.
             return i.quantity == 0 && i.course == 2 && !i.weight && i.menuPerWeight == 2.0;
         }},
        {R"({"fk_category_kds_many":[1,"a",null,2.5,true],"fk_category_many":"5"})",
         [](const OrderItemEntity& i) {
             // The category lists are an exception to skipping: entries of other kinds are kept as
             // their text, so null becomes the word null and 2.5 becomes "2.5". A value that is
             // not a list gives an empty list.
             return i.fkCategoryKdsMany == QList<QString>{"1", "a", "null", "2.5", "true"}
                    && i.fkCategoryMany.isEmpty();
         }},
        {R"({"package":"set"})", [](const OrderItemEntity& i) { return !i.package; }},
        {R"({"package":{}})", [](const OrderItemEntity& i) { return i.package && i.package->courses.isEmpty(); }},
        {R"({"package":{"courses":[{"course_number":"2","items":[{"menu_name":"Soup"},1]},2]}})",
         [](const OrderItemEntity& i) {
             // Of the two courses the bare 2 is skipped, and so is the 1 among the items. The
             // course number "2" is a text and falls back to 0.
             return i.package && i.package->courses.size() == 1 && i.package->courses[0].courseNumber == 0
                    && i.package->courses[0].name.isEmpty() && i.package->courses[0].items.size() == 1
                    && i.package->courses[0].items[0].menuName == "Soup";
         }},
        // Without "created" a choice gets the epoch as a local time, never "now".
        {R"({"choices":[{"choice_name":"Cheese"},{"created":"soon"},{"created":null}]})",
         [](const OrderItemEntity& i) {
             // Worked out under the fixture's zone, so it has the same local form as the value
             // read. A missing key, an unreadable time and null lead to the same result.
             const DateTime epoch = DateTime().toLocal();
             return i.choices.size() == 3 && i.choices[0].created == epoch && i.choices[1].created == epoch
                    && i.choices[2].created == epoch && i.choices[0].choiceGst == 0.0 && i.choices[0].qty == 0
                    && !i.choices[0].choiceDefaultQty && i.choices[0].choiceGroupName.isEmpty();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(decodeItem(QByteArray(c.json))));
    }
}

// A text key holding another kind of value ends the reading of the whole ticket, wherever
// it sits.
TEST_F(OrderSnapshotCodecTest, ATextKeyOfAnotherKindFailsTheWholeTicket) {
    // Holds bad values at several depths, down to a note inside a package course, to show that the
    // error is not swallowed on the way up. Ids of customers and tables count as text keys, so a
    // number fails there. The table's active flag is strict too: 1 and "1" throw, although null is
    // accepted.
    const char* const cases[] = {
        R"({"note":5})",
        R"({"barcode":["B1"]})",
        R"({"guest":false})",
        R"({"device_label":{}})",
        R"({"items":[{"menu_name":3}]})",
        R"({"items":[{"package":{"courses":[{"items":[{"note":1}]}]}}]})",
        R"({"items":[{"choices":[{"choice_name":7}]}]})",
        R"({"items":[{"fk_printer_group":2}]})",
        R"({"customer":{"first_name":1}})",
        R"({"customer":{"id":77}})",
        R"({"table":{"id":11}})",
        R"({"table":{"active":"1"}})",
        R"({"table":{"active":1}})",
        R"({"ticket_tables":[{"area_name":4}]})",
        R"({"bistro_group":{"code":40}})",
        R"({"user":{"name":false}})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        // The cast to void marks the unused result as intended. The error type matters: another
        // exception would fail the check.
        EXPECT_THROW(static_cast<void>(decode(QByteArray(json))), SnapshotReadError);
    }
}

// --- Daylight saving ---------------------------------------------------------------------

// Sydney leaves daylight saving on 7 April 2024: at 03:00 (+11:00) the clocks go back to
// 02:00 (+10:00), so every wall-clock reading from 02:00 to 03:00 happens twice.
class RepeatedHourSnapshotTest : public ::testing::Test {
protected:
    // Must stay the first member. Members are initialised in the order they are declared, and the
    // toLocal() calls below need the Sydney zone to be in force already.
    test::ScopedLocalTimeZone m_zone{"Australia/Sydney"};

    // Built from UTC because a wall-clock reading of 02:30 alone cannot say which pass is meant.
    // The clocks change at 16:00 UTC, between these two instants.
    const DateTime m_firstPass = DateTime::utc(2024, 4, 6, 15, 30).toLocal();   // 02:30 +11:00
    const DateTime m_secondPass = DateTime::utc(2024, 4, 6, 16, 30).toLocal();  // 02:30 +10:00
    const DateTime m_afterwards = DateTime::utc(2024, 4, 6, 17, 5).toLocal();   // 03:05 +10:00
};

// A board saved in the repeated hour and restored offline shows every stamp at its own
// instant: the second pass is not moved an hour early.
TEST_F(RepeatedHourSnapshotTest, LocalTimesKeepTheirInstantAcrossTheChange) {
    // Confirms the set-up first: both stamps show the same wall-clock time although they lie an
    // hour apart. Without that the rest would prove nothing.
    ASSERT_EQ(DateExtension::formatTime(m_firstPass), QStringLiteral("02:30"));
    ASSERT_EQ(DateExtension::formatTime(m_secondPass), QStringLiteral("02:30"));

    // Places the second pass at each level that holds times: ticket, item, choice and group.
    OrderEntity ticket;
    ticket.edit().created = m_firstPass;
    ticket.edit().preparing = m_secondPass;
    ticket.edit().updated = m_afterwards;
    OrderItemEntity item;
    item.preparing = m_firstPass;
    item.cookingAt = m_secondPass;
    OrderItemChoiceEntity choice;
    choice.created = m_secondPass;
    item.choices = {choice};
    ticket.edit().orderItems = {item};
    OrderBistroGroupEntity group;
    group.preparing = m_secondPass;
    ticket.edit().bistroGroup = group;

    // The searched texts include the closing quote and the comma, so a stamp with an unexpected
    // offset after the milliseconds would not match.
    const QByteArray written = encode(ticket);
    // Only the second pass needs its offset; the other times are written as before.
    EXPECT_TRUE(written.contains(R"("created_at":"2024-04-07T02:30:00.000",)")) << written.toStdString();
    EXPECT_TRUE(written.contains(R"("preparing_at":"2024-04-07T02:30:00.000+10:00",)")) << written.toStdString();
    EXPECT_TRUE(written.contains(R"("updated_at":"2024-04-07T03:05:00.000",)")) << written.toStdString();

    const OrderEntity read = decode(written);
    EXPECT_EQ(read, ticket);
    // Guards the dereferences and the index below, which would be invalid on an unset value or an
    // empty list.
    ASSERT_TRUE(read->preparing && read->orderItems.size() == 1 && read->bistroGroup);
    // A stamp read with an offset has to come back as a local time, not as UTC or as a fixed
    // offset.
    EXPECT_TRUE(read->preparing->isLocal());
    // Compares the instants directly, because the two passes look the same on the clock and differ
    // by 3600000000 microseconds here.
    EXPECT_EQ(read->preparing->usSinceEpoch(), m_secondPass.usSinceEpoch());
    EXPECT_EQ(read->orderItems[0].cookingAt, m_secondPass);
    // value(0) gives a default choice when the list is empty, so a lost choice shows as a failed
    // comparison and not as an invalid access.
    EXPECT_EQ(read->orderItems[0].choices.value(0).created, m_secondPass);
    EXPECT_EQ(read->bistroGroup->preparing, m_secondPass);
}

// Files written before offsets were used keep reading as they did: a reading without a
// zone is local (the earlier instant in the repeated hour), one with an offset is local at
// that offset, one with "Z" is UTC.
TEST_F(RepeatedHourSnapshotTest, TimesWithAndWithoutAnOffsetRead) {
    // The first three texts share one wall-clock reading: without an offset it means the first
    // pass, +10:00 picks the second and +11:00 names the first outright. The text with Z is the
    // same instant as the second pass but is expected back in UTC form.
    const struct {
        const char* text;
        DateTime expected;
    } cases[] = {
        {"2024-04-07T02:30:00.000", m_firstPass},       {"2024-04-07T02:30:00.000+10:00", m_secondPass},
        {"2024-04-07T02:30:00.000+11:00", m_firstPass}, {"2024-04-06T16:30:00.000Z", m_secondPass.toUtc()},
        {"2024-04-07T03:05:00.000", m_afterwards},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Puts the time between the two halves of a one-key ticket; the raw strings supply the
        // quotes around it.
        const OrderEntity read = decode(QByteArray(R"({"preparing_at":")") + c.text + R"("})");
        EXPECT_EQ(read->preparing, c.expected);
    }
}

}  // namespace
}  // namespace kds
