/*
 * Turns ticket and order item fields into the short texts and icon file names of a card. Each
 * function works only from its arguments and keeps no state; an absent optional means there is
 * nothing to show, except that an absent stage has a marker text of its own.
 */
#include "features/orders/presentation/widgets/ticket_labels.h"

#include "core/extensions/date_extension.h"

namespace kds {

namespace TicketPickUpLabels {

// The stamps are tested from the last stage back to the first, so a ticket with both a preparing
// and a closed stamp counts as closed. Reversing the tests would leave every ticket at its
// earliest stage.
std::optional<PickUpStage> latestStage(const OrderEntity& ticket) {
    if (ticket->pickUpClosedAt)
        return PickUpStage::closed;
    if (ticket->pickUpReadyAt)
        return PickUpStage::ready;
    if (ticket->pickUpPreparingAt)
        return PickUpStage::preparing;
    return std::nullopt;
}

QString stageMarkerText(std::optional<PickUpStage> stage) {
    return stage ? enumLabel(*stage) : QStringLiteral("RECEIVED");
}

QString pickUpTimeText(const DateTime& pickUpAt, const DateTime& now, const std::optional<QString>& zoneName) {
    // Both instants are converted to the same zone before their days are compared. In a UTC+1
    // branch, 23:30 UTC on 4 March is 00:30 on 5 March, so while the branch still has 4 March the
    // text carries the date: "5 Mar 00:30".
    const ZonedDateTime at = DateExtension::convertUtcToBranchtz(pickUpAt, zoneName);
    const ZonedDateTime today = DateExtension::convertUtcToBranchtz(now.toUtc(), zoneName);
    const QString time = DateExtension::toTimeString(at);
    if (DateExtension::isSameDayAs(at, today))
        return time;
    return DateExtension::formatDayMonth(at) + u' ' + time;
}

}  // namespace TicketPickUpLabels

namespace OrderItemWeightLabel {

std::optional<QString> pillText(const OrderItemEntity& item) {
    std::optional<QString> weight = item.formattedWeight();
    // An absent weight stays absent even when a unit is set, so a unit never appears alone.
    if (weight && item.menuWeightUnit && !item.menuWeightUnit->isEmpty())
        *weight += u' ' + *item.menuWeightUnit;
    return weight;
}

}  // namespace OrderItemWeightLabel

namespace OrderHelper {

std::optional<QString> buildOrderServiceIcon(const std::optional<OrderType>& type) {
    if (!type)
        return std::nullopt;
    switch (*type) {
    case OrderType::dinein:
    case OrderType::dineinOnline:
    case OrderType::tableOrder:
    case OrderType::kioskOrder:
    case OrderType::kioskDineIn:
        return QStringLiteral("utensils-solid.svg");
    case OrderType::delivery:
    case OrderType::deliveryOnline:
        return QStringLiteral("motorcycle-solid.svg");
    case OrderType::takeaway:
    case OrderType::takeawayOnline:
    case OrderType::kioskTakeAway:
        return QStringLiteral("shopping-bag-solid.svg");
    case OrderType::general:
        return QStringLiteral("cash-register-solid.svg");
    }
    // A value that matches none of the cases gets no icon, the same as no type.
    return std::nullopt;
}

}  // namespace OrderHelper

}  // namespace kds
