/*
 * Turns a group of tickets into one drawable card: header, frame, body rows and what each row's
 * tap acts on. buildTicketCard takes the group's last ticket as the card's face, works out the
 * course lists first because header and body share them, then picks one of four bodies. Each body
 * merges alike lines and feeds RowsBuilder, which grows rows, taps and timings in step so that one
 * index serves all three. applyTicketCardTime runs last over the stored timing inputs and can be
 * repeated on the finished card with a newer time.
 */
#include "features/orders/presentation/widgets/ticket_card_builder.h"

#include "core/extensions/date_extension.h"
#include "core/extensions/order_extension.h"
#include "core/theme/app_color.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/order_courses.h"
#include "features/orders/presentation/helpers/order_item_merge.h"
#include "features/orders/presentation/helpers/order_item_order.h"
#include "features/orders/presentation/helpers/ticket_pick_up_details.h"
#include "features/orders/presentation/widgets/elapsed_time_texts.h"
#include "features/orders/presentation/widgets/ticket_card_taps.h"
#include "features/orders/presentation/widgets/ticket_card_traits.h"
#include "features/orders/presentation/widgets/ticket_labels.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::ticket_card_builder {

// bistroFineDiningCourses splits a line into its courses only when this holds and a package is
// present; parentNameOf asks for this test alone before it puts a parent's name behind a line.
bool isPackageItem(const OrderItemEntity& item) {
    return item.menuPackage == 2 || item.menuPackage == 3;
}

// Looks at the two void flags and not at the status, so a line with status voidNoticed but neither
// flag set still counts as live here.
bool isLiveItem(const OrderItemEntity& item) {
    return !item.isVoid && !item.isOrderVoided;
}

// Goes by status alone: a done line that carries a void flag passes here, while courseFullyDone
// refuses it.
bool isDoneOrVoidNoticed(const OrderItemEntity& item) {
    return item.status == OrderItemStatus::done || item.status == OrderItemStatus::voidNoticed;
}

// An empty optional equals no status, so a ticket without a status counts as not void.
bool isVoidStatus(const std::optional<OrderStatus>& status) {
    return status == OrderStatus::voidNoticed || status == OrderStatus::voided;
}

// The same test for a group's own status, which is a separate value from the status of its
// tickets.
bool isVoidStatus(const std::optional<OrderBistroGroupStatus>& status) {
    return status == OrderBistroGroupStatus::voidNoticed || status == OrderBistroGroupStatus::voided;
}

// A ticket without a type gives false. A lone ticket of another type gets the plain body even when
// fine dining is on.
bool takesCourses(const OrderEntity& ticket) {
    return ticket->type == OrderType::dinein || ticket->type == OrderType::tableOrder;
}

// A course list whose every line is done (and live) or void-noticed.
bool courseFullyDone(const QList<OrderItemEntity>& items) {
    // all_of is true for an empty list, so without the first test a course with no lines would
    // count as finished.
    return !items.isEmpty() && std::ranges::all_of(items, [](const OrderItemEntity& item) {
        return (item.status == OrderItemStatus::done && isLiveItem(item))
               || item.status == OrderItemStatus::voidNoticed;
    });
}

// The latest done or void-noticed stamp of the course.
std::optional<DateTime> courseCompletedAt(const QList<OrderItemEntity>& items) {
    // Lines in other statuses are passed over, so the result is a completion time only for a
    // course already found finished; both callers check courseFullyDone first. With lines done at
    // 12:05 and void-noticed at 12:09 it gives 12:09, and with no stamps at all it gives none.
    std::optional<DateTime> latest;
    const auto consider = [&](const std::optional<DateTime>& stamp) {
        if (stamp && (!latest || *stamp > *latest))
            latest = stamp;
    };
    for (const OrderItemEntity& item : items) {
        if (item.status == OrderItemStatus::voidNoticed)
            consider(item.voidNoticedAt);
        else if (item.status == OrderItemStatus::done)
            consider(item.doneAt);
    }
    return latest;
}

// The lines of the tickets by course number, in ascending course number.
QList<QList<OrderItemEntity>> coursesByCourseNumber(const QList<OrderEntity>& tickets) {
    // std::map iterates in key order, which is what puts the courses in ascending number; a QHash
    // would lose that. Within a course the lines stay in ticket order, then line order.
    std::map<qint64, QList<OrderItemEntity>> byNumber;
    for (const OrderEntity& ticket : tickets) {
        for (const OrderItemEntity& item : ticket->orderItems)
            byNumber[item.course].append(item);
    }
    QList<QList<OrderItemEntity>> lists;
    lists.reserve(qsizetype(byNumber.size()));
    for (auto& [number, items] : byNumber)
        lists.append(std::move(items));
    return lists;
}

// What the overdue colours are measured from: the start of the first course still open,
// which for a later course is when the course before it was finished.
std::optional<DateTime> headerElapsedStartOf(const QList<QList<OrderItemEntity>>& lists,
                                             const std::optional<DateTime>& activeStart) {
    // The scan stops at the first unfinished course. If course 1 was finished at 12:10 and course
    // 2 is open, the result is 12:10; if course 1 is still open, it is the ticket's active start.
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (courseFullyDone(lists[i]))
            continue;
        if (i == 0)
            return activeStart;
        const std::optional<DateTime> previousDone = courseCompletedAt(lists[i - 1]);
        // A finished course whose lines carry no stamps gives no time, so the ticket's start
        // stands in for it.
        return previousDone ? previousDone : activeStart;
    }
    // With no open course there is nothing to measure, and applyTicketCardTime leaves the header
    // in its default colours.
    return std::nullopt;
}

// A course whose live lines are all done, that has one, and that leaves no void unnoticed.
bool hasFinishedCourse(const QList<QList<OrderItemEntity>>& lists) {
    // Stricter than courseFullyDone: at least one live line is needed. Two done lines and an
    // acknowledged void give true, but a course of nothing except acknowledged voids gives false.
    return std::ranges::any_of(lists, [](const QList<OrderItemEntity>& items) {
        bool anyLive = false;
        for (const OrderItemEntity& item : items) {
            if (isLiveItem(item)) {
                anyLive = true;
                if (item.status != OrderItemStatus::done)
                    return false;
            } else if (item.status != OrderItemStatus::voidNoticed) {
                return false;
            }
        }
        return anyLive;
    });
}

