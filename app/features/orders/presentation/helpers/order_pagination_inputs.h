#pragma once

// Everything a pagination run depends on, and the check that tells a run that would lay the
// board out as the last one did.

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/domain/entities/course_alias_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace kds {

// The grouping section gives the mode's tickets already filtered, searched, cleared and ordered.
struct OrderPaginationInputs {
    SelectedCategoryType mode = SelectedCategoryType::currentOrders;
    int columns = 3;
    QList<CourseAliasEntity> courseAliases{};
    bool fineDining = false;
    bool onlineOrderTracking = true;
    double columnWidth = 0;
    // The board's height, and the configured share of it a column may fill.
    double maxHeight = 0;
    double heightRatio = 1;
    double uiScale = 1;
    double textScale = 1;
    QList<OrderEntity> tickets{};
    std::optional<CategoryKdsEntity> selectedCategoryKds{};
    ShowCompletedState showCompletedState{};
    bool showServiceName = false;
    QString searchText{};

    // Whether a run with these inputs would lay the board out as a run with the other did: every
    // input compared, the category by its id alone. Cheap when nothing changed: the lists are
    // compared by their shared data first, element by element only when that differs.
    [[nodiscard]] bool sameLayoutAs(const OrderPaginationInputs& other) const;
};

// The category's id, empty for none: what a run compares of the category.
[[nodiscard]] QString paginationCategoryId(const std::optional<CategoryKdsEntity>& category);

}  // namespace kds
