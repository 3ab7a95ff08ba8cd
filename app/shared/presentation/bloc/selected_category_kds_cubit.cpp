#include "shared/presentation/bloc/selected_category_kds_cubit.h"

namespace kds {

QString SelectedCategoryKdsCubit::categoryId() const {
    const std::optional<CategoryKdsEntity> selected = category();
    return selected ? selected->id : QString();
}

QString SelectedCategoryKdsCubit::categoryName() const {
    const std::optional<CategoryKdsEntity> selected = category();
    return selected ? selected->name : QString();
}

}  // namespace kds
