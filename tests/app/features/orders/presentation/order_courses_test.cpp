// Course names, the grouping of a fine-dining ticket by course, and where card clocks start.

#include "features/orders/presentation/helpers/order_courses.h"
#include "features/orders/presentation/helpers/order_item_order.h"

#include "board_fixtures.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

using test::inCourse;
using test::lineItem;
using test::setMenu;
using test::ticketOf;
using S = OrderItemStatus;

// The times in the cases below are second offsets from this fixed instant, so the results never
// depend on the clock of the machine running the tests.
const DateTime kStart = DateTime::utc(2024, 5, 1, 10);

QStringList courseNames(const QList<CourseEntry>& courses) {
    QStringList names;
    for (const CourseEntry& course : courses)
        names.append(course.name);
    return names;
}

// A line without an id appears as -1 instead of being skipped, so the list keeps its length and a
// wrong line still shows up in a comparison.
QList<qint64> itemIds(const QList<OrderItemEntity>& items) {
    QList<qint64> ids;
    for (const OrderItemEntity& item : items)
        ids.append(item.id.value_or(-1));
    return ids;
}

// The status is done whatever the times are, so a case can leave out either time and check how a
// finished line with a gap in its data is treated.
OrderItemEntity doneLine(qint64 id, qint64 course, std::optional<DateTime> preparing, std::optional<DateTime> done) {
    OrderItemEntity item = inCourse(lineItem(id, QStringLiteral("Line"), S::done), course);
    item.preparing = preparing;
    item.doneAt = done;
    return item;
}

TEST(CourseName, StraightFireThenAliasThenNumber) {
    // Course 1 has two aliases, course 2 has none and course 3 has only spaces.
    const QList<CourseAliasEntity> aliases = {
        {.courseNumber = 1, .alias = QStringLiteral("Entrée")},
        {.courseNumber = 1, .alias = QStringLiteral("Second alias")},
        {.courseNumber = 3, .alias = QStringLiteral("  ")},
    };
    EXPECT_EQ(OrderHelper::getCourseName(0, aliases), QStringLiteral("Straight Fire"));
    // The first matching alias in the list wins, so the second one for course 1 is ignored.
    EXPECT_EQ(OrderHelper::getCourseName(1, aliases), QStringLiteral("Entrée"));
    EXPECT_EQ(OrderHelper::getCourseName(2, aliases), QStringLiteral("Course 2"));
    // An alias of only spaces counts as no alias, and the name falls back to the number.
    EXPECT_EQ(OrderHelper::getCourseName(3, aliases), QStringLiteral("Course 3"));
}

TEST(CourseItemsMapping, OpensSetMenusAndPutsStraightFireFirstThenByCourse) {
    const OrderItemEntity menu = setMenu(
        10, QStringLiteral("Set"),
        {{inCourse(lineItem(11, QStringLiteral("Soup")), 1)}, {inCourse(lineItem(12, QStringLiteral("Steak")), 2)}});
    // A set needs a package to be a set menu, but this one holds no courses, so opening it would
    // yield no lines and the item would vanish from the ticket.
    OrderItemEntity emptySet = inCourse(lineItem(20, QStringLiteral("Set without courses")), 3);
    emptySet.menuPackage = 3;
    emptySet.package = OrderItemPackageEntity{};
    // The courses arrive as 4, then 1 and 2 inside the set, then 3, 0 and 0, so the expected order
    // cannot come from the order of arrival.
    const QList<OrderItemEntity> items = {inCourse(lineItem(1, QStringLiteral("Dessert")), 4), menu, emptySet,
                                          inCourse(lineItem(2, QStringLiteral("Bread")), 0),
                                          inCourse(lineItem(3, QStringLiteral("Wine")), 0)};

    const QList<CourseEntry> courses =
        OrderHelper::getCourseItemsMapping(items, {{.courseNumber = 2, .alias = QStringLiteral("Mains")}});

    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(courseNames(courses), (QStringList{"Straight Fire", "Course 1", "Mains", "Course 3", "Course 4"}));
    // Bread and Wine keep their input order because no item order is passed.
    EXPECT_EQ(itemIds(courses[0].items), (QList<qint64>{2, 3}));
    EXPECT_EQ(itemIds(courses[1].items), (QList<qint64>{11}));
    EXPECT_EQ(itemIds(courses[2].items), (QList<qint64>{12}));
    // A set menu without courses is listed as itself under its own course.
    EXPECT_EQ(itemIds(courses[3].items), (QList<qint64>{20}));
}

