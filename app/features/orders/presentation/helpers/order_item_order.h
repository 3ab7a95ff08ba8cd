#pragma once

// The orders the board puts things in: item lines inside a ticket or course, following the
// user's sort mode, and the cards of the history mode.
//
// Part of the board rules of OrderHelper (a namespace, reopened by each rules header).

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_group_entity.h"

namespace kds {

// An order of item lines. Under the category sort mode, lines rank by the ordinal of their menu
// category (their own selected category when it is known, else the lowest known of their
// categories); lines without a known category come after all ranked ones, and equal ranks fall
// back to ordinal then id. Every other mode, and the category mode without categories (no
// session, or none in it), orders by ordinal then id alone. The course-first form orders by
// course number before that.
class ItemOrder {
public:
    ItemOrder(OrderSortMode mode, QHash<QString, qint64> categoryOrdinalById, bool courseFirst = false);

    // Negative when a goes first, positive when b does, zero when they tie.
    [[nodiscard]] int compare(const OrderItemEntity& a, const OrderItemEntity& b) const;
    [[nodiscard]] bool operator()(const OrderItemEntity& a, const OrderItemEntity& b) const {
        return compare(a, b) < 0;
    }
    // Sorts stably, finding each line's rank once rather than at every comparison.
    void sort(QList<OrderItemEntity>& items) const;

    [[nodiscard]] bool byCategory() const { return m_byCategory; }
    // The line's category rank; none when it has no known category or the order is not by category.
    [[nodiscard]] std::optional<qint64> rankOf(const OrderItemEntity& item) const;

private:
    [[nodiscard]] int compareRanked(const OrderItemEntity& a, const std::optional<qint64>& rankA,
                                    const OrderItemEntity& b, const std::optional<qint64>& rankB) const;

    QHash<QString, qint64> m_categoryOrdinalById;
    bool m_byCategory = false;
    bool m_courseFirst = false;
};

namespace OrderHelper {

// A line with an ordinal before one without, then by ordinal, then by id (absent counts as 0).
[[nodiscard]] int compareByOrdinalThenId(const OrderItemEntity& a, const OrderItemEntity& b);

// The sort mode and the session's category ordinals are those of the moment of the call.
[[nodiscard]] ItemOrder itemComparatorOf(OrderSortMode mode, const QHash<QString, qint64>& categoryOrdinalById);
[[nodiscard]] ItemOrder courseThenItemComparatorOf(OrderSortMode mode,
                                                   const QHash<QString, qint64>& categoryOrdinalById);

// The history mode's cards, most recently finished first; cards without any finish time last.
// A voided or void-noticed ticket finishes when its void was noticed (else when it started
// preparing), any other ticket when it was done. Ties go to the larger id of the card's last
// ticket.
[[nodiscard]] QList<OrderGroupEntity> sortHistoryGroupsNewestFirst(const QList<OrderGroupEntity>& groups);
// Whether that order places the two cards alike (the same finish moment, or none, and the same
// last ticket id), so that one in the other's place leaves the order as it was.
[[nodiscard]] bool sameHistoryPlace(const OrderGroupEntity& a, const OrderGroupEntity& b);

}  // namespace OrderHelper
}  // namespace kds
