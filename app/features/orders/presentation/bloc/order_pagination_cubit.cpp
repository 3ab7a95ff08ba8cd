#include "features/orders/presentation/bloc/order_pagination_cubit.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/helpers/order_item_order.h"

#include <QVariantMap>

#include <algorithm>

namespace kds {

namespace {

QString paginationCategoryId(const std::optional<CategoryKdsEntity>& category) {
    return category ? category->id : QString();
}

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

bool OrderPaginationInputs::sameLayoutAs(const OrderPaginationInputs& other) const {
    // The cheap inputs first; the tickets, the one large input, last.
    return mode == other.mode && columns == other.columns && columnWidth == other.columnWidth
           && maxHeight == other.maxHeight && heightRatio == other.heightRatio && uiScale == other.uiScale
           && textScale == other.textScale && fineDining == other.fineDining
           && showServiceName == other.showServiceName && onlineOrderTracking == other.onlineOrderTracking
           && paginationCategoryId(selectedCategoryKds) == paginationCategoryId(other.selectedCategoryKds)
           && searchText == other.searchText && showCompletedState == other.showCompletedState
           && courseAliases == other.courseAliases && tickets == other.tickets;
}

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

    QList<OrderGroupEntity> cards = m_groupTickets ? m_groupTickets(inputs.tickets) : QList<OrderGroupEntity>();
    if (inputs.mode == SelectedCategoryType::recentOrders)
        cards = OrderHelper::sortHistoryGroupsNewestFirst(cards);
    OrderPaginationInputs others = inputs;
    others.tickets.clear();
    ModeEstimates& known = m_estimates[inputs.mode];
    if (!known.inputs.sameLayoutAs(others)) {
        known.cards.clear();
        known.inputs = std::move(others);
    }
    ++m_run;
    const auto heightOf = [&](const OrderGroupEntity& card) { return estimate(inputs, card); };
    // A mode's first run estimates every card, mostly waiting on memory: the cards ahead are asked for early.
    const CardReadAhead readAhead = known.cards.isEmpty()
                                        ? CardReadAhead{.tickets = &TicketHeightEstimator::readAheadTickets,
                                                        .lines = &TicketHeightEstimator::readAheadLines}
                                        : CardReadAhead{};
    QList<OrderPage> pages =
        paginateIntoColumns(cards, inputs.columns, inputs.maxHeight * inputs.heightRatio, heightOf, readAhead);
    dropUnusedEstimates(inputs.mode);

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

double OrderPaginationCubit::estimate(const OrderPaginationInputs& inputs, const OrderGroupEntity& card) {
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
    if (timed && !m_estimateClock)
        return m_estimateCardHeight(inputs.courseAliases, card, options);
    const std::optional<DateTime> now = timed ? std::optional(m_estimateClock->now()) : std::nullopt;
    if (same && (!timed || found->holdsIconsAt(*now))) {
        found->run = m_run;
        return found->height;
    }
    std::optional<DateTime> until;
    std::vector<quint8> icons = timed ? iconsOf(card, *now, &until) : std::vector<quint8>{};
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
    }
    return height;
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
    }
    ModeTotals& known = m_cardTotals[*current.activeCategoryType];
    if (known.category != current.selectedCategoryKds) {
        known.cards.clear();
        known.category = current.selectedCategoryKds;
        known.read = false;
    }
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
    QList<MenuItemTotal> totals;
    // Each name's place in totals, by its number; -1 until the name is counted.
    std::vector<qsizetype> placeOfName(std::size_t(m_menuNames.size()), -1);
    for (const OrderPage& page : current.pages) {
        for (const OrderColumn& column : page) {
            for (const OrderGroupEntity& card : column) {
                const quint64 key = cardCacheKey(card);
                auto found = known.cards.find(key);
                if (found == known.cards.end() || !sameCard(found->card, card)) {
                    CardTotals read{.card = card, .lines = {}, .pass = pass};
                    forEachTotalledLine(card, current.selectedCategoryKds, [&](const OrderItemEntity& item) {
                        read.lines.push_back({menuNameId(item.menuName), item.quantity, item.menuWeightable});
                    });
                    found = known.cards.insert(key, std::move(read));
                    placeOfName.resize(std::size_t(m_menuNames.size()), -1);
                }
                found->pass = pass;
                for (const TotalledLine& line : found->lines) {
                    qsizetype& place = placeOfName[std::size_t(line.name)];
                    if (place < 0) {
                        place = totals.size();
                        totals.append(MenuItemTotal{.name = m_menuNames[line.name]});
                    }
                    MenuItemTotal& total = totals[place];
                    total.quantity += line.quantity;
                    total.isWeighted = total.isWeighted || line.weighted;
                }
            }
        }
    }
    known.cards.removeIf([pass](const QHash<quint64, CardTotals>::iterator& entry) { return entry->pass != pass; });
    return sortedByLowerCaseName(totals);
}

int OrderPaginationCubit::menuNameId(const QString& name) const {
    const auto found = m_menuNameIds.constFind(name);
    if (found != m_menuNameIds.constEnd())
        return *found;
    const int id = int(m_menuNames.size());
    m_menuNameIds.insert(name, id);
    m_menuNames.append(name);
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
