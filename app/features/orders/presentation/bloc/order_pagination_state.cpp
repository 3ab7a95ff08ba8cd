/*
 * Answers questions about a packed board without changing it: which page is shown, whether two
 * states differ on the grids, and how much of each menu item is still to make. The totals walk the
 * pages, columns and cards in order, take the lines that forEachTotalledLine lets through, add
 * them up by name and sort at the end.
 */
#include "features/orders/presentation/bloc/order_pagination_state.h"

#include "core/extensions/order_extension.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace kds {

namespace {

bool countsTowardsTotals(const OrderItemEntity& item, const std::optional<CategoryKdsEntity>& category) {
    if (item.isVoid || item.isOrderVoided)
        return false;
    if (item.status == OrderItemStatus::done || item.status == OrderItemStatus::ready
        || item.status == OrderItemStatus::voidNoticed)
        return false;
    return !OrderItemExtension::isDifferentStation(item, category);
}

}  // namespace

int OrderPaginationState::currentPageIndex() const {
    return activeCategoryType ? pageIndices.value(*activeCategoryType, 0) : 0;
}

OrderPage OrderPaginationState::currentPageOrderColumns() const {
    if (pages.isEmpty())
        return {};
    const int index = currentPageIndex();
    // With 3 pages an index of 5 gives the third page, and so does a negative one.
    return index >= 0 && index < pages.size() ? pages[index] : pages.last();
}

void forEachTotalledLine(const OrderGroupEntity& card, const std::optional<CategoryKdsEntity>& category,
                         const std::function<void(const OrderItemEntity&)>& visit) {
    // The ticket is judged before its lines, so a voided ticket drops out whole, whatever its
    // lines say.
    for (const OrderEntity& ticket : card.orders) {
        if (ticket->status == OrderStatus::voidNoticed || OrderExtension::isTicketVoided(ticket))
            continue;
        for (const OrderItemEntity& item : ticket->orderItems) {
            if (countsTowardsTotals(item, category))
                visit(item);
        }
    }
}

QList<MenuItemTotal> sortedByLowerCaseName(const QList<MenuItemTotal>& totals) {
    // Each name is lowered once and paired with its position, so the sort neither lowers names at
    // every comparison nor moves the totals themselves.
    std::vector<std::pair<QString, qsizetype>> keyed;
    keyed.reserve(std::size_t(totals.size()));
    for (qsizetype i = 0; i < totals.size(); ++i)
        keyed.emplace_back(totals[i].name.toLower(), i);
    // Only the lowered name is compared, and the stable sort keeps ties in place: Tea, cola, tea
    // becomes cola, Tea, tea.
    std::ranges::stable_sort(keyed, {}, &std::pair<QString, qsizetype>::first);
    QList<MenuItemTotal> sorted;
    sorted.reserve(totals.size());
    for (const auto& entry : keyed)
        sorted.append(totals[entry.second]);
    return sorted;
}

QList<MenuItemTotal> OrderPaginationState::allPagesMenuItemTotals() const {
    QList<MenuItemTotal> totals;
    // Positions are kept rather than pointers, because appending to the totals may move them.
    // Names match by exact case, so Tea and tea stay two totals.
    QHash<QString, qsizetype> indexByName;
    for (const OrderPage& page : pages) {
        for (const OrderColumn& column : page) {
            for (const OrderGroupEntity& card : column) {
                forEachTotalledLine(card, selectedCategoryKds, [&](const OrderItemEntity& item) {
                    auto found = indexByName.constFind(item.menuName);
                    if (found == indexByName.constEnd()) {
                        // The size before the append is the position the new total is about to
                        // take.
                        found = indexByName.insert(item.menuName, totals.size());
                        totals.append(MenuItemTotal{.name = item.menuName});
                    }
                    MenuItemTotal& total = totals[*found];
                    total.quantity += item.quantity;
                    total.isWeighted = total.isWeighted || item.menuWeightable;
                });
            }
        }
    }
    return sortedByLowerCaseName(totals);
}

bool OrderPaginationState::orderBoardChanged(const OrderPaginationState& previous, const OrderPaginationState& next) {
    return previous.currentPageIndex() != next.currentPageIndex()
           || previous.currentPageOrderColumns() != next.currentPageOrderColumns();
}

}  // namespace kds