// Reduces the course entries to bare line lists, the form headerElapsedStartOf takes, keeping the
// entries' order.
QList<QList<OrderItemEntity>> courseListsOf(const QList<CourseEntry>& courses) {
    QList<QList<OrderItemEntity>> lists;
    lists.reserve(courses.size());
    for (const CourseEntry& course : courses)
        lists.append(course.items);
    return lists;
}

// Merges the item lines of a bistro group's tickets (key without the parent id) with their
// packages, for both bistro bodies.
OrderItemPackageEntity mergePackages(const OrderItemPackageEntity& first, const OrderItemPackageEntity& second) {
    // Courses are matched by name. The second package's lines are appended to the matching course
    // without being summed, and a course the first package lacks goes to the end.
    OrderItemPackageEntity merged = first;
    for (const OrderItemCourseEntity& course : second.courses) {
        auto same = std::ranges::find(merged.courses, course.name, &OrderItemCourseEntity::name);
        if (same == merged.courses.end())
            merged.courses.append(course);
        else
            same->items.append(course.items);
    }
    for (OrderItemCourseEntity& course : merged.courses) {
        // An empty course has no line to take a number from and keeps the one it has; first()
        // below also needs a line.
        if (course.items.isEmpty())
            continue;
        // The number comes from the line named like the course, else from the first line. A course
        // "Mains" with lines "Steak" (course 2) and "Mains" (course 3) gets 3; without the second
        // line it gets 2.
        const auto named = std::ranges::find(course.items, course.name, &OrderItemEntity::menuName);
        course.courseNumber = (named != course.items.end() ? *named : course.items.first()).course;
    }
    return merged;
}

// A missing package counts as nothing to add, so the result is none only when both are missing.
std::optional<OrderItemPackageEntity> mergePackages(const std::optional<OrderItemPackageEntity>& first,
                                                    const std::optional<OrderItemPackageEntity>& second) {
    if (!first)
        return second;
    if (!second)
        return first;
    return mergePackages(*first, *second);
}

// The key of a bistro group's flat rows. Leaving out the weight merges two weighed lines of one
// dish; the row then shows the first line's weight.
QString flatKeyOf(const OrderItemEntity& item, TicketBistroFlatKey kind) {
    // withoutParent breaks out to the final return, which therefore also serves as the fallback
    // key.
    switch (kind) {
    case TicketBistroFlatKey::withoutParentAndVoid:
        return OrderHelper::itemMergeKey(item, false, false);
    case TicketBistroFlatKey::withoutParentAndWeight: {
        // Works on a copy, as the weight is dropped for the key alone and the caller's line must
        // keep it for display.
        OrderItemEntity unweighed = item;
        unweighed.weight.reset();
        return OrderHelper::itemMergeKey(unweighed, false);
    }
    case TicketBistroFlatKey::withoutParent:
        break;
    }
    return OrderHelper::itemMergeKey(item, false);
}

// Groups the lines of all the group's tickets by key. If two tickets each hold 2 of the same dish,
// one row results with quantity 4 and two constituents that still say 2 each, paired with their
// own tickets.
QList<MergedRow> flatBistroRows(const OrderGroupEntity& group, const ItemOrder& courseThenItem,
                                TicketBistroFlatKey keyKind) {
    QList<MergedRow> rows;
    // Holds positions in rows instead of pointers, because appending to the list may move its
    // elements.
    QHash<QString, qsizetype> rowOfKey;
    for (const OrderEntity& ticket : group.orders) {
        for (const OrderItemEntity& item : ticket->orderItems) {
            const QString key = flatKeyOf(item, keyKind);
            const auto existing = rowOfKey.constFind(key);
            if (existing == rowOfKey.constEnd()) {
                // The size is read before the append, so it is the index the new row is about to
                // get.
                rowOfKey.insert(key, rows.size());
                rows.append(MergedRow{{{item, ticket}}, item, ticket});
                continue;
            }
            MergedRow& row = rows[*existing];
            row.constituents.append({item, ticket});
            OrderItemEntity& shown = row.representative;
            shown.quantity += item.quantity;
            // The row's package grows with every merged line, while each constituent keeps the
            // package it came with.
            if (std::optional<OrderItemPackageEntity> package = mergePackages(shown.package, item.package))
                shown.package = std::move(package);
        }
    }
    // Sorting has to wait until grouping is over, since it makes the positions in rowOfKey stale.
    // Being stable, it leaves rows the comparator holds equal in the order they were first met.
    std::ranges::stable_sort(rows, [&](const MergedRow& a, const MergedRow& b) {
        return courseThenItem(a.representative, b.representative);
    });
    return rows;
}

// The bistro flat body hides the done rows of finished courses, judged by the rows shown.
QList<MergedRow> hideFinishedBistroRows(const QList<MergedRow>& rows) {
    // open means that some row still needs attention: a live one that is not done, or a void one
    // that is not acknowledged.
    struct CourseState {
        bool anyLive = false;
        bool open = false;
    };
    QHash<qint64, CourseState> courses;
    // A first pass judges the courses and a second one filters, because whether a row may go
    // depends on every other row of its course, including later ones.
    for (const MergedRow& row : rows) {
        const OrderItemEntity& shown = row.representative;
        CourseState& course = courses[shown.course];
        if (isLiveItem(shown)) {
            course.anyLive = true;
            course.open = course.open || shown.status != OrderItemStatus::done;
        } else {
            course.open = course.open || shown.status != OrderItemStatus::voidNoticed;
        }
    }
    QList<MergedRow> kept;
    for (const MergedRow& row : rows) {
        const OrderItemEntity& shown = row.representative;
        const CourseState course = courses.value(shown.course);
        const bool finished = course.anyLive && !course.open;
        // Drops just the live done rows. In a finished course with a done soup and an acknowledged
        // void bread, the soup goes and the bread stays.
        if (!(finished && shown.status == OrderItemStatus::done && isLiveItem(shown)))
            kept.append(row);
    }
    return kept;
}

