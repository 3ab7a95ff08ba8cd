// The hashes of the order entities: each combines the fields its equality compares (the
// bistro group leaves its status out), so that values that compare equal hash alike.

#include <QHashFunctions>

#include <type_traits>

#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"

namespace kds {

namespace {

// Folds values one at a time into a running seed. Each value goes to the hashOf overload for its
// type; entities with a qHash of their own start a fresh Hasher there, so nesting recurses until
// only plain values are left. A field of a new type needs an overload here.
class Hasher {
public:
    explicit Hasher(size_t seed) : m_seed(seed) {}

    // The comma fold runs left to right, so the order of the arguments shapes the result.
    // Reordering them changes the hash but keeps equal values hashing alike.
    template <class... T>
    Hasher& add(const T&... values) {
        (combine(hashOf(values)), ...);
        return *this;
    }

    [[nodiscard]] size_t result() const { return m_seed; }

private:
    // The shifted copies of the old seed make the position count, so swapping two fields' values
    // normally gives another hash. The constant keeps zeros from vanishing: from seed 0, a hash of
    // 0 still moves the seed.
    void combine(size_t hash) { m_seed ^= hash + 0x9e3779b97f4a7c15ULL + (m_seed << 6) + (m_seed >> 2); }

    static size_t hashOf(const QString& value) { return qHash(value); }
    // The leading :: is needed for plain numbers: inside kds the entity overloads of qHash hide
    // the global ones, and built-in types bring no argument-dependent lookup to find them.
    static size_t hashOf(bool value) { return ::qHash(value ? 1 : 0); }
    static size_t hashOf(qint64 value) { return ::qHash(value); }
    static size_t hashOf(double value) { return ::qHash(value); }
    static size_t hashOf(const DateTime& value) { return qHash(value); }
    // Equality of numbers is numeric (3 equals 3.0), so hash the real value.
    static size_t hashOf(const NumberValue& value) { return ::qHash(value.toDouble()); }
    static size_t hashOf(ValueKind value) { return ::qHash(static_cast<int>(value)); }
    template <class E>
    requires std::is_enum_v<E>
    static size_t hashOf(E value) { return ::qHash(static_cast<int>(value)); }
    // Starts from 0, so the result depends on the customer's fields alone; the outer seed comes in
    // when this hash is combined.
    static size_t hashOf(const CustomerEntity& c) {
        return Hasher(0).add(c.id, c.branchId, c.title, c.firstName, c.lastName, c.type, c.kind).result();
    }
    static size_t hashOf(const TableEntity& t) {
        return Hasher(0)
            .add(t.id, t.branchId, t.areaId, t.name, t.areaName, t.capacity, t.shape, t.width, t.length, t.positionX,
                 t.positionY, t.rotation, t.ordinal, t.active, t.kind)
            .result();
    }
    static size_t hashOf(const OrderBistroGroupEntity& value) { return qHash(value); }
    static size_t hashOf(const OrderItemEntity& value) { return qHash(value); }
    static size_t hashOf(const OrderItemChoiceEntity& value) { return qHash(value); }
    static size_t hashOf(const OrderItemPackageEntity& value) { return qHash(value); }
    static size_t hashOf(const OrderItemCourseEntity& value) { return qHash(value); }
    static size_t hashOf(const OrderEntity& value) { return qHash(value); }
    static size_t hashOf(const TicketTableEntity& value) { return qHash(value); }
    static size_t hashOf(const TicketUserEntity& value) { return qHash(value); }
    // None gives 0 and a value is shifted up by one, so an optional holding something that hashes
    // to 0 gives 1 and stays apart from none.
    template <class T>
    static size_t hashOf(const std::optional<T>& value) {
        return value ? hashOf(*value) + 1 : 0;
    }
    // Seeded with the length and then fed in list order: a list of two starts at 2, an empty one
    // stays at 0, and the same elements in another order normally hash differently.
    template <class T>
    static size_t hashOf(const QList<T>& values) {
        Hasher list(size_t(values.size()));
        for (const T& value : values)
            list.combine(hashOf(value));
        return list.result();
    }

