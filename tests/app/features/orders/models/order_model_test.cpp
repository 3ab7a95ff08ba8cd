/*
 * Checks how server JSON becomes orders, items, choices, bistro groups, tables and users. A test
 * parses a small JSON text, hands its root to a fromMap reader and compares the resulting fields.
 * The tests separate lenient values, which fall back to a default or to none, from strict ones,
 * which throw ModelReadError and fail the whole record. They also fix which "ordinal" lists decide
 * the order of nested objects, and how values read from the server compare with plain entities.
 */
#include <gtest/gtest.h>

#include "features/orders/data/models/order_bistro_group_model.h"
#include "features/orders/data/models/order_item_choice_model.h"
#include "features/orders/data/models/order_item_model.h"
#include "features/orders/data/models/order_model.h"
#include "features/orders/data/models/ticket_table_model.h"
#include "features/orders/data/models/ticket_user_model.h"
#include "shared/data/models/model_read_error.h"
#include "support/fake_clock.h"
#include "support/printers.h"

namespace kds {
namespace {

using test::FakeClock;

// Callers keep the document in a local while they read from root(), or finish reading within the
// same full expression, since a temporary document ends there. The failing text is printed so that
// a broken table row can be found.
JsonDocument parse(const std::string& json) {
    auto document = parseJson(std::string_view(json));
    EXPECT_TRUE(document.has_value()) << json;
    return std::move(*document);
}

// A stage stamp to mark a key present.
constexpr auto kStamp = "\"2024-05-01 12:00:00\"";

// {"k1": stamp, "k2": stamp, ...} plus extra members.
std::string stamped(const std::vector<std::string>& keys, const std::string& extra = {}) {
    // With the key "cooking" the result is {"cooking": "2024-05-01 12:00:00", "id": 1}.
    std::string json = "{";
    for (const auto& key : keys)
        json += "\"" + key + "\": " + kStamp + ", ";
    // Each key leaves a trailing comma and space, so a last member must follow or the JSON would
    // be invalid. With no keys, this member also keeps the object from being empty.
    json += extra.empty() ? "\"id\": 1" : extra;
    return json + "}";
}

// The keys are the stages that are present. Their stamps are all the same, so a status can come
// only from which keys exist and not from which time is later.
struct TicketStatusCase {
    std::vector<std::string> keys;
    OrderStatus status;
};

// Stages are tried in this order: void_noticed, done, hold, ready, cooking, and process when none
// is there. A ticket with fk_void counts as voided only once it is also done: with hold it stays
// on hold, with done it becomes voided.
TEST(OrderModelTest, TicketStatusFollowsTheFirstStageThatHolds) {
    const std::vector<TicketStatusCase> cases{
        {{}, OrderStatus::process},
        {{"cooking"}, OrderStatus::cook},
        {{"cooking", "ready"}, OrderStatus::ready},
        {{"ready", "done"}, OrderStatus::done},
        {{"hold"}, OrderStatus::hold},
        {{"hold", "done"}, OrderStatus::done},
        {{"hold", "done", "void_noticed"}, OrderStatus::voidNoticed},
        {{"hold", "fk_void"}, OrderStatus::hold},
        {{"fk_void", "done"}, OrderStatus::voided},
        {{"fk_void", "void_noticed"}, OrderStatus::voidNoticed},
        {{"void_noticed"}, OrderStatus::voidNoticed},
    };
    for (const auto& c : cases) {
        const auto doc = parse(stamped(c.keys));
        EXPECT_EQ(OrderModel::fromMap(doc.root(), {})->status, c.status) << stamped(c.keys);
    }
    // A stage holding null is absent.
    const auto nulls = parse(R"({"done": null, "hold": null, "fk_void": null, "cooking": 5})");
    // The three null stages would otherwise win over cooking. The number 5 marks cooking as
    // present just as a stamp does.
    EXPECT_EQ(OrderModel::fromMap(nulls.root(), {})->status, OrderStatus::cook);
}

// Same layout as the ticket cases, but items have their own stages, with preparing as an extra
// step before cooking.
struct ItemStatusCase {
    std::vector<std::string> keys;
    OrderItemStatus status;
};

// The latest stage present wins, in the order void_noticed, done, hold, ready, cooking, preparing.
// Unlike on a ticket, fk_void alone leaves the item notdone.
TEST(OrderModelTest, ItemStatusFollowsTheFirstStageThatHolds) {
    const std::vector<ItemStatusCase> cases{
        {{}, OrderItemStatus::notdone},
        {{"fk_void"}, OrderItemStatus::notdone},
        {{"preparing"}, OrderItemStatus::preparing},
        {{"preparing", "cooking"}, OrderItemStatus::cook},
        {{"cooking", "ready"}, OrderItemStatus::ready},
        {{"ready", "hold"}, OrderItemStatus::hold},
        {{"hold", "done"}, OrderItemStatus::done},
        {{"done", "void_noticed"}, OrderItemStatus::voidNoticed},
    };
    for (const auto& c : cases) {
        const auto doc = parse(stamped(c.keys));
        // The first argument says whether the order around the item is voided; it is false here so
        // that only the item's own keys are in play.
        EXPECT_EQ(OrderItemModel::fromMap(false, doc.root()).status, c.status) << stamped(c.keys);
    }
}

// Kept apart from the ticket cases because a group orders its stages differently.
struct GroupStatusCase {
    std::vector<std::string> keys;
    OrderBistroGroupStatus status;
};

// A void notice wins over hold only when the group is also done: hold with void_noticed stays
// hold, and adding done gives voidNoticed. On a ticket the notice wins even when it stands alone.
TEST(OrderModelTest, BistroGroupStatusPutsHoldBeforeTheVoidNotice) {
    const std::vector<GroupStatusCase> cases{
        {{}, OrderBistroGroupStatus::process},
        {{"cooking"}, OrderBistroGroupStatus::cook},
        {{"cooking", "ready"}, OrderBistroGroupStatus::ready},
        {{"ready", "done"}, OrderBistroGroupStatus::done},
        {{"hold", "void_noticed"}, OrderBistroGroupStatus::hold},
        {{"hold", "done"}, OrderBistroGroupStatus::done},
        {{"hold", "done", "void_noticed"}, OrderBistroGroupStatus::voidNoticed},
    };
    for (const auto& c : cases) {
        const auto doc = parse(stamped(c.keys));
        EXPECT_EQ(OrderBistroGroupModel::fromMap(doc.root()).status, c.status) << stamped(c.keys);
    }
}

TEST(OrderModelTest, ServiceNameGivesTheOrderType) {
    const std::vector<std::pair<std::string, OrderType>> cases{
        {R"({"Service": {"name": "  DINE IN "}})", OrderType::dinein},
        {R"({"Service": {"name": "TAKE AWAY"}})", OrderType::takeaway},
        {R"({"Service": {"name": "ONLINE ORDER - DINE IN"}})", OrderType::dineinOnline},
        {R"({"Service": {"name": "KIOSK - TAKE AWAY"}})", OrderType::kioskTakeAway},
        {R"({"Service": {"name": "GENERAL"}})", OrderType::general},
        {R"({"Service": {"name": "Dine In"}})", OrderType::delivery},
        {R"({"Service": {"name": "BRUNCH"}})", OrderType::delivery},
        {R"({"Service": {"name": null}})", OrderType::delivery},
        {R"({"Service": "DINE IN"})", OrderType::delivery},
        {R"({})", OrderType::delivery},
        // Every blank QString::trimmed takes off, in ASCII and beyond, and bytes it keeps.
        {R"({"Service": {"name": "\t\n\u000b\f\rDINE IN\r\f\u000b\n\t"}})", OrderType::dinein},
        {R"({"Service": {"name": "\u00a0TAKE AWAY\u2003"}})", OrderType::takeaway},
        {R"({"Service": {"name": "\u001fDINE IN"}})", OrderType::delivery},
        {R"({"Service": {"name": "DINE IN\u0000"}})", OrderType::delivery},
        {R"({"Service": {"name": "DINE IN\u00e9"}})", OrderType::delivery},
        {R"({"Service": {"name": ""}})", OrderType::delivery},
        {R"({"Service": {"name": "   "}})", OrderType::delivery},
        {R"({"Service": {"name": 5}})", OrderType::delivery},
        {R"({"Service": {"name": null, "name": "DINE IN"}})", OrderType::delivery},
        {R"({"Service": {"name": "GENERAL", "name": "DINE IN"}})", OrderType::general},
        {R"({"Service": {"nam\u0065": "DINE IN"}})", OrderType::dinein},
    };
    for (const auto& [json, type] : cases) {
        const auto doc = parse(json);
        EXPECT_EQ(OrderModel::fromMap(doc.root(), {})->type, type) << json;
    }
}

// The daily number and barcode must be text or null, so the number 17 throws instead of becoming
// "17". A time count more than 8640000000000000 milliseconds from the epoch throws too, also when
// written as text, and so does a root that is not an object.
TEST(OrderModelTest, StrictTicketValuesFailTheTicket) {
    for (const std::string json : {
             R"({"id": 1, "daily_number": 17})",
             R"({"id": 1, "barcode": 1234})",
             R"({"id": 1, "barcode": ["A"]})",
             R"({"id": 1, "done": 8640000000000001})",
             R"({"id": 1, "pickup_at": "-9000000000000000"})",
             R"([1, 2])",
         }) {
        const auto doc = parse(json);
        EXPECT_THROW((void)OrderModel::fromMap(doc.root(), {}), ModelReadError) << json;
    }
    // These are the accepted counterparts: a text passes unchanged, and a null barcode becomes an
    // empty string instead of throwing.
    const auto texts = parse(R"({"daily_number": "17", "barcode": null})");
    const auto order = OrderModel::fromMap(texts.root(), {});
    EXPECT_EQ(order->dailyNumber, QStringLiteral("17"));
    EXPECT_EQ(order->barcode, QString());
}

// A date text without a zone is local time, and one ending in Z is UTC. A count of milliseconds
// may be a number or a text, except for preparing, where a count gives no time.
TEST(OrderModelTest, TicketTimesKeepTheirOwnForms) {
    const auto doc = parse(R"({
        "created": "2024-05-01 12:00:00", "updated": "2024-05-01T02:05:00Z",
        "preparing": 1714566600000, "cooking": "1714566600000", "eta": "18:30", "closed_at": 1714566600000
    })");
    const auto order = OrderModel::fromMap(doc.root(), {});
    EXPECT_EQ(order->created, DateTime::local(2024, 5, 1, 12));
    EXPECT_EQ(order->updated, DateTime::utc(2024, 5, 1, 2, 5));
    EXPECT_EQ(order->preparing, std::nullopt) << "a ticket's preparing is a date text only";
    EXPECT_EQ(order->cooking, DateTime::fromMsSinceEpoch(1714566600000, DateTime::Spec::Local));
    // closed_at holds the same count as cooking, once as a number and once as text, so the two
    // must give the same moment.
    EXPECT_EQ(order->pickUpClosedAt, order->cooking);
    // A time of day has no date, so it is placed on the first day of year 0.
    EXPECT_EQ(order->eta, DateTime::local(0, 1, 1, 18, 30));
}

// One item carries numbers as text, texts as numbers and HTML entities together, to show that the
// reader goes by the value and not by its JSON type.
TEST(OrderModelTest, ItemReaderTable) {
    const auto doc = parse(R"({
        "id": "41", "qty": "2", "course": 3, "menu_name": "Mac &amp; Cheese", "note": "no &quot;salt&quot;",
        "information": null, "fk_void": 9, "menu_package": "0", "fk_printer_group": 4, "fk_category_kds": "8",
        "fk_category_kds_many": [8, "8", "9"], "fk_category_many": "2", "fk_category": 2,
        "estimated_cook_time": "6", "ordinal": "1.5", "menu_weightable": "1", "menu_per_weight": "0.25",
        "menu_weight_unit": "kg", "weight": 1.5,
        "TicketItemChoice_": {"ordinal": ["c2", "c1"], "c1": {"id": 1, "choice_name": "Extra"},
                              "c2": {"id": 2, "choice_name": "No onion"}},
        "Package_": []
    })");
    // The true becomes isOrderVoided and the 40 becomes parentId; neither is read from the JSON.
    const auto item = OrderItemModel::fromMap(true, doc.root(), 40);
    EXPECT_EQ(item.id, 41);
    EXPECT_EQ(item.quantity, 2);
    EXPECT_EQ(item.course, 3);
    EXPECT_EQ(item.menuName, QStringLiteral("Mac & Cheese"));
    EXPECT_EQ(item.note, QStringLiteral("no \"salt\""));
    EXPECT_EQ(item.information, std::nullopt);
    EXPECT_TRUE(item.isVoid);
    EXPECT_TRUE(item.isOrderVoided);
    EXPECT_EQ(item.fkPrinterGroup, QStringLiteral("4"));
    // Ids are compared as text, so 8 and "8" are one entry and the first position is kept.
    EXPECT_EQ(item.fkCategoryKdsMany, (QList<QString>{"8", "9"}));
    // A single value that is not a list becomes a list of one.
    EXPECT_EQ(item.fkCategoryMany, (QList<QString>{"2"}));
    EXPECT_EQ(item.selectedFkCategoryId, QStringLiteral("2"));
    EXPECT_EQ(item.parentId, 40);
    EXPECT_EQ(item.estimatedCookTime, 6);
    // "1.5" is not a whole number, so the field stays empty; it is not cut down to 1.
    EXPECT_EQ(item.ordinal, std::nullopt);
    EXPECT_TRUE(item.menuWeightable);
    EXPECT_EQ(item.menuPerWeight, 0.25);
    EXPECT_EQ(item.weight, 1.5);
    EXPECT_EQ(item.package, std::nullopt) << "a Package_ that is not an object gives none";
    ASSERT_EQ(item.choices.size(), 2);
    EXPECT_EQ(item.choices[0].id, 1) << "choices keep the object's order, not its ordinal list";
    EXPECT_EQ(item.kind, ValueKind::model);
    EXPECT_EQ(item.choices[0].kind, ValueKind::model);

