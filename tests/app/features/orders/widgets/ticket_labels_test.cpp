// The pick-up block's texts, the weight pill and the service icons.

#include "features/orders/presentation/widgets/ticket_labels.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// Each case sets a different mix of pick-up stamps on a fresh ticket and follows latestStage into
// stageMarkerText, so both functions are checked as one step. Closed outranks ready, and ready
// outranks preparing. {true, false, true} skips ready and still reads CLOSED.
TEST(TicketPickUpLabels, TheLatestStageWinsWhateverOrderItCameIn) {
    // Every stamp that is set gets this same instant, so the stage can only come from which fields
    // are filled, not from comparing times.
    const DateTime at = DateTime::utc(2024, 5, 1, 9, 0);
    struct Case {
        bool preparing, ready, closed;
        const char* marker;
    };
    const Case cases[] = {
        {false, false, false, "RECEIVED"}, {true, false, false, "PREPARING"}, {true, true, false, "READY TO PICKUP"},
        {false, false, true, "CLOSED"},    {true, false, true, "CLOSED"},
    };
    for (const Case& c : cases) {
        OrderEntity ticket;
        if (c.preparing)
            ticket.edit().pickUpPreparingAt = at;
        if (c.ready)
            ticket.edit().pickUpReadyAt = at;
        if (c.closed)
            ticket.edit().pickUpClosedAt = at;
        EXPECT_EQ(TicketPickUpLabels::stageMarkerText(TicketPickUpLabels::latestStage(ticket)),
                  QString::fromLatin1(c.marker));
    }
}

TEST(TicketPickUpLabels, TheDayIsTheBranchsNotTheDevices) {
    // 20:00 UTC on 4 March is 07:00 on 5 March in Sydney (daylight time, +11); the device
    // runs in UTC.
    const DateTime now = DateTime::utc(2024, 3, 4, 20, 0);
    struct Case {
        DateTime pickUpAt;
        const char* text;
    };
    // At +11, 03:05 UTC becomes 14:05 on the same Sydney day as now, so the time stands alone. The
    // other two fall on the day before and the day after, and there the date is put in front.
    const Case cases[] = {
        {DateTime::utc(2024, 3, 5, 3, 5), "14:05"},
        // The same day as now in UTC, the day before in Sydney.
        {DateTime::utc(2024, 3, 4, 12, 59), "4 Mar 23:59"},
        {DateTime::utc(2024, 3, 5, 13, 0), "6 Mar 00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TicketPickUpLabels::pickUpTimeText(c.pickUpAt, now, QStringLiteral("Australia/Sydney")),
                  QString::fromLatin1(c.text));
        // The default zone is Sydney's as well.
        EXPECT_EQ(TicketPickUpLabels::pickUpTimeText(c.pickUpAt, now, std::nullopt), QString::fromLatin1(c.text));
    }
}

TEST(OrderItemWeightLabel, PillText) {
    struct Case {
        std::optional<double> weight;
        std::optional<QString> unit;
        std::optional<QString> pill;
    };
    // Weights are shown with two decimals, so 1.234 gives 1.23. Without a unit the number stands
    // alone with no trailing space, and a zero, negative or absent weight gives no pill at all.
    const Case cases[] = {
        {0.5, QStringLiteral("kg"), QStringLiteral("0.50 kg")},
        {2.0, QString(), QStringLiteral("2.00")},
        {1.234, std::nullopt, QStringLiteral("1.23")},
        {0.0, QStringLiteral("kg"), std::nullopt},
        {-1.0, QStringLiteral("kg"), std::nullopt},
        {std::nullopt, QStringLiteral("kg"), std::nullopt},
    };
    for (const Case& c : cases) {
        const OrderItemEntity item{.menuWeightUnit = c.unit, .weight = c.weight};
        // The -99 only labels a failing case whose weight is absent.
        EXPECT_EQ(OrderItemWeightLabel::pillText(item), c.pill) << c.weight.value_or(-99);
    }
}

TEST(OrderServiceIcon, EveryServiceHasItsIcon) {
    EXPECT_EQ(OrderHelper::buildOrderServiceIcon(OrderType::tableOrder), QStringLiteral("utensils-solid.svg"));
    EXPECT_EQ(OrderHelper::buildOrderServiceIcon(OrderType::kioskOrder), QStringLiteral("utensils-solid.svg"));
    EXPECT_EQ(OrderHelper::buildOrderServiceIcon(OrderType::deliveryOnline), QStringLiteral("motorcycle-solid.svg"));
    EXPECT_EQ(OrderHelper::buildOrderServiceIcon(OrderType::kioskTakeAway), QStringLiteral("shopping-bag-solid.svg"));
    EXPECT_EQ(OrderHelper::buildOrderServiceIcon(OrderType::general), QStringLiteral("cash-register-solid.svg"));
    EXPECT_EQ(OrderHelper::buildOrderServiceIcon(std::nullopt), std::nullopt);
    // Walking the whole enum makes a newly added order type fail here until it has an icon.
    for (const OrderType type : enumValues<OrderType>())
        EXPECT_TRUE(OrderHelper::buildOrderServiceIcon(type).has_value()) << enumName(type).toStdString();
}

}  // namespace
}  // namespace kds
