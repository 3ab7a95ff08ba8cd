#pragma once

// The events through which the dashboard, the top bar, the login page, the action rows and
// OrderBloc itself ask the board for work.
//
// OrderEvent is the base of every board event; OrderActionEvent the base of every event
// that stands for a cook's or the socket's action on the board. OrderBloc runs a handler
// for OrderActionEvent besides each action's own handler, which clears the selection for
// every action but pushed tickets.
//
// The forty stage marks and reverts (cook, ready, done, hold, void notice, on a ticket, an
// item, several items or a bistro group) are four templates over StageAction; each of the
// forty names below is its own type, with the fields its target and action take.

#include "core/enums/enums.h"
#include "core/state/bloc.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_item_pair.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/domain/entities/printer_group_entity.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace kds {

// Shows the message of a failed action (every caller passes the red failure snack bar).
using OrderFailedCallback = std::function<void(const QString& message)>;
using OrderSucceededCallback = std::function<void()>;

struct OrderEvent {
    using EventBases = kds::EventBases<OrderEvent>;

    virtual ~OrderEvent() = default;
    bool operator==(const OrderEvent&) const = default;
};

struct OrderActionEvent : OrderEvent {
    using EventBases = kds::EventBases<OrderActionEvent, OrderEvent>;
};

// ---- Fetch, session and mode ----------------------------------------------------------

// Fetch the board, made by one of the three makers below.
struct OrderInitialFetchEvent final : OrderEvent {
    // Shows loading while it runs and comes back in the current orders with every printer
    // group and category: the first fetch, and the refresh a person asks for.
    [[nodiscard]] static OrderInitialFetchEvent loadingFetch() { return {false, false}; }
    // Keeps the shown board, and its mode, while it runs.
    [[nodiscard]] static OrderInitialFetchEvent silentRefetch() { return {true, false}; }
    // The 480-second refetch: silent, and emits nothing when nothing changed.
    [[nodiscard]] static OrderInitialFetchEvent periodicRefetch() { return {true, true}; }

    bool silent;
    bool periodic;

    bool operator==(const OrderInitialFetchEvent&) const = default;

private:
    OrderInitialFetchEvent(bool silent, bool periodic) : silent(silent), periodic(periodic) {}
};

// The mode header chose a mode.
struct OrderOnChangedCategoryTypeEvent final : OrderActionEvent {
    OrderOnChangedCategoryTypeEvent(SelectedCategoryType categoryType, SelectedCategoryType previousCategoryType,
                                    std::optional<PrinterGroupEntity> selectedPrinterGroup,
                                    std::optional<CategoryKdsEntity> selectedCategoryKds)
        : categoryType(categoryType),
          previousCategoryType(previousCategoryType),
          selectedPrinterGroup(std::move(selectedPrinterGroup)),
          selectedCategoryKds(std::move(selectedCategoryKds)) {}

    SelectedCategoryType categoryType;
    // The mode of the board shown when the choice was made.
    SelectedCategoryType previousCategoryType;
    std::optional<PrinterGroupEntity> selectedPrinterGroup;
    std::optional<CategoryKdsEntity> selectedCategoryKds;

    bool operator==(const OrderOnChangedCategoryTypeEvent&) const = default;
};

// Show a saved board (an offline sign-in). A list the saved board lacks comes empty.
struct OrderRestoreBoardEvent final : OrderEvent {
    OrderRestoreBoardEvent(QList<OrderEntity> current, QList<OrderEntity> hold, QList<OrderEntity> recent)
        : current(std::move(current)), hold(std::move(hold)), recent(std::move(recent)) {}

    QList<OrderEntity> current;
    QList<OrderEntity> hold;
    QList<OrderEntity> recent;

    bool operator==(const OrderRestoreBoardEvent&) const = default;
};

struct OrderConnectionLostEvent final : OrderEvent {
    bool operator==(const OrderConnectionLostEvent&) const = default;
};

// Nobody is signed in any more.
struct OrderSessionEndedEvent final : OrderEvent {
    bool operator==(const OrderSessionEndedEvent&) const = default;
};

