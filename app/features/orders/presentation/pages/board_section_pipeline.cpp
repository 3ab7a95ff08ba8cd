/*
 * Reduces a board's three ticket lists to the one list the grid paginates, and supplies the
 * empty-board text and the column width. boardSectionTickets settles on a source list, searches
 * it, then filters and narrows ticket by ticket, so clearing and sorting see only what is left.
 * Without a station, bucketing, narrowing and clearing are all skipped. Nothing is kept between
 * calls, and the inputs are never modified.
 */
#include "features/orders/presentation/pages/board_section_pipeline.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/order_search.h"

#include <algorithm>

namespace kds {

namespace {

// The presenter gives QML the same 6.0 as its columnGap; if the two differ, columns and gaps no
// longer add up to the board's width.
constexpr double kColumnGap = 6.0;

bool includedInMode(const BoardSectionInputs& inputs, const OrderEntity& ticket) {
    switch (inputs.mode) {
    case SelectedCategoryType::hold:
        return OrderHelper::shouldIncludeInHoldOrders(inputs.fineDining, ticket);
    case SelectedCategoryType::recentOrders:
        return OrderHelper::shouldIncludeInRecentOrders(inputs.fineDining, ticket, inputs.now);
    case SelectedCategoryType::currentOrders:
    case SelectedCategoryType::menu:
        break;
    }
    return OrderHelper::shouldIncludeInCurrentOrders(inputs.fineDining, ticket);
}

// Returns a reference to one of its arguments, so the lists passed in must outlive the result; a
// temporary would leave it dangling.
const QList<OrderEntity>& modeList(SelectedCategoryType mode, const QList<OrderEntity>& current,
                                   const QList<OrderEntity>& hold, const QList<OrderEntity>& recent) {
    switch (mode) {
    case SelectedCategoryType::hold:
        return hold;
    case SelectedCategoryType::recentOrders:
        return recent;
    case SelectedCategoryType::currentOrders:
    case SelectedCategoryType::menu:
        break;
    }
    return current;
}

}  // namespace

QList<OrderEntity> boardSectionTickets(const BoardSectionInputs& inputs, const BoardSearch& search) {
    const bool stationSelected = !OrderHelper::isAllCategories(inputs.selectedCategoryKds);

    // Declared outside the if because source may refer into it until the search has run.
    BucketedOrders bucketed;
    if (stationSelected) {
        QList<OrderEntity> all = inputs.current;
        all.append(inputs.hold);
        all.append(inputs.recent);
        bucketed =
            OrderHelper::bucketByCategoryKds(inputs.categories, inputs.selectedCategoryKds, inputs.fineDining, all);
    }
    const QList<OrderEntity>& source = stationSelected
                                           ? modeList(inputs.mode, bucketed.current, bucketed.hold, bucketed.recent)
                                           : modeList(inputs.mode, inputs.current, inputs.hold, inputs.recent);
    const QList<OrderEntity> searched =
        search ? search(source, inputs.searchText) : searchOrders(source, inputs.searchText);

    QList<OrderEntity> shown;
    shown.reserve(searched.size());
    for (const OrderEntity& ticket : searched) {
        if (!includedInMode(inputs, ticket)) {
            continue;
        }
        if (!stationSelected) {
            // The ticket passes with all its items here; only one that has none is dropped.
            if (!ticket->orderItems.isEmpty()) {
                shown.append(ticket);
            }
            continue;
        }
        QList<OrderItemEntity> items = OrderHelper::getFilteredItemsByCategoryKds(
            inputs.categories, inputs.selectedCategoryKds, ticket->orderItems);
        if (items.isEmpty()) {
            continue;
        }
        OrderEntity narrowed = ticket;
        narrowed.edit().orderItems = std::move(items);
        shown.append(std::move(narrowed));
    }

    // Runs after the narrowing, so a ticket is judged by the selected station's items alone, not
    // by work left at another station.
    if (stationSelected && inputs.mode != SelectedCategoryType::recentOrders) {
        shown = OrderHelper::removeClearedTickets(shown, inputs.globalShowCompleted);
    }
    return OrderListExtension::sortByPreparing(shown);
}

QString emptyBoardText(SelectedCategoryType mode) {
    switch (mode) {
    case SelectedCategoryType::hold:
        return QStringLiteral("No hold orders available");
    case SelectedCategoryType::recentOrders:
        return QStringLiteral("No recent orders available");
    case SelectedCategoryType::currentOrders:
    case SelectedCategoryType::menu:
        break;
    }
    return QStringLiteral("No orders available");
}

// With 912 pixels and 3 columns, two gaps take 12 and each column gets 900 / 3 = 300. A board
// narrower than its gaps, such as width 0 before the first layout, gives 0 instead of a negative
// width.
double boardColumnWidth(double boardWidth, int columns) {
    if (columns <= 0) {
        return 0;
    }
    return std::max(0.0, (boardWidth - (columns - 1) * kColumnGap) / columns);
}

}  // namespace kds
