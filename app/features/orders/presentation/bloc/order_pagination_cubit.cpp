#include "features/orders/presentation/bloc/order_pagination_cubit.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/helpers/order_item_order.h"

#include <QVariantMap>

#include <algorithm>

namespace kds {

namespace {

// A preparing line with a cook time shows the close-to-serve or overtime icon by the clock.
bool linesRunAgainstTime(const QList<OrderItemEntity>& items) {
    return std::ranges::any_of(items, [](const OrderItemEntity& item) {
        if (item.estimatedCookTime && item.status == OrderItemStatus::preparing)
            return true;
        return item.package && std::ranges::any_of(item.package->courses, [](const OrderItemCourseEntity& course) {
                   return linesRunAgainstTime(course.items);
               });
    });
}

bool cardRunsAgainstTime(const OrderGroupEntity& card) {
    return std::ranges::any_of(card.orders, [](const OrderEntity& ticket) { return linesRunAgainstTime(ticket->orderItems); });
}

// The icons the clock gives each line of the card at now, as the estimate reads them, and (when
// asked) until when they hold: none for ever after.
void addIcons(const QList<OrderItemEntity>& items, const DateTime& now, std::vector<quint8>& icons,
              std::optional<DateTime>* holdUntil) {
    for (const OrderItemEntity& item : items) {
        // Only a preparing line with a cook time ever shows either.
        const bool timed = item.estimatedCookTime && item.status == OrderItemStatus::preparing;
        icons.push_back(timed ? quint8(int(OrderItemExtension::isCloseToServe(item, now))
                                       | int(OrderItemExtension::isOvertime(item, now)) << 1)
                              : quint8(0));
        if (timed && holdUntil) {
            const std::optional<DateTime> line = OrderItemExtension::timingIconsHoldUntil(item, now);
            if (line && (!*holdUntil || *line < **holdUntil))
                *holdUntil = line;
        }
        if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses)
                addIcons(course.items, now, icons, holdUntil);
        }
    }
}

std::vector<quint8> iconsOf(const OrderGroupEntity& card, const DateTime& now,
                            std::optional<DateTime>* holdUntil = nullptr) {
    std::vector<quint8> icons;
    for (const OrderEntity& ticket : card.orders)
        addIcons(ticket->orderItems, now, icons, holdUntil);
    return icons;
}

// The same card: the same group and the very same (shared) tickets in the same order.
bool sameCard(const OrderGroupEntity& a, const OrderGroupEntity& b) {
    if (a.bistroGroupId != b.bistroGroupId || a.kind != b.kind || a.orders.size() != b.orders.size())
        return false;
    for (qsizetype i = 0; i < a.orders.size(); ++i) {
        if (!a.orders[i].sharesFieldsWith(b.orders[i]))
            return false;
    }
    return true;
}

// A card's key in the caches: its group, else where its last ticket's fields live (read without
// touching the fields; the cached card keeps them, so the address is not reused meanwhile).
// Two cards may share one (tickets that share the empty fields); the cached card is then not
// the same card and is worked out again.
quint64 cardCacheKey(const OrderGroupEntity& card) {
    // Fields are allocated at least four-byte aligned, so their addresses end in two zero bits.
    if (card.bistroGroupId)
        return (quint64(*card.bistroGroupId) << 2) | 1U;
    return card.orders.isEmpty() ? 2U : quint64(quintptr(card.orders.last().fieldsAddress()));
}

// Past this many menu names (a menu renamed again and again over a long day) the numbering
// starts afresh.
constexpr qsizetype kMaxMenuNames = 100000;

} // namespace

OrderPaginationCubit::OrderPaginationCubit(GroupTickets groupTickets, EstimateCardHeight estimateCardHeight,
                                           QObject* parent)
    : Cubit(OrderPaginationState{}, parent), m_groupTickets(std::move(groupTickets)),
      m_estimateCardHeight(std::move(estimateCardHeight)) {}