// The tickets of one socket message, in message order.
struct OrderReceiveTicketsSocketEvent final : OrderActionEvent {
    OrderReceiveTicketsSocketEvent(QList<OrderEntity> tickets, std::function<void()> onNewTickets)
        : tickets(std::move(tickets)), onNewTickets(std::move(onNewTickets)) {}

    QList<OrderEntity> tickets;
    // Called once when the batch brings the new-ticket tone.
    std::function<void()> onNewTickets;
};

// ---- Stage marks and reverts ----------------------------------------------------------

enum class StageAction {
    markCook,
    markReady,
    markDone,
    markHold,
    markVoidNoticed,
    revertMarkCook,
    revertMarkReady,
    revertMarkDone,
    revertMarkHold,
    revertMarkVoidNoticed,
};

inline constexpr int kStageActionCount = 10;

// The tab flag a revert carries: reverting a hold says whether it came from the hold tab,
// reverting done or void notice whether it came from the history tab. A revert's event is
// told where its tap came from by one of these (none: from elsewhere), and keeps it only
// when it is its own flag.
enum class StageTabFlag { none, fromHoldTab, fromRecentTab };

// The flag of a tap made in the board's mode: the hold tab's, the history tab's, or none.
[[nodiscard]] constexpr StageTabFlag stageTabFlagOfMode(SelectedCategoryType mode) {
    switch (mode) {
    case SelectedCategoryType::hold:
        return StageTabFlag::fromHoldTab;
    case SelectedCategoryType::recentOrders:
        return StageTabFlag::fromRecentTab;
    default:
        return StageTabFlag::none;
    }
}

[[nodiscard]] constexpr StageTabFlag stageTabFlagOf(StageAction action) {
    switch (action) {
    case StageAction::revertMarkHold:
        return StageTabFlag::fromHoldTab;
    case StageAction::revertMarkDone:
    case StageAction::revertMarkVoidNoticed:
        return StageTabFlag::fromRecentTab;
    default:
        return StageTabFlag::none;
    }
}

// Cook and ready, marked or reverted: their item events name the mode before the ticket,
// their bistro group events carry no mode.
[[nodiscard]] constexpr bool isCookOrReadyStage(StageAction action) {
    return action == StageAction::markCook || action == StageAction::markReady || action == StageAction::revertMarkCook
           || action == StageAction::revertMarkReady;
}

// What the stage events share: the action and where the tap came from.
template <StageAction A>
struct OrderStageEventBase : OrderActionEvent {
    static constexpr StageAction action = A;
    static constexpr StageTabFlag tabFlag = stageTabFlagOf(A);

    // Only for the reverts of hold (isFromHoldTab) and of done and void notice
    // (isFromRecentTab); false for every other action.
    bool isFromHoldTab = false;
    bool isFromRecentTab = false;
    OrderFailedCallback onFailed;

protected:
    void setTabFlag(StageTabFlag tappedFrom) {
        isFromHoldTab = tabFlag == StageTabFlag::fromHoldTab && tappedFrom == tabFlag;
        isFromRecentTab = tabFlag == StageTabFlag::fromRecentTab && tappedFrom == tabFlag;
    }
};

// One ticket.
template <StageAction A>
struct OrderStageOrderEvent final : OrderStageEventBase<A> {
    OrderStageOrderEvent(OrderEntity order, SelectedCategoryType categoryType,
                         OrderFailedCallback onFailed) requires(stageTabFlagOf(A) == StageTabFlag::none)
        : order(std::move(order)), categoryType(categoryType) {
        this->onFailed = std::move(onFailed);
    }
    OrderStageOrderEvent(OrderEntity order, StageTabFlag tappedFrom, SelectedCategoryType categoryType,
                         OrderFailedCallback onFailed) requires(stageTabFlagOf(A) != StageTabFlag::none)
        : order(std::move(order)), categoryType(categoryType) {
        this->setTabFlag(tappedFrom);
        this->onFailed = std::move(onFailed);
    }

    OrderEntity order;
    SelectedCategoryType categoryType;
};

