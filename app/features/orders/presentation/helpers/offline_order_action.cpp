/*
 * Turns an action on tickets into three things: the tickets as they should look afterwards, a
 * label for people, and the request to queue. Each kind of action (stage, pick-up, note, table)
 * offers predict, describe, operation and arguments, and OfflineOrderAction holds one of them in a
 * variant and forwards to it. predict works on copies and leaves the given tickets as they are; it
 * returns nothing when no known ticket is concerned. Labels are built from the first ticket of the
 * list passed to describe, with general words where that ticket lacks the detail.
 */
#include "features/orders/presentation/helpers/offline_order_action.h"

#include <QSet>

#include <array>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::offline_order_action {

using Op = OrderActionOperation;

// The data source's operation of each stage, mark and revert, on a ticket, on items and on a
// bistro group. One item and several items share a path and a body; the several-items form
// carries any number of ids.
struct StageOperations {
    // Indexed by the numeric value of OfflineActionTarget, so the entries must keep the order
    // ticket, items, bistro group.
    std::array<Op, 3> mark;
    std::array<Op, 3> revert;
};

// Indexed by the numeric value of OrderStage, so the rows must follow the order of its
// enumerators. Reverting hold on a bistro group takes the hold row, its second array and the third
// entry: revertMarkHoldBistroGroup. A new stage needs a row here and a word in stageWord.
constexpr std::array<StageOperations, 5> kStageOperations{{
    // cook
    {{Op::markCookOrder, Op::markCookOrderItems, Op::markCookBistroGroup},
     {Op::revertMarkCookOrder, Op::revertMarkCookOrderItems, Op::revertMarkCookBistroGroup}},
    // ready
    {{Op::markReadyOrder, Op::markReadyOrderItems, Op::markReadyBistroGroup},
     {Op::revertMarkReadyOrder, Op::revertMarkReadyOrderItems, Op::revertMarkReadyBistroGroup}},
    // hold
    {{Op::markHoldOrder, Op::markHoldOrderItems, Op::markHoldBistroGroup},
     {Op::revertMarkHoldOrder, Op::revertMarkHoldOrderItems, Op::revertMarkHoldBistroGroup}},
    // done
    {{Op::markDoneOrder, Op::markDoneOrderItems, Op::markDoneBistroGroup},
     {Op::revertMarkDoneOrder, Op::revertMarkDoneOrderItems, Op::revertMarkDoneBistroGroup}},
    // void notice
    {{Op::markVoidNoticeOrder, Op::markVoidNoticeOrderItems, Op::markVoidNoticeBistroGroup},
     {Op::revertMarkVoidNoticeOrder, Op::revertMarkVoidNoticeOrderItems, Op::revertMarkVoidNoticeBistroGroup}},
}};

// A value outside the enumerators gives an empty word, so the label then lacks its stage but is
// still built.
QString stageWord(OrderStage stage) {
    switch (stage) {
    case OrderStage::cook:
        return QStringLiteral("cook");
    case OrderStage::ready:
        return QStringLiteral("ready");
    case OrderStage::hold:
        return QStringLiteral("hold");
    case OrderStage::done:
        return QStringLiteral("done");
    case OrderStage::voidNotice:
        return QStringLiteral("notice");
    }
    return {};
}

QString pickUpWord(PickUpStage stage) {
    switch (stage) {
    case PickUpStage::preparing:
        return QStringLiteral("preparing");
    case PickUpStage::ready:
        return QStringLiteral("ready to pick up");
    case PickUpStage::closed:
        return QStringLiteral("closed");
    }
    return {};
}

// "#" and the first ticket's daily number as stored.
QString labelNumber(const QList<OrderEntity>& tickets) {
    return u'#' + (tickets.isEmpty() ? QString() : tickets.first()->dailyNumber);
}

// Looks at the first ticket only, so the list should hold tickets of one group; without a group
// the label says "group".
QString labelGroupCode(const QList<OrderEntity>& tickets) {
    if (tickets.isEmpty() || !tickets.first()->bistroGroup) {
        return QStringLiteral("group");
    }
    return tickets.first()->bistroGroup->code;
}

