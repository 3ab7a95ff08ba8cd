#pragma once

// When two item lines are drawn as one row. (The status such a row shows, mergeItemStatus, is
// with the board's selection rules.)
//
// Part of the board rules of OrderHelper (a namespace, reopened by each rules header).

#include <QString>

#include "features/orders/domain/entities/order_entity.h"

namespace kds::OrderHelper {

// The key under which the cards merge identical item lines: menu name, course, note, choices,
// package kind, [parent id], status, [voided], weight. Leaving a part out merges more: without
// the parent id alike course lines of different set menus merge, without the voided flag a void
// line merges with a live one. Text parts are escaped, so a "|" inside a note or a name can
// never make two different lines meet.
[[nodiscard]] QString itemMergeKey(const OrderItemEntity& item, bool includeParentId = true,
                                   bool includeVoidState = true);

// Whether the two lines have equal keys, found without building them: the parts are compared
// one by one, the choices' text last and only when everything else is equal. The height
// estimate merges lines this way for every card of every pagination run.
[[nodiscard]] bool itemMergePartsEqual(const OrderItemEntity& a, const OrderItemEntity& b, bool includeParentId,
                                       bool includeVoidState);

// Merges identical lines of one ticket only: ticket id, menu name, course, note, choices,
// status, voided (the line's or the ticket's), weight.
[[nodiscard]] QString menuRowMergeKey(const OrderEntity& ticket, const OrderItemEntity& item);

}  // namespace kds::OrderHelper