// What the bistro fine-dining body draws each line of a course with: the lines it stands for
// and the ticket it is shown under.
struct Remembered {
    // Also the lookup key of BistroCourses::find, so it has to equal the line handed out in the
    // courses, summed quantity included.
    OrderItemEntity item;
    // The original lines with their own quantities and tickets, on which a tap acts.
    QList<OrderItemPair> pairs;
    OrderEntity ticket;
};

struct BistroCourses {
    QList<CourseEntry> courses;
    QList<Remembered> remembered;
    // The tickets' own lines before merging, by id, from which parentNameOf reads parent names.
    // Lines without an id are left out.
    QHash<qint64, OrderItemEntity> itemsById;

    // Compares whole items and returns the first match. A field changed after remembering would
    // make it miss, and the body would then fall back to an empty pair list and the last ticket.
    // The pointer refers into remembered, so it holds only while that list is left unchanged.
    [[nodiscard]] const Remembered* find(const OrderItemEntity& item) const {
        const auto found = std::ranges::find(remembered, item, &Remembered::item);
        return found != remembered.end() ? &*found : nullptr;
    }
};

// The course lines of a bistro group's set menus, merged across its tickets: alike lines
// (name, note, choices, status, void) of one course become one line with the summed quantity.
BistroCourses bistroFineDiningCourses(const OrderGroupEntity& group, const TicketCardSettings& settings,
                                      const TicketCardTraits& traits, const ItemOrder& itemOrder,
                                      const ItemOrder& courseThenItem) {
    // Works in three steps: merge the tickets' lines into flat rows, rebuild the package of each
    // set-menu row with its course lines merged, then let getCourseItemsMapping arrange everything
    // into courses. Each line handed over is also remembered with its original lines. The group
    // must have at least one ticket, which buildTicketCard ensures.
    BistroCourses data;
    for (const OrderEntity& ticket : group.orders) {
        for (const OrderItemEntity& item : ticket->orderItems) {
            if (item.id)
                data.itemsById.insert(*item.id, item);
        }
    }
    QList<OrderItemEntity> courseItems;
    for (const MergedRow& row : flatBistroRows(group, courseThenItem, traits.bistroFlatKey)) {
        // Dereferenced without a check because flatBistroRows sets a ticket on every row;
        // mergeIdenticalItems leaves it empty.
        const OrderEntity& shownTicket = *row.representativeOrder;
        // Lines without a package to split pass through as the flat row already merged them.
        if (!isPackageItem(row.representative) || !row.representative.package) {
            courseItems.append(row.representative);
            data.remembered.append({row.representative, row.constituents, shownTicket});
            continue;
        }
        // merged is the line to draw, with the summed quantity; pairs keeps each original beside
        // the ticket it came from.
        struct Child {
            OrderItemEntity merged;
            QList<OrderItemPair> pairs;
        };
        struct Course {
            QString name{};
            qint64 number = 0;
            // The order in which the children were first met. QHash has no dependable order, so
            // reading children directly could shuffle the lines between two builds.
            QList<QString> keys{};
            QHash<QString, Child> children{};
        };
        QList<Course> courses;
        // Goes through the original lines instead of the row's merged package, which no longer
        // tells which ticket a course line came from.
        for (const OrderItemPair& member : row.constituents) {
            if (!member.item.package)
                continue;
            for (const OrderItemCourseEntity& course : member.item.package->courses) {
                auto into = std::ranges::find(courses, course.name, &Course::name);
                // The insert may move the list's elements, so the iterator is replaced by the one
                // it returns. A course takes its number from the first package that names it.
                if (into == courses.end())
                    into = courses.insert(courses.end(), Course{.name = course.name, .number = course.courseNumber});
                for (const OrderItemEntity& child : course.items) {
                    // A course line is also taken as void when its whole ticket is voided, even if
                    // its own flag is not set.
                    const bool voided = child.isVoid || member.order->status == OrderStatus::voided;
                    QStringList parts{child.menuName, child.note.value_or(QString()),
                                      OrderItemChoiceEntity::getConcatenatedChoicesString(child.choices),
                                      enumName(child.status)};
                    if (traits.bistroChildKeyByVoidState)
                        parts.append(voided ? QStringLiteral("1") : QStringLiteral("0"));
                    // A live "Soup" whose note and choices are both empty texts gives "Soup|||",
                    // the status name, and "|0" when the void state is part of the key. The empty
                    // parts keep their places, so a note cannot be mistaken for a choice.
                    const QString key = parts.join(u'|');
                    auto found = into->children.find(key);
                    if (found == into->children.end()) {
                        into->keys.append(key);
                        into->children.insert(key, Child{child, {{child, member.order}}});
                        continue;
                    }
                    // Only the quantity is summed; the other fields shown are those of the first
                    // line met.
                    found->merged.quantity += child.quantity;
                    found->pairs.append({child, member.order});
                }
            }
        }
        OrderItemPackageEntity package;
        for (const Course& course : courses) {
            OrderItemCourseEntity merged{.name = course.name, .courseNumber = course.number};
            for (const QString& key : course.keys) {
                const Child& child = course.children[key];
                merged.items.append(child.merged);
                // Remembered only now, after all members are counted: find compares whole items,
                // so an entry stored earlier with a smaller quantity would not match.
                data.remembered.append({child.merged, child.pairs, shownTicket});
            }
            package.courses.append(std::move(merged));
        }
        // The same copy goes to the course mapping and into remembered, for the same reason: both
        // must be equal for find to succeed.
        OrderItemEntity shown = row.representative.copyWith({.package = package});
        courseItems.append(shown);
        data.remembered.append({shown, row.constituents, shownTicket});
    }
    // Measured from the last ticket's start, the same ticket the card's header is drawn from.
    data.courses = OrderHelper::getCourseItemsMapping(courseItems, settings.courseAliases, &itemOrder,
                                                      OrderHelper::getOrderActiveStartTime(group.orders.last()));
    return data;
}

