// What the ticket detail dialog shows, as tables: the durations, the timeline, the item
// progress tracks, the merged lines, the header, the summary and the item sections.

#include "features/orders/presentation/widgets/ticket_detail_presenter.h"

#include "core/theme/app_color.h"

#include <gtest/gtest.h>

namespace kds::ticket_detail_test {
namespace {

using namespace std::chrono_literals;

// 09:00 UTC is 19:00 in Sydney (standard time in May).
const DateTime t0 = DateTime::utc(2024, 5, 1, 9, 0, 0);

// Feeds tickets and lines built by small helpers to the ticket detail presenter and compares the
// returned rows with expected lists. Times, the ETA excepted, are written as seconds after t0
// through this helper, so at(60) reads 19:01:00 in Sydney and a duration is the difference of two
// arguments. The timeline and progress functions are called directly with the zone, while
// ticketDetailView gets it through its settings. labelsOf and itemsOf flatten results into
// strings, so order, count and wording are checked in one comparison.
DateTime at(qint64 seconds) {
    return t0.addSecs(seconds);
}

const QTimeZone sydney(QByteArrayLiteral("Australia/Sydney"));

OrderItemEntity line(qint64 id, const char* name, qint64 quantity = 1, qint64 course = 0) {
    return OrderItemEntity{.id = id, .quantity = quantity, .course = course, .menuName = QString::fromUtf8(name)};
}

// The type is optional so that a ticket without one can be built, and the daily number is the id
// as text, which makes ticket 12 appear as "#12".
OrderEntity ticketOf(qint64 id, QList<OrderItemEntity> items, std::optional<OrderType> type = OrderType::takeaway) {
    return OrderEntity({.id = id,
                        .dailyNumber = QString::number(id),
                        .orderItems = std::move(items),
                        .type = type,
                        .status = OrderStatus::process});
}

// Works on its own copy of the ticket. The embedded group and fkBistroGroup get the same id, so
// the two ways of naming the group agree.
OrderEntity inGroup(OrderEntity ticket, qint64 groupId) {
    ticket.edit().bistroGroup = OrderBistroGroupEntity{.id = groupId, .code = QStringLiteral("B%1").arg(groupId)};
    ticket.edit().fkBistroGroup = groupId;
    return ticket;
}

QStringList labelsOf(const QList<TicketDetailTimelineRow>& rows) {
    QStringList labels;
    for (const TicketDetailTimelineRow& row : rows) {
        labels.append(row.label);
    }
    return labels;
}

QStringList labelsOf(const QList<TicketDetailStep>& steps) {
    QStringList labels;
    for (const TicketDetailStep& step : steps) {
        labels.append(step.label);
    }
    return labels;
}

// The entries of the items section as short texts: "T:<heading>", "C:<course>", "E",
// "<qty>x <name>".
QStringList itemsOf(const TicketDetailView& view) {
    QStringList out;
    for (const TicketDetailEntry& entry : view.items) {
        switch (entry.kind) {
        case TicketDetailEntryKind::ticketHeading:
            out.append(QStringLiteral("T:") + entry.text);
            break;
        case TicketDetailEntryKind::courseHeading:
            out.append(QStringLiteral("C:") + entry.text);
            break;
        case TicketDetailEntryKind::emptyTicket:
            out.append(QStringLiteral("E:") + entry.text);
            break;
        case TicketDetailEntryKind::item:
            out.append(entry.item.quantityText + QLatin1Char(' ') + entry.item.name);
            break;
        }
    }
    return out;
}

TEST(TicketDetailDuration, FollowsTheHoursMinutesSecondsRule) {
    // From one hour on the seconds are dropped: 3900 = 3600 + 300 gives 1h 5m. Hours do not roll
    // over into days, so 90061 = 25 * 3600 + 61 gives 25h 1m, and a negative span counts as zero.
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "0s"},         {42, "42s"},     {59, "59s"},     {60, "1m 0s"},     {723, "12m 3s"},
        {3599, "59m 59s"}, {3600, "1h 0m"}, {3900, "1h 5m"}, {90061, "25h 1m"}, {-5, "0s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDetailDuration(std::chrono::seconds(c.seconds)), QString::fromLatin1(c.text)) << c.seconds;
    }
    // Part of a second is not shown.
    EXPECT_EQ(formatDetailDuration(59s + 999ms), QStringLiteral("59s"));
}

TEST(TicketDetailTimeline, DropsMissingTimesAndSortsStablyWithDurationsFromTheRowBefore) {
    OrderEntity ticket = ticketOf(1, {});
    EXPECT_TRUE(ticketDetailTimeline(ticket, sydney).isEmpty());

    ticket.edit().created = at(0);
    ticket.edit().preparing = at(0);  // the same time: the table's order stays
    ticket.edit().cooking = at(300);
    ticket.edit().ready = at(120);  // earlier than cooking: listed before it
    ticket.edit().updated = at(4200);
    const QList<TicketDetailTimelineRow> rows = ticketDetailTimeline(ticket, sydney);
    EXPECT_EQ(labelsOf(rows), (QStringList{"Ordered", "Sent to kitchen", "Ready", "Cooking started", "Last update"}));
    ASSERT_EQ(rows.size(), 5);
    // The first row has nothing before it and gets an empty duration, whereas the second, at the
    // same instant, gets "0s".
    EXPECT_EQ(rows[0], (TicketDetailTimelineRow{"Ordered", "19:00:00", ""}));
    EXPECT_EQ(rows[1].sincePrevious, QStringLiteral("0s"));
    EXPECT_EQ(rows[2], (TicketDetailTimelineRow{"Ready", "19:02:00", "2m 0s"}));
    // Durations run between neighbours in sorted order, not in the order of assignment: 300 - 120
    // = 180 s here, and 4200 - 300 = 3900 s for the last row.
    EXPECT_EQ(rows[3], (TicketDetailTimelineRow{"Cooking started", "19:05:00", "3m 0s"}));
    EXPECT_EQ(rows[4], (TicketDetailTimelineRow{"Last update", "20:10:00", "1h 5m"}));
}

TEST(TicketDetailTimeline, FallsBackToTheGroupsTimesAndMixesLocalWithUtcByInstant) {
    OrderEntity ticket = inGroup(ticketOf(1, {}), 4);
    // The ticket has none of these three times itself, so the rows for ordered, sent and done come
    // from the group and are sorted in with the ticket's own hold and void times.
    ticket.edit().bistroGroup->created = at(0);
    ticket.edit().bistroGroup->preparing = at(60);
    ticket.edit().bistroGroup->done = at(600);
    // toLocal changes how the time is expressed, not the instant. It still sorts between 60 and
    // 600, and 200 - 60 = 140 s gives 2m 20s.
    ticket.edit().hold = at(200).toLocal();
    ticket.edit().voidNoticed = at(700);
    const QList<TicketDetailTimelineRow> rows = ticketDetailTimeline(ticket, sydney);
    EXPECT_EQ(labelsOf(rows), (QStringList{"Ordered", "Sent to kitchen", "On hold", "Done", "Void noticed"}));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2].time, QStringLiteral("19:03:20"));
    EXPECT_EQ(rows[2].sincePrevious, QStringLiteral("2m 20s"));
    // The ticket's own time wins over the group's.
    ticket.edit().done = at(650);
    EXPECT_EQ(ticketDetailTimeline(ticket, sydney)[3].time, QStringLiteral("19:10:50"));
}

