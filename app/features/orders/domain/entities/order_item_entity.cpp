/*
 * Makes changed copies of an item line and derives its category ids and weight text. The item
 * itself is not modified; callers store the copy they get back.
 */
#include "features/orders/domain/entities/order_item_entity.h"

namespace kds {

// Tests whether a change is present, not its value: a quantity of 0 or an empty note still
// replaces the old one.
OrderItemEntity OrderItemEntity::copyWith(const OrderItemChanges& changes) const {
    OrderItemEntity copy = *this;
    if (changes.cookingAt)
        copy.cookingAt = changes.cookingAt;
    if (changes.doneAt)
        copy.doneAt = changes.doneAt;
    if (changes.holdAt)
        copy.holdAt = changes.holdAt;
    if (changes.note)
        copy.note = changes.note;
    if (changes.package)
        copy.package = changes.package;
    if (changes.preparing)
        copy.preparing = changes.preparing;
    if (changes.quantity)
        copy.quantity = *changes.quantity;
    if (changes.readyAt)
        copy.readyAt = changes.readyAt;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.voidNoticedAt)
        copy.voidNoticedAt = changes.voidNoticedAt;
    return copy;
}

// Writes all six unconditionally, so a caller that wants to keep a stamp must pass its current
// value.
OrderItemEntity OrderItemEntity::withStageStamps(std::optional<DateTime> newCookingAt,
                                                 std::optional<DateTime> newDoneAt, std::optional<DateTime> newHoldAt,
                                                 std::optional<DateTime> newReadyAt, OrderItemStatus newStatus,
                                                 std::optional<DateTime> newVoidNoticedAt) const {
    OrderItemEntity copy = *this;
    copy.cookingAt = std::move(newCookingAt);
    copy.doneAt = std::move(newDoneAt);
    copy.holdAt = std::move(newHoldAt);
    copy.readyAt = std::move(newReadyAt);
    copy.status = newStatus;
    copy.voidNoticedAt = std::move(newVoidNoticedAt);
    return copy;
}

// The two sources are never merged: once the list has an entry, the single id is ignored.
QList<QString> OrderItemEntity::categoryKdsIds() const {
    if (!fkCategoryKdsMany.isEmpty())
        return fkCategoryKdsMany;
    if (fkCategoryKds)
        return {*fkCategoryKds};
    return {};
}

std::optional<QString> OrderItemEntity::formattedWeight() const {
    if (!weight || *weight <= 0.0)
        return std::nullopt;
    // This overload formats with a decimal point whatever the locale.
    return QString::number(*weight, 'f', 2);
}

}  // namespace kds
