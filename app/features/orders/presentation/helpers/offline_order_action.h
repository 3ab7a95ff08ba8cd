#pragma once

// A write the cook made on the board, described so that it can wait offline: the request it
// sends (the very path and body the ticket data source sends online, from the one action
// table), the label the offline queue shows and reports it under, and its predicted effect
// on the board.
//
//     const OfflineOrderAction action = OfflineStageAction::ticket(OrderStage::done, ticketId);
//     const auto predicted = action.predict(ticketsById, nowUtc);       // none: not on the board
//     if (predicted && !predicted->isEmpty()) {
//         co_await queue.enqueue(action.toQueuedRequest(*predicted, queuedAt));
//     }
//
// The four kinds, with what they send and how they are labelled:
// - OfflineStageAction: "ticket/", "ticket-item/" or "bistro-group/" and the stage's path
//   ("mark-as-done", "revert-hold", ...), {"ticket_id_" | "ticket_item_id_" |
//   "bistro_group_id_": [ids]}; "Mark done #12", "Revert hold 3 items",
//   "Mark cook Soup (#12)", "Mark notice B7" (the stage words: cook, ready, hold, done,
//   notice).
// - OfflinePickUpAction: "ticket/mark-preparing-at", "-ready-at" or "-closed-at",
//   {"ticket_id_": [id]}; "Mark preparing #12", "Mark ready to pick up #12", "Mark closed #12".
// - OfflineNoteAction: "ticket/edit-text" {"ticket_id", "text"} or "ticket-item/edit-text"
//   {"ticket_item_id", "text"}; "Edit text #12", "Edit text Soup (#12)".
// - OfflineTableAction: "ticket/edit-table" {"ticket_id", "fk_table", "fk_area"},
//   "ticket/edit-table-stick" {"ticket_id", "fk_area", "table_name"} and their
//   "bistro-group/" forms keyed "bistro_group_id"; "Change table #12 → T4",
//   "Change stick B7 → 5", "Remove table #12", "Remove stick B7".
//
// Every request is a PUT; ids go as JSON integers and an absent text, table, area or stick
// name as null. Labels name the first ticket given (the first predicted one): "#" and its
// daily number (just "#" when it has none), the item's menu name found in that ticket (its
// set-menu course lines included; "item" when it is not there), or its bistro group's code
// ("group" without a group).
//
// Values: copyable, comparable, no shared state.

#include "core/enums/enums.h"
#include "core/services/queued_request.h"
#include "core/time/date_time.h"
#include "features/orders/data/datasources/order_action_table.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/stage_rules/order_stage_rules.h"
#include "features/orders/presentation/helpers/offline_order_predictor.h"
#include "shared/domain/entities/table_entity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace kds {

// What a stage action is done to.
enum class OfflineActionTarget { ticket, items, bistroGroup };

// A stage marked or reverted on one ticket, on item lines, or on one bistro group.
struct OfflineStageAction {
    OfflineActionTarget target = OfflineActionTarget::ticket;
    OrderStage stage = OrderStage::cook;
    bool revert = false;
    // One ticket id, the item ids, or one bistro group id; an id the board lacks is 0.
    QList<qint64> ids{};

    [[nodiscard]] static OfflineStageAction ticket(OrderStage stage, qint64 ticketId, bool revert = false);
    [[nodiscard]] static OfflineStageAction items(OrderStage stage, QList<qint64> itemIds, bool revert = false);
    [[nodiscard]] static OfflineStageAction group(OrderStage stage, qint64 bistroGroupId, bool revert = false);

    // The ticket (as changed); the tickets holding one of the items, in the board's order, with
    // their bistro groups rolled up; or every ticket of the group. None when there is none.
    [[nodiscard]] std::optional<QList<OrderEntity>> predict(const TicketsById& tickets, const DateTime& now) const;
    [[nodiscard]] QString describe(const QList<OrderEntity>& tickets) const;
    [[nodiscard]] OrderActionOperation operation() const;
    [[nodiscard]] OrderActionArguments arguments() const;

    bool operator==(const OfflineStageAction&) const = default;
};

// A pick-up stage set on a ticket.
struct OfflinePickUpAction {
    PickUpStage stage = PickUpStage::preparing;
    qint64 ticketId = 0;