TEST(TicketDetailProgress, KeepsReachedStepsAndTheOnesStillToCome) {
    const OrderEntity ticket = ticketOf(1, {});
    struct Case {
        const char* what;
        OrderItemEntity item;
        QStringList labels;
        QList<bool> reached;
    };
    // Cooking was never stamped; since a later step is reached it is left out, while Done is still
    // to come and stays as not reached.
    OrderItemEntity placedThenReady = line(1, "Soup");
    placedThenReady.preparing = at(0);
    placedThenReady.readyAt = at(90);
    // Once the item is done, the hold disappears from its track. An item still on hold, further
    // down, ends its track there, with no later steps listed.
    OrderItemEntity heldThenDone = line(2, "Soup");
    heldThenDone.preparing = at(0);
    heldThenDone.holdAt = at(30);
    heldThenDone.doneAt = at(400);
    OrderItemEntity held = line(3, "Soup");
    held.preparing = at(0);
    held.holdAt = at(30);
    OrderItemEntity voidNoticed = heldThenDone;
    voidNoticed.voidNoticedAt = at(500);
    const Case cases[] = {
        {"straight to ready", placedThenReady, {"Placed", "Ready", "Done"}, {true, true, false}},
        {"no times at all", line(4, "Soup"), {"Placed", "Cooking", "Ready", "Done"}, {false, false, false, false}},
        {"held, then done", heldThenDone, {"Placed", "Done"}, {true, true}},
        {"held", held, {"Placed", "On hold"}, {true, true}},
        {"void noticed over everything", voidNoticed, {"Placed", "Voided"}, {true, true}},
    };
    for (const Case& c : cases) {
        const QList<TicketDetailStep> steps = itemProgressSteps(c.item, ticket, sydney);
        EXPECT_EQ(labelsOf(steps), c.labels) << c.what;
        QList<bool> reached;
        for (const TicketDetailStep& step : steps) {
            reached.append(step.reached);
        }
        EXPECT_EQ(reached, c.reached) << c.what;
    }
}