    // The text "1" makes an item weightable but the number 1.0 does not. An array in place of the
    // choices object gives no choices and does not throw.
    const auto plain = parse(R"({"menu_weightable": 1.0, "TicketItemChoice_": []})");
    const auto other = OrderItemModel::fromMap(false, plain.root());
    EXPECT_FALSE(other.menuWeightable);
    EXPECT_TRUE(other.choices.isEmpty());
    // An absent menu name becomes an empty string, while an absent parent stays nullopt.
    EXPECT_EQ(other.menuName, QString());
    EXPECT_EQ(other.parentId, std::nullopt);
}

// Once a container is an object, its members must be objects as well, at any depth shown here: a
// good c1 does not rescue the item from a bad c2. Compare an empty array in place of the whole
// Package_ or TicketItemChoice_, which just gives nothing.
TEST(OrderModelTest, StrictItemValuesFailTheItem) {
    for (const std::string json : {
             R"({"id": 1, "TicketItemChoice_": {"c1": 5}})",
             R"({"id": 1, "TicketItemChoice_": {"c1": {"id": 1}, "c2": "x"}})",
             R"({"id": 1, "cooking": 9223372036854775807})",
             R"({"id": 1, "Package_": {"p": {"name": "Main", "TicketItemPackageOption_": [1]}}})",
             R"({"id": 1, "Package_": {"p": {"TicketItemPackageOption_": {"o": {"TicketItemChoice_": {"c": 1}}}}}})",
             R"("item")",
         }) {
        const auto doc = parse(json);
        EXPECT_THROW((void)OrderItemModel::fromMap(false, doc.root()), ModelReadError) << json;
    }
}

