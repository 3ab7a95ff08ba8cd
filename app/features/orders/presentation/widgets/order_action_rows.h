#pragma once

// The buttons of the bottom bar's action row for what the cook has selected: one ticket,
// one item line, a list of item lines (a merged line, a bistro group line, a
// multi-selection) or a bistro group. Each row is a pure function of the selection, the
// board's mode and the kitchen configuration to an ActionRowPlan: the buttons left to
// right with their labels, looks and what a tap does (a RowCommand). The presenter
// (order_action_row_presenter.h) draws nothing itself: OrderActionRow.qml draws the plan
// and hands a tap back by index; the presenter turns the command into the board event.
//
//     const ActionRowPlan row = actionRowFor(selection, input);
//     // row.buttons[0].label == "COOK", row.buttons[0].command.kind == RowCommandKind::orderTap
//
// The rows never read storage: whether a previous note is stored (UNDO TEXT) comes in as
// ActionRowInput::hasPreviousNote, answered by the presenter's lookup of previousNoteKeys.

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/bloc/order_event.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/helpers/order_item_pair.h"

#include <QList>
#include <QString>

#include <optional>

namespace kds {

// The stage look (primary colour, white text) and the management look (dark grey, black
// text) of an action button.
enum class ActionButtonLook { stage, management };

enum class RowCommandKind {
    // OrderHelper::handleOrderTapped with orderAction.
    orderTap,
    // OrderHelper::handleRevertOrderTapped (done or void notice).
    orderRevert,
    // OrderHelper::handleCurrentOrderItemTapped with orderAction.
    itemTap,
    // OrderHelper::handleRevertOrderItemTapped, told the mode's tab flag.
    itemRevert,
    // The list event of stageAction over pairs.
    itemsStage,
    // OrderHelper::handleBistroGroupTapped with groupAction.
    groupTap,
    // OrderHelper::handleRevertBistroGroupTapped.
    groupRevert,
    // OrderMarkPickUpStageEvent with pickUpStage.
    pickUpStage,
    // The ticket note dialog; its save adds OrderEditTextEvent.
    orderAddText,
    orderUndoText,
    // The per-item note dialog over pairs; a non-empty save adds OrderItemsEditTextEvent.
    itemsAddText,
    itemUndoText,
    // OrderItemsUndoTextEvent over pairs.
    itemsUndoText,
    // The change-table dialog, the table-stick dialog.
    tableAction,
    stickAction,
    // The drop-down of both: menu entry 0 the table action, entry 1 the stick action.
    assignMenu,
    // The ticket detail dialog.
    detail,
};

struct RowCommand {
    RowCommandKind kind = RowCommandKind::orderTap;
    OrderAction orderAction = OrderAction::cook;
    OrderBistroGroupAction groupAction = OrderBistroGroupAction::cook;
    StageAction stageAction = StageAction::markCook;
    PickUpStage pickUpStage = PickUpStage::preparing;
    QList<OrderItemPair> pairs{};

    bool operator==(const RowCommand&) const = default;
};

struct ActionButtonPlan {
    QString label{};
    ActionButtonLook look = ActionButtonLook::stage;
    RowCommand command{};
    // A drop-down button's menu: entry 0 the table action's label, entry 1 the stick's.
    QList<QString> menuEntries{};
    // Its action is running: the button shows the busy look and ignores taps.
    bool busy = false;

    bool operator==(const ActionButtonPlan&) const = default;
};

struct ActionRowPlan {
    QList<ActionButtonPlan> buttons{};
    // DETAIL follows the row and stays in view while the row scrolls.
    bool detail = false;
    // What the row acts on.
    std::optional<OrderEntity> ticket{};
    std::optional<OrderItemEntity> item{};
    std::optional<OrderGroupEntity> group{};

    bool operator==(const ActionRowPlan&) const = default;

    [[nodiscard]] bool isEmpty() const { return buttons.isEmpty() && !detail; }
};

// The kitchen configuration the rows read (DataUtil's readers and their defaults).
struct ActionRowSettings {
    bool allowEditTable = false;
    bool usingStickTable = false;
    bool showTicketDetailButton = false;
    bool onlineOrderTracking = true;
    bool pickUpAutoUpdate = false;