void OrderPaginationCubit::initPages(const OrderPaginationInputs& inputs) {
    if (m_lastInputs && inputs.sameLayoutAs(*m_lastInputs))
        return;
    m_lastInputs = inputs;
    const QString categoryId = paginationCategoryId(inputs.selectedCategoryKds);
    const bool categoryChanged = m_lastCategoryId && *m_lastCategoryId != categoryId;
    m_lastCategoryId = categoryId;

    OrderPaginationInputs others = inputs;
    others.tickets.clear();
    ModeEstimates& known = m_estimates[inputs.mode];
    ModeLayout& layout = m_layouts[inputs.mode];
    ++m_run;
    if (!known.inputs.sameLayoutAs(others)) {
        known.cards.clear();
        known.inputs = std::move(others);
        layout = ModeLayout{};
    }
    if (!relayOut(inputs, layout)) {
        QList<OrderGroupEntity> cards = m_groupTickets ? m_groupTickets(inputs.tickets) : QList<OrderGroupEntity>();
        if (inputs.mode == SelectedCategoryType::recentOrders)
            cards = OrderHelper::sortHistoryGroupsNewestFirst(cards);
        layOut(inputs, std::move(cards), layout);
        dropUnusedEstimates(inputs.mode);
    }
    QList<OrderPage> pages = layout.pages;

    OrderPaginationState next = state();
    if (categoryChanged)
        next.pageIndices.clear();
    const int lastPage = std::max(int(pages.size()) - 1, 0);
    next.pageIndices.insert(inputs.mode, std::clamp(next.pageIndices.value(inputs.mode, 0), 0, lastPage));
    next.activeCategoryType = inputs.mode;
    next.selectedCategoryKds = inputs.selectedCategoryKds;
    next.pages = std::move(pages);
    publish(std::move(next));
}

double OrderPaginationCubit::estimate(const OrderPaginationInputs& inputs, const OrderGroupEntity& card,
                                      EstimateHold* hold) {
    EstimateHold ignored;
    EstimateHold& held = hold ? *hold : ignored;
    held = EstimateHold{};
    if (!m_estimateCardHeight)
        return 0.0;
    const ShowCompletedState& shown = inputs.showCompletedState;
    const bool everyCardAlike = shown.globalShowCompleted ? shown.hiddenCardIds.isEmpty() : shown.shownCardIds.isEmpty();
    const TicketEstimateOptions options{
        .fineDining = inputs.fineDining,
        .onlineOrderTracking = inputs.onlineOrderTracking,
        .showCompleted = everyCardAlike ? shown.globalShowCompleted
                                        : shown.isShown(ShowCompletedCubit::orderGroupCardId(card)),
        .showServiceName = inputs.showServiceName,
        .width = inputs.columnWidth,
        .uiScale = inputs.uiScale,
        .textScale = inputs.textScale,
        .variant = ticketCardVariantOf(inputs.mode)};
    const quint64 key = cardCacheKey(card);
    QHash<quint64, CachedEstimate>& known = m_estimates[inputs.mode].cards;
    const auto found = known.find(key);
    const bool same = found != known.end() && found->options == options && sameCard(found->card, card);
    // The same tickets run against the clock as they did.
    const bool timed = same ? found->timed : cardRunsAgainstTime(card);
    held.timed = timed;
    if (timed && !m_estimateClock) {
        held.kept = false;
        return m_estimateCardHeight(inputs.courseAliases, card, options);
    }
    const std::optional<DateTime> now = timed ? std::optional(m_estimateClock->now()) : std::nullopt;
    if (same && (!timed || found->holdsIconsAt(*now))) {
        found->run = m_run;
        held.from = found->iconsFrom;
        held.until = found->iconsUntil;
        return found->height;
    }
    std::optional<DateTime> until;
    std::vector<quint8> icons = timed ? iconsOf(card, *now, &until) : std::vector<quint8>{};
    held.from = now;
    held.until = until;
    if (same && found->icons == icons) {
        found->iconsFrom = now;
        found->iconsUntil = until;
        found->run = m_run;
        return found->height;
    }
    const double height = m_estimateCardHeight(inputs.courseAliases, card, options);
    // Kept only when the icons were the same before and after the estimate read the clock.
    if (!timed || iconsOf(card, m_estimateClock->now()) == icons) {
        known.insert(key, CachedEstimate{card, options, timed, std::move(icons), now, until, height, m_run});
    } else {
        known.remove(key);
        held.kept = false;
    }
    return height;
}