// One item line of a ticket.
template <StageAction A>
struct OrderStageOrderItemEvent final : OrderStageEventBase<A> {
    OrderStageOrderItemEvent(OrderItemEntity item, SelectedCategoryType categoryType, OrderEntity order,
                             OrderFailedCallback onFailed) requires(isCookOrReadyStage(A))
        : item(std::move(item)), order(std::move(order)), categoryType(categoryType) {
        this->onFailed = std::move(onFailed);
    }
    OrderStageOrderItemEvent(OrderItemEntity item, OrderEntity order, SelectedCategoryType categoryType,
                             OrderFailedCallback onFailed) requires(!isCookOrReadyStage(A)
                                                                    && stageTabFlagOf(A) == StageTabFlag::none)
        : item(std::move(item)), order(std::move(order)), categoryType(categoryType) {
        this->onFailed = std::move(onFailed);
    }
    OrderStageOrderItemEvent(OrderItemEntity item, OrderEntity order, StageTabFlag tappedFrom,
                             SelectedCategoryType categoryType,
                             OrderFailedCallback onFailed) requires(stageTabFlagOf(A) != StageTabFlag::none)
        : item(std::move(item)), order(std::move(order)), categoryType(categoryType) {
        this->setTabFlag(tappedFrom);
        this->onFailed = std::move(onFailed);
    }

    OrderItemEntity item;
    OrderEntity order;
    SelectedCategoryType categoryType;
};

// Several item lines, each with its ticket.
template <StageAction A>
struct OrderStageOrderItemsEvent final : OrderStageEventBase<A> {
    OrderStageOrderItemsEvent(QList<OrderItemPair> items, SelectedCategoryType categoryType,
                              OrderFailedCallback onFailed)
        : items(std::move(items)), categoryType(categoryType) {
        this->onFailed = std::move(onFailed);
    }

    QList<OrderItemPair> items;
    SelectedCategoryType categoryType;
};

// A bistro group's card.
template <StageAction A>
struct OrderStageBistroGroupEvent final : OrderStageEventBase<A> {
    OrderStageBistroGroupEvent(OrderGroupEntity orderGroup,
                               OrderFailedCallback onFailed) requires(isCookOrReadyStage(A))
        : orderGroup(std::move(orderGroup)) {
        this->onFailed = std::move(onFailed);
    }
    OrderStageBistroGroupEvent(OrderGroupEntity orderGroup, SelectedCategoryType categoryType,
                               OrderFailedCallback onFailed) requires(!isCookOrReadyStage(A))
        : orderGroup(std::move(orderGroup)), categoryType(categoryType) {
        this->onFailed = std::move(onFailed);
    }

    OrderGroupEntity orderGroup;
    // None for cook and ready: those taps carry no mode.
    std::optional<SelectedCategoryType> categoryType;
};

using OrderMarkCookOrderEvent = OrderStageOrderEvent<StageAction::markCook>;
using OrderMarkReadyOrderEvent = OrderStageOrderEvent<StageAction::markReady>;
using OrderMarkDoneOrderEvent = OrderStageOrderEvent<StageAction::markDone>;
using OrderMarkHoldOrderEvent = OrderStageOrderEvent<StageAction::markHold>;
using OrderMarkVoidNoticedOrderEvent = OrderStageOrderEvent<StageAction::markVoidNoticed>;
using OrderRevertMarkCookOrderEvent = OrderStageOrderEvent<StageAction::revertMarkCook>;
using OrderRevertMarkReadyOrderEvent = OrderStageOrderEvent<StageAction::revertMarkReady>;
using OrderRevertMarkDoneOrderEvent = OrderStageOrderEvent<StageAction::revertMarkDone>;
using OrderRevertMarkHoldOrderEvent = OrderStageOrderEvent<StageAction::revertMarkHold>;
using OrderRevertMarkVoidNoticedOrderEvent = OrderStageOrderEvent<StageAction::revertMarkVoidNoticed>;

