#pragma once

#include <QList>

#include "features/orders/domain/entities/order_item_course_entity.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// The courses of a set-menu item.
struct OrderItemPackageEntity {
    QList<OrderItemCourseEntity> courses{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const OrderItemPackageEntity&) const = default;
};

}  // namespace kds

// An item holds its package by value, so the item can only be completed once the package is.
#include "features/orders/domain/entities/order_item_entity.h"