void OrderPaginationCubit::noteHold(ModeLayout& layout, qsizetype card, const EstimateHold& hold) {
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

void OrderPaginationCubit::layOut(const OrderPaginationInputs& inputs, QList<OrderGroupEntity> cards,
                                  ModeLayout& layout) {
    layout = ModeLayout{};
    layout.laidOut = true;
    layout.number = ++m_layoutCount;
    layout.tickets = inputs.tickets;
    layout.heights.reserve(std::size_t(cards.size()));
    layout.onClock.assign(std::size_t(cards.size()), false);
    // A mode's first run estimates every card, mostly waiting on memory: the cards ahead are asked for early.
    const CardReadAhead readAhead = m_estimates[inputs.mode].cards.isEmpty()
                                        ? CardReadAhead{.tickets = &TicketHeightEstimator::readAheadTickets,
                                                        .lines = &TicketHeightEstimator::readAheadLines}
                                        : CardReadAhead{};
    for (qsizetype i = 0; i < cards.size(); ++i) {
        readAhead.before(cards, i);
        EstimateHold hold;
        layout.heights.push_back(estimate(inputs, cards[i], &hold));
        noteHold(layout, i, hold);
    }
    layout.places = placeIntoColumns(layout.heights, inputs.columns, inputs.maxHeight * inputs.heightRatio);
    layout.pageStarts = pageStarts(layout.places);
    layout.pages.reserve(qsizetype(layout.pageStarts.size()) - 1);
    for (std::size_t p = 0; p + 1 < layout.pageStarts.size(); ++p)
        layout.pages.append(
            pageOfPlaces(cards, layout.places, layout.pageStarts[p], layout.pageStarts[p + 1], inputs.columns));
    layout.cards = std::move(cards);
}

bool OrderPaginationCubit::placeTickets(ModeLayout& layout) {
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

bool OrderPaginationCubit::relayOut(const OrderPaginationInputs& inputs, ModeLayout& layout) {
    const qsizetype n = inputs.tickets.size();
    if (!layout.laidOut || !m_groupTickets || layout.tickets.size() != n)
        return false;
    // The tickets that are not the very ones of the last layout; past a quarter of the board a
    // layout from scratch costs about as much.
    std::vector<qsizetype> changedTickets;
    if (inputs.tickets.constData() != layout.tickets.constData()) {
        const std::size_t limit = std::size_t(std::max<qsizetype>(8, n / 4));
        for (qsizetype i = 0; i < n; ++i) {
            if (inputs.tickets[i].sharesFieldsWith(layout.tickets[i]))
                continue;
            changedTickets.push_back(i);
            if (changedTickets.size() > limit)
                return false;
        }
    }
    if (!changedTickets.empty() && !placeTickets(layout))
        return false;

    // The changed cards with their tickets as they are now, in board order.
    struct ChangedCard {
        qsizetype index;
        QList<OrderEntity> tickets;
        OrderGroupEntity card{};
    };
    std::vector<ChangedCard> changed;
    for (const qsizetype i : changedTickets) {
        if (m_groupTickets({layout.tickets[i], inputs.tickets[i]}).size() != 1)
            return false;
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
            return false;
        entry.card = std::move(regrouped.first());
        if (inputs.mode == SelectedCategoryType::recentOrders
            && !OrderHelper::sameHistoryPlace(layout.cards[entry.index], entry.card))
            return false;
    }
    std::ranges::sort(changed, {}, &ChangedCard::index);
    if (!changed.empty()) {
        std::vector<CardChange> changes;
        changes.reserve(changed.size());
        for (const ChangedCard& entry : changed)
            changes.push_back({&layout.cards[entry.index], &entry.card});
        const quint64 number = ++m_layoutCount;
        carryTotals(inputs.mode, inputs.selectedCategoryKds, layout.number, number, changes);
        layout.number = number;
    }

    // The cards to estimate: the changed ones and, once the clock's icons of some card may have
    // changed, every card that runs against the clock, in board order as a first layout has them.
    const bool clockMoved = [&] {
        if (!layout.everyEstimateKept)
            return true;
        if (layout.clockCards.empty())
            return false;
        if (!m_estimateClock)
            return true;
        const DateTime now = m_estimateClock->now();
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
        for (const qsizetype card : layout.clockCards)
            layout.onClock[std::size_t(card)] = false;
        layout.clockCards.clear();
        layout.everyEstimateKept = true;
        layout.heldFrom.reset();
        layout.heldUntil.reset();
    }
    QHash<quint64, CachedEstimate>& cache = m_estimates[inputs.mode].cards;
    bool heightsChanged = false;
    auto next = changed.begin();
    for (const qsizetype card : estimated) {
        const bool replaced = next != changed.end() && next->index == card;
        if (replaced) {
            // The old card's estimate goes with it, unless another card's is kept under its key.
            const OrderGroupEntity& old = layout.cards[card];
            const quint64 oldKey = cardCacheKey(old);
            const auto stale = cache.find(oldKey);
            if (oldKey != cardCacheKey(next->card) && stale != cache.end() && sameCard(stale->card, old))
                cache.erase(stale);
            layout.cards[card] = next->card;
            ++next;
        }
        EstimateHold hold;
        const double height = estimate(inputs, layout.cards[card], &hold);
        heightsChanged = heightsChanged || height != layout.heights[std::size_t(card)];
        layout.heights[std::size_t(card)] = height;
        noteHold(layout, card, hold);
    }
    layout.tickets = inputs.tickets;
    if (changed.empty() && !heightsChanged)
        return true;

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
            remade[p] = p + 1 >= layout.pageStarts.size() || starts[p] != layout.pageStarts[p]
                        || starts[p + 1] != layout.pageStarts[p + 1]
                        || !std::equal(places.begin() + starts[p], places.begin() + starts[p + 1],
                                       layout.places.begin() + starts[p]);
        }
        layout.places = places;
        layout.pageStarts = std::move(starts);
        layout.pages.resize(qsizetype(pageCount));
    } else {
        remade.assign(layout.pageStarts.size() - 1, false);
    }
    for (const ChangedCard& entry : changed)
        remade[std::size_t(layout.places[std::size_t(entry.index)].page)] = true;
    for (std::size_t p = 0; p < remade.size(); ++p) {
        if (remade[p])
            layout.pages[qsizetype(p)] = pageOfPlaces(layout.cards, layout.places, layout.pageStarts[p],
                                                      layout.pageStarts[p + 1], inputs.columns);
    }
    return true;
}