using OrderMarkCookOrderItemEvent = OrderStageOrderItemEvent<StageAction::markCook>;
using OrderMarkReadyOrderItemEvent = OrderStageOrderItemEvent<StageAction::markReady>;
using OrderMarkDoneOrderItemEvent = OrderStageOrderItemEvent<StageAction::markDone>;
using OrderMarkHoldOrderItemEvent = OrderStageOrderItemEvent<StageAction::markHold>;
using OrderMarkVoidNoticedOrderItemEvent = OrderStageOrderItemEvent<StageAction::markVoidNoticed>;
using OrderRevertMarkCookOrderItemEvent = OrderStageOrderItemEvent<StageAction::revertMarkCook>;
using OrderRevertMarkReadyOrderItemEvent = OrderStageOrderItemEvent<StageAction::revertMarkReady>;
using OrderRevertMarkDoneOrderItemEvent = OrderStageOrderItemEvent<StageAction::revertMarkDone>;
using OrderRevertMarkHoldOrderItemEvent = OrderStageOrderItemEvent<StageAction::revertMarkHold>;
using OrderRevertMarkVoidNoticedOrderItemEvent = OrderStageOrderItemEvent<StageAction::revertMarkVoidNoticed>;

using OrderMarkCookOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::markCook>;
using OrderMarkReadyOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::markReady>;
using OrderMarkDoneOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::markDone>;
using OrderMarkHoldOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::markHold>;
using OrderMarkVoidNoticedOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::markVoidNoticed>;
using OrderRevertMarkCookOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::revertMarkCook>;
using OrderRevertMarkReadyOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::revertMarkReady>;
using OrderRevertMarkDoneOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::revertMarkDone>;
using OrderRevertMarkHoldOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::revertMarkHold>;
using OrderRevertMarkVoidNoticedOrderItemsEvent = OrderStageOrderItemsEvent<StageAction::revertMarkVoidNoticed>;

using OrderMarkCookBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::markCook>;
using OrderMarkReadyBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::markReady>;
using OrderMarkDoneBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::markDone>;
using OrderMarkHoldBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::markHold>;
using OrderMarkVoidNoticedBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::markVoidNoticed>;
using OrderRevertMarkCookBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::revertMarkCook>;
using OrderRevertMarkReadyBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::revertMarkReady>;
using OrderRevertMarkDoneBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::revertMarkDone>;
using OrderRevertMarkHoldBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::revertMarkHold>;
using OrderRevertMarkVoidNoticedBistroGroupEvent = OrderStageBistroGroupEvent<StageAction::revertMarkVoidNoticed>;

// ---- Pick-up, notes and tables ---------------------------------------------------------

struct OrderMarkPickUpStageEvent final : OrderActionEvent {
    OrderMarkPickUpStageEvent(OrderEntity order, PickUpStage stage, SelectedCategoryType categoryType,
                              OrderFailedCallback onFailed)
        : order(std::move(order)), stage(stage), categoryType(categoryType), onFailed(std::move(onFailed)) {}

    OrderEntity order;
    PickUpStage stage;
    SelectedCategoryType categoryType;
    OrderFailedCallback onFailed;
};

// A new note text for an item line.
struct OrderItemTextPair {
    OrderItemEntity item;
    QString text;

    bool operator==(const OrderItemTextPair&) const = default;
};

struct OrderEditTextEvent final : OrderActionEvent {
    OrderEditTextEvent(OrderEntity order, QString text, SelectedCategoryType categoryType)
        : order(std::move(order)), text(std::move(text)), categoryType(categoryType) {}

    OrderEntity order;
    QString text;
    SelectedCategoryType categoryType;
};

struct OrderUndoTextEvent final : OrderActionEvent {
    OrderUndoTextEvent(OrderEntity order, SelectedCategoryType categoryType)
        : order(std::move(order)), categoryType(categoryType) {}

    OrderEntity order;
    SelectedCategoryType categoryType;
};

struct OrderItemUndoTextEvent final : OrderActionEvent {
    OrderItemUndoTextEvent(OrderItemEntity item, OrderEntity order, SelectedCategoryType categoryType)
        : item(std::move(item)), order(std::move(order)), categoryType(categoryType) {}

    OrderItemEntity item;
    OrderEntity order;
    SelectedCategoryType categoryType;
};

