#pragma once

// From a tap on an action row to the one board event it stands for, and the wait of a
// dialog for the outcome of a table or table-stick change.
//
// The choice of event is a pure function of the tap (tested as a table); the handle*
// operations add what it chose to the board with the red failure snack bar as the event's
// failure callback:
//
//     OrderHelper::handleOrderTapped(OrderAction::done, tab, bloc, ticket);
//
// A dialog that must know whether its change went through waits on a PendingActionResult:
//
//     auto result = PendingActionResult::create();
//     bloc.add(OrderChangeTableEvent(ticket, table, area, tab,
//         [result](const QString& message) { OrderHelper::showFailedSnackbar(message);
//                                            OrderHelper::completeAction(*result, false); },
//         [result] { OrderHelper::completeAction(*result, true); }));
//     const bool done = co_await OrderHelper::awaitActionResult(result, scheduler);
//
// The wait gives up after 20 seconds with "No response from the server. Check the
// connection and try again." and false; a later outcome changes nothing the dialog sees.

#include "core/enums/enums.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_event.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <variant>

namespace kds {

class OrderBloc;

using OrderTapEvent =
    std::variant<OrderMarkCookOrderEvent, OrderMarkReadyOrderEvent, OrderMarkDoneOrderEvent, OrderMarkHoldOrderEvent,
                 OrderMarkVoidNoticedOrderEvent, OrderRevertMarkCookOrderEvent, OrderRevertMarkReadyOrderEvent,
                 OrderRevertMarkDoneOrderEvent, OrderRevertMarkHoldOrderEvent, OrderRevertMarkVoidNoticedOrderEvent>;
using OrderItemTapEvent =
    std::variant<OrderMarkCookOrderItemEvent, OrderMarkReadyOrderItemEvent, OrderMarkDoneOrderItemEvent,
                 OrderMarkHoldOrderItemEvent, OrderMarkVoidNoticedOrderItemEvent, OrderRevertMarkCookOrderItemEvent,
                 OrderRevertMarkReadyOrderItemEvent, OrderRevertMarkDoneOrderItemEvent,
                 OrderRevertMarkHoldOrderItemEvent, OrderRevertMarkVoidNoticedOrderItemEvent>;
using BistroGroupTapEvent =
    std::variant<OrderMarkCookBistroGroupEvent, OrderMarkReadyBistroGroupEvent, OrderMarkDoneBistroGroupEvent,
                 OrderMarkHoldBistroGroupEvent, OrderMarkVoidNoticedBistroGroupEvent,
                 OrderRevertMarkCookBistroGroupEvent, OrderRevertMarkReadyBistroGroupEvent,
                 OrderRevertMarkDoneBistroGroupEvent, OrderRevertMarkHoldBistroGroupEvent,
                 OrderRevertMarkVoidNoticedBistroGroupEvent>;

// The one-shot outcome of an action a dialog waits for: the first of true (done), false
// (failed) or the time-out counts.
class PendingActionResult final : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static std::shared_ptr<PendingActionResult> create();

    // The first outcome only; true when this call decided it.
    bool complete(bool value);
    [[nodiscard]] bool isCompleted() const { return m_value.has_value(); }
    [[nodiscard]] std::optional<bool> value() const { return m_value; }

Q_SIGNALS:
    void completed(bool value);

private:
    PendingActionResult() = default;
    std::optional<bool> m_value;
};

namespace OrderHelper {

inline constexpr qint64 kActionResultTimeoutMs = 20'000;
inline const QString kNoResponseMessage =
    QStringLiteral("No response from the server. Check the connection and try again.");

// A voided ticket, or the void-notice action, gives the void notice.
[[nodiscard]] OrderTapEvent orderTapEvent(OrderAction action, SelectedCategoryType tab, const OrderEntity& ticket,
                                          OrderFailedCallback onFailed);
// By the ticket's status: the revert of its void notice or of done; nothing otherwise.
[[nodiscard]] std::optional<OrderTapEvent> revertOrderTapEvent(SelectedCategoryType tab, const OrderEntity& ticket,
                                                               OrderFailedCallback onFailed);
// Nothing for an item that is loading, done or void-noticed; the void notice for a void
// item or one of a voided ticket.
[[nodiscard]] std::optional<OrderItemTapEvent> orderItemTapEvent(OrderAction action, SelectedCategoryType tab,
                                                                 const OrderItemEntity& item, const OrderEntity& ticket,
                                                                 OrderFailedCallback onFailed);
// By the item's status: the revert of its void notice or of done, told where the tap came
// from; nothing otherwise.
[[nodiscard]] std::optional<OrderItemTapEvent> revertOrderItemTapEvent(SelectedCategoryType tab,
                                                                       StageTabFlag tappedFrom,
                                                                       const OrderItemEntity& item,
                                                                       const OrderEntity& ticket,
                                                                       OrderFailedCallback onFailed);
[[nodiscard]] BistroGroupTapEvent bistroGroupTapEvent(OrderBistroGroupAction action, SelectedCategoryType tab,
                                                      const OrderGroupEntity& group, OrderFailedCallback onFailed);
// By the status of the last ticket's bistro group.
[[nodiscard]] std::optional<BistroGroupTapEvent> revertBistroGroupTapEvent(SelectedCategoryType tab,
                                                                           const OrderGroupEntity& group,
                                                                           OrderFailedCallback onFailed);

void handleOrderTapped(OrderAction action, SelectedCategoryType tab, OrderBloc& bloc, const OrderEntity& ticket);
void handleRevertOrderTapped(SelectedCategoryType tab, OrderBloc& bloc, const OrderEntity& ticket);
void handleCurrentOrderItemTapped(OrderAction action, SelectedCategoryType tab, OrderBloc& bloc,
                                  const OrderItemEntity& item, const OrderEntity& ticket);
void handleRevertOrderItemTapped(SelectedCategoryType tab, OrderBloc& bloc, StageTabFlag tappedFrom,
                                 const OrderItemEntity& item, const OrderEntity& ticket);
void handleBistroGroupTapped(OrderBistroGroupAction action, SelectedCategoryType tab, OrderBloc& bloc,
                             const OrderGroupEntity& group);
void handleRevertBistroGroupTapped(SelectedCategoryType tab, OrderBloc& bloc, const OrderGroupEntity& group);

// The red failure snack bar, for two seconds.
void showFailedSnackbar(const QString& message);

// The outcome, or false with the no-response text once 20 seconds have passed on the
// scheduler first. showFailure shows that text (the red snack bar unless given).
QCoro::Task<bool> awaitActionResult(std::shared_ptr<PendingActionResult> result, SchedulerPtr scheduler,
                                    OrderFailedCallback showFailure = {});
// Completes the result unless it already has an outcome.
void completeAction(PendingActionResult& result, bool value);

}  // namespace OrderHelper

}  // namespace kds
