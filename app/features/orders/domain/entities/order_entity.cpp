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

// The lower case of c as QString::toLower gives it, into lower; false for a character it maps to
// more than one (U+0130) or reads together with the next (a surrogate), which only QString::toLower
// over the whole text lowers right. Every other character is lowered alone.
inline bool lowerAlone(char16_t c, char16_t& lower) {
    if (c < 0x80) {
        lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        return true;
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x130)
        return false;
    lower = QChar(c).toLower().unicode();
    return true;
}

// Whether text, lower-cased as QString::toLower does it, contains needle (lower-cased already). The text is lower-cased
// character by character as it is read rather than copied: the board's search runs over every ticket at each keystroke.
// A text holding a character lowerAlone cannot lower takes the copying way. A match found before reaching such a
// character is a match in the lower-cased text as well, and a text read to its end without one has none.
bool containsLowered(const QString& text, const QString& needle) {
    const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
    const auto* wanted = reinterpret_cast<const char16_t*>(needle.constData());
    const qsizetype size = text.size();
    const qsizetype length = needle.size();
    if (length == 0)
        return true;
    char16_t lower = 0;
    for (qsizetype at = 0; at < size; ++at) {
        if (!lowerAlone(chars[at], lower))
            return text.toLower().contains(needle);
        if (lower != wanted[0] || at + length > size)
            continue;
        qsizetype k = 1;
        for (; k < length; ++k) {
            if (!lowerAlone(chars[at + k], lower))
                return text.toLower().contains(needle);
            if (lower != wanted[k])
                break;
        }
        if (k == length)
            return true;
    }
    return false;
}

// Appends text lower-cased as QString::toLower does it, written in place rather than lowered into
// a copy first.
void appendLowered(QString& out, const QString& text) {
    const qsizetype start = out.size();
    const qsizetype size = text.size();
    out.resize(start + size);
    const auto* from = reinterpret_cast<const char16_t*>(text.constData());
    auto* to = reinterpret_cast<char16_t*>(out.data()) + start;
    for (qsizetype at = 0; at < size; ++at) {
        if (!lowerAlone(from[at], to[at])) {
            out.resize(start);
            out += text.toLower();
            return;
        }
    }
}

// The texts an identifier search looks in, in order, each handed to visit until it says yes.
template <class Visit>
bool anySearchableIdentifier(const OrderEntity& order, Visit&& visit) {
    if (order->table) {
        if (visit(order->table->name))
            return true;
        if (containsTableStick(order->table->name)) {
            if (visit(withoutFirstTableStick(order->table->name)))
                return true;
            if (order->table->areaName && visit(*order->table->areaName))
                return true;
        } else {
            for (const auto& ticketTable : order->ticketTables) {
                if (visit(ticketTable.name))
                    return true;
            }
        }
    }
    if (order->customer) {
        if (visit(order->customer->firstName))
            return true;
        if (order->customer->lastName && visit(*order->customer->lastName))
            return true;
    }
    return order->guest && visit(*order->guest);
}

// Each item's menu name, and for package items each course line's name alone and, when asked
// for, as "Parent - Child": visit takes a name, visitJoined the two names of that text (each
// caller joins them its own way). Each says yes to stop the walk.
template <class Visit, class VisitJoined>
bool anySearchableMenuName(const OrderEntity& order, bool withParentNames, Visit&& visit, VisitJoined&& visitJoined) {
    for (const auto& item : order->orderItems) {
        if (visit(item.menuName))
            return true;
        if (!item.package)
            continue;
        for (const auto& course : item.package->courses) {
            for (const auto& child : course.items) {
                if (visit(child.menuName))
                    return true;
                if (withParentNames && visitJoined(item.menuName, child.menuName))
                    return true;
            }
        }
    }
    return false;
}

QString parentAndChild(const QString& parent, const QString& child) {
    return parent + QStringLiteral(" - ") + child;
}

bool identifierMatches(const OrderEntity& order, const QString& needle) {
    const auto contains = [&](const QString& text) { return containsLowered(text, needle); };
    return anySearchableIdentifier(order, contains) || contains(order->dailyNumber)
           || (order->bistroGroup && contains(order->bistroGroup->code));
}

}  // namespace

const QSharedDataPointer<OrderEntity::Shared>& OrderEntity::emptyFields() {
    // One shared empty ticket: a default value (a list grown, an entry read into later) then
    // costs no allocation of its own until it is written.
    static const QSharedDataPointer<Shared> empty(new Shared);
    return empty;
}

OrderEntity::OrderEntity() : m_fields(emptyFields()) {}

OrderEntity::OrderEntity(OrderFields fields) : m_fields(new Shared) {
    m_fields->fields = std::move(fields);
}

OrderFields& OrderEntity::edit() {
    // The empty ticket's fields are made anew rather than copied: every ticket a decode reads
    // starts as it, and a copy reads each of its many fields.
    if (m_fields.constData() == emptyFields().constData())
        m_fields.reset(new Shared);
    Shared* own = m_fields.data();
    own->unnoticedVoidItem.store(-1, std::memory_order_relaxed);
    return own->fields;
}

OrderEntity OrderEntity::copyWith(const OrderChanges& changes) const {
    OrderEntity copy = *this;
    OrderFields& edited = copy.edit();
    if (changes.bistroGroup)
        edited.bistroGroup = changes.bistroGroup;
    if (changes.note)
        edited.note = changes.note;
    if (changes.orderItems)
        edited.orderItems = *changes.orderItems;
    if (changes.pickUpClosedAt)
        edited.pickUpClosedAt = changes.pickUpClosedAt;
    if (changes.pickUpPreparingAt)
        edited.pickUpPreparingAt = changes.pickUpPreparingAt;
    if (changes.pickUpReadyAt)
        edited.pickUpReadyAt = changes.pickUpReadyAt;
    return copy;
}