// An item's choices are made together, one for each member beside the "ordinal" list, and
// read into in turn; whatever the map holds, they must be the choices its members read as one
// by one, in the members' order.
TEST(OrderModelTest, ChoicesAreTheirMembersReadOneByOne) {
    // Choices without a created time take it from the clock, so both readings must share one that
    // stands still, or equal choices would differ.
    const FakeClock clock(DateTime::utc(2024, 5, 1, 9));
    for (const std::string choices : {
             R"({})",
             R"({"ordinal": []})",
             R"({"ordinal": ["c1"], "c1": {"id": 1, "choice_name": "Extra"}})",
             R"({"c1": {"id": 1}, "c2": {"id": 2, "created": "2024-05-01 09:10:00"}})",
             R"({"c1": {"id": 1}})",
             R"({"ordinal": ["c2"], "c1": {"id": 1}, "ordinal": ["c1"], "c2": {"id": 2}})",
             R"({"ordinal": 1, "ordinal": 2, "ordinal": 3})",
             R"({"c1": {"id": 1}, "ordinal": null, "c1": {"id": 1, "note": "again"}, "c3": {}})",
             R"({"c1": {"id": null, "choice_name": "Café &amp; crème", "qty": "2"}, "ordinal": ["c1"]})",
             R"({"a": {}, "b": {}, "c": {}, "d": {}, "e": {}, "f": {}, "g": {}, "h": {}, "i": {"id": 9}})",
         }) {
        // The choices text is placed inside an item, so the item reader and the loop below work on
        // the same members.
        const auto doc = parse(R"({"id": 1, "TicketItemChoice_": )" + choices + "}");
        QList<OrderItemChoiceEntity> expected;
        const JsonValue map = *jsonField(doc.root(), "TicketItemChoice_");
        const auto members = asObject(map);
        for (const auto [key, choice] : *members) {
            // Only the key "ordinal" is left out, and it is left out as often as it occurs, so
            // three of them give an empty list. A repeated "c1" is kept twice: the row with c1,
            // ordinal, c1 and c3 gives three choices.
            if (key != "ordinal")
                expected.append(OrderItemChoiceModel::fromMap(choice, clock));
        }
        // nullopt stands for no parent item and is passed only to reach the clock parameter behind
        // it.
        EXPECT_EQ(OrderItemModel::fromMap(false, doc.root(), std::nullopt, clock).choices, expected) << choices;
    }
}

