#pragma once

// The board's selection, one for the process: the cards select and toggle through it, the
// bottom action bar picks its row from its type, and the board keeps it in step with every
// new board (syncWithOrders) and clears it on every action (deselect).
//
// A refused join of a multi-selection leaves the selection as it is and asks for the red
// failure snack bar through failedSnackbarRequested.

#include "core/state/cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace kds {

class OrderSelectionManagerCubit final : public Cubit<OrderSelectionManagerState> {
    Q_OBJECT
    // The selection type's name ("order", "multiItem", ...), "" when nothing is selected.
    Q_PROPERTY(QString selectionType READ selectionTypeName NOTIFY stateChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY stateChanged)
    Q_PROPERTY(int selectedLineCount READ selectedLineCount NOTIFY stateChanged)

public:
    static inline const QString kStatusesCannotMix = QStringLiteral("These statuses can't be selected together.");

    explicit OrderSelectionManagerCubit(QObject* parent = nullptr);

    // Selects one ticket, item line, bistro group or bistro group line; the same one again
    // deselects. Other types are ignored here.
    void select(OrderSelectionType type, std::optional<OrderGroupEntity> selectedGroup = std::nullopt,
                std::optional<OrderEntity> selectedOrder = std::nullopt,
                std::optional<OrderItemEntity> selectedOrderItem = std::nullopt, bool ticketActionsOnly = false);
    // A merged line of a ticket card, or of a bistro card.
    void selectFlatItem(const QList<OrderItemPair>& pairs, const OrderItemEntity& item);
    void selectBistroFlatItem(const QList<OrderItemPair>& pairs, const OrderGroupEntity& group,
                              const OrderItemEntity& item);

    void startMultiSelect(std::optional<SelectedCategoryType> tab, const OrderItemEntity& item,
                          const OrderEntity& order);
    void startMultiSelectFlat(std::optional<SelectedCategoryType> tab, const QList<OrderItemPair>& pairs,
                              const OrderItemEntity& item);
    void startMultiSelectWithConstituents(std::optional<SelectedCategoryType> tab, const QList<OrderItemPair>& pairs,
                                          const OrderItemEntity& item);

    void toggleItemInMultiSelect(const OrderItemEntity& item, const OrderEntity& order);
    void toggleFlatItemInMultiSelect(const QList<OrderItemPair>& pairs);
    void toggleBistroFlatItemInMultiSelect(const QList<OrderItemPair>& pairs);
    void toggleConstituentsInMultiSelect(const QList<OrderItemPair>& pairs);
    void selectAllInMultiSelect(const QList<OrderItemPair>& pairs);
    // Empties the multi-selection but keeps it open.
    Q_INVOKABLE void clearMultiSelection();
    Q_INVOKABLE void deselect();

    // Re-points the selection at the board's fresh tickets (current, recent, held, in that
    // order; a later copy of an id wins) or drops it when they are gone.
    void syncWithOrders(const QList<OrderEntity>& tickets);
    // The same over the lists as the board holds them, without joining them first.
    void syncWithOrders(std::initializer_list<const QList<OrderEntity>*> lists);

    [[nodiscard]] QString selectionTypeName() const;
    [[nodiscard]] bool hasSelection() const { return state().orderSelectionType.has_value(); }
    [[nodiscard]] int selectedLineCount() const;

Q_SIGNALS:
    void failedSnackbarRequested(const QString& message);

private:
    // What a walk over one list of the board found for the selection. A list that comes
    // again unchanged (the same shared list) for the same selection is not walked again:
    // the board re-uses the lists a change leaves as they were, so most of a big board is
    // walked once per selection rather than once per board.
    struct ListScan {
        struct Line {
            const OrderItemEntity* item = nullptr;
            const OrderEntity* order = nullptr;
        };
        // Kept so that the tickets found stay where they are.
        QList<OrderEntity> list;
        std::vector<qint64> lineIds;
        std::optional<qint64> orderId;
        std::optional<qint64> groupId;
        // The last match in the list of the ticket, of each line id, of the group's tickets.
        const OrderEntity* order = nullptr;
        std::vector<Line> lines;
        std::vector<const OrderEntity*> members;
        // Whether each ticket of the list held any of them.
        std::vector<bool> matched;
    };

    // previous: the last scan of the same list, whose tickets that held nothing are not read
    // again.
    [[nodiscard]] static ListScan scan(const QList<OrderEntity>& list, std::vector<qint64> lineIds,
                                       std::optional<qint64> orderId, std::optional<qint64> groupId,
                                       const ListScan* previous = nullptr);

    void startMultiSelectWith(std::optional<SelectedCategoryType> tab, QList<OrderItemPair> pairs,
                              OrderItemStatus status);
    void refuse();
    // Emits the selection with these lines, or deselects when none are left.
    void emitLines(QList<OrderItemPair> lines);

    std::vector<ListScan> m_scans;
};

}  // namespace kds