    bool operator==(const ActionRowSettings&) const = default;
};

// A table or stick change whose result is awaited, with what it was started on.
struct PendingAssignment {
    RowCommandKind kind = RowCommandKind::tableAction;
    // assignmentTargetOf the row it was started from.
    QString target{};

    bool operator==(const PendingAssignment&) const = default;
};

struct ActionRowInput {
    // The board's mode; none while the board is not loaded (treated as not history).
    std::optional<SelectedCategoryType> mode{};
    ActionRowSettings settings{};
    // The lookup of previousNoteKeys answered true.
    bool hasPreviousNote = false;
    // The table and stick changes awaited: the assignment button of the ticket or bistro
    // group each was started on is busy; every other ticket's is not.
    QList<PendingAssignment> pending{};
};

namespace ActionRowLabels {
inline const QString cook = QStringLiteral("COOK");
inline const QString ready = QStringLiteral("READY");
inline const QString done = QStringLiteral("DONE");
inline const QString hold = QStringLiteral("HOLD");
inline const QString revert = QStringLiteral("REVERT");
inline const QString notice = QStringLiteral("NOTICE");
inline const QString addText = QStringLiteral("ADD TEXT");
inline const QString undoText = QStringLiteral("UNDO TEXT");
inline const QString detail = QStringLiteral("DETAIL");
}  // namespace ActionRowLabels

// What the table and stick changes of a row act on: "bistro-<group id>" on a bistro group's
// row, "order-<ticket id>" on a ticket's, empty on the rows of item lines.
[[nodiscard]] QString assignmentTargetOf(const ActionRowPlan& row);

// The row for the selection, or an empty row when a field its type needs is missing.
[[nodiscard]] ActionRowPlan actionRowFor(const OrderSelectionManagerState& selection, const ActionRowInput& input);

[[nodiscard]] ActionRowPlan ticketActionRow(const OrderEntity& ticket, bool ticketActionsOnly,
                                            const ActionRowInput& input);
[[nodiscard]] ActionRowPlan itemActionRow(const OrderItemEntity& item, const OrderEntity& ticket,
                                          const ActionRowInput& input);
[[nodiscard]] ActionRowPlan itemListActionRow(const QList<OrderItemPair>& pairs,
                                              const std::optional<OrderGroupEntity>& group, bool multi,
                                              const ActionRowInput& input);
// Empty, with no DETAIL either, when the group's last ticket has no bistro group record.
[[nodiscard]] ActionRowPlan bistroGroupActionRow(const OrderGroupEntity& group, bool ticketActionsOnly,
                                                 const ActionRowInput& input);

// The next customer pick-up stage the ticket row offers; none for all but online take-away.
[[nodiscard]] std::optional<PickUpStage> offeredPickUpStage(const OrderEntity& ticket,
                                                            const ActionRowSettings& settings);
[[nodiscard]] QString pickUpStageLabel(PickUpStage stage);

// Whether the ticket (or a group's last ticket) is offered the table assignment.
[[nodiscard]] bool isAssignmentEligible(const OrderEntity& ticket, const std::optional<SelectedCategoryType>& mode,
                                        const ActionRowSettings& settings);
[[nodiscard]] ActionButtonPlan assignmentButton(const OrderEntity& ticket, const ActionRowSettings& settings);
// "Change Table", "Change to Table" or "Assign Table"; "Change to Stick", "Change Stick" or
// "Assign Stick". Upper-cased they are the dialogs' titles.
[[nodiscard]] QString tableActionLabel(const OrderEntity& ticket);
[[nodiscard]] QString stickActionLabel(const OrderEntity& ticket);

// The item's own void, its ticket's void flag on it, or a voided ticket.
[[nodiscard]] bool isPairVoided(const OrderItemEntity& item, const OrderEntity& ticket);
// The pairs of a list that are not voided, in order.
[[nodiscard]] QList<OrderItemPair> livePairs(const QList<OrderItemPair>& pairs);

// The note-history keys whose presence shows UNDO TEXT for the selection, in lookup order
// (the first found is enough); empty when the row has no UNDO TEXT.
[[nodiscard]] QList<QString> previousNoteKeys(const OrderSelectionManagerState& selection);

}  // namespace kds
