#pragma once

// Arguments of the order use cases that need more than one value. Made by the caller for
// one call and not kept. (Real constructors rather than aggregates: GCC 12 destroys a
// brace-built aggregate inside a co_await expression twice.)

#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_item_entity.h"

#include <QString>

#include <optional>
#include <utility>

namespace kds {

// A ticket's note: the ticket as shown, and the new note.
struct OrderEditTextParams {
    OrderEditTextParams(OrderEntity order, QString text) : order(std::move(order)), text(std::move(text)) {}

    OrderEntity order;
    QString text;
};

// An item's note: the item as shown, and the new note.
struct OrderItemEditTextParams {
    OrderItemEditTextParams(OrderItemEntity item, QString text) : item(std::move(item)), text(std::move(text)) {}

    OrderItemEntity item;
    QString text;
};

// The undo of an item's note: the item's ticket (given back when nothing is remembered)
// and the item.
struct OrderItemUndoTextParams {
    OrderItemUndoTextParams(OrderEntity order, OrderItemEntity item) : order(std::move(order)), item(std::move(item)) {}

    OrderEntity order;
    OrderItemEntity item;
};

// A ticket to another table: the new table's id and that table's area id.
struct OrderChangeTableParams {
    OrderChangeTableParams(OrderEntity order, std::optional<qint64> fkTable, std::optional<qint64> fkArea)
        : order(std::move(order)), fkTable(fkTable), fkArea(fkArea) {}

    OrderEntity order;
    std::optional<qint64> fkTable;
    std::optional<qint64> fkArea;
};

// A ticket to a table stick: the area and the stick number as entered.
struct OrderChangeTableStickParams {
    OrderChangeTableStickParams(OrderEntity order, std::optional<qint64> fkArea, std::optional<QString> tableName)
        : order(std::move(order)), fkArea(fkArea), tableName(std::move(tableName)) {}

    OrderEntity order;
    std::optional<qint64> fkArea;
    std::optional<QString> tableName;
};

// A bistro group to another table.
struct OrderChangeTableBistroGroupParams {
    OrderChangeTableBistroGroupParams(qint64 bistroGroupId, std::optional<qint64> fkTable, std::optional<qint64> fkArea)
        : bistroGroupId(bistroGroupId), fkTable(fkTable), fkArea(fkArea) {}

    qint64 bistroGroupId = 0;
    std::optional<qint64> fkTable;
    std::optional<qint64> fkArea;
};

// A bistro group to a table stick.
struct OrderChangeTableStickBistroGroupParams {
    OrderChangeTableStickBistroGroupParams(qint64 bistroGroupId, std::optional<qint64> fkArea,
                                           std::optional<QString> tableName)
        : bistroGroupId(bistroGroupId), fkArea(fkArea), tableName(std::move(tableName)) {}

    qint64 bistroGroupId = 0;
    std::optional<qint64> fkArea;
    std::optional<QString> tableName;
};

}  // namespace kds