// Here the "ordinal" list rules, unlike for choices: courses come out as b then a, "missing" is
// skipped because it names no member, and c is dropped because it is not listed. The options
// inside a course follow their own list in the same way.
TEST(OrderModelTest, PackageCoursesFollowTheirOrdinalsAndNameTheirParent) {
    const auto doc = parse(R"({"id": 10, "menu_name": "Set", "menu_package": 2, "Package_": {
        "ordinal": ["b", "a", "missing"],
        "a": {"name": "Main", "course_number": "2", "TicketItemPackageOption_": {
            "ordinal": ["o2", "o1"], "o1": {"id": 12, "menu_name": "Steak"}, "o2": {"id": 13, "menu_name": "Fish"}}},
        "b": {"name": "Entree", "course_number": 1},
        "c": {"name": "Not in the ordinal list"}
    }})");
    const auto item = OrderItemModel::fromMap(true, doc.root());
    ASSERT_TRUE(item.package);
    // Asserted and not just expected, because the lines below index into the list and would run
    // past its end.
    ASSERT_EQ(item.package->courses.size(), 2);
    EXPECT_EQ(item.package->courses[0].name, QStringLiteral("Entree"));
    // A course without options is still kept, with no items.
    EXPECT_TRUE(item.package->courses[0].items.isEmpty());
    const auto& main = item.package->courses[1];
    EXPECT_EQ(main.courseNumber, 2);
    ASSERT_EQ(main.items.size(), 2);
    // "o2" is listed first, so Fish comes before Steak although Steak is written first.
    EXPECT_EQ(main.items[0].menuName, QStringLiteral("Fish"));
    // The parent id comes from the enclosing item, whose id is 10; the option itself does not name
    // it.
    EXPECT_EQ(main.items[0].parentId, 10);
    // The voided flag given for the outer item is handed down to the items of its package.
    EXPECT_TRUE(main.items[0].isOrderVoided);
    EXPECT_EQ(main.kind, ValueKind::model);
    EXPECT_EQ(item.package->kind, ValueKind::model);
}

