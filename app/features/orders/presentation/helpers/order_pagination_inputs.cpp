/*
 * Compares two runs' inputs field by field, with the selected category reduced to its id.
 */
#include "features/orders/presentation/helpers/order_pagination_inputs.h"

namespace kds {

// A category whose id is empty compares equal to no category at all.
QString paginationCategoryId(const std::optional<CategoryKdsEntity>& category) {
    return category ? category->id : QString();
}

// The chain stops at the first difference, so a changed column count never reaches the tickets.
// Sizes and scales are compared exactly: the smallest change of a double makes the layouts differ.
bool OrderPaginationInputs::sameLayoutAs(const OrderPaginationInputs& other) const {
    // The cheap inputs first; the tickets, the one large input, last.
    return mode == other.mode && columns == other.columns && columnWidth == other.columnWidth
           && maxHeight == other.maxHeight && heightRatio == other.heightRatio && uiScale == other.uiScale
           && textScale == other.textScale && fineDining == other.fineDining && showServiceName == other.showServiceName
           && onlineOrderTracking == other.onlineOrderTracking
           && paginationCategoryId(selectedCategoryKds) == paginationCategoryId(other.selectedCategoryKds)
           && searchText == other.searchText && showCompletedState == other.showCompletedState
           && courseAliases == other.courseAliases && tickets == other.tickets;
}

}  // namespace kds
