#pragma once

// Board rules over tickets and item lines: voids, timing and the item's background colour.
// Times are judged against a given "now" (from the app's Clock), never the system clock.

#include <QColor>
#include <QList>

#include <optional>

#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "shared/domain/entities/category_kds_entity.h"

namespace kds {

namespace OrderExtension {

// Voided by status, or by any item carrying the ticket's void; an acknowledged void is not.
[[nodiscard]] bool isTicketVoided(const OrderEntity& order);
[[nodiscard]] bool isVoidNoticed(const OrderEntity& order);

}  // namespace OrderExtension

namespace OrderItemExtension {

[[nodiscard]] bool isVoidNoticed(const OrderItemEntity& item);
// Still preparing after quantity times the estimated cook time.
[[nodiscard]] bool isOvertime(const OrderItemEntity& item, const DateTime& now);
// Still preparing, not overtime, and past 90% of the cook time.
[[nodiscard]] bool isCloseToServe(const OrderItemEntity& item, const DateTime& now);
// Until when, from now on, isCloseToServe and isOvertime keep the answers they give at now (the
// moment itself excluded: the moment the elapsed seconds reach 90% of the cook time or all of
// it); none: for ever after.
// The answers hold only from now forwards: a clock set back must ask again.
[[nodiscard]] std::optional<DateTime> timingIconsHoldUntil(const OrderItemEntity& item, const DateTime& now);
// The chosen sub-category (not "ALL") is none of the item's categories; an item without
// categories belongs to every station.
[[nodiscard]] bool isDifferentStation(const OrderItemEntity& item, const std::optional<CategoryKdsEntity>& category);
// Status colours first, then timing, then station; transparent otherwise.
[[nodiscard]] QColor getBgColor(const OrderItemEntity& item, const std::optional<CategoryKdsEntity>& category,
                                const OrderEntity& order, const DateTime& now);

}  // namespace OrderItemExtension

namespace OrderListExtension {

// Sorted, stably: tickets not yet preparing first, then by preparing time. A list already so
// sorted comes back as it is, sharing its tickets.
[[nodiscard]] QList<OrderEntity> sortByPreparing(const QList<OrderEntity>& orders);

}  // namespace OrderListExtension

}  // namespace kds
