#pragma once

// What the pagination keeps from one run to the next, so that a run works out only what
// changed: each mode's last pages and how they were made, the cards' height estimates
// (CardEstimateCache) and the menu totals' counted lines (MenuTotalsCache). The pagination's
// state holder asks it for the pages of a run and the totals of the pages it shows, and derives
// its state from them.
//
// A run whose tickets differ from the mode's last ones at a few places, each changed ticket on
// the card its predecessor was on, regroups, estimates and lays out only the changed cards and
// the pages they are on; the other pages stay the very same lists. Any other run lays the mode
// out from scratch (every card from its estimate), and either way the pages are those a new
// cache would make of the same inputs.
//
// Not thread-safe; one per pagination, on its thread.

#include "core/enums/enums.h"
#include "core/time/scheduler.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/bloc/order_pagination_state.h"
#include "features/orders/presentation/helpers/card_estimate_cache.h"
#include "features/orders/presentation/helpers/menu_totals_cache.h"
#include "features/orders/presentation/helpers/order_column_packing.h"
#include "features/orders/presentation/helpers/order_pagination_inputs.h"

#include <QList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kds {

class OrderPagesCache {
public:
    // The board's cards from its tickets: a bistro group's tickets make one card, every other
    // ticket its own (OrderHelper::getGroupedOrders). Cards come in the order of their first
    // tickets, each with its tickets in list order; two tickets are on one card exactly when the
    // grouping of the two alone gives one card, and a card is the grouping of its tickets alone.
    // A rebuild in which a few tickets changed regroups only their cards on that promise.
    using GroupTickets = std::function<QList<OrderGroupEntity>(const QList<OrderEntity>& tickets)>;
    using EstimateCardHeight = CardEstimateCache::EstimateCardHeight;

    OrderPagesCache(GroupTickets groupTickets, EstimateCardHeight estimateCardHeight);

    // The clock the height estimate reads (CardEstimateCache::setClock).
    void setEstimateClock(ClockPtr clock) { m_estimates.setClock(std::move(clock)); }

    // The pages of the inputs' mode for these inputs. A run with any input but the tickets
    // changed since the mode's last one starts the mode afresh: every card is estimated again.
    [[nodiscard]] const QList<OrderPage>& pagesFor(const OrderPaginationInputs& inputs);

    // The menu totals of the shown pages, those of the last run of their mode.
    [[nodiscard]] QList<MenuItemTotal> menuTotals(const OrderPaginationState& shown);

private:
    // A mode's last pages and how they were made: its tickets, its cards in board order with
    // their heights and places, and the cards whose estimate reads the clock.
    struct ModeLayout {
        bool laidOut = false;
        QList<OrderEntity> tickets;
        QList<OrderGroupEntity> cards;
        // Each ticket's card and its place among the card's tickets; worked out when first
        // needed, empty until then or when some ticket is on the board twice.
        std::vector<qint32> cardOfTicket;
        std::vector<qint32> placeOnCard;
        bool ticketsPlaced = false;
        std::vector<double> heights;
        std::vector<CardPlace> places;
        std::vector<qsizetype> pageStarts;
        QList<OrderPage> pages;
        // The cards that ran against the clock or whose estimate was not kept; while now lies
        // in [heldFrom, heldUntil) and every estimate was kept, none of their heights can differ.
        std::vector<qsizetype> clockCards;
        std::vector<bool> onClock;
        bool everyEstimateKept = true;
        std::optional<DateTime> heldFrom;
        std::optional<DateTime> heldUntil;
        // New at every run that changes the cards; the menu totals know a layout by it.
        quint64 number = 0;
    };
    // A mode's last run: its inputs but the tickets, and its layout.
    struct ModeRun {
        OrderPaginationInputs others;
        ModeLayout layout;
    };

    // Lays the cards out from scratch, every card's height from its estimate.
    void layOut(const OrderPaginationInputs& inputs, QList<OrderGroupEntity> cards, ModeLayout& layout);
    // Reworks the mode's last layout for these inputs, when their tickets differ from its own only
    // in a few tickets that stay on their cards (and, in history, in their cards' places); false,
    // and the layout left as it was, otherwise.
    [[nodiscard]] bool relayOut(const OrderPaginationInputs& inputs, ModeLayout& layout);
    // A card of the last layout whose tickets changed, with its tickets as they are now and the
    // card they make.
    struct ChangedCard {
        qsizetype index;
        QList<OrderEntity> tickets;
        OrderGroupEntity card{};
    };
    // The layout's changed cards in board order, or none when the layout cannot be reworked.
    [[nodiscard]] std::optional<std::vector<ChangedCard>> changedCards(const OrderPaginationInputs& inputs,
                                                                       ModeLayout& layout) const;
    // Puts the changed cards in and estimates them and, once the clock's icons of some card may
    // have changed, every card that runs against the clock; whether any height changed.
    [[nodiscard]] bool estimateAgain(const OrderPaginationInputs& inputs, ModeLayout& layout,
                                     const std::vector<ChangedCard>& changed);
    // Makes again the pages of the changed cards and, with a height changed, those whose cards
    // or their columns moved; the others stay the very same lists.
    static void remakePages(const OrderPaginationInputs& inputs, ModeLayout& layout,
                            const std::vector<ChangedCard>& changed, bool heightsChanged);
    [[nodiscard]] static bool placeTickets(ModeLayout& layout);
    static void noteHold(ModeLayout& layout, qsizetype card, const CardEstimateCache::EstimateHold& hold);

    GroupTickets m_groupTickets;
    CardEstimateCache m_estimates;
    MenuTotalsCache m_totals;
    std::map<SelectedCategoryType, ModeRun> m_modes;
    // The last layout's number.
    quint64 m_layoutCount = 0;
};

}  // namespace kds