void OrderPaginationCubit::dropUnusedEstimates(SelectedCategoryType mode) {
    QHash<quint64, CachedEstimate>& known = m_estimates[mode].cards;
    known.removeIf([this](const QHash<quint64, CachedEstimate>::iterator& entry) { return entry->run != m_run; });
}

void OrderPaginationCubit::movePage(int index) {
    OrderPaginationState next = state();
    if (!next.activeCategoryType || index == next.currentPageIndex())
        return;
    next.pageIndices.insert(*next.activeCategoryType, index);
    publish(std::move(next));
}

void OrderPaginationCubit::goNext() {
    const OrderPaginationState current = state();
    if (!current.activeCategoryType || current.hasNoPages())
        return;
    movePage(std::clamp(current.currentPageIndex() + 1, 0, current.pageCount() - 1));
}

void OrderPaginationCubit::goPrevious() {
    const int index = currentPageIndex();
    if (index > 0)
        movePage(index - 1);
}

void OrderPaginationCubit::goToFirst() {
    movePage(0);
}

void OrderPaginationCubit::goToLast() {
    if (!hasNoPages())
        movePage(pageCount() - 1);
}

void OrderPaginationCubit::toggleHighlight(const QString& name) {
    OrderPaginationState next = state();
    if (next.highlightedMenuItemName == name)
        next.highlightedMenuItemName.reset();
    else
        next.highlightedMenuItemName = name;
    publish(std::move(next));
}

void OrderPaginationCubit::clearHighlight() {
    if (!state().highlightedMenuItemName)
        return;
    OrderPaginationState next = state();
    next.highlightedMenuItemName.reset();
    publish(std::move(next));
}

void OrderPaginationCubit::publish(OrderPaginationState next) {
    const OrderPaginationState previous = state();
    emit(std::move(next));
    const OrderPaginationState& published = state();
    // The pages are new lists exactly when a run replaced them; their content is not compared again.
    const bool samePages =
        previous.pages.constData() == published.pages.constData() && previous.pages.size() == published.pages.size();
    const bool totalsChanged = !samePages || previous.selectedCategoryKds != published.selectedCategoryKds;
    if (totalsChanged)
        m_totals.reset();
    if (OrderPaginationState::orderBoardChanged(previous, published))
        Q_EMIT boardChanged();
    if (totalsChanged)
        Q_EMIT menuItemTotalsChanged();
}

