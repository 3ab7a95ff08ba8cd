/*
 * Chooses the orders for a display's preparing and ready panels and works out where each one's
 * cell goes. The order functions filter and sort the board's lists; the cell functions then fill
 * the given area row by row in the order they receive, and leave out what does not fit. Sorting
 * therefore has to come first, above all for the ready panel, whose first order gets the large
 * cell. Nothing is kept between calls.
 */
#include "features/orders/presentation/helpers/customer_display_layout.h"

#include "features/orders/presentation/bloc/order_state.h"

#include <algorithm>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::customer_display_layout {

constexpr qreal kGap = 10.0;
constexpr int kMaxRows = 99;

// The preparing panel's order: earlier preparation first, and an order without a preparing
// time before any with one; two without compare equal, so a stable sort keeps their board
// order.
bool preparedEarlier(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (a && b) {
        return *a < *b;
    }
    return !a && b;
}

// Falls back from the done time to the last update and then to the creation; an order with none of
// them has no ready time.
std::optional<DateTime> readyAtOf(const OrderEntity& order) {
    if (order->done) {
        return order->done;
    }
    return order->updated ? order->updated : order->created;
}

QString textOf(const OrderEntity& order) {
    return order.getUniqueIndentifier(true, false);
}

qreal cellWidthFor(qreal width) {
    const int columns = customerGridColumns(width);
    // Gaps lie only between columns, so three columns have two: a width of 320 gives cells of (320
    // - 20) / 3 = 100.
    return (width - (columns - 1) * kGap) / columns;
}

int rowsFitting(qreal height, qreal cellHeight, int atLeast) {
    // The last row needs no gap below it, hence the gap added to the height: 270 with cells of 50
    // gives 280 / 60, so 4 rows. The lower bound wins over the height, so in a low area cells can
    // reach past the bottom.
    const int rows = static_cast<int>((height + kGap) / (cellHeight + kGap));
    return std::clamp(rows, atLeast, kMaxRows);
}

}  // namespace detail::customer_display_layout

bool matchesServiceFilter(const OrderEntity& order, const QList<CustomerServiceFilter>& filters) {
    if (filters.isEmpty()) {
        return true;
    }
    // Once any filter is set, an order without a type matches none; with no filter it is shown.
    if (!order->type) {
        return false;
    }
    return std::ranges::any_of(filters, [type = *order->type](CustomerServiceFilter filter) {
        return CustomerServiceFilterString::orderTypes(filter).contains(type);
    });
}

QList<OrderEntity> customerPrepOrders(const OrderLoaded& board, const QList<CustomerServiceFilter>& filters) {
    QList<OrderEntity> orders;
    for (const OrderEntity& order : board.loadedInitialOrders()) {
        const bool settledAside = order->status == OrderStatus::hold || order->status == OrderStatus::voided
                                  || order->status == OrderStatus::voidNoticed;
        if (!settledAside && matchesServiceFilter(order, filters)) {
            orders.append(order);
        }
    }
    std::ranges::stable_sort(orders, [](const OrderEntity& a, const OrderEntity& b) {
        return detail::customer_display_layout::preparedEarlier(a->preparing, b->preparing);
    });
    return orders;
}

QList<OrderEntity> customerDoneOrders(const OrderLoaded& board, const QList<CustomerServiceFilter>& filters) {
    using namespace detail::customer_display_layout;
    QList<OrderEntity> orders;
    for (const OrderEntity& order : board.loadedInitialRecentOrders()) {
        // The recent list also takes void-noticed tickets, so the status is checked for done
        // itself.
        if (order->status == OrderStatus::done && matchesServiceFilter(order, filters)) {
            orders.append(order);
        }
    }
    std::ranges::stable_sort(orders, [](const OrderEntity& a, const OrderEntity& b) {
        const std::optional<DateTime> at = readyAtOf(a);
        const std::optional<DateTime> bt = readyAtOf(b);
        // Latest ready first, and orders without a time last, the reverse of the preparing panel.
        // Two without a time compare equal and keep their board order.
        if (at && bt) {
            return *bt < *at;
        }
        return at && !bt;
    });
    return orders;
}

int customerGridColumns(qreal /*width*/) {
    return 3;
}

QList<CustomerCell> customerPrepCells(const QList<OrderEntity>& orders, QSizeF area) {
    using namespace detail::customer_display_layout;
    const int columns = customerGridColumns(area.width());
    const qreal width = cellWidthFor(area.width());
    const qreal height = width / 2;
    const int rows = rowsFitting(area.height(), height, 1);
    QList<CustomerCell> cells;
    const auto shown = std::min<qsizetype>(orders.size(), static_cast<qsizetype>(columns) * rows);
    for (qsizetype i = 0; i < shown; ++i) {
        // With three columns the order at index 7 lands in column 1 of row 2, both counted from 0.
        const auto column = static_cast<int>(i % columns);
        const auto row = static_cast<int>(i / columns);
        cells.append(
            {QRectF(column * (width + kGap), row * (height + kGap), width, height), textOf(orders[i]), false, false});
    }
    return cells;
}

QList<CustomerCell> customerReadyCells(const QList<OrderEntity>& orders, QSizeF area) {
    using namespace detail::customer_display_layout;
    if (orders.isEmpty()) {
        return {};
    }
    const int columns = customerGridColumns(area.width());
    const qreal width = cellWidthFor(area.width());
    const qreal height = width / 1.5;
    const qreal pitch = height + kGap;
    // At least two rows, because the large cell is two rows high.
    const int rows = rowsFitting(area.height(), height, 2);
    QList<CustomerCell> cells;
    // The large cell covers two columns and two rows with the gaps between them: cells of 150 by
    // 100 make it 310 by 210, in line with its neighbours' edges.
    cells.append({QRectF(0, 0, 2 * width + kGap, 2 * height + kGap), textOf(orders.first()), true, true});
    qsizetype next = 1;
    for (int row = 0; row < rows && next < orders.size(); ++row) {
        for (int column = 0; column < columns && next < orders.size(); ++column) {
            // These four places lie under the large cell. With three columns the second and third
            // orders go to its right, and the fourth starts the row below, so 4 rows show 1 + 2 +
            // 6 = 9 orders.
            if (row < 2 && column < 2) {
                continue;
            }
            cells.append(
                {QRectF(column * (width + kGap), row * pitch, width, height), textOf(orders[next]), true, false});
            ++next;
        }
    }
    return cells;
}

}  // namespace kds
