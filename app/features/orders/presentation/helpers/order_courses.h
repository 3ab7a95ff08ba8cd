#pragma once

// Courses of a fine-dining ticket and the start of a ticket's elapsed clock.
//
// Part of the board rules of OrderHelper (a namespace, reopened by each rules header).

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <optional>
#include <span>

#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "shared/domain/entities/course_alias_entity.h"

namespace kds {

class ItemOrder;

// One course of a ticket as the cards draw it.
struct CourseEntry {
    QString name{};
    // How long the course took, once every item of it is done or void-noticed.
    std::optional<Duration> elapsedFrom{};
    QList<OrderItemEntity> items{};

    bool operator==(const CourseEntry&) const = default;
};

// One course of a ticket by the addresses of its lines, for reading the courses without
// copying a line.
struct CourseLineRefs {
    using Lines = QVarLengthArray<const OrderItemEntity*, 8>;
    QString name{};
    Lines items{};
};

using CourseLineRefList = QVarLengthArray<CourseLineRefs, 4>;

namespace OrderHelper {

inline const QString kStraightFireCourse = QStringLiteral("Straight Fire");

// "Straight Fire" for course 0; else the branch's alias for the number, else "Course N". A
// blank alias counts as none.
[[nodiscard]] QString getCourseName(qint64 courseNumber, const QList<CourseAliasEntity>& courseAliases);

// The items by course name, set menus opened into their course lines: "Straight Fire" first,
// then by the course number of each course's first item. Each course's items are sorted with
// the order when one is given. A course's elapsed time runs from orderStartedAt (else from its
// last done item's own preparing time) to that item's done time, never below zero.
[[nodiscard]] QList<CourseEntry> getCourseItemsMapping(const QList<OrderItemEntity>& items,
                                                       const QList<CourseAliasEntity>& courseAliases = {},
                                                       const ItemOrder* itemOrder = nullptr,
                                                       const std::optional<DateTime>& orderStartedAt = std::nullopt);

// The courses of getCourseItemsMapping without an item order or elapsed times, naming the lines
// where they are: they stay valid while the lines do.
[[nodiscard]] CourseLineRefList getCourseLineRefs(std::span<const OrderItemEntity* const> items,
                                                  const QList<CourseAliasEntity>& courseAliases = {});

// The bistro group's preparing time, else the ticket's, else the earliest of its items'.
[[nodiscard]] std::optional<DateTime> getOrderActiveStartTime(const OrderEntity& ticket);

// Where a card's clock starts: the bistro group's preparing time for a group ticket; the
// ticket's own unless it is a fine-dining dine-in ticket; for that one the active start while
// a course other than "Straight Fire" is still open, and no clock once they are all finished.
[[nodiscard]] std::optional<DateTime> getOrderElapsedStartTime(bool fineDining, const OrderEntity& ticket);

}  // namespace OrderHelper
}  // namespace kds