struct OrderItemsEditTextEvent final : OrderActionEvent {
    OrderItemsEditTextEvent(QList<OrderItemTextPair> items, SelectedCategoryType categoryType,
                            OrderFailedCallback onFailed)
        : items(std::move(items)), categoryType(categoryType), onFailed(std::move(onFailed)) {}

    QList<OrderItemTextPair> items;
    SelectedCategoryType categoryType;
    OrderFailedCallback onFailed;
};

struct OrderItemsUndoTextEvent final : OrderActionEvent {
    OrderItemsUndoTextEvent(QList<OrderItemPair> items, SelectedCategoryType categoryType, OrderFailedCallback onFailed)
        : items(std::move(items)), categoryType(categoryType), onFailed(std::move(onFailed)) {}

    QList<OrderItemPair> items;
    SelectedCategoryType categoryType;
    OrderFailedCallback onFailed;
};

struct OrderChangeTableEvent final : OrderActionEvent {
    OrderChangeTableEvent(OrderEntity order, std::optional<qint64> fkTable, std::optional<qint64> fkArea,
                          SelectedCategoryType categoryType, OrderFailedCallback onFailed,
                          OrderSucceededCallback onSuccess)
        : order(std::move(order)),
          fkTable(fkTable),
          fkArea(fkArea),
          categoryType(categoryType),
          onFailed(std::move(onFailed)),
          onSuccess(std::move(onSuccess)) {}

    OrderEntity order;
    std::optional<qint64> fkTable;
    std::optional<qint64> fkArea;
    SelectedCategoryType categoryType;
    OrderFailedCallback onFailed;
    OrderSucceededCallback onSuccess;
};

struct OrderChangeTableStickEvent final : OrderActionEvent {
    OrderChangeTableStickEvent(OrderEntity order, std::optional<qint64> fkArea, std::optional<QString> tableName,
                               SelectedCategoryType categoryType, OrderFailedCallback onFailed,
                               OrderSucceededCallback onSuccess)
        : order(std::move(order)),
          fkArea(fkArea),
          tableName(std::move(tableName)),
          categoryType(categoryType),
          onFailed(std::move(onFailed)),
          onSuccess(std::move(onSuccess)) {}

    OrderEntity order;
    std::optional<qint64> fkArea;
    std::optional<QString> tableName;
    SelectedCategoryType categoryType;
    OrderFailedCallback onFailed;
    OrderSucceededCallback onSuccess;
};

struct OrderChangeTableBistroGroupEvent final : OrderActionEvent {
    OrderChangeTableBistroGroupEvent(OrderGroupEntity orderGroup, std::optional<qint64> fkTable,
                                     std::optional<qint64> fkArea, SelectedCategoryType categoryType,
                                     OrderFailedCallback onFailed, OrderSucceededCallback onSuccess)
        : orderGroup(std::move(orderGroup)),
          fkTable(fkTable),
          fkArea(fkArea),
          categoryType(categoryType),
          onFailed(std::move(onFailed)),
          onSuccess(std::move(onSuccess)) {}

    OrderGroupEntity orderGroup;
    std::optional<qint64> fkTable;
    std::optional<qint64> fkArea;
    SelectedCategoryType categoryType;
    OrderFailedCallback onFailed;
    OrderSucceededCallback onSuccess;
};

struct OrderChangeTableStickBistroGroupEvent final : OrderActionEvent {
    OrderChangeTableStickBistroGroupEvent(OrderGroupEntity orderGroup, std::optional<qint64> fkArea,
                                          std::optional<QString> tableName, SelectedCategoryType categoryType,
                                          OrderFailedCallback onFailed, OrderSucceededCallback onSuccess)
        : orderGroup(std::move(orderGroup)),
          fkArea(fkArea),
          tableName(std::move(tableName)),
          categoryType(categoryType),
          onFailed(std::move(onFailed)),
          onSuccess(std::move(onSuccess)) {}

    OrderGroupEntity orderGroup;
    std::optional<qint64> fkArea;
    std::optional<QString> tableName;
    SelectedCategoryType categoryType;
    OrderFailedCallback onFailed;
    OrderSucceededCallback onSuccess;
};

}  // namespace kds
