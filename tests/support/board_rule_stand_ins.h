#pragma once

// Stand-ins for two board rules that the pagination and the height estimate are given rather
// than call: the grouping of tickets into cards (OrderHelper::getGroupedOrders) and the hiding
// of finished courses' done lines (OrderHelper::visibleItems with completed items not shown).
// They follow those rules for the tickets the tests and benchmarks use; once the rules
// themselves are in the library, callers take them instead.
//
// Header-only over the order entities, so that bench/ can use it without the test support.

#include "features/orders/domain/entities/order_group_entity.h"

#include <QHash>
#include <QList>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace kds::test {

// One card per bistro group (in order of first appearance, with the first ticket's group id and
// code), one per other ticket.
inline QList<OrderGroupEntity> cardsByBistroGroup(const QList<OrderEntity>& tickets) {
    QList<OrderGroupEntity> cards;
    QHash<qint64, qsizetype> cardOfGroup;
    for (const OrderEntity& ticket : tickets) {
        const std::optional<qint64> group = ticket.bistroGroup ? ticket.bistroGroup->id : std::nullopt;
        if (group) {
            const auto existing = cardOfGroup.constFind(*group);
            if (existing != cardOfGroup.constEnd()) {
                cards[*existing].orders.append(ticket);
                continue;
            }
            cardOfGroup.insert(*group, cards.size());
            cards.append(OrderGroupEntity{.bistroGroupId = group, .code = ticket.bistroGroup->code, .orders = {ticket}});
            continue;
        }
        cards.append(OrderGroupEntity{.orders = {ticket}});
    }
    return cards;
}

// The done live lines of every course whose live lines are all done (and that holds no void
// line still to be noticed) are hidden; every other line stays.
inline QList<OrderItemEntity> hideFinishedCourses(const QList<OrderItemEntity>& items) {
    struct Course {
        qint64 number;
        bool anyLive;
        bool open;
    };
    const auto live = [](const OrderItemEntity& i) { return !i.isVoid && !i.isOrderVoided; };
    QVarLengthArray<Course, 8> courses;
    for (const OrderItemEntity& item : items) {
        auto course = std::find_if(courses.begin(), courses.end(), [&](const Course& c) { return c.number == item.course; });
        if (course == courses.end()) {
            courses.append({item.course, false, false});
            course = courses.end() - 1;
        }
        if (live(item)) {
            course->anyLive = true;
            course->open = course->open || item.status != OrderItemStatus::done;
        } else {
            course->open = course->open || item.status != OrderItemStatus::voidNoticed;
        }
    }
    const auto finished = [&](qint64 number) {
        const auto course = std::find_if(courses.cbegin(), courses.cend(), [&](const Course& c) { return c.number == number; });
        return course->anyLive && !course->open;
    };
    if (std::none_of(courses.cbegin(), courses.cend(), [](const Course& c) { return c.anyLive && !c.open; }))
        return items;
    QList<OrderItemEntity> visible;
    for (const OrderItemEntity& item : items) {
        if (!(live(item) && item.status == OrderItemStatus::done && finished(item.course)))
            visible.append(item);
    }
    return visible;
}

} // namespace kds::test
