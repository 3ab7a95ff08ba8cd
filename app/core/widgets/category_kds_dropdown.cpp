/*
 * Builds the flat station list from the session and keeps the selection on one of its entries. The
 * list is held here while the choice is held in the selection holder, so the shown index is worked
 * out from both at each read. A choice goes to the holder, whose stateChanged comes back as
 * shownChanged; a session change rebuilds the list first and then repairs the selection.
 */
#include "core/widgets/category_kds_dropdown.h"

#include "shared/presentation/bloc/selected_category_kds_cubit.h"

namespace kds {

namespace {

// Adds the parent before its children: A with child B, B with child C, then D, gives A, B, C, D.
void appendWithDescendants(QList<CategoryKdsEntity>& list, const CategoryKdsEntity& category) {
    list.append(category);
    for (const CategoryKdsEntity& child : category.subCategories) {
        appendWithDescendants(list, child);
    }
}

}  // namespace

CategoryKdsEntity allCategoryKdsEntry() {
    CategoryKdsEntity all;
    all.name = QStringLiteral("ALL");
    all.branchId = QString();
    return all;
}

QList<CategoryKdsEntity> flattenedCategoriesKds(const UserInformationState& session) {
    // The list starts with this entry and so is never empty, which the calls to first() and at(0)
    // in the presenter rely on.
    QList<CategoryKdsEntity> list{allCategoryKdsEntry()};
    if (const UserInformationDefinedState* signedIn = definedSession(session)) {
        for (const CategoryKdsEntity& category : signedIn->categoriesKds) {
            appendWithDescendants(list, category);
        }
    }
    return list;
}

CategoryKdsDropdownPresenter::CategoryKdsDropdownPresenter(CategoryKdsDropdownDependencies dependencies,
                                                           QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    m_entries = flattenedCategoriesKds(m_deps.session->state());
    // Done before the connection to stateChanged below, so this first selection does not emit
    // shownChanged.
    m_deps.selected->changeSelectedCategoryKds(m_entries.first());
    m_sessionStates = m_deps.session->listen([this](const UserInformationState& state) { onSession(state); });
    m_selectionChanges = connect(m_deps.selected, &SelectedCategoryKdsCubit::stateChanged, this,
                                 &CategoryKdsDropdownPresenter::shownChanged);
}

QStringList CategoryKdsDropdownPresenter::entryNames() const {
    QStringList names;
    names.reserve(m_entries.size());
    for (const CategoryKdsEntity& entry : m_entries) {
        // Upper case is for display only; the entries keep their own spelling for comparison and
        // selection.
        names.append(entry.name.toUpper());
    }
    return names;
}

int CategoryKdsDropdownPresenter::shownIndex() const {
    const std::optional<CategoryKdsEntity> selected = m_deps.selected->category();
    if (!selected) {
        return 0;
    }
    // Found by equality, so a selected station that no longer equals its listed entry falls back
    // to 0.
    const qsizetype index = m_entries.indexOf(*selected);
    return index < 0 ? 0 : static_cast<int>(index);
}

QString CategoryKdsDropdownPresenter::shownName() const {
    return m_entries.at(shownIndex()).name.toUpper();
}

void CategoryKdsDropdownPresenter::choose(int index) {
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    // A copy, not a reference: the callbacks below could lead to a new session list replacing
    // m_entries.
    const CategoryKdsEntity chosen = m_entries.at(index);
    if (chosen != m_entries.at(shownIndex()) && m_deps.deselect) {
        m_deps.deselect();
    }
    // Runs even when the entry is already the shown one. With nothing selected the index is 0, and
    // choosing "ALL" then turns that fallback into a real selection.
    m_deps.selected->changeSelectedCategoryKds(chosen);
}

void CategoryKdsDropdownPresenter::onSession(const UserInformationState& state) {
    // A signed-out session leaves the list and the selection as they are.
    if (definedSession(state) == nullptr) {
        return;
    }
    QList<CategoryKdsEntity> entries = flattenedCategoriesKds(state);
    if (entries != m_entries) {
        // The new list is in place before the signals, because their handlers read it.
        // shownChanged is needed too: the same station may now stand at another index.
        m_entries = std::move(entries);
        Q_EMIT entriesChanged();
        Q_EMIT shownChanged();
    }
    const std::optional<CategoryKdsEntity> selected = m_deps.selected->category();
    // Checked even when the list is unchanged, so a missing selection is also set back to the
    // first entry.
    if (!selected || !m_entries.contains(*selected)) {
        m_deps.selected->changeSelectedCategoryKds(m_entries.first());
    }
}

}  // namespace kds
