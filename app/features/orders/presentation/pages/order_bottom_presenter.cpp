/*
 * Turns the edit mode and the pagination state into what the bottom bar shows. Two free functions
 * make the decisions and hold no state; the presenter reruns both when either cubit changes, keeps
 * the last results and signals only on a difference. A page button goes straight to the
 * pagination, and its effect comes back through the same update.
 */
#include "features/orders/presentation/pages/order_bottom_presenter.h"

#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"

namespace kds {

// Edit mode is tested first, so it wins even when there are no pages.
OrderBottomContent orderBottomFor(bool editMode, bool hasNoPages) {
    if (editMode) {
        return OrderBottomContent::editBar;
    }
    return hasNoPages ? OrderBottomContent::empty : OrderBottomContent::actions;
}

// Index 1 of 3 pages gives "2", " of 3" and all four buttons on; index 0 of 1 page gives "1", " of
// 1", not muted, and all four off.
PageNavigation pageNavigationFor(int pageIndex, int pageCount) {
    const bool first = pageIndex == 0;
    const bool last = pageIndex + 1 == pageCount;
    return {.pageNumber = QString::number(pageIndex + 1),
            .pagesText = QStringLiteral(" of ") + QString::number(pageCount),
            .pagesTextMuted = pageCount > 1,
            .canGoFirst = !first,
            .canGoPrevious = !first,
            .canGoNext = !last,
            .canGoLast = !last};
}

OrderBottomPresenter::OrderBottomPresenter(EditModeCubit& editMode, OrderPaginationCubit& pagination, QObject* parent)
    : QObject(parent), m_editModeCubit(editMode), m_pagination(pagination) {
    connect(&m_editModeCubit, &EditModeCubit::stateChanged, this, &OrderBottomPresenter::update);
    connect(&m_pagination, &OrderPaginationCubit::stateChanged, this, &OrderBottomPresenter::update);
    update();
}

OrderBottomPresenter::Content OrderBottomPresenter::content() const {
    switch (m_content) {
    case OrderBottomContent::editBar:
        return Content::EditBar;
    case OrderBottomContent::actions:
        return Content::Actions;
    case OrderBottomContent::empty:
        break;
    }
    return Content::Empty;
}

void OrderBottomPresenter::goToFirst() {
    m_pagination.goToFirst();
}

void OrderBottomPresenter::goPrevious() {
    m_pagination.goPrevious();
}

void OrderBottomPresenter::goNext() {
    m_pagination.goNext();
}

void OrderBottomPresenter::goToLast() {
    m_pagination.goToLast();
}

void OrderBottomPresenter::update() {
    const bool editMode = m_editModeCubit.state();
    const OrderBottomContent content = orderBottomFor(editMode, m_pagination.hasNoPages());
    // One signal serves both content and editMode, so both fields are written before it goes out
    // and a slot reading either sees the new pair.
    if (editMode != m_editMode || content != m_content) {
        m_editMode = editMode;
        m_content = content;
        Q_EMIT contentChanged();
    }
    PageNavigation pages = pageNavigationFor(m_pagination.currentPageIndex(), m_pagination.pageCount());
    if (pages != m_pages) {
        m_pages = std::move(pages);
        Q_EMIT pagesChanged();
    }
}

}  // namespace kds
