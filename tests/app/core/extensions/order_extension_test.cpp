#include <gtest/gtest.h>

#include "core/extensions/order_extension.h"
#include "core/theme/app_color.h"

#include <limits>
#include <utility>
#include <vector>

namespace kds {
namespace {

const DateTime kNow = DateTime::utc(2026, 3, 5, 12);

// Quantity 2 at 5 minutes each: overtime from 600 s, close to serve from 540 s.
OrderItemEntity preparingFor(qint64 secs) {
    return OrderItemEntity{
        .quantity = 2, .status = OrderItemStatus::preparing, .preparing = kNow.addSecs(-secs), .estimatedCookTime = 5};
}

TEST(OrderItemExtensionTest, OvertimeAndCloseToServeThresholds) {
    struct Case {
        qint64 secs;
        bool overtime;
        bool closeToServe;
    };
    for (const Case& c :
         {Case{539, false, false}, Case{540, false, true}, Case{599, false, true}, Case{600, true, false}}) {
        SCOPED_TRACE(c.secs);
        EXPECT_EQ(OrderItemExtension::isOvertime(preparingFor(c.secs), kNow), c.overtime);
        EXPECT_EQ(OrderItemExtension::isCloseToServe(preparingFor(c.secs), kNow), c.closeToServe);
    }
    OrderItemEntity noEstimate = preparingFor(10'000);
    noEstimate.estimatedCookTime.reset();
    EXPECT_FALSE(OrderItemExtension::isOvertime(noEstimate, kNow));
    OrderItemEntity cooking = preparingFor(10'000);
    cooking.status = OrderItemStatus::cook;
    EXPECT_FALSE(OrderItemExtension::isOvertime(cooking, kNow));
}

// Quantity x minutes x 60 past the 64-bit range saturates instead of wrapping round to a
// small budget that would mark a freshly started item overtime.
TEST(OrderItemExtensionTest, CookBudgetsBeyondRangeSaturate) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    struct Case {
        qint64 quantity;
        qint64 minutes;
        bool overtime;
    };
    for (const Case& c :
         {Case{qint64(1) << 32, qint64(1) << 32, false}, Case{kMax, 1, false}, Case{1, kMax / 60 + 1, false},
          Case{kMin, -1, false}, Case{-1, kMax, true}, Case{kMax, -2, true}}) {
        SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.minutes);
        OrderItemEntity item = preparingFor(3600);
        item.quantity = c.quantity;
        item.estimatedCookTime = c.minutes;
        EXPECT_EQ(OrderItemExtension::isOvertime(item, kNow), c.overtime);
        EXPECT_FALSE(OrderItemExtension::isCloseToServe(item, kNow));
    }
}

// The pagination keeps a card's estimate while its icons hold: they must not change before the
// moment given, from any moment on, and (tight cases) change at it.
TEST(OrderItemExtensionTest, TimingIconsHoldUntilTheMomentGiven) {
    constexpr qint64 kSecond = 1'000'000;
    const auto icons = [](const OrderItemEntity& item, const DateTime& at) {
        return std::pair(OrderItemExtension::isCloseToServe(item, at), OrderItemExtension::isOvertime(item, at));
    };
    const auto startingAt = [](qint64 us) {
        OrderItemEntity item = preparingFor(0);
        item.preparing = kNow.addUs(us);
        return item;
    };
    OrderItemEntity noEstimate = startingAt(0);
    noEstimate.estimatedCookTime.reset();
    OrderItemEntity cooking = startingAt(0);
    cooking.status = OrderItemStatus::cook;
    OrderItemEntity notStarted = startingAt(0);
    notStarted.preparing.reset();
    OrderItemEntity negativeBudget = startingAt(0);
    negativeBudget.quantity = -1;
    OrderItemEntity hugeBudget = startingAt(0);
    hugeBudget.quantity = std::numeric_limits<qint64>::max();
    struct Case {
        const char* name;
        OrderItemEntity item;
        bool tight;
    };
    const std::vector<Case> cases = {
        {"started now", startingAt(0), true},
        {"starts later", startingAt(30 * kSecond), true},
        {"started between two seconds", startingAt(400'000), true},
        {"started before, between two seconds", startingAt(-1'600'000), true},
        {"no cook time", noEstimate, true},
        {"not preparing", cooking, true},
        {"no start", notStarted, true},
        {"a budget below zero", negativeBudget, false},
        {"a budget beyond any time", hugeBudget, true},
    };
    for (const Case& c : cases) {
        for (const qint64 fromUs : {-400 * kSecond, qint64(0), 539 * kSecond, 539 * kSecond + 999'999, 540 * kSecond,
                                    599 * kSecond + 500'000, 600 * kSecond, 2000 * kSecond}) {
            SCOPED_TRACE(testing::Message() << c.name << ", from " << fromUs << " us");
            const DateTime from = kNow.addUs(fromUs);
            const std::optional<DateTime> until = OrderItemExtension::timingIconsHoldUntil(c.item, from);
            ASSERT_TRUE(!until || *until >= from);
            const auto atFrom = icons(c.item, from);
            const DateTime end = until ? *until : from.addUs(1300 * kSecond);
            for (DateTime at = from; at < end; at = at.addUs(137'000))
                ASSERT_EQ(icons(c.item, at), atFrom) << (at.usSinceEpoch() - kNow.usSinceEpoch()) << " us";
            if (until && *until > from) {
                EXPECT_EQ(icons(c.item, until->addUs(-1)), atFrom);
            }
            if (until && c.tight) {
                EXPECT_NE(icons(c.item, *until), atFrom);
            }
        }
    }
}

TEST(OrderItemExtensionTest, BackgroundColourPrecedence) {
    const OrderEntity ticket({.status = OrderStatus::process});
    OrderItemEntity cookOvertime = preparingFor(10'000);
    cookOvertime.status = OrderItemStatus::cook;
    EXPECT_EQ(OrderItemExtension::getBgColor(cookOvertime, std::nullopt, ticket, kNow), AppColor::cookStatusColor());

    EXPECT_EQ(OrderItemExtension::getBgColor(preparingFor(600), std::nullopt, ticket, kNow), AppColor::overtimeColor());

    const OrderEntity noticed({.status = OrderStatus::voidNoticed});
    EXPECT_EQ(OrderItemExtension::getBgColor(cookOvertime, std::nullopt, noticed, kNow),
              AppColor::voidNoticeStatusColor());

    const OrderEntity voided({.status = OrderStatus::voided});
    EXPECT_EQ(OrderItemExtension::getBgColor(preparingFor(600), std::nullopt, voided, kNow), QColor(Qt::transparent));
    EXPECT_EQ(OrderItemExtension::getBgColor(preparingFor(550), std::nullopt, voided, kNow),
              AppColor::closeToServeColor());

    OrderItemEntity otherStation = preparingFor(0);
    otherStation.fkCategoryKds = QStringLiteral("grill");
    const CategoryKdsEntity bar{.id = QStringLiteral("bar"), .name = QStringLiteral("Bar"), .isSubCategory = true};
    EXPECT_EQ(OrderItemExtension::getBgColor(otherStation, bar, ticket, kNow), AppColor::differentStationColor());
}

TEST(OrderItemExtensionTest, DifferentStationOnlyForAChosenSubCategory) {
    OrderItemEntity item;
    item.fkCategoryKdsMany = {QStringLiteral("grill")};
    const CategoryKdsEntity bar{.id = QStringLiteral("bar"), .name = QStringLiteral("Bar"), .isSubCategory = true};
    EXPECT_TRUE(OrderItemExtension::isDifferentStation(item, bar));

    CategoryKdsEntity all = bar;
    all.name = QStringLiteral("ALL");
    CategoryKdsEntity topLevel = bar;
    topLevel.isSubCategory = false;
    EXPECT_FALSE(OrderItemExtension::isDifferentStation(item, all));
    EXPECT_FALSE(OrderItemExtension::isDifferentStation(item, topLevel));
    EXPECT_FALSE(OrderItemExtension::isDifferentStation(item, std::nullopt));
    EXPECT_FALSE(OrderItemExtension::isDifferentStation(OrderItemEntity{}, bar));

    CategoryKdsEntity grill = bar;
    grill.id = QStringLiteral("grill");
    EXPECT_FALSE(OrderItemExtension::isDifferentStation(item, grill));
}

TEST(OrderExtensionTest, TicketVoided) {
    OrderEntity ticket({.orderItems = {OrderItemEntity{.isOrderVoided = true}}, .status = OrderStatus::process});
    EXPECT_TRUE(OrderExtension::isTicketVoided(ticket));
    ticket.edit().status = OrderStatus::voidNoticed;
    EXPECT_FALSE(OrderExtension::isTicketVoided(ticket));
    EXPECT_TRUE(OrderExtension::isVoidNoticed(ticket));
    EXPECT_TRUE(OrderExtension::isTicketVoided(OrderEntity({.status = OrderStatus::voided})));
    EXPECT_FALSE(OrderExtension::isTicketVoided(OrderEntity{}));
}

TEST(OrderListExtensionTest, SortByPreparingPutsUnstartedFirst) {
    const QList<OrderEntity> orders{OrderEntity({.id = 1, .preparing = kNow}), OrderEntity({.id = 2}),
                                    OrderEntity({.id = 3, .preparing = kNow.addSecs(-60)}), OrderEntity({.id = 4})};
    const QList<OrderEntity> sorted = OrderListExtension::sortByPreparing(orders);
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_FALSE(sorted[0]->preparing);
    EXPECT_FALSE(sorted[1]->preparing);
    EXPECT_EQ(sorted[2]->id, 3);
    EXPECT_EQ(sorted[3]->id, 1);
    EXPECT_EQ(orders[0]->id, 1) << "the given list is left alone";
}

// The sort is a stable sort by preparing time, whether the list came sorted (then shared as it
// is) or not; ties keep their order.
TEST(OrderListExtensionTest, SortByPreparingIsStableAndSharesASortedList) {
    const auto idsOf = [](const QList<OrderEntity>& tickets) {
        QList<qint64> ids;
        for (const OrderEntity& ticket : tickets)
            ids.append(*ticket->id);
        return ids;
    };
    const auto at = [](qint64 id, std::optional<qint64> minutes) {
        return OrderEntity(
            {.id = id, .preparing = minutes ? std::optional(kNow.addSecs(-60 * *minutes)) : std::nullopt});
    };
    const QList<QList<OrderEntity>> cases{
        {},
        {at(1, 5)},
        {at(1, std::nullopt), at(2, std::nullopt), at(3, 30), at(4, 10), at(5, 10), at(6, 1)},
        {at(1, 10), at(2, 30), at(3, 10), at(4, std::nullopt), at(5, 30)},
        {at(1, 1), at(2, 1), at(3, std::nullopt)},
    };
    for (const QList<OrderEntity>& orders : cases) {
        QList<OrderEntity> expected = orders;
        std::stable_sort(expected.begin(), expected.end(), [](const OrderEntity& x, const OrderEntity& y) {
            if (!x->preparing || !y->preparing)
                return !x->preparing && y->preparing.has_value();
            return *x->preparing < *y->preparing;
        });
        const QList<OrderEntity> sorted = OrderListExtension::sortByPreparing(orders);
        EXPECT_EQ(idsOf(sorted), idsOf(expected));
        EXPECT_EQ(sorted.constData() == orders.constData(), idsOf(sorted) == idsOf(orders))
            << "a sorted list is shared, any other sorted anew";
    }
}

}  // namespace
}  // namespace kds
