/*
 * Builds tickets, item lines, set menus and bistro groups for card tests, and picks rows back out
 * of a built card. Lines from cardLine, passed through doneAt or voided where needed, go into
 * cardTicket; inBistro can then tag the ticket with a group, and lone or bistroCard wraps tickets
 * into the group entity. The modifiers take their argument by value and return the changed copy,
 * so calls nest and one base ticket can serve several variants.
 */
#pragma once

// Small tickets for the card tests: only the fields a card reads are set. Times count back
// from kCardNow.

#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/widgets/ticket_card.h"

#include <QList>
#include <QString>

#include <optional>

namespace kds::test {

inline const DateTime kCardNow = DateTime::utc(2024, 5, 1, 9, 30, 0);

inline DateTime secondsBefore(qint64 seconds) {
    return kCardNow.addSecs(-seconds);
}

// minutesBefore(5) is 300 seconds back, so 09:25:00 on the same day.
inline DateTime minutesBefore(qint64 minutes) {
    return secondsBefore(60 * minutes);
}

inline OrderItemEntity cardLine(qint64 id, const QString& name, OrderItemStatus status = OrderItemStatus::notdone,
                                qint64 quantity = 1, qint64 course = 0) {
    return OrderItemEntity{.id = id, .quantity = quantity, .course = course, .menuName = name, .status = status};
}

inline OrderItemEntity doneAt(OrderItemEntity item, DateTime at) {
    item.status = OrderItemStatus::done;
    item.doneAt = at;
    return item;
}

inline OrderItemEntity voided(OrderItemEntity item) {
    item.isVoid = true;
    return item;
}

// A set menu (package kind 2) whose courses (numbered from 1) hold the given lines.
inline OrderItemEntity cardSetMenu(qint64 id, const QString& name, QList<QList<OrderItemEntity>> courses) {
    OrderItemPackageEntity package;
    qint64 number = 0;
    for (QList<OrderItemEntity>& lines : courses) {
        ++number;
        for (OrderItemEntity& line : lines) {
            // The lists are the function's own copies, so lines are stamped in place. With id 5,
            // each line of the second list gets parentId 5 and course 2, whatever course cardLine
            // gave it.
            line.parentId = id;
            line.course = number;
        }
        package.courses.append(OrderItemCourseEntity{
            .name = QStringLiteral("Course %1").arg(number), .courseNumber = number, .items = lines});
    }
    OrderItemEntity item = cardLine(id, name);
    item.menuPackage = 2;
    item.package = package;
    return item;
}

inline OrderEntity cardTicket(qint64 id, QList<OrderItemEntity> items, OrderStatus status = OrderStatus::process,
                              std::optional<OrderType> type = OrderType::dinein) {
    // Work starts at 09:25:00 whatever status is passed, so a done or held ticket has a start time
    // too.
    return OrderEntity({.id = id,
                        .dailyNumber = QString::number(id),
                        .orderItems = std::move(items),
                        .type = type,
                        .status = status,
                        .preparing = minutesBefore(5)});
}

inline OrderEntity inBistro(OrderEntity ticket, qint64 groupId,
                            OrderBistroGroupStatus status = OrderBistroGroupStatus::process) {
    // The group starts when this ticket does, and its code comes from the id: group 7 reads "B7".
    ticket.edit().bistroGroup = OrderBistroGroupEntity{
        .id = groupId, .code = QStringLiteral("B%1").arg(groupId), .status = status, .preparing = ticket->preparing};
    ticket.edit().fkBistroGroup = groupId;
    return ticket;
}

inline OrderGroupEntity lone(OrderEntity ticket) {
    return OrderGroupEntity{.orders = {std::move(ticket)}};
}

inline OrderGroupEntity bistroCard(QList<OrderEntity> tickets) {
    OrderGroupEntity card{.orders = std::move(tickets)};
    // Id and code come from the first ticket alone, so the list must not be empty and that ticket
    // must have been through inBistro. The other tickets are not checked for the same group.
    card.bistroGroupId = card.orders.first()->bistroGroup->id;
    card.code = card.orders.first()->bistroGroup->code;
    return card;
}

inline TicketCardSettings cardSettings(bool fineDining = false) {
    return TicketCardSettings{
        .fineDining = fineDining, .showServiceName = true, .tab = SelectedCategoryType::currentOrders};
}

// The rows of a card of one kind, in order.
inline QList<TicketCardRow> rowsOfKind(const TicketCard& card, TicketCardRowKind kind) {
    QList<TicketCardRow> rows;
    for (const TicketCardRow& row : card.rows) {
        if (row.kind == kind)
            rows.append(row);
    }
    return rows;
}

inline QStringList itemNames(const TicketCard& card) {
    QStringList names;
    // Two portions of Soup read "2 Soup"; rows of other kinds are left out.
    for (const TicketCardRow& row : rowsOfKind(card, TicketCardRowKind::item))
        names.append(row.quantityText + u' ' + row.nameText);
    return names;
}

}  // namespace kds::test