TEST(OrderModelTest, ChoiceWithoutCreatedTakesTheClocksNow) {
    // Not const, unlike the clock in the test above, because it is moved forward below.
    FakeClock clock(DateTime::utc(2024, 5, 1, 9));
    const auto doc = parse(R"({"id": "3", "fk_choice": "7", "choice_group_name": "Sides &amp; Sauces",
        "choice_name": "Chips", "choice_print_name": "CHIPS", "choice_gst": "0.1", "choice_price": 4.5,
        "choice_open": "1", "choice_default_qty": 1, "qty": "2", "total": "9", "gst": 0.9,
        "created": "not a date", "updated": "2024-05-01 09:10:00"})");
    const auto first = OrderItemChoiceModel::fromMap(doc.root(), clock);
    EXPECT_EQ(first.id, 3);
    EXPECT_EQ(first.fkChoice, 7);
    // The record has no choice group id, and a missing id stays empty where other fields would
    // fall back to a default.
    EXPECT_EQ(first.fkChoiceGroup, std::nullopt);
    EXPECT_EQ(first.choiceGroupName, QStringLiteral("Sides & Sauces"));
    EXPECT_EQ(first.choiceGst, 0.1);
    EXPECT_EQ(first.choiceOpen, 1);
    EXPECT_EQ(first.choiceDefaultQty, 1);
    EXPECT_EQ(first.qty, 2);
    EXPECT_EQ(first.total, 9.0);
    // The text "not a date" counts as no created time, so the clock's 9:00 UTC is used, converted
    // to local time.
    EXPECT_EQ(first.created, DateTime::utc(2024, 5, 1, 9).toLocal());
    EXPECT_EQ(first.updated, DateTime::local(2024, 5, 1, 9, 10));

    // One second is enough: the record is unchanged, so only the created time taken from the clock
    // can make the two readings differ.
    clock.advance(1000);
    EXPECT_NE(OrderItemChoiceModel::fromMap(doc.root(), clock), first) << "read at another moment";
}