// The ordinals run against the input: id 1 comes first with ordinal 5 and id 2 second with ordinal
// 1, so sorted and unsorted results differ.
TEST(CourseItemsMapping, SortsEachCourseWithTheGivenOrder) {
    OrderItemEntity late = inCourse(lineItem(1, QStringLiteral("B")), 1);
    late.ordinal = 5;
    OrderItemEntity early = inCourse(lineItem(2, QStringLiteral("A")), 1);
    early.ordinal = 1;
    const ItemOrder order = OrderHelper::itemComparatorOf(OrderSortMode::defaultOrder, {});
    EXPECT_EQ(itemIds(OrderHelper::getCourseItemsMapping({late, early}, {}, &order).first().items),
              (QList<qint64>{2, 1}));
    // Without an item order the lines stay as they were given, whatever their ordinals.
    EXPECT_EQ(itemIds(OrderHelper::getCourseItemsMapping({late, early}).first().items), (QList<qint64>{1, 2}));
}

TEST(CourseItemsMapping, TheLinesByAddressAreTheCoursesOfTheCopies) {
    // The height estimate reads the courses by the lines' addresses: the same courses, names and
    // order as the cards' copies, set menus opened, whatever the lines and aliases.
    const QList<CourseAliasEntity> aliases = {{.courseNumber = 1, .alias = QStringLiteral("Starters")},
                                              {.courseNumber = 3, .alias = QStringLiteral("  ")},
                                              {.courseNumber = 5, .alias = QStringLiteral("Course 2")},
                                              {.courseNumber = 0, .alias = QStringLiteral("Zero")}};
    const auto line = [](qint64 id, qint64 course) { return inCourse(lineItem(id, QStringLiteral("Line")), course); };
    OrderItemEntity emptySet = line(20, 4);
    emptySet.menuPackage = 3;
    emptySet.package = OrderItemPackageEntity{};
    // The first group of this set mixes course 2 with straight fire, so a group does not stand for
    // a single course.
    const OrderItemEntity menu = setMenu(30, QStringLiteral("Set"), {{line(31, 2), line(32, 0)}, {line(33, 5)}});
    // Course 5 is aliased "Course 2", which is also the fallback name of course 2, so grouping by
    // name would merge ids 2 and 3 in the fourth case. The number 900000000000 does not fit in 32
    // bits and would be cut short by a narrower course type.
    const std::vector<std::pair<const char*, QList<OrderItemEntity>>> cases = {
        {"no lines", {}},
        {"one course", {line(1, 1), line(2, 1)}},
        {"courses apart and out of order", {line(1, 4), line(2, 1), line(3, 4), line(4, 0), line(5, 1)}},
        {"a blank alias and an alias that names another course", {line(1, 3), line(2, 5), line(3, 2), line(4, 3)}},
        {"negative and large course numbers", {line(1, -2), line(2, 900000000000), line(3, -2), line(4, 0)}},
        {"set menus opened, one without courses", {line(1, 6), menu, emptySet, line(2, 2)}},
    };
    for (const auto& [name, items] : cases) {
        SCOPED_TRACE(name);
        // These pointers refer to the lines held in the case's own list, which has to stay alive
        // and unchanged until the refs have been compared.
        QList<const OrderItemEntity*> addresses;
        for (const OrderItemEntity& item : items)
            addresses.append(&item);
        const QList<CourseEntry> copies = OrderHelper::getCourseItemsMapping(items, aliases);
        const CourseLineRefList refs = OrderHelper::getCourseLineRefs(addresses, aliases);
        // A size mismatch must end the test here, because the loop below indexes refs by the size
        // of copies.
        ASSERT_EQ(refs.size(), copies.size());
        for (qsizetype i = 0; i < copies.size(); ++i) {
            EXPECT_EQ(refs[i].name, copies[i].name);
            QList<qint64> refIds;
            for (const OrderItemEntity* item : refs[i].items)
                refIds.append(item->id.value_or(-1));
            EXPECT_EQ(refIds, itemIds(copies[i].items)) << copies[i].name.toStdString();
        }
    }
}

