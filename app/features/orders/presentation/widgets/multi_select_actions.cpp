/*
 * Works out which order lines a multi-selection could take in, and from that the state of the
 * pills that select or clear them all. The presenter listens to the selection and to the board; a
 * change of the selection, or of the board's mode, runs update, which rebuilds the universe of
 * selectable lines and then the pills. It signals when the pills differ. A tap goes to the
 * selection cubit and changes nothing here directly: the new selection comes back through the
 * listener.
 */
#include "features/orders/presentation/widgets/multi_select_actions.h"

#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/widgets/order_action_rows.h"

#include <QSet>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::multi_select_actions {

// No mode counts as current orders. The result refers into buckets, so a caller that passes a
// temporary must copy the list within the same expression, as multiSelectUniverse does.
const QList<OrderEntity>& modeList(const BucketedOrders& buckets, std::optional<SelectedCategoryType> mode) {
    if (mode == SelectedCategoryType::hold) {
        return buckets.hold;
    }
    return mode == SelectedCategoryType::recentOrders ? buckets.recent : buckets.current;
}

bool expandsPackages(const OrderEntity& ticket, bool fineDining) {
    // A bistro group is opened whatever its order type.
    return fineDining
           && (ticket->bistroGroup || ticket->type == OrderType::dinein || ticket->type == OrderType::tableOrder);
}

// The ticket's lines a cook can pick: the station's, with set menus opened into their
// course lines on a fine-dining ticket.
QList<OrderItemEntity> selectableItems(const OrderEntity& ticket, const MultiSelectBoardView& view) {
    // The station's filter runs on the ticket's own lines, before set menus are opened: a set menu
    // that passes it brings in the lines of all its courses.
    const QList<OrderItemEntity> items =
        OrderHelper::getFilteredItemsByCategoryKds(view.categories, view.selectedCategory, ticket->orderItems);
    if (!expandsPackages(ticket, view.fineDining)) {
        return items;
    }
    QList<OrderItemEntity> opened;
    for (const OrderItemEntity& item : items) {
        // A set menu without courses stays as a single line; opening it would make it vanish from
        // the choice.
        const bool isPackage =
            (item.menuPackage == 2 || item.menuPackage == 3) && item.package && !item.package->courses.isEmpty();
        if (!isPackage) {
            opened.append(item);
            continue;
        }
        for (const OrderItemCourseEntity& course : item.package->courses) {
            opened.append(course.items);
        }
    }
    return opened;
}

QSet<qint64> selectedItemIds(const QList<OrderItemPair>& pairs) {
    QSet<qint64> ids;
    for (const OrderItemPair& pair : pairs) {
        // Lines without an id are left out, so they play no part in deciding whether everything is
        // selected.
        if (pair.item.id) {
            ids.insert(*pair.item.id);
        }
    }
    return ids;
}

}  // namespace detail::multi_select_actions

QList<OrderItemPair> multiSelectUniverse(const OrderSelectionManagerState& selection, const OrderLoaded* board,
                                         const MultiSelectBoardView& view) {
    using namespace detail::multi_select_actions;
    if (!selection.multiSelectStatus || board == nullptr) {
        return {};
    }
    const std::optional<SelectedCategoryType> mode = board->categoryType();
    QList<OrderEntity> tickets;
    if (view.selectedCategory && !OrderHelper::isAllCategories(view.selectedCategory)) {
        // For one station the three lists are put together and sorted into buckets anew, so a
        // ticket's mode is the one bucketByCategoryKds gives it for that station, not the board
        // list it came from.
        QList<OrderEntity> all = board->loadedInitialOrders();
        all.append(board->loadedInitialHoldOrders());
        all.append(board->loadedInitialRecentOrders());
        tickets = modeList(
            OrderHelper::bucketByCategoryKds(view.categories, view.selectedCategory, view.fineDining, all), mode);
    } else {
        tickets = modeList(BucketedOrders{.current = board->loadedInitialOrders(),
                                          .hold = board->loadedInitialHoldOrders(),
                                          .recent = board->loadedInitialRecentOrders()},
                           mode);
    }
    const QList<OrderItemPair> selected = selection.selectedOrderItems.value_or(QList<OrderItemPair>{});
    // all_of is true for an empty list, hence the check before it: with nothing selected yet, the
    // lines that are not voided are offered. A mixed selection counts as not voided too.
    const bool allVoided = !selected.isEmpty() && std::all_of(selected.cbegin(), selected.cend(), [](const auto& p) {
        return isPairVoided(p.item, p.order);
    });
    QList<OrderItemPair> universe;
    for (const OrderEntity& ticket : tickets) {
        for (const OrderItemEntity& item : selectableItems(ticket, view)) {
            OrderItemPair pair{item, ticket};
            // Voided and other lines are not offered together: the universe follows the kind
            // already selected. The selection's own rule is asked as well, line by line.
            if (isPairVoided(item, ticket) == allVoided && selection.canJoinMultiSelect({pair})) {
                universe.append(std::move(pair));
            }
        }
    }
    return universe;
}