    // The ticket with that stage's time set to now, nothing else changed.
    [[nodiscard]] std::optional<QList<OrderEntity>> predict(const TicketsById& tickets, const DateTime& now) const;
    [[nodiscard]] QString describe(const QList<OrderEntity>& tickets) const;
    [[nodiscard]] OrderActionOperation operation() const;
    [[nodiscard]] OrderActionArguments arguments() const;

    bool operator==(const OfflinePickUpAction&) const = default;
};

// The note of a ticket or of an item line set to a text (absent: no note).
struct OfflineNoteAction {
    bool isItem = false;
    // The item's id, or the ticket's.
    qint64 id = 0;
    std::optional<QString> text{};

    // The ticket (for an item, the first on the board holding it) with the note set; an absent
    // text shows as an empty note.
    [[nodiscard]] std::optional<QList<OrderEntity>> predict(const TicketsById& tickets, const DateTime& now) const;
    [[nodiscard]] QString describe(const QList<OrderEntity>& tickets) const;
    [[nodiscard]] OrderActionOperation operation() const;
    [[nodiscard]] OrderActionArguments arguments() const;

    bool operator==(const OfflineNoteAction&) const = default;
};

// A ticket or bistro group moved to a table or a table stick, or taken off it.
struct OfflineTableAction {
    // The ticket's id, or the bistro group's.
    qint64 id = 0;
    bool isBistroGroup = false;
    bool isStick = false;
    // A table action: the table, none to take the ticket off its table.
    std::optional<qint64> tableId{};
    std::optional<qint64> areaId{};
    // A stick action: the stick number as typed; none or blank takes the stick away.
    std::optional<QString> tableName{};
    // What the board shows as the new table (the session's table, or a stand-in for it).
    std::optional<TableEntity> table{};

    // "TABLE STICK " and the name as typed; none when the name is none or blank.
    [[nodiscard]] static std::optional<QString> stickTableName(const std::optional<QString>& tableName);
    // The stick as a table without id in that area; none when stickTableName is none.
    [[nodiscard]] static std::optional<TableEntity> stickDestination(const std::optional<QString>& areaName,
                                                                     std::optional<qint64> areaId,
                                                                     const std::optional<QString>& tableName);

    // The ticket, or every ticket of the group, with the new table (a stick has no table id),
    // and no further tables.
    [[nodiscard]] std::optional<QList<OrderEntity>> predict(const TicketsById& tickets, const DateTime& now) const;
    [[nodiscard]] QString describe(const QList<OrderEntity>& tickets) const;
    [[nodiscard]] OrderActionOperation operation() const;
    [[nodiscard]] OrderActionArguments arguments() const;

    bool operator==(const OfflineTableAction&) const = default;
};

// Any of the four.
class OfflineOrderAction {
public:
    using Kind = std::variant<OfflineStageAction, OfflinePickUpAction, OfflineNoteAction, OfflineTableAction>;

    OfflineOrderAction(OfflineStageAction action) : m_kind(std::move(action)) {}
    OfflineOrderAction(OfflinePickUpAction action) : m_kind(std::move(action)) {}
    OfflineOrderAction(OfflineNoteAction action) : m_kind(std::move(action)) {}
    OfflineOrderAction(OfflineTableAction action) : m_kind(std::move(action)) {}

    [[nodiscard]] const Kind& kind() const { return m_kind; }

    [[nodiscard]] OrderActionRequest request() const;
    [[nodiscard]] QString endpoint() const;
    [[nodiscard]] APIMethodType method() const;
    // The JSON body, keys in the data source's order.
    [[nodiscard]] QByteArray body() const;
    // The label, naming the first of the tickets given.
    [[nodiscard]] QString describe(const QList<OrderEntity>& tickets) const;

    // The tickets as the server will most likely answer them, from the board's tickets by id
    // and now (UTC); none when the action's ticket, item or group is not among them.
    [[nodiscard]] std::optional<QList<OrderEntity>> predict(const TicketsById& tickets, const DateTime& now) const;

    // The request for the offline queue: labelled with describe(tickets), queued at queuedAt
    // (the board passes the run's stamp with the time), a new id, no attempts and no scope
    // (the queue gives it the session's).
    [[nodiscard]] QueuedRequest toQueuedRequest(const QList<OrderEntity>& tickets, const QueuedMoment& queuedAt) const;

    bool operator==(const OfflineOrderAction&) const = default;

private:
    Kind m_kind;
};

}  // namespace kds
