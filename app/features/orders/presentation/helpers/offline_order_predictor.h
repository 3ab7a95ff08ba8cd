#pragma once

// The board's guess at what the server will answer to a stage action it could not send yet,
// and the note changes the queued actions make, on the tickets the board shows.
//
// The stage rules themselves are the server's (OrderStageRules, shared with the local back
// office); this class carries them over to the board's tickets, which hold statuses as well
// as stamps. A line or ticket reads as having reached a stage when it has the stage's stamp
// or its status is that stage; what the rules change is written back as the new status and
// the five stamps, each kept when it was there and stamped `now` when it was not, cleared
// when the stage is gone. Everything it is not told to change stays as it was.
//
//     const OfflineOrderPredictor predictor(now);  // now: UTC, once per action
//     OrderEntity done = predictor.applyToTicket(ticket, OrderStage::done, false);
//     QList<OrderEntity> changed = predictor.rollUpGroups({predictor.applyToItems(ticket, {81}, ...)},
//                                                         ticketsById, OrderStage::done, false);
//
// Pure functions of their arguments and `now`; safe on any thread.

#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/stage_rules/order_stage_rules.h"
#include "features/orders/presentation/helpers/tickets_by_id.h"

#include <QList>
#include <QSet>

#include <optional>

namespace kds {

class OfflineOrderPredictor {
public:
    explicit OfflineOrderPredictor(DateTime now) : m_now(now) {}

    [[nodiscard]] const DateTime& now() const { return m_now; }

    // The stage on the ticket and, unless it is a void notice, on its lines. The bistro group
    // is left as it is.
    [[nodiscard]] OrderEntity applyToTicket(const OrderEntity& ticket, OrderStage stage, bool revert) const;

    // The stage on the ticket's lines with these ids, rolled up to their set menus and the
    // ticket. The bistro group is left to rollUpGroups.
    [[nodiscard]] OrderEntity applyToItems(const OrderEntity& ticket, const QSet<qint64>& itemIds, OrderStage stage,
                                           bool revert) const;

    // The stage on every ticket of a bistro group (tickets: the group's tickets); each comes
    // back with the group's new status. Without a group object on the first ticket the tickets
    // come back with their groups as they were.
    [[nodiscard]] QList<OrderEntity> applyToGroup(const QList<OrderEntity>& tickets, OrderStage stage,
                                                  bool revert) const;

    // After an item action: each changed ticket's bistro group rolled up over all its tickets
    // on the board (the changed ones as changed), given to the changed tickets of that group.
    [[nodiscard]] QList<OrderEntity> rollUpGroups(const QList<OrderEntity>& changed, const TicketsById& all,
                                                  OrderStage stage, bool revert) const;

    // The note of every line with that id, at any depth of the set menus; an absent text
    // leaves an empty note.
    [[nodiscard]] static OrderEntity editItemNote(const OrderEntity& ticket, qint64 itemId,
                                                  const std::optional<QString>& text);
    [[nodiscard]] static OrderEntity editTicketNote(const OrderEntity& ticket, const std::optional<QString>& text);

    // A line with one of the ids, at any depth of the set menus.
    [[nodiscard]] static bool containsAnyItem(const OrderEntity& ticket, const QSet<qint64>& itemIds);

    // The ticket as the stage rules see it, and the rules' result written back onto it.
    [[nodiscard]] static OrderStageRules::Ticket stageTicketOf(const OrderEntity& ticket);
    [[nodiscard]] OrderEntity withStageTicket(const OrderEntity& ticket, const OrderStageRules::Ticket& stages) const;

private:
    [[nodiscard]] OrderBistroGroupEntity changedGroup(const OrderBistroGroupEntity& group,
                                                      const OrderStageRules::GroupChange& change) const;

    DateTime m_now;
};

}  // namespace kds