// The rows of one card as they are made, with keys kept unique within the card.
class RowsBuilder {
public:
    RowsBuilder(const TicketCardSettings& settings, const TicketCardTraits& traits,
                const OrderSelectionManagerState& selection)
        : m_settings(settings), m_traits(traits), m_selection(selection) {}

    [[nodiscard]] const TicketCardTraits& traits() const { return m_traits; }

    // The callers use designated initializers, which must follow the order of declaration, so
    // moving a field here breaks them.
    struct ItemRowInputs {
        std::optional<SelectionCommand> onTapOverride{};
        OrderEntity ticket{};
        OrderItemEntity item{};
        std::optional<QList<OrderItemPair>> bistroConstituents{};
        std::optional<qint64> bistroGroupId{};
        std::optional<QList<OrderItemPair>> flatConstituents{};
        std::optional<QString> parentName{};
    };

    // _buildMainTile.
    void addItem(const QString& courseName, ItemRowInputs in) {
        // The tap is assembled first because members(), isVoidedRow() and isInert() work on it,
        // and the drawn row needs their answers.
        TicketCardRowTap tap{.ticket = std::move(in.ticket),
                             .item = std::move(in.item),
                             .bistroConstituents = std::move(in.bistroConstituents),
                             .bistroGroupId = in.bistroGroupId,
                             .flatConstituents = std::move(in.flatConstituents),
                             .onTapOverride = std::move(in.onTapOverride),
                             .voidNoticedAsVoided = m_traits.voidNoticedTapsAsVoided};
        const OrderItemEntity& item = tap.item;
        const OrderEntity& ticket = tap.ticket;
        const std::optional<QList<OrderItemPair>>& members = tap.members();
        const bool voidedRow = tap.isVoidedRow();
        const bool multi = m_selection.orderSelectionType == OrderSelectionType::multiItem;
        // A row of one line has no members, so the line itself is offered to the selection as a
        // list of one.
        const QList<OrderItemPair> joining = members ? *members : QList<OrderItemPair>{{item, ticket}};
        const bool canJoin = multi && !tap.isInert() && m_selection.canJoinMultiSelect(joining);
        const QList<OrderItemPair> selected = m_selection.selectedOrderItems.value_or(QList<OrderItemPair>{});
        // A merged row counts as selected as soon as one of its lines is, matched by id, so a line
        // without an id cannot match. A row of one line is compared as a whole item instead.
        const bool inMultiSelect =
            multi
            && (members ? std::ranges::any_of(
                    *members,
                    [&](const OrderItemPair& member) {
                        return member.item.id && std::ranges::any_of(selected, [&](const OrderItemPair& pair) {
                                   return pair.item.id == member.item.id;
                               });
                    })
                        : std::ranges::any_of(selected, [&](const OrderItemPair& pair) { return pair.item == item; }));

        TicketCardRow row{.kind = TicketCardRowKind::item};
        row.key = uniqueKey(item.id ? QStringLiteral("i:%1:%2").arg(courseName).arg(*item.id)
                                    : QStringLiteral("k:%1:%2").arg(courseName, OrderHelper::itemMergeKey(item)));
        row.quantityText = QString::number(item.quantity) + u'x';
        row.nameText = in.parentName ? item.menuName + QStringLiteral(" (") + *in.parentName + u')' : item.menuName;
        row.weightText = OrderItemWeightLabel::pillText(item).value_or(QString());
        row.struckThrough = item.status == OrderItemStatus::done;
        row.highlighted = m_traits.menuHighlight && m_settings.highlightedMenuItemName == item.menuName;
        // Splitting an empty text gives a list with one empty entry, which would be drawn as a
        // blank line, so the list is left empty instead.
        if (!OrderItemChoiceEntity::getConcatenatedChoicesString(item.choices).isEmpty())
            row.choices = OrderItemChoiceEntity::getMultilineChoicesString(item.choices).split(u'\n');
        row.note = item.note.value_or(QString());
        row.selectedBorder = m_selection.isItemRowSelected(item, members) || inMultiSelect;
        row.voidMark = voidedRow || item.status == OrderItemStatus::voidNoticed;
        // Needs canJoin as well, so a row that is in the selection but may not join it shows the
        // border without the tick.
        row.checkMark = canJoin && inMultiSelect;
        m_rows.append(row);

        // Only a preparing line sets ticks. The row's colour is recomputed on each pass either
        // way; the flag decides whether this row alone gives the board a reason to make one.
        m_timing.append(TicketCardRowTiming{.ticks = item.status == OrderItemStatus::preparing,
                                            .item = item,
                                            .ticket = ticket,
                                            .voidedRow = voidedRow});
        // Must stay the last step: item, ticket and members are references into tap and would
        // refer to moved-from values after this.
        m_taps.append(std::move(tap));
    }

    // A course header over these rows, with the course clocks of `entry` among all `courses`.
    // A bistro card's course (bistroCourse) acts on the card's group.
    void addCourseHeader(bool bistroCourse, const QList<CourseEntry>& courses, qsizetype entry,
                         const QList<MergedRow>& rows, bool stopwatchOff, int nameLines, const OrderEntity& ticket,
                         std::optional<qint64> bistroGroupId = std::nullopt) {
        // entry is an index into the full course list, hidden courses included, so the course
        // before this one is found even when it is not drawn.
        const CourseEntry& course = courses[entry];
        // One list serves both the tint and the tap. The callers pass the rows left visible, so a
        // tap on the header does not reach hidden lines.
        const QList<OrderItemPair> constituents = OrderHelper::courseTapConstituents(m_selection, rows, m_settings.tab);
        TicketCardRow row{.kind = TicketCardRowKind::courseHeader};
        row.key = uniqueKey(QStringLiteral("c:") + course.name);
        row.courseName = course.name;
        row.courseNameLines = nameLines;
        row.courseTinted = OrderHelper::isCourseFullySelected(m_selection, constituents);
        row.background = Qt::transparent;
        if (course.elapsedFrom && m_traits.courseClocks != TicketCourseClocks::none)
            row.doneClockText = formatCourseDuration(*course.elapsedFrom);
        std::optional<DateTime> stopwatchStart;
        // Runs on the course that is next in turn. If the starters were finished at 12:20 and the
        // mains are open, the mains count from 12:20, while the dessert shows nothing until the
        // mains are finished. The first course has no predecessor and so no stopwatch.
        if (m_traits.courseClocks == TicketCourseClocks::doneAndStopwatch && entry > 0 && !stopwatchOff
            && courseFullyDone(courses[entry - 1].items) && !courseFullyDone(course.items))
            stopwatchStart = courseCompletedAt(courses[entry - 1].items);
        row.stopwatchVisible = stopwatchStart.has_value();
        m_rows.append(row);
        m_timing.append(TicketCardRowTiming{.stopwatchStart = stopwatchStart});
        m_taps.append(TicketCardRowTap{.ticket = ticket,
                                       .bistroGroupId = bistroGroupId,
                                       .voidNoticedAsVoided = m_traits.voidNoticedTapsAsVoided,
                                       .bistroCourse = bistroCourse,
                                       .courseConstituents = constituents});
    }

