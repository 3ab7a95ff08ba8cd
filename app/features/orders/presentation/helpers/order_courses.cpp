/*
 * Groups a ticket's lines into named courses and finds the times elapsed time is measured from.
 * getCourseItemsMapping copies the lines while getCourseLineRefs only points to them; both fill
 * their courses through groupByCourse and then order them with sortCourses.
 * getOrderElapsedStartTime uses the mapping to see whether a fine-dining ticket still has an open
 * course before it picks a start.
 */
#include "features/orders/presentation/helpers/order_courses.h"

#include "features/orders/presentation/helpers/order_item_order.h"

#include <algorithm>
#include <utility>

namespace kds::OrderHelper {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::order_courses {

bool isSetMenu(const OrderItemEntity& item) {
    return item.menuPackage == 2 || item.menuPackage == 3;
}

bool isResolvedStatus(OrderItemStatus status) {
    return status == OrderItemStatus::done || status == OrderItemStatus::voidNoticed;
}

// The time from the start to the latest done line. There is none while a line is unresolved, or
// when no done line has a done time, as in an empty or wholly void-noticed course.
std::optional<Duration> courseElapsed(const QList<OrderItemEntity>& items,
                                      const std::optional<DateTime>& orderStartedAt) {
    if (!std::ranges::all_of(items, [](const OrderItemEntity& i) { return isResolvedStatus(i.status); }))
        return std::nullopt;
    const OrderItemEntity* lastDone = nullptr;
    for (const OrderItemEntity& item : items) {
        if (item.status != OrderItemStatus::done || !item.doneAt)
            continue;
        if (!lastDone || *item.doneAt > *lastDone->doneAt)
            lastDone = &item;
    }
    if (!lastDone)
        return std::nullopt;
    // Without an order start, the line finished last supplies its own preparing time, which need
    // not be the earliest of the course.
    const std::optional<DateTime> start = orderStartedAt ? orderStartedAt : lastDone->preparing;
    if (!start)
        return std::nullopt;
    // A done time earlier than the start counts as zero, never as a negative duration.
    return std::max(Duration::zero(), *lastDone->doneAt - *start);
}

const OrderItemEntity& lineOf(const OrderItemEntity& item) {
    return item;
}

// Lets groupByCourse walk a list of pointers like a list of lines; the pointers must not be null.
const OrderItemEntity& lineOf(const OrderItemEntity* item) {
    return *item;
}

// Puts every line under its course name, set menus opened into their course lines, each course
// where its first line put it; add appends a line to a course's lines.
template <typename Lines, typename Courses, typename Add>
void groupByCourse(const Lines& items, const QList<CourseAliasEntity>& courseAliases, Courses& courses, Add add) {
    // The name of the last course number seen: lines of one course mostly come together.
    std::optional<std::pair<qint64, QString>> lastName;
    const auto addUnder = [&](const OrderItemEntity& item) {
        if (!lastName || lastName->first != item.course)
            lastName.emplace(item.course, getCourseName(item.course, courseAliases));
        const QString& name = lastName->second;
        // Courses are matched by name, not number, so two course numbers with the same alias share
        // one course.
        const auto found = std::find_if(courses.begin(), courses.end(), [&](const auto& c) { return c.name == name; });
        // Settled before emplace_back, which may move the list's storage and leave found invalid.
        const bool known = found != courses.end();
        auto& course = known ? *found : courses.emplace_back();
        if (!known)
            course.name = name;
        add(course.items, item);
    };
    for (const auto& entry : items) {
        const OrderItemEntity& item = lineOf(entry);
        // A set menu without courses stays as a line of its own, so it does not vanish. An opened
        // one is replaced by its children, each placed by its own course number.
        if (!isSetMenu(item) || !item.package || item.package->courses.isEmpty()) {
            addUnder(item);
            continue;
        }
        for (const OrderItemCourseEntity& course : item.package->courses) {
            for (const OrderItemEntity& child : course.items)
                addUnder(child);
        }
    }
}

// "Straight Fire" first, then by the course number of each course's first line. Every course
// holds at least one line, so its first is there to order by. A ticket has a handful of
// courses: a stable insertion sort, which needs no buffer.
template <typename Courses, typename FirstCourse>
void sortCourses(Courses& courses, FirstCourse firstCourseOf) {
    const auto before = [&](const auto& a, const auto& b) {
        const bool aFirst = a.name == kStraightFireCourse;
        const bool bFirst = b.name == kStraightFireCourse;
        if (aFirst != bFirst)
            return aFirst;
        return !aFirst && firstCourseOf(a) < firstCourseOf(b);
    };
    // First lines numbered 2, 0, 1 become 0, 2, 1 and then 0, 1, 2. Equal numbers do not swap, so
    // such courses keep their order of appearance.
    for (qsizetype i = 1; i < courses.size(); ++i) {
        for (qsizetype j = i; j > 0 && before(courses[j], courses[j - 1]); --j)
            std::swap(courses[j], courses[j - 1]);
    }
}

}  // namespace detail::order_courses

// Course 0 ignores aliases. For any other number only the first matching alias counts, and a blank
// one gives the numbered name, such as "Course 3".
QString getCourseName(qint64 courseNumber, const QList<CourseAliasEntity>& courseAliases) {
    if (courseNumber == 0)
        return kStraightFireCourse;
    const auto alias = std::ranges::find(courseAliases, courseNumber, &CourseAliasEntity::courseNumber);
    if (alias != courseAliases.end() && !alias->alias.trimmed().isEmpty())
        return alias->alias;
    return QStringLiteral("Course %1").arg(courseNumber);
}

QList<CourseEntry> getCourseItemsMapping(const QList<OrderItemEntity>& items,
                                         const QList<CourseAliasEntity>& courseAliases, const ItemOrder* itemOrder,
                                         const std::optional<DateTime>& orderStartedAt) {
    using namespace detail::order_courses;
    QList<CourseEntry> courses;
    courses.reserve(4);
    groupByCourse(items, courseAliases, courses,
                  [](QList<OrderItemEntity>& lines, const OrderItemEntity& item) { lines.append(item); });
    // Done before the courses are sorted, since sortCourses reads each course's first line, which
    // this may change where several numbers share a name.
    if (itemOrder) {
        for (CourseEntry& course : courses)
            itemOrder->sort(course.items);
    }
    sortCourses(courses, [](const CourseEntry& course) { return course.items.first().course; });
    for (CourseEntry& course : courses)
        course.elapsedFrom = courseElapsed(course.items, orderStartedAt);
    return courses;
}

// The result points into the given lines and their set menus, so it is usable only while those
// stay alive and unmoved.
CourseLineRefList getCourseLineRefs(std::span<const OrderItemEntity* const> items,
                                    const QList<CourseAliasEntity>& courseAliases) {
    using namespace detail::order_courses;
    CourseLineRefList courses;
    groupByCourse(items, courseAliases, courses,
                  [](CourseLineRefs::Lines& lines, const OrderItemEntity& item) { lines.append(&item); });
    sortCourses(courses, [](const CourseLineRefs& course) { return course.items.front()->course; });
    return courses;
}

// The bistro group's preparing time wins, then the ticket's, then the earliest among its top-level
// lines; lines inside set menus are not looked at.
std::optional<DateTime> getOrderActiveStartTime(const OrderEntity& ticket) {
    if (ticket->bistroGroup && ticket->bistroGroup->preparing)
        return ticket->bistroGroup->preparing;
    if (ticket->preparing)
        return ticket->preparing;
    std::optional<DateTime> earliest;
    for (const OrderItemEntity& item : ticket->orderItems) {
        if (item.preparing && (!earliest || *item.preparing < *earliest))
            earliest = item.preparing;
    }
    return earliest;
}

std::optional<DateTime> getOrderElapsedStartTime(bool fineDining, const OrderEntity& ticket) {
    // A group without a preparing time gives none here, with no fallback to the ticket's own,
    // unlike getOrderActiveStartTime.
    if (ticket->bistroGroup)
        return ticket->bistroGroup->preparing;
    if (ticket->type != OrderType::dinein || !fineDining)
        return ticket->preparing;
    // No aliases are passed, so only course 0 can bear the "Straight Fire" name tested below.
    const QList<CourseEntry> courses = getCourseItemsMapping(ticket->orderItems);
    const bool courseOpen = std::ranges::any_of(courses, [](const CourseEntry& course) {
        return course.name != kStraightFireCourse && std::ranges::any_of(course.items, [](const OrderItemEntity& i) {
                   return !detail::order_courses::isResolvedStatus(i.status);
               });
    });
    // Open lines in course 0 alone do not give a start; a line in a numbered course must be
    // unresolved.
    return courseOpen ? getOrderActiveStartTime(ticket) : std::nullopt;
}

}  // namespace kds::OrderHelper