MultiSelectPills multiSelectPillsFor(const OrderSelectionManagerState& selection,
                                     const QList<OrderItemPair>& universe) {
    using namespace detail::multi_select_actions;
    MultiSelectPills pills;
    if (selection.orderSelectionType != OrderSelectionType::multiItem) {
        return pills;
    }
    pills.shown = true;
    const QSet<qint64> universeIds = selectedItemIds(universe);
    // Asks whether the selected ids include the whole universe, so selected 1, 2 and 5 cover a
    // universe of 1 and 2. Any set contains the empty one, so without the first check an empty
    // universe would count as all selected.
    pills.allSelected =
        !universeIds.isEmpty()
        && selectedItemIds(selection.selectedOrderItems.value_or(QList<OrderItemPair>{})).contains(universeIds);
    // With a single line there is nothing more to gain from selecting all.
    pills.selectShown = universe.size() > 1;
    if (pills.selectShown) {
        pills.selectLabel = pills.allSelected ? QStringLiteral("Deselect All") : QStringLiteral("Select All");
    }
    return pills;
}

MultiSelectActionsPresenter::MultiSelectActionsPresenter(StateHolder<OrderState>& board,
                                                         OrderSelectionManagerCubit& selection,
                                                         std::function<MultiSelectBoardView()> view, QObject* parent)
    : QObject(parent), m_board(board), m_selection(selection), m_view(std::move(view)) {
    m_selectionStates = m_selection.listen([this](const OrderSelectionManagerState&) { update(); });
    // Only a change of the mode redraws the pills: the selection follows the board itself.
    m_boardStates = m_board.listen([this](const OrderState& state) {
        const OrderLoaded* loaded = loadedBoard(state);
        // A board that is not loaded has no mode, so leaving or reaching a loaded board counts as
        // a change of mode.
        const std::optional<SelectedCategoryType> mode =
            loaded != nullptr ? std::optional(loaded->categoryType()) : std::nullopt;
        if (mode != m_mode) {
            update();
        }
    });
    update();
}

void MultiSelectActionsPresenter::update() {
    // Held in a local because loaded is a pointer obtained from it and is used until the universe
    // is built.
    const OrderState state = m_board.state();
    const OrderLoaded* loaded = loadedBoard(state);
    m_mode = loaded != nullptr ? std::optional(loaded->categoryType()) : std::nullopt;
    const OrderSelectionManagerState selection = m_selection.state();
    // Building the universe walks through the tickets and their lines, so it is skipped outside a
    // multi-item selection. An empty view function gives a default view, as calling it would
    // throw.
    m_universe = selection.orderSelectionType == OrderSelectionType::multiItem
                     ? multiSelectUniverse(selection, loaded, m_view ? m_view() : MultiSelectBoardView{})
                     : QList<OrderItemPair>{};
    const MultiSelectPills pills = multiSelectPillsFor(selection, m_universe);
    // The universe above is replaced even when the pills stay equal and no signal goes out, so
    // toggleAll works on the lines of the latest update.
    if (pills != m_pills) {
        m_pills = pills;
        Q_EMIT changed();
    }
}

void MultiSelectActionsPresenter::toggleAll() {
    if (!m_pills.selectShown) {
        return;
    }
    if (m_pills.allSelected) {
        // Clears the whole multi-selection, including lines that are not in the universe.
        m_selection.clearMultiSelection();
    } else {
        m_selection.selectAllInMultiSelect(m_universe);
    }
}

void MultiSelectActionsPresenter::cancel() {
    m_selection.deselect();
}

}  // namespace kds