TEST(TicketDetailProgress, NodesConnectorsAndDurations) {
    OrderItemEntity item = line(1, "Soup");
    item.preparing = at(0);
    item.readyAt = at(90);
    const QList<TicketDetailStep> steps = itemProgressSteps(item, ticketOf(1, {}), sydney);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].color, AppColor::brightGreyColor());
    EXPECT_EQ(steps[0].time, QStringLiteral("19:00:00"));
    EXPECT_EQ(steps[1].color, AppColor::readyStatusColor());
    // A connector belongs to the step it leads to: the one on Ready covers the way from Placed, 90
    // - 0 = 90 s. Done has not been reached, so its connector is dashed and has no duration.
    EXPECT_TRUE(steps[1].solidConnector);
    EXPECT_EQ(steps[1].connectorDuration, QStringLiteral("1m 30s"));
    EXPECT_EQ(steps[2].color, AppColor::primaryColor());
    EXPECT_FALSE(steps[2].solidConnector);
    EXPECT_EQ(steps[2].connectorDuration, QString());
    EXPECT_EQ(steps[2].time, TicketDetailTexts::pendingTime);
    // Done is third here because the skipped cooking step takes no number; numbers follow the
    // visible steps and start at 1.
    EXPECT_EQ(steps[2].number, 3);

    // Nothing reached: four numbered rings joined by dashed lines.
    const QList<TicketDetailStep> pending = itemProgressSteps(line(2, "Soup"), ticketOf(1, {}), sydney);
    ASSERT_EQ(pending.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pending[i].number, i + 1);
        EXPECT_FALSE(pending[i].solidConnector);
        EXPECT_EQ(pending[i].time, QStringLiteral("--:--"));
    }
}

TEST(TicketDetailProgress, PlacedFallsBackToTheTicketsPreparingThenCreatedTime) {
    OrderEntity ticket = ticketOf(1, {});
    ticket.edit().created = at(0);
    // Each source added below outranks the one before it, and their seconds differ (0, 30, 45), so
    // the time shown tells which source was used.
    EXPECT_EQ(itemProgressSteps(line(1, "Soup"), ticket, sydney)[0].time, QStringLiteral("19:00:00"));
    ticket.edit().preparing = at(30);
    EXPECT_EQ(itemProgressSteps(line(1, "Soup"), ticket, sydney)[0].time, QStringLiteral("19:00:30"));
    OrderItemEntity own = line(1, "Soup");
    own.preparing = at(45);
    EXPECT_EQ(itemProgressSteps(own, ticket, sydney)[0].time, QStringLiteral("19:00:45"));
}

