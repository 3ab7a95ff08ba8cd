/*
 * Joins the board's state, the pagination and the page's gestures into what the board screen
 * shows. Board states are reduced to three bodies, while a pagination change refills the columns
 * and may announce a new page. Swipes go the other way, into the pagination, whose change signal
 * then brings the new columns back here. The controller also owns the presenters handed to it and
 * takes some of them down in a fixed order.
 */
#include "features/orders/presentation/pages/dashboard_controller.h"

#include "core/widgets/custom_app_bar_presenter.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/pages/board_columns_model.h"
#include "features/orders/presentation/pages/board_section_presenter.h"
#include "features/orders/presentation/pages/dashboard_chrome.h"
#include "features/orders/presentation/pages/dashboard_wiring.h"
#include "features/orders/presentation/pages/order_bottom_presenter.h"

namespace kds {

namespace {

constexpr double kPageTurnVelocity = 200.0;

DashboardController::Body bodyOf(const OrderState& state) {
    if (std::holds_alternative<OrderLoaded>(state)) {
        return DashboardController::Body::Loaded;
    }
    if (std::holds_alternative<OrderFailure>(state)) {
        return DashboardController::Body::Failure;
    }
    return DashboardController::Body::Loading;
}

}  // namespace

// Both limits are strict: -350 gives the next page and 350 the previous one, while exactly 200 or
// -200 turns nothing.
PageTurn pageTurnFor(double velocity) {
    if (velocity < -kPageTurnVelocity) {
        return PageTurn::next;
    }
    if (velocity > kPageTurnVelocity) {
        return PageTurn::previous;
    }
    return PageTurn::none;
}

// With a viewport of 900 the buttons appear above 300, so 300 hides them and 301 shows them,
// provided the end lies further down. Content that fits has an end of 0 and never shows them.
bool scrollButtonsShown(double pixels, double viewportHeight, double maxExtent) {
    return pixels > viewportHeight / 3 && pixels > 0 && pixels < maxExtent;
}

// Defined here, where DashboardWiring is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DashboardController::Parts::Parts() = default;
DashboardController::Parts::Parts(Parts&&) noexcept = default;
DashboardController::Parts& DashboardController::Parts::operator=(Parts&&) noexcept = default;
DashboardController::Parts::~Parts() = default;

DashboardController::DashboardController(Parts parts, QObject* parent)
    : QObject(parent),
      m_wiring(std::move(parts.wiring)),
      m_board(parts.board),
      m_pagination(parts.pagination),
      m_section(parts.section),
      m_bottom(parts.bottom),
      m_actionRow(parts.actionRow),
      m_multiSelect(parts.multiSelect),
      m_columns(parts.columns),
      m_cards(parts.cards),
      m_chrome(parts.chrome) {
    // Takes ownership through the parent link, so parts not deleted by hand in the destructor
    // still go with the controller.
    for (QObject* part :
         {static_cast<QObject*>(m_section), static_cast<QObject*>(m_bottom), static_cast<QObject*>(m_columns), m_cards,
          static_cast<QObject*>(m_actionRow), static_cast<QObject*>(m_multiSelect), static_cast<QObject*>(m_chrome)}) {
        if (part != nullptr) {
            part->setParent(this);
        }
    }
    if (m_chrome != nullptr) {
        connect(&m_chrome->appBar(), &CustomAppBarPresenter::reachedMaxHeight, this,
                &DashboardController::hideScrollButtons);
    }
    if (m_board != nullptr) {
        // The current state is read directly, so the body is right before the board changes again.
        m_body = bodyOf(m_board->state());
        m_boardStates = m_board->listen([this](const OrderState& state) { onBoardState(state); });
    }
    if (m_pagination != nullptr && m_columns != nullptr) {
        connect(m_pagination, &OrderPaginationCubit::boardChanged, this, &DashboardController::showCurrentPage);
        showCurrentPage();
    }
}

// The chrome goes first (its listeners), then the wiring (its listeners and the pending
// save), then the columns with their cards, then what the cards were made over.
DashboardController::~DashboardController() {
    // Deleting a child also removes it from its parent, so QObject's destructor does not delete it
    // twice. Absent parts are null, which delete accepts.
    delete m_chrome;
    m_boardStates.reset();
    m_wiring.reset();
    delete m_columns;
    delete m_cards;
}

void DashboardController::showCurrentPage() {
    const OrderPaginationState& pages = m_pagination->state();
    // The columns are replaced before newPageShown goes out, so the view returns to the top of the
    // new page, not the old one.
    m_columns->setColumns(pages.currentPageOrderColumns(), pages.currentPageIndex());
    if (!pages.activeCategoryType) {
        return;  // nothing laid out yet
    }
    const ShownPage shown{*pages.activeCategoryType,
                          pages.selectedCategoryKds ? pages.selectedCategoryKds->id : QString(),
                          pages.currentPageIndex()};
    // Going from index 0 to 1 in the same mode and station counts as another page; new orders on
    // index 1 do not, so the scroll position stays. The first page is not announced, having
    // nothing to differ from.
    const bool another = m_shownPage.has_value() && *m_shownPage != shown;
    m_shownPage = shown;
    if (another) {
        Q_EMIT newPageShown();
    }
}

void DashboardController::start() {
    if (m_wiring) {
        m_wiring->start();
    }
}

void DashboardController::tryAgain() {
    if (m_wiring) {
        m_wiring->handleSetup(false);
    }
}

void DashboardController::horizontalDragEnded(qreal velocity) {
    if (m_pagination == nullptr) {
        return;
    }
    switch (pageTurnFor(velocity)) {
    case PageTurn::next:
        m_pagination->goNext();
        break;
    case PageTurn::previous:
        m_pagination->goPrevious();
        break;
    case PageTurn::none:
        break;
    }
}

void DashboardController::scrollChanged(qreal pixels, qreal viewportHeight, qreal maxExtent) {
    setScrollButtonsVisible(scrollButtonsShown(pixels, viewportHeight, maxExtent));
}

void DashboardController::hideScrollButtons() {
    setScrollButtonsVisible(false);
}

void DashboardController::onBoardState(const OrderState& state) {
    const Body body = bodyOf(state);
    // A refetch that goes from loaded to loaded stays silent here; its new orders reach the view
    // through the pagination.
    if (body != m_body) {
        m_body = body;
        Q_EMIT bodyChanged();
    }
}

void DashboardController::setScrollButtonsVisible(bool visible) {
    if (visible == m_scrollButtonsVisible) {
        return;
    }
    m_scrollButtonsVisible = visible;
    Q_EMIT scrollButtonsVisibleChanged();
}

}  // namespace kds
