/*
 * Turns a tap into one concrete board event and lets a dialog wait for the outcome of an action.
 * The *TapEvent functions choose the event from the action and the state of what was tapped, and
 * the handle* functions attach the snack bar callback and add the chosen event to the bloc. An
 * empty choice means that the tap has no effect. The waiting half rests on PendingActionResult,
 * where the action's callbacks and a time-out compete and the first one decides.
 */
#include "features/orders/presentation/bloc/order_action_dispatch.h"

#include "core/extensions/order_extension.h"
#include "core/theme/app_color.h"
#include "core/widgets/snack_bar_service.h"
#include "features/orders/presentation/bloc/order_bloc.h"

#include <QCoro/QCoroSignal>

namespace kds {

std::shared_ptr<PendingActionResult> PendingActionResult::create() {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new. Shared
    // ownership lets the waiting coroutine and the action's callbacks hold the same result.
    return std::shared_ptr<PendingActionResult>(new PendingActionResult());
}

bool PendingActionResult::complete(bool value) {
    if (m_value) {
        return false;
    }
    // Stored before the signal goes out, because the waiter reads value() once it is woken. A
    // second complete() made from within a slot also finds the outcome taken and returns false.
    m_value = value;
    Q_EMIT completed(value);
    return true;
}

namespace OrderHelper {

namespace {

OrderFailedCallback snackbarCallback() {
    return [](const QString& message) { showFailedSnackbar(message); };
}

template <typename Variant>
void addTo(OrderBloc& bloc, Variant event) {
    // The visit unwraps the variant so that bloc.add receives the event in its concrete type, the
    // type by which handlers are registered.
    std::visit([&bloc](auto&& chosen) { bloc.add(std::move(chosen)); }, std::move(event));
}

}  // namespace

OrderTapEvent orderTapEvent(OrderAction action, SelectedCategoryType tab, const OrderEntity& ticket,
                            OrderFailedCallback onFailed) {
    // Comes before the switch so that a void outranks the button: tapping done on a voided ticket
    // gives the void notice, not the done event.
    if (action == OrderAction::voidNoticed || OrderExtension::isTicketVoided(ticket)) {
        return OrderMarkVoidNoticedOrderEvent(ticket, tab, std::move(onFailed));
    }
    switch (action) {
    case OrderAction::done:
        return OrderMarkDoneOrderEvent(ticket, tab, std::move(onFailed));
    case OrderAction::hold:
        return OrderMarkHoldOrderEvent(ticket, tab, std::move(onFailed));
    case OrderAction::ready:
        return OrderMarkReadyOrderEvent(ticket, tab, std::move(onFailed));
    case OrderAction::cook:
        return OrderMarkCookOrderEvent(ticket, tab, std::move(onFailed));
    case OrderAction::revertHold:
        // The only action in this switch whose event also carries the stage tab flag, derived from
        // the tab.
        return OrderRevertMarkHoldOrderEvent(ticket, stageTabFlagOfMode(tab), tab, std::move(onFailed));
    case OrderAction::revertReady:
        return OrderRevertMarkReadyOrderEvent(ticket, tab, std::move(onFailed));
    case OrderAction::revertCook:
        return OrderRevertMarkCookOrderEvent(ticket, tab, std::move(onFailed));
    // Already answered by the check at the top; the return below would give the same event.
    case OrderAction::voidNoticed:
        break;
    }
    return OrderMarkVoidNoticedOrderEvent(ticket, tab, std::move(onFailed));
}

std::optional<OrderTapEvent> revertOrderTapEvent(SelectedCategoryType tab, const OrderEntity& ticket,
                                                 OrderFailedCallback onFailed) {
    // Looks only at the ticket's status, as a revert has no action to go by. A ticket in another
    // status, such as one still cooking, gives no event.
    if (ticket->status == OrderStatus::voidNoticed) {
        return OrderRevertMarkVoidNoticedOrderEvent(ticket, stageTabFlagOfMode(tab), tab, std::move(onFailed));
    }
    if (ticket->status == OrderStatus::done) {
        return OrderRevertMarkDoneOrderEvent(ticket, stageTabFlagOfMode(tab), tab, std::move(onFailed));
    }
    return std::nullopt;
}

std::optional<OrderItemTapEvent> orderItemTapEvent(OrderAction action, SelectedCategoryType tab,
                                                   const OrderItemEntity& item, const OrderEntity& ticket,
                                                   OrderFailedCallback onFailed) {
    // Comes before the void check, so a void item whose notice was already given does not get a
    // second one, and an item that is still loading ignores further taps.
    if (item.status == OrderItemStatus::loading || item.status == OrderItemStatus::done
        || item.status == OrderItemStatus::voidNoticed) {
        return std::nullopt;
    }
    // Either the ticket or the item itself may be void: a void item on an otherwise normal ticket
    // still gets the notice when cook is tapped.
    if (action == OrderAction::voidNoticed || OrderExtension::isTicketVoided(ticket) || item.isVoid) {
        return OrderMarkVoidNoticedOrderItemEvent(item, ticket, tab, std::move(onFailed));
    }
    switch (action) {
    case OrderAction::done:
        return OrderMarkDoneOrderItemEvent(item, ticket, tab, std::move(onFailed));
    case OrderAction::hold:
        return OrderMarkHoldOrderItemEvent(item, ticket, tab, std::move(onFailed));
    case OrderAction::ready:
        // The ready and cook events and their reverts take the tab before the ticket; the other
        // item events take the ticket first.
        return OrderMarkReadyOrderItemEvent(item, tab, ticket, std::move(onFailed));
    case OrderAction::cook:
        return OrderMarkCookOrderItemEvent(item, tab, ticket, std::move(onFailed));
    case OrderAction::revertHold:
        return OrderRevertMarkHoldOrderItemEvent(item, ticket, stageTabFlagOfMode(tab), tab, std::move(onFailed));
    case OrderAction::revertReady:
        return OrderRevertMarkReadyOrderItemEvent(item, tab, ticket, std::move(onFailed));
    case OrderAction::revertCook:
        return OrderRevertMarkCookOrderItemEvent(item, tab, ticket, std::move(onFailed));
    case OrderAction::voidNoticed:
        break;
    }
    return std::nullopt;
}

std::optional<OrderItemTapEvent> revertOrderItemTapEvent(SelectedCategoryType tab, StageTabFlag tappedFrom,
                                                         const OrderItemEntity& item, const OrderEntity& ticket,
                                                         OrderFailedCallback onFailed) {
    // Uses the caller's tappedFrom as the stage flag, whereas the ticket revert derives its flag
    // from the tab.
    if (item.status == OrderItemStatus::voidNoticed) {
        return OrderRevertMarkVoidNoticedOrderItemEvent(item, ticket, tappedFrom, tab, std::move(onFailed));
    }
    if (item.status == OrderItemStatus::done) {
        return OrderRevertMarkDoneOrderItemEvent(item, ticket, tappedFrom, tab, std::move(onFailed));
    }
    return std::nullopt;
}

BistroGroupTapEvent bistroGroupTapEvent(OrderBistroGroupAction action, SelectedCategoryType tab,
                                        const OrderGroupEntity& group, OrderFailedCallback onFailed) {
    // Only the action decides here; unlike for tickets and items, the group's own state is not
    // looked at. The ready and cook events and their reverts carry no tab.
    switch (action) {
    case OrderBistroGroupAction::done:
        return OrderMarkDoneBistroGroupEvent(group, tab, std::move(onFailed));
    case OrderBistroGroupAction::hold:
        return OrderMarkHoldBistroGroupEvent(group, tab, std::move(onFailed));
    case OrderBistroGroupAction::ready:
        return OrderMarkReadyBistroGroupEvent(group, std::move(onFailed));
    case OrderBistroGroupAction::cook:
        return OrderMarkCookBistroGroupEvent(group, std::move(onFailed));
    case OrderBistroGroupAction::voidNoticed:
        return OrderMarkVoidNoticedBistroGroupEvent(group, tab, std::move(onFailed));
    case OrderBistroGroupAction::revertHold:
        return OrderRevertMarkHoldBistroGroupEvent(group, tab, std::move(onFailed));
    case OrderBistroGroupAction::revertReady:
        return OrderRevertMarkReadyBistroGroupEvent(group, std::move(onFailed));
    // Leaves the switch for the return below, which builds the revert of cook.
    case OrderBistroGroupAction::revertCook:
        break;
    }
    return OrderRevertMarkCookBistroGroupEvent(group, std::move(onFailed));
}

std::optional<BistroGroupTapEvent> revertBistroGroupTapEvent(SelectedCategoryType tab, const OrderGroupEntity& group,
                                                             OrderFailedCallback onFailed) {
    // The emptiness test must come first, since last() needs at least one ticket. A last ticket
    // without a bistro group gives nothing to revert.
    if (group.orders.isEmpty() || !group.orders.last()->bistroGroup) {
        return std::nullopt;
    }
    // The status may be absent; an empty optional equals neither value below, so the tap then has
    // no effect.
    const std::optional<OrderBistroGroupStatus> status = group.orders.last()->bistroGroup->status;
    if (status == OrderBistroGroupStatus::voidNoticed) {
        return OrderRevertMarkVoidNoticedBistroGroupEvent(group, tab, std::move(onFailed));
    }
    if (status == OrderBistroGroupStatus::done) {
        return OrderRevertMarkDoneBistroGroupEvent(group, tab, std::move(onFailed));
    }
    return std::nullopt;
}

void handleOrderTapped(OrderAction action, SelectedCategoryType tab, OrderBloc& bloc, const OrderEntity& ticket) {
    addTo(bloc, orderTapEvent(action, tab, ticket, snackbarCallback()));
}

void handleRevertOrderTapped(SelectedCategoryType tab, OrderBloc& bloc, const OrderEntity& ticket) {
    if (auto event = revertOrderTapEvent(tab, ticket, snackbarCallback())) {
        addTo(bloc, std::move(*event));
    }
}

void handleCurrentOrderItemTapped(OrderAction action, SelectedCategoryType tab, OrderBloc& bloc,
                                  const OrderItemEntity& item, const OrderEntity& ticket) {
    // No event for an item that is loading, done or void-noticed, so nothing reaches the bloc.
    if (auto event = orderItemTapEvent(action, tab, item, ticket, snackbarCallback())) {
        addTo(bloc, std::move(*event));
    }
}

void handleRevertOrderItemTapped(SelectedCategoryType tab, OrderBloc& bloc, StageTabFlag tappedFrom,
                                 const OrderItemEntity& item, const OrderEntity& ticket) {
    if (auto event = revertOrderItemTapEvent(tab, tappedFrom, item, ticket, snackbarCallback())) {
        addTo(bloc, std::move(*event));
    }
}

void handleBistroGroupTapped(OrderBistroGroupAction action, SelectedCategoryType tab, OrderBloc& bloc,
                             const OrderGroupEntity& group) {
    addTo(bloc, bistroGroupTapEvent(action, tab, group, snackbarCallback()));
}

void handleRevertBistroGroupTapped(SelectedCategoryType tab, OrderBloc& bloc, const OrderGroupEntity& group) {
    if (auto event = revertBistroGroupTapEvent(tab, group, snackbarCallback())) {
        addTo(bloc, std::move(*event));
    }
}

void showFailedSnackbar(const QString& message) {
    MySnackBar::show(message, AppColor::redColor());
}

QCoro::Task<bool> awaitActionResult(std::shared_ptr<PendingActionResult> result, SchedulerPtr scheduler,
                                    OrderFailedCallback showFailure) {
    // A signal sent before the wait begins would be missed, and the timer does nothing for a
    // completed result, so waiting on one would never end.
    if (!result->isCompleted()) {
        // The timer holds only a weak reference, so it does not keep the result alive; once every
        // owner has let go, the callback returns without a message.
        const std::weak_ptr<PendingActionResult> waiting = result;
        const TimerHandle timer =
            scheduler->schedule(kActionResultTimeoutMs, [waiting, showFailure = std::move(showFailure)] {
                const std::shared_ptr<PendingActionResult> pending = waiting.lock();
                if (!pending || pending->isCompleted()) {
                    return;
                }
                // The text is shown before complete(false) wakes the waiter. That call also closes
                // the result, so a success arriving at 21 seconds is ignored.
                if (showFailure) {
                    showFailure(kNoResponseMessage);
                } else {
                    showFailedSnackbar(kNoResponseMessage);
                }
                pending->complete(false);
            });
        co_await qCoro(result.get(), &PendingActionResult::completed);
        // After a real outcome this stops the time-out; after the time-out itself the timer has
        // already fired.
        scheduler->cancel(timer);
    }
    co_return result->value().value_or(false);
}

void completeAction(PendingActionResult& result, bool value) {
    result.complete(value);
}

}  // namespace OrderHelper

}  // namespace kds