    void addDivider(const QString& beforeCourse) {
        m_rows.append(
            TicketCardRow{.kind = TicketCardRowKind::divider, .key = uniqueKey(QStringLiteral("d:") + beforeCourse)});
        // A divider has no timing and no tap, but the empty entries are required: without them
        // every later row would be paired with its neighbour's.
        m_timing.append(TicketCardRowTiming{});
        m_taps.append(TicketCardRowTap{});
    }

    // Empties the builder, so it belongs after the last row has been added.
    void moveInto(TicketCard& card) {
        card.rows = std::move(m_rows);
        card.rowTaps = std::move(m_taps);
        card.timing.rows = std::move(m_timing);
    }

private:
    // The first row to ask gets the plain key and later ones a counter: a second "c:Mains" becomes
    // "c:Mains#2", a third "c:Mains#3". The suffix depends on the order in which rows are added.
    QString uniqueKey(const QString& wanted) {
        QString key = wanted;
        for (int n = 2; m_keys.contains(key); ++n)
            key = wanted + u'#' + QString::number(n);
        m_keys.insert(key);
        return key;
    }

    // These three are references, so the settings, traits and selection must outlive the builder;
    // in buildTicketCard they do.
    const TicketCardSettings& m_settings;
    const TicketCardTraits& m_traits;
    const OrderSelectionManagerState& m_selection;
    // This list and the next two grow together, one entry each for every row added, because they
    // are matched by index afterwards.
    QList<TicketCardRow> m_rows;
    QList<TicketCardRowTap> m_taps;
    QList<TicketCardRowTiming> m_timing;
    QSet<QString> m_keys;
};

// Gives none when the line has no parent, the parent is not in the map, or the parent is not a
// package line; addItem then shows the bare name.
std::optional<QString> parentNameOf(const OrderItemEntity& item, const QHash<qint64, OrderItemEntity>& itemsById) {
    if (!item.parentId)
        return std::nullopt;
    const auto parent = itemsById.constFind(*item.parentId);
    if (parent == itemsById.constEnd() || !isPackageItem(*parent))
        return std::nullopt;
    return parent->menuName;
}

// The plain body and the rows of each course of the fine-dining body: merged rows, a row of
// two lines or more acting on all of them.
void addMergedRows(RowsBuilder& rows, const QString& courseName, const QList<MergedRow>& merged,
                   const OrderEntity& ticket, const QHash<qint64, OrderItemEntity>* itemsById) {
    for (const MergedRow& row : merged) {
        RowsBuilder::ItemRowInputs in{.ticket = ticket, .item = row.representative};
        // A row of one line leaves flatConstituents empty, so members() is none and addItem
        // compares and selects the line itself.
        if (row.constituents.size() >= 2) {
            in.flatConstituents = row.constituents;
            in.onTapOverride = SelectionCommands::SelectFlatItem{row.constituents, row.representative};
        }
        // The plain body passes no map, and its rows therefore show no parent names.
        if (itemsById)
            in.parentName = parentNameOf(row.representative, *itemsById);
        rows.addItem(courseName, std::move(in));
    }
}

// Draws a single run of rows without headers or dividers. The empty course name gives keys such as
// "i::42".
void plainBody(RowsBuilder& rows, const QList<OrderItemEntity>& sorted, const OrderEntity& ticket, bool showCompleted) {
    addMergedRows(
        rows, QString(),
        mergeIdenticalItems(OrderHelper::visibleItems(sorted, showCompleted), ticket, rows.traits().mergeByVoidState),
        ticket, nullptr);
}

void fineDiningBody(RowsBuilder& rows, const QList<CourseEntry>& courses, const QList<OrderItemEntity>& sorted,
                    const OrderEntity& ticket, bool showCompleted) {
    // Filled from all the ticket's lines, hidden ones included, so a line keeps its parent's name
    // even when the parent itself is not drawn.
    QHash<qint64, OrderItemEntity> itemsById;
    for (const OrderItemEntity& item : sorted)
        itemsById.insert(item.id.value_or(0), item);
    // Counts hidden courses too, so when two courses exist and one is hidden, the other still has
    // its header. A ticket with a single course gets none.
    const bool headers = courses.size() > 1;
    bool first = true;
    for (qsizetype i = 0; i < courses.size(); ++i) {
        const CourseEntry& course = courses[i];
        // Tested before the divider is added, so a hidden course leaves no stray line behind.
        if (!showCompleted && std::ranges::all_of(course.items, isDoneOrVoidNoticed))
            continue;
        if (!first)
            rows.addDivider(course.name);
        // Cleared only once a course is really drawn; going by i == 0 instead would put a divider
        // on top whenever the first course is hidden.
        first = false;
        const QList<MergedRow> merged = mergeIdenticalItems(OrderHelper::visibleItems(course.items, showCompleted),
                                                            ticket, rows.traits().mergeByVoidState);
        if (headers)
            rows.addCourseHeader(false, courses, i, merged, ticket->status == OrderStatus::done, 2, ticket);
        addMergedRows(rows, course.name, merged, ticket, &itemsById);
    }
}

