#include "core/extensions/order_extension.h"

#include "core/extensions/date_extension.h"
#include "core/theme/app_color.h"

#include <QtNumeric>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace kds {

namespace {

// Whole seconds spent preparing; 0 before preparation starts.
qint64 elapsedPreparingSecs(const OrderItemEntity& item, const DateTime& now) {
    if (!item.preparing)
        return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(DateExtension::elapsedSince(*item.preparing, now)).count();
}

// Quantity x estimated minutes x 60, saturated at the ends of the 64-bit range: the server
// may send any number, and an item that would need more seconds than there are is simply
// never overtime.
qint64 cookBudgetSecs(const OrderItemEntity& item) {
    const qint64 quantity = item.quantity;
    const qint64 minutesEach = item.estimatedCookTime.value_or(0);
    qint64 minutes = 0;
    qint64 seconds = 0;
    if (!qMulOverflow(quantity, minutesEach, &minutes) && !qMulOverflow(minutes, qint64(60), &seconds)) {
        return seconds;
    }
    return (quantity < 0) != (minutesEach < 0) ? std::numeric_limits<qint64>::min()
                                               : std::numeric_limits<qint64>::max();
}

}  // namespace

bool OrderExtension::isTicketVoided(const OrderEntity& order) {
    if (order->status == OrderStatus::voidNoticed)
        return false;
    if (order->status == OrderStatus::voided)
        return true;
    return std::ranges::any_of(order->orderItems, &OrderItemEntity::isOrderVoided);
}

bool OrderExtension::isVoidNoticed(const OrderEntity& order) {
    return order->status == OrderStatus::voidNoticed;
}

bool OrderItemExtension::isVoidNoticed(const OrderItemEntity& item) {
    return item.status == OrderItemStatus::voidNoticed;
}

bool OrderItemExtension::isOvertime(const OrderItemEntity& item, const DateTime& now) {
    if (!item.estimatedCookTime)
        return false;
    return elapsedPreparingSecs(item, now) >= cookBudgetSecs(item) && item.status == OrderItemStatus::preparing;
}

bool OrderItemExtension::isCloseToServe(const OrderItemEntity& item, const DateTime& now) {
    if (!item.estimatedCookTime)
        return false;
    const auto threshold = static_cast<qint64>(std::floor(0.9 * static_cast<double>(cookBudgetSecs(item))));
    return !isOvertime(item, now) && elapsedPreparingSecs(item, now) >= threshold
           && item.status == OrderItemStatus::preparing;
}

std::optional<DateTime> OrderItemExtension::timingIconsHoldUntil(const OrderItemEntity& item, const DateTime& now) {
    // Without a start the elapsed time stays 0; without a cook time or out of preparing neither
    // icon shows.
    if (!item.estimatedCookTime || item.status != OrderItemStatus::preparing || !item.preparing)
        return std::nullopt;
    const qint64 budget = cookBudgetSecs(item);
    const auto threshold = static_cast<qint64>(std::floor(0.9 * static_cast<double>(budget)));
    const qint64 elapsed = elapsedPreparingSecs(item, now);
    const qint64 startUs = item.preparing->toUtc().usSinceEpoch();
    std::optional<DateTime> until;
    for (const qint64 mark : {threshold, budget}) {
        // Whole seconds only grow with the clock: a mark reached stays reached.
        if (elapsed >= mark)
            continue;
        // The seconds are cut towards zero: a mark above 0 is reached mark seconds after the
        // start, any other a second and less before it.
        qint64 secs = 0;
        qint64 offsetUs = 0;
        qint64 atUs = 0;
        const bool overflows = (mark <= 0 && qSubOverflow(mark, qint64(1), &secs))
                               || qMulOverflow(mark > 0 ? mark : secs, qint64(1000000), &offsetUs)
                               || qAddOverflow(startUs, offsetUs + (mark > 0 ? 0 : 1), &atUs);
        const std::optional<DateTime> at = overflows ? std::nullopt : DateTime::fromUsSinceEpoch(atUs);
        if (!at) {
            // Beyond any time a clock shows, or (far back) not worth a guess.
            if (mark > 0)
                continue;
            return now;
        }
        if (!until || *at < *until)
            until = *at;
    }
    return until;
}

bool OrderItemExtension::isDifferentStation(const OrderItemEntity& item,
                                            const std::optional<CategoryKdsEntity>& category) {
    if (!category || category->name == QLatin1String("ALL") || !category->isSubCategory)
        return false;
    const auto ids = item.categoryKdsIds();
    return !ids.isEmpty() && !ids.contains(category->id);
}

QColor OrderItemExtension::getBgColor(const OrderItemEntity& item, const std::optional<CategoryKdsEntity>& category,
                                      const OrderEntity& order, const DateTime& now) {
    if (item.status == OrderItemStatus::voidNoticed || order->status == OrderStatus::voidNoticed)
        return AppColor::voidNoticeStatusColor();
    switch (item.status) {
    case OrderItemStatus::hold:
        return AppColor::holdStatusColor();
    case OrderItemStatus::ready:
        return AppColor::readyStatusColor();
    case OrderItemStatus::cook:
        return AppColor::cookStatusColor();
    default:
        break;
    }
    if (isOvertime(item, now) && order->status != OrderStatus::voided && !item.isVoid)
        return AppColor::overtimeColor();
    if (isCloseToServe(item, now))
        return AppColor::closeToServeColor();
    if (isDifferentStation(item, category))
        return AppColor::differentStationColor();
    return QColor(Qt::transparent);
}

QList<OrderEntity> OrderListExtension::sortByPreparing(const QList<OrderEntity>& orders) {
    // Tickets not yet preparing compare as earliest.
    const auto before = [](const OrderEntity& x, const OrderEntity& y) {
        const std::optional<DateTime>& a = x->preparing;
        const std::optional<DateTime>& b = y->preparing;
        if (!a || !b)
            return !a && b.has_value();
        return *a < *b;
    };
    // The board's lists come sorted, and every rebuild sorts what it shows again: a sorted list
    // is its own stable sort, shared rather than copied.
    if (std::is_sorted(orders.cbegin(), orders.cend(), before))
        return orders;
    // Tickets are large values: order their positions, then copy each ticket once into place.
    std::vector<qsizetype> positions(static_cast<std::size_t>(orders.size()));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qsizetype x, qsizetype y) { return before(orders[x], orders[y]); });
    QList<OrderEntity> sorted;
    sorted.reserve(orders.size());
    for (const qsizetype position : positions)
        sorted.append(orders[position]);
    return sorted;
}

}  // namespace kds
