#pragma once

#include "core/state/cubit.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_pagination_state.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/order_pages_cache.h"
#include "features/orders/presentation/helpers/order_pagination_inputs.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "shared/domain/entities/course_alias_entity.h"

#include <QVariantList>

#include <optional>

namespace kds {

// Packs the cards of the board's mode into pages of columns and keeps the page shown in each
// mode. The grouping section calls initPages on every rebuild of the board; the bottom bar and
// the dashboard turn pages, the summary panel highlights a menu item. One for the process.
// What a run keeps for the next (the last pages, the cards' estimates, the menu totals' lines)
// is its OrderPagesCache's; the cubit derives its state from the pages and emits it.
//
// For QML: the page row binds to pageCount and currentPageIndex, the grids to currentPageColumns
// (card ids, column by column), which announces a change only when the current page's index or
// columns change; the summary panel to menuItemTotals and highlightedMenuItemName.
class OrderPaginationCubit final : public Cubit<OrderPaginationState> {
    Q_OBJECT
    Q_PROPERTY(int pageCount READ pageCount NOTIFY stateChanged)
    Q_PROPERTY(int currentPageIndex READ currentPageIndex NOTIFY stateChanged)
    Q_PROPERTY(bool hasNoPages READ hasNoPages NOTIFY stateChanged)
    Q_PROPERTY(QString highlightedMenuItemName READ highlightedMenuItemName NOTIFY stateChanged)
    // One list of card ids (ShowCompletedCubit::orderGroupCardId) per column, top to bottom.
    Q_PROPERTY(QVariantList currentPageColumns READ currentPageColumns NOTIFY boardChanged)
    // One map per menu item: "name" (text), "quantity" (number), "isWeighted" (bool).
    Q_PROPERTY(QVariantList menuItemTotals READ menuItemTotals NOTIFY menuItemTotalsChanged)

public:
    // The board's cards from its tickets, and a card's height (OrderPagesCache says what each
    // must promise).
    using GroupTickets = OrderPagesCache::GroupTickets;
    using EstimateCardHeight = OrderPagesCache::EstimateCardHeight;

    OrderPaginationCubit(GroupTickets groupTickets, EstimateCardHeight estimateCardHeight, QObject* parent = nullptr);

    // Packs the tickets into pages, unless the inputs lay the board out as the last run's did:
    // then nothing is worked out and nothing is emitted. A change of the kitchen display category
    // sends every mode back to its first page; otherwise the mode keeps its page, clamped to the
    // new page count.
    void initPages(const OrderPaginationInputs& inputs);

    // The clock the height estimate reads. With it, a card whose lines show the close-to-serve or
    // overtime icon by the clock keeps its estimate while those icons stay as they were; without
    // it, such a card is estimated again at every run.
    void setEstimateClock(ClockPtr clock) { m_cache.setEstimateClock(std::move(clock)); }

    // Page moves in the active mode; each emits only when the page changes.
    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goPrevious();
    Q_INVOKABLE void goToFirst();
    Q_INVOKABLE void goToLast();

    // Highlights the name, or clears the highlight when it is the highlighted one.
    Q_INVOKABLE void toggleHighlight(const QString& name);
    Q_INVOKABLE void clearHighlight();

    [[nodiscard]] int pageCount() const { return state().pageCount(); }
    [[nodiscard]] int currentPageIndex() const { return state().currentPageIndex(); }
    [[nodiscard]] bool hasNoPages() const { return state().hasNoPages(); }
    [[nodiscard]] QString highlightedMenuItemName() const {
        return state().highlightedMenuItemName.value_or(QString());
    }
    [[nodiscard]] QVariantList currentPageColumns() const;
    // Worked out once per change of the pages.
    [[nodiscard]] QList<MenuItemTotal> allPagesMenuItemTotals() const;
    [[nodiscard]] QVariantList menuItemTotals() const;

Q_SIGNALS:
    // The current page's index or columns changed: the grids redraw only then.
    void boardChanged();
    void menuItemTotalsChanged();

private:
    void publish(OrderPaginationState next);
    void movePage(int index);

    // The inputs of the last run and its category id (empty for none); none before the first.
    std::optional<OrderPaginationInputs> m_lastInputs;
    std::optional<QString> m_lastCategoryId;
    // Reading the totals fills it too, which a const read may.
    mutable OrderPagesCache m_cache;
};

}  // namespace kds