// Searches depth first, an item before the courses of its own package, and calls itself for set
// menus within set menus. The pointer leads into the given list and is valid only while that list
// lives unchanged.
const OrderItemEntity* labelItemIn(const QList<OrderItemEntity>& items, qint64 itemId) {
    for (const OrderItemEntity& item : items) {
        if (item.id == itemId) {
            return &item;
        }
        if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses) {
                if (const OrderItemEntity* found = labelItemIn(course.items, itemId)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

// The item's menu name in the first ticket, course lines of its set menus included.
QString labelItemName(const QList<OrderEntity>& tickets, std::optional<qint64> itemId) {
    // An item that stands in a later ticket of the list is not found and is labelled "item", so
    // the ticket holding it should come first.
    if (tickets.isEmpty() || !itemId) {
        return QStringLiteral("item");
    }
    const OrderItemEntity* item = labelItemIn(tickets.first()->orderItems, *itemId);
    return item != nullptr ? item->menuName : QStringLiteral("item");
}

// Null when the id is unknown; callers test for it before they use the ticket.
const OrderEntity* ticketOfId(const TicketsById& tickets, qint64 id) {
    return tickets.find(id);
}

QList<OrderEntity> ticketsOfGroup(const TicketsById& tickets, qint64 groupId) {
    QList<OrderEntity> members;
    for (const auto& [id, ticket] : tickets.ofBistroGroup(groupId)) {
        members.append(*ticket);
    }
    return members;
}

// Gives an empty result the same meaning as in the other predictions: nothing known to change.
std::optional<QList<OrderEntity>> noneWhenEmpty(QList<OrderEntity> tickets) {
    return tickets.isEmpty() ? std::nullopt : std::optional(std::move(tickets));
}

}  // namespace detail::offline_order_action

// Stage actions.

OfflineStageAction OfflineStageAction::ticket(OrderStage stage, qint64 ticketId, bool revert) {
    return OfflineStageAction{OfflineActionTarget::ticket, stage, revert, {ticketId}};
}

OfflineStageAction OfflineStageAction::items(OrderStage stage, QList<qint64> itemIds, bool revert) {
    return OfflineStageAction{OfflineActionTarget::items, stage, revert, std::move(itemIds)};
}

// The group's id goes into the same ids list that holds ticket or item ids in the other forms;
// only the target tells which kind they are.
OfflineStageAction OfflineStageAction::group(OrderStage stage, qint64 bistroGroupId, bool revert) {
    return OfflineStageAction{OfflineActionTarget::bistroGroup, stage, revert, {bistroGroupId}};
}

// One moment is given to the predictor for the whole action, so all the tickets it changes are
// worked out from the same time.
std::optional<QList<OrderEntity>> OfflineStageAction::predict(const TicketsById& tickets, const DateTime& now) const {
    using namespace detail::offline_order_action;
    if (ids.isEmpty()) {
        return std::nullopt;
    }
    const OfflineOrderPredictor predictor(now);
    switch (target) {
    case OfflineActionTarget::ticket: {
        const OrderEntity* ticket = ticketOfId(tickets, ids.first());
        if (ticket == nullptr) {
            return std::nullopt;
        }
        return QList<OrderEntity>{predictor.applyToTicket(*ticket, stage, revert)};
    }
    case OfflineActionTarget::items: {
        // An id given twice counts once here, while the request sends the ids as they were given.
        const QSet<qint64> itemIds(ids.cbegin(), ids.cend());
        QList<OrderEntity> changed;
        const auto holds = [&](const OrderEntity& ticket) {
            return OfflineOrderPredictor::containsAnyItem(ticket, itemIds);
        };
        // Items of one action may lie in several tickets. Each ticket holding at least one of them
        // is changed once, with the full set of ids.
        for (const auto& [id, ticket] : tickets.holdingAnyLine(itemIds, holds)) {
            changed.append(predictor.applyToItems(*ticket, itemIds, stage, revert));
        }
        if (changed.isEmpty()) {
            return std::nullopt;
        }
        // The known tickets still show the state before the action, so the roll-up needs the
        // changed copies beside them to see both.
        return predictor.rollUpGroups(changed, tickets, stage, revert);
    }
    case OfflineActionTarget::bistroGroup: {
        const QList<OrderEntity> members = ticketsOfGroup(tickets, ids.first());
        if (members.isEmpty()) {
            return std::nullopt;
        }
        // The members go in together, not one by one, so the predictor sees all the group's known
        // tickets at once.
        return predictor.applyToGroup(members, stage, revert);
    }
    }
    return std::nullopt;
}

// With daily number 42, a ticket gives "Mark ready #42", one item "Mark ready Soup (#42)" and
// three items "Revert ready 3 items". Several items carry no ticket number, as they may come from
// different tickets.
QString OfflineStageAction::describe(const QList<OrderEntity>& tickets) const {
    using namespace detail::offline_order_action;
    const QString verb = (revert ? QStringLiteral("Revert ") : QStringLiteral("Mark ")) + stageWord(stage);
    switch (target) {
    case OfflineActionTarget::ticket:
        return verb + u' ' + labelNumber(tickets);
    case OfflineActionTarget::items:
        if (ids.size() > 1) {
            return verb + u' ' + QString::number(ids.size()) + QStringLiteral(" items");
        }
        return verb + u' ' + labelItemName(tickets, ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first()))
               + QStringLiteral(" (") + labelNumber(tickets) + u')';
    case OfflineActionTarget::bistroGroup:
        return verb + u' ' + labelGroupCode(tickets);
    }
    return verb;
}

OrderActionOperation OfflineStageAction::operation() const {
    using namespace detail::offline_order_action;
    const StageOperations& operations = kStageOperations[static_cast<std::size_t>(stage)];
    return (revert ? operations.revert : operations.mark)[static_cast<std::size_t>(target)];
}

OrderActionArguments OfflineStageAction::arguments() const {
    if (target == OfflineActionTarget::items) {
        return OrderActionArguments::ofIds(ids);
    }
    // A ticket or group action carries exactly one id. Without any, 0 is sent as the id, though
    // predict has then already returned nothing.
    return OrderActionArguments::ofId(ids.isEmpty() ? 0 : ids.first());
}

// Pick-up stages.

std::optional<QList<OrderEntity>> OfflinePickUpAction::predict(const TicketsById& tickets, const DateTime& now) const {
    const OrderEntity* ticket = detail::offline_order_action::ticketOfId(tickets, ticketId);
    if (ticket == nullptr) {
        return std::nullopt;
    }
    // Only the time of the chosen stage is set. There is no revert for pick-up stages.
    OrderChanges changes;
    switch (stage) {
    case PickUpStage::preparing:
        changes.pickUpPreparingAt = now;
        break;
    case PickUpStage::ready:
        changes.pickUpReadyAt = now;
        break;
    case PickUpStage::closed:
        changes.pickUpClosedAt = now;
        break;
    }
    return QList<OrderEntity>{ticket->copyWith(changes)};
}

QString OfflinePickUpAction::describe(const QList<OrderEntity>& tickets) const {
    using namespace detail::offline_order_action;
    return QStringLiteral("Mark ") + pickUpWord(stage) + u' ' + labelNumber(tickets);
}

OrderActionOperation OfflinePickUpAction::operation() const {
    using namespace detail::offline_order_action;
    switch (stage) {
    case PickUpStage::preparing:
        return Op::markPickUpPreparing;
    case PickUpStage::ready:
        return Op::markPickUpReady;
    case PickUpStage::closed:
        return Op::markPickUpClosed;
    }
    // Reached only by a value outside the enumerators, which is then treated as preparing, while
    // pickUpWord gives an empty word for it.
    return Op::markPickUpPreparing;
}

OrderActionArguments OfflinePickUpAction::arguments() const {
    return OrderActionArguments::ofId(ticketId);
}

// Notes.

std::optional<QList<OrderEntity>> OfflineNoteAction::predict(const TicketsById& tickets, const DateTime&) const {
    // The id is a ticket's or an item's depending on isItem, so the flag must be tested before any
    // lookup. The time is unused, as a note edit is predicted without it.
    if (!isItem) {
        const OrderEntity* ticket = detail::offline_order_action::ticketOfId(tickets, id);
        if (ticket == nullptr) {
            return std::nullopt;
        }
        return QList<OrderEntity>{OfflineOrderPredictor::editTicketNote(*ticket, text)};
    }
    const QSet<qint64> itemIds{id};
    const auto holds = [&](const OrderEntity& ticket) {
        return OfflineOrderPredictor::containsAnyItem(ticket, itemIds);
    };
    const TicketsById::Found holding = tickets.holdingAnyLine(itemIds, holds);
    if (holding.isEmpty()) {
        return std::nullopt;
    }
    // Only the first ticket found with the item is changed, so an item id is taken to stand in one
    // ticket.
    return QList<OrderEntity>{OfflineOrderPredictor::editItemNote(*holding.first().second, id, text)};
}

// The label names the item or ticket but not the new text, as in "Edit text Soup (#42)".
QString OfflineNoteAction::describe(const QList<OrderEntity>& tickets) const {
    using namespace detail::offline_order_action;
    if (isItem) {
        return QStringLiteral("Edit text ") + labelItemName(tickets, id) + QStringLiteral(" (") + labelNumber(tickets)
               + u')';
    }
    return QStringLiteral("Edit text ") + labelNumber(tickets);
}

OrderActionOperation OfflineNoteAction::operation() const {
    using namespace detail::offline_order_action;
    return isItem ? Op::orderItemEditText : Op::orderEditText;
}

OrderActionArguments OfflineNoteAction::arguments() const {
    return OrderActionArguments::ofText(id, text);
}

// Tables and table sticks.

std::optional<QString> OfflineTableAction::stickTableName(const std::optional<QString>& tableName) {
    // stickDestination, predict and describe all ask this one function whether a name counts, so
    // they agree on what is a move and what is a removal.
    return OrderActionBodies::stickTableName(tableName);
}

// Builds a table entity for a stick, which has no table id of its own: name and area only, with
// the area's number as text (7 becomes "7"). No usable name means no destination.
std::optional<TableEntity> OfflineTableAction::stickDestination(const std::optional<QString>& areaName,
                                                                std::optional<qint64> areaId,
                                                                const std::optional<QString>& tableName) {
    const std::optional<QString> name = stickTableName(tableName);
    if (!name) {
        return std::nullopt;
    }
    TableEntity stick;
    stick.areaId = areaId ? std::optional<QString>(QString::number(*areaId)) : std::nullopt;
    stick.name = *name;
    stick.areaName = areaName;
    return stick;
}

std::optional<QList<OrderEntity>> OfflineTableAction::predict(const TicketsById& tickets, const DateTime&) const {
    using namespace detail::offline_order_action;
    QList<OrderEntity> subjects;
    if (isBistroGroup) {
        subjects = ticketsOfGroup(tickets, id);
    } else if (const OrderEntity* ticket = ticketOfId(tickets, id)) {
        subjects.append(*ticket);
    }
    // A table move is told by its id and a stick move by its name. Without one the action is a
    // removal, and a table entity that was still passed along is ignored.
    const bool hasDestination = isStick ? stickTableName(tableName).has_value() : tableId.has_value();
    for (OrderEntity& ticket : subjects) {
        // A stick never sets a table id, even if the action carries one. On a removal both
        // arguments are empty, which takes the ticket off its table.
        ticket = ticket.withTable(isStick ? std::nullopt : tableId, hasDestination ? table : std::nullopt, {});
    }
    return noneWhenEmpty(std::move(subjects));
}

QString OfflineTableAction::describe(const QList<OrderEntity>& tickets) const {
    using namespace detail::offline_order_action;
    const QString subject = isBistroGroup ? labelGroupCode(tickets) : labelNumber(tickets);
    const QString kind = isStick ? QStringLiteral("stick") : QStringLiteral("table");
    // Removal must be settled first, since the table id is read below without a further test.
    // Table 12 without an entity gives "Change table #42 → table 12"; no id gives "Remove table
    // #42".
    const bool removal = isStick ? !stickTableName(tableName) : !tableId;
    if (removal) {
        return QStringLiteral("Remove ") + kind + u' ' + subject;
    }
    QString destination;
    if (isStick) {
        destination = *tableName;
    } else {
        destination = table ? table->name : QStringLiteral("table ") + QString::number(*tableId);
    }
    return QStringLiteral("Change ") + kind + u' ' + subject + QStringLiteral(" \u2192 ") + destination;
}

// A removal uses the same operation as a move; only the arguments tell them apart.
OrderActionOperation OfflineTableAction::operation() const {
    using namespace detail::offline_order_action;
    if (isStick) {
        return isBistroGroup ? Op::bistroGroupChangeTableStick : Op::orderChangeTableStick;
    }
    return isBistroGroup ? Op::bistroGroupChangeTable : Op::orderChangeTable;
}

OrderActionArguments OfflineTableAction::arguments() const {
    if (isStick) {
        return OrderActionArguments::ofTableStick(id, areaId, tableName);
    }
    return OrderActionArguments::ofTable(id, tableId, areaId);
}

// Any of them.

OrderActionRequest OfflineOrderAction::request() const {
    // The lambda is compiled for each kind in the variant, so a new kind must offer operation and
    // arguments here, and describe and predict below.
    return std::visit([](const auto& action) { return orderActionRequest(action.operation(), action.arguments()); },
                      m_kind);
}

// Path, method and body each build the whole request anew; a caller that needs several of them
// should call request once.
QString OfflineOrderAction::endpoint() const {
    return request().path;
}

APIMethodType OfflineOrderAction::method() const {
    return request().method;
}

QByteArray OfflineOrderAction::body() const {
    return request().body;
}

QString OfflineOrderAction::describe(const QList<OrderEntity>& tickets) const {
    return std::visit([&](const auto& action) { return action.describe(tickets); }, m_kind);
}

std::optional<QList<OrderEntity>> OfflineOrderAction::predict(const TicketsById& tickets, const DateTime& now) const {
    return std::visit([&](const auto& action) { return action.predict(tickets, now); }, m_kind);
}

QueuedRequest OfflineOrderAction::toQueuedRequest(const QList<OrderEntity>& tickets,
                                                  const QueuedMoment& queuedAt) const {
    // Built once, so that path, method and body come from the same request. The tickets serve only
    // the label and do not affect what is sent.
    OrderActionRequest built = request();
    QueuedRequestOptions options;
    options.method = built.method;
    return QueuedRequest(std::move(built.path), std::move(built.body), describe(tickets), queuedAt, options);
}

}  // namespace kds
