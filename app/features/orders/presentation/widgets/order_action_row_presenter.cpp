/*
 * Turns taps on the action row into board events or dialogs, and keeps the row current for QML.
 * The presenter derives the row from the selection, the board's mode, the settings, the note
 * lookup's answer and the awaited changes, and emits only when the result differs. A tap goes from
 * trigger, chooseMenuEntry or openDetail through run to OrderRowActions, where BoardRowActions
 * picks the event by the command's kind. A table or stick change comes back through the pending
 * listener, which keeps its button busy until the result completes. Dialog callbacks and the note
 * lookup can finish late, so they hold QPointers and copies.
 */
#include "features/orders/presentation/widgets/order_action_row_presenter.h"

#include "core/widgets/modal_utils.h"
#include "features/orders/data/datasources/order_note_history.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"

#include <QVariantMap>

namespace kds {

namespace {

// The event type takes its stage as a template argument, so the stage must be known at compile
// time; addItemsStageEvent maps the runtime value to one of these instantiations.
template <StageAction A>
void addItemsStage(OrderBloc& bloc, QList<OrderItemPair> pairs, SelectedCategoryType mode,
                   OrderFailedCallback onFailed) {
    bloc.add(OrderStageOrderItemsEvent<A>(std::move(pairs), mode, std::move(onFailed)));
}

// Captures nothing, so the callback can run after the row or the presenter is gone.
OrderFailedCallback rowFailedSnackbar() {
    return [](const QString& message) { OrderHelper::showFailedSnackbar(message); };
}

// Repacks the pairs for the text dialog, keeping the order of the selection.
QList<OrderItemWithTicket> itemsWithTickets(const QList<OrderItemPair>& pairs) {
    QList<OrderItemWithTicket> items;
    for (const OrderItemPair& pair : pairs) {
        items.append({pair.item, pair.order});
    }
    return items;
}

// Adds a table or stick change with the callbacks that decide its result, reports it as
// awaited and waits for it (at most 20 seconds).
QCoro::Task<bool> awaitTableChange(const std::function<void(OrderFailedCallback, OrderSucceededCallback)>& add,
                                   RowCommandKind kind, const OrderRowActions::PendingListener& onPending,
                                   const SchedulerPtr& scheduler) {
    // Shared by both callbacks, the listener and the wait. This function has no co_await of its
    // own: it runs at once, and add and onPending are used before it returns, which is what makes
    // passing them by reference valid.
    auto result = PendingActionResult::create();
    add(
        [result](const QString& message) {
            OrderHelper::showFailedSnackbar(message);
            OrderHelper::completeAction(*result, false);
        },
        [result] { OrderHelper::completeAction(*result, true); });
    // Reported after add: a change that already ended inside add arrives completed, and setPending
    // then leaves the button alone.
    if (onPending) {
        onPending(kind, result);
    }
    return OrderHelper::awaitActionResult(result, scheduler);
}

}  // namespace

// One case per stage and no default, so a compiler that checks switches can point out a stage that
// was added to the enum but not here.
void addItemsStageEvent(OrderBloc& bloc, StageAction action, QList<OrderItemPair> pairs, SelectedCategoryType mode,
                        OrderFailedCallback onFailed) {
    switch (action) {
    case StageAction::markCook:
        return addItemsStage<StageAction::markCook>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::markReady:
        return addItemsStage<StageAction::markReady>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::markDone:
        return addItemsStage<StageAction::markDone>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::markHold:
        return addItemsStage<StageAction::markHold>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::markVoidNoticed:
        return addItemsStage<StageAction::markVoidNoticed>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::revertMarkCook:
        return addItemsStage<StageAction::revertMarkCook>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::revertMarkReady:
        return addItemsStage<StageAction::revertMarkReady>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::revertMarkDone:
        return addItemsStage<StageAction::revertMarkDone>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::revertMarkHold:
        return addItemsStage<StageAction::revertMarkHold>(bloc, std::move(pairs), mode, std::move(onFailed));
    case StageAction::revertMarkVoidNoticed:
        return addItemsStage<StageAction::revertMarkVoidNoticed>(bloc, std::move(pairs), mode, std::move(onFailed));
    }
}

BoardRowActions::BoardRowActions(OrderBloc& bloc, SchedulerPtr scheduler)
    : m_bloc(bloc), m_scheduler(std::move(scheduler)) {}

// Commands that name only a kind take their subject from row; when the ticket, item or group they
// need is absent, nothing happens. The list commands carry their own lines in command.pairs.
// Events added later from a dialog still get the mode given here, even if the board has changed
// its mode since.
void BoardRowActions::run(const ActionRowPlan& row, const RowCommand& command, SelectedCategoryType mode,
                          PendingListener onPending) {
    OrderBloc& bloc = m_bloc;
    switch (command.kind) {
    case RowCommandKind::orderTap:
        if (row.ticket) {
            OrderHelper::handleOrderTapped(command.orderAction, mode, bloc, *row.ticket);
        }
        return;
    case RowCommandKind::orderRevert:
        if (row.ticket) {
            OrderHelper::handleRevertOrderTapped(mode, bloc, *row.ticket);
        }
        return;
    case RowCommandKind::itemTap:
        if (row.item && row.ticket) {
            OrderHelper::handleCurrentOrderItemTapped(command.orderAction, mode, bloc, *row.item, *row.ticket);
        }
        return;
    case RowCommandKind::itemRevert:
        if (row.item && row.ticket) {
            OrderHelper::handleRevertOrderItemTapped(mode, bloc, stageTabFlagOfMode(mode), *row.item, *row.ticket);
        }
        return;
    case RowCommandKind::itemsStage:
        addItemsStageEvent(bloc, command.stageAction, command.pairs, mode, rowFailedSnackbar());
        return;
    case RowCommandKind::groupTap:
        if (row.group) {
            OrderHelper::handleBistroGroupTapped(command.groupAction, mode, bloc, *row.group);
        }
        return;
    case RowCommandKind::groupRevert:
        if (row.group) {
            OrderHelper::handleRevertBistroGroupTapped(mode, bloc, *row.group);
        }
        return;
    case RowCommandKind::pickUpStage:
        if (row.ticket) {
            bloc.add(OrderMarkPickUpStageEvent(*row.ticket, command.pickUpStage, mode, rowFailedSnackbar()));
        }
        return;
    case RowCommandKind::orderAddText:
        if (row.ticket) {
            // The dialog can save after the bloc is destroyed; the QPointer is null by then and
            // the text is dropped. The ticket is copied into the callback because row need not
            // outlive this call.
            QPointer<OrderBloc> target(&bloc);
            ModalUtils::showOrderAddText(
                [target, ticket = *row.ticket, mode](const QString& text) {
                    if (target) {
                        target->add(OrderEditTextEvent(ticket, text, mode));
                    }
                },
                *row.ticket);
        }
        return;
    case RowCommandKind::orderUndoText:
        if (row.ticket) {
            bloc.add(OrderUndoTextEvent(*row.ticket, mode));
        }
        return;
    case RowCommandKind::itemsAddText: {
        QPointer<OrderBloc> target(&bloc);
        ModalUtils::showBistroItemsAddText(itemsWithTickets(command.pairs),
                                           [target, mode](const QList<OrderItemEditTextParams>& changed) {
                                               // Saving without a change adds no event.
                                               if (!target || changed.isEmpty()) {
                                                   return;
                                               }
                                               QList<OrderItemTextPair> texts;
                                               for (const OrderItemEditTextParams& edit : changed) {
                                                   texts.append(OrderItemTextPair{edit.item, edit.text});
                                               }
                                               target->add(OrderItemsEditTextEvent(texts, mode, rowFailedSnackbar()));
                                           });
        return;
    }
    case RowCommandKind::itemUndoText:
        if (row.item && row.ticket) {
            bloc.add(OrderItemUndoTextEvent(*row.item, *row.ticket, mode));
        }
        return;
    // Works on the command's lines, where itemUndoText takes the row's single line and its ticket.
    case RowCommandKind::itemsUndoText:
        bloc.add(OrderItemsUndoTextEvent(command.pairs, mode, rowFailedSnackbar()));
        return;
    case RowCommandKind::tableAction:
        changeTable(row, mode, std::move(onPending));
        return;
    case RowCommandKind::stickAction:
        changeStick(row, mode, std::move(onPending));
        return;
    case RowCommandKind::detail:
        // The group row names its card's group: the detail then shows every ticket of it.
        if (row.ticket) {
            ModalUtils::showTicketDetail(*row.ticket, row.group);
        }
        return;
    // The menu itself runs nothing: chooseMenuEntry turns it into tableAction or stickAction
    // first.
    case RowCommandKind::assignMenu:
        return;
    }
}

// Only opens the dialog; the event is added when the cook submits. Each submit runs
// awaitTableChange with a fresh result, so the dialog can await the outcome while onPending lets
// the row show it as busy.
void BoardRowActions::changeTable(const ActionRowPlan& row, SelectedCategoryType mode, PendingListener onPending) {
    if (!row.ticket) {
        return;
    }
    QPointer<OrderBloc> target(&m_bloc);
    // Copies, since row is a reference that may be gone when the dialog submits.
    const std::optional<OrderGroupEntity> group = row.group;
    const OrderEntity ticket = *row.ticket;
    ChangeTableSubmit submit = [target, group, ticket, mode, onPending, scheduler = m_scheduler](
                                   std::optional<qint64> table, std::optional<qint64> area) {
        return awaitTableChange(
            [=](OrderFailedCallback onFailed, OrderSucceededCallback onSuccess) {
                if (!target) {
                    return;
                }
                // A row with a group addresses the group with one event; otherwise the event names
                // the ticket alone.
                if (group) {
                    target->add(OrderChangeTableBistroGroupEvent(*group, table, area, mode, onFailed, onSuccess));
                } else {
                    target->add(OrderChangeTableEvent(ticket, table, area, mode, onFailed, onSuccess));
                }
            },
            RowCommandKind::tableAction, onPending, scheduler);
    };
    // The title is the menu wording in capitals: for a ticket with a table, "Change Table" becomes
    // "CHANGE TABLE".
    ModalUtils::showChangeTable(std::move(submit), ticket, tableActionLabel(ticket).toUpper(),
                                group ? group->code : std::nullopt);
}

// Same flow as changeTable, but mind the argument order of the submit: here the area comes first,
// there it comes second after the table.
void BoardRowActions::changeStick(const ActionRowPlan& row, SelectedCategoryType mode, PendingListener onPending) {
    if (!row.ticket) {
        return;
    }
    QPointer<OrderBloc> target(&m_bloc);
    const std::optional<OrderGroupEntity> group = row.group;
    const OrderEntity ticket = *row.ticket;
    ChangeTableStickSubmit submit = [target, group, ticket, mode, onPending, scheduler = m_scheduler](
                                        std::optional<qint64> area, std::optional<QString> name) {
        return awaitTableChange(
            [=](OrderFailedCallback onFailed, OrderSucceededCallback onSuccess) {
                if (!target) {
                    return;
                }
                if (group) {
                    target->add(OrderChangeTableStickBistroGroupEvent(*group, area, name, mode, onFailed, onSuccess));
                } else {
                    target->add(OrderChangeTableStickEvent(ticket, area, name, mode, onFailed, onSuccess));
                }
            },
            RowCommandKind::stickAction, onPending, scheduler);
    };
    ModalUtils::showChangeTableStick(std::move(submit), ticket, stickActionLabel(ticket).toUpper(),
                                     group ? group->code : std::nullopt);
}

// The board and the selection are used without a null check, so both must be set. The settings
// function, hasKey, noteHistory and actions may be left out.
OrderActionRowPresenter::OrderActionRowPresenter(OrderActionRowDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    m_selectionStates = m_deps.selection->listen([this](const OrderSelectionManagerState&) { rebuild(); });
    m_boardStates = m_deps.board->listen([this](const OrderState& state) {
        const OrderLoaded* loaded = loadedBoard(state);
        const std::optional<SelectedCategoryType> mode =
            loaded != nullptr ? std::optional(loaded->categoryType()) : std::nullopt;
        // Of the board, the row depends on the mode alone, so a state that keeps the mode needs no
        // rebuild. A board that is not loaded counts as no mode.
        if (mode != m_mode) {
            rebuild();
        }
    });
    for (StateHolderBase* source : m_deps.settingsSources) {
        connect(source, &StateHolderBase::stateChanged, this, [this] { rebuild(); });
    }
    if (m_deps.noteHistory != nullptr) {
        connect(m_deps.noteHistory, &OrderNoteHistoryChanges::changed, this, [this](const QString& key) {
            // A write for a key outside the current selection cannot change this row, so it starts
            // no lookup.
            if (previousNoteKeys(m_selection).contains(key)) {
                lookUpPreviousNote();
            }
        });
    }
    // Builds the first row, so that QML finds one without waiting for a change.
    rebuild();
}

OrderActionRowPresenter::~OrderActionRowPresenter() = default;

// Reads its inputs afresh instead of taking them from a signal, so all triggers can share it. A
// call without a real change shows nothing: an equal row is dropped without rowChanged.
void OrderActionRowPresenter::rebuild() {
    const OrderState state = m_deps.board->state();
    const OrderLoaded* loaded = loadedBoard(state);
    m_mode = loaded != nullptr ? std::optional(loaded->categoryType()) : std::nullopt;
    const OrderSelectionManagerState selection = m_deps.selection->state();
    if (selection != m_selection) {
        // Stored before the lookup starts, since the lookup may call rebuild again: that inner
        // call finds the selection equal and starts no second lookup. The flag is cleared so that
        // UNDO TEXT of the previous selection does not show on the new one while its answer is
        // awaited.
        m_selection = selection;
        m_hasPreviousNote = false;
        lookUpPreviousNote();
    }
    QList<PendingAssignment> pending;
    for (const Awaited& awaited : std::as_const(m_pending)) {
        pending.append(awaited.action);
    }
    const ActionRowInput input{
        .mode = m_mode,
        .settings = m_deps.settings ? m_deps.settings() : ActionRowSettings{},
        .hasPreviousNote = m_hasPreviousNote,
        .pending = std::move(pending),
    };
    ActionRowPlan row = actionRowFor(m_selection, input);
    if (row != m_row) {
        m_row = std::move(row);
        Q_EMIT rowChanged();
    }
}

void OrderActionRowPresenter::lookUpPreviousNote() {
    // Raised before the early return, so even a selection without keys makes a running lookup
    // stale. A lookup started as generation 4, for example, gives up at its next answer once this
    // has become 5.
    ++m_generation;
    const QList<QString> keys = previousNoteKeys(m_selection);
    if (keys.isEmpty() || !m_deps.hasKey) {
        return;
    }
    lookUp(QPointer(this), m_generation, keys, m_deps.hasKey);
}

// Static and with its parameters by value, because it may outlive the presenter: the coroutine
// frame owns the copies, and self tells whether the presenter is still there. keys must not be
// empty, which lookUpPreviousNote checks, so self has been tested after an await before the code
// past the loop uses it.
QCoro::Task<void> OrderActionRowPresenter::lookUp(QPointer<OrderActionRowPresenter> self, quint64 generation,
                                                  QList<QString> keys,
                                                  std::function<QCoro::Task<bool>(QString)> hasKey) {
    // One lookup at a time, stopping at the first key found.
    for (const QString& key : keys) {
        const bool found = co_await hasKey(key);
        // Must directly follow the co_await: while it was suspended the presenter may have been
        // destroyed or a newer lookup started.
        if (!self || self->m_generation != generation) {
            co_return;
        }
        if (found) {
            self->m_hasPreviousNote = true;
            // The flag alone changes nothing on screen; the rebuild adds UNDO TEXT.
            self->rebuild();
            co_return;
        }
    }
    // Asked again after a forget.
    if (self->m_hasPreviousNote) {
        self->m_hasPreviousNote = false;
        self->rebuild();
    }
}

// A map's position in this list is the index that QML hands back to trigger and chooseMenuEntry.
QVariantList OrderActionRowPresenter::buttons() const {
    QVariantList list;
    for (const ActionButtonPlan& button : m_row.buttons) {
        list.append(QVariantMap{
            {QStringLiteral("label"), button.label},
            {QStringLiteral("stage"), button.look == ActionButtonLook::stage},
            {QStringLiteral("busy"), button.busy},
            {QStringLiteral("menuEntries"), QStringList(button.menuEntries)},
        });
    }
    return list;
}

// The index may come from an earlier, longer row, so it is checked against the current one. An
// assignMenu needs an entry and runs only through chooseMenuEntry.
void OrderActionRowPresenter::trigger(int index) {
    if (index < 0 || index >= m_row.buttons.size()) {
        return;
    }
    const ActionButtonPlan& button = m_row.buttons[index];
    if (button.busy || button.command.kind == RowCommandKind::assignMenu) {
        return;
    }
    run(button.command);
}

void OrderActionRowPresenter::chooseMenuEntry(int index, int entry) {
    if (index < 0 || index >= m_row.buttons.size()) {
        return;
    }
    const ActionButtonPlan& button = m_row.buttons[index];
    if (button.busy || button.command.kind != RowCommandKind::assignMenu || entry < 0 || entry > 1) {
        return;
    }
    // Entry 0 is the table and 1 the stick, the order in which assignmentButton fills menuEntries.
    run(RowCommand{.kind = entry == 0 ? RowCommandKind::tableAction : RowCommandKind::stickAction});
}

void OrderActionRowPresenter::openDetail() {
    if (m_row.detail) {
        run(RowCommand{.kind = RowCommandKind::detail});
    }
}

// command may be a reference into m_row's buttons. QList shares its data, so the local copy of the
// row keeps that button alive even if a rebuild replaces m_row during the call.
void OrderActionRowPresenter::run(const RowCommand& command) {
    if (!m_deps.actions) {
        return;
    }
    // The row may be rebuilt (and this one destroyed) while the command runs.
    const ActionRowPlan row = m_row;
    QPointer<OrderActionRowPresenter> self(this);
    // Without a board mode the command runs as currentOrders. The target is fixed at the tap, so a
    // change submitted after the cook selected something else still marks the ticket or group it
    // was started on.
    m_deps.actions->run(
        row, command, m_mode.value_or(SelectedCategoryType::currentOrders),
        [self, target = assignmentTargetOf(row)](RowCommandKind kind, std::shared_ptr<PendingActionResult> result) {
            if (self) {
                self->setPending(PendingAssignment{.kind = kind, .target = target}, std::move(result));
            }
        });
}

void OrderActionRowPresenter::setPending(PendingAssignment action, std::shared_ptr<PendingActionResult> result) {
    // Nothing is left to wait for: the completed signal may already have passed, and an entry
    // added now could stay busy for good.
    if (result->isCompleted()) {
        return;
    }
    // A newer change of the same ticket or group is the one its button waits for.
    m_pending.removeIf([&](const Awaited& awaited) { return awaited.action.target == action.target; });
    m_pending.append(Awaited{std::move(action), result});
    // The lambda holds a raw pointer, used for comparing only: a shared pointer in the result's
    // own connection would form a cycle that keeps the result alive. If a newer change has
    // replaced this one, nothing is removed here and the newer one stays busy.
    connect(result.get(), &PendingActionResult::completed, this, [this, waited = result.get()] {
        if (m_pending.removeIf([&](const Awaited& awaited) { return awaited.result.get() == waited; }) > 0) {
            rebuild();
        }
    });
    // Shows the button as busy if the current row is the one of this target.
    rebuild();
}

}  // namespace kds