// A course's time ends at its latest done time. It starts at the ticket's start if there is one,
// otherwise at the preparing time of the line done last. The first case runs from -300 to 1200
// seconds, which is 25 minutes; the second from 600 to 1200, which is 10, not the 20 that the
// earliest preparing time would give.
TEST(CourseItemsMapping, ElapsedTimeOfFinishedCourses) {
    struct Case {
        const char* name;
        QList<OrderItemEntity> items;
        std::optional<DateTime> orderStartedAt;
        std::optional<Duration> expected;
    };
    const auto minutes = [](int m) { return Duration(std::chrono::minutes(m)); };
    OrderItemEntity open = inCourse(lineItem(9, QStringLiteral("Open"), S::cook), 1);
    // This line is finished without being done, while the open line above keeps its whole course
    // without a time.
    OrderItemEntity noticed = inCourse(lineItem(8, QStringLiteral("Void"), S::voidNoticed), 1);
    const std::vector<Case> cases = {
        {"from the ticket's start to the last done line",
         {doneLine(1, 1, kStart.addSecs(600), kStart.addSecs(900)), doneLine(2, 1, kStart, kStart.addSecs(1200))},
         kStart.addSecs(-300),
         minutes(25)},
        {"from the last done line's own preparing time",
         {doneLine(1, 1, kStart, kStart.addSecs(900)), doneLine(2, 1, kStart.addSecs(600), kStart.addSecs(1200))},
         std::nullopt,
         minutes(10)},
        {"inverted times give zero", {doneLine(1, 1, kStart, kStart.addSecs(-600))}, std::nullopt, minutes(0)},
        {"a void-noticed line counts as finished",
         {doneLine(1, 1, kStart, kStart.addSecs(60)), noticed},
         std::nullopt,
         minutes(1)},
        {"an open line: no time", {doneLine(1, 1, kStart, kStart.addSecs(60)), open}, std::nullopt, std::nullopt},
        {"done without a done time", {doneLine(1, 1, kStart, std::nullopt)}, kStart, std::nullopt},
        {"no start at all", {doneLine(1, 1, std::nullopt, kStart)}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CourseEntry> courses = OrderHelper::getCourseItemsMapping(c.items, {}, nullptr, c.orderStartedAt);
        // Every case uses course 1 only, and first() needs a list that is not empty.
        ASSERT_EQ(courses.size(), 1);
        EXPECT_EQ(courses.first().elapsedFrom, c.expected);
    }
}

TEST(OrderClockStart, ActiveAndElapsedStartTimes) {
    // The later line is listed first, so the expected 60 seconds shows that the earliest preparing
    // time is taken, not the first one found.
    OrderItemEntity laterLine = inCourse(lineItem(1, QStringLiteral("A")), 1);
    laterLine.preparing = kStart.addSecs(120);
    OrderItemEntity earlierLine = inCourse(lineItem(2, QStringLiteral("B")), 1);
    earlierLine.preparing = kStart.addSecs(60);
    OrderItemEntity straightFire = inCourse(lineItem(3, QStringLiteral("Bread")), 0);
    OrderItemEntity doneCourseLine = inCourse(lineItem(4, QStringLiteral("Soup"), S::done), 1);

    OrderEntity fineDining = ticketOf(1, {straightFire, laterLine, earlierLine});
    fineDining.edit().type = OrderType::dinein;
    EXPECT_EQ(OrderHelper::getOrderActiveStartTime(fineDining), kStart.addSecs(60));
    // Once the ticket has its own preparing time, that time replaces the one found from its lines.
    fineDining.edit().preparing = kStart;
    EXPECT_EQ(OrderHelper::getOrderActiveStartTime(fineDining), kStart);
    EXPECT_EQ(OrderHelper::getOrderElapsedStartTime(true, fineDining), kStart);

    // This copy keeps the ticket's preparing time, yet straight fire alone starts no elapsed
    // clock.
    OrderEntity onlyStraightFire = fineDining;
    onlyStraightFire.edit().orderItems = {straightFire};
    EXPECT_EQ(OrderHelper::getOrderElapsedStartTime(true, onlyStraightFire), std::nullopt);
    // Here the only numbered course is done, so the clock stops being shown although the ticket
    // still has a start time.
    OrderEntity coursesFinished = fineDining;
    coursesFinished.edit().orderItems = {straightFire, doneCourseLine};
    EXPECT_EQ(OrderHelper::getOrderElapsedStartTime(true, coursesFinished), std::nullopt);
    // Without the fine-dining setting, or for another service, the ticket's own time.
    EXPECT_EQ(OrderHelper::getOrderElapsedStartTime(false, coursesFinished), kStart);
    // The items are the same as above; only the service type changes, and that alone brings the
    // ticket's time back.
    coursesFinished.edit().type = OrderType::takeaway;
    EXPECT_EQ(OrderHelper::getOrderElapsedStartTime(true, coursesFinished), kStart);

    // A bistro group's time wins, and a group without one shows no clock.
    OrderEntity grouped = test::inGroup(fineDining, test::bistroGroup(5));
    // The two functions differ for a group without a time: the elapsed start is empty, while the
    // active start falls back to the ticket's own time.
    EXPECT_EQ(OrderHelper::getOrderElapsedStartTime(true, grouped), std::nullopt);
    EXPECT_EQ(OrderHelper::getOrderActiveStartTime(grouped), kStart);
    // The group's time lies a minute before the ticket's, so the two cannot be confused in the
    // results.
    grouped.edit().bistroGroup->preparing = kStart.addSecs(-60);
    EXPECT_EQ(OrderHelper::getOrderElapsedStartTime(true, grouped), kStart.addSecs(-60));
    EXPECT_EQ(OrderHelper::getOrderActiveStartTime(grouped), kStart.addSecs(-60));

    // With no lines and no preparing time there is nothing to start from, and the result is empty
    // rather than a default date.
    EXPECT_EQ(OrderHelper::getOrderActiveStartTime(ticketOf(std::nullopt, {})), std::nullopt);
}

}  // namespace
}  // namespace kds