TEST(TicketDetailMerge, SumsQuantitiesAndKeepsTheLatestStampsInFirstSeenOrder) {
    // The two Fries lines carry different stamps. Merged, the quantities add up to 2 + 1 = 3,
    // cooking takes the later of 10 and 50, and ready and done come from whichever line has them.
    OrderItemEntity first = line(1, "Fries", 2);
    first.cookingAt = at(10);
    first.readyAt = at(100);
    // Stands between the two Fries lines: the merged row must keep the place and id of the first
    // one and leave Burger second.
    OrderItemEntity other = line(2, "Burger");
    OrderItemEntity second = line(3, "Fries", 1);
    second.cookingAt = at(50);
    second.doneAt = at(200);
    const OrderEntity ticket = ticketOf(1, {first, other, second});
    const QList<OrderItemEntity> merged = mergeDetailItems(ticket, ticket->orderItems);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].id, 1);
    EXPECT_EQ(merged[0].quantity, 3);
    EXPECT_EQ(merged[0].cookingAt, at(50));
    EXPECT_EQ(merged[0].readyAt, at(100));
    EXPECT_EQ(merged[0].doneAt, at(200));
    EXPECT_FALSE(merged[0].holdAt.has_value());
    EXPECT_EQ(merged[1].menuName, QStringLiteral("Burger"));
}

TEST(TicketDetailHeader, TitleBadgeAndSubtitle) {
    // The item count adds quantities, 2 + 1 = 3, and does not count lines.
    OrderEntity daily = ticketOf(12, {line(1, "Fries", 2), line(2, "Cola", 1)});
    TicketDetailView view = ticketDetailView(daily, std::nullopt, {});
    EXPECT_EQ(view.title, QStringLiteral("#12"));
    EXPECT_EQ(view.subtitle, QStringLiteral("3 items"));
    EXPECT_EQ(view.itemCountLabel, QStringLiteral("3 items"));
    EXPECT_EQ(view.serviceBadge, QStringLiteral("Takeaway"));

    // With a guest the name becomes the title and the number moves to the subtitle, trimmed from "
    // 7 ". A ticket without a type has an empty badge.
    OrderEntity guest = ticketOf(7, {line(1, "Fries")}, std::nullopt);
    guest.edit().guest = QStringLiteral("Maria");
    guest.edit().dailyNumber = QStringLiteral(" 7 ");
    view = ticketDetailView(guest, std::nullopt, {});
    EXPECT_EQ(view.title, QStringLiteral("Maria"));
    EXPECT_EQ(view.subtitle, QStringLiteral("Order #7 \u2022 1 item"));
    EXPECT_EQ(view.serviceBadge, QString());

    guest.edit().orderItems.clear();
    // A daily number made of spaces counts as none: the order part and its separator are both gone
    // from the subtitle.
    guest.edit().dailyNumber = QStringLiteral("  ");
    EXPECT_EQ(ticketDetailView(guest, std::nullopt, {}).subtitle, QStringLiteral("0 items"));

    const struct {
        OrderType type;
        const char* badge;
    } badges[] = {
        {OrderType::delivery, "Delivery"},
        {OrderType::dinein, "Dine In"},
        {OrderType::takeaway, "Takeaway"},
        {OrderType::deliveryOnline, "Online Delivery"},
        {OrderType::dineinOnline, "Online Dine In"},
        {OrderType::takeawayOnline, "Online Takeaway"},
        {OrderType::tableOrder, "Table Order"},
        {OrderType::kioskOrder, "Kiosk Order"},
        {OrderType::kioskDineIn, "Kiosk Dine In"},
        {OrderType::kioskTakeAway, "Kiosk Takeaway"},
        {OrderType::general, "General"},
    };
    for (const auto& b : badges) {
        EXPECT_EQ(ticketDetailView(ticketOf(1, {}, b.type), std::nullopt, {}).serviceBadge,
                  QString::fromLatin1(b.badge));
    }
}

