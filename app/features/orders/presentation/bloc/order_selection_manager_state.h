#pragma once

// What is selected on the board: one ticket, one item line, one bistro group, one item line
// of a bistro group, one merged line of several tickets, or a free multi-selection of item
// lines. The bottom action bar picks its row from the type.

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_item_pair.h"

#include <QList>

#include <optional>

namespace kds {

// Every member has its initialiser, so that a state written with designated initialisers
// names only what it sets.
struct OrderSelectionManagerState {
    // None: nothing selected.
    std::optional<OrderSelectionType> orderSelectionType{};
    std::optional<OrderEntity> selectedOrder{};
    // For a merged line, the line's item as shown (summed quantity, merged status).
    std::optional<OrderItemEntity> selectedOrderItem{};
    std::optional<OrderGroupEntity> selectedGroup{};
    // The lines behind a merged line, or the multi-selection.
    std::optional<QList<OrderItemPair>> selectedOrderItems{};
    // The status of the line that started the multi-selection.
    std::optional<OrderItemStatus> multiSelectStatus{};
    // The tab the multi-selection started on.
    std::optional<SelectedCategoryType> multiSelectCategoryType{};
    // A header tap that offers ticket-level actions only.
    bool ticketActionsOnly = false;

    bool operator==(const OrderSelectionManagerState&) const = default;

    [[nodiscard]] bool isEmpty() const { return *this == OrderSelectionManagerState{}; }

    // Whether these lines may be added to (or removed from) the running multi-selection:
    // removing is always allowed; voided and live lines never mix; the status the selection
    // started with joins; otherwise only open live work that may be mixed.
    [[nodiscard]] bool canJoinMultiSelect(const QList<OrderItemPair>& pairs) const;

    // Whether a drawn line (item, or the lines it stands for) is the selected item line.
    [[nodiscard]] bool isItemRowSelected(const OrderItemEntity& item,
                                         const std::optional<QList<OrderItemPair>>& pairs) const;
};

}  // namespace kds
