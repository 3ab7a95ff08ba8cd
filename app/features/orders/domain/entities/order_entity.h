#pragma once

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <atomic>
#include <optional>

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_bistro_group_entity.h"
#include "features/orders/domain/entities/order_item_entity.h"
#include "features/orders/domain/entities/ticket_table_entity.h"
#include "features/orders/domain/entities/ticket_user_entity.h"
#include "shared/domain/entities/customer_entity.h"
#include "shared/domain/entities/table_entity.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// The fields OrderEntity::copyWith may replace; a field left empty keeps the old value, so
// these cannot be cleared this way (the table has withTable, the stages withStageStamps).
struct OrderChanges {
    std::optional<OrderBistroGroupEntity> bistroGroup{};
    std::optional<QString> note{};
    std::optional<QList<OrderItemEntity>> orderItems{};
    std::optional<DateTime> pickUpClosedAt{};
    std::optional<DateTime> pickUpPreparingAt{};
    std::optional<DateTime> pickUpReadyAt{};
};

// What a ticket holds. Read through an OrderEntity (`ticket->id`); made as a value of its own
// only to build a ticket (`OrderEntity({.id = 1})`) or to edit one (`ticket.edit()`).
struct OrderFields {
    std::optional<qint64> id{};
    // None for a table stick or a ticket without a table.
    std::optional<qint64> fkTable{};
    std::optional<qint64> fkCustomer{};
    std::optional<QString> note{};
    QString barcode{};
    QString dailyNumber{};
    QList<OrderItemEntity> orderItems{};
    std::optional<OrderType> type{};
    // Always set for a ticket read from the server.
    std::optional<OrderStatus> status{};
    std::optional<DateTime> created{};
    std::optional<DateTime> updated{};
    std::optional<DateTime> done{};
    // Only hour and minute carry meaning.
    std::optional<DateTime> eta{};
    std::optional<DateTime> preparing{};
    std::optional<DateTime> cooking{};
    std::optional<DateTime> ready{};
    std::optional<DateTime> hold{};
    std::optional<DateTime> pickUpPreparingAt{};
    std::optional<DateTime> pickUpReadyAt{};
    std::optional<DateTime> pickUpClosedAt{};
    std::optional<DateTime> pickupAt{};
    std::optional<DateTime> voidNoticed{};
    std::optional<qint64> fkBistroGroup{};
    std::optional<OrderBistroGroupEntity> bistroGroup{};
    std::optional<QString> guest{};
    std::optional<CustomerEntity> customer{};
    // The table, or the table stick (a table whose name contains "TABLE STICK").
    std::optional<TableEntity> table{};
    QString statusTicket{};
    QList<TicketTableEntity> ticketTables{};
    // Shown as the handler in preference to `user`.
    std::optional<TicketUserEntity> userAlias{};
    std::optional<TicketUserEntity> user{};
    std::optional<TicketUserEntity> userUpdate{};
    std::optional<QString> deviceLabel{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const OrderFields&) const = default;
};

// One kitchen ticket: an immutable value shared between every list that holds it, so that a
// copy is a reference count and placing, moving or replacing a ticket on the board costs that
// ticket rather than its list. Fields are read through `->`; edit() gives a ticket of its own
// (copying the fields when they are shared) to write into.
struct OrderEntity {
    // The empty ticket, shared by every default value until one is edited.
    OrderEntity();
    // Implicit, so that a ticket can be written as its fields: `OrderEntity({.id = 1})`.
    OrderEntity(OrderFields fields);

    [[nodiscard]] const OrderFields* operator->() const noexcept { return &m_fields->fields; }
    [[nodiscard]] const OrderFields& fields() const noexcept { return m_fields->fields; }
    // The fields to write into; the ticket stops sharing them with its copies first.
    [[nodiscard]] OrderFields& edit();

    // The same shared fields compare equal without reading them.
    [[nodiscard]] bool operator==(const OrderEntity& other) const {
        return m_fields == other.m_fields || m_fields->fields == other.m_fields->fields;
    }
    // Whether both hold the very same fields (a copy of one another, neither edited since).
    [[nodiscard]] bool sharesFieldsWith(const OrderEntity& other) const noexcept { return m_fields == other.m_fields; }
    // Where the shared fields live: the same for tickets that share them. A cache that keeps the
    // ticket may key on it without reading the fields (the address is not reused while kept).
    [[nodiscard]] const void* fieldsAddress() const noexcept { return m_fields.constData(); }