TEST(TicketDetailSummary, ShowsTheRowsThatHaveAValue) {
    OrderEntity ticket = ticketOf(5, {line(1, "Soup")});
    EXPECT_TRUE(ticketDetailView(ticket, std::nullopt, {}).summary.isEmpty());

    ticket.edit().ticketTables = {TicketTableEntity{.name = QStringLiteral("4")},
                                  TicketTableEntity{.name = QStringLiteral("5")}};
    ticket.edit().guest = QStringLiteral("Ann");
    ticket.edit().user = TicketUserEntity{.name = QStringLiteral(" Sam ")};
    ticket.edit().deviceLabel = QStringLiteral("Till 2");
    // Shown as the server's hour and minute, as on the cards.
    ticket.edit().eta = DateTime::utc(2024, 5, 1, 9, 45);
    ticket.edit().note = QStringLiteral("  Birthday  ");
    const TicketDetailView view = ticketDetailView(ticket, std::nullopt, {});
    // Whole lists are compared, so the order of the rows counts too. The note is not among them
    // and comes back trimmed in its own field.
    EXPECT_EQ(view.summary,
              (QList<TicketDetailSummaryRow>{
                  {"Table", "4, 5"}, {"Customer", "Ann"}, {"Clerk", "Sam"}, {"Device", "Till 2"}, {"ETA", "09:45"}}));
    EXPECT_EQ(view.note, QStringLiteral("Birthday"));

    // In a bistro card the ticket is named by its place in the group.
    const OrderEntity a = inGroup(ticketOf(1, {line(1, "Soup")}), 9);
    const OrderEntity b = inGroup(ticketOf(2, {line(2, "Soup")}), 9);
    // b stands second in orders, which makes it Person 2. Neither ticket has a guest, table or
    // clerk, so place and group code are the only rows.
    const OrderGroupEntity group{.bistroGroupId = 9, .code = QStringLiteral("B9"), .orders = {a, b}};
    EXPECT_EQ(ticketDetailView(b, group, {}).summary,
              (QList<TicketDetailSummaryRow>{{"Person", "Person 2"}, {"Group", "B9"}}));
}

TEST(TicketDetailItems, OneTicketHasNoHeadingABistroCardHeadsEachTicket) {
    // Cola comes first in the list but is given the higher ordinal below; Fries must still be
    // listed first.
    OrderEntity single = ticketOf(1, {line(2, "Cola", 1), line(1, "Fries", 2)});
    single.edit().orderItems[0].ordinal = 2;
    single.edit().orderItems[1].ordinal = 1;
    EXPECT_EQ(itemsOf(ticketDetailView(single, std::nullopt, {})), (QStringList{"2x Fries", "1x Cola"}));

    OrderEntity first = inGroup(ticketOf(1, {line(1, "Soup")}), 3);
    first.edit().fkCustomer = 8;
    // The heading uses only the first word of the name, "Lena". Tickets without a customer are
    // headed by their place in the group.
    first.edit().customer = CustomerEntity{.firstName = QStringLiteral("Lena Marie")};
    const OrderEntity second = inGroup(ticketOf(2, {line(2, "Steak", 2)}), 3);
    const OrderEntity third = inGroup(ticketOf(3, {}), 3);
    const OrderGroupEntity card{.bistroGroupId = 3, .orders = {first, second, third}};
    // Opened on the third ticket, the dialog still lists the whole group in order. The empty
    // ticket keeps its heading with a placeholder line below, and adds nothing to the count of 1 +
    // 2 = 3.
    const TicketDetailView view = ticketDetailView(third, card, {});
    EXPECT_EQ(itemsOf(view),
              (QStringList{"T:Lena", "1x Soup", "T:Person 2", "2x Steak", "T:Person 3", "E:No items on this ticket"}));
    EXPECT_EQ(view.itemCountLabel, QStringLiteral("3 items"));
}

