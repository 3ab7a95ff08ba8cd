// The ticket fixture builder, checked through the real mapper: what it writes must read back
// as the tickets it describes, in every form it can write them, and its broken variants must
// fail exactly where the readers say they fail. Tests and benchmarks that use the builder
// rely on both.

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "core/json/json.h"
#include "core/time/date_time.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "support/fake_clock.h"
#include "support/printers.h"
#include "support/ticket_json_builder.h"

namespace kds::test {
namespace {

// Turns ticket descriptions into JSON with TicketJsonBuilder, reads the JSON back with the real
// OrderMapper and compares the result with the descriptions or with another reading. The mapper's
// orders and its skip reports are gathered together, so a test can check both what was read and
// what was reported as left out. Intact tickets go through the plain form, the optional forms and
// the three envelopes. Broken ones are placed between intact neighbours, which shows how far a
// fault spreads on the fetch road and on the action road.
struct Decoded {
    QList<OrderModel> orders;
    QList<QString> reasons;
    QList<TicketSkipReport> reports;
};

// The report callback holds a reference to out, so out must outlive the returned mapper; callers
// declare it first. The clock stands at 1 January 2030 UTC, which keeps the results independent of
// the day the tests run.
OrderMapper mapperInto(Decoded& out) {
    auto clock = std::make_shared<FakeClock>(DateTime::utc(2030, 1, 1));
    return OrderMapper(
        [&out](const TicketSkipReport& r) {
            // Both lists grow together, so reasons[i] belongs to reports[i]. The separate list of
            // reasons lets a test compare the whole sequence in one step.
            out.reports.append(r);
            out.reasons.append(r.reason);
        },
        clock);
}

// Returns a value, so it can't use ASSERT. On a parse error it records a failure and hands back an
// empty object, and the caller carries on with a valid document.
JsonDocument parsed(const QByteArray& json) {
    auto doc = parseJson(QByteArrayView(json));
    if (!doc) {
        ADD_FAILURE() << "builder wrote invalid JSON: " << doc.error().message.toStdString();
        return std::move(parseJson(std::string_view("{}"))).value();
    }
    return std::move(*doc);
}

Decoded decodeMap(const QByteArray& ticketMap) {
    Decoded out;
    const JsonDocument doc = parsed(ticketMap);
    out.orders = mapperInto(out).parseOrders(doc.root());
    return out;
}

// The expected times are given the local time spec before they are compared with the mapper's
// values. An absent stamp stays absent, so "not set" is checked too, and a stamp of 0 would still
// count as set.
std::optional<DateTime> localMs(const std::optional<qint64>& ms) {
    if (!ms)
        return std::nullopt;
    return DateTime::fromMsSinceEpoch(*ms, DateTime::Spec::Local);
}

// The specs hold category ids as numbers and the mapper gives them as text, so 12 is expected as
// "12", in the same order.
QList<QString> idTexts(const QList<qint64>& ids) {
    QList<QString> out;
    for (qint64 id : ids)
        out.append(QString::number(id));
    return out;
}

// The fields a spec sets, against what the mapper read. Not every field: enough that a
// builder writing a key under a wrong name or in a wrong form shows up.
void expectItemMatches(const ItemSpec& spec, const OrderItemEntity& item, std::optional<qint64> parent) {
    // Traces pile up through the recursion, so a failure deep in a package names each item on the
    // way down to it.
    SCOPED_TRACE("item " + std::to_string(spec.id));
    EXPECT_EQ(item.id, spec.id);
    EXPECT_EQ(item.quantity, spec.qty);
    EXPECT_EQ(item.menuName, spec.menuName);
    EXPECT_EQ(item.note, spec.note);
    EXPECT_EQ(item.information, spec.information);
    EXPECT_EQ(item.course, spec.course);
    EXPECT_EQ(item.menuPackage, spec.menuPackage);
    // A spec has no void flag of its own: having an fkVoid is what makes the item void.
    EXPECT_EQ(item.isVoid, spec.fkVoid.has_value());
    EXPECT_EQ(item.doneAt, localMs(spec.stamps.done));
    EXPECT_EQ(item.cookingAt, localMs(spec.stamps.cooking));
    EXPECT_EQ(item.readyAt, localMs(spec.stamps.ready));
    EXPECT_EQ(item.holdAt, localMs(spec.stamps.hold));
    EXPECT_EQ(item.preparing, localMs(spec.stamps.preparing));
    EXPECT_EQ(item.voidNoticedAt, localMs(spec.stamps.voidNoticed));
    EXPECT_EQ(item.fkCategoryKdsMany, idTexts(spec.fkCategoryKdsMany));
    EXPECT_EQ(item.fkCategoryMany, idTexts(spec.fkCategoryMany));
    EXPECT_EQ(item.selectedFkCategoryId,
              spec.fkCategory ? std::optional(QString::number(*spec.fkCategory)) : std::nullopt);
    EXPECT_EQ(item.ordinal, spec.ordinal);
    EXPECT_EQ(item.estimatedCookTime, spec.estimatedCookTime);
    EXPECT_EQ(item.menuWeightable, spec.menuWeightable);
    EXPECT_EQ(item.weight, spec.weight);
    EXPECT_EQ(item.parentId, parent);
    // A fatal check, because the loop below indexes both lists by the same position. It leaves
    // only this call; the caller goes on to its next item.
    ASSERT_EQ(item.choices.size(), spec.choices.size());
    for (qsizetype c = 0; c < spec.choices.size(); ++c) {
        EXPECT_EQ(item.choices[c].id, spec.choices[c].id);
        EXPECT_EQ(item.choices[c].choiceName, spec.choices[c].name);
        EXPECT_EQ(item.choices[c].choiceGroupName, spec.choices[c].groupName);
        EXPECT_EQ(item.choices[c].choicePrintName, spec.choices[c].printName);
        EXPECT_EQ(item.choices[c].choicePrice, spec.choices[c].price);
        EXPECT_EQ(item.choices[c].note, spec.choices[c].note);
        EXPECT_EQ(item.choices[c].created, *localMs(spec.choices[c].createdMs));
        EXPECT_EQ(item.choices[c].updated, localMs(spec.choices[c].updatedMs));
    }
    // A package is expected exactly when the spec lists courses, so an item without courses must
    // read back with no package rather than an empty one.
    ASSERT_EQ(item.package.has_value(), !spec.courses.empty());
    if (!item.package)
        return;
    ASSERT_EQ(item.package->courses.size(), qsizetype(spec.courses.size()));
    for (size_t c = 0; c < spec.courses.size(); ++c) {
        const auto& course = item.package->courses[qsizetype(c)];
        EXPECT_EQ(course.name, spec.courses[c].name);
        EXPECT_EQ(course.courseNumber, spec.courses[c].courseNumber);
        ASSERT_EQ(course.items.size(), qsizetype(spec.courses[c].items.size()));
        // Package lines are checked by the same function, with this item's id as the expected
        // parent. A package inside a package therefore expects the id of the inner package item,
        // not that of the outermost one.
        for (size_t k = 0; k < spec.courses[c].items.size(); ++k)
            expectItemMatches(spec.courses[c].items[k], course.items[qsizetype(k)], spec.id);
    }
}

// Compares one ticket field by field and hands its lines to expectItemMatches. Presence is
// asserted before an optional part is opened, so a missing part ends this ticket's check instead
// of reading an empty optional.
void expectTicketMatches(const TicketSpec& spec, const OrderEntity& order) {
    SCOPED_TRACE("ticket " + std::to_string(spec.id));
    EXPECT_EQ(order->id, spec.id);
    EXPECT_EQ(order->fkTable, spec.fkTable);
    EXPECT_EQ(order->fkCustomer, spec.fkCustomer);
    EXPECT_EQ(order->note, spec.note);
    EXPECT_EQ(order->barcode, spec.barcode);
    EXPECT_EQ(order->dailyNumber, spec.dailyNumber);
    EXPECT_EQ(order->created, localMs(spec.createdMs));
    EXPECT_EQ(order->updated, localMs(spec.updatedMs));
    EXPECT_EQ(order->preparing, localMs(spec.preparingMs));
    EXPECT_EQ(order->done, localMs(spec.done));
    EXPECT_EQ(order->cooking, localMs(spec.cooking));
    EXPECT_EQ(order->ready, localMs(spec.ready));
    EXPECT_EQ(order->hold, localMs(spec.hold));
    EXPECT_EQ(order->voidNoticed, localMs(spec.voidNoticed));
    EXPECT_EQ(order->pickUpPreparingAt, localMs(spec.preparingAt));
    EXPECT_EQ(order->pickUpReadyAt, localMs(spec.readyAt));
    EXPECT_EQ(order->pickUpClosedAt, localMs(spec.closedAt));
    EXPECT_EQ(order->pickupAt, localMs(spec.pickupAt));
    EXPECT_EQ(order->eta.has_value(), spec.eta.has_value());
    // The spec keeps the eta as text, so the parsed time is written back with two digits for each
    // part: hour 9 and minute 5 give "09:05". The presence check above has already failed if only
    // one side has an eta.
    if (order->eta && spec.eta) {
        EXPECT_EQ(QStringLiteral("%1:%2")
                      .arg(order->eta->hour(), 2, 10, QLatin1Char('0'))
                      .arg(order->eta->minute(), 2, 10, QLatin1Char('0')),
                  *spec.eta);
    }
    EXPECT_EQ(order->fkBistroGroup, spec.fkBistroGroup);
    ASSERT_EQ(order->bistroGroup.has_value(), spec.bistroGroup.has_value());
    if (spec.bistroGroup) {
        EXPECT_EQ(order->bistroGroup->id, spec.bistroGroup->id);
        // A group without a code is expected to read back as the literal text "null", not as an
        // empty or absent value.
        EXPECT_EQ(order->bistroGroup->code, spec.bistroGroup->code.value_or(QStringLiteral("null")));
        EXPECT_EQ(order->bistroGroup->person, spec.bistroGroup->person);
        EXPECT_EQ(order->bistroGroup->created, localMs(spec.bistroGroup->createdMs));
    }
    EXPECT_EQ(order->guest, spec.guest);
    ASSERT_EQ(order->customer.has_value(), spec.customer.has_value());
    if (spec.customer) {
        EXPECT_EQ(order->customer->id, QString::number(spec.customer->id));
        EXPECT_EQ(order->customer->lastName, spec.customer->lastName);
    }
    ASSERT_EQ(order->table.has_value(), spec.table.has_value());
    if (spec.table) {
        EXPECT_EQ(order->table->id, QString::number(spec.table->id));
        EXPECT_EQ(order->table->name, spec.table->name);
    }
    EXPECT_EQ(order->statusTicket, spec.status);
    ASSERT_EQ(order->ticketTables.size(), spec.ticketTables.size());
    for (qsizetype k = 0; k < spec.ticketTables.size(); ++k) {
        EXPECT_EQ(order->ticketTables[k].id, spec.ticketTables[k].id);
        EXPECT_EQ(order->ticketTables[k].name, spec.ticketTables[k].name);
        EXPECT_EQ(order->ticketTables[k].areaName, spec.ticketTables[k].areaName);
    }
    // The ASSERT inside returns from the lambda only, so a mismatch in one of the three users
    // doesn't keep the other two from being checked.
    const auto expectUser = [](const std::optional<UserSpec>& u, const std::optional<TicketUserEntity>& got) {
        ASSERT_EQ(got.has_value(), u.has_value());
        if (!u)
            return;
        EXPECT_EQ(got->id, u->id);
        EXPECT_EQ(got->name, u->name);
        EXPECT_EQ(got->isActive, u->active);
    };
    expectUser(spec.user, order->user);
    expectUser(spec.userAlias, order->userAlias);
    expectUser(spec.userUpdate, order->userUpdate);
    EXPECT_EQ(order->deviceLabel, spec.deviceLabel);
    ASSERT_EQ(order->orderItems.size(), spec.items.size());
    // Lines directly on the ticket belong to no package, so no parent is expected for them.
    for (qsizetype k = 0; k < spec.items.size(); ++k)
        expectItemMatches(spec.items[k], order->orderItems[k], std::nullopt);
}

// The sample ticket and a generated spread, enough to cover every stage and part.
QList<TicketSpec> fixtureTickets() {
    // The sample has to come first, since the plain-form test reads its particular points from
    // orders.first(). With the 60 generated tickets the list holds 61.
    QList<TicketSpec> tickets{sampleTicket(1)};
    tickets.append(generateTickets(60, 11));
    return tickets;
}

// Compares whole tickets first and goes into the items only where two differ, so that the output
// names the item. Nested ASSERTs don't stop the calling test.
void expectSameTickets(const QList<OrderModel>& got, const QList<OrderModel>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype t = 0; t < want.size(); ++t) {
        if (got[t] == want[t])
            continue;
        ADD_FAILURE() << "ticket " << want[t]->id.value_or(-1) << " reads differently";
        // The item counts may be what differs, so the loop stops at the shorter list. A difference
        // outside the items shows only as the ticket failure above.
        for (qsizetype i = 0; i < std::min(got[t]->orderItems.size(), want[t]->orderItems.size()); ++i)
            EXPECT_TRUE(got[t]->orderItems[i] == want[t]->orderItems[i])
                << "item " << want[t]->orderItems[i].id.value_or(-1);
    }
}

TEST(TicketJsonBuilder, PlainFormReadsBackAsTheSpecs) {
    const QList<TicketSpec> tickets = fixtureTickets();
    const Decoded decoded = decodeMap(TicketJsonBuilder().ticketMap(tickets));

    // An empty list of reasons proves that nothing was skipped; the text after it names the
    // reasons if something was.
    EXPECT_TRUE(decoded.reasons.isEmpty()) << decoded.reasons.join(u',').toStdString();
    ASSERT_EQ(decoded.orders.size(), tickets.size());
    for (qsizetype t = 0; t < tickets.size(); ++t)
        expectTicketMatches(tickets[t], decoded.orders[t]);

    // The sample's own points: choices in their listed order (not by id), courses in theirs,
    // the nested package's lines under their own package item, a status from the stamps.
    const OrderModel& sample = decoded.orders.first();
    EXPECT_EQ(sample->status, OrderStatus::ready);
    EXPECT_EQ(sample->type, OrderType::dinein);
    EXPECT_EQ(sample->note, QStringLiteral("Birthday – bring the cake & candles"));
    EXPECT_EQ(sample->orderItems[0].choices[0].choiceName, QStringLiteral("Medium rare"));
    EXPECT_EQ(sample->orderItems[1].status, OrderItemStatus::hold);
    const auto& banquet = sample->orderItems[2];
    EXPECT_EQ(banquet.package->courses[0].name, QStringLiteral("Main"));
    const auto& grill = banquet.package->courses[0].items[0];
    // The grill line is itself a package. Its parent is the banquet, while its own line below must
    // point to the grill.
    EXPECT_EQ(grill.parentId, banquet.id);
    ASSERT_TRUE(grill.package.has_value());
    EXPECT_EQ(grill.package->courses[0].items[0].parentId, grill.id);
    EXPECT_EQ(grill.package->courses[0].items[0].status, OrderItemStatus::done);
    EXPECT_EQ(sample->userUpdate->isActive, false);
}

// One named set of writer options, compared with the default form. The name also becomes the last
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct Knob {
    const char* name;
    TicketJsonOptions options;
};

// Found by GoogleTest through the argument type; without it a failing parameter would be printed
// as raw bytes.
void PrintTo(const Knob& knob, std::ostream* out) {
    *out << knob.name;
}

class TicketJsonBuilderKnobs : public testing::TestWithParam<Knob> {};

TEST_P(TicketJsonBuilderKnobs, GiveTheSameTicketsAsThePlainForm) {
    const QList<TicketSpec> tickets = fixtureTickets();
    const QByteArray plain = TicketJsonBuilder().ticketMap(tickets);
    const QByteArray varied = TicketJsonBuilder(GetParam().options).ticketMap(tickets);
    // Guards against an option that has no effect: the comparison below would then pass without
    // testing anything.
    ASSERT_NE(varied, plain) << "the option changed nothing";

    // The plain reading is the reference here, and PlainFormReadsBackAsTheSpecs ties that reading
    // to the specs. Together they cover each form without repeating the field checks.
    const Decoded want = decodeMap(plain);
    const Decoded got = decodeMap(varied);
    EXPECT_TRUE(got.reasons.isEmpty()) << got.reasons.join(u',').toStdString();
    expectSameTickets(got.orders, want.orders);
}

// Most rows change one option, so a failure points to it. The last row combines them, for faults
// that appear only when forms meet, such as text ids written without an ordinal list.
INSTANTIATE_TEST_SUITE_P(Forms, TicketJsonBuilderKnobs,
                         testing::Values(Knob{"shuffled", {.shuffleKeys = true, .shuffleSeed = 1}},
                                         Knob{"shuffledOtherSeed", {.shuffleKeys = true, .shuffleSeed = 99}},
                                         Knob{"noOrdinal", {.ordinal = false}},
                                         Knob{"noOrdinalShuffled", {.ordinal = false, .shuffleKeys = true}},
                                         Knob{"idsAsText", {.ids = IdForm::text}},
                                         Knob{"millisecondText", {.times = TimeForm::millisecondText}},
                                         Knob{"dateText", {.times = TimeForm::dateText}},
                                         Knob{"htmlEntities", {.htmlEntities = true}},
                                         Knob{"nullForAbsent", {.nullForAbsent = true}},
                                         Knob{"everything",
                                              {.ordinal = false,
                                               .shuffleKeys = true,
                                               .shuffleSeed = 5,
                                               .ids = IdForm::text,
                                               .times = TimeForm::dateText,
                                               .htmlEntities = true,
                                               .nullForAbsent = true}}),
                         [](const testing::TestParamInfo<Knob>& info) { return std::string(info.param.name); });

TEST(TicketJsonBuilder, ShuffleIsSeededAndKeepsMeaningfulOrder) {
    const QList<TicketSpec> tickets = fixtureTickets();
    const auto write = [&](quint64 seed) {
        return TicketJsonBuilder({.shuffleKeys = true, .shuffleSeed = seed}).ticketMap(tickets);
    };
    // The same seed must give the same bytes, so that a failing shuffle can be repeated; another
    // seed must give other bytes. The same is asked of generateTickets below.
    EXPECT_EQ(write(3), write(3));
    EXPECT_NE(write(3), write(4));
    EXPECT_EQ(generateTickets(20, 8).size(), 20);
    EXPECT_EQ(TicketJsonBuilder().ticketMap(generateTickets(20, 8)),
              TicketJsonBuilder().ticketMap(generateTickets(20, 8)));
    EXPECT_NE(TicketJsonBuilder().ticketMap(generateTickets(20, 8)),
              TicketJsonBuilder().ticketMap(generateTickets(20, 9)));

    // Without an "ordinal" list the key order is the order, so it must survive shuffling:
    // the tickets still come back in the order they were given.
    QList<TicketSpec> reversed = tickets;
    // Reversing moves the sample from the first place to the last, so the ids expected at both
    // ends follow the list that was passed in, not the usual fixture order.
    std::reverse(reversed.begin(), reversed.end());
    const Decoded got = decodeMap(TicketJsonBuilder({.ordinal = false, .shuffleKeys = true}).ticketMap(reversed));
    ASSERT_EQ(got.orders.size(), reversed.size());
    EXPECT_EQ(got.orders.first()->id, reversed.first().id);
    EXPECT_EQ(got.orders.last()->id, reversed.last().id);
}

// Wraps one ticket map in each of the three envelopes and reads it with the mapper call for that
// road. The reference is the bare map, so only the wrapping can make a difference.
TEST(TicketJsonBuilder, EnvelopesCarryTheSameTicketsOnEachRoad) {
    const QList<TicketSpec> tickets = fixtureTickets();
    const QByteArray map = TicketJsonBuilder({.shuffleKeys = true}).ticketMap(tickets);
    const QList<OrderModel> want = decodeMap(map).orders;
    // One sink serves all the calls below, so the last check covers the reports of every road at
    // once.
    Decoded sink;
    const OrderMapper mapper = mapperInto(sink);

    const JsonDocument fetch = parsed(TicketJsonBuilder::fetchBody(map));
    expectSameTickets(mapper.parseOrders(*jsonField(fetch.root(), "result")), want);

    const JsonDocument socket = parsed(TicketJsonBuilder::socketPayload(map));
    expectSameTickets(mapper.parseOrders(*jsonField(socket.root(), "Ticket_")), want);

    const JsonDocument action = parsed(TicketJsonBuilder::actionAnswer(map));
    const JsonValue result = *jsonField(action.root(), "result");
    expectSameTickets(mapper.parseBistroOrders(result), want);
    // parseOrder is given the same answer with many tickets in it and must return the first of
    // them. The presence check has to be fatal because the value is opened on the next line.
    const auto first = mapper.parseOrder(result);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(*first == want.first());
    EXPECT_TRUE(sink.reasons.isEmpty());
}

// Ampersand, double quote and angle brackets get named entities; the apostrophe and non-ASCII
// characters get decimal ones, è becoming &#232;. The cake is one code point, U+1F370 or 127856,
// though QString stores it as two UTF-16 units, so it must give one reference and not two.
TEST(TicketJsonBuilder, EntityEncodingIsWhatTheReadersDecode) {
    EXPECT_EQ(TicketJsonBuilder::encodeEntities(QStringLiteral("Fish & \"Chips\" <b>'s")),
              QStringLiteral("Fish &amp; &quot;Chips&quot; &lt;b&gt;&#39;s"));
    EXPECT_EQ(TicketJsonBuilder::encodeEntities(QStringLiteral("Crème – 🍰")),
              QStringLiteral("Cr&#232;me &#8211; &#127856;"));
}

// ---------------------------------------------------------------------------------------
// Broken variants, always on the middle one of three tickets.

QList<TicketSpec> threeTickets() {
    // The second argument fixes the generated content, so the fault tests work on the same three
    // tickets in each run.
    QList<TicketSpec> tickets = generateTickets(3, 21);
    for (TicketSpec& t : tickets) {
        // At least three lines per ticket, so that the one at index 1 has a neighbour on both
        // sides. The fill-ins are copies of the sample ticket's first line.
        while (t.items.size() < 3)
            t.items.append(sampleTicket(t.id).items.first());
        // Those copies share one id, so the lines are numbered anew from the ticket's id: ticket 7
        // gets 70, 71, 72. The fault tests tell by these ids which line is gone.
        for (qsizetype i = 0; i < t.items.size(); ++i)
            t.items[i].id = t.id * 10 + i;
    }
    return tickets;
}

// One way to break a whole ticket, with the outcome expected from the mapper.
struct TicketFaultCase {
    const char* name;
    TicketFault fault;
    bool reported;  // skipped with a report in a fetch; fails the call in an action
};

void PrintTo(const TicketFaultCase& c, std::ostream* out) {
    *out << c.name;
}

// The bool picks the JSON form: false writes the default one, true a varied one.
class TicketFaults : public testing::TestWithParam<std::tuple<TicketFaultCase, bool>> {};

TEST_P(TicketFaults, SkipOrFailAsTheMapperSays) {
    const auto& [c, varied] = GetParam();
    QList<TicketSpec> tickets = threeTickets();
    tickets[1].faults = {c.fault};
    // Neither form turns the ordinal list off, because notInOrdinal has a meaning only while that
    // list is written.
    const TicketJsonOptions options =
        varied ? TicketJsonOptions{.shuffleKeys = true, .ids = IdForm::text, .times = TimeForm::millisecondText}
               : TicketJsonOptions{};
    const QByteArray map = TicketJsonBuilder(options).ticketMap(tickets);

    const Decoded fetched = decodeMap(map);
    // Only the middle ticket may be lost. This is fatal because both remaining tickets are read by
    // index.
    ASSERT_EQ(fetched.orders.size(), 2);
    EXPECT_EQ(fetched.orders[0]->id, tickets[0].id);
    EXPECT_EQ(fetched.orders[1]->id, tickets[2].id);
    if (c.reported) {
        ASSERT_EQ(fetched.reasons, QList<QString>{OrderMapper::kTicketParseSkipped});
        // The report must say which ticket was skipped: its first extra value is the ticket's id
        // as text, also when the JSON has the id as a number.
        EXPECT_EQ(fetched.reports[0].extra.first().value, QVariant(QString::number(tickets[1].id)));
    } else {
        EXPECT_TRUE(fetched.reasons.isEmpty());
    }

    Decoded sink;
    const OrderMapper mapper = mapperInto(sink);
    const JsonDocument action = parsed(TicketJsonBuilder::actionAnswer(map));
    const JsonValue result = *jsonField(action.root(), "result");
    // On the action road a reported fault throws, so one broken ticket costs the two intact ones
    // as well. An unreported fault only leaves its ticket out, as in a fetch.
    if (c.reported) {
        EXPECT_ANY_THROW((void)mapper.parseBistroOrders(result));
    } else {
        EXPECT_EQ(mapper.parseBistroOrders(result).size(), 2);
    }
}

// Nine faults in two forms give 18 tests, with names such as barcodeNotText_varied.
INSTANTIATE_TEST_SUITE_P(
    Variants, TicketFaults,
    testing::Combine(testing::Values(TicketFaultCase{"barcodeNotText", TicketFault::barcodeNotText, true},
                                     TicketFaultCase{"dailyNumberNotText", TicketFault::dailyNumberNotText, true},
                                     TicketFaultCase{"itemMapNotObject", TicketFault::itemMapNotObject, true},
                                     TicketFaultCase{"itemMapIsList", TicketFault::itemMapIsList, true},
                                     TicketFaultCase{"itemMapIsEmptyList", TicketFault::itemMapIsEmptyList, true},
                                     TicketFaultCase{"stageTimeOutOfRange", TicketFault::stageTimeOutOfRange, true},
                                     TicketFaultCase{"notAnObject", TicketFault::notAnObject, false},
                                     TicketFaultCase{"missingFromMap", TicketFault::missingFromMap, false},
                                     TicketFaultCase{"notInOrdinal", TicketFault::notInOrdinal, false}),
                     testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_varied" : "_plain");
    });

// One way to break a single line of a ticket. Unlike a ticket fault, it must not throw on either
// road.
struct ItemFaultCase {
    const char* name;
    ItemFault fault;
    bool reported;  // the item is left out with a report; else it stays, without choices
};

void PrintTo(const ItemFaultCase& c, std::ostream* out) {
    *out << c.name;
}

class ItemFaults : public testing::TestWithParam<std::tuple<ItemFaultCase, bool>> {};

TEST_P(ItemFaults, CostOnlyTheirItem) {
    const auto& [c, varied] = GetParam();
    QList<TicketSpec> tickets = threeTickets();
    // The line at index 1 of the middle ticket, so intact lines and intact tickets stand on both
    // sides of the fault.
    tickets[1].items[1].faults = {c.fault};
    // Here the varied form drops the ordinal list, so the remaining lines must keep their order by
    // key order alone.
    const TicketJsonOptions options =
        varied ? TicketJsonOptions{.ordinal = false, .ids = IdForm::text, .times = TimeForm::dateText}
               : TicketJsonOptions{};
    const QByteArray map = TicketJsonBuilder(options).ticketMap(tickets);

    for (const bool asAction : {false, true}) {
        SCOPED_TRACE(asAction ? "action" : "fetch");
        // Made anew for each road; otherwise the reasons from the fetch would still be there when
        // the action is checked.
        Decoded out;
        const OrderMapper mapper = mapperInto(out);
        const JsonDocument doc = parsed(asAction ? TicketJsonBuilder::actionAnswer(map) : map);
        const QList<OrderModel> orders =
            asAction ? mapper.parseBistroOrders(*jsonField(doc.root(), "result")) : mapper.parseOrders(doc.root());
        // All three tickets stay, including the one with the broken line.
        ASSERT_EQ(orders.size(), 3);
        const auto& items = orders[1]->orderItems;
        if (c.reported) {
            ASSERT_EQ(items.size(), tickets[1].items.size() - 1);
            EXPECT_EQ(items[0].id, tickets[1].items[0].id);
            // The line after the broken one moves up a place: of 70, 71, 72 the ids 70 and 72 are
            // left.
            EXPECT_EQ(items[1].id, tickets[1].items[2].id);
            EXPECT_EQ(out.reasons, QList<QString>{OrderMapper::kTicketItemParseSkipped});
        } else {
            // For the unreported fault the line count is unchanged, and the line itself is read
            // with an empty list of choices.
            ASSERT_EQ(items.size(), tickets[1].items.size());
            EXPECT_TRUE(items[1].choices.isEmpty());
            EXPECT_TRUE(out.reasons.isEmpty());
        }
    }
}

// Four faults in two forms give 8 tests, each of which goes through both roads.
INSTANTIATE_TEST_SUITE_P(
    Variants, ItemFaults,
    testing::Combine(testing::Values(ItemFaultCase{"stageTimeOutOfRange", ItemFault::stageTimeOutOfRange, true},
                                     ItemFaultCase{"choiceIsNumber", ItemFault::choiceIsNumber, true},
                                     ItemFaultCase{"packageOptionNotObject", ItemFault::packageOptionNotObject, true},
                                     ItemFaultCase{"choiceMapIsList", ItemFault::choiceMapIsList, false}),
                     testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_varied" : "_plain");
    });

// Sets two kinds of empty ticket side by side: one written without lines disappears silently,
// while one whose lines all fail to parse stays on the list with no lines and is reported.
TEST(TicketJsonBuilder, TicketsWithoutReadableItems) {
    QList<TicketSpec> tickets = threeTickets();
    tickets[0].items.clear();                // no items: dropped, nothing said
    for (ItemSpec& item : tickets[1].items)  // all unreadable: kept, empty, said
        item.faults = {ItemFault::choiceIsNumber};

    const Decoded got = decodeMap(TicketJsonBuilder().ticketMap(tickets));
    ASSERT_EQ(got.orders.size(), 2);
    EXPECT_EQ(got.orders[0]->id, tickets[1].id);
    EXPECT_TRUE(got.orders[0]->orderItems.isEmpty());
    EXPECT_EQ(got.orders[1]->id, tickets[2].id);
    // One reason for each unreadable line and then one for the ticket as a whole, in that order:
    // three lines give four reasons. The cleared ticket adds none, so the lists must match
    // exactly.
    QList<QString> want(tickets[1].items.size(), OrderMapper::kTicketItemParseSkipped);
    want.append(OrderMapper::kTicketAllItemsUnreadable);
    EXPECT_EQ(got.reasons, want);
}

}  // namespace
}  // namespace kds::test
