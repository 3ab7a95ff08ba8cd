#pragma once

// The bottom bar's action row (OrderActionRow.qml) for the cook's selection. It rebuilds
// the row (order_action_rows.h) when the selection, the board's mode or the kitchen
// configuration changes, looks up the note history for UNDO TEXT at each rebuild (an
// answer for an earlier selection is dropped) and again when the history writes a key of
// the selection, and runs a tap through OrderRowActions.
//
// QML reads:
//   buttons   one map per button, left to right:
//               label        the text ("COOK", "CHANGE TABLE", ...)
//               stage        the stage look (else the management look)
//               busy         its change is awaited: the busy look, taps ignored
//               menuEntries  a drop-down's two entries; empty for a plain button
//   detail    DETAIL follows the row
// and calls trigger(index), chooseMenuEntry(index, entry) and openDetail().

#include "core/state/state_holder.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_action_dispatch.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/widgets/order_action_rows.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>

namespace kds {

class OrderBloc;
class OrderNoteHistoryChanges;
class OrderSelectionManagerCubit;

// Runs what a row's button stands for.
class OrderRowActions {
public:
    // A table or stick change whose dialog submitted; it ends with the result.
    using PendingListener = std::function<void(RowCommandKind, std::shared_ptr<PendingActionResult>)>;

    virtual ~OrderRowActions() = default;
    // command is one of row's (an assignMenu already resolved to its table or stick
    // action); mode is the mode the row was built in.
    virtual void run(const ActionRowPlan& row, const RowCommand& command, SelectedCategoryType mode,
                     PendingListener onPending) = 0;
};

// The board's own: every command one OrderBloc event, through the dispatch helpers, or
// a dialog whose save or submit adds it.
class BoardRowActions final : public OrderRowActions {
public:
    BoardRowActions(OrderBloc& bloc, SchedulerPtr scheduler);

    void run(const ActionRowPlan& row, const RowCommand& command, SelectedCategoryType mode,
             PendingListener onPending) override;

private:
    void changeTable(const ActionRowPlan& row, SelectedCategoryType mode, PendingListener onPending);
    void changeStick(const ActionRowPlan& row, SelectedCategoryType mode, PendingListener onPending);

    OrderBloc& m_bloc;
    SchedulerPtr m_scheduler;
};

// The list event of one stage action over item lines.
void addItemsStageEvent(OrderBloc& bloc, StageAction action, QList<OrderItemPair> pairs, SelectedCategoryType mode,
                        OrderFailedCallback onFailed);

struct OrderActionRowDependencies {
    StateHolder<OrderState>* board = nullptr;
    OrderSelectionManagerCubit* selection = nullptr;
    std::function<ActionRowSettings()> settings{};
    // The holders whose changes may change settings().
    QList<StateHolderBase*> settingsSources{};
    // Whether the note history holds a key; a failure answers false.
    std::function<QCoro::Task<bool>(QString key)> hasKey{};
    // Its writes: a change of a key of the selection asks again. None: asked per selection.
    OrderNoteHistoryChanges* noteHistory = nullptr;
    std::shared_ptr<OrderRowActions> actions{};
};

class OrderActionRowPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY rowChanged)
    Q_PROPERTY(bool detail READ detail NOTIFY rowChanged)

public:
    explicit OrderActionRowPresenter(OrderActionRowDependencies dependencies, QObject* parent = nullptr);
    ~OrderActionRowPresenter() override;

    [[nodiscard]] QVariantList buttons() const;
    [[nodiscard]] bool detail() const { return m_row.detail; }
    [[nodiscard]] const ActionRowPlan& row() const { return m_row; }

    Q_INVOKABLE void trigger(int index);
    Q_INVOKABLE void chooseMenuEntry(int index, int entry);
    Q_INVOKABLE void openDetail();

Q_SIGNALS:
    void rowChanged();

private:
    void rebuild();
    void lookUpPreviousNote();
    void setPending(PendingAssignment action, std::shared_ptr<PendingActionResult> result);
    void run(const RowCommand& command);
    static QCoro::Task<void> lookUp(QPointer<OrderActionRowPresenter> self, quint64 generation, QList<QString> keys,
                                    std::function<QCoro::Task<bool>(QString)> hasKey);

    OrderActionRowDependencies m_deps;
    ActionRowPlan m_row;
    std::optional<SelectedCategoryType> m_mode;
    OrderSelectionManagerState m_selection;
    bool m_hasPreviousNote = false;
    quint64 m_generation = 0;
    // The table and stick changes awaited, each with the ticket or group it was started on.
    struct Awaited {
        PendingAssignment action;
        std::shared_ptr<PendingActionResult> result;
    };
    QList<Awaited> m_pending;
    Subscription m_boardStates;
    Subscription m_selectionStates;
};

}  // namespace kds
