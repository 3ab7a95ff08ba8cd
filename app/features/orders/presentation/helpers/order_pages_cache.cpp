/*
 * Turns a mode's tickets into pages of cards and keeps the result, so that the next call can redo
 * just what changed. pagesFor first tries relayOut, which finds the changed cards, carries the
 * menu totals over, estimates heights again and remakes the affected pages; where that is not
 * possible it groups all tickets and calls layOut. Both paths work on the mode's stored
 * ModeLayout, whose heights, places and clock flags are indexed by card. The layout number,
 * renewed whenever cards change, ties menuTotals to the cards it counts.
 */
#include "features/orders/presentation/helpers/order_pages_cache.h"

#include "features/orders/presentation/helpers/card_cache_key.h"
#include "features/orders/presentation/helpers/order_item_order.h"

#include <QHash>

#include <algorithm>

namespace kds {

OrderPagesCache::OrderPagesCache(GroupTickets groupTickets, EstimateCardHeight estimateCardHeight)
    : m_groupTickets(std::move(groupTickets)), m_estimates(std::move(estimateCardHeight)) {}

// The returned reference points into the mode's stored layout, so a later call for the same mode
// can change what it shows.
const QList<OrderPage>& OrderPagesCache::pagesFor(const OrderPaginationInputs& inputs) {
    OrderPaginationInputs others = inputs;
    others.tickets.clear();
    ModeRun& run = m_modes[inputs.mode];
    m_estimates.beginRun();
    // Tickets were cleared from others, so a change of tickets alone is left to relayOut. A
    // difference found here empties the layout, which makes changedCards refuse it and leads to a
    // full layout.
    if (!run.others.sameLayoutAs(others)) {
        m_estimates.forget(inputs.mode);
        run.others = std::move(others);
        run.layout = ModeLayout{};
    }
    if (!relayOut(inputs, run.layout)) {
        QList<OrderGroupEntity> cards = m_groupTickets ? m_groupTickets(inputs.tickets) : QList<OrderGroupEntity>();
        if (inputs.mode == SelectedCategoryType::recentOrders)
            cards = OrderHelper::sortHistoryGroupsNewestFirst(cards);
        layOut(inputs, std::move(cards), run.layout);
        // A full layout asks for the estimate of every card; relayOut may ask for just some of
        // them, so it could not tell which are unused.
        m_estimates.dropUnused(inputs.mode);
    }
    return run.layout.pages;
}

QList<MenuItemTotal> OrderPagesCache::menuTotals(const OrderPaginationState& shown) {
    quint64 layout = 0;
    if (shown.activeCategoryType) {
        const auto found = m_modes.find(*shown.activeCategoryType);
        if (found != m_modes.end())
            layout = found->second.layout.number;
    }
    return m_totals.totals(shown, layout);
}

// Narrows the time during which all the layout's heights hold: the latest start and the earliest
// end win. Holds of 10:00 to 10:10 and 10:04 to 10:20 leave 10:04 to 10:10. A card whose estimate
// was not kept joins the clock cards too, so that it is estimated again next time.
void OrderPagesCache::noteHold(ModeLayout& layout, qsizetype card, const CardEstimateCache::EstimateHold& hold) {
    if (!hold.kept)
        layout.everyEstimateKept = false;
    if (!hold.timed && hold.kept)
        return;
    if (!layout.onClock[std::size_t(card)]) {
        layout.onClock[std::size_t(card)] = true;
        layout.clockCards.push_back(card);
    }
    if (hold.from && (!layout.heldFrom || *layout.heldFrom < *hold.from))
        layout.heldFrom = hold.from;
    if (hold.until && (!layout.heldUntil || *hold.until < *layout.heldUntil))
        layout.heldUntil = hold.until;
}

void OrderPagesCache::layOut(const OrderPaginationInputs& inputs, QList<OrderGroupEntity> cards, ModeLayout& layout) {
    layout = ModeLayout{};
    layout.laidOut = true;
    layout.number = ++m_layoutCount;
    layout.tickets = inputs.tickets;
    layout.heights.reserve(std::size_t(cards.size()));
    layout.onClock.assign(std::size_t(cards.size()), false);
    // A mode's first run estimates every card, mostly waiting on memory: the cards ahead are asked for early.
    const CardReadAhead readAhead = m_estimates.holdsNone(inputs.mode)
                                        ? CardReadAhead{.tickets = &TicketHeightEstimator::readAheadTickets,
                                                        .lines = &TicketHeightEstimator::readAheadLines}
                                        : CardReadAhead{};
    for (qsizetype i = 0; i < cards.size(); ++i) {
        readAhead.before(cards, i);
        CardEstimateCache::EstimateHold hold;
        layout.heights.push_back(m_estimates.estimate(inputs, cards[i], &hold));
        noteHold(layout, i, hold);
    }
    layout.places = placeIntoColumns(layout.heights, inputs.columns, inputs.maxHeight * inputs.heightRatio);
    // The starts hold one entry more than there are pages: with 0, 5, 9 the first page takes cards
    // 0 to 4 and the second 5 to 8.
    layout.pageStarts = pageStarts(layout.places);
    layout.pages.reserve(qsizetype(layout.pageStarts.size()) - 1);
    for (std::size_t p = 0; p + 1 < layout.pageStarts.size(); ++p)
        layout.pages.append(
            pageOfPlaces(cards, layout.places, layout.pageStarts[p], layout.pageStarts[p + 1], inputs.columns));
    layout.cards = std::move(cards);
}

// Finds, for each position in the ticket list, the card and the place on it. The search runs at
// most once per layout, when a changed ticket first needs it; a failure is remembered by
// cardOfTicket staying empty on a board that has tickets.
bool OrderPagesCache::placeTickets(ModeLayout& layout) {
    if (layout.ticketsPlaced)
        return !layout.cardOfTicket.empty() || layout.tickets.isEmpty();
    layout.ticketsPlaced = true;
    QHash<const void*, std::pair<qint32, qint32>> placeOfFields;
    placeOfFields.reserve(layout.tickets.size());
    for (qsizetype c = 0; c < layout.cards.size(); ++c) {
        const QList<OrderEntity>& members = layout.cards[c].orders;
        for (qsizetype k = 0; k < members.size(); ++k) {
            // A ticket on the board twice could be either: the layout is then not reworked.
            const qsizetype before = placeOfFields.size();
            placeOfFields.emplace(members[k].fieldsAddress(), qint32(c), qint32(k));
            if (placeOfFields.size() == before)
                return false;
        }
    }
    if (placeOfFields.size() != layout.tickets.size())
        return false;
    std::vector<qint32> cardOfTicket;
    std::vector<qint32> placeOnCard;
    cardOfTicket.reserve(std::size_t(layout.tickets.size()));
    placeOnCard.reserve(std::size_t(layout.tickets.size()));
    for (const OrderEntity& ticket : layout.tickets) {
        const auto found = placeOfFields.constFind(ticket.fieldsAddress());
        if (found == placeOfFields.constEnd())
            return false;
        cardOfTicket.push_back(found->first);
        placeOnCard.push_back(found->second);
    }
    layout.cardOfTicket = std::move(cardOfTicket);
    layout.placeOnCard = std::move(placeOnCard);
    return true;
}

bool OrderPagesCache::relayOut(const OrderPaginationInputs& inputs, ModeLayout& layout) {
    std::optional<std::vector<ChangedCard>> changed = changedCards(inputs, layout);
    if (!changed)
        return false;
    if (!changed->empty()) {
        // The changes point at the old cards inside the layout, so the totals must be carried
        // before estimateAgain overwrites those cards.
        std::vector<MenuTotalsCache::CardChange> changes;
        changes.reserve(changed->size());
        for (const ChangedCard& entry : *changed)
            changes.push_back({&layout.cards[entry.index], &entry.card});
        const quint64 number = ++m_layoutCount;
        m_totals.carry(inputs.mode, inputs.selectedCategoryKds, layout.number, number, changes);
        layout.number = number;
    }
    const bool heightsChanged = estimateAgain(inputs, layout, *changed);
    // Taken over even when no ticket differs, so that the next call with the same list ends at the
    // pointer comparison in changedCards.
    layout.tickets = inputs.tickets;
    if (!changed->empty() || heightsChanged)
        remakePages(inputs, layout, *changed, heightsChanged);
    return true;
}

// No value means the layout has to be made from scratch; an empty list means that no card changed.
std::optional<std::vector<OrderPagesCache::ChangedCard>> OrderPagesCache::changedCards(
    const OrderPaginationInputs& inputs, ModeLayout& layout) const {
    const qsizetype n = inputs.tickets.size();
    if (!layout.laidOut || !m_groupTickets || layout.tickets.size() != n)
        return std::nullopt;
    // The tickets that are not the very ones of the last layout; past a quarter of the board a
    // layout from scratch costs about as much.
    std::vector<qsizetype> changedTickets;
    // Lists that share one buffer hold the same tickets and need no walk. Otherwise the limit is 8
    // for 20 tickets and 25 for 100, and one changed ticket more gives up.
    if (inputs.tickets.constData() != layout.tickets.constData()) {
        const std::size_t limit = std::size_t(std::max<qsizetype>(8, n / 4));
        for (qsizetype i = 0; i < n; ++i) {
            if (inputs.tickets[i].sharesFieldsWith(layout.tickets[i]))
                continue;
            changedTickets.push_back(i);
            if (changedTickets.size() > limit)
                return std::nullopt;
        }
    }
    if (!changedTickets.empty() && !placeTickets(layout))
        return std::nullopt;

    std::vector<ChangedCard> changed;
    for (const qsizetype i : changedTickets) {
        // The old and new versions are grouped together as a test: two cards would mean that the
        // change may move the ticket to another card.
        if (m_groupTickets({layout.tickets[i], inputs.tickets[i]}).size() != 1)
            return std::nullopt;
        const qsizetype card = layout.cardOfTicket[std::size_t(i)];
        auto entry = std::ranges::find(changed, card, &ChangedCard::index);
        if (entry == changed.end()) {
            changed.push_back({card, layout.cards[card].orders});
            entry = changed.end() - 1;
        }
        entry->tickets[layout.placeOnCard[std::size_t(i)]] = inputs.tickets[i];
    }
    for (ChangedCard& entry : changed) {
        QList<OrderGroupEntity> regrouped = m_groupTickets(entry.tickets);
        if (regrouped.size() != 1)
            return std::nullopt;
        entry.card = std::move(regrouped.first());
        // In the history mode a card with a new finish time may belong elsewhere in the order, and
        // reworking keeps cards at their index.
        if (inputs.mode == SelectedCategoryType::recentOrders
            && !OrderHelper::sameHistoryPlace(layout.cards[entry.index], entry.card))
            return std::nullopt;
    }
    // estimateAgain walks this list in step with ascending card indices, while the entries were
    // found in ticket order.
    std::ranges::sort(changed, {}, &ChangedCard::index);
    return changed;
}

bool OrderPagesCache::estimateAgain(const OrderPaginationInputs& inputs, ModeLayout& layout,
                                    const std::vector<ChangedCard>& changed) {
    // The cards to estimate: the changed ones and, once the clock's icons of some card may have
    // changed, every card that runs against the clock, in board order as a first layout has them.
    const bool clockMoved = [&] {
        if (!layout.everyEstimateKept)
            return true;
        if (layout.clockCards.empty())
            return false;
        if (!m_estimates.clock())
            return true;
        const DateTime now = m_estimates.clock()->now();
        // The estimates hold from heldFrom up to but not including heldUntil: at exactly 10:10 a
        // hold until 10:10 is over.
        return !layout.heldFrom || now < *layout.heldFrom || (layout.heldUntil && !(now < *layout.heldUntil));
    }();
    std::vector<qsizetype> estimated;
    estimated.reserve(changed.size() + (clockMoved ? layout.clockCards.size() : 0));
    for (const ChangedCard& entry : changed)
        estimated.push_back(entry.index);
    if (clockMoved) {
        estimated.insert(estimated.end(), layout.clockCards.begin(), layout.clockCards.end());
        std::ranges::sort(estimated);
        const auto repeated = std::ranges::unique(estimated);
        estimated.erase(repeated.begin(), repeated.end());
        // noteHold can narrow the window but not widen it, so the old record is emptied before the
        // new estimates fill it again.
        for (const qsizetype card : layout.clockCards)
            layout.onClock[std::size_t(card)] = false;
        layout.clockCards.clear();
        layout.everyEstimateKept = true;
        layout.heldFrom.reset();
        layout.heldUntil.reset();
    }
    bool heightsChanged = false;
    auto next = changed.begin();
    for (const qsizetype card : estimated) {
        const bool replaced = next != changed.end() && next->index == card;
        if (replaced) {
            // The old card's estimate goes with it, unless another card's is kept under its key.
            m_estimates.forgetReplaced(inputs.mode, layout.cards[card], next->card);
            layout.cards[card] = next->card;
            ++next;
        }
        CardEstimateCache::EstimateHold hold;
        const double height = m_estimates.estimate(inputs, layout.cards[card], &hold);
        heightsChanged = heightsChanged || height != layout.heights[std::size_t(card)];
        layout.heights[std::size_t(card)] = height;
        noteHold(layout, card, hold);
    }
    return heightsChanged;
}

void OrderPagesCache::remakePages(const OrderPaginationInputs& inputs, ModeLayout& layout,
                                  const std::vector<ChangedCard>& changed, bool heightsChanged) {
    // The pages to make again: those of changed cards and, with a height changed, every page
    // whose cards or their columns moved.
    std::vector<bool> remade;
    if (heightsChanged) {
        const std::vector<CardPlace> places =
            placeIntoColumns(layout.heights, inputs.columns, inputs.maxHeight * inputs.heightRatio);
        std::vector<qsizetype> starts = pageStarts(places);
        const std::size_t pageCount = starts.size() - 1;
        remade.assign(pageCount, false);
        for (std::size_t p = 0; p < pageCount; ++p) {
            // The count is tested first because a new page may have no old counterpart. With old
            // starts 0, 5, 9 and new starts 0, 5, 8, 9, the first page is kept if its places are
            // equal, the second ends elsewhere and the third is new, so both are remade.
            remade[p] = p + 1 >= layout.pageStarts.size() || starts[p] != layout.pageStarts[p]
                        || starts[p + 1] != layout.pageStarts[p + 1]
                        || !std::equal(places.begin() + starts[p], places.begin() + starts[p + 1],
                                       layout.places.begin() + starts[p]);
        }
        layout.places = places;
        layout.pageStarts = std::move(starts);
        // Surplus pages are cut off; added ones start empty and are marked as remade above, so the
        // last loop fills them.
        layout.pages.resize(qsizetype(pageCount));
    } else {
        remade.assign(layout.pageStarts.size() - 1, false);
    }
    // A changed card needs its page made again even at the same height. The page is looked up in
    // the new places, so this follows their update.
    for (const ChangedCard& entry : changed)
        remade[std::size_t(layout.places[std::size_t(entry.index)].page)] = true;
    for (std::size_t p = 0; p < remade.size(); ++p) {
        if (remade[p])
            layout.pages[qsizetype(p)] = pageOfPlaces(layout.cards, layout.places, layout.pageStarts[p],
                                                      layout.pageStarts[p + 1], inputs.columns);
    }
}

}  // namespace kds
