/*
 * Ranks and compares item lines, and places history cards newest first. An ItemOrder is fixed at
 * construction to its category ordinals and flags; a comparison then falls through course,
 * category rank, ordinal and id until one differs. Both sorts work out their keys once per
 * element, sort stably by them and then copy the elements out in that order. sameHistoryPlace uses
 * the same keys and comparison as the history sort, so the two cannot disagree about a tie.
 */
#include "features/orders/presentation/helpers/order_item_order.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace kds {

namespace {

template <class T>
int itemOrderThreeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The latest finish among the group's tickets. Tickets with no time are passed over, so a group
// with one ticket done at 12:10 and one still open finishes at 12:10, and a group without any time
// gives none.
std::optional<DateTime> historyFinishTime(const OrderGroupEntity& group) {
    std::optional<DateTime> latest;
    for (const OrderEntity& ticket : group.orders) {
        const bool voided = ticket->status == OrderStatus::voided || ticket->status == OrderStatus::voidNoticed;
        const std::optional<DateTime>& time =
            voided ? (ticket->voidNoticed ? ticket->voidNoticed : ticket->preparing) : ticket->done;
        if (time && (!latest || *time > *latest))
            latest = time;
    }
    return latest;
}

}  // namespace

// The second initializer reads the member, not the moved-from parameter, so m_categoryOrdinalById
// must stay declared before m_byCategory.
ItemOrder::ItemOrder(OrderSortMode mode, QHash<QString, qint64> categoryOrdinalById, bool courseFirst)
    : m_categoryOrdinalById(std::move(categoryOrdinalById)),
      m_byCategory(mode == OrderSortMode::category && !m_categoryOrdinalById.isEmpty()),
      m_courseFirst(courseFirst) {}

std::optional<qint64> ItemOrder::rankOf(const OrderItemEntity& item) const {
    if (!m_byCategory)
        return std::nullopt;
    if (item.selectedFkCategoryId) {
        const auto own = m_categoryOrdinalById.constFind(*item.selectedFkCategoryId);
        if (own != m_categoryOrdinalById.constEnd())
            return *own;
    }
    // Reached also when the selected category is set but unknown. With known ordinals 4 and 2 the
    // line ranks 2; unknown ids are skipped.
    std::optional<qint64> lowest;
    for (const QString& id : item.fkCategoryMany) {
        const auto ordinal = m_categoryOrdinalById.constFind(id);
        if (ordinal != m_categoryOrdinalById.constEnd() && (!lowest || *ordinal < *lowest))
            lowest = *ordinal;
    }
    return lowest;
}

// The ranks come in as arguments so that sort can reuse them. With course first, a line of course
// 1 ranked 9 still goes before one of course 2 ranked 1.
int ItemOrder::compareRanked(const OrderItemEntity& a, const std::optional<qint64>& rankA, const OrderItemEntity& b,
                             const std::optional<qint64>& rankB) const {
    if (m_courseFirst && a.course != b.course)
        return itemOrderThreeWay(a.course, b.course);
    if (rankA.has_value() != rankB.has_value())
        return rankA ? -1 : 1;
    if (rankA && *rankA != *rankB)
        return itemOrderThreeWay(*rankA, *rankB);
    return OrderHelper::compareByOrdinalThenId(a, b);
}

int ItemOrder::compare(const OrderItemEntity& a, const OrderItemEntity& b) const {
    return compareRanked(a, rankOf(a), b, rankOf(b));
}

void ItemOrder::sort(QList<OrderItemEntity>& items) const {
    if (items.size() < 2)
        return;
    std::vector<std::optional<qint64>> ranks;
    ranks.reserve(static_cast<std::size_t>(items.size()));
    for (const OrderItemEntity& item : items)
        ranks.push_back(rankOf(item));
    std::vector<qsizetype> order(ranks.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Indices are sorted rather than lines, so ranks stay aligned with items. Within one course,
    // ranks 3, 1 and none give the order 1, 0, 2.
    std::ranges::stable_sort(order, [&](qsizetype a, qsizetype b) {
        return compareRanked(items[a], ranks[std::size_t(a)], items[b], ranks[std::size_t(b)]) < 0;
    });
    QList<OrderItemEntity> sorted;
    sorted.reserve(items.size());
    for (const qsizetype index : order)
        sorted.append(items[index]);
    items = std::move(sorted);
}

namespace OrderHelper {

int compareByOrdinalThenId(const OrderItemEntity& a, const OrderItemEntity& b) {
    if (a.ordinal.has_value() != b.ordinal.has_value())
        return a.ordinal ? -1 : 1;
    if (a.ordinal && *a.ordinal != *b.ordinal)
        return itemOrderThreeWay(*a.ordinal, *b.ordinal);
    return itemOrderThreeWay(a.id.value_or(0), b.id.value_or(0));
}

ItemOrder itemComparatorOf(OrderSortMode mode, const QHash<QString, qint64>& categoryOrdinalById) {
    return ItemOrder(mode, categoryOrdinalById);
}

ItemOrder courseThenItemComparatorOf(OrderSortMode mode, const QHash<QString, qint64>& categoryOrdinalById) {
    return ItemOrder(mode, categoryOrdinalById, true);
}

namespace {

// The index leads back to the group after sorting and takes no part in the comparison.
struct HistoryPlace {
    std::optional<DateTime> finished;
    qint64 lastId;
    qsizetype index;
};

HistoryPlace historyPlaceOf(const OrderGroupEntity& group, qsizetype index) {
    const qint64 lastId = group.orders.isEmpty() ? 0 : group.orders.last()->id.value_or(0);
    return {historyFinishTime(group), lastId, index};
}

bool placedBefore(const HistoryPlace& a, const HistoryPlace& b) {
    if (a.finished.has_value() != b.finished.has_value())
        return a.finished.has_value();
    // Past the check above both times are present or both absent, so testing a.finished is enough
    // before reading b.finished.
    if (a.finished && !a.finished->isAtSameMomentAs(*b.finished))
        return *a.finished > *b.finished;
    return a.lastId > b.lastId;
}

}  // namespace

bool sameHistoryPlace(const OrderGroupEntity& a, const OrderGroupEntity& b) {
    const HistoryPlace x = historyPlaceOf(a, 0);
    const HistoryPlace y = historyPlaceOf(b, 0);
    return !placedBefore(x, y) && !placedBefore(y, x);
}

QList<OrderGroupEntity> sortHistoryGroupsNewestFirst(const QList<OrderGroupEntity>& groups) {
    std::vector<HistoryPlace> keyed;
    keyed.reserve(static_cast<std::size_t>(groups.size()));
    for (qsizetype i = 0; i < groups.size(); ++i)
        keyed.push_back(historyPlaceOf(groups[i], i));
    std::ranges::stable_sort(keyed, placedBefore);
    QList<OrderGroupEntity> sorted;
    sorted.reserve(groups.size());
    for (const HistoryPlace& k : keyed)
        sorted.append(groups[k.index]);
    return sorted;
}

}  // namespace OrderHelper
}  // namespace kds