QVariantList OrderPaginationCubit::currentPageColumns() const {
    QVariantList columns;
    for (const OrderColumn& column : state().currentPageOrderColumns()) {
        QStringList ids;
        ids.reserve(column.size());
        for (const OrderGroupEntity& card : column)
            ids.append(ShowCompletedCubit::orderGroupCardId(card));
        columns.append(ids);
    }
    return columns;
}

QList<MenuItemTotal> OrderPaginationCubit::allPagesMenuItemTotals() const {
    if (!m_totals)
        m_totals = addUpTotals();
    return *m_totals;
}

QList<MenuItemTotal> OrderPaginationCubit::addUpTotals() const {
    const OrderPaginationState& current = state();
    if (!current.activeCategoryType)
        return current.allPagesMenuItemTotals();
    if (m_menuNames.size() > kMaxMenuNames) {
        m_cardTotals.clear();
        m_menuNameIds.clear();
        m_menuNames.clear();
        m_lowerNameOf.clear();
        m_lowerNames.clear();
        m_namesOfLower.clear();
        m_lowerNameIds.clear();
    }
    ModeTotals& known = m_cardTotals[*current.activeCategoryType];
    if (known.category != current.selectedCategoryKds) {
        known = ModeTotals{};
        known.category = current.selectedCategoryKds;
    }
    // The state's pages are those of its mode's last layout.
    const auto layout = m_layouts.find(*current.activeCategoryType);
    const quint64 layoutNumber = layout != m_layouts.end() ? layout->second.number : 0;
    if (known.layout != 0 && known.layout == layoutNumber)
        return totalsOf(known);
    // A mode's first pages are the costliest run (every card estimated): they are added up from
    // scratch, and the cards are kept from the next reading on, a lighter run.
    if (!known.read) {
        known.read = true;
        return current.allPagesMenuItemTotals();
    }
    if (known.cards.isEmpty()) {
        // The cards go in without a rehash (a reserve rehashes even a table that has room).
        qsizetype cardCount = 0;
        for (const OrderPage& page : current.pages) {
            for (const OrderColumn& column : page)
                cardCount += column.size();
        }
        known.cards.reserve(cardCount);
    }
    const quint64 pass = ++m_totalsPass;
    known.sums.assign(std::size_t(m_menuNames.size()), NameSum{});
    // The names in the order of their first counted line.
    std::vector<int> named;
    for (const OrderPage& page : current.pages) {
        for (const OrderColumn& column : page) {
            for (const OrderGroupEntity& card : column) {
                const quint64 key = cardCacheKey(card);
                auto found = known.cards.find(key);
                if (found == known.cards.end() || !sameCard(found->card, card)) {
                    found = known.cards.insert(
                        key, CardTotals{.card = card, .lines = totalledLines(card, known.category), .pass = pass});
                    known.sums.resize(std::size_t(m_menuNames.size()));
                }
                found->pass = pass;
                for (const TotalledLine& line : found->lines) {
                    NameSum& sum = known.sums[std::size_t(line.name)];
                    if (sum.lines++ == 0)
                        named.push_back(line.name);
                    sum.quantity += line.quantity;
                    sum.weighted += line.weighted ? 1 : 0;
                }
            }
        }
    }
    known.cards.removeIf([pass](const QHash<quint64, CardTotals>::iterator& entry) { return entry->pass != pass; });
    // By lower-case name; names equal but for case in the order of their first lines.
    std::ranges::stable_sort(named, [this](int a, int b) {
        return m_lowerNames[m_lowerNameOf[std::size_t(a)]] < m_lowerNames[m_lowerNameOf[std::size_t(b)]];
    });
    known.shown = std::move(named);
    known.layout = layoutNumber;
    return totalsOf(known);
}

QList<MenuItemTotal> OrderPaginationCubit::totalsOf(const ModeTotals& known) const {
    QList<MenuItemTotal> totals;
    totals.reserve(qsizetype(known.shown.size()));
    for (const int name : known.shown) {
        const NameSum& sum = known.sums[std::size_t(name)];
        totals.append(MenuItemTotal{.isWeighted = sum.weighted > 0, .name = m_menuNames[name], .quantity = sum.quantity});
    }
    return totals;
}