void bistroFlatBody(RowsBuilder& rows, const OrderGroupEntity& group, const ItemOrder& courseThenItem,
                    bool showCompleted) {
    // Hiding comes after merging, since hideFinishedBistroRows judges a course by its merged rows
    // and not by single tickets.
    QList<MergedRow> merged = flatBistroRows(group, courseThenItem, rows.traits().bistroFlatKey);
    if (!showCompleted)
        merged = hideFinishedBistroRows(merged);
    for (const MergedRow& row : merged) {
        // bistroConstituents is set even for a row of one line, so together with the group id it
        // makes a bistro row, and a tap acts within the group. The ticket is the first one that
        // brought the line.
        rows.addItem(QString(), {.onTapOverride = SelectionCommands::SelectBistroFlatItem{row.constituents, group,
                                                                                          row.representative},
                                 .ticket = *row.representativeOrder,
                                 .item = row.representative,
                                 .bistroConstituents = row.constituents,
                                 .bistroGroupId = group.bistroGroupId});
    }
}

void bistroFineDiningBody(RowsBuilder& rows, const BistroCourses& data, const OrderGroupEntity& group,
                          bool showCompleted) {
    const QList<CourseEntry>& courses = data.courses;
    const bool headers = courses.size() > 1;
    // The stopwatches stop only when every ticket of the group is done; one unfinished ticket
    // keeps them available.
    const bool allDone = std::ranges::all_of(
        group.orders, [](const OrderEntity& ticket) { return ticket->status == OrderStatus::done; });
    bool first = true;
    for (qsizetype i = 0; i < courses.size(); ++i) {
        const CourseEntry& course = courses[i];
        // Decides whether an acknowledged void counts as finished here. When it does not, a course
        // with one done and one void-noticed line stays on the card although completed lines are
        // hidden.
        const bool withVoidNoticed = rows.traits().bistroCourseFinishedWithVoidNoticed;
        if (!showCompleted && std::ranges::all_of(course.items, [&](const OrderItemEntity& item) {
                return item.status == OrderItemStatus::done
                       || (withVoidNoticed && item.status == OrderItemStatus::voidNoticed);
            }))
            continue;
        if (!first)
            rows.addDivider(course.name);
        first = false;
        const QList<OrderItemEntity> visible = OrderHelper::visibleItems(course.items, showCompleted);
        // The header has to be added before its item rows yet needs their original lines, hence a
        // separate loop. Rebuilding the rows from the remembered pairs lets the course tap reach
        // the lines of all the tickets.
        QList<MergedRow> headerRows;
        for (const OrderItemEntity& item : visible) {
            const Remembered* remembered = data.find(item);
            headerRows.append(MergedRow{remembered ? remembered->pairs : QList<OrderItemPair>{}, item, std::nullopt});
        }
        if (headers)
            rows.addCourseHeader(true, courses, i, headerRows, allDone, rows.traits().bistroCourseNameLines,
                                 group.orders.last(), group.bistroGroupId);
        for (const OrderItemEntity& item : visible) {
            // Should the lookup miss, the row is still drawn, under the group's last ticket and
            // with no lines behind it.
            const Remembered* remembered = data.find(item);
            const QList<OrderItemPair> pairs = remembered ? remembered->pairs : QList<OrderItemPair>{};
            rows.addItem(course.name, {.onTapOverride = SelectionCommands::SelectBistroFlatItem{pairs, group, item},
                                       .ticket = remembered ? remembered->ticket : group.orders.last(),
                                       .item = item,
                                       .bistroConstituents = pairs,
                                       .bistroGroupId = group.bistroGroupId,
                                       .parentName = parentNameOf(item, data.itemsById)});
        }
    }
}

}  // namespace detail::ticket_card_builder

bool TicketCardRowTap::isVoidedRow() const {
    // One voided ticket among the members is enough: a row merged from a live and a voided ticket
    // gets the void mark as a whole and, through isInert, does not join a multi-selection.
    const std::optional<QList<OrderItemPair>>& lines = members();
    return item.isVoid || item.isOrderVoided || ticket->status == OrderStatus::voided
           || (lines && std::ranges::any_of(*lines, [](const OrderItemPair& pair) {
                   return pair.order->status == OrderStatus::voided;
               }));
}

bool TicketCardRowTap::isInert() const {
    return isVoidedRow() || item.status == OrderItemStatus::voidNoticed || ticket->status == OrderStatus::voidNoticed;
}

bool TicketCard::ticks() const {
    // headerElapsedStart counts even when no clock is shown, because the header's colours change
    // as the thresholds pass; a pick-up time counts because its text is made relative to the
    // current time.
    return timing.clockStart || timing.headerElapsedStart || timing.pickUpAt
           || std::ranges::any_of(
               timing.rows, [](const TicketCardRowTiming& row) { return row.ticks || row.stopwatchStart.has_value(); });
}

// Unlike the bistro keys, this key includes the parent, so the same dish under two set menus stays
// on two rows. Rows appear in the order of items, which the callers have already sorted. Lines of
// 2 and 1 of one dish become a row of 3 whose constituents still say 2 and 1.
QList<MergedRow> mergeIdenticalItems(const QList<OrderItemEntity>& items, const OrderEntity& ticket,
                                     bool includeVoidState) {
    QList<MergedRow> rows;
    QHash<QString, qsizetype> rowOfKey;
    for (const OrderItemEntity& item : items) {
        const QString key = OrderHelper::itemMergeKey(item, true, includeVoidState);
        const auto existing = rowOfKey.constFind(key);
        if (existing == rowOfKey.constEnd()) {
            rowOfKey.insert(key, rows.size());
            rows.append(MergedRow{{{item, ticket}}, item, std::nullopt});
            continue;
        }
        // The key holds the status, so every member shares the first one's. Without the void
        // state the row takes the first line's void flags; each member keeps its own.
        MergedRow& row = rows[*existing];
        row.constituents.append({item, ticket});
        row.representative.quantity += item.quantity;
    }
    return rows;
}

