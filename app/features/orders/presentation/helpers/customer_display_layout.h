#pragma once

// What the customer pick-up display shows, decided apart from its QML: which orders stand
// in each panel, in which order, and where each panel's cards go. The page only places the
// cells it is given.
//
// Panels: "In preparation" holds the open orders (not held, not voided, no void notice)
// oldest preparation first; "Ready to collect" holds the recent orders that are done,
// newest first, the newest of them twice as large as the rest (the hero). Both keep only
// the orders of the chosen services; no choice means every order.
//
// Cells: three columns 10 pixels apart in both panels. Preparing cards are half as high as
// wide, as many rows as fit (at least one); orders beyond them wait for room. Ready cells
// are two thirds as high as wide; the hero covers the top-left two-by-two block, the others
// fill the remaining cells row by row, and at least two rows are laid out, so the hero's
// block exists even when the area is too short for it.

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_entity.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kds {

class OrderLoaded;

struct CustomerCell {
    QRectF rect;
    QString text;
    bool ready = false;
    bool hero = false;

    bool operator==(const CustomerCell&) const = default;
};

// Whether the order belongs to the chosen services; an empty choice takes every order, and
// an order without a type belongs to no service.
[[nodiscard]] bool matchesServiceFilter(const OrderEntity& order, const QList<CustomerServiceFilter>& filters);

[[nodiscard]] QList<OrderEntity> customerPrepOrders(const OrderLoaded& board,
                                                    const QList<CustomerServiceFilter>& filters);
[[nodiscard]] QList<OrderEntity> customerDoneOrders(const OrderLoaded& board,
                                                    const QList<CustomerServiceFilter>& filters);

// The columns of either panel's grid, whatever its width.
[[nodiscard]] int customerGridColumns(qreal width);

// The cells of each panel's grid area of this size, for its orders in display order.
[[nodiscard]] QList<CustomerCell> customerPrepCells(const QList<OrderEntity>& orders, QSizeF area);
[[nodiscard]] QList<CustomerCell> customerReadyCells(const QList<OrderEntity>& orders, QSizeF area);

}  // namespace kds
