#include "features/orders/domain/entities/order_entity.h"

#include <QStringList>

#include "core/extensions/date_extension.h"

#include <algorithm>

namespace kds {

namespace {

constexpr auto kTableStick = "TABLE STICK";

bool containsTableStick(const QString& name) {
    return name.contains(QLatin1String(kTableStick));
}

QString withoutFirstTableStick(QString name) {
    const qsizetype at = name.indexOf(QLatin1String(kTableStick));
    if (at >= 0)
        name.remove(at, qsizetype(qstrlen(kTableStick)));
    return name;
}

bool anyContains(const QList<QString>& texts, const QString& needle) {
    return std::ranges::any_of(texts, [&](const QString& text) { return text.toLower().contains(needle); });
}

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
    return !fkTable && table && containsTableStick(table->name);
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

QString OrderEntity::getUniqueIndentifier(bool isCustomerDisplay, bool isFullName) const {
    if (!table) {
        if (customer)
            return isFullName ? customer->firstName : customer->firstNameWord();
        if (guest)
            return *guest;
        if (bistroGroup)
            return QLatin1Char('#') + bistroGroup->code;
        return QLatin1Char('#') + dailyNumber;
    }
    if (!containsTableStick(table->name))
        return ticketTables.isEmpty() ? table->name : getTicketTableNamesLabel();
    const QString stickNumber = withoutFirstTableStick(table->name).trimmed();
    const QString areaName = table->areaName.value_or(QString()).trimmed();
    if (!isCustomerDisplay && !areaName.isEmpty())
        return stickNumber + QLatin1Char(' ') + areaName;
    return stickNumber;
}

QList<QString> OrderEntity::getSearchableIdentifiers() const {
    QList<QString> identifiers;
    if (table) {
        identifiers.append(table->name);
        if (containsTableStick(table->name)) {
            identifiers.append(withoutFirstTableStick(table->name));
            if (table->areaName)
                identifiers.append(*table->areaName);
        } else {
            identifiers.append(getTicketTableNames());
        }
    }
    if (customer) {
        identifiers.append(customer->firstName);
        if (customer->lastName)
            identifiers.append(*customer->lastName);
    }
    if (guest)
        identifiers.append(*guest);
    return identifiers;
}

bool OrderEntity::matchesIdentifierSearch(const QString& query) const {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    QList<QString> candidates = getSearchableIdentifiers();
    candidates.append(dailyNumber);
    if (bistroGroup)
        candidates.append(bistroGroup->code);
    return anyContains(candidates, needle);
}

QList<QString> OrderEntity::getSearchableMenuNames() const {
    QList<QString> names;
    for (const auto& item : orderItems) {
        names.append(item.menuName);
        if (!item.package)
            continue;
        for (const auto& course : item.package->courses) {
            for (const auto& child : course.items) {
                names.append(child.menuName);
                names.append(item.menuName + QStringLiteral(" - ") + child.menuName);
            }
        }
    }
    return names;
}

bool OrderEntity::matchesSearch(const QString& query) const {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    if (matchesIdentifierSearch(query))
        return true;
    return anyContains(getSearchableMenuNames(), needle);
}

QString OrderEntity::getHeaderInfo() const {
    QString header;
    if (bistroGroup)
        header = QStringLiteral("Held");
    else if (type)
        header = OrderTypeString::getOrderTypeShortString(*type);
    if (eta)
        header += QStringLiteral(" | ") + DateExtension::formatTime(*eta);
    return header;
}

QString OrderEntity::getBistroCustomerName(qsizetype index) const {
    if (fkCustomer && customer)
        return customer->firstNameWord();
    return QStringLiteral("Person %1").arg(index + 1);
}

QString OrderEntity::getCustomerName() const {
    if (guest)
        return *guest;
    if (fkCustomer && customer)
        return customer->firstNameWord();
    return {};
}

} // namespace kds
