#pragma once

// The rules that decide which tickets and items the board shows where: the station filter
// (kitchen display category), the bucketing of a filtered view into current, held and
// recent tickets, what each board mode includes, the two-hour recent window, hiding
// cleared tickets and finished courses, the cards of bistro groups, the grid's columns and
// which item lines may be selected together.
//
// Every rule is a pure function of its arguments: it never edits a ticket, it returns new
// lists, and "now" and the screen width come in as arguments. Tickets that break the
// rules' assumptions (no id, no preparing time, no status, items without a category) are
// placed by the same rules as any other and never dropped for that alone.

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_item_pair.h"
#include "shared/domain/entities/category_kds_entity.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kds {

struct OrderSelectionManagerState;

// Tickets split into the board's three lists.
struct BucketedOrders {
    QList<OrderEntity> current;
    QList<OrderEntity> hold;
    QList<OrderEntity> recent;

    bool operator==(const BucketedOrders&) const = default;
};

// One of the board's three lists, by name.
enum class BoardList { current, hold, recent };

// The list of that name in lists: BucketedOrders, or any like it with current, hold and recent.
template <class Lists>
auto& listIn(Lists& lists, BoardList list) {
    switch (list) {
    case BoardList::hold:
        return lists.hold;
    case BoardList::recent:
        return lists.recent;
    case BoardList::current:
        break;
    }
    return lists.current;
}

namespace OrderHelper {

// How far back the history mode reaches, from a ticket's preparing time.
inline constexpr qint64 kRecentOrdersWindowSeconds = 7200;
// From this logical width on the grid has five columns, below it three.
inline constexpr double kFiveColumnWidth = 1080.0;

// The entry named "ALL" (or no entry) stands for every category.
[[nodiscard]] bool isAllCategories(const std::optional<CategoryKdsEntity>& selected);

// The category ids whose items a station shows: its own and its sub-categories'; for a
// sub-category, its parent's and all the parent's sub-categories' (its own alone when the
// parent is not among `categories`, the session's top-level list).
[[nodiscard]] QList<QString> getCategoryKdsComparisonIds(const QList<CategoryKdsEntity>& categories,
                                                         const CategoryKdsEntity& selected);

// The items of the station, in order; all of them (the same list) for all categories.
// An item without any category belongs to no station.
[[nodiscard]] QList<OrderItemEntity> getFilteredItemsByCategoryKds(const QList<CategoryKdsEntity>& categories,
                                                                   const std::optional<CategoryKdsEntity>& selected,
                                                                   const QList<OrderItemEntity>& items);

// A station's view of the joined current, held and recent tickets: the first ticket of
// each id, narrowed to the station's items (left out when none remain), placed by its
// narrowed items: held when on hold or all live items are held, recent when void-noticed
// or all items are resolved, else current. Bistro groups are placed as a unit by their own
// status, after the lone tickets.
[[nodiscard]] BucketedOrders bucketByCategoryKds(const QList<CategoryKdsEntity>& categories,
                                                 const std::optional<CategoryKdsEntity>& selected, bool fineDining,
                                                 const QList<OrderEntity>& tickets);

// Whether a ticket belongs on the mode's list at all. A fine-dining ticket's set menus
// count by their course lines.
[[nodiscard]] bool shouldIncludeInCurrentOrders(bool fineDining, const OrderEntity& ticket);
[[nodiscard]] bool shouldIncludeInHoldOrders(bool fineDining, const OrderEntity& ticket);
[[nodiscard]] bool shouldIncludeInRecentOrders(bool fineDining, const OrderEntity& ticket, const DateTime& now);

// The ticket started preparing less than two hours before now. Without a preparing time it
// is outside the window.
[[nodiscard]] bool isWithinRecentOrdersWindow(const OrderEntity& ticket, const DateTime& now);
// The tickets inside the window, in order.
[[nodiscard]] QList<OrderEntity> withinRecentOrdersWindow(const QList<OrderEntity>& tickets, const DateTime& now);

// With completed items hidden: the tickets less those whose card (a bistro group, or a lone
// ticket) has items and no outstanding one. A ticket without id is judged on its own.
[[nodiscard]] QList<OrderEntity> removeClearedTickets(const QList<OrderEntity>& tickets, bool showCompleted);

// The course numbers whose live items are all done and that hold no unnoticed void line.
[[nodiscard]] QSet<qint64> doneCourseNumbers(const QList<OrderItemEntity>& items);
// With completed items hidden: the items less the done live items of finished courses.
[[nodiscard]] QList<OrderItemEntity> visibleItems(const QList<OrderItemEntity>& items, bool showCompleted);

// One card per bistro group (its tickets in order) and per lone ticket, in order of first
// appearance. A lone ticket without id is a card of its own.
[[nodiscard]] QList<OrderGroupEntity> getGroupedOrders(const QList<OrderEntity>& tickets);
// The place of each card's last ticket (its representative in getGroupedOrders), a place per
// card in no set order: what counting cards needs, without building them, for it is done on
// every board and a morning's history has thousands.
[[nodiscard]] QList<qsizetype> lastTicketOfEachCard(const QList<OrderEntity>& tickets);

// 5 from kFiveColumnWidth logical pixels on, else 3.
[[nodiscard]] int getCrossAxisCount(double logicalWidth);

// The status a merged line shows for two of its lines: the less advanced work wins
// (preparing, cook, notdone, ready, hold, loading, done, voidNoticed).
[[nodiscard]] OrderItemStatus mergeItemStatus(OrderItemStatus a, OrderItemStatus b);

// Whether an item line is open live work that may sit in a selection of mixed statuses:
// not void, not on a voided or void-noticed ticket, not done, held or void-noticed; on the
// history tab only ready lines.
[[nodiscard]] bool canJoinMixedSelection(const std::optional<SelectedCategoryType>& tab, const OrderItemEntity& item,
                                         const OrderEntity& ticket);
// A drawn line counts as voided when its item is, or any of its tickets is.
[[nodiscard]] bool isRowVoided(const OrderItemEntity& representative, const QList<OrderItemPair>& constituents);
// The item lines a tap on a course header selects.
[[nodiscard]] QList<OrderItemPair> courseSelectable(const QList<MergedRow>& rows,
                                                    const std::optional<SelectedCategoryType>& tab);
// The same while a multi-selection runs: the lines that may join it.
[[nodiscard]] QList<OrderItemPair> courseTapConstituents(const OrderSelectionManagerState& selection,
                                                         const QList<MergedRow>& rows,
                                                         const std::optional<SelectedCategoryType>& tab);
// Whether every line of a course is in the running multi-selection.
[[nodiscard]] bool isCourseFullySelected(const OrderSelectionManagerState& selection,
                                         const QList<OrderItemPair>& pairs);

}  // namespace OrderHelper

}  // namespace kds
