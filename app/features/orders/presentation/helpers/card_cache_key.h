#pragma once

// How the pagination's caches know a board card again from one run to the next: by a key that
// reads no field of its tickets, and by the very (shared) tickets it holds.

#include "features/orders/domain/entities/order_group_entity.h"

#include <QtGlobal>

namespace kds {

// The same card: the same group and the very same (shared) tickets in the same order.
[[nodiscard]] inline bool sameCard(const OrderGroupEntity& a, const OrderGroupEntity& b) {
    if (a.bistroGroupId != b.bistroGroupId || a.kind != b.kind || a.orders.size() != b.orders.size())
        return false;
    for (qsizetype i = 0; i < a.orders.size(); ++i) {
        if (!a.orders[i].sharesFieldsWith(b.orders[i]))
            return false;
    }
    return true;
}

// A card's key in the caches: its group, else where its last ticket's fields live (read without
// touching the fields; the cached card keeps them, so the address is not reused meanwhile).
// Two cards may share one (tickets that share the empty fields); the cached card is then not
// the same card and is worked out again.
[[nodiscard]] inline quint64 cardCacheKey(const OrderGroupEntity& card) {
    // Fields are allocated at least four-byte aligned, so their addresses end in two zero bits.
    if (card.bistroGroupId)
        return (quint64(*card.bistroGroupId) << 2) | 1U;
    return card.orders.isEmpty() ? 2U : quint64(quintptr(card.orders.last().fieldsAddress()));
}

}  // namespace kds