TEST(TicketDetailItems, CoursesUnderFineDiningForDineInAndBistroTicketsOnly) {
    const QList<OrderItemEntity> lines{line(1, "Soup", 1, 1), line(2, "Steak", 1, 2)};
    const TicketDetailSettings fineDining{.fineDining = true};
    // Course headings need three things at once: fine dining on, a dine-in or table-order type or
    // a bistro group, and more than one course. The last three cases each take one of these away.
    const struct {
        const char* what;
        OrderEntity ticket;
        TicketDetailSettings settings;
        QStringList items;
    } cases[] = {
        {"dine in",
         ticketOf(1, lines, OrderType::dinein),
         fineDining,
         {"C:Course 1", "1x Soup", "C:Course 2", "1x Steak"}},
        {"table order",
         ticketOf(1, lines, OrderType::tableOrder),
         fineDining,
         {"C:Course 1", "1x Soup", "C:Course 2", "1x Steak"}},
        {"bistro take-away",
         inGroup(ticketOf(1, lines, OrderType::takeaway), 2),
         fineDining,
         {"C:Course 1", "1x Soup", "C:Course 2", "1x Steak"}},
        {"take-away", ticketOf(1, lines, OrderType::takeaway), fineDining, {"1x Soup", "1x Steak"}},
        {"not fine dining", ticketOf(1, lines, OrderType::dinein), {}, {"1x Soup", "1x Steak"}},
        {"one course",
         ticketOf(1, {line(1, "Soup", 1, 1), line(2, "Bread", 1, 1)}, OrderType::dinein),
         fineDining,
         {"1x Soup", "1x Bread"}},
    };
    for (const auto& c : cases) {
        // No group is passed, even for the bistro case, so that ticket is recognised by the group
        // data inGroup put on it.
        EXPECT_EQ(itemsOf(ticketDetailView(c.ticket, std::nullopt, c.settings)), c.items) << c.what;
    }
}

TEST(TicketDetailItems, RowsCarryTheirBulletsWeightAndVoid) {
    OrderItemEntity soup = line(1, "Soup");
    soup.choices = {OrderItemChoiceEntity{.choiceName = QStringLiteral("Large"), .qty = 1},
                    OrderItemChoiceEntity{.choiceName = QStringLiteral("Croutons"), .qty = 1}};
    // The typed bullet sign and the outer spaces are removed, leaving "no salt". The blank
    // information gives no bullet, so two choices and one note make three.
    soup.note = QStringLiteral("\u2022 no salt ");
    soup.information = QStringLiteral("  ");
    soup.isVoid = true;
    OrderItemEntity fish = line(2, "Fish");
    fish.menuWeightable = true;
    fish.weight = 0.5;
    fish.menuWeightUnit = QStringLiteral("kg");
    fish.information = QStringLiteral("Allergy: nuts");
    const TicketDetailView view = ticketDetailView(ticketOf(1, {soup, fish}), std::nullopt, {});
    ASSERT_EQ(view.items.size(), 2);
    const TicketDetailItemRow& first = view.items[0].item;
    EXPECT_TRUE(first.voided);
    ASSERT_EQ(first.bullets.size(), 3);
    EXPECT_EQ(first.bullets[2], (TicketDetailBullet{"no salt", TicketDetailBulletKind::note}));
    EXPECT_EQ(first.bullets[0].kind, TicketDetailBulletKind::choice);
    const TicketDetailItemRow& second = view.items[1].item;
    EXPECT_FALSE(second.voided);
    EXPECT_EQ(second.weightText, QStringLiteral("0.50 kg"));
    EXPECT_EQ(second.bullets, (QList<TicketDetailBullet>{{"Allergy: nuts", TicketDetailBulletKind::information}}));

    // A voided ticket voids every row.
    OrderEntity voidedTicket = ticketOf(1, {fish});
    voidedTicket.edit().status = OrderStatus::voided;
    EXPECT_TRUE(ticketDetailView(voidedTicket, std::nullopt, {}).items[0].item.voided);
}

TEST(TicketDetailSettingsTest, TheBranchZoneShowsTheTimes) {
    OrderEntity ticket = ticketOf(1, {});
    ticket.edit().created = at(0);
    EXPECT_EQ(ticketDetailView(ticket, std::nullopt, {}).timeline[0].time, QStringLiteral("19:00:00"));
    // Berlin is two hours ahead of UTC in May, so 09:00 becomes 11:00, where the check above, with
    // no zone set, gets Sydney time. The zone name is accepted in lower case.
    EXPECT_EQ(
        ticketDetailView(ticket, std::nullopt, {.branchTimeZone = QStringLiteral("europe/berlin")}).timeline[0].time,
        QStringLiteral("11:00:00"));
}

}  // namespace
}  // namespace kds::ticket_detail_test
