/*
 * Connects the top bar to the search, sort, completed-orders and edit-mode holders, relaying their
 * changes as signals and the bar's actions as calls. Search has the most state: edits are kept in
 * m_searchText and reach the search holder after a debounce, or at once through submitSearchNow().
 * The field itself belongs to the view, so the presenter can only ask for it to be focused or
 * cleared by signal. Category changes and refreshes go out through optional callbacks.
 */
#include "core/widgets/custom_app_bar_presenter.h"

#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"

#include <QVariantMap>

namespace kds {

CustomAppBarPresenter::CustomAppBarPresenter(CustomAppBarDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_lastSearchEnabled(m_deps.search->isSearchEnabled()) {
    connect(m_deps.search, &OrderSearchCubit::stateChanged, this, [this] {
        const bool enabled = m_deps.search->isSearchEnabled();
        // Only a flip of the enabled flag goes further. Other state changes must not ask for focus
        // again.
        if (enabled == m_lastSearchEnabled) {
            return;
        }
        m_lastSearchEnabled = enabled;
        // Announced before the focus request, so a view bound to searchEnabled can show the field
        // first.
        Q_EMIT searchEnabledChanged();
        if (enabled) {
            Q_EMIT focusSearchField();
        }
    });
    connect(m_deps.showCompleted, &ShowCompletedCubit::stateChanged, this,
            &CustomAppBarPresenter::showCompletedChanged);
    connect(m_deps.editMode, &EditModeCubit::stateChanged, this, &CustomAppBarPresenter::editModeChanged);
    connect(m_deps.sort, &OrderSortCubit::stateChanged, this, &CustomAppBarPresenter::sortChanged);
}

bool CustomAppBarPresenter::searchEnabled() const {
    return m_deps.search->isSearchEnabled();
}

bool CustomAppBarPresenter::showCompleted() const {
    return m_deps.showCompleted->globalShowCompleted();
}

bool CustomAppBarPresenter::editMode() const {
    return m_deps.editMode->state();
}

QString CustomAppBarPresenter::editTooltip() const {
    return editMode() ? QStringLiteral("Done editing") : QStringLiteral("Edit board");
}

bool CustomAppBarPresenter::sortActive() const {
    return m_deps.sort->mode() != OrderSortMode::defaultOrder;
}

QString CustomAppBarPresenter::sortMode() const {
    return m_deps.sort->sortModeName();
}

QVariantList CustomAppBarPresenter::sortRows() const {
    QVariantList rows;
    // The rows and their order come from this list, so a new sort mode shows up only when it is
    // added here. "current" is a snapshot, which goes stale once sortChanged is emitted.
    for (const OrderSortMode mode : {OrderSortMode::defaultOrder, OrderSortMode::category}) {
        rows.append(QVariantMap{{QStringLiteral("name"), enumName(mode)},
                                {QStringLiteral("label"), enumLabel(mode)},
                                {QStringLiteral("current"), mode == m_deps.sort->mode()}});
    }
    return rows;
}

void CustomAppBarPresenter::openSearch() {
    m_deps.search->enableSearch();
}

void CustomAppBarPresenter::searchEdited(const QString& text) {
    // Stored before the timer is armed, since the timer's callback carries no text and reads this
    // member when it fires.
    m_searchText = text;
    // Each edit puts a new timer in m_debounce, so the wait of searchDebounceMs starts again from
    // the latest edit.
    m_debounce =
        ScopedTimer(*m_deps.scheduler, m_deps.scheduler->schedule(searchDebounceMs, [this] { submitSearchNow(); }));
}

void CustomAppBarPresenter::submitSearchNow() {
    // Drops a wait still running when the search is submitted by hand, so the same text is not
    // sent a second time.
    m_debounce.cancel();
    // The field's text now, not the text that armed the debounce.
    m_deps.search->changeSearchText(m_searchText);
}

// The empty text goes through the debounce like a normal edit, so the search holder receives it
// later than the field is cleared. The stored text and the field are cleared again in the
// disableSearch callback, which discards what was entered in between. A debounce that fires after
// that submits the empty text.
void CustomAppBarPresenter::closeSearch() {
    m_searchText.clear();
    Q_EMIT clearSearchField();
    searchEdited(QString());
    m_deps.search->disableSearch([this] {
        m_searchText.clear();
        Q_EMIT clearSearchField();
    });
}

void CustomAppBarPresenter::handleReachedMaxHeight() {
    Q_EMIT reachedMaxHeight();
}

void CustomAppBarPresenter::refresh() {
    if (m_deps.refresh) {
        m_deps.refresh();
    }
}

void CustomAppBarPresenter::toggleShowCompleted() {
    m_deps.showCompleted->toggleGlobal();
}

void CustomAppBarPresenter::toggleEditMode() {
    m_deps.editMode->toggle();
}

void CustomAppBarPresenter::chooseSortMode(const QString& name) {
    m_deps.sort->changeSortMode(name);
}

void CustomAppBarPresenter::changeCategoryType(const OrderLoaded& orderState, SelectedCategoryType categoryType,
                                               std::optional<PrinterGroupEntity> selectedPrinterGroup,
                                               std::optional<CategoryKdsEntity> selectedCategoryKds) {
    if (m_deps.changeCategoryType) {
        // The event carries the new type together with the type the given orderState still has, so
        // orderState must be the state from before the change.
        m_deps.changeCategoryType(OrderOnChangedCategoryTypeEvent(
            categoryType, orderState.categoryType(), std::move(selectedPrinterGroup), std::move(selectedCategoryKds)));
    }
    // Runs after the event was handed over, and also when no changeCategoryType callback is set.
    if (m_deps.deselect) {
        m_deps.deselect();
    }
}

}  // namespace kds
