/*
 * Carries out a selection command by unpacking the variant and passing its fields to the matching
 * method of the selection manager. It decides nothing and keeps no state: the alternative held
 * picks the call, and the call runs before applySelectionCommand returns.
 */
#include "features/orders/presentation/widgets/selection_command.h"

#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"

namespace kds {

namespace {

// Merges several lambdas into one callable: it inherits from each, and the using line brings their
// call operators into one overload set, so the type of the argument picks the lambda.
template <class... F>
struct CommandVisitor : F... {
    using F::operator()...;
};

}  // namespace

void applySelectionCommand(OrderSelectionManagerCubit& selection, const SelectionCommand& command) {
    using namespace SelectionCommands;
    // No lambda is generic, so a new alternative in SelectionCommand stops this from compiling
    // until it gets a lambda here.
    std::visit(
        CommandVisitor{
            [&](const Select& c) {
                selection.select(c.type, c.selectedGroup, c.selectedOrder, c.selectedOrderItem, c.ticketActionsOnly);
            },
            [&](const SelectFlatItem& c) { selection.selectFlatItem(c.pairs, c.item); },
            [&](const SelectBistroFlatItem& c) { selection.selectBistroFlatItem(c.pairs, c.group, c.item); },
            [&](const StartMultiSelect& c) { selection.startMultiSelect(c.tab, c.item, c.order); },
            [&](const StartMultiSelectFlat& c) { selection.startMultiSelectFlat(c.tab, c.pairs, c.item); },
            [&](const StartMultiSelectWithConstituents& c) {
                selection.startMultiSelectWithConstituents(c.tab, c.pairs, c.item);
            },
            [&](const ToggleItemInMultiSelect& c) { selection.toggleItemInMultiSelect(c.item, c.order); },
            [&](const ToggleFlatItemInMultiSelect& c) { selection.toggleFlatItemInMultiSelect(c.pairs); },
            [&](const ToggleBistroFlatItemInMultiSelect& c) { selection.toggleBistroFlatItemInMultiSelect(c.pairs); },
            [&](const ToggleConstituentsInMultiSelect& c) { selection.toggleConstituentsInMultiSelect(c.pairs); },
        },
        command);
}

}  // namespace kds