// The time is used only in the closing call to applyTicketCardTime; the steps before it store
// start times for that call to measure from.
TicketCard buildTicketCard(const OrderGroupEntity& group, const TicketCardSettings& settings,
                           const OrderSelectionManagerState& selection, bool showCompleted, const DateTime& now) {
    using namespace detail::ticket_card_builder;
    TicketCard card;
    // Every later step reads the last ticket, so an empty group has to leave here, with a default
    // card that has no rows.
    if (group.orders.isEmpty())
        return card;
    const TicketCardTraits& traits = ticketCardTraits(settings.variant);
    card.traits = traits;
    // A card that hides nothing shows its completed lines, whatever its own choice.
    const bool showAll = showCompleted || !traits.hidesCompleted;
    const OrderEntity& last = group.orders.last();
    // Whether the card is a group card depends on the last ticket carrying a group, not on how
    // many tickets were passed in. A lone card then uses that one ticket's lines even if the list
    // holds more.
    const bool lone = !last->bistroGroup.has_value();
    const QList<OrderEntity> cardTickets = lone ? QList<OrderEntity>{last} : group.orders;
    const ItemOrder itemOrder = OrderHelper::itemComparatorOf(settings.sortMode, settings.categoryOrdinalById);
    const ItemOrder courseThenItem =
        OrderHelper::courseThenItemComparatorOf(settings.sortMode, settings.categoryOrdinalById);
    const std::optional<DateTime> activeStart = OrderHelper::getOrderActiveStartTime(last);

    // Sorting works in place, so the ticket's own lines are copied first and keep their order.
    QList<OrderItemEntity> sorted = last->orderItems;
    courseThenItem.sort(sorted);
    const bool fineDiningLone = lone && settings.fineDining && takesCourses(last);
    const bool fineDiningGroup = !lone && settings.fineDining;
    // Worked out before the header, because the eye and the overdue colours need the same course
    // lists the body draws.
    QList<CourseEntry> loneCourses;
    if (fineDiningLone)
        loneCourses = OrderHelper::getCourseItemsMapping(sorted, settings.courseAliases, &itemOrder, activeStart);
    BistroCourses bistroCourses;
    if (fineDiningGroup)
        bistroCourses = bistroFineDiningCourses(group, settings, traits, itemOrder, courseThenItem);

    // Header.
    const QList<QList<OrderItemEntity>> byCourseNumber = coursesByCourseNumber(cardTickets);
    // Judged on all the lines, whether or not the completed ones are being shown; otherwise the
    // eye would vanish once they are hidden and they could not be brought back.
    bool hasHideable = traits.eye != TicketCardEyeRule::none && hasFinishedCourse(byCourseNumber);
    if (traits.eye == TicketCardEyeRule::finishedCourseOrEntry && fineDiningLone) {
        // Adds courses that hasFinishedCourse refuses, such as one of acknowledged voids only. It
        // is the test by which fineDiningBody leaves out a whole course.
        hasHideable = hasHideable || std::ranges::any_of(loneCourses, [](const CourseEntry& course) {
                          return std::ranges::all_of(course.items, isDoneOrVoidNoticed);
                      });
    } else if (traits.eye == TicketCardEyeRule::finishedCourseOrEntry && fineDiningGroup) {
        // For a group only the done status counts here, so a course with a void-noticed line does
        // not bring up the eye by this test.
        hasHideable = hasHideable || std::ranges::any_of(bistroCourses.courses, [](const CourseEntry& course) {
                          return std::ranges::all_of(course.items, [](const OrderItemEntity& item) {
                              return item.status == OrderItemStatus::done;
                          });
                      });
    }
    // A group card goes by the status of the group and a lone one by that of its ticket. The group
    // can be dereferenced because a card that is not lone has one by definition.
    const bool voidState = lone ? isVoidStatus(last->status) : isVoidStatus(last->bistroGroup->status);

    TicketCardHeader& header = card.header;
    header.chipVisible = settings.showServiceName && last->type.has_value();
    if (header.chipVisible) {
        header.chipTitle = last.getHeaderInfo();
        header.serviceIcon = OrderHelper::buildOrderServiceIcon(last->type).value_or(QString());
    }
    header.pickUpVisible =
        settings.showServiceName && TicketPickUpDetails::hasContent(last, settings.onlineOrderTracking);
    if (header.pickUpVisible) {
        header.stageMarkerVisible = TicketPickUpDetails::showsStageMarker(last, settings.onlineOrderTracking);
        header.stageMarker = TicketPickUpLabels::stageMarkerText(TicketPickUpLabels::latestStage(last));
        // Set only while the pick-up block is shown, so that a hidden time does not keep the card
        // ticking.
        card.timing.pickUpAt = last->pickupAt;
    }
    header.sender = last.handledByAndDeviceLabel().value_or(QString());
    header.identifier = last.getUniqueIndentifier();
    header.eyeVisible = hasHideable;
    // Takes the card's own choice and not showAll, which is also true on a card kind that hides
    // nothing.
    header.completedShown = showCompleted;
    // The void icon; a quiet header marks a group by its last ticket, not the group.
    header.voidMark = lone || traits.groupVoidMarkByGroupStatus ? voidState : last->status == OrderStatus::voidNoticed;
    if (traits.headerClock) {
        // A void card gets no start, which leaves its clock hidden below.
        if (!voidState)
            card.timing.clockStart = OrderHelper::getOrderElapsedStartTime(settings.fineDining, last);
        // The colours follow the courses as drawn. A card without course entries falls back to
        // grouping its lines by course number.
        const QList<QList<OrderItemEntity>> courseLists = fineDiningLone    ? courseListsOf(loneCourses)
                                                          : fineDiningGroup ? courseListsOf(bistroCourses.courses)
                                                                            : byCourseNumber;
        card.timing.headerElapsedStart = headerElapsedStartOf(courseLists, activeStart);
    }
    header.clockVisible = card.timing.clockStart.has_value();
    header.timeVisible = traits.headerTime;
    if (traits.headerTime)
        header.timeText = recentTicketTimeText(last, settings.branchTimeZone);
    // Copied into the card so that a later tick needs nothing except the card and the time.
    card.timing.branchTimeZone = settings.branchTimeZone;
    card.timing.overtimeMinutes = settings.overtimeMinutes;
    card.timing.warningOvertimeMinutes = settings.warningOvertimeMinutes;
    card.timing.selectedCategoryKds = settings.selectedCategoryKds;
    card.timing.unnoticedVoidRowsWhite = traits.unnoticedVoidRowsWhite;

    // Frame: the border, the tap and the double tap follow the card's group id.
    TicketCardFrame& frame = card.frame;
    const bool groupVoided = last->bistroGroup && isVoidStatus(last->bistroGroup->status);
    if (group.bistroGroupId) {
        frame.selected = selection.orderSelectionType == OrderSelectionType::bistroGroup && selection.selectedGroup
                         && selection.selectedGroup->bistroGroupId == group.bistroGroupId;
        frame.tapEnabled = !traits.cardTapOffWhenVoid || !groupVoided;
    } else {
        // The first test on the id matters: two empty optionals compare equal, so without it a
        // selected ticket that has no id would mark every other ticket without one.
        frame.selected = selection.orderSelectionType == OrderSelectionType::order && selection.selectedOrder
                         && selection.selectedOrder->fields().id && selection.selectedOrder->fields().id == last->id;
        frame.tapEnabled = !traits.cardTapOffWhenVoid || last->status != OrderStatus::voidNoticed;
    }
    frame.doubleTapEnabled = TicketCardTaps::headerTakesDoubleTap(group, settings);
    frame.lineUnderHeader = !last->orderItems.isEmpty();

    // Body.
    RowsBuilder rows(settings, traits, selection);
    if (lone) {
        if (fineDiningLone)
            fineDiningBody(rows, loneCourses, sorted, last, showAll);
        else
            plainBody(rows, sorted, last, showAll);
        card.note = last->note.value_or(QString());
    } else if (fineDiningGroup) {
        bistroFineDiningBody(rows, bistroCourses, group, showAll);
    } else {
        bistroFlatBody(rows, group, courseThenItem, showAll);
    }
    // Has to precede applyTicketCardTime, which walks the card's rows and their timings and would
    // otherwise find both empty.
    rows.moveInto(card);
    applyTicketCardTime(card, now);
    return card;
}