std::vector<OrderPaginationCubit::TotalledLine>
OrderPaginationCubit::totalledLines(const OrderGroupEntity& card, const std::optional<CategoryKdsEntity>& category) const {
    std::vector<TotalledLine> lines;
    forEachTotalledLine(card, category, [&](const OrderItemEntity& item) {
        lines.push_back({menuNameId(item.menuName), item.quantity, item.menuWeightable});
    });
    return lines;
}

void OrderPaginationCubit::carryTotals(SelectedCategoryType mode, const std::optional<CategoryKdsEntity>& category,
                                       quint64 from, quint64 to, const std::vector<CardChange>& changes) {
    const auto found = m_cardTotals.find(mode);
    if (found == m_cardTotals.end())
        return;
    ModeTotals& known = found->second;
    if (known.layout == 0 || known.layout != from || known.category != category) {
        known.layout = 0;
        return;
    }
    // Each name whose count of lines went from none to some or back, with its count before.
    std::vector<std::pair<int, qint32>> touched;
    const auto add = [&](const std::vector<TotalledLine>& lines, int sign) {
        known.sums.resize(std::size_t(m_menuNames.size()));
        for (const TotalledLine& line : lines) {
            NameSum& sum = known.sums[std::size_t(line.name)];
            if (std::ranges::find(touched, line.name, &std::pair<int, qint32>::first) == touched.end())
                touched.emplace_back(line.name, sum.lines);
            sum.lines += sign;
            sum.quantity += sign * line.quantity;
            sum.weighted += line.weighted ? sign : 0;
        }
    };
    for (const CardChange& change : changes) {
        const quint64 before = cardCacheKey(*change.before);
        const auto kept = known.cards.find(before);
        if (kept != known.cards.end() && sameCard(kept->card, *change.before)) {
            add(kept->lines, -1);
            known.cards.erase(kept);
        } else {
            add(totalledLines(*change.before, category), -1);
        }
        CardTotals read{.card = *change.after, .lines = totalledLines(*change.after, category), .pass = m_totalsPass};
        add(read.lines, 1);
        known.cards.insert(cardCacheKey(*change.after), std::move(read));
    }
    for (const auto& [name, linesBefore] : touched) {
        const qint32 lines = known.sums[std::size_t(name)].lines;
        if ((linesBefore > 0) == (lines > 0))
            continue;
        // Which of two names equal but for case comes first is for a reading of every page.
        if (m_namesOfLower[std::size_t(m_lowerNameOf[std::size_t(name)])] > 1) {
            known.layout = 0;
            return;
        }
        const QString& lower = m_lowerNames[m_lowerNameOf[std::size_t(name)]];
        const auto place = std::ranges::lower_bound(known.shown, lower, {}, [this](int shown) -> const QString& {
            return m_lowerNames[m_lowerNameOf[std::size_t(shown)]];
        });
        if (lines > 0)
            known.shown.insert(place, name);
        else if (place != known.shown.end() && *place == name)
            known.shown.erase(place);
    }
    known.layout = to;
}

int OrderPaginationCubit::menuNameId(const QString& name) const {
    const auto found = m_menuNameIds.constFind(name);
    if (found != m_menuNameIds.constEnd())
        return *found;
    const int id = int(m_menuNames.size());
    m_menuNameIds.insert(name, id);
    m_menuNames.append(name);
    const QString lower = name.toLower();
    const auto lowerFound = m_lowerNameIds.constFind(lower);
    int lowerId = 0;
    if (lowerFound != m_lowerNameIds.constEnd()) {
        lowerId = *lowerFound;
    } else {
        lowerId = int(m_lowerNames.size());
        m_lowerNameIds.insert(lower, lowerId);
        m_lowerNames.append(lower);
        m_namesOfLower.push_back(0);
    }
    m_lowerNameOf.push_back(lowerId);
    ++m_namesOfLower[std::size_t(lowerId)];
    return id;
}

QVariantList OrderPaginationCubit::menuItemTotals() const {
    QVariantList totals;
    for (const MenuItemTotal& total : allPagesMenuItemTotals()) {
        totals.append(QVariantMap{{QStringLiteral("name"), total.name},
                                  {QStringLiteral("quantity"), total.quantity},
                                  {QStringLiteral("isWeighted"), total.isWeighted}});
    }
    return totals;
}

} // namespace kds
