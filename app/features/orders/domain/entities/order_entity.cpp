#include "features/orders/domain/entities/order_entity.h"

#include <QStringList>

#include <algorithm>

namespace kds {

namespace {

constexpr auto kTableStick = "TABLE STICK";

} // namespace

OrderEntity OrderEntity::copyWith(const OrderChanges& changes) const {
    OrderEntity copy = *this;
    if (changes.bistroGroup)
        copy.bistroGroup = changes.bistroGroup;
    if (changes.note)
        copy.note = changes.note;
    if (changes.orderItems)
        copy.orderItems = *changes.orderItems;
    if (changes.pickUpClosedAt)
        copy.pickUpClosedAt = changes.pickUpClosedAt;
    if (changes.pickUpPreparingAt)
        copy.pickUpPreparingAt = changes.pickUpPreparingAt;
    if (changes.pickUpReadyAt)
        copy.pickUpReadyAt = changes.pickUpReadyAt;
    return copy;
}

OrderEntity OrderEntity::withStageStamps(std::optional<DateTime> newCooking, std::optional<DateTime> newDone,
                                         std::optional<DateTime> newHold, std::optional<DateTime> newReady,
                                         OrderStatus newStatus, std::optional<DateTime> newVoidNoticed) const {
    OrderEntity copy = *this;
    copy.cooking = std::move(newCooking);
    copy.done = std::move(newDone);
    copy.hold = std::move(newHold);
    copy.ready = std::move(newReady);
    copy.status = newStatus;
    copy.voidNoticed = std::move(newVoidNoticed);
    return copy;
}

OrderEntity OrderEntity::withTable(std::optional<qint64> newFkTable, std::optional<TableEntity> newTable,
                                   QList<TicketTableEntity> newTicketTables) const {
    OrderEntity copy = *this;
    copy.fkTable = newFkTable;
    copy.table = std::move(newTable);
    copy.ticketTables = std::move(newTicketTables);
    return copy;
}

bool OrderEntity::isFineDining(bool isEnvFineDining) const {
    return type == OrderType::dinein && isEnvFineDining && !bistroGroup;
}

bool OrderEntity::isSettled() const {
    if (status == OrderStatus::voidNoticed)
        return true;
    return status == OrderStatus::done && !hasUnnoticedVoidItem();
}

bool OrderEntity::hasUnnoticedVoidItem() const {
    return std::ranges::any_of(orderItems, [](const OrderItemEntity& item) {
        return item.isVoid && item.status != OrderItemStatus::voidNoticed && item.status != OrderItemStatus::done;
    });
}

bool OrderEntity::isTableStick() const {
    return !fkTable && table && table->name.contains(QLatin1String(kTableStick));
}

QList<QString> OrderEntity::getTicketTableNames() const {
    QList<QString> names;
    names.reserve(ticketTables.size());
    for (const auto& ticketTable : ticketTables)
        names.append(ticketTable.name);
    return names;
}

QString OrderEntity::getTicketTableNamesLabel() const {
    return getTicketTableNames().join(QStringLiteral(", "));
}

std::optional<QString> OrderEntity::handledByName() const {
    const auto& handler = userAlias ? userAlias : user;
    if (!handler)
        return std::nullopt;
    QString name = handler->displayName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> OrderEntity::deviceLabelName() const {
    if (!deviceLabel)
        return std::nullopt;
    QString label = deviceLabel->trimmed();
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

std::optional<QString> OrderEntity::handledByAndDeviceLabel() const {
    QStringList parts;
    if (auto handler = handledByName())
        parts.append(*handler);
    if (auto label = deviceLabelName())
        parts.append(*label);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" | "));
}

} // namespace kds
