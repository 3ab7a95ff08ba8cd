/*
 * Ties each stage action to one OrderRepository operation by a member-function pointer fixed at
 * compile time; the classes themselves hold no logic. Three aliases name the shapes that occur:
 * one id to one ticket, a list of ids to several tickets, and one id to several tickets. Ticket,
 * item and group ids are all qint64, so the compiler cannot catch an id of the wrong kind: the
 * class chosen decides how the number is read.
 */
#pragma once

// The 40 stage use cases: mark and revert of cook, ready, done, hold and void notice on a
// ticket (its id; the changed ticket), one item (its id; the item's whole changed ticket),
// several items (their ids; the changed tickets) and a bistro group (its id; the group's
// changed tickets). Each calls the repository operation of its name without the leading
// "Order"; the void-notice marks and the several-items void-notice revert call the
// repository's "VoidNotice" spelling.

#include "features/orders/domain/usecases/order_usecase_bases.h"

#include <QList>

namespace kds {

// Serves single items as well as tickets, since both take one qint64 and give one OrderEntity. An
// alias is the template itself and not a new class, which is why the classes below inherit their
// constructors under the name OrderForwardingUsecase.
template <auto Operation>
using OrderTicketStage = OrderForwardingUsecase<OrderEntity, qint64, Operation>;
// The result is a list because the item ids may lie on more than one ticket.
template <auto Operation>
using OrderItemsStage = OrderForwardingUsecase<QList<OrderEntity>, QList<qint64>, Operation>;
// Differs from OrderItemsStage only in its parameter, a single group id in place of a list.
template <auto Operation>
using OrderBistroGroupStage = OrderForwardingUsecase<QList<OrderEntity>, qint64, Operation>;

// cook
class OrderMarkCookOrder final : public OrderTicketStage<&OrderRepository::markCookOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// Has the same signature as the whole-ticket class, so only the bound pointer separates them; a
// mix-up of the two would still compile.
class OrderMarkCookOrderItem final : public OrderTicketStage<&OrderRepository::markCookOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkCookOrderItems final : public OrderItemsStage<&OrderRepository::markCookOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// By the stage rules a group already further on keeps its status: cook on a ready group leaves it
// ready.
class OrderMarkCookBistroGroup final : public OrderBistroGroupStage<&OrderRepository::markCookBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// ready
class OrderMarkReadyOrder final : public OrderTicketStage<&OrderRepository::markReadyOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkReadyOrderItem final : public OrderTicketStage<&OrderRepository::markReadyOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// By the stage rules ready does not roll up, so marking every item ready still leaves the ticket's
// own stage set and the group's status alone.
class OrderMarkReadyOrderItems final : public OrderItemsStage<&OrderRepository::markReadyOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkReadyBistroGroup final : public OrderBistroGroupStage<&OrderRepository::markReadyBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// done
class OrderMarkDoneOrder final : public OrderTicketStage<&OrderRepository::markDoneOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// Can finish more than the item: once the last unresolved leaf line is done, the rules add done to
// the ticket, or void notice if the ticket is voided.
class OrderMarkDoneOrderItem final : public OrderTicketStage<&OrderRepository::markDoneOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkDoneOrderItems final : public OrderItemsStage<&OrderRepository::markDoneOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// Besides the status, the rules ask for a done stamp on the group when it has none.
class OrderMarkDoneBistroGroup final : public OrderBistroGroupStage<&OrderRepository::markDoneBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// hold
class OrderMarkHoldOrder final : public OrderTicketStage<&OrderRepository::markHoldOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkHoldOrderItem final : public OrderTicketStage<&OrderRepository::markHoldOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// Voided lines do not stand in the way of the roll-up: one held line and one voided line make a
// held ticket.
class OrderMarkHoldOrderItems final : public OrderItemsStage<&OrderRepository::markHoldOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// Hold outranks every group status except done, so a done group stays done under this action.
class OrderMarkHoldBistroGroup final : public OrderBistroGroupStage<&OrderRepository::markHoldBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// void notice
class OrderMarkVoidNoticedOrder final : public OrderTicketStage<&OrderRepository::markVoidNoticeOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkVoidNoticedOrderItem final : public OrderTicketStage<&OrderRepository::markVoidNoticeOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderMarkVoidNoticedOrderItems final : public OrderItemsStage<&OrderRepository::markVoidNoticeOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// The rules set void notice on each ticket of the group but do not pass it down to the lines.
class OrderMarkVoidNoticedBistroGroup final
    : public OrderBistroGroupStage<&OrderRepository::markVoidNoticeBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// revert cook
class OrderRevertMarkCookOrder final : public OrderTicketStage<&OrderRepository::revertMarkCookOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkCookOrderItem final : public OrderTicketStage<&OrderRepository::revertMarkCookOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// By the rules the tickets keep their own cook stage, since cook is rolled neither up nor back by
// an item action.
class OrderRevertMarkCookOrderItems final : public OrderItemsStage<&OrderRepository::revertMarkCookOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// The group's status falls back only if it is cook at that moment; the tickets' least advanced
// status then takes its place.
class OrderRevertMarkCookBistroGroup final : public OrderBistroGroupStage<&OrderRepository::revertMarkCookBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// revert ready
class OrderRevertMarkReadyOrder final : public OrderTicketStage<&OrderRepository::revertMarkReadyOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkReadyOrderItem final : public OrderTicketStage<&OrderRepository::revertMarkReadyOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkReadyOrderItems final : public OrderItemsStage<&OrderRepository::revertMarkReadyOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkReadyBistroGroup final
    : public OrderBistroGroupStage<&OrderRepository::revertMarkReadyBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// revert done
class OrderRevertMarkDoneOrder final : public OrderTicketStage<&OrderRepository::revertMarkDoneOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkDoneOrderItem final : public OrderTicketStage<&OrderRepository::revertMarkDoneOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// Reverting a single item is enough to take done off its ticket, even when the other lines stay
// done.
class OrderRevertMarkDoneOrderItems final : public OrderItemsStage<&OrderRepository::revertMarkDoneOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// The rules clear the group's done stamp here, whatever status the group had.
class OrderRevertMarkDoneBistroGroup final : public OrderBistroGroupStage<&OrderRepository::revertMarkDoneBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// revert hold
class OrderRevertMarkHoldOrder final : public OrderTicketStage<&OrderRepository::revertMarkHoldOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkHoldOrderItem final : public OrderTicketStage<&OrderRepository::revertMarkHoldOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// The ticket loses hold as soon as one of its items does; the remaining held lines do not keep it.
class OrderRevertMarkHoldOrderItems final : public OrderItemsStage<&OrderRepository::revertMarkHoldOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkHoldBistroGroup final : public OrderBistroGroupStage<&OrderRepository::revertMarkHoldBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

// revert void notice
class OrderRevertMarkVoidNoticedOrder final : public OrderTicketStage<&OrderRepository::revertMarkVoidNoticedOrder> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkVoidNoticedOrderItem final
    : public OrderTicketStage<&OrderRepository::revertMarkVoidNoticedOrderItem> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
// Binds the "VoidNotice" spelling, while the other three void-notice reverts bind "VoidNoticed",
// so the repository name cannot be derived from its neighbours.
class OrderRevertMarkVoidNoticedOrderItems final
    : public OrderItemsStage<&OrderRepository::revertMarkVoidNoticeOrderItems> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};
class OrderRevertMarkVoidNoticedBistroGroup final
    : public OrderBistroGroupStage<&OrderRepository::revertMarkVoidNoticedBistroGroup> {
    using OrderForwardingUsecase::OrderForwardingUsecase;
};

}  // namespace kds
