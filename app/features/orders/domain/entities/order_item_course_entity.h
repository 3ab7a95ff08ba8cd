#pragma once

#include <QList>
#include <QString>

#include "shared/domain/entities/value_kind.h"

namespace kds {

struct OrderItemEntity;

// One course of a set-menu package; its items name the package item as their parent.
struct OrderItemCourseEntity {
    QString name{};
    qint64 courseNumber = 0;
    QList<OrderItemEntity> items{};
    ValueKind kind = ValueKind::entity;

    // Written out next to OrderItemEntity: the item type is not complete here.
    [[nodiscard]] bool operator==(const OrderItemCourseEntity& other) const;
};

}  // namespace kds

// Items, packages and courses nest in each other; whichever header comes first, the package
// header completes the three (it brings in the item and the comparison above).
#include "features/orders/domain/entities/order_item_package_entity.h"
