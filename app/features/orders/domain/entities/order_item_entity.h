#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_item_choice_entity.h"
#include "features/orders/domain/entities/order_item_package_entity.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// The fields OrderItemEntity::copyWith may replace; a field left empty keeps the old value.
struct OrderItemChanges {
    std::optional<DateTime> cookingAt{};
    std::optional<DateTime> doneAt{};
    std::optional<DateTime> holdAt{};
    std::optional<QString> note{};
    std::optional<OrderItemPackageEntity> package{};
    std::optional<DateTime> preparing{};
    std::optional<qint64> quantity{};
    std::optional<DateTime> readyAt{};
    std::optional<OrderItemStatus> status{};
    std::optional<DateTime> voidNoticedAt{};
};

// One item line of a ticket.
struct OrderItemEntity {
    std::optional<qint64> id{};
    qint64 quantity = 0;
    std::optional<QString> information{};
    std::optional<QString> note{};
    // 0 is no course: the board fires the item straight away.
    qint64 course = 0;
    QString menuName{};
    OrderItemStatus status = OrderItemStatus::notdone;
    bool isVoid = false;
    bool isOrderVoided = false;
    std::optional<DateTime> doneAt{};
    std::optional<DateTime> voidNoticedAt{};
    std::optional<DateTime> preparing{};
    std::optional<DateTime> cookingAt{};
    std::optional<DateTime> readyAt{};
    std::optional<DateTime> holdAt{};
    // 2 and 3 are packages with courses.
    qint64 menuPackage = 0;
    std::optional<QString> fkPrinterGroup{};
    std::optional<QString> fkCategoryKds{};
    QList<QString> fkCategoryKdsMany{};
    QList<QString> fkCategoryMany{};
    std::optional<QString> selectedFkCategoryId{};
    // The package item this line is a course line of; none for a top-level item.
    std::optional<qint64> parentId{};
    QList<OrderItemChoiceEntity> choices{};
    std::optional<OrderItemPackageEntity> package{};
    // Minutes per unit.
    std::optional<qint64> estimatedCookTime{};
    std::optional<qint64> ordinal{};
    bool menuWeightable = false;
    std::optional<double> menuPerWeight{};
    std::optional<QString> menuWeightUnit{};
    std::optional<double> weight{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const OrderItemEntity&) const = default;

    // Keeps the kind: a server model stays a model.
    [[nodiscard]] OrderItemEntity copyWith(const OrderItemChanges& changes) const;

    // Sets the six stage fields exactly as given (none clears); `preparing` stays.
    [[nodiscard]] OrderItemEntity withStageStamps(std::optional<DateTime> newCookingAt,
                                                  std::optional<DateTime> newDoneAt, std::optional<DateTime> newHoldAt,
                                                  std::optional<DateTime> newReadyAt, OrderItemStatus newStatus,
                                                  std::optional<DateTime> newVoidNoticedAt) const;

    // The many-valued ids when there are any, else the single id when set.
    [[nodiscard]] QList<QString> categoryKdsIds() const;

    // Two decimals ("1.50") for a positive weight; none otherwise.
    [[nodiscard]] std::optional<QString> formattedWeight() const;
};

[[nodiscard]] size_t qHash(const OrderItemEntity& item, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const OrderItemCourseEntity& course, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const OrderItemPackageEntity& package, size_t seed = 0) noexcept;

inline bool OrderItemCourseEntity::operator==(const OrderItemCourseEntity& other) const {
    return name == other.name && courseNumber == other.courseNumber && items == other.items && kind == other.kind;
}

}  // namespace kds
