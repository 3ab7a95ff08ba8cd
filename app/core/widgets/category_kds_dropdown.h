#pragma once

// CategoryKdsDropdownField's presenter: the station drop-down of the top bar. It chooses the
// kitchen display category (station) whose items the board shows, or "ALL".
//
// The list is flat: "ALL", then the session's categories depth first (each followed at once
// by its sub-categories, to any depth). The choice itself lives in SelectedCategoryKdsCubit;
// a new drop-down (a new top bar after sign-in) starts on "ALL", and a session change that
// drops the chosen station goes back to "ALL".
//
// QML reads entryNames (upper case, one per entry) and shownIndex/shownName, and calls
// choose(index).

#include "core/state/state_holder.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace kds {

class SelectedCategoryKdsCubit;

// The fixed first entry: name "ALL", every text empty, no parent, no sub-categories.
[[nodiscard]] CategoryKdsEntity allCategoryKdsEntry();
// "ALL" and the session's categories depth first; "ALL" alone while signed out.
[[nodiscard]] QList<CategoryKdsEntity> flattenedCategoriesKds(const UserInformationState& session);

struct CategoryKdsDropdownDependencies {
    StateHolder<UserInformationState>* session = nullptr;
    SelectedCategoryKdsCubit* selected = nullptr;
    // Clears the board's selection (OrderSelectionManagerCubit::deselect).
    std::function<void()> deselect;
};

class CategoryKdsDropdownPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList entryNames READ entryNames NOTIFY entriesChanged)
    Q_PROPERTY(int shownIndex READ shownIndex NOTIFY shownChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY shownChanged)

public:
    // Selects "ALL" at once, as a new drop-down does.
    explicit CategoryKdsDropdownPresenter(CategoryKdsDropdownDependencies dependencies, QObject* parent = nullptr);

    [[nodiscard]] const QList<CategoryKdsEntity>& entries() const { return m_entries; }
    [[nodiscard]] QStringList entryNames() const;
    // The selection's place in the list; 0 ("ALL") when there is none or it is not listed.
    [[nodiscard]] int shownIndex() const;
    [[nodiscard]] QString shownName() const;

    // Another entry than the shown one first clears the board's selection; the entry is
    // selected either way. An index outside the list does nothing.
    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void entriesChanged();
    void shownChanged();

private:
    void onSession(const UserInformationState& state);

    CategoryKdsDropdownDependencies m_deps;
    QList<CategoryKdsEntity> m_entries;
    Subscription m_sessionStates;
    QMetaObject::Connection m_selectionChanges;
};

}  // namespace kds
