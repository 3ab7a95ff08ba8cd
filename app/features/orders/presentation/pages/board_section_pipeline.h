#pragma once

// What the board's grouping section shows of a loaded board, as pure functions: the
// tickets of the board's mode, filtered for the selected station, the search and the
// show-completed rule and ordered by preparing time, ready for pagination; the text shown
// when the mode has none; and the width of a column.
//
// The pipeline, in this order:
//   1. with a station selected (any but "ALL"), every ticket of the board (current, held,
//      recent) is placed again by its items of that station; otherwise the board's own
//      lists stand;
//   2. the mode's list (current, held or recent);
//   3. the search (a match on one ticket of a bistro group brings the whole group);
//   4. the mode's inclusion rule, and with a station selected at least one item of it;
//   5. each ticket narrowed to the station's items, and tickets left without items dropped;
//   6. with a station selected, in the current and hold modes, cards with nothing left
//      to do are cleared unless completed items are shown (history is never cleared);
//   7. ordered by preparing time, tickets without one first.

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "shared/domain/entities/category_kds_entity.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kds {

struct BoardSectionInputs {
    SelectedCategoryType mode = SelectedCategoryType::currentOrders;
    QList<OrderEntity> current{};
    QList<OrderEntity> hold{};
    QList<OrderEntity> recent{};
    std::optional<CategoryKdsEntity> selectedCategoryKds{};
    // The session's station tree (its top level).
    QList<CategoryKdsEntity> categories{};
    bool fineDining = false;
    bool globalShowCompleted = false;
    QString searchText{};
    // For the history's two-hour window.
    DateTime now{};
};

// The search step; the default is searchOrders. A field being typed into passes an index
// that keeps the board's lower-cased texts between keystrokes.
using BoardSearch = std::function<QList<OrderEntity>(const QList<OrderEntity>& tickets, const QString& text)>;

[[nodiscard]] QList<OrderEntity> boardSectionTickets(const BoardSectionInputs& inputs, const BoardSearch& search = {});

// "No orders available", "No hold orders available", "No recent orders available".
[[nodiscard]] QString emptyBoardText(SelectedCategoryType mode);

// The columns share the board's width with 6-pixel gaps between them and none at the edges.
[[nodiscard]] double boardColumnWidth(double boardWidth, int columns);

}  // namespace kds
