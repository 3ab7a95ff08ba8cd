#include "core/enums/enums.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

namespace kds {

// Readable values in failure output.
template <TabledEnum E>
std::ostream& operator<<(std::ostream& os, E value) {
    return os << enumText(value).toStdString();
}

namespace {

template <TabledEnum E>
QStringList allNames() {
    QStringList names;
    for (const E value : enumValues<E>())
        names.append(enumName(value));
    return names;
}

template <TabledEnum E>
QStringList allLabels() {
    QStringList labels;
    for (const E value : enumValues<E>())
        labels.append(enumLabel(value));
    return labels;
}

QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

// Stored and transmitted forms depend on these names and this order.
TEST(Enums, NamesInDeclarationOrder) {
    EXPECT_EQ(allNames<OrderType>(), words("delivery dinein takeaway deliveryOnline dineinOnline takeawayOnline "
                                           "tableOrder kioskOrder kioskDineIn kioskTakeAway general"));
    EXPECT_EQ(allNames<OrderAction>(), words("cook ready done hold voidNoticed revertCook revertReady revertHold"));
    EXPECT_EQ(allNames<OrderStatus>(), words("process ready cook done hold voidNoticed voided"));
    EXPECT_EQ(allNames<OrderBistroGroupAction>(),
              words("cook ready done hold voidNoticed revertCook revertReady revertHold"));
    EXPECT_EQ(allNames<OrderBistroGroupStatus>(), words("process ready cook done hold voidNoticed voided"));
    EXPECT_EQ(allNames<PickUpStage>(), words("preparing ready closed"));
    EXPECT_EQ(allNames<OrderItemStatus>(), words("done loading notdone ready cook voidNoticed hold preparing"));
    EXPECT_EQ(allNames<OrderSelectionType>(),
              words("order orderItem bistroGroup bistroGroupItem flatItem multiItem fineDiningCourse"));
    EXPECT_EQ(allNames<SelectedCategoryType>(), words("currentOrders menu hold recentOrders"));
    EXPECT_EQ(allNames<OrderSortMode>(), words("defaultOrder nameAscending nameDescending category mostOrdered"));
    EXPECT_EQ(allNames<CustomerServiceFilter>(), words("dineIn takeAway delivery general"));
    EXPECT_EQ(allNames<APIMethodType>(), words("get post put delete"));
}

TEST(Enums, TextFormIsTypeDotName) {
    EXPECT_EQ(enumText(OrderType::dinein), QStringLiteral("OrderType.dinein"));
    EXPECT_EQ(enumText(APIMethodType::delete_), QStringLiteral("APIMethodType.delete"));
    EXPECT_EQ(enumText(OrderBistroGroupStatus::voidNoticed), QStringLiteral("OrderBistroGroupStatus.voidNoticed"));
}

TEST(Enums, LookUpByExactName) {
    EXPECT_EQ(fromName<OrderType>(u"kioskTakeAway"), OrderType::kioskTakeAway);
    EXPECT_EQ(fromName<OrderType>(std::string_view("general")), OrderType::general);
    EXPECT_EQ(fromName<APIMethodType>(QStringLiteral("delete")), APIMethodType::delete_);
    EXPECT_EQ(fromName<OrderItemStatus>(u"notdone"), OrderItemStatus::notdone);

    EXPECT_EQ(fromName<OrderType>(u"DineIn"), std::nullopt);
    EXPECT_EQ(fromName<OrderType>(u"OrderType.dinein"), std::nullopt);
    EXPECT_EQ(fromName<OrderType>(u""), std::nullopt);
    EXPECT_EQ(fromName<APIMethodType>(u"delete_"), std::nullopt);

    for (const OrderStatus status : enumValues<OrderStatus>())
        EXPECT_EQ(fromName<OrderStatus>(enumName(status)), status);
}

TEST(Enums, ValueOutsideTheEnumerationHasNoName) {
    const auto stray = static_cast<OrderType>(99);
    EXPECT_TRUE(enumName(stray).isEmpty());
    EXPECT_TRUE(OrderTypeString::getOrderTypeShortString(stray).isEmpty());
}

TEST(Enums, Labels) {
    EXPECT_EQ(allLabels<PickUpStage>(), (QStringList{"PREPARING", "READY TO PICKUP", "CLOSED"}));
    EXPECT_EQ(allLabels<OrderSortMode>(),
              (QStringList{QStringLiteral("Default"), QStringLiteral("Name A\u2013Z"), QStringLiteral("Name Z\u2013A"),
                           QStringLiteral("Category"), QStringLiteral("Most ordered")}));
    EXPECT_EQ(allLabels<CustomerServiceFilter>(), (QStringList{"Dine In", "Take Away", "Delivery", "General"}));
}

TEST(OrderTypeString, ShortAndLongLabels) {
    struct Case {
        OrderType type;
        const char* shortLabel;
        const char* longLabel;
    };
    const Case cases[] = {
        {OrderType::delivery, "Delivery", "Delivery"},
        {OrderType::dinein, "Dine In", "Dine In"},
        {OrderType::takeaway, "Takeaway", "Takeaway"},
        {OrderType::deliveryOnline, "O. Delivery", "Online Delivery"},
        {OrderType::dineinOnline, "O. Dine In", "Online Dine In"},
        {OrderType::takeawayOnline, "O. Takeaway", "Online Takeaway"},
        {OrderType::tableOrder, "Table Order", "Table Order"},
        {OrderType::kioskOrder, "K. Order", "Kiosk Order"},
        {OrderType::kioskDineIn, "K. Dine In", "Kiosk Dine In"},
        {OrderType::kioskTakeAway, "K. Takeaway", "Kiosk Takeaway"},
        {OrderType::general, "General", "General"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.type).toStdString());
        EXPECT_EQ(OrderTypeString::getOrderTypeShortString(c.type), QString::fromUtf8(c.shortLabel));
        EXPECT_EQ(OrderTypeString::getOrderTypeLongString(c.type), QString::fromUtf8(c.longLabel));
    }
}

TEST(CustomerServiceFilterString, OrderTypesOfEachFilter) {
    using enum OrderType;
    EXPECT_EQ(CustomerServiceFilterString::orderTypes(CustomerServiceFilter::dineIn),
              (QList<OrderType>{dinein, tableOrder, kioskDineIn}));
    EXPECT_EQ(CustomerServiceFilterString::orderTypes(CustomerServiceFilter::takeAway),
              (QList<OrderType>{takeaway, takeawayOnline, kioskTakeAway}));
    EXPECT_EQ(CustomerServiceFilterString::orderTypes(CustomerServiceFilter::delivery),
              (QList<OrderType>{delivery, deliveryOnline}));
    EXPECT_EQ(CustomerServiceFilterString::orderTypes(CustomerServiceFilter::general),
              (QList<OrderType>{dineinOnline, kioskOrder, general}));
}

TEST(CustomerServiceFilterFactory, GroupForServiceId) {
    using enum CustomerServiceFilter;
    const std::pair<qint64, CustomerServiceFilter> cases[] = {
        {1, delivery}, {2, dineIn}, {3, takeAway}, {4, delivery}, {5, general},
        {6, takeAway}, {7, dineIn}, {0, general},  {8, general},  {-3, general},
    };
    for (const auto& [id, filter] : cases)
        EXPECT_EQ(CustomerServiceFilterFactory::groupForServiceId(id), filter) << "service id " << id;
}

TEST(CustomerServiceFilterFactory, AvailableFiltersInDeclarationOrder) {
    using enum CustomerServiceFilter;
    struct Case {
        QList<qint64> ids;
        QList<CustomerServiceFilter> filters;
    };
    const Case cases[] = {
        {{2, 7, 9}, {dineIn, general}},
        {{5, 1, 3}, {takeAway, delivery, general}},
        {{4, 4, 1}, {delivery}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomerServiceFilterFactory::availableForServiceIds(c.ids), c.filters);
}

}  // namespace
}  // namespace kds
