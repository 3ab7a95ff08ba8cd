#pragma once

// The two floating pills at the board's lower right while the cook multi-selects item
// lines: "Select All" / "Deselect All" over every line that could join the selection (the
// universe), and "Cancel " to leave multi-select. multiSelectUniverse and
// multiSelectPillsFor decide; MultiSelectActionsPresenter follows the board and the
// selection and runs the taps. QML (MultiSelectFloatingActions.qml) reads:
//   shown            only while the selection is a multi-selection
//   selectShown      the universe holds two lines or more
//   selectLabel      "Select All" or "Deselect All"
//   allSelected      every line of the universe is selected (the pill's icon)
//   cancelLabel      "Cancel "
// and calls toggleAll() and cancel().

#include "core/enums/enums.h"
#include "core/state/state_holder.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "shared/domain/entities/category_kds_entity.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kds {

class OrderSelectionManagerCubit;

struct MultiSelectBoardView {
    QList<CategoryKdsEntity> categories{};
    std::optional<CategoryKdsEntity> selectedCategory{};
    bool fineDining = false;
};

// The lines of the board's mode, on every page, that could join the multi-selection: live
// ones for a live (or empty) selection, voided ones for a voided selection. Empty without
// a multi-selection or a loaded board.
[[nodiscard]] QList<OrderItemPair> multiSelectUniverse(const OrderSelectionManagerState& selection,
                                                       const OrderLoaded* board, const MultiSelectBoardView& view);

struct MultiSelectPills {
    bool shown = false;
    bool selectShown = false;
    bool allSelected = false;
    QString selectLabel{};

    bool operator==(const MultiSelectPills&) const = default;
};

[[nodiscard]] MultiSelectPills multiSelectPillsFor(const OrderSelectionManagerState& selection,
                                                   const QList<OrderItemPair>& universe);

class MultiSelectActionsPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool selectShown READ selectShown NOTIFY changed)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
    Q_PROPERTY(QString selectLabel READ selectLabel NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    // All must outlive the presenter; view is read at every change of the selection or
    // the board's mode.
    MultiSelectActionsPresenter(StateHolder<OrderState>& board, OrderSelectionManagerCubit& selection,
                                std::function<MultiSelectBoardView()> view, QObject* parent = nullptr);

    [[nodiscard]] bool shown() const { return m_pills.shown; }
    [[nodiscard]] bool selectShown() const { return m_pills.selectShown; }
    [[nodiscard]] bool allSelected() const { return m_pills.allSelected; }
    [[nodiscard]] QString selectLabel() const { return m_pills.selectLabel; }
    [[nodiscard]] static QString cancelLabel() { return QStringLiteral("Cancel "); }

    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    void update();

    StateHolder<OrderState>& m_board;
    OrderSelectionManagerCubit& m_selection;
    std::function<MultiSelectBoardView()> m_view;
    std::optional<SelectedCategoryType> m_mode;
    QList<OrderItemPair> m_universe;
    MultiSelectPills m_pills;
    Subscription m_boardStates;
    Subscription m_selectionStates;
};

}  // namespace kds
