#pragma once

// Small tickets for the board rule tests: only the fields a rule reads are set.

#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_board_rules.h"

#include <QList>
#include <QString>

#include <optional>

namespace kds::test {

// The estimate is given the rule that hides the done lines of finished courses.
inline QList<OrderItemEntity> hideFinishedCourses(const QList<OrderItemEntity>& items) {
    return OrderHelper::visibleItems(items, false);
}

inline OrderItemEntity lineItem(qint64 id, const QString& name, OrderItemStatus status = OrderItemStatus::preparing,
                                qint64 quantity = 1) {
    return OrderItemEntity{.id = id, .quantity = quantity, .menuName = name, .status = status};
}

inline OrderEntity ticketOf(std::optional<qint64> id, QList<OrderItemEntity> items,
                            OrderStatus status = OrderStatus::process) {
    return OrderEntity({.id = id, .orderItems = std::move(items), .status = status});
}

// A set menu (package kind 2) whose courses hold the given lines, each pointing at the menu.
inline OrderItemEntity setMenu(qint64 id, const QString& name, const QList<QList<OrderItemEntity>>& courses) {
    OrderItemPackageEntity package;
    qint64 number = 0;
    for (QList<OrderItemEntity> lines : courses) {
        ++number;
        for (OrderItemEntity& line : lines)
            line.parentId = id;
        package.courses.append(
            OrderItemCourseEntity{.name = QStringLiteral("Course"), .courseNumber = number, .items = lines});
    }
    OrderItemEntity item = lineItem(id, name);
    item.menuPackage = 2;
    item.package = package;
    return item;
}

inline OrderItemEntity inCourse(OrderItemEntity item, qint64 course) {
    item.course = course;
    return item;
}

inline OrderBistroGroupEntity bistroGroup(qint64 id, const QString& code = QStringLiteral("B1")) {
    return OrderBistroGroupEntity{.id = id, .code = code};
}

inline OrderEntity inGroup(OrderEntity ticket, const OrderBistroGroupEntity& group) {
    ticket.edit().bistroGroup = group;
    ticket.edit().fkBistroGroup = group.id;
    return ticket;
}

// A card as the board groups it: the bistro group's id and code from its first ticket.
inline OrderGroupEntity cardOf(QList<OrderEntity> tickets) {
    OrderGroupEntity card{.orders = std::move(tickets)};
    if (!card.orders.isEmpty() && card.orders.first()->bistroGroup) {
        card.bistroGroupId = card.orders.first()->bistroGroup->id;
        card.code = card.orders.first()->bistroGroup->code;
    }
    return card;
}

}  // namespace kds::test