// An empty object gives no user and no bistro group, but it does give a customer. A list in place
// of a user also gives none instead of failing the ticket.
TEST(OrderModelTest, UsersTablesAndGroupsAroundTheTicket) {
    const auto doc = parse(R"({
        "UserAlias": {}, "User": {"id": "5", "name": "Sam &amp; Co", "username": "sam", "active": "0"},
        "UserUpdate": [1], "BistroGroup": {}, "Customer": {},
        "Table": {"id": 4, "name": "TABLE STICK 12", "area_name": "Patio"},
        "TicketTable_": {"ordinal": [2, "9", 1], "1": {"id": 1, "name": "T1"}, "2": {"id": "2", "name": "T2",
                         "fk_area": 3, "area_name": "Bar"}, "3": {"id": 3, "name": "T3"}}
    })");
    const auto order = OrderModel::fromMap(doc.root(), {});
    EXPECT_EQ(order->userAlias, std::nullopt);
    ASSERT_TRUE(order->user);
    EXPECT_EQ(order->user->name, QStringLiteral("Sam & Co"));
    EXPECT_FALSE(order->user->isActive);
    EXPECT_EQ(order->user->kind, ValueKind::model);
    EXPECT_EQ(order->userUpdate, std::nullopt);
    EXPECT_EQ(order->bistroGroup, std::nullopt) << "an empty group object gives none";
    ASSERT_TRUE(order->customer) << "an empty customer object still gives a customer";
    EXPECT_EQ(order->customer->kind, ValueKind::model);
    ASSERT_TRUE(order->table);
    EXPECT_EQ(order->table->name, QStringLiteral("TABLE STICK 12"));
    // The ids in "ordinal" are matched to keys by their text, so the number 2 finds "2". "9" has
    // no member and T3 is not listed, which leaves T2 and T1 in that order.
    ASSERT_EQ(order->ticketTables.size(), 2);
    // The expected entity is wrapped in the model type because values read from the server do not
    // equal plain entities.
    EXPECT_EQ(order->ticketTables[0], TicketTableModel(TicketTableEntity{
                                          .id = 2, .name = "T2", .fkArea = 3, .areaName = QStringLiteral("Bar")}));
    EXPECT_EQ(order->ticketTables[1].name, QStringLiteral("T1"));

    // "ordinal" is not a list here, so the members are taken in the order they are written, B
    // before A. Members that are not objects, the "x" and the 1, are skipped.
    const auto noOrdinal = parse(R"({"ordinal": "x", "b": {"name": "B"}, "a": {"name": "A"}, "c": 1})");
    const auto tables = TicketTableModel::listFromMap(noOrdinal.root());
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0].name, QStringLiteral("B"));
    // A root that is not an object gives an empty list and does not throw.
    EXPECT_TRUE(TicketTableModel::listFromMap(parse("[]").root()).isEmpty());

    // A null in "ordinal" names the key "null", as in the ticket and item maps.
    const auto nullId = parse(R"({"ordinal": [null, "a"], "a": {"name": "A"}, "null": {"name": "N"}})");
    const auto named = TicketTableModel::listFromMap(nullId.root());
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named[0].name, QStringLiteral("N"));
    EXPECT_EQ(named[1].name, QStringLiteral("A"));
}

