#pragma once

// The forty stage marks and reverts as data: for each action on each target, what the
// board does with the tickets that come back. OrderBloc has one handler per target that
// reads its row here; the rows keep the family's irregularities on purpose:
// - a single item's cook and ready only filter the current list: a held or recent copy of
//   its ticket stays where it is (and is replaced, as every copy is, by applyStageUpdate);
// - reverting done or a void notice on a single item takes the ticket from the recent list
//   when tapped on the history tab, else from the held list on the hold tab, else from the
//   current list, while on a ticket revert done looks only at the history-tab flag and
//   revert void notice always takes it from the recent list;
// - a bistro group's done and void notice put every returned ticket in the recent window
//   on the recent list, settled or not, and its hold puts every one on the held list.

#include "features/orders/domain/stage_rules/order_stage_rules.h"
#include "features/orders/presentation/bloc/order_event.h"
#include "features/orders/presentation/helpers/returned_orders.h"

#include <QString>

#include <array>
#include <cstddef>

namespace kds {

enum class StageTarget { order, orderItem, orderItems, bistroGroup };

enum class StageUpdate {
    // The ticket replaced on the current list (never added), its group object given to
    // every ticket of its group there.
    replaceAndSpread,
    // The current list filtered by the returned ticket; what leaves is dropped.
    filterCurrent,
    // Filtered off the current list, and onto the recent list when settled and recent.
    doneToRecent,
    // Filtered off the current list, and onto the held list when held.
    holdToHeld,
    // Filtered off the source list, and onto the current list from the recent or held one.
    revertBack,
    // Placed by ReturnedOrders::applyReturnedOrders with the row's placement.
    returned,
    // Each returned ticket replaced on the current list (never added).
    groupReplace,
    // Each filtered off the current list, and onto the recent list when recent.
    groupToRecent,
    // Each filtered off the current list and onto the held list.
    groupToHeld,
    // Each filtered off the source list and onto the current list.
    groupBack,
};

// Where revertBack and groupBack take the ticket from.
enum class StageSource {
    none,
    current,
    recent,
    held,
    // The recent list when tapped on the history tab, else the current list.
    recentIfFromRecentTab,
    // The held list when tapped on the hold tab, else the current list.
    heldIfFromHoldTab,
    // The recent list when tapped on the history tab, else the held list on the hold mode,
    // else the current list.
    recentIfFromRecentTabElseHeldOnHoldMode,
};

struct StageRow {
    StageAction action;
    StageTarget target;
    StageUpdate update;
    ReturnedPlacement placement = ReturnedPlacement::none;
    StageSource source = StageSource::none;
};

struct StageActionInfo {
    StageAction action;
    OrderStage stage;
    bool revert;
    const char* word;  // in failure texts: "Failed to " + word + ...
};

inline constexpr std::array<StageActionInfo, kStageActionCount> kStageActions{{
    {StageAction::markCook, OrderStage::cook, false, "mark cook"},
    {StageAction::markReady, OrderStage::ready, false, "mark ready"},
    {StageAction::markDone, OrderStage::done, false, "mark done"},
    {StageAction::markHold, OrderStage::hold, false, "mark hold"},
    {StageAction::markVoidNoticed, OrderStage::voidNotice, false, "mark void notice"},
    {StageAction::revertMarkCook, OrderStage::cook, true, "revert cook"},
    {StageAction::revertMarkReady, OrderStage::ready, true, "revert ready"},
    {StageAction::revertMarkDone, OrderStage::done, true, "revert done"},
    {StageAction::revertMarkHold, OrderStage::hold, true, "revert hold"},
    {StageAction::revertMarkVoidNoticed, OrderStage::voidNotice, true, "revert void notice"},
}};

namespace stage_table_detail {
using A = StageAction;
using T = StageTarget;
using U = StageUpdate;
using P = ReturnedPlacement;
using S = StageSource;
}  // namespace stage_table_detail

// Indexed by target, then by StageAction.
inline constexpr std::array<StageRow, 4 * kStageActionCount> kStageRows = [] {
    using namespace stage_table_detail;
    return std::array<StageRow, 4 * kStageActionCount>{{
        {A::markCook, T::order, U::replaceAndSpread},
        {A::markReady, T::order, U::replaceAndSpread},
        {A::markDone, T::order, U::doneToRecent},
        {A::markHold, T::order, U::holdToHeld},
        {A::markVoidNoticed, T::order, U::returned, P::addToRecent},
        {A::revertMarkCook, T::order, U::replaceAndSpread},
        {A::revertMarkReady, T::order, U::replaceAndSpread},
        {A::revertMarkDone, T::order, U::revertBack, P::none, S::recentIfFromRecentTab},
        {A::revertMarkHold, T::order, U::revertBack, P::none, S::heldIfFromHoldTab},
        {A::revertMarkVoidNoticed, T::order, U::returned, P::removeFromRecent},

        {A::markCook, T::orderItem, U::filterCurrent},
        {A::markReady, T::orderItem, U::filterCurrent},
        {A::markDone, T::orderItem, U::doneToRecent},
        {A::markHold, T::orderItem, U::holdToHeld},
        {A::markVoidNoticed, T::orderItem, U::returned, P::addToRecent},
        {A::revertMarkCook, T::orderItem, U::filterCurrent},
        {A::revertMarkReady, T::orderItem, U::filterCurrent},
        {A::revertMarkDone, T::orderItem, U::revertBack, P::none, S::recentIfFromRecentTabElseHeldOnHoldMode},
        {A::revertMarkHold, T::orderItem, U::revertBack, P::none, S::heldIfFromHoldTab},
        {A::revertMarkVoidNoticed, T::orderItem, U::revertBack, P::none, S::recentIfFromRecentTabElseHeldOnHoldMode},

        {A::markCook, T::orderItems, U::returned, P::none},
        {A::markReady, T::orderItems, U::returned, P::none},
        {A::markDone, T::orderItems, U::returned, P::addToRecent},
        {A::markHold, T::orderItems, U::returned, P::addToHold},
        {A::markVoidNoticed, T::orderItems, U::returned, P::addToRecent},
        {A::revertMarkCook, T::orderItems, U::returned, P::none},
        {A::revertMarkReady, T::orderItems, U::returned, P::none},
        {A::revertMarkDone, T::orderItems, U::returned, P::removeFromRecent},
        {A::revertMarkHold, T::orderItems, U::returned, P::removeFromHold},
        {A::revertMarkVoidNoticed, T::orderItems, U::returned, P::removeFromRecent},

        {A::markCook, T::bistroGroup, U::groupReplace},
        {A::markReady, T::bistroGroup, U::groupReplace},
        {A::markDone, T::bistroGroup, U::groupToRecent},
        {A::markHold, T::bistroGroup, U::groupToHeld},
        {A::markVoidNoticed, T::bistroGroup, U::groupToRecent},
        {A::revertMarkCook, T::bistroGroup, U::groupReplace},
        {A::revertMarkReady, T::bistroGroup, U::groupReplace},
        {A::revertMarkDone, T::bistroGroup, U::groupBack, P::none, S::recent},
        {A::revertMarkHold, T::bistroGroup, U::groupBack, P::none, S::held},
        {A::revertMarkVoidNoticed, T::bistroGroup, U::groupBack, P::none, S::recent},
    }};
}();

[[nodiscard]] constexpr const StageRow& stageRow(StageTarget target, StageAction action) {
    return kStageRows[static_cast<std::size_t>(target) * kStageActionCount + static_cast<std::size_t>(action)];
}

[[nodiscard]] constexpr const StageActionInfo& stageActionInfo(StageAction action) {
    return kStageActions[static_cast<std::size_t>(action)];
}

// Every row sits at its own index.
static_assert([] {
    for (std::size_t i = 0; i < kStageRows.size(); ++i) {
        if (static_cast<std::size_t>(kStageRows[i].target) != i / kStageActionCount
            || static_cast<std::size_t>(kStageRows[i].action) != i % kStageActionCount) {
            return false;
        }
    }
    for (std::size_t i = 0; i < kStageActions.size(); ++i) {
        if (static_cast<std::size_t>(kStageActions[i].action) != i) {
            return false;
        }
    }
    return true;
}());

// The fixed failure text of a stage action: "Failed to mark done order #12. Please try
// again.", "... order item. Please try again.", "... order items." (no second sentence),
// "... bistro group B7. Please try again.". subject: the ticket's daily number or the
// group's code; unused for items.
[[nodiscard]] QString stageFailureText(StageTarget target, StageAction action, const QString& subject = {});

// Where the tap came from, as far as the row's update reads it.
struct StageOrigin {
    std::optional<SelectedCategoryType> mode;
    bool fromHoldTab = false;
    bool fromRecentTab = false;
};

// The board after the row's update with the returned tickets (one for the ticket and item
// forms), at now (UTC, for the recent window); every other copy of a returned ticket, and
// of its bistro group, replaced too wherever it stands.
[[nodiscard]] BucketedOrders applyStageUpdate(const StageRow& row, const StageOrigin& origin,
                                              const BucketedOrders& board, const QList<OrderEntity>& returned,
                                              const DateTime& now);

}  // namespace kds
