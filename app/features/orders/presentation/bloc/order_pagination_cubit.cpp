/*
 * Turns the inputs of a board rebuild into pages through the cache and keeps a page index for each
 * mode. The page turns work out an index and hand it to movePage, which drops a move that would
 * change nothing. Page runs, page turns and highlight changes all end in publish, which compares
 * the state before and after the emit and sends the two narrower signals only when their own part
 * has changed.
 */
#include "features/orders/presentation/bloc/order_pagination_cubit.h"

#include <QVariantMap>

#include <algorithm>

namespace kds {

OrderPaginationCubit::OrderPaginationCubit(GroupTickets groupTickets, EstimateCardHeight estimateCardHeight,
                                           QObject* parent)
    : Cubit(OrderPaginationState{}, parent), m_cache(std::move(groupTickets), std::move(estimateCardHeight)) {}

void OrderPaginationCubit::initPages(const OrderPaginationInputs& inputs) {
    if (m_lastInputs && inputs.sameLayoutAs(*m_lastInputs))
        return;
    m_lastInputs = inputs;
    const QString categoryId = paginationCategoryId(inputs.selectedCategoryKds);
    // The first run is no change, as there is no last id yet. No category has an empty id of its
    // own, so going from none to a category does count.
    const bool categoryChanged = m_lastCategoryId && *m_lastCategoryId != categoryId;
    m_lastCategoryId = categoryId;

    QList<OrderPage> pages = m_cache.pagesFor(inputs);

    OrderPaginationState next = state();
    if (categoryChanged)
        next.pageIndices.clear();
    // Without pages this is 0 rather than -1, which keeps the clamp's bounds in order. A mode at
    // index 4 on a board that shrinks to 3 pages lands on index 2.
    const int lastPage = std::max(int(pages.size()) - 1, 0);
    next.pageIndices.insert(inputs.mode, std::clamp(next.pageIndices.value(inputs.mode, 0), 0, lastPage));
    next.activeCategoryType = inputs.mode;
    next.selectedCategoryKds = inputs.selectedCategoryKds;
    next.pages = std::move(pages);
    publish(std::move(next));
}

// The index is stored as given, so callers keep it within the pages.
void OrderPaginationCubit::movePage(int index) {
    OrderPaginationState next = state();
    if (!next.activeCategoryType || index == next.currentPageIndex())
        return;
    next.pageIndices.insert(*next.activeCategoryType, index);
    publish(std::move(next));
}

void OrderPaginationCubit::goNext() {
    const OrderPaginationState current = state();
    if (!current.activeCategoryType || current.hasNoPages())
        return;
    // On the last of 3 pages the clamp turns 3 back into 2, which movePage drops as no change. The
    // check for no pages must come first, since the upper bound would be -1.
    movePage(std::clamp(current.currentPageIndex() + 1, 0, current.pageCount() - 1));
}

void OrderPaginationCubit::goPrevious() {
    const int index = currentPageIndex();
    if (index > 0)
        movePage(index - 1);
}

void OrderPaginationCubit::goToFirst() {
    movePage(0);
}

void OrderPaginationCubit::goToLast() {
    if (!hasNoPages())
        movePage(pageCount() - 1);
}

void OrderPaginationCubit::toggleHighlight(const QString& name) {
    OrderPaginationState next = state();
    if (next.highlightedMenuItemName == name)
        next.highlightedMenuItemName.reset();
    else
        next.highlightedMenuItemName = name;
    publish(std::move(next));
}

void OrderPaginationCubit::clearHighlight() {
    if (!state().highlightedMenuItemName)
        return;
    OrderPaginationState next = state();
    next.highlightedMenuItemName.reset();
    publish(std::move(next));
}

void OrderPaginationCubit::publish(OrderPaginationState next) {
    const OrderPaginationState previous = state();
    emit(std::move(next));
    const OrderPaginationState& published = state();
    // The pages are new lists exactly when a run replaced them; their content is not compared again.
    const bool samePages =
        previous.pages.constData() == published.pages.constData() && previous.pages.size() == published.pages.size();
    // A page turn or a highlight copies the state with its page list still sharing the same
    // buffer, so it leaves the totals alone. A new category changes which lines count even on the
    // same pages.
    const bool totalsChanged = !samePages || previous.selectedCategoryKds != published.selectedCategoryKds;
    if (OrderPaginationState::orderBoardChanged(previous, published))
        Q_EMIT boardChanged();
    if (totalsChanged)
        Q_EMIT menuItemTotalsChanged();
}

QVariantList OrderPaginationCubit::currentPageColumns() const {
    QVariantList columns;
    for (const OrderColumn& column : state().currentPageOrderColumns()) {
        QStringList ids;
        ids.reserve(column.size());
        for (const OrderGroupEntity& card : column)
            ids.append(ShowCompletedCubit::orderGroupCardId(card));
        // The ids go in as one nested list, empty for a column without cards, so positions match
        // the columns.
        columns.append(ids);
    }
    return columns;
}

QList<MenuItemTotal> OrderPaginationCubit::allPagesMenuItemTotals() const {
    return m_cache.menuTotals(state());
}

QVariantList OrderPaginationCubit::menuItemTotals() const {
    QVariantList totals;
    for (const MenuItemTotal& total : allPagesMenuItemTotals()) {
        totals.append(QVariantMap{{QStringLiteral("name"), total.name},
                                  {QStringLiteral("quantity"), total.quantity},
                                  {QStringLiteral("isWeighted"), total.isWeighted}});
    }
    return totals;
}

}  // namespace kds
