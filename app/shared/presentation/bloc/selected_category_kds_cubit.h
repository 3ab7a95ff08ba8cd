#pragma once

#include "core/state/cubit.h"
#include "shared/domain/entities/category_kds_entity.h"

#include <QString>

#include <optional>
#include <utility>

namespace kds {

// The station chosen for the board: one kitchen display category, or none for all of them.
struct SelectedCategoryKdsSelected {
    std::optional<CategoryKdsEntity> category;

    bool operator==(const SelectedCategoryKdsSelected&) const = default;
};

// The selection has this one kind.
using SelectedCategoryKdsState = SelectedCategoryKdsSelected;

// The kitchen display category (station) whose tickets the board shows, chosen in the
// station drop-down; none shows all categories. It starts at all categories on every run
// and is not stored.
class SelectedCategoryKdsCubit final : public Cubit<SelectedCategoryKdsState> {
    Q_OBJECT
    // False while all categories are shown.
    Q_PROPERTY(bool hasCategory READ hasCategory NOTIFY stateChanged)
    // The empty text while all categories are shown.
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY stateChanged)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY stateChanged)

public:
    explicit SelectedCategoryKdsCubit(QObject* parent = nullptr) : Cubit(SelectedCategoryKdsSelected{}, parent) {}

    // None selects all categories.
    void changeSelectedCategoryKds(std::optional<CategoryKdsEntity> category) {
        emit(SelectedCategoryKdsSelected{std::move(category)});
    }

    [[nodiscard]] std::optional<CategoryKdsEntity> category() const { return state().category; }
    [[nodiscard]] bool hasCategory() const { return state().category.has_value(); }
    [[nodiscard]] QString categoryId() const;
    [[nodiscard]] QString categoryName() const;
};

}  // namespace kds
