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

// Whether text, lower-cased as QString::toLower does it, contains needle (lower-cased already). The text is lower-cased character by character as it is read rather than copied:
// the board's search runs over every ticket at each keystroke. QString::toLower maps each
// character to one other everywhere but at U+0130 (to two) and beyond the basic plane; text
// holding either takes the copying way. A match found before reaching such a character is a
// match in the lower-cased text as well, and a text read to its end without one has none.
bool containsLowered(const QString& text, const QString& needle) {
    const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
    const auto* wanted = reinterpret_cast<const char16_t*>(needle.constData());
    const qsizetype size = text.size();
    const qsizetype length = needle.size();
    if (length == 0)
        return true;
    // The lower case of chars[at]; false for a character QString::toLower maps otherwise.
    const auto lowerAt = [chars](qsizetype at, char16_t& lower) {
        const char16_t c = chars[at];
        if (c < 0x80) {
            lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
            return true;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x130)
            return false;
        lower = QChar(c).toLower().unicode();
        return true;
    };
    char16_t lower = 0;
    for (qsizetype at = 0; at < size; ++at) {
        if (!lowerAt(at, lower))
            return text.toLower().contains(needle);
        if (lower != wanted[0] || at + length > size)
            continue;
        qsizetype k = 1;
        for (; k < length; ++k) {
            if (!lowerAt(at + k, lower))
                return text.toLower().contains(needle);
            if (lower != wanted[k])
                break;
        }
        if (k == length)
            return true;
    }
    return false;
}

// The texts an identifier search looks in, in order, each handed to visit until it says yes.
template <class Visit>
bool anySearchableIdentifier(const OrderEntity& order, Visit&& visit) {
    if (order.table) {
        if (visit(order.table->name))
            return true;
        if (containsTableStick(order.table->name)) {
            if (visit(withoutFirstTableStick(order.table->name)))
                return true;
            if (order.table->areaName && visit(*order.table->areaName))
                return true;
        } else {
            for (const auto& ticketTable : order.ticketTables) {
                if (visit(ticketTable.name))
                    return true;
            }
        }
    }
    if (order.customer) {
        if (visit(order.customer->firstName))
            return true;
        if (order.customer->lastName && visit(*order.customer->lastName))
            return true;
    }
    return order.guest && visit(*order.guest);
}

// Each item's menu name, and for package items each course line's name alone and, when asked
// for, as "Parent - Child".
template <class Visit>
bool anySearchableMenuName(const OrderEntity& order, bool withParentNames, Visit&& visit) {
    for (const auto& item : order.orderItems) {
        if (visit(item.menuName))
            return true;
        if (!item.package)
            continue;
        for (const auto& course : item.package->courses) {
            for (const auto& child : course.items) {
                if (visit(child.menuName))
                    return true;
                if (withParentNames && visit(item.menuName + QStringLiteral(" - ") + child.menuName))
                    return true;
            }
        }
    }
    return false;
}

bool identifierMatches(const OrderEntity& order, const QString& needle) {
    const auto contains = [&](const QString& text) { return containsLowered(text, needle); };
    return anySearchableIdentifier(order, contains) || contains(order.dailyNumber)
           || (order.bistroGroup && contains(order.bistroGroup->code));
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
    anySearchableIdentifier(*this, [&](const QString& text) {
        identifiers.append(text);
        return false;
    });
    return identifiers;
}

bool OrderEntity::matchesIdentifierSearch(const QString& query) const {
    const QString needle = query.trimmed().toLower();
    return needle.isEmpty() || identifierMatches(*this, needle);
}

QList<QString> OrderEntity::getSearchableMenuNames() const {
    QList<QString> names;
    anySearchableMenuName(*this, true, [&](const QString& text) {
        names.append(text);
        return false;
    });
    return names;
}

bool OrderEntity::matchesSearch(const QString& query) const {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty() || identifierMatches(*this, needle))
        return true;
    // A text without blanks or dashes that matches "Parent - Child" matches one of the two
    // names alone, which are searched anyway.
    const bool withParentNames = needle.contains(u' ') || needle.contains(u'-');
    return anySearchableMenuName(*this, withParentNames,
                                 [&](const QString& text) { return containsLowered(text, needle); });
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