    size_t m_seed;
};

}  // namespace

// Covers each field of the defaulted equality. A field missing here would only cause more
// collisions; one that equality ignores would break the rule that equal values hash alike.
size_t qHash(const TicketTableEntity& t, size_t seed) noexcept {
    return Hasher(seed).add(t.id, t.name, t.fkArea, t.areaName, t.kind).result();
}

size_t qHash(const TicketUserEntity& u, size_t seed) noexcept {
    return Hasher(seed).add(u.id, u.fkDevice, u.username, u.name, u.type, u.isActive, u.kind).result();
}

size_t qHash(const OrderBistroGroupEntity& g, size_t seed) noexcept {
    return Hasher(seed)
        .add(g.id, g.fkBranch, g.code, g.person, g.done, g.preparing, g.created, g.updated, g.kind)
        .result();
}

// A default quantity of none and one of 0 are unequal here, although the choice texts treat both
// as 0.
size_t qHash(const OrderItemChoiceEntity& c, size_t seed) noexcept {
    return Hasher(seed)
        .add(c.id, c.fkChoiceGroup, c.fkChoice, c.choiceGroupName, c.choiceName, c.choicePrintName, c.choiceGst,
             c.choicePrice, c.choiceOpen, c.choiceDefaultQty, c.qty, c.total, c.gst, c.note, c.information, c.created,
             c.updated, c.kind)
        .result();
}

// Hashing the items leads back to the item hash, which may reach further packages; it ends because
// the nesting is held by value and so is finite.
size_t qHash(const OrderItemCourseEntity& c, size_t seed) noexcept {
    return Hasher(seed).add(c.name, c.courseNumber, c.items, c.kind).result();
}

size_t qHash(const OrderItemPackageEntity& p, size_t seed) noexcept {
    return Hasher(seed).add(p.courses, p.kind).result();
}

size_t qHash(const OrderItemEntity& i, size_t seed) noexcept {
    return Hasher(seed)
        .add(i.id, i.quantity, i.information, i.note, i.course, i.status, i.doneAt, i.voidNoticedAt, i.cookingAt,
             i.readyAt, i.holdAt, i.menuName, i.menuPackage, i.fkPrinterGroup, i.fkCategoryKds, i.fkCategoryKdsMany,
             i.fkCategoryMany, i.selectedFkCategoryId, i.isVoid, i.isOrderVoided, i.parentId, i.choices, i.package,
             i.preparing, i.estimatedCookTime, i.ordinal, i.menuWeightable, i.menuPerWeight, i.menuWeightUnit, i.weight,
             i.kind)
        .result();
}

// Reads the fields and not their shared address, since two tickets built separately can be equal.
// Nothing is cached: each call walks all items, choices and packages.
size_t qHash(const OrderEntity& o, size_t seed) noexcept {
    return Hasher(seed)
        .add(o->id, o->fkCustomer, o->fkTable, o->note, o->orderItems, o->type, o->status, o->created, o->updated,
             o->done, o->voidNoticed, o->eta, o->barcode, o->dailyNumber, o->preparing, o->cooking, o->ready, o->hold,
             o->pickUpPreparingAt, o->pickUpReadyAt, o->pickUpClosedAt, o->pickupAt, o->fkBistroGroup, o->bistroGroup,
             o->customer, o->guest, o->table, o->statusTicket, o->ticketTables, o->user, o->userUpdate, o->userAlias,
             o->deviceLabel, o->kind)
        .result();
}

// The code stays out because equality ignores it; adding it could send equal groups to different
// buckets.
size_t qHash(const OrderGroupEntity& g, size_t seed) noexcept {
    return Hasher(seed).add(g.bistroGroupId, g.orders, g.kind).result();
}

}  // namespace kds