OrderEntity OrderEntity::withStageStamps(std::optional<DateTime> newCooking, std::optional<DateTime> newDone,
                                         std::optional<DateTime> newHold, std::optional<DateTime> newReady,
                                         OrderStatus newStatus, std::optional<DateTime> newVoidNoticed) const {
    OrderEntity copy = *this;
    OrderFields& edited = copy.edit();
    edited.cooking = std::move(newCooking);
    edited.done = std::move(newDone);
    edited.hold = std::move(newHold);
    edited.ready = std::move(newReady);
    edited.status = newStatus;
    edited.voidNoticed = std::move(newVoidNoticed);
    return copy;
}

OrderEntity OrderEntity::withTable(std::optional<qint64> newFkTable, std::optional<TableEntity> newTable,
                                   QList<TicketTableEntity> newTicketTables) const {
    OrderEntity copy = *this;
    OrderFields& edited = copy.edit();
    edited.fkTable = newFkTable;
    edited.table = std::move(newTable);
    edited.ticketTables = std::move(newTicketTables);
    return copy;
}

bool OrderEntity::isFineDining(bool isEnvFineDining) const {
    return fields().type == OrderType::dinein && isEnvFineDining && !fields().bistroGroup;
}

bool OrderEntity::isSettled() const {
    if (fields().status == OrderStatus::voidNoticed)
        return true;
    return fields().status == OrderStatus::done && !hasUnnoticedVoidItem();
}

bool OrderEntity::hasUnnoticedVoidItem() const {
    const qint8 known = m_fields->unnoticedVoidItem.load(std::memory_order_relaxed);
    if (known >= 0)
        return known == 1;
    const bool found = std::ranges::any_of(fields().orderItems, [](const OrderItemEntity& item) {
        return item.isVoid && item.status != OrderItemStatus::voidNoticed && item.status != OrderItemStatus::done;
    });
    // Kept only while the fields are shared: then no write can reach them (edit() copies them
    // first), whereas an unshared ticket may still be written through a reference edit() gave.
    if (m_fields->ref.loadRelaxed() > 1)
        m_fields->unnoticedVoidItem.store(found ? 1 : 0, std::memory_order_relaxed);
    return found;
}

bool OrderEntity::isTableStick() const {
    return !fields().fkTable && fields().table && containsTableStick(fields().table->name);
}

QList<QString> OrderEntity::getTicketTableNames() const {
    QList<QString> names;
    names.reserve(fields().ticketTables.size());
    for (const auto& ticketTable : fields().ticketTables)
        names.append(ticketTable.name);
    return names;
}

QString OrderEntity::getTicketTableNamesLabel() const {
    return getTicketTableNames().join(QStringLiteral(", "));
}

std::optional<QString> OrderEntity::handledByName() const {
    const auto& handler = fields().userAlias ? fields().userAlias : fields().user;
    if (!handler)
        return std::nullopt;
    QString name = handler->displayName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> OrderEntity::deviceLabelName() const {
    if (!fields().deviceLabel)
        return std::nullopt;
    QString label = fields().deviceLabel->trimmed();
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
    if (!fields().table) {
        if (fields().customer)
            return isFullName ? fields().customer->firstName : fields().customer->firstNameWord();
        if (fields().guest)
            return *fields().guest;
        if (fields().bistroGroup)
            return QLatin1Char('#') + fields().bistroGroup->code;
        return QLatin1Char('#') + fields().dailyNumber;
    }
    if (!containsTableStick(fields().table->name))
        return fields().ticketTables.isEmpty() ? fields().table->name : getTicketTableNamesLabel();
    const QString stickNumber = withoutFirstTableStick(fields().table->name).trimmed();
    const QString areaName = fields().table->areaName.value_or(QString()).trimmed();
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
    anySearchableMenuName(
        *this, true,
        [&](const QString& text) {
            names.append(text);
            return false;
        },
        [&](const QString& parent, const QString& child) {
            names.append(parentAndChild(parent, child));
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
    const auto contains = [&](const QString& text) { return containsLowered(text, needle); };
    return anySearchableMenuName(*this, withParentNames, contains, [&](const QString& parent, const QString& child) {
        return contains(parentAndChild(parent, child));
    });
}

void OrderEntity::appendSearchText(QString& out) const {
    const auto add = [&out](const QString& text) {
        out += u'\n';
        appendLowered(out, text);
        return false;
    };
    anySearchableIdentifier(*this, add);
    add(fields().dailyNumber);
    if (fields().bistroGroup)
        add(fields().bistroGroup->code);
    // "Parent - Child" written lowered in its pieces rather than joined first.
    anySearchableMenuName(*this, true, add, [&](const QString& parent, const QString& child) {
        add(parent);
        out += QStringLiteral(" - ");
        appendLowered(out, child);
        return false;
    });
}

QString OrderEntity::getHeaderInfo() const {
    QString header;
    if (fields().bistroGroup)
        header = QStringLiteral("Held");
    else if (fields().type)
        header = OrderTypeString::getOrderTypeShortString(*fields().type);
    if (fields().eta)
        header += QStringLiteral(" | ") + DateExtension::formatTime(*fields().eta);
    return header;
}

QString OrderEntity::getBistroCustomerName(qsizetype index) const {
    if (fields().fkCustomer && fields().customer)
        return fields().customer->firstNameWord();
    return QStringLiteral("Person %1").arg(index + 1);
}

QString OrderEntity::getCustomerName() const {
    if (fields().guest)
        return *fields().guest;
    if (fields().fkCustomer && fields().customer)
        return fields().customer->firstNameWord();
    return {};
}

}  // namespace kds