QString recentTicketTimeText(const OrderEntity& ticket, const std::optional<QString>& branchTimeZone) {
    // The first stamp present wins, in the order done, void-noticed, preparing. A ticket with both
    // a done and a preparing time shows the done one.
    const std::optional<DateTime> at = ticket->done          ? ticket->done
                                       : ticket->voidNoticed ? ticket->voidNoticed
                                                             : ticket->preparing;
    if (!at)
        return QString();
    return DateExtension::toTimeString(DateExtension::convertUtcToBranchtz(*at, branchTimeZone));
}

// Reads the timing inputs and overwrites each time-dependent value without looking at the earlier
// one, so it can be called any number of times on the same card.
void applyTicketCardTime(TicketCard& card, const DateTime& now) {
    const TicketCardTiming& timing = card.timing;
    TicketCardHeader& header = card.header;
    header.clockText =
        timing.clockStart ? elapsedTimerText(DateExtension::elapsedSince(*timing.clockStart, now)) : QString();
    // Set back to the defaults first, so that a header below both thresholds, or without a start,
    // is not left in an earlier pass's colour.
    header.background = AppColor::defaultHeadercolor();
    header.identifierColor = AppColor::orderNumberColorOnDefaultHeaderColor();
    if (timing.headerElapsedStart) {
        // Whole minutes; the critical threshold is tested first, so it wins when configured below.
        const qint64 minutes = DateExtension::elapsedSince(*timing.headerElapsedStart, now).count() / 60'000'000;
        // With thresholds of 15 and 30, an elapsed 14 min 59 s counts as 14 and keeps the default,
        // 15 minutes gives the overdue colours, and 30 gives the critical ones.
        if (minutes >= timing.warningOvertimeMinutes) {
            header.background = QColor(0xE9, 0x85, 0x85);
            header.identifierColor = AppColor::orderNumberColorOnWarning();
        } else if (minutes >= timing.overtimeMinutes) {
            header.background = QColor(0xF7, 0xDE, 0xB9);
            header.identifierColor = AppColor::orderNumberColorOnOverTime();
        }
    }
    header.pickUpTime =
        timing.pickUpAt ? TicketPickUpLabels::pickUpTimeText(*timing.pickUpAt, now, timing.branchTimeZone) : QString();

    // Row and timing are paired by position, and the double bound keeps the loop within the
    // shorter list.
    for (qsizetype i = 0; i < card.rows.size() && i < timing.rows.size(); ++i) {
        TicketCardRow& row = card.rows[i];
        const TicketCardRowTiming& rowTiming = timing.rows[i];
        if (row.kind == TicketCardRowKind::courseHeader) {
            row.stopwatchText = rowTiming.stopwatchStart
                                    ? formatCourseDuration(DateExtension::elapsedSince(*rowTiming.stopwatchStart, now))
                                    : QString();
            continue;
        }
        // A divider has nothing that depends on time and keeps its transparent background.
        if (row.kind != TicketCardRowKind::item)
            continue;
        const OrderItemEntity& item = rowTiming.item;
        const OrderEntity& ticket = rowTiming.ticket;
        // A voided row, or one whose ticket is voided, shows neither mark, however long it has
        // been waiting.
        const bool marked = ticket->status != OrderStatus::voided && !rowTiming.voidedRow;
        row.closeToServe = marked && OrderItemExtension::isCloseToServe(item, now);
        row.overtime = marked && OrderItemExtension::isOvertime(item, now);
        // A voided line the kitchen has not acknowledged yet stays white, whatever its status.
        const bool voidUnnoticed = timing.unnoticedVoidRowsWhite && rowTiming.voidedRow
                                   && item.status != OrderItemStatus::voidNoticed
                                   && ticket->status != OrderStatus::voidNoticed;
        // A voided line still in status preparing is white until the line or its ticket becomes
        // void-noticed; from then on getBgColor decides, as it does for rows that are not void or
        // when the card kind turns the white off.
        row.background = voidUnnoticed ? QColor(Qt::white)
                                       : OrderItemExtension::getBgColor(item, timing.selectedCategoryKds, ticket, now);
    }
}

}  // namespace kds
