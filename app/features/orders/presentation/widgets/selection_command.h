/*
 * Defines the selection commands as plain structs and joins them in the SelectionCommand variant,
 * one alternative for each call. A command owns its arguments as values, so it can be built,
 * compared and kept without a selection manager at hand. Whoever holds one passes it to
 * applySelectionCommand, which forwards the fields to the method of the same name.
 */
#pragma once

// What a tap on a card sends to the board's selection: one call of
// OrderSelectionManagerCubit with its arguments, as a value. The cards decide the command in
// plain C++ (ticket_card_taps.h), so the decisions are tested as tables, and only
// applySelectionCommand touches the selection manager.

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_item_pair.h"

#include <QList>

#include <optional>
#include <variant>

namespace kds {

// A forward declaration is enough because the manager is only taken by reference here; code that
// just builds commands doesn't pull in its header.
class OrderSelectionManagerCubit;

namespace SelectionCommands {

// select(type, group, order, item, ticketActionsOnly)
struct Select {
    // Select is the first alternative of SelectionCommand, so a default-built command holds these
    // values: type order, with no group, order or item.
    OrderSelectionType type = OrderSelectionType::order;
    std::optional<OrderGroupEntity> selectedGroup{};
    std::optional<OrderEntity> selectedOrder{};
    std::optional<OrderItemEntity> selectedOrderItem{};
    bool ticketActionsOnly = false;

    // The defaulted comparison covers every field, here and in the structs below, so two commands
    // are equal only when the alternative and all its arguments match. A field added later is
    // compared without further work.
    bool operator==(const Select&) const = default;
};

// Pairs come with the one item passed beside them; applySelectionCommand hands on both as they are
// and doesn't check that the item occurs in the pairs.
struct SelectFlatItem {
    QList<OrderItemPair> pairs{};
    OrderItemEntity item{};

    bool operator==(const SelectFlatItem&) const = default;
};

struct SelectBistroFlatItem {
    QList<OrderItemPair> pairs{};
    OrderGroupEntity group{};
    OrderItemEntity item{};

    bool operator==(const SelectBistroFlatItem&) const = default;
};

// The commands that start a multi-selection carry a tab, which may be none; the toggles below
// carry no tab.
struct StartMultiSelect {
    std::optional<SelectedCategoryType> tab{};
    OrderItemEntity item{};
    OrderEntity order{};

    bool operator==(const StartMultiSelect&) const = default;
};

struct StartMultiSelectFlat {
    std::optional<SelectedCategoryType> tab{};
    QList<OrderItemPair> pairs{};
    OrderItemEntity item{};

    bool operator==(const StartMultiSelectFlat&) const = default;
};

struct StartMultiSelectWithConstituents {
    std::optional<SelectedCategoryType> tab{};
    QList<OrderItemPair> pairs{};
    OrderItemEntity item{};

    bool operator==(const StartMultiSelectWithConstituents&) const = default;
};

// Names the order as well as the item, while the other toggles pass a list of pairs instead.
struct ToggleItemInMultiSelect {
    OrderItemEntity item{};
    OrderEntity order{};

    bool operator==(const ToggleItemInMultiSelect&) const = default;
};

struct ToggleFlatItemInMultiSelect {
    QList<OrderItemPair> pairs{};

    bool operator==(const ToggleFlatItemInMultiSelect&) const = default;
};

struct ToggleBistroFlatItemInMultiSelect {
    QList<OrderItemPair> pairs{};

    bool operator==(const ToggleBistroFlatItemInMultiSelect&) const = default;
};

struct ToggleConstituentsInMultiSelect {
    QList<OrderItemPair> pairs{};

    bool operator==(const ToggleConstituentsInMultiSelect&) const = default;
};

}  // namespace SelectionCommands

using SelectionCommand =
    std::variant<SelectionCommands::Select, SelectionCommands::SelectFlatItem, SelectionCommands::SelectBistroFlatItem,
                 SelectionCommands::StartMultiSelect, SelectionCommands::StartMultiSelectFlat,
                 SelectionCommands::StartMultiSelectWithConstituents, SelectionCommands::ToggleItemInMultiSelect,
                 SelectionCommands::ToggleFlatItemInMultiSelect, SelectionCommands::ToggleBistroFlatItemInMultiSelect,
                 SelectionCommands::ToggleConstituentsInMultiSelect>;

// Makes the call the command names.
void applySelectionCommand(OrderSelectionManagerCubit& selection, const SelectionCommand& command);

}  // namespace kds
