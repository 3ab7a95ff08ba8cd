/*
 * Holds the fixed tables behind the order-type labels and the pick-up display's filters, and the
 * lookups that read them. The tables are indexed by an enumeration's position or by a service id
 * less one, so their rows must follow the declaration order. The assertions at the top compare the
 * name tables in the header with the enumerations at compile time.
 */
#include "core/enums/enums.h"

namespace kds {

namespace {

// The last enumerator's position plus one must equal the number of names: general is 10, and
// OrderType has 11 names. Each assertion must therefore be given the enumerator declared last; one
// appended after it is noticed only once the assertion names it. Only the count is compared, so
// names in the wrong order still compile.
template <TabledEnum E>
constexpr bool tableMatchesDeclaration(E last) {
    return static_cast<std::size_t>(last) + 1 == enumCount<E>;
}

static_assert(tableMatchesDeclaration(OrderType::general));
static_assert(tableMatchesDeclaration(OrderAction::revertHold));
static_assert(tableMatchesDeclaration(OrderStatus::voided));
static_assert(tableMatchesDeclaration(OrderBistroGroupAction::revertHold));
static_assert(tableMatchesDeclaration(OrderBistroGroupStatus::voided));
static_assert(tableMatchesDeclaration(PickUpStage::closed));
static_assert(tableMatchesDeclaration(OrderItemStatus::preparing));
static_assert(tableMatchesDeclaration(OrderSelectionType::fineDiningCourse));
static_assert(tableMatchesDeclaration(SelectedCategoryType::recentOrders));
static_assert(tableMatchesDeclaration(OrderSortMode::mostOrdered));
static_assert(tableMatchesDeclaration(CustomerServiceFilter::general));
static_assert(tableMatchesDeclaration(APIMethodType::delete_));

struct OrderTypeLabels {
    const char* shortLabel;
    const char* longLabel;
};

// Indexed by OrderType.
constexpr std::array<OrderTypeLabels, enumCount<OrderType>> kOrderTypeLabels{{
    {"Delivery", "Delivery"},
    {"Dine In", "Dine In"},
    {"Takeaway", "Takeaway"},
    {"O. Delivery", "Online Delivery"},
    {"O. Dine In", "Online Dine In"},
    {"O. Takeaway", "Online Takeaway"},
    {"Table Order", "Table Order"},
    {"K. Order", "Kiosk Order"},
    {"K. Dine In", "Kiosk Dine In"},
    {"K. Takeaway", "Kiosk Takeaway"},
    {"General", "General"},
}};

// Which filter shows each ticket type, indexed by OrderType.
constexpr std::array<CustomerServiceFilter, enumCount<OrderType>> kFilterOfOrderType{
    CustomerServiceFilter::delivery,  // delivery
    CustomerServiceFilter::dineIn,    // dinein
    CustomerServiceFilter::takeAway,  // takeaway
    CustomerServiceFilter::delivery,  // deliveryOnline
    CustomerServiceFilter::general,   // dineinOnline
    CustomerServiceFilter::takeAway,  // takeawayOnline
    CustomerServiceFilter::dineIn,    // tableOrder
    CustomerServiceFilter::general,   // kioskOrder
    CustomerServiceFilter::dineIn,    // kioskDineIn
    CustomerServiceFilter::takeAway,  // kioskTakeAway
    CustomerServiceFilter::general,   // general
};

// The filter of the branch service ids 1 to 7, indexed by id - 1.
constexpr std::array<CustomerServiceFilter, 7> kFilterOfServiceId{
    CustomerServiceFilter::delivery, CustomerServiceFilter::dineIn,  CustomerServiceFilter::takeAway,
    CustomerServiceFilter::delivery, CustomerServiceFilter::general, CustomerServiceFilter::takeAway,
    CustomerServiceFilter::dineIn,
};

// Null for a value outside the table, which callers must test for. A negative value becomes a huge
// index in the unsigned cast, so the one comparison covers both ends.
const OrderTypeLabels* labelsOf(OrderType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < kOrderTypeLabels.size() ? &kOrderTypeLabels[index] : nullptr;
}

}  // namespace

// An OrderType outside the enumeration gives an empty string.
QString OrderTypeString::getOrderTypeShortString(OrderType type) {
    const OrderTypeLabels* labels = labelsOf(type);
    return labels ? QString::fromLatin1(labels->shortLabel) : QString();
}

QString OrderTypeString::getOrderTypeLongString(OrderType type) {
    const OrderTypeLabels* labels = labelsOf(type);
    return labels ? QString::fromLatin1(labels->longLabel) : QString();
}

// Reads the type-to-filter table backwards by walking every type: dineIn gives dinein, tableOrder
// and kioskDineIn. A new OrderType needs a row in that table, since a missing one would be filled
// with the first filter, dineIn.
QList<OrderType> CustomerServiceFilterString::orderTypes(CustomerServiceFilter filter) {
    QList<OrderType> types;
    for (const OrderType type : enumValues<OrderType>()) {
        if (kFilterOfOrderType[static_cast<std::size_t>(type)] == filter)
            types.append(type);
    }
    return types;
}

CustomerServiceFilter CustomerServiceFilterFactory::groupForServiceId(qint64 serviceId) {
    // The range is tested on the signed id, before the subtraction and the cast, so 0, negative
    // and too large ids never become an index. Id 7 reads entry 6, dineIn; id 8 falls back to
    // general.
    if (serviceId < 1 || serviceId > static_cast<qint64>(kFilterOfServiceId.size()))
        return CustomerServiceFilter::general;
    return kFilterOfServiceId[static_cast<std::size_t>(serviceId - 1)];
}

QList<CustomerServiceFilter> CustomerServiceFilterFactory::availableForServiceIds(const QList<qint64>& serviceIds) {
    // One flag per filter, all false at first, so ids that share a filter count once.
    std::array<bool, enumCount<CustomerServiceFilter>> present{};
    for (const qint64 id : serviceIds)
        present[static_cast<std::size_t>(groupForServiceId(id))] = true;

    QList<CustomerServiceFilter> filters;
    // Walking the filters instead of the ids fixes the order of the result: ids 4, 1, 2 give
    // dineIn, delivery. An empty list gives no filters, while a single unknown id gives general.
    for (const CustomerServiceFilter filter : enumValues<CustomerServiceFilter>()) {
        if (present[static_cast<std::size_t>(filter)])
            filters.append(filter);
    }
    return filters;
}

}  // namespace kds