// Only the text form decides: 0 and "0" both read as "0", while false reads as "false" and so
// leaves the user active. A missing or null value also means active.
TEST(OrderModelTest, UserIsInactiveOnlyForTheTextFormZero) {
    const std::vector<std::pair<std::string, bool>> cases{
        {R"({"active": 0})", false},
        {R"({"active": "0"})", false},
        {R"({"active": 1})", true},
        {R"({"active": true})", true},
        {R"({"active": false})", true},
        {R"({"active": "no"})", true},
        {R"({"active": null, "id": 1})", true},
        {R"({"id": 1})", true},
    };
    for (const auto& [json, active] : cases) {
        const auto doc = parse(json);
        const auto user = TicketUserModel::fromMapOrNull(doc.root());
        // Stops before the pointer access below, which needs a user to be there.
        ASSERT_TRUE(user) << json;
        EXPECT_EQ(user->isActive, active) << json;
    }
    EXPECT_EQ(TicketUserModel::fromMapOrNull(parse("\"sam\"").root()), std::nullopt);
}

// The kind of a value, model or entity, takes part in equality, and for bistro groups it also
// decides whether the status is compared.
TEST(OrderModelTest, ServerReadValuesNeverEqualPlainEntities) {
    const auto doc = parse(R"({"id": 3, "fk_branch": 1, "person": "4", "hold": "2024-05-01 12:00:00"})");
    const auto held = OrderBistroGroupModel::fromMap(doc.root());
    // A missing code becomes the four-letter text "null", not an empty string, so a check for
    // emptiness would not find it.
    EXPECT_EQ(held.code, QStringLiteral("null"));
    EXPECT_EQ(held.person, 4);
    EXPECT_EQ(held.done, std::nullopt);

    OrderBistroGroupModel cooking = held;
    cooking.status = OrderBistroGroupStatus::cook;
    EXPECT_EQ(held, cooking) << "server-read groups compare without their status";
    // The hash must leave the status out as well, or two equal groups could land in different
    // places of a hash set.
    EXPECT_EQ(qHash(held), qHash(cooking));

    // withStatus gives back a plain entity. Its status is unchanged, so the inequality below comes
    // from the kind alone.
    const OrderBistroGroupEntity plain = held.withStatus(std::nullopt, held.status);
    EXPECT_NE(plain, OrderBistroGroupEntity(held));
    EXPECT_NE(plain, plain.withStatus(std::nullopt, OrderBistroGroupStatus::cook)) << "plain groups compare status";

    // The parsed document is a temporary that is gone after this statement, so the ticket has to
    // hold its own values.
    const auto ticket = OrderModel::fromMap(parse(R"({"id": 1})").root(), {});
    OrderEntity sameFields = ticket;
    sameFields.edit().kind = ValueKind::entity;
    EXPECT_NE(OrderEntity(ticket), sameFields);
    // Building a model from the entity sets the kind back, which makes the two equal again.
    EXPECT_EQ(OrderModel(sameFields), ticket);
}

}  // namespace
}  // namespace kds