    // Keeps the kind: a server model stays a model.
    [[nodiscard]] OrderEntity copyWith(const OrderChanges& changes) const;

    // Sets the six stage fields exactly as given (none clears a stamp); `preparing` stays.
    [[nodiscard]] OrderEntity withStageStamps(std::optional<DateTime> newCooking, std::optional<DateTime> newDone,
                                              std::optional<DateTime> newHold, std::optional<DateTime> newReady,
                                              OrderStatus newStatus, std::optional<DateTime> newVoidNoticed) const;

    // Sets the table fields exactly as given, so a table can be moved, replaced or cleared:
    // withTable(std::nullopt, std::nullopt, {}) detaches the ticket from every table.
    [[nodiscard]] OrderEntity withTable(std::optional<qint64> newFkTable, std::optional<TableEntity> newTable,
                                        QList<TicketTableEntity> newTicketTables) const;

    // A dine-in ticket outside a bistro group under the fine-dining setting.
    [[nodiscard]] bool isFineDining(bool isEnvFineDining) const;
    // Void acknowledged, or done with no void left to acknowledge.
    [[nodiscard]] bool isSettled() const;
    [[nodiscard]] bool hasUnnoticedVoidItem() const;
    [[nodiscard]] bool isTableStick() const;

    [[nodiscard]] QList<QString> getTicketTableNames() const;
    [[nodiscard]] QString getTicketTableNamesLabel() const;
    // The alias's display name when there is an alias (a blank one gives none), else the user's.
    [[nodiscard]] std::optional<QString> handledByName() const;
    [[nodiscard]] std::optional<QString> deviceLabelName() const;
    // The handler and the device label joined with " | "; none when both are none.
    [[nodiscard]] std::optional<QString> handledByAndDeviceLabel() const;

    // What names the ticket on cards, the pick-up display and the detail: the table (or its
    // attached tables), the stick number with its area (the area left out on the customer
    // display), the customer, the guest, "#" and the bistro code, or "#" and the daily number.
    [[nodiscard]] QString getUniqueIndentifier(bool isCustomerDisplay = false, bool isFullName = true) const;

    // The texts a search looks in: table and stick names, customer names, the guest.
    [[nodiscard]] QList<QString> getSearchableIdentifiers() const;
    // Case-insensitive substring match of the trimmed query against the identifiers, the
    // daily number and the bistro code; a blank query matches.
    [[nodiscard]] bool matchesIdentifierSearch(const QString& query) const;
    // Each item's menu name, and for package items each course line's name alone and as
    // "Parent - Child".
    [[nodiscard]] QList<QString> getSearchableMenuNames() const;
    // By identifier, else by menu name; a blank query matches.
    [[nodiscard]] bool matchesSearch(const QString& query) const;
    // Appends every text matchesSearch looks in (the "Parent - Child" names included), each
    // after a line feed and lower-cased as QString::toLower does it: a text without line feeds
    // that it contains is a query matchesSearch matches.
    void appendSearchText(QString& out) const;

    // "Held" for a bistro group ticket, else the service's short label; then " | " and the
    // eta as "HH:mm" when there is one.
    [[nodiscard]] QString getHeaderInfo() const;

    // The customer's first word when the ticket has one, else "Person N" (N = index + 1).
    [[nodiscard]] QString getBistroCustomerName(qsizetype index) const;
    // The guest, else the customer's first word, else empty.
    [[nodiscard]] QString getCustomerName() const;

private:
    struct Shared : QSharedData {
        Shared() = default;
        // A copy is made to be edited: what was worked out from the fields is worked out again.
        Shared(const Shared& other) : QSharedData(other), fields(other.fields) {}
        Shared& operator=(const Shared&) = delete;

        OrderFields fields;
        // hasUnnoticedVoidItem, read once per shared (so unchanging) fields: the board's bucketing
        // asks it of every settled ticket at every push. -1 until known; any thread may ask.
        mutable std::atomic<qint8> unnoticedVoidItem{-1};
    };
    [[nodiscard]] static const QSharedDataPointer<Shared>& emptyFields();

    QSharedDataPointer<Shared> m_fields;
};

// Over the fields of the equality, so equal tickets hash alike.
[[nodiscard]] size_t qHash(const OrderEntity& order, size_t seed = 0) noexcept;

}  // namespace kds
